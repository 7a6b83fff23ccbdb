// A page that puts the browser's registry store through what the registry calls do with
// it: whether it can be written, one load, and one replace that keeps aside what could not
// be read. It prints what it found to the console, one fact a line, and "probe done"; the
// scenario "storage" sets up the page's local storage before and reads it after.
#include <cstdio>
#include <string>

#include "ui/platform/registry/registry_store.h"
#include "ui/platform/web/page.h"

namespace {

const char* StateName(portable::StoredText::State state)
{
    switch (state) {
    case portable::StoredText::State::Missing:
        return "missing";
    case portable::StoredText::State::Read:
        return "read";
    case portable::StoredText::State::Unreadable:
        return "unreadable";
    case portable::StoredText::State::TooLarge:
        return "too-large";
    }
    return "?";
}

// The text on one line: line breaks and backslashes escaped.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (const char character : text) {
        if (character == '\n')
            line += "\\n";
        else if (character == '\\')
            line += "\\\\";
        else
            line += character;
    }
    return line;
}

} // namespace

int main()
{
    portable::RegistryStore& store = portable::DefaultRegistryStore();
    std::printf("usable %d\n", store.Prepare() ? 1 : 0);
    const portable::StoredText stored = store.Load();
    std::printf("state %s\n", StateName(stored.state));
    std::printf("text %s\n", OneLine(stored.text).c_str());
    const bool keepAside = stored.state == portable::StoredText::State::Unreadable
        || stored.state == portable::StoredText::State::TooLarge;
    const bool replaced = store.Replace("[HKEY_LOCAL_MACHINE\\Software]\nnew=sz:值\n", keepAside);
    std::printf("replaced %d\n", replaced ? 1 : 0);
    std::printf("probe done\n");
    kolvane_page_ended();
    return 0;
}
