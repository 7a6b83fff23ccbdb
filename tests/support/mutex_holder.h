// Another process that holds a named mutex, as another game holds the record's lock. It
// needs the contract's mutex calls, which the test brings with the backend or part it links.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ui/platform/afx.h"

namespace kolvane_test {

class MutexHolder {
public:
    // Forks a process that takes the mutex name and, once it has been held for
    // holdMilliseconds, is killed, so that it never releases it itself; returns once the
    // process holds it (Holds) or has failed to.
    MutexHolder(const char16_t* name, int holdMilliseconds)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        m_process = fork();
        if (m_process == 0) {
            close(ends[0]);
            const win::HANDLE mutex = win::CreateMutex(nullptr, win::FALSE, name);
            const char held = mutex != nullptr && win::WaitForSingleObject(mutex, 0) == win::WAIT_OBJECT_0 ? 'y' : 'n';
            if (write(ends[1], &held, 1) == 1 && held == 'y')
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMilliseconds));
            raise(SIGKILL);
        }
        close(ends[1]);
        char held = 'n';
        m_holds = m_process > 0 && read(ends[0], &held, 1) == 1 && held == 'y';
        close(ends[0]);
    }

    ~MutexHolder() { End(); }
    MutexHolder(const MutexHolder&) = delete;
    MutexHolder& operator=(const MutexHolder&) = delete;

    bool Holds() const { return m_holds; }

    // Kills the process now, if it still runs, and waits for it.
    void End()
    {
        if (m_process <= 0)
            return;
        kill(m_process, SIGKILL);
        waitpid(m_process, nullptr, 0);
        m_process = -1;
    }

private:
    pid_t m_process = -1;
    bool m_holds = false;
};

} // namespace kolvane_test
