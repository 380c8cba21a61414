// The programs' operator new and delete, on mimalloc, compiled into each program that links
// qb_program_allocator. mimalloc's own operator new aborts the process when an allocation fails:
// the library is C, so its check for a new-handler is a stub of its own that finds none, and it
// cannot throw. These throw std::bad_alloc instead, as C++ requires, so that the host reports the
// failure ("not enough memory to ...") like any other error and the run ends in order.
#include <mimalloc.h>

#include <cstddef>
#include <new>

namespace {

void* allocated(void* block) {
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return allocated(mi_malloc(size)); }
void* operator new[](std::size_t size) { return allocated(mi_malloc(size)); }
void* operator new(std::size_t size, std::align_val_t align) {
    return allocated(mi_malloc_aligned(size, static_cast<std::size_t>(align)));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return allocated(mi_malloc_aligned(size, static_cast<std::size_t>(align)));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return mi_malloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return mi_malloc(size); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return mi_malloc_aligned(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return mi_malloc_aligned(size, static_cast<std::size_t>(align));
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
