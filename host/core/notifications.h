// Host notifications: plug-ins subscribe with AVAppRegisterNotification; the host fires
// AVDocDidOpenNSEL when a view has opened a document and PDDocDidSaveNSEL after each save it
// completed. A handler that raises is reported on stderr and the others still run; a handler
// may subscribe further handlers (they hear the next firing).
//
// Owned by the Host; fired by the views (host/av) and the PD table's save.
#pragma once

#include <vector>

#include "acro/as_types.h"

namespace qbhost {

class NotificationCenter {
  public:
    void Register(NSelector selector, ASExtension owner, ASCallback proc, void* clientData);
    // Drops the owner's subscriptions (it is unloading).
    void ForgetOwner(ASExtension owner);

    void FireDocDidOpen(AVDoc doc);
    void FireDocDidSave(PDDoc doc);

    // How many subscriptions a selector has.
    int SubscriberCount(NSelector selector) const;

  private:
    struct Subscription {
        NSelector selector;
        ASExtension owner;
        ASCallback proc;
        void* clientData;
    };
    template <class Call>
    void Fire(NSelector selector, const char* what, Call&& call);

    std::vector<Subscription> subscriptions_;
};

}  // namespace qbhost
