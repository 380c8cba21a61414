// The host function tables the plug-in imports: each by name, with the lowest version it accepts
// and whether the plug-in can do without it, and the versions the import knows. The set-up
// procedure (host_binding) searches each table from the newest version down to its floor; the
// host's test plug-in imports by the same table.
#pragma once

#include <array>

#include "acro/as_types.h"
#include "acro/host_tables.h"

// The table versions the import knows, oldest first; the search for a table starts at the last.
inline constexpr std::array<ASUns32, 6> kTableVersions = {0x20001, 0x20002, 0x20003,
                                                          0x40000, 0x40005, 0x50000};

// One table of the import: its name, the lowest version accepted, and whether the plug-in can
// do without it.
struct TableImport {
    const char* name;
    ASUns32 floor;
    bool required;
};

// The fourteen tables, in the order they are imported.
inline constexpr std::array<TableImport, 14> kTableImports = {{
    {kAcroSupportHFTName, 0x50000, true},
    {kCosHFTName, 0x50000, true},
    {kPDModelHFTName, 0x50000, true},
    {kPDFEditWriteHFTName, 0x50000, true},
    {kPDFEditReadHFTName, 0x50000, true},
    {kPDSysFontHFTName, 0x40000, true},
    {kPagePDEContentHFTName, 0x40000, true},
    {kAcroViewHFTName, 0x50000, true},
    {kPDSWriteHFTName, 0x50000, true},
    {kPDSReadHFTName, 0x50000, true},
    {kWinHFTName, 0x50000, true},
    {kASExtraHFTName, 0x50000, false},
    {kAcroViewSweetPeaHFTName, 0x50000, false},
    {kPDMetadataHFTName, 0x50000, false},
}};
