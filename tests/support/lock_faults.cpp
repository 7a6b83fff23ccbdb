// flock for the tests' process: the kernel's own, unless a LockFailure asks for an error. The
// program's own definition is the one that its calls reach, before the C library's.
#include "tests/support/lock_faults.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> g_flockError { 0 };

} // namespace

void kolvane_test::SetFlockError(int error)
{
    g_flockError = error;
}

extern "C" int flock(int descriptor, int operation)
{
    const int error = g_flockError;
    if (error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(syscall(SYS_flock, descriptor, operation));
}
