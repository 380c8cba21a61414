// Host error frames on C++ exceptions.
//
// ASRaise (core table) throws an ASException carrying the error code; a frame written
//
//     DURING
//         ... host calls ...
//     HANDLER
//         ... ERRORCODE is the code of the error being handled ...
//     END_HANDLER
//
// catches it. Unwinding runs destructors on the way, on both sides of the boundary, so the host
// stays consistent when an error raised in a plug-in callback travels back through a host call.
//
// ASException has default visibility and its type information lives only in libqb_platform, so an
// error thrown in the host is caught in a plug-in built with hidden visibility and vice versa.
// A `return` inside DURING leaves the frame cleanly.
#pragma once

#include <exception>

#include "acro/as_types.h"

#define QB_ACRO_API __attribute__((visibility("default")))

class QB_ACRO_API ASException : public std::exception {
  public:
    explicit ASException(ASErrorCode code) noexcept : code_(code) {}
    ~ASException() override;

    ASErrorCode code() const noexcept { return code_; }
    // A fixed text; the error's own text comes from ASGetErrorString.
    const char* what() const noexcept override;

  private:
    ASErrorCode code_;
};

namespace acro {
// The code of the host error being handled on this thread (the innermost HANDLER running),
// 0 when none is.
QB_ACRO_API ASErrorCode CurrentErrorCode() noexcept;
}  // namespace acro

#define DURING try {
#define HANDLER \
    }           \
    catch (const ::ASException&) {
#define END_HANDLER }
#define ERRORCODE (::acro::CurrentErrorCode())
