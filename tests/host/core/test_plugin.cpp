// A small plug-in for the host's tests, loaded through the real loader. It reads and writes the
// host's records at their fixed byte offsets, imports the product's fourteen tables
// (shell/table_imports.h) by the same version search as the product's set-up, and offers its
// scenarios as menu items of "Extensions". It reports everything it sees through AVAlertNote,
// which the tests read back from the prompt record. Built with hidden visibility; exports only
// PlugInMain.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "acro/host_calls.h"
#include "acro/plugin_entry.h"
#include "shell/table_imports.h"

namespace {

// Module handle the host passes in windowsData at offset 8, compared by ShowModule with the module
// that holds this code.
void* g_module = nullptr;
// Counted by the open and save notifications registered in init, and reported by the Counts item.
int g_docsOpened = 0;
int g_docsSaved = 0;
// Document shared with the word callbacks, whose client data is passed as null.
PDDoc g_doc = nullptr;
// The code seen by the inner handler in RaisingWord, kept so the outer handler can print both
// codes.
ASErrorCode g_innerCode = 0;
// A running total. CountWords answers a difference, so a count nested inside another enumeration
// is still right.
int g_words = 0;

// Output longer than 1023 bytes is cut by vsnprintf.
std::string Format(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void Note(const std::string& text) { AVAlertNote(text.c_str()); }

std::string ErrorText(ASErrorCode code) {
    char text[255];
    ASGetErrorString(code, text, sizeof text);
    return text;
}

// memcpy reads a field at any byte offset without alignment or aliasing trouble. WriteAt does the
// same for writes.
template <class T>
T ReadAt(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

template <class T>
void WriteAt(void* record, std::size_t offset, T value) {
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

// The extension handle that owns every callback the plug-in creates.
ASExtension Self() { return acro::import::Extension(); }

// Runs `proc` over the words of one page with a finder of its own; answers the words seen.
int CountWords(PDDoc doc, int page) {
    int before = g_words;
    // The count uses a finder of its own, so it can run inside another finder's enumeration.
    PDWordFinder finder = PDDocCreateWordFinder(doc, nullptr, nullptr, nullptr, 4, 4, nullptr);
    PDWordFinderEnumWords(finder, page,
                          ASCallbackCreate(
                              Self(),
                              +[](PDWordFinder, PDWord, ASInt32, void*) -> ASBool {
                                  ++g_words;
                                  return 1;
                              }),
                          nullptr);
    PDWordFinderDestroy(finder);
    return g_words - before;
}

// ---- scenarios ----

void ShowImports(void*) {
    // A missing optional table reports version 0, printed as 0x0.
    std::string text = "imports";
    for (const TableImport& table : kTableImports) {
        text += Format(" %s=0x%X", table.name, acro::import::TableVersion(table.name));
    }
    Note(text);
}

void ShowModule(void*) {
    Dl_info info;
    void* own = nullptr;
    // dladdr names the file holding this function. RTLD_NOLOAD only answers a handle if that file
    // is already loaded, and the reference it adds is dropped again below.
    if (dladdr(reinterpret_cast<void*>(&ShowModule), &info) != 0) {
        own = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }
    Note(own != nullptr && own == g_module ? "module instance ok" : "module instance wrong");
    if (own != nullptr) dlclose(own);
}

// The inner handler records the code, notes it, and raises the same code again. The error then
// travels through the host's enumeration to RaiseInWordCallback's frame.
ASBool RaisingWord(PDWordFinder, PDWord word, ASInt32, void*) {
    DURING
    char text[255];
    PDWordGetString(word, text, sizeof text);
    PDDocAcquirePage(g_doc, 9999);  // the document has no such page: a host error
    HANDLER
    if (ERRORCODE == 0) return 1;
    g_innerCode = ERRORCODE;
    Note("Abort!! Error message: " + ErrorText(ERRORCODE));
    ASRaise(ERRORCODE);
    END_HANDLER
    return 1;
}

void RaiseInWordCallback(void*) {
    AVDoc view = AVAppGetActiveDoc();
    g_doc = AVDocGetPDDoc(view);
    if (g_doc == nullptr) return Note("WordFinder Can't open current file");
    // The cursor is set only if the host answers one for that id.
    if (AVCursor wait = AVSysGetStandardCursor(1112)) AVSysSetCursor(wait);
    PDWordFinder finder = PDDocCreateWordFinder(g_doc, nullptr, nullptr, nullptr, 4, 4, nullptr);
    DURING
    PDWordFinderEnumWords(finder, 0, ASCallbackCreate(Self(), &RaisingWord), nullptr);
    Note("no error");
    HANDLER
    Note("Abort!! Find Word Error message: " + ErrorText(ERRORCODE));
    // The outer code, from ERRORCODE, and the inner one, saved by the callback, are printed for
    // the test to compare.
    Note(Format("outer code %d, inner code %d", ERRORCODE, g_innerCode));
    END_HANDLER
    // The host stays usable after the error.
    Note(Format("words after the error: %d", CountWords(g_doc, 0)));
}

std::string g_reentrant;

// Runs on the first word of page 0. It counts page 1's words, then copies page 1 into
// reentrant.pdf beside the source. It opens, counts and closes that copy, and finally checks the
// source view is active again.
ASBool ReentrantWord(PDWordFinder, PDWord, ASInt32, void*) {
    AVDoc source = AVAppGetActiveDoc();
    int nested = CountWords(g_doc, 1);

    ASPathName file = ASFileAcquirePathName(PDDocGetFile(g_doc));
    std::string folder = ASFileSysDisplayStringFromPath(ASGetDefaultFileSys(), file);
    ASFileSysReleasePath(ASGetDefaultFileSys(), file);
    // Everything from the last '/' is cut off, leaving the source's folder.
    folder.erase(folder.rfind('/'));
    std::string output = folder + "/reentrant.pdf";

    PDDoc copy = PDDocCreate();
    PDDocInsertPages(copy, PDBeforeFirstPage, g_doc, 1, 1, 0, nullptr, nullptr, nullptr, nullptr);
    ASPathName path = ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"),
                                              output.c_str(), nullptr);
    PDDocSave(copy, PDSaveFull, path, ASGetDefaultFileSys(), nullptr, nullptr);
    PDDocClose(copy);

    AVDoc reopened = AVDocOpenFromFile(path, ASGetDefaultFileSys(), nullptr);
    ASFileSysReleasePath(ASGetDefaultFileSys(), path);
    bool reopenedActive = reopened != nullptr && AVAppGetActiveDoc() == reopened;
    int reopenedPages = reopened != nullptr ? PDDocGetNumPages(AVDocGetPDDoc(reopened)) : -1;
    int reopenedWords = reopened != nullptr ? CountWords(AVDocGetPDDoc(reopened), 0) : -1;
    AVDocClose(reopened, 0);

    g_reentrant = Format(
        "nested words %d, copy pages %d, copy words %d, copy active %d, "
        "source active again %d",
        nested, reopenedPages, reopenedWords, reopenedActive ? 1 : 0,
        AVAppGetActiveDoc() == source ? 1 : 0);
    // Returning 0 stops the enumeration, so this work runs once.
    return 0;  // this page is done
}

void ReentrantCalls(void*) {
    g_doc = AVDocGetPDDoc(AVAppGetActiveDoc());
    if (g_doc == nullptr) return Note("WordFinder Can't open current file");
    PDWordFinder finder = PDDocCreateWordFinder(g_doc, nullptr, nullptr, nullptr, 4, 4, nullptr);
    DURING
    PDWordFinderEnumWords(finder, 0, ASCallbackCreate(Self(), &ReentrantWord), nullptr);
    // The callback filled g_reentrant during the enumeration, and it is noted only once the
    // enumeration has returned.
    Note(g_reentrant);
    HANDLER
    Note("Abort!! Find Word Error message: " + ErrorText(ERRORCODE));
    END_HANDLER
    PDWordFinderDestroy(finder);
}

// Only the offset is set, by the callback in Highlight. The other field stays 0.
HiliteEntry g_firstWord = {0, 0};

void Highlight(void*) {
    AVDoc view = AVAppGetActiveDoc();
    g_doc = AVDocGetPDDoc(view);
    PDWordFinder finder = PDDocCreateWordFinder(g_doc, nullptr, nullptr, nullptr, 4, 4, nullptr);
    // Page 1, the second page, whose first word the test expects highlighted.
    ASInt32 page = 1;
    PDWordFinderEnumWords(finder, page,
                          ASCallbackCreate(
                              Self(),
                              +[](PDWordFinder, PDWord word, ASInt32, void*) -> ASBool {
                                  g_firstWord.offset = PDWordGetCharOffset(word);
                                  // Returning 0 stops after the first word, so the offset is that
                                  // word's.
                                  return 0;
                              }),
                          nullptr);
    PDWordFinderDestroy(finder);
    // A single entry, so the selection covers only that word.
    PDTextSelect selection =
        PDTextSelectCreatePageHilite(PDDocAcquirePage(g_doc, page), &g_firstWord, 1);
    AVDocSetSelection(view, ASAtomFromString("Text"), selection, 1);
    AVDocShowSelection(view);
    // The confirm's answer is noted, so tests can see either the queued answer or the default.
    Note(Format("answer %d", AVAlertConfirm("Show next highlight")));
}

void ShowCounts(void*) { Note(Format("opened %d, saved %d", g_docsOpened, g_docsSaved)); }

ASBool AlwaysEnabled(void*) { return 1; }
ASBool NeverEnabled(void*) { return 0; }

// ---- the road from the host's load to init ----

ASBool AnswerOne() { return 1; }

// Adds the menu items, the tool button and two notifications. A row whose menu is missing is
// skipped before anything is acquired, so each AVMenuRelease matches an acquire.
ASBool InitPlugin() {
    struct Row {
        const char* menu;
        const char* title;
        const char* name;
        AVExecuteProc execute;
        AVComputeEnabledProc enabled;
    };
    const Row rows[] = {
        {"Extensions", "&Imports", "TEST:Imports", ShowImports, AlwaysEnabled},
        {"Extensions", "Module", "TEST:Module", ShowModule, nullptr},
        {"Extensions", "Raise", "TEST:Raise", RaiseInWordCallback, nullptr},
        {"Extensions", "Reentrant", "TEST:Reentrant", ReentrantCalls, nullptr},
        {"Extensions", "Highlight", "TEST:Highlight", Highlight, nullptr},
        {"Extensions", "Counts", "TEST:Counts", ShowCounts, nullptr},
        {"UsingExtensions", "Help", "TEST:Help", +[](void*) { Note("help"); }, nullptr},
        {"AboutExtensions", "About...", "TEST:About", +[](void*) { Note("about"); }, NeverEnabled},
    };
    AVMenubar menubar = AVAppGetMenubar();
    for (const Row& row : rows) {
        AVMenu menu = AVMenubarAcquireMenuByName(menubar, row.menu);
        if (menu == nullptr) continue;
        AVMenuItem item = AVMenuItemNew(row.title, row.name, nullptr, 0, 0, 0, nullptr, Self());
        AVMenuItemSetExecuteProc(item, ASCallbackCreate(Self(), row.execute), nullptr);
        // Rows with no enabled proc get none, and the host then treats the item as enabled.
        if (row.enabled != nullptr) {
            AVMenuItemSetComputeEnabledProc(item, ASCallbackCreate(Self(), row.enabled), nullptr);
        }
        AVMenuAddMenuItem(menu, item, 9999);
        AVMenuRelease(menu);
    }

    AVToolBar toolBar = AVAppGetToolBar();
    // The new button is placed relative to endToolsGroup. The tests find it just before that
    // button.
    AVToolButton end = AVToolBarGetButtonByName(toolBar, ASAtomFromString("endToolsGroup"));
    AVToolButton button = AVToolButtonNew(ASAtomFromString("TEST:Button"), nullptr, 1, 0);
    AVToolBarAddButton(toolBar, button, 1, end);
    AVToolButtonSetExecuteProc(button,
                               ASCallbackCreate(
                                   Self(), +[](void*) { Note("button"); }),
                               nullptr);
    AVToolButtonSetComputeEnabledProc(button, ASCallbackCreate(Self(), AlwaysEnabled), nullptr);
    AVToolButtonSetHelpText(button, "Test button");

    // These two notifications drive g_docsOpened and g_docsSaved, which the Counts item reports.
    AVAppRegisterNotification(AVDocDidOpenNSEL, Self(),
                              ASCallbackCreate(
                                  Self(), +[](AVDoc, ASErrorCode, void*) { ++g_docsOpened; }),
                              nullptr);
    AVAppRegisterNotification(PDDocDidSaveNSEL, Self(),
                              ASCallbackCreate(
                                  Self(), +[](PDDoc, ASErrorCode, void*) { ++g_docsSaved; }),
                              nullptr);
    return 1;
}

// The note comes first, while the imported tables are still set. Reset clears them afterwards.
ASBool UnloadPlugin() {
    Note("unloaded");
    acro::import::Reset();
    return 1;
}

// Runs only with the expected version. It writes the name atom at offset 6, then four callbacks at
// 8, 16, 24 and 32: two that answer 1, then init, then unload.
ASBool HandshakePlugin(ASUns32 version, void* record) {
    if (version != kHandshakeVersion) return 0;
    WriteAt<ASAtom>(record, 6, ASAtomFromString("TEST:Plugin"));
    WriteAt<ASCallback>(record, 8, ASCallbackCreate(Self(), &AnswerOne));
    WriteAt<ASCallback>(record, 16, ASCallbackCreate(Self(), &AnswerOne));
    WriteAt<ASCallback>(record, 24, ASCallbackCreate(Self(), &InitPlugin));
    WriteAt<ASCallback>(record, 32, ASCallbackCreate(Self(), &UnloadPlugin));
    return 1;
}

ASBool SetupPlugin(ASUns32 version, void* record) {
    // Both the offered version and the record's own first field must match before anything is
    // imported.
    if (version != kHandshakeVersion || ReadAt<ASUns32>(record, 0) != kHandshakeVersion) return 0;
    // The core extension and core table, read at offsets 8 and 16, must be set before any other
    // import call.
    acro::import::SetCore(ReadAt<ASExtension>(record, 8), ReadAt<const CoreHFT*>(record, 16));
    for (const TableImport& table : kTableImports) {
        HFT found = nullptr;
        ASUns32 foundAt = 0;
        // kTableVersions is walked from its last entry backwards, stopping below the table's
        // floor, with signed comparisons. Example: PDSysFont offered only at 0x40000 is asked at
        // 0x50000, then 0x40005, then 0x40000.
        for (int i = static_cast<int>(kTableVersions.size()) - 1;
             i >= 0 && static_cast<ASInt32>(kTableVersions[i]) >= static_cast<ASInt32>(table.floor);
             --i) {
            found = ASExtensionMgrGetHFT(ASAtomFromString(table.name), kTableVersions[i]);
            if (found != nullptr) {
                foundAt = kTableVersions[i];
                break;
            }
        }
        // The result is recorded even when nothing was found. An optional table then reads version
        // 0.
        acro::import::SetTable(table.name, found, foundAt);
        // A required table that is missing ends the set-up at once, so the later tables are never
        // requested.
        if (found == nullptr && table.required) return 0;
    }
    // The handshake procedure is handed back at offset 24 only after every required table was
    // found.
    WriteAt<ASCallback>(record, 24, ASCallbackCreate(Self(), &HandshakePlugin));
    return 1;
}

}  // namespace

// Answers the smaller of the offered version and its own, and always answers 1. Refusing a wrong
// version is left to SetupPlugin and HandshakePlugin.
extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(ASUns32 offeredVersion,
                                                                    ASUns32* answeredVersion,
                                                                    PISetupSDKProc* setup,
                                                                    void* windowsData) {
    // The module handle is stored before anything else, for ShowModule to compare later.
    g_module = ReadAt<void*>(windowsData, 8);
    *answeredVersion = offeredVersion < kHandshakeVersion ? offeredVersion : kHandshakeVersion;
    *setup = &SetupPlugin;
    return 1;
}
