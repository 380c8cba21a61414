/*
 * Keeps, for each table name, the set of versions on offer and answers table requests from it,
 * logging each one. Construction starts from the full offer. Lookup returns NamedTable(name) only
 * when the name is present and its set holds that exact version.
 */
#include "core/table_offers.h"

#include "core/tables.h"

namespace qbhost {
namespace {

constexpr std::array<const char*, 14> kTableNames = {
    kAcroSupportHFTName,      kCosHFTName,         kPDModelHFTName,
    kPDFEditWriteHFTName,     kPDFEditReadHFTName, kPDSysFontHFTName,
    kPagePDEContentHFTName,   kAcroViewHFTName,    kPDSWriteHFTName,
    kPDSReadHFTName,          kWinHFTName,         kASExtraHFTName,
    kAcroViewSweetPeaHFTName, kPDMetadataHFTName};

}  // namespace

TableOffers::TableOffers() { OfferEverything(); }

void TableOffers::OfferOnly(const std::string& name, std::set<ASUns32> versions) {
    // Replaces the whole set. A name outside the fourteen can be added, but it finds nothing,
    // because NamedTable answers NULL for it.
    offered_[name] = std::move(versions);
}

void TableOffers::OfferEverything() {
    // Clearing first also drops names that OfferOnly added.
    offered_.clear();
    for (const char* name : kTableNames) {
        offered_[name] = std::set<ASUns32>(kTableVersions.begin(), kTableVersions.end());
    }
}

HFT TableOffers::Lookup(const std::string& name, ASUns32 version) {
    auto offer = offered_.find(name);
    HFT table =
        offer != offered_.end() && offer->second.contains(version) ? NamedTable(name) : nullptr;
    // Misses are logged too: for example, version 0x30000, which is in no default set, is logged
    // with found false.
    requests_.push_back({name, version, table != nullptr});
    return table;
}

}  // namespace qbhost
