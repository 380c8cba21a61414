// Host errors: every failure the host reports to a plug-in is an ASException whose code maps to
// a text naming the file and what failed. The same text always gets the same code, so codes stay
// few while texts stay exact; every code is non-zero.
//
// Used by every host table entry; RaiseHostError needs a running Host (host.h).
#pragma once

#include <deque>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "acro/as_exception.h"

namespace qbhost {

class ErrorTable {
  public:
    // The code of `text`, registering it on first use.
    ASErrorCode CodeFor(const std::string& text);
    // The text of a code this table gave out.
    std::optional<std::string> Text(ASErrorCode code) const;

  private:
    std::deque<std::string> texts_;
    std::unordered_map<std::string, ASErrorCode> codes_;
};

// Throws the host error with this text.
[[noreturn]] void RaiseHostError(const std::string& text);

// Runs one table entry's body: host errors pass unchanged, any other failure of the host's own
// code becomes a host error "<call>: <what>". Nothing else leaves a table entry.
template <class Body>
auto GuardHostCall(const char* call, Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const ASException&) {
        throw;
    } catch (const std::bad_alloc&) {
        RaiseHostError(std::string(call) + ": not enough memory to carry it out");
    } catch (const std::exception& failure) {
        RaiseHostError(std::string(call) + ": " + failure.what());
    }
}

}  // namespace qbhost
