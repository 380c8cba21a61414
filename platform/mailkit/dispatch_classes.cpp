#include "mailkit/dispatch_classes.h"

#include "mailkit/outlook_application.h"

namespace qb::com {

// A function-local constant array, so every lookup sees the same fixed, ordered list.
std::span<const DispatchClass> RegisteredDispatchClasses() {
    static constexpr DispatchClass kClasses[] = {
        {"Outlook.Application", &qb::outlook::CreateApplication},
    };
    return kClasses;
}

}  // namespace qb::com
