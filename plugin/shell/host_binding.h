// The road from the host's set-up call to the plug-in's init: the set-up procedure that checks
// the handshake version and imports the host's fourteen function tables by name and version, the
// handshake callback that names the extension and hands over the plug-in's callbacks, and the
// extension name.
//
// PlugInMain (exports.cpp) answers SetupPlugin to the host; the host then calls it and the
// handshake callback it writes, on the UI thread, one after the other. The tables are bound for
// the plug-in's host calls through acro::import (acro/host_calls.h).
#pragma once

#include <array>

#include "acro/as_types.h"

// The extension's name; it also names the "Extensions" menu item, the help item and the tool
// button.
inline constexpr const char* kExtensionName = "ADBE:Quirebreak";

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
extern const std::array<TableImport, 14> kTableImports;

// The set-up procedure (a PISetupSDKProc): 1 when the handshake version is right and every
// required table was found, else 0. `setupRecord` is a PISetupRecord.
ASBool SetupPlugin(ASUns32 handshakeVersion, void* setupRecord);

// The handshake callback (a PIHandshakeProc): fills the PIHandshakeRecord and answers 1; 0 for a
// version other than the plug-in's.
ASBool HandshakePlugin(ASUns32 handshakeVersion, void* handshakeRecord);

// The atom of kExtensionName.
ASAtom GetExtensionName();
