#include "core/host_errors.h"

#include "core/host.h"

namespace qbhost {
namespace {

// Codes of this host: a fixed high bit and the text's index, so no code is 0 or negative.
constexpr ASErrorCode kCodeBase = 0x40000000;

}  // namespace

ASErrorCode ErrorTable::CodeFor(const std::string& text) {
    if (auto found = codes_.find(text); found != codes_.end()) return found->second;
    texts_.push_back(text);
    ASErrorCode code = kCodeBase + static_cast<ASErrorCode>(texts_.size());
    codes_.emplace(text, code);
    return code;
}

std::optional<std::string> ErrorTable::Text(ASErrorCode code) const {
    if (code <= kCodeBase || code > kCodeBase + static_cast<ASErrorCode>(texts_.size())) {
        return std::nullopt;
    }
    return texts_[static_cast<std::size_t>(code - kCodeBase - 1)];
}

void RaiseHostError(const std::string& text) {
    throw ASException(Host::Current().errors().CodeFor(text));
}

}  // namespace qbhost
