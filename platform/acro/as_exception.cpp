/*
 * Gives ASException its out-of-line destructor and fixed what() text, and finds the code of the
 * host error being handled by rethrowing the current exception.
 */
#include "acro/as_exception.h"

ASException::~ASException() = default;

const char* ASException::what() const noexcept { return "host error"; }

namespace acro {

ASErrorCode CurrentErrorCode() noexcept {
    std::exception_ptr handled = std::current_exception();
    if (!handled) return 0;
    try {
        std::rethrow_exception(handled);
    } catch (const ASException& error) {
        return error.code();
    } catch (...) {
        return 0;
    }
}

}  // namespace acro
