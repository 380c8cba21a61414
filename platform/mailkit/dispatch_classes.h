// The automation classes this machine offers, by ProgID: the table CoCreateDispatch looks in,
// as a registry of installed automation servers would be.
#pragma once

#include <span>

#include "mailkit/com_dispatch.h"

namespace qb::com {

struct DispatchClass {
    const char* progId;
    // Creates the object with one reference, or answers why it cannot.
    HRESULT (*create)(IDispatch** object);
};

std::span<const DispatchClass> RegisteredDispatchClasses();

}  // namespace qb::com
