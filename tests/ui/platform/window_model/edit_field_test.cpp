// An edit field that a toolkit changes on its own before it tells the window model (a
// browser's input field): what the change inserted is kept up to the field's limit in
// UTF-16 units, never half a surrogate pair, wherever the caret was and whatever was
// replaced; deletions always go through.
#include <gtest/gtest.h>

#include <string>

#include "ui/platform/window_model/window_model.h"

namespace {

constexpr int kField = 1000;

struct EditCase {
    const char* name;
    std::u16string before;
    size_t limit;
    std::u16string edited; // what the toolkit's field shows after the change
    std::u16string kept;
    size_t caret;
};

TEST(EditField, KeepsWhatFitsOfTheInsertedText)
{
    const EditCase cases[] = {
        { "typed within the limit", u"ab", 4, u"abc", u"abc", 3 },
        { "pasted past the limit at the end", u"ab", 4, u"abcdef", u"abcd", 4 },
        { "pasted past the limit in the middle", u"ab", 4, u"axyzwb", u"axyb", 3 },
        { "typed into a full field", u"abcd", 4, u"abXcd", u"abcd", 2 },
        { "a selection replaced by more than fits", u"abcd", 4, u"aXYZd", u"aXYd", 3 },
        { "a deletion", u"abcd", 4, u"ad", u"ad", 1 },
        { "everything deleted", u"abcd", 4, u"", u"", 0 },
        { "a pair that would be split is left out", u"abc", 4, u"abc😀", u"abc", 3 },
        { "a pair that fits", u"ab", 4, u"ab😀", u"ab😀", 4 },
        { "pairs cut whole", u"", 5, u"😀😀😀", u"😀😀", 4 },
        // An input method may turn one character into another that shares its high
        // surrogate; the change replaces the whole pair.
        { "a pair changed into another", u"a😀", 3, u"a😃", u"a😃", 3 },
        { "a field over its limit takes nothing more", u"abcdef", 4, u"abcdefg", u"abcdef", 6 },
        { "a field over its limit may still lose text", u"abcdef", 4, u"abcde", u"abcde", 5 },
        { "unchanged", u"abc", 4, u"abc", u"abc", 3 },
    };
    for (const EditCase& edit : cases) {
        SCOPED_TRACE(edit.name);
        DialogWindow window;
        portable::ControlState field;
        field.id = kField;
        field.kind = portable::ControlKind::Edit;
        field.text = edit.before;
        field.limit = edit.limit;
        window.controls.push_back(field);

        const portable::AcceptedEdit accepted = portable::AcceptEdit(window, kField, edit.edited);
        EXPECT_EQ(accepted.text, edit.kept);
        EXPECT_EQ(accepted.caret, edit.caret);
        EXPECT_EQ(window.FindControl(kField)->text, edit.kept) << "the model holds what the field keeps";
    }
}

TEST(EditField, AnUnknownControlChangesNothing)
{
    DialogWindow window;
    const portable::AcceptedEdit accepted = portable::AcceptEdit(window, kField, u"abc");
    EXPECT_EQ(accepted.text, u"abc");
    EXPECT_TRUE(window.controls.empty());
}

} // namespace
