// The room the two small dialogs of kolvane.rc give their texts, in dialog units: the
// dialog's width and height, then each control's left, top, width and height, in template
// order. These are the original texts' layouts and the msgids of their translations
// (xgettext reads them into po/kolvane.pot, each in the context of its dialog), so that a
// language whose texts need more room gives its own numbers in its catalog, beside its
// texts. A test holds them equal to kolvane.rc.
#pragma once

// The layout, with the dialog it belongs to for xgettext.
#define KOLVANE_LAYOUT(dialog, layout) layout

// TRANSLATORS: the About box's width and height, then the left, top, width and height of its
// OK button, its description, its first contact line, its note and its second contact line,
// in dialog units (a quarter of the dialog font's average letter width across, an eighth of
// its height down). Keep the original numbers unless your texts need more room.
#define LAYOUT_ABOUTBOX                                                                                                \
    KOLVANE_LAYOUT("IDD_ABOUTBOX", "277 103; 220 83 50 14; 7 7 263 37; 140 57 130 11; 7 43 263 10; 141 68 126 8")

// TRANSLATORS: the name dialog's width and height, then the left, top, width and height of
// its OK button, its name field and its prompt, in dialog units (as for the About box). Keep
// the original numbers unless your texts need more room.
#define LAYOUT_USERINFO KOLVANE_LAYOUT("IDD_USERINFO", "209 71; 152 50 50 14; 7 34 195 14; 14 7 188 20")
