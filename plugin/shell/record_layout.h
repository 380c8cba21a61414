// The byte offsets of the records the plug-in exchanges with the host on its way in (the
// Windows data given to PlugInMain, the set-up record, the handshake record), pinned for both
// builds of the plug-in: the 64-bit one and the 32-bit one. A layout that drifts in either build
// stops the compilation here.
//
// Included by the plug-in's entry code (64-bit, this platform) and compiled with -m32 by the
// shell tests. Relies on acro/plugin_entry.h only, which needs nothing but the C++ headers.
#pragma once

#include <cstddef>

#include "acro/plugin_entry.h"

namespace record_layout {

// The fields the plug-in reads or writes, as byte offsets.
struct Offsets {
    std::size_t windowsHostMainWindow;
    std::size_t windowsModuleInstance;
    std::size_t setupHandshakeVersion;
    std::size_t setupExtensionID;
    std::size_t setupCoreHFT;
    std::size_t setupHandshakeCallback;
    std::size_t handshakeExtensionName;
    std::size_t handshakeExportHFTs;
    std::size_t handshakeImportReplaceAndRegister;
    std::size_t handshakeInit;
    std::size_t handshakeUnload;
};

inline constexpr Offsets k64Bit{0, 8, 0, 8, 16, 24, 6, 8, 16, 24, 32};
inline constexpr Offsets k32Bit{0, 4, 0, 4, 8, 12, 6, 8, 12, 16, 20};

static_assert(sizeof(void*) == 8 || sizeof(void*) == 4, "the plug-in is built for 64 or 32 bits");
inline constexpr Offsets kThisBuild = sizeof(void*) == 8 ? k64Bit : k32Bit;

static_assert(offsetof(PIWindowsData, hostMainWindow) == kThisBuild.windowsHostMainWindow);
static_assert(offsetof(PIWindowsData, moduleInstance) == kThisBuild.windowsModuleInstance);
static_assert(offsetof(PISetupRecord, handshakeVersion) == kThisBuild.setupHandshakeVersion);
static_assert(offsetof(PISetupRecord, extensionID) == kThisBuild.setupExtensionID);
static_assert(offsetof(PISetupRecord, coreHFT) == kThisBuild.setupCoreHFT);
static_assert(offsetof(PISetupRecord, handshakeCallback) == kThisBuild.setupHandshakeCallback);
static_assert(offsetof(PIHandshakeRecord, extensionName) == kThisBuild.handshakeExtensionName);
static_assert(offsetof(PIHandshakeRecord, exportHFTsCallback) == kThisBuild.handshakeExportHFTs);
static_assert(offsetof(PIHandshakeRecord, importReplaceAndRegisterCallback) ==
              kThisBuild.handshakeImportReplaceAndRegister);
static_assert(offsetof(PIHandshakeRecord, initCallback) == kThisBuild.handshakeInit);
static_assert(offsetof(PIHandshakeRecord, unloadCallback) == kThisBuild.handshakeUnload);
static_assert(sizeof(PISetupRecord::handshakeVersion) == 4);
static_assert(sizeof(PIHandshakeRecord::extensionName) == 2);

}  // namespace record_layout
