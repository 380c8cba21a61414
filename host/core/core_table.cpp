// The core table and AcroSupport table entries: thin calls onto the Host's parts.
#include "core/host.h"
#include "core/tables.h"

namespace qbhost {
namespace {

Host& H() { return Host::Current(); }

// The atom is turned back into text and the offered tables are looked up by that name and version;
// an atom never made gives NULL instead of raising.
HFT ExtensionMgrGetHFT(ASAtom name, ASUns32 version) {
    const char* text = H().atoms().Text(name);
    return text == nullptr ? nullptr : H().offers().Lookup(text, version);
}

ASAtom AtomFromString(const char* text) {
    if (text == nullptr) RaiseHostError("ASAtomFromString: no text given (NULL)");
    return H().Atom(text);
}

ASCallback CallbackCreate(ASExtension extension, ASProc proc) {
    if (proc == nullptr) RaiseHostError("ASCallbackCreate: no procedure given (NULL)");
    return H().callbacks().Create(extension, proc);
}

// Raise throws ASException carrying the code, and GetExceptionErrorCode answers the code that
// acro::CurrentErrorCode reports for the error being handled.
void Raise(ASErrorCode code) { throw ASException(code); }

ASErrorCode GetExceptionErrorCode() { return acro::CurrentErrorCode(); }

ASErrorCode RegisterErrorString(const char* text) {
    if (text == nullptr) RaiseHostError("ASRegisterErrorString: no text given (NULL)");
    return H().errors().CodeFor(text);
}

// With a NULL buffer or a length below 1, the buffer is handed back and nothing is written.
const char* GetErrorString(ASErrorCode code, char* buffer, ASInt32 length) {
    if (buffer == nullptr || length < 1) return buffer;
    return H().ErrorText(code, buffer, static_cast<std::size_t>(length));
}

ASFileSys GetDefaultFileSys() { return H().paths().fileSys(); }

// The path type atom must name "Cstring". A type with another text and an atom that has no text
// both raise, and the message quotes the type only when it has text.
ASPathName FileSysCreatePathName(ASFileSys, ASAtom pathSpecType, const void* pathSpec,
                                 const void*) {
    return GuardHostCall("ASFileSysCreatePathName", [&] {
        const char* kind = H().atoms().Text(pathSpecType);
        if (kind == nullptr || std::string(kind) != "Cstring") {
            RaiseHostError(std::string("ASFileSysCreatePathName: the host knows only \"Cstring\" "
                                       "paths, not ") +
                           (kind != nullptr ? "\"" + std::string(kind) + "\"" : "that atom"));
        }
        if (pathSpec == nullptr) RaiseHostError("ASFileSysCreatePathName: no path given (NULL)");
        return H().paths().Create(static_cast<const char*>(pathSpec));
    });
}

void FileSysReleasePath(ASFileSys, ASPathName path) { H().paths().Release(path); }

// Unlike the other entries, a bad path gives NULL, because the raise from Text is caught here; the
// text goes through Keep before it is returned.
const char* FileSysDisplayStringFromPath(ASFileSys, ASPathName path) {
    if (path == nullptr) return nullptr;
    try {
        return H().paths().Keep(H().paths().Text(path, "ASFileSysDisplayStringFromPath"));
    } catch (const ASException&) {
        return nullptr;
    }
}

ASFileSys FileGetFileSys(ASFile) { return H().paths().fileSys(); }

// Each call makes a new path from the file's stored path; a NULL file gives NULL.
ASPathName FileAcquirePathName(ASFile file) {
    if (file == nullptr) return nullptr;
    return H().paths().Create(file->path);
}

}  // namespace

// The table is built once, on the first call, and its entries are aggregate-initialised in order,
// so they must follow the order of CoreHFT's fields after the header.
const CoreHFT& CoreTable() {
    static const CoreHFT table = {
        {sizeof(CoreHFT), 0x50000, "Core"},
        ExtensionMgrGetHFT,
        AtomFromString,
        CallbackCreate,
        Raise,
        GetExceptionErrorCode,
        GetErrorString,
        RegisterErrorString,
    };
    return table;
}

const AcroSupportHFT& AcroSupportTable() {
    static const AcroSupportHFT table = {
        {sizeof(AcroSupportHFT), 0x50000, kAcroSupportHFTName},
        GetDefaultFileSys,
        FileSysCreatePathName,
        FileSysReleasePath,
        FileSysDisplayStringFromPath,
        FileGetFileSys,
        FileAcquirePathName,
    };
    return table;
}

// The AcroSupport, PDModel and AcroView names get working tables, the eleven other listed names
// get a header-only table, and any other name gives NULL.
HFT NamedTable(const std::string& name) {
    if (name == kAcroSupportHFTName) return &AcroSupportTable().header;
    if (name == kPDModelHFTName) return &PDModelTable().header;
    if (name == kAcroViewHFTName) return &AcroViewTable().header;
    // Being static keeps the headers' addresses valid after return, since callers get pointers
    // into this array.
    static const UnusedHFT unusedTables[] = {
        {{sizeof(UnusedHFT), 0x50000, kCosHFTName}},
        {{sizeof(UnusedHFT), 0x50000, kPDFEditWriteHFTName}},
        {{sizeof(UnusedHFT), 0x50000, kPDFEditReadHFTName}},
        {{sizeof(UnusedHFT), 0x50000, kPDSysFontHFTName}},
        {{sizeof(UnusedHFT), 0x50000, kPagePDEContentHFTName}},
        {{sizeof(UnusedHFT), 0x50000, kPDSWriteHFTName}},
        {{sizeof(UnusedHFT), 0x50000, kPDSReadHFTName}},
        {{sizeof(UnusedHFT), 0x50000, kWinHFTName}},
        {{sizeof(UnusedHFT), 0x50000, kASExtraHFTName}},
        {{sizeof(UnusedHFT), 0x50000, kAcroViewSweetPeaHFTName}},
        {{sizeof(UnusedHFT), 0x50000, kPDMetadataHFTName}},
    };
    for (const UnusedHFT& table : unusedTables) {
        if (name == table.header.name) return &table.header;
    }
    return nullptr;
}

}  // namespace qbhost
