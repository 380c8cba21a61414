// An allocation that fails throws std::bad_alloc in the programs, so that the host reports it as
// an error; mimalloc's own operator new aborts the process instead. Before it throws (or, in the
// nothrow forms, answers null) it calls the installed new-handler and tries again, as long as
// one is installed.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>

#include "allocator/address_sanitizer.h"

namespace {

// More than any address space holds: the allocator fails at once.
constexpr std::size_t kTooMuch = std::numeric_limits<std::size_t>::max() / 4;

TEST(ThrowingNew, AFailedAllocationThrowsBadAllocAndNothrowGivesNull) {
#if QB_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator reports a failed allocation itself";
#endif
    EXPECT_THROW((void)::operator new(kTooMuch), std::bad_alloc);
    EXPECT_THROW((void)::operator new[](kTooMuch), std::bad_alloc);
    EXPECT_THROW((void)::operator new(kTooMuch, std::align_val_t{64}), std::bad_alloc);
    EXPECT_EQ(::operator new(kTooMuch, std::nothrow), nullptr);
    void* block = ::operator new(64, std::align_val_t{64});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    ::operator delete(block, std::align_val_t{64});
}

int g_handlerCalls = 0;

// A handler that has freed what it could by its third call, and then removes itself.
void GivesUpOnTheThirdCall() {
    if (++g_handlerCalls == 3) std::set_new_handler(nullptr);
}

TEST(ThrowingNew, AFailedAllocationCallsTheNewHandlerWhileOneIsInstalled) {
#if QB_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator reports a failed allocation itself";
#endif
    const struct {
        const char* form;
        std::function<void*()> allocate;
        bool nothrow;
    } forms[] = {
        {"new", [] { return ::operator new(kTooMuch); }, false},
        {"new[]", [] { return ::operator new[](kTooMuch); }, false},
        {"aligned new", [] { return ::operator new(kTooMuch, std::align_val_t{64}); }, false},
        {"aligned new[]", [] { return ::operator new[](kTooMuch, std::align_val_t{64}); }, false},
        {"nothrow new", [] { return ::operator new(kTooMuch, std::nothrow); }, true},
        {"nothrow new[]", [] { return ::operator new[](kTooMuch, std::nothrow); }, true},
        {"aligned nothrow new",
         [] { return ::operator new(kTooMuch, std::align_val_t{64}, std::nothrow); }, true},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        g_handlerCalls = 0;
        std::set_new_handler(&GivesUpOnTheThirdCall);
        if (f.nothrow)
            EXPECT_EQ(f.allocate(), nullptr);
        else
            EXPECT_THROW((void)f.allocate(), std::bad_alloc);
        EXPECT_EQ(g_handlerCalls, 3);
        std::set_new_handler(nullptr);
    }
}

}  // namespace
