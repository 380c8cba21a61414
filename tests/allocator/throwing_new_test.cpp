// An allocation that fails throws std::bad_alloc in the programs, so that the host reports it as
// an error; mimalloc's own operator new aborts the process instead.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>

namespace {

TEST(ThrowingNew, AFailedAllocationThrowsBadAllocAndNothrowGivesNull) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator reports a failed allocation itself";
#endif
    // More than any address space holds: the allocator fails at once.
    const std::size_t tooMuch = std::numeric_limits<std::size_t>::max() / 4;
    EXPECT_THROW((void)::operator new(tooMuch), std::bad_alloc);
    EXPECT_THROW((void)::operator new[](tooMuch), std::bad_alloc);
    EXPECT_THROW((void)::operator new(tooMuch, std::align_val_t{64}), std::bad_alloc);
    EXPECT_EQ(::operator new(tooMuch, std::nothrow), nullptr);
    void* block = ::operator new(64, std::align_val_t{64});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    ::operator delete(block, std::align_val_t{64});
}

}  // namespace
