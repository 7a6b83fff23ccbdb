// A trace for test helpers that check things: their failures name the line that called
// the helper as well as their own.
#pragma once

#include <gtest/gtest.h>

#if __has_include(<source_location>)
#include <source_location>
#endif

namespace kolvane_test {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// The standard library of the WebAssembly build has no std::source_location yet; the
// compiler's builtins give the same two facts.
struct SourceLocation {
    static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
    {
        return SourceLocation{file, line};
    }
    constexpr const char* file_name() const { return m_file; }
    constexpr unsigned line() const { return m_line; }

    const char* m_file = "";
    unsigned m_line = 0;
};
#endif

// The helper takes a SourceLocation defaulted to SourceLocation::current() as its last
// parameter and makes a CallerTrace of it before its first check.
class CallerTrace {
public:
    explicit CallerTrace(SourceLocation caller)
        : m_trace(caller.file_name(), static_cast<int>(caller.line()), "called from here")
    {
    }

private:
    ::testing::ScopedTrace m_trace;
};

} // namespace kolvane_test
