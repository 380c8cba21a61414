// Atoms: interned strings with 16-bit numbers (ASAtomFromString). Atom 0 is no atom; the table
// holds at most 65535 others and keeps each text at a fixed address while the host runs.
// Owned by the Host; used by the core table and by the menus and tool bar (button names).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "acro/as_types.h"

namespace qbhost {

class AtomTable {
  public:
    // The atom of `text`; nullopt when the table is full.
    std::optional<ASAtom> FromString(std::string_view text);
    // The text of an atom, or nullptr for ASAtomNull and atoms never made.
    const char* Text(ASAtom atom) const;

  private:
    std::deque<std::string> texts_;  // atom n is texts_[n - 1]
    std::unordered_map<std::string, ASAtom> atoms_;
};

}  // namespace qbhost
