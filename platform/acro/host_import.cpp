// The plug-in module's bindings of the host tables (see host_calls.h).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "acro/host_calls.h"

namespace acro::import {
namespace {

// The position of each name here is the index of its slot in Bindings::tables; names are matched
// by text, so any string equal to one of these finds its slot.
constexpr std::array<const char*, 14> kTableNames = {
    kAcroSupportHFTName,      kCosHFTName,         kPDModelHFTName,
    kPDFEditWriteHFTName,     kPDFEditReadHFTName, kPDSysFontHFTName,
    kPagePDEContentHFTName,   kAcroViewHFTName,    kPDSWriteHFTName,
    kPDSReadHFTName,          kWinHFTName,         kASExtraHFTName,
    kAcroViewSweetPeaHFTName, kPDMetadataHFTName};

struct BoundTable {
    HFT table = nullptr;
    ASUns32 version = 0;
};

struct Bindings {
    ASExtension extension = nullptr;
    const CoreHFT* core = nullptr;
    std::array<BoundTable, kTableNames.size()> tables;
};

// Function-local static created on first call, so every setter and getter below shares one
// Bindings.
Bindings& bindings() {
    static Bindings b;
    return b;
}

// Linear scan over the fourteen names; a null or unknown name gives -1.
int IndexOf(const char* name) {
    if (name == nullptr) return -1;
    for (std::size_t i = 0; i < kTableNames.size(); ++i) {
        if (std::strcmp(kTableNames[i], name) == 0) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void SetCore(ASExtension extension, const CoreHFT* core) {
    bindings().extension = extension;
    bindings().core = core;
}

ASExtension Extension() { return bindings().extension; }
const CoreHFT* Core() { return bindings().core; }

bool SetTable(const char* name, HFT table, ASUns32 version) {
    int index = IndexOf(name);
    if (index < 0) return false;
    // A null table is stored with version 0, so TableVersion answers 0 for a table that was
    // cleared.
    bindings().tables[index] = {table, table != nullptr ? version : 0};
    return true;
}

// Answers nullptr both for an unknown name and for a known table never set.
HFT Table(const char* name) {
    int index = IndexOf(name);
    return index < 0 ? nullptr : bindings().tables[index].table;
}

ASUns32 TableVersion(const char* name) {
    int index = IndexOf(name);
    return index < 0 ? 0 : bindings().tables[index].version;
}

// Clears the extension, the core pointer and every table slot at once.
void Reset() { bindings() = Bindings{}; }

namespace detail {

void MissingEntry(const char* call) {
    std::fprintf(stderr, "host call %s: its table is not imported or the host has no such entry\n",
                 call);
    // Never returns, so a caller needs no fallback after it.
    std::abort();
}

// Null when AcroSupport was never set, so callers must check before using an entry.
const AcroSupportHFT* AcroSupportTable() {
    return reinterpret_cast<const AcroSupportHFT*>(Table(kAcroSupportHFTName));
}
const PDModelHFT* PDModelTable() {
    return reinterpret_cast<const PDModelHFT*>(Table(kPDModelHFTName));
}
const AcroViewHFT* AcroViewTable() {
    return reinterpret_cast<const AcroViewHFT*>(Table(kAcroViewHFTName));
}

}  // namespace detail
}  // namespace acro::import
