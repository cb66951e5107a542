#pragma once
// Replaces system calls of the seam for one test, restoring the real ones at the end of the scope.

#include "fs/syscalls.h"

namespace carrytune::test {

class SysCallSeam {
public:
    SysCallSeam() = default;
    ~SysCallSeam() { sys::table() = sys::realTable(); }
    SysCallSeam(const SysCallSeam&) = delete;
    SysCallSeam& operator=(const SysCallSeam&) = delete;

    sys::SysCallTable& calls() { return sys::table(); }
};

} // namespace carrytune::test
