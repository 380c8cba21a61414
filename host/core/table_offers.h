// Which host tables the host offers, at which versions, and a log of what plug-ins asked for.
// By default every one of the fourteen tables is offered at every version a plug-in's import
// asks for; tests narrow a table to chosen versions or withdraw it, to exercise the version
// search of a plug-in's set-up.
//
// Owned by the Host; consulted by ASExtensionMgrGetHFT (core table).
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "acro/host_tables.h"

namespace qbhost {

// The table versions a plug-in's import knows, oldest first.
inline constexpr std::array<ASUns32, 6> kTableVersions = {0x20001, 0x20002, 0x20003,
                                                          0x40000, 0x40005, 0x50000};

class TableOffers {
  public:
    TableOffers();

    // Offers `name` at exactly these versions (none: not at all).
    void OfferOnly(const std::string& name, std::set<ASUns32> versions);
    void Withdraw(const std::string& name) { OfferOnly(name, {}); }
    // Back to the default.
    void OfferEverything();

    // The table if offered at that version, else NULL; every request is logged.
    HFT Lookup(const std::string& name, ASUns32 version);

    struct Request {
        std::string name;
        ASUns32 version;
        bool found;
    };
    const std::vector<Request>& requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }

  private:
    std::map<std::string, std::set<ASUns32>> offered_;
    std::vector<Request> requests_;
};

}  // namespace qbhost
