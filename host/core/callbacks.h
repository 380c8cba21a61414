// Plug-in procedures registered with ASCallbackCreate, and the host's way of calling them back.
// A callback belongs to its extension; when the extension unloads its callbacks die, and calling
// a dead or unknown callback is a host error, never a jump into an unloaded module.
//
// Owned by the Host. Callers: the core table (create), the loader, word enumeration, menus, the
// tool bar and notifications (resolve and call).
#pragma once

#include <deque>
#include <map>
#include <unordered_set>
#include <utility>

#include "acro/as_types.h"

struct ASCallbackRec {
    ASExtension owner = nullptr;  // NULL once the owner has unloaded
    ASProc proc = nullptr;
};

namespace qbhost {

class CallbackTable {
  public:
    // The callback of `proc`; the same owner and procedure give the same callback.
    ASCallback Create(ASExtension owner, ASProc proc);

    // The procedure of a live callback as its real type. Raises a host error naming `use` for a
    // NULL, unknown or dead callback.
    template <class Proc>
    Proc Resolve(ASCallback callback, const char* use) const {
        return reinterpret_cast<Proc>(ResolveProc(callback, use));
    }

    // The owner's callbacks die (it is unloading).
    void ForgetOwner(ASExtension owner);

  private:
    ASProc ResolveProc(ASCallback callback, const char* use) const;

    std::deque<ASCallbackRec> records_;
    std::map<std::pair<ASExtension, ASProc>, ASCallback> byProc_;  // live callbacks
    std::unordered_set<ASCallback> made_;                          // every callback ever made
};

}  // namespace qbhost
