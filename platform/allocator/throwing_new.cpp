// The programs' operator new and delete, on mimalloc, compiled into each program that links
// qb_program_allocator. mimalloc's own operator new aborts the process when an allocation fails:
// the library is C, so its check for a new-handler is a stub of its own that finds none, and it
// cannot throw. These do what C++ asks instead: while an allocation fails, call the installed
// new-handler (which may free memory, throw or end the program) and try again; with none
// installed throw std::bad_alloc, so that the host reports the failure ("not enough memory to
// ...") like any other error and the run ends in order. The nothrow forms answer null where the
// others throw.
#include <mimalloc.h>

#include <cstddef>
#include <new>

namespace {

template <typename Allocate>
void* AllocateOrThrow(Allocate allocate) {
    for (;;) {
        if (void* block = allocate()) return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

template <typename Allocate>
void* AllocateOrNull(Allocate allocate) noexcept {
    try {
        return AllocateOrThrow(allocate);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

auto Unaligned(std::size_t size) {
    return [size] { return mi_malloc(size); };
}
auto Aligned(std::size_t size, std::align_val_t align) {
    return [size, align] { return mi_malloc_aligned(size, static_cast<std::size_t>(align)); };
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(Unaligned(size)); }
void* operator new[](std::size_t size) { return AllocateOrThrow(Unaligned(size)); }
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateOrThrow(Aligned(size, align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateOrThrow(Aligned(size, align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(Unaligned(size));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(Unaligned(size));
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateOrNull(Aligned(size, align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateOrNull(Aligned(size, align));
}

void operator delete(void* block) noexcept { mi_free(block); }
void operator delete[](void* block) noexcept { mi_free(block); }
void operator delete(void* block, std::size_t) noexcept { mi_free(block); }
void operator delete[](void* block, std::size_t) noexcept { mi_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { mi_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { mi_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { mi_free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { mi_free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { mi_free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { mi_free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    mi_free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    mi_free(block);
}
