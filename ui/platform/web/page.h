// The page's half of the web backend, written in JavaScript (page.js and its parts in
// page/, reached through library_page.js): what the C++ half calls to build and change the
// page, to take the messages that the page's event handlers queue, and to sleep until one
// comes. Windows are named by their serial; texts cross as UTF-16 units with their count;
// pixels and messages as addresses in the module's memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace web_backend {

// The kinds of message the page queues, in the order its events happened.
enum class PageMessageKind : int32_t {
    Paint = 1, // the window was shown: it paints itself
    MouseDown = 2, // first: x, second: y, third: MK_ flags (client pixels)
    MouseMove = 3, // as MouseDown
    DialogKey = 4, // first: a portable::DialogKey
    HotKey = 5, // first: MOD_ flags, second: the virtual key
    Timer = 6, // first: the timer's id
    ButtonClick = 7, // first: the control's id
    Close = 8, // the caption's close button
    Focus = 9, // first: the control that took the focus
    EditText = 10, // first: the control's id; the text is the field's whole text
    BoxAnswer = 11, // first: the message box's number, second: the button's answer
    Rescale = 12, // the windows show at another scale or arrangement: every frame again
    Task = 13, // first: the number of a task whose time has come (web_backend::PostTask)
    StorageChanged = 14, // another tab changed the registry's text
    KeyDown = 15, // first: a virtual key, second: MOD_ flags, third: 1 for an auto-repeat
};

// A message as the page writes it: window is the serial of the window it is for (0 for
// none), text its text's length in UTF-16 units (taken with kolvane_message_text).
struct PageMessage {
    double window = 0;
    int32_t kind = 0;
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
    int32_t textLength = 0;
};
static_assert(offsetof(PageMessage, kind) == 8 && offsetof(PageMessage, textLength) == 24);

// What the page found under a key of the registry's store.
enum class StoredState : int32_t { Missing = 0, Read = 1, Unreadable = 2, TooLarge = 3 };

// What became of a wait for one of the store's locks.
enum class StorageLock : int32_t { Taken = 0, TimedOut = 1, Failed = 2 };

// What a control of a dialog template becomes in the page.
enum class PageControlKind : int32_t { DefaultPushButton = 0, Edit = 1, StaticText = 2 };

// The parts of a window's picture that the page may arrange on its own for a narrow screen:
// a line of text (from its position to the client area's right edge, one line tall), the
// board, and a button.
enum class PagePartKind : int32_t { Line = 0, Board = 1, Button = 2 };

} // namespace web_backend

extern "C" {

// Messages: the next one into *message (answers 0 when none is queued), its text, and the
// sleep until one is queued (the C++ stack is put aside meanwhile: Asyncify).
int32_t kolvane_take_message(web_backend::PageMessage* message);
void kolvane_message_text(char16_t* buffer, int32_t count);
void kolvane_wait_message();

// Windows: a game window (no owner) shows a canvas for its client area, a dialog its
// controls; a dialog opens modal over its owner.
void kolvane_create_window(double serial, int32_t templateId, const char16_t* caption, int32_t captionLength,
    int32_t clientWidth, int32_t clientHeight, double ownerSerial, int32_t hasControls);
void kolvane_add_control(double serial, int32_t controlId, int32_t kind, int32_t left, int32_t top, int32_t width,
    int32_t height, const char16_t* text, int32_t textLength);
void kolvane_show_window(double serial);
void kolvane_destroy_window(double serial);
void kolvane_set_enabled(double serial, int32_t enabled);
void kolvane_set_client_size(double serial, int32_t width, int32_t height);
void kolvane_activate(double serial);
void kolvane_set_focus(double serial, int32_t controlId);
void kolvane_set_edit_text(double serial, int32_t controlId, const char16_t* text, int32_t length, int32_t caret);
void kolvane_set_cursor(double serial, int32_t hand);
// The window's icon, 0xAARRGGBB pixels with straight alpha.
void kolvane_set_icon(double serial, const uint32_t* pixels, int32_t width, int32_t height);
// Whether the page shows the window's frames at other than one device pixel a pixel: it
// then draws their texts again at the screen's resolution, from the text runs.
int32_t kolvane_wants_text_runs(double serial);
// A line of text of the next frame, to be drawn again at the screen's resolution: the part
// [left, right) × [top, bottom) of its band, filled with the band's colour, then the glyphs
// from (x, y), clipped to that part. Colours are 0x00RRGGBB.
void kolvane_show_text_run(double serial, int32_t x, int32_t y, const char16_t* text, int32_t length,
    uint32_t bandColour, uint32_t textColour, int32_t left, int32_t top, int32_t right, int32_t bottom);
// A frame of the client area: RGBA bytes, width × height pixels, with the text runs given
// since the last frame.
void kolvane_show_frame(double serial, const uint8_t* rgba, int32_t width, int32_t height);
// A part of the picture of the windows made from a template, in client pixels, which the
// page may show on its own where the window does not fit a screen at a size for fingers
// (a line gives only its position); the parts in the order they are to read. The board's
// unit (its cell) shows as a whole number of device pixels, so that its grid lines are
// alike. Given before the window is made.
void kolvane_arrange_part(int32_t templateId, int32_t kind, int32_t left, int32_t top, int32_t right, int32_t bottom,
    int32_t unit);

// A Task message for task after the given time.
void kolvane_post_task(int32_t task, int32_t milliseconds);

// Timers tick as messages, at most one of each waiting.
void kolvane_start_timer(double serial, int32_t id, int32_t period);
void kolvane_stop_timer(double serial, int32_t id);
// A key combination that the page takes for itself and turns into HotKey messages,
// wherever its keyboard is.
void kolvane_watch_hot_key(int32_t modifiers, int32_t virtualKey);
void kolvane_unwatch_hot_key(int32_t modifiers, int32_t virtualKey);

// Message boxes, numbered by the C++ half: made, given their buttons (the first is the
// default; UTF-8 labels), shown modal over their owner, closed.
void kolvane_open_message_box(int32_t box, double ownerSerial, const char16_t* text, int32_t textLength,
    const char16_t* caption, int32_t captionLength, int32_t icon, int32_t dismissAnswer);
void kolvane_add_box_button(int32_t box, const char* label, int32_t answer);
void kolvane_show_message_box(int32_t box);
void kolvane_close_message_box(int32_t box);

// The game has ended: the page says so, with a way to start again, and lets go of every
// timer and listener.
void kolvane_page_ended();

// The page's language (its catalog's name, empty for the original) and that catalog, as the
// page chose them from the browser's languages: UTF-16 units, the language, then each
// original text and its translation, each ended by a zero unit. Answers how many units there
// are, and writes them into buffer when capacity holds them all.
int32_t kolvane_page_catalog(char16_t* buffer, int32_t capacity);

// Text: the advance width of a line in the page's font, and its glyphs drawn in textColour
// (0x00RRGGBB) on nothing, with their origin at (originX, baseline): width × height pixels,
// row by row, four bytes each (red, green, blue and the coverage, 0 to 255).
int32_t kolvane_measure_text(const char16_t* text, int32_t length);
void kolvane_text_pixels(uint8_t* pixels, int32_t width, int32_t height, int32_t originX, int32_t baseline,
    const char16_t* text, int32_t length, uint32_t textColour);

// The registry's store in the page's IndexedDB, its keys and texts in UTF-8; every call but
// take and unlock sleeps (Asyncify) until the browser has answered. A load answers a
// StoredState and, for Read, the length of the text (at most limit bytes), which
// kolvane_storage_take then copies.
int32_t kolvane_storage_load(const char* key, size_t limit, int32_t* length);
void kolvane_storage_take(char* buffer, int32_t length);
// Whether the browser lets the page store anything at all.
int32_t kolvane_storage_usable();
// Replaces the value of key with text whole, in one transaction that has completed when the
// call returns; with keepOldAside, the value there now is first kept under a key of its own
// that says it could not be read. Only while the stored value is still the one the last
// load read. Answers 0 when nothing was stored, and the old value is then still there.
int32_t kolvane_storage_replace(const char* key, const char* text, int32_t length, int32_t keepOldAside);
// The store's lock name (navigator.locks, shared by the page's tabs), waited for at most
// milliseconds; answers a StorageLock (Failed where the browser has no locks). Held until
// kolvane_storage_unlock. A load answers the text read last until the lock is asked for, a
// replace is made or another tab's change is taken (StorageChanged): then it asks the browser.
int32_t kolvane_storage_lock(const char* name, uint32_t milliseconds);
void kolvane_storage_unlock(const char* name);

} // extern "C"
