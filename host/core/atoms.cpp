/*
 * Interns strings: a deque keeps each text at a fixed address and a map finds an existing atom, so
 * atom n is the nth text added, counting from 1.
 */
#include "core/atoms.h"

#include <limits>

namespace qbhost {

std::optional<ASAtom> AtomTable::FromString(std::string_view text) {
    std::string key(text);
    if (auto found = atoms_.find(key); found != atoms_.end()) return found->second;
    // At 65535 texts, the next atom would not fit in ASAtom.
    if (texts_.size() >= std::numeric_limits<ASAtom>::max()) return std::nullopt;
    texts_.push_back(key);
    auto atom = static_cast<ASAtom>(texts_.size());
    atoms_.emplace(std::move(key), atom);
    return atom;
}

const char* AtomTable::Text(ASAtom atom) const {
    if (atom == ASAtomNull || atom > texts_.size()) return nullptr;
    return texts_[atom - 1].c_str();
}

}  // namespace qbhost
