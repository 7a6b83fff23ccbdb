// Locks that cannot be had, for the tests of the record's writes without a lock: while a
// LockFailure lives, every flock of the process fails with the error given, as flock fails
// on a file system without locks (ENOLCK on a network home folder). A program reaches it
// by linking kolvane_lock_faults, whose flock stands in for the C library's.
#pragma once

namespace kolvane_test {

// The error that flock answers now, or 0 when it is the C library's own.
void SetFlockError(int error);

class LockFailure {
public:
    explicit LockFailure(int error) { SetFlockError(error); }
    ~LockFailure() { SetFlockError(0); }
    LockFailure(const LockFailure&) = delete;
    LockFailure& operator=(const LockFailure&) = delete;
};

} // namespace kolvane_test
