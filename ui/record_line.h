// The record line above the board: who holds the record and with what score, shortened
// where it would not fit its buffer or the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "ui/top_user.h"

// The holder and the score when the score is above 0, else the words that there is no
// record yet. A name too long for the buffer is shortened so that the line always ends
// with the score and the closing words.
size_t FormatRecordLine(char16_t* buffer, size_t capacity, const TopUserRecord& record);

// The width in pixels of a line of text as the window draws it.
using TextWidth = std::function<int32_t(std::u16string_view)>;

// FormatRecordLine's line when it is at most width pixels wide. A wider line keeps the
// longest start of the name, ended with "…", with which it fits, so that the score and the
// closing words stay in view.
size_t FormatRecordLineWithin(
    char16_t* buffer, size_t capacity, const TopUserRecord& record, int32_t width, const TextWidth& measure);
