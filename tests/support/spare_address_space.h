// Test support: runs a piece of a test in a child process whose address space is capped a given
// amount above what the test process uses now, so that work out of proportion to its input
// (a table of millions of entries built from one number in a file) fails instead of passing
// slowly. The sanitizers' shadow memory does not fit such a cap: tests skip there.
#pragma once

#include <cstddef>
#include <functional>

namespace qbtest {

// The child's exit status of body() (which answers it), or 128 + the signal that ended it;
// 126 when the cap could not be set, 127 when no child could be started.
int ExitStatusWithSpareAddressSpace(std::size_t spareBytes, const std::function<int()>& body);

}  // namespace qbtest
