// Whether this build runs under AddressSanitizer, which brings its own allocator and shadow
// memory and reports faults itself. gcc says so with __SANITIZE_ADDRESS__, clang only through
// __has_feature(address_sanitizer). QB_ADDRESS_SANITIZER is 1 or 0. Used by qbviewer's crash
// status and by the tests that the sanitizer's allocator or address space rules out.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QB_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QB_ADDRESS_SANITIZER
#define QB_ADDRESS_SANITIZER 0
#endif
