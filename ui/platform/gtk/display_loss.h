// The end of the program when its display goes away: one line on standard error and exit
// status 1, on X11 and on Wayland alike, instead of the toolkit's several lines.
#pragma once

namespace gtk_backend {

// Before GTK starts: GDK's own report of a broken Wayland connection (a message, after
// which it ends the process) is replaced by one line of the program's.
void ReportDisplayLossInOneLine();

// Once the display is open: a broken X11 connection ends the program with one line.
void EndOnLostX11Connection();

} // namespace gtk_backend
