#include "shell/host_binding.h"

#include "acro/host_calls.h"
#include "acro/plugin_entry.h"
#include "shell/plugin_init.h"
#include "shell/record_layout.h"

namespace {

// Asks the host for the table at each known version from the newest down to its floor; binds
// the first one found with its version (or nothing). Answers whether one was found.
bool ImportTable(const TableImport& import) {
    for (int index = static_cast<int>(kTableVersions.size()) - 1; index >= 0; --index) {
        const ASUns32 version = kTableVersions[index];
        if (static_cast<ASInt32>(version) < static_cast<ASInt32>(import.floor)) break;
        if (HFT table = ASExtensionMgrGetHFT(ASAtomFromString(import.name), version)) {
            acro::import::SetTable(import.name, table, version);
            return true;
        }
    }
    acro::import::SetTable(import.name, nullptr, 0);
    return false;
}

// The export-tables and the import/replace/register callbacks: the plug-in exports no table and
// replaces nothing.
ASBool NothingToDo() { return 1; }

}  // namespace

ASBool SetupPlugin(ASUns32 handshakeVersion, void* setupRecord) {
    auto* record = static_cast<PISetupRecord*>(setupRecord);
    if (handshakeVersion != kHandshakeVersion || record->handshakeVersion != kHandshakeVersion)
        return 0;
    acro::import::SetCore(record->extensionID, record->coreHFT);
    for (const TableImport& import : kTableImports) {
        if (!ImportTable(import) && import.required) return 0;
    }
    record->handshakeCallback = ASCallbackCreate(acro::import::Extension(), HandshakePlugin);
    return 1;
}

ASBool HandshakePlugin(ASUns32 handshakeVersion, void* handshakeRecord) {
    if (handshakeVersion != kHandshakeVersion) return 0;
    auto* record = static_cast<PIHandshakeRecord*>(handshakeRecord);
    const ASExtension extension = acro::import::Extension();
    record->extensionName = GetExtensionName();
    record->exportHFTsCallback = ASCallbackCreate(extension, NothingToDo);
    record->importReplaceAndRegisterCallback = ASCallbackCreate(extension, NothingToDo);
    record->initCallback = ASCallbackCreate(extension, InitPlugin);
    record->unloadCallback = ASCallbackCreate(extension, UnloadPlugin);
    return 1;
}

ASAtom GetExtensionName() { return ASAtomFromString(kExtensionName); }
