// The settings of the programs' allocator (mimalloc), compiled into each program that links
// qb_program_allocator (qbviewer and the bench tools) and applied before main runs.
//
// mimalloc gives a page's memory back to the system once the page has been free for 25 ms. A
// split pauses 50 ms twice per output file, so at that delay it gave back its working set at
// every pause and faulted it in again after it (a system call, page faults and, with the
// read-ahead worker's thread, a TLB flush on every core): a 400-page split cost about 1.6 s of
// CPU with a delay of one second against 2.4-2.9 s with the default, for 1-2 MiB more peak
// memory. Memory free for a second still goes back. MIMALLOC_DECOMMIT_DELAY, when set, holds.
#include <mimalloc.h>

#include <cstdlib>

namespace {

constexpr long kDecommitDelayMilliseconds = 1000;

const bool kApplied = [] {
    if (std::getenv("MIMALLOC_DECOMMIT_DELAY") == nullptr)
        mi_option_set(mi_option_decommit_delay, kDecommitDelayMilliseconds);
    return true;
}();

}  // namespace
