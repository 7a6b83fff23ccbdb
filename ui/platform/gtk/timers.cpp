// Window timers on GLib timeouts: each tick hands the timer's id to the window model, which
// delivers WM_TIMER through PreTranslateMessage to OnTimer while the timer still runs.
#include "ui/platform/gtk/gtk_backend.h"

namespace gtk_backend {

namespace {

gboolean OnTick(gpointer data)
{
    // Copied first: the handler may kill this timer or set it again, which frees its entry;
    // the model then ignores later ticks, and GLib what this returns for a removed source.
    const TimerSource tick = *static_cast<const TimerSource*>(data);
    portable::SendTimer(tick.window, tick.id);
    return G_SOURCE_CONTINUE;
}

} // namespace

void GtkToolkit::StartTimer(DialogWindow& window, uintptr_t id, win::UINT period)
{
    NativeWindow* native = Native(window.serial);
    if (native == nullptr)
        return;
    StopTimer(window, id);
    auto timer = std::make_unique<TimerSource>(TimerSource { window.serial, id, 0 });
    timer->source = g_timeout_add(period, OnTick, timer.get());
    native->timers[id] = std::move(timer);
}

void GtkToolkit::StopTimer(DialogWindow& window, uintptr_t id)
{
    NativeWindow* native = Native(window.serial);
    if (native == nullptr)
        return;
    auto found = native->timers.find(id);
    if (found == native->timers.end())
        return;
    g_source_remove(found->second->source);
    native->timers.erase(found);
}

} // namespace gtk_backend
