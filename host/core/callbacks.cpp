/*
 * Callback records live in a deque so that their addresses, which serve as the ASCallback handles,
 * stay fixed. A map finds the live callback of an owner and procedure pair, and a set remembers
 * every handle ever made.
 */
#include "core/callbacks.h"

#include <string>

#include "core/host_errors.h"

namespace qbhost {

ASCallback CallbackTable::Create(ASExtension owner, ASProc proc) {
    auto key = std::make_pair(owner, proc);
    if (auto found = byProc_.find(key); found != byProc_.end()) return found->second;
    records_.push_back({owner, proc});
    ASCallback callback = &records_.back();
    byProc_.emplace(key, callback);
    made_.insert(callback);
    return callback;
}

ASProc CallbackTable::ResolveProc(ASCallback callback, const char* use) const {
    // An unknown handle and a dead one are told apart: made_ is never pruned, while ForgetOwner
    // clears the record's fields.
    if (callback == nullptr || !made_.contains(callback)) {
        RaiseHostError(std::string(use) + ": not a callback made by ASCallbackCreate");
    }
    if (callback->owner == nullptr || callback->proc == nullptr) {
        RaiseHostError(std::string(use) + ": the callback's plug-in has been unloaded");
    }
    return callback->proc;
}

void CallbackTable::ForgetOwner(ASExtension owner) {
    for (auto entry = byProc_.begin(); entry != byProc_.end();) {
        if (entry->first.first == owner) {
            entry->second->owner = nullptr;
            entry->second->proc = nullptr;
            // Erasing the entry means a later Create for the same owner and procedure makes a new
            // record instead of handing back the dead one.
            entry = byProc_.erase(entry);
        } else {
            ++entry;
        }
    }
}

}  // namespace qbhost
