// Window timers on GLib timeouts: each tick is a WM_TIMER with the timer's id that passes
// PreTranslateMessage before OnTimer; setting a running id restarts it with the new period.
#include <algorithm>

#include "ui/platform/gtk/gtk_backend.h"

namespace {

// Windows raises shorter periods to this minimum (USER_TIMER_MINIMUM).
constexpr win::UINT kMinimumPeriod = 10;

struct TimerTick {
    uint64_t windowSerial;
    uintptr_t id;
};

gboolean OnTick(gpointer data)
{
    const auto* tick = static_cast<const TimerTick*>(data);
    DialogWindow* window = gtk_backend::FindOpenWindow(tick->windowSerial);
    if (window == nullptr || window->ended)
        return G_SOURCE_REMOVE;
    uintptr_t id = tick->id;
    // The handler may kill this timer or set it again; GLib then ignores what this returns.
    gtk_backend::Deliver(window, win::WM_TIMER, id, 0, [window, id] { window->dialog->OnTimer(id); });
    return G_SOURCE_CONTINUE;
}

void DeleteTick(gpointer data)
{
    delete static_cast<TimerTick*>(data);
}

} // namespace

namespace gtk_backend {

void RemoveTimers(DialogWindow& window)
{
    for (const auto& [id, source] : window.timers)
        g_source_remove(source);
    window.timers.clear();
}

} // namespace gtk_backend

uintptr_t CDialog::SetTimer(uintptr_t timerId, win::UINT elapseMilliseconds)
{
    if (m_window == nullptr || m_window->ended)
        return 0;
    KillTimer(timerId);
    guint period = std::max(elapseMilliseconds, kMinimumPeriod);
    m_window->timers[timerId] = g_timeout_add_full(
        G_PRIORITY_DEFAULT, period, OnTick, new TimerTick { m_window->serial, timerId }, DeleteTick);
    return timerId;
}

win::BOOL CDialog::KillTimer(uintptr_t timerId)
{
    if (m_window == nullptr)
        return kWinFalse;
    auto found = m_window->timers.find(timerId);
    if (found == m_window->timers.end())
        return kWinFalse;
    g_source_remove(found->second);
    m_window->timers.erase(found);
    return kWinTrue;
}
