// The road from loading a plug-in module to its init procedure: the exported entry, the records
// host and plug-in exchange on the way, and the procedure types of the set-up callbacks.
//
// The host (host/core's loader) finds `PlugInMain` by name in the module, calls it, calls the
// set-up procedure it answered, calls the handshake callback written into the set-up record,
// then the callbacks of the handshake record: export tables, import/replace/register, init; and
// unload when it unloads the module. All on the UI thread, one after the other.
//
// The record layouts are fixed: the static_asserts below pin the fields' byte offsets.
#pragma once

#include <cstddef>

#include "acro/as_types.h"
#include "acro/host_tables.h"

// The handshake version both sides speak.
inline constexpr ASUns32 kHandshakeVersion = 0x20000;

// Given to PlugInMain.
struct PIWindowsData {
    void* hostMainWindow;  // the host's main window; may be NULL (headless)
    void* moduleInstance;  // the plug-in module's own instance handle (its dlopen handle)
};

// Given to the set-up procedure. The plug-in writes `handshakeCallback`.
struct PISetupRecord {
    ASUns32 handshakeVersion;      // the version the host speaks in this load
    ASExtension extensionID;       // the plug-in, as the host knows it
    const CoreHFT* coreHFT;        // the core table; lives while the host runs
    ASCallback handshakeCallback;  // a callback of a PIHandshakeProc
};

// Given to the handshake callback. The plug-in writes its name and four callbacks.
struct PIHandshakeRecord {
    ASUns32 handshakeVersion;                     // set by the host
    ASUns16 hostReserved;                         // not for the plug-in
    ASAtom extensionName;                         // the plug-in's name, as an atom
    ASCallback exportHFTsCallback;                // a PIExportHFTsProc
    ASCallback importReplaceAndRegisterCallback;  // a PIImportReplaceAndRegisterProc
    ASCallback initCallback;                      // a PIInitProc
    ASCallback unloadCallback;                    // a PIUnloadProc
};

static_assert(offsetof(PIWindowsData, hostMainWindow) == 0);
static_assert(offsetof(PIWindowsData, moduleInstance) == sizeof(void*));
static_assert(offsetof(PISetupRecord, handshakeVersion) == 0);
static_assert(offsetof(PISetupRecord, extensionID) == sizeof(void*));
static_assert(offsetof(PISetupRecord, coreHFT) == 2 * sizeof(void*));
static_assert(offsetof(PISetupRecord, handshakeCallback) == 3 * sizeof(void*));
static_assert(offsetof(PIHandshakeRecord, extensionName) == 6);
static_assert(offsetof(PIHandshakeRecord, exportHFTsCallback) == 8);
static_assert(offsetof(PIHandshakeRecord, importReplaceAndRegisterCallback) == 8 + sizeof(void*));
static_assert(offsetof(PIHandshakeRecord, initCallback) == 8 + 2 * sizeof(void*));
static_assert(offsetof(PIHandshakeRecord, unloadCallback) == 8 + 3 * sizeof(void*));

// The set-up procedure the plug-in answers from PlugInMain; returns 1 (set up) or 0 (refused).
using PISetupSDKProc = ASBool (*)(ASUns32 handshakeVersion, void* setupRecord);
// The handshake callback; returns 1 after filling the record, 0 to refuse.
using PIHandshakeProc = ASBool (*)(ASUns32 handshakeVersion, void* handshakeRecord);
// The callbacks of the handshake record; each returns 1 to go on, 0 to stop the load.
using PIExportHFTsProc = ASBool (*)();
using PIImportReplaceAndRegisterProc = ASBool (*)();
using PIInitProc = ASBool (*)();
using PIUnloadProc = ASBool (*)();

// The exported entry, found by this name. Writes the version it answers (at most the offered
// one) and its set-up procedure; returns 1 to go on.
inline constexpr const char* kPlugInMainName = "PlugInMain";
using PlugInMainProc = ASBool (*)(ASUns32 offeredVersion, ASUns32* answeredVersion,
                                  PISetupSDKProc* setupProcedure, void* windowsData);
