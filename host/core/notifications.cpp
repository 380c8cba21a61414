/*
 * Subscriptions are kept in one vector in registration order. Register accepts only the two
 * selectors the host fires, checks the callback, and stores it with its owner and client data.
 * Fire takes a snapshot of the matching subscriptions and runs each through CallPlugin under a
 * description used when reporting. The two public firings resolve the stored callback to the typed
 * signature and call it. ForgetOwner removes every subscription of an unloading plug-in.
 */
#include "core/notifications.h"

#include <algorithm>

#include "core/commands.h"
#include "core/host.h"

namespace qbhost {

void NotificationCenter::Register(NSelector selector, ASExtension owner, ASCallback proc,
                                  void* clientData) {
    // Any other selector raises, naming its number, instead of being stored and never fired.
    if (selector != AVDocDidOpenNSEL && selector != PDDocDidSaveNSEL) {
        RaiseHostError("AVAppRegisterNotification: the host has no notification " +
                       std::to_string(static_cast<int>(selector)));
    }
    // The result is unused: the call runs only for its check, so a callback that does not resolve
    // fails here at registration rather than at some later firing.
    Host::Current().callbacks().Resolve<ASProc>(proc, "AVAppRegisterNotification");
    subscriptions_.push_back({selector, owner, proc, clientData});
}

void NotificationCenter::ForgetOwner(ASExtension owner) {
    std::erase_if(subscriptions_, [owner](const Subscription& s) { return s.owner == owner; });
}

template <class Call>
void NotificationCenter::Fire(NSelector selector, const char* what, Call&& call) {
    // A copy: handlers may subscribe or unload while the notification runs.
    std::vector<Subscription> listeners;
    std::copy_if(subscriptions_.begin(), subscriptions_.end(), std::back_inserter(listeners),
                 [selector](const Subscription& s) { return s.selector == selector; });
    // Because the loop walks the snapshot, a handler registered during this loop is not called
    // until the next firing.
    for (const Subscription& s : listeners) {
        CallPlugin(what, [&] { call(s); });
    }
}

void NotificationCenter::FireDocDidOpen(AVDoc doc) {
    Fire(AVDocDidOpenNSEL, "a document-opened notification handler", [doc](const Subscription& s) {
        auto proc = Host::Current().callbacks().Resolve<AVDocDidOpenProc>(s.proc, "AVDocDidOpen");
        // The second argument is always passed as 0, and the client data is the value given at
        // registration.
        proc(doc, 0, s.clientData);
    });
}

void NotificationCenter::FireDocDidSave(PDDoc doc) {
    Fire(PDDocDidSaveNSEL, "a document-saved notification handler", [doc](const Subscription& s) {
        auto proc = Host::Current().callbacks().Resolve<PDDocDidSaveProc>(s.proc, "PDDocDidSave");
        proc(doc, 0, s.clientData);
    });
}

// Counts every subscription with that selector, duplicates included. Registering the same proc
// twice counts as two.
int NotificationCenter::SubscriberCount(NSelector selector) const {
    return static_cast<int>(
        std::count_if(subscriptions_.begin(), subscriptions_.end(),
                      [selector](const Subscription& s) { return s.selector == selector; }));
}

}  // namespace qbhost
