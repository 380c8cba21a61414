// The road from the host's set-up call to the plug-in's init: the set-up procedure that checks
// the handshake version and imports the host's fourteen function tables by name and version, the
// handshake callback that names the extension and hands over the plug-in's callbacks, and the
// extension name.
//
// PlugInMain (exports.cpp) answers SetupPlugin to the host; the host then calls it and the
// handshake callback it writes, on the UI thread, one after the other. The tables are bound for
// the plug-in's host calls through acro::import (acro/host_calls.h).
#pragma once

#include "acro/as_types.h"
#include "shell/table_imports.h"

// The extension's name; it also names the "Extensions" menu item, the help item and the tool
// button.
inline constexpr const char* kExtensionName = "ADBE:Quirebreak";

// The set-up procedure (a PISetupSDKProc): 1 when the handshake version is right and every
// required table was found, else 0. `setupRecord` is a PISetupRecord.
ASBool SetupPlugin(ASUns32 handshakeVersion, void* setupRecord);

// The handshake callback (a PIHandshakeProc): fills the PIHandshakeRecord and answers 1; 0 for a
// version other than the plug-in's.
ASBool HandshakePlugin(ASUns32 handshakeVersion, void* handshakeRecord);

// The atom of kExtensionName.
ASAtom GetExtensionName();
