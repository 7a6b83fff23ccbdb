// A trace for test helpers that check things: their failures name the line that called
// the helper as well as their own.
#pragma once

#include <gtest/gtest.h>

#include <source_location>

namespace kolvane_test {

// The helper takes a std::source_location defaulted to std::source_location::current()
// as its last parameter and makes a CallerTrace of it before its first check.
class CallerTrace {
public:
    explicit CallerTrace(std::source_location caller)
        : m_trace(caller.file_name(), static_cast<int>(caller.line()), "called from here")
    {
    }

private:
    ::testing::ScopedTrace m_trace;
};

} // namespace kolvane_test
