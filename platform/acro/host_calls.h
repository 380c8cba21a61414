// The host calls by their plain names, as plug-in code writes them: `AVAppGetActiveDoc()`,
// `PDDocGetNumPages(doc)`, `PDWordFinderEnumWords(finder, page, callback, NULL)`. Each is an
// inline function over the table that the plug-in imported; what each call does is documented
// on its table entry in host_tables.h.
//
// The plug-in's set-up fills the bindings (acro::import below): SetCore with the set-up record's
// extension id and core table, then SetTable for every table its version search finds. The
// bindings are the plug-in module's own (hidden, from the static library qb_acro_import), so two
// plug-ins in one host never share them. A call whose table or entry is not bound is a
// programming error: it names the call on stderr and aborts.
#pragma once

#include "acro/as_exception.h"
#include "acro/as_types.h"
#include "acro/host_tables.h"

// Hidden, unlike QB_ACRO_API in as_exception.h: these symbols are not exported from the module
// that links them.
#define QB_ACRO_IMPORT_LOCAL __attribute__((visibility("hidden")))

namespace acro::import {

// Keeps what the set-up record hands over.
QB_ACRO_IMPORT_LOCAL void SetCore(ASExtension extension, const CoreHFT* core);
QB_ACRO_IMPORT_LOCAL ASExtension Extension();
// CoreTable reads this, so every core call below aborts through MissingEntry until SetCore has
// run.
QB_ACRO_IMPORT_LOCAL const CoreHFT* Core();

// Binds the table found under `name` (one of the fourteen names of host_tables.h) with the
// version it was found at; NULL unbinds. Answers false for any other name.
QB_ACRO_IMPORT_LOCAL bool SetTable(const char* name, HFT table, ASUns32 version);
// The bound table and its version; NULL and 0 when not bound (or for an unknown name).
QB_ACRO_IMPORT_LOCAL HFT Table(const char* name);
QB_ACRO_IMPORT_LOCAL ASUns32 TableVersion(const char* name);
// Forgets every binding (the module is being unloaded, or a test starts afresh).
QB_ACRO_IMPORT_LOCAL void Reset();

namespace detail {
// Never returns, so Entry needs no value after calling it.
[[noreturn]] QB_ACRO_IMPORT_LOCAL void MissingEntry(const char* call);
// Typed views of the bound tables, null when unbound; Entry turns a null table into a MissingEntry
// abort.
QB_ACRO_IMPORT_LOCAL const AcroSupportHFT* AcroSupportTable();
QB_ACRO_IMPORT_LOCAL const PDModelHFT* PDModelTable();
QB_ACRO_IMPORT_LOCAL const AcroViewHFT* AcroViewTable();
// Core has no name-keyed binding; its table is the one SetCore kept.
inline const CoreHFT* CoreTable() { return Core(); }

// Picks one function pointer out of a table through a pointer to member: Entry(PDModelTable(),
// &PDModelHFT::PDDocClose, "PDDocClose") returns that field or aborts naming PDDocClose.
template <class Table, class Fn>
Fn Entry(const Table* table, Fn Table::*field, const char* call) {
    // Both an unbound table and an unfilled entry abort, so a call never jumps through a null
    // pointer.
    if (table == nullptr || table->*field == nullptr) MissingEntry(call);
    return table->*field;
}
}  // namespace detail
}  // namespace acro::import

// Token pasting builds the accessor, member and call name from the table's short name:
// QB_ACRO_CALL(AcroView, AVDocClose) becomes Entry(AcroViewTable(), &AcroViewHFT::AVDocClose,
// "AVDocClose").
#define QB_ACRO_CALL(table, call) \
    ::acro::import::detail::Entry(::acro::import::detail::table##Table(), &table##HFT::call, #call)

// ---- core ---------------------------------------------------------------------------------------

inline HFT ASExtensionMgrGetHFT(ASAtom name, ASUns32 version) {
    // Looks a table up by atom and version; a null result is for the caller to test, since nothing
    // is checked here.
    return QB_ACRO_CALL(Core, ASExtensionMgrGetHFT)(name, version);
}
inline ASAtom ASAtomFromString(const char* text) {
    // The text is handed to the host as given, and the atom comes back; ASAtomNull (0) means no
    // atom.
    return QB_ACRO_CALL(Core, ASAtomFromString)(text);
}
inline ASCallback ASCallbackCreate(ASExtension extension, ASProc proc) {
    return QB_ACRO_CALL(Core, ASCallbackCreate)(extension, proc);
}
// Any procedure type: the host calls it back with the type the registering call states.
template <class R, class... Args>
ASCallback ASCallbackCreate(ASExtension extension, R (*proc)(Args...)) {
    // The cast keeps only the address; the procedure must be called back through its own type,
    // never as ASProc.
    return ASCallbackCreate(extension, reinterpret_cast<ASProc>(proc));
}
// Plug-in code calls this inside DURING; the error reaches the nearest HANDLER as an ASException
// carrying code.
[[noreturn]] inline void ASRaise(ASErrorCode code) {
    QB_ACRO_CALL(Core, ASRaise)(code);
    throw ASException(code);  // the host's ASRaise never returns; this keeps [[noreturn]] true
}
// Asks the host, whereas ERRORCODE in as_exception.h reads the code from the exception being
// handled on this thread.
inline ASErrorCode ASGetExceptionErrorCode() {
    return QB_ACRO_CALL(Core, ASGetExceptionErrorCode)();
}
// buffer and length go to the host unchanged; what is written there and which pointer comes back
// is up to the host entry.
inline const char* ASGetErrorString(ASErrorCode code, char* buffer, ASInt32 length) {
    return QB_ACRO_CALL(Core, ASGetErrorString)(code, buffer, length);
}
inline ASErrorCode ASRegisterErrorString(const char* text) {
    return QB_ACRO_CALL(Core, ASRegisterErrorString)(text);
}

// ---- AcroSupport -----------------------------------------------------------------------------

inline ASFileSys ASGetDefaultFileSys() { return QB_ACRO_CALL(AcroSupport, ASGetDefaultFileSys)(); }
inline ASPathName ASFileSysCreatePathName(ASFileSys fileSys, ASAtom pathSpecType,
                                          const void* pathSpec, const void* mustBeZero) {
    return QB_ACRO_CALL(AcroSupport, ASFileSysCreatePathName)(fileSys, pathSpecType, pathSpec,
                                                              mustBeZero);
}
// Each path answered by ASFileSysCreatePathName or ASFileAcquirePathName is given back here
// together with its file system.
inline void ASFileSysReleasePath(ASFileSys fileSys, ASPathName path) {
    QB_ACRO_CALL(AcroSupport, ASFileSysReleasePath)(fileSys, path);
}
inline const char* ASFileSysDisplayStringFromPath(ASFileSys fileSys, ASPathName path) {
    return QB_ACRO_CALL(AcroSupport, ASFileSysDisplayStringFromPath)(fileSys, path);
}
inline ASFileSys ASFileGetFileSys(ASFile file) {
    return QB_ACRO_CALL(AcroSupport, ASFileGetFileSys)(file);
}
inline ASPathName ASFileAcquirePathName(ASFile file) {
    return QB_ACRO_CALL(AcroSupport, ASFileAcquirePathName)(file);
}

// ---- PDModel ---------------------------------------------------------------------------------

inline PDDoc PDDocCreate() { return QB_ACRO_CALL(PDModel, PDDocCreate)(); }
inline ASInt32 PDDocGetNumPages(PDDoc doc) { return QB_ACRO_CALL(PDModel, PDDocGetNumPages)(doc); }
// The PD constants of as_types.h (PDBeforeFirstPage, PDLastPage, PDAllPages, PDInsertBookmarks)
// are meant for these arguments; all ten go to the host unchanged.
inline void PDDocInsertPages(PDDoc doc, ASInt32 mergeAfterThisPage, PDDoc source, ASInt32 startPage,
                             ASInt32 numPages, PDInsertFlags flags, ProgressMonitor progress,
                             void* progressData, CancelProc cancel, void* cancelData) {
    QB_ACRO_CALL(PDModel, PDDocInsertPages)
    (doc, mergeAfterThisPage, source, startPage, numPages, flags, progress, progressData, cancel,
     cancelData);
}
// flags takes PDSaveFull; per as_types.h, ProgressMonitor is always NULL on this host.
inline void PDDocSave(PDDoc doc, PDSaveFlags flags, ASPathName path, ASFileSys fileSys,
                      ProgressMonitor progress, void* progressData) {
    QB_ACRO_CALL(PDModel, PDDocSave)(doc, flags, path, fileSys, progress, progressData);
}
inline void PDDocClose(PDDoc doc) { QB_ACRO_CALL(PDModel, PDDocClose)(doc); }
inline ASFile PDDocGetFile(PDDoc doc) { return QB_ACRO_CALL(PDModel, PDDocGetFile)(doc); }
inline PDPage PDDocAcquirePage(PDDoc doc, ASInt32 pageNum) {
    return QB_ACRO_CALL(PDModel, PDDocAcquirePage)(doc, pageNum);
}
inline void PDPageRelease(PDPage page) { QB_ACRO_CALL(PDModel, PDPageRelease)(page); }
inline ASInt32 PDPageGetNumber(PDPage page) { return QB_ACRO_CALL(PDModel, PDPageGetNumber)(page); }
inline ASInt32 PDPageGetRotate(PDPage page) { return QB_ACRO_CALL(PDModel, PDPageGetRotate)(page); }
// All seven arguments pass through to the host unchanged.
inline PDWordFinder PDDocCreateWordFinder(PDDoc doc, ASInt16* encodingInfo,
                                          const char** encodingVector, const char** ligatureTable,
                                          ASInt16 algorithmVersion, ASUns16 readingFlags,
                                          void* clientData) {
    return QB_ACRO_CALL(PDModel, PDDocCreateWordFinder)(doc, encodingInfo, encodingVector,
                                                        ligatureTable, algorithmVersion,
                                                        readingFlags, clientData);
}
inline void PDWordFinderDestroy(PDWordFinder finder) {
    QB_ACRO_CALL(PDModel, PDWordFinderDestroy)(finder);
}
// wordProc is an ASCallback made from a PDWordProc, which may raise, so a caller inside DURING
// also catches errors raised by its own word callback.
inline void PDWordFinderEnumWords(PDWordFinder finder, ASInt32 pageNum, ASCallback wordProc,
                                  void* clientData) {
    QB_ACRO_CALL(PDModel, PDWordFinderEnumWords)(finder, pageNum, wordProc, clientData);
}
inline ASInt32 PDWordGetString(PDWord word, char* buffer, ASInt32 length) {
    return QB_ACRO_CALL(PDModel, PDWordGetString)(word, buffer, length);
}
inline ASBool PDWordGetNthQuad(PDWord word, ASInt16 nth, ASFixedQuad* quad) {
    return QB_ACRO_CALL(PDModel, PDWordGetNthQuad)(word, nth, quad);
}
inline ASUns16 PDWordGetCharOffset(PDWord word) {
    return QB_ACRO_CALL(PDModel, PDWordGetCharOffset)(word);
}
// entries points at count HiliteEntry records, each an offset and a length as described in
// as_types.h.
inline PDTextSelect PDTextSelectCreatePageHilite(PDPage page, const HiliteEntry* entries,
                                                 ASInt32 count) {
    return QB_ACRO_CALL(PDModel, PDTextSelectCreatePageHilite)(page, entries, count);
}
inline PDBookmark PDDocGetBookmarkRoot(PDDoc doc) {
    return QB_ACRO_CALL(PDModel, PDDocGetBookmarkRoot)(doc);
}
inline ASBool PDBookmarkIsValid(PDBookmark bookmark) {
    return QB_ACRO_CALL(PDModel, PDBookmarkIsValid)(bookmark);
}
inline ASBool PDBookmarkHasChildren(PDBookmark bookmark) {
    return QB_ACRO_CALL(PDModel, PDBookmarkHasChildren)(bookmark);
}
inline PDBookmark PDBookmarkGetFirstChild(PDBookmark bookmark) {
    return QB_ACRO_CALL(PDModel, PDBookmarkGetFirstChild)(bookmark);
}
inline PDBookmark PDBookmarkGetNext(PDBookmark bookmark) {
    return QB_ACRO_CALL(PDModel, PDBookmarkGetNext)(bookmark);
}
inline ASInt32 PDBookmarkGetIndent(PDBookmark bookmark) {
    return QB_ACRO_CALL(PDModel, PDBookmarkGetIndent)(bookmark);
}
inline ASInt32 PDBookmarkGetTitle(PDBookmark bookmark, char* buffer, ASInt32 length) {
    return QB_ACRO_CALL(PDModel, PDBookmarkGetTitle)(bookmark, buffer, length);
}
inline void PDXlateToHost(const char* in, char* out, ASInt32 length) {
    QB_ACRO_CALL(PDModel, PDXlateToHost)(in, out, length);
}
inline PDAction PDBookmarkGetAction(PDBookmark bookmark) {
    return QB_ACRO_CALL(PDModel, PDBookmarkGetAction)(bookmark);
}
inline ASBool PDActionIsValid(PDAction action) {
    return QB_ACRO_CALL(PDModel, PDActionIsValid)(action);
}
inline PDViewDestination PDActionGetDest(PDAction action) {
    return QB_ACRO_CALL(PDModel, PDActionGetDest)(action);
}
inline PDViewDestination PDViewDestResolve(PDViewDestination dest, PDDoc doc) {
    return QB_ACRO_CALL(PDModel, PDViewDestResolve)(dest, doc);
}
// Fills through the four out-pointers; destRect and zoom are 16.16 ASFixed values, so fixedOne
// (0x10000) is 1.0 and 0x18000 is 1.5.
inline void PDViewDestGetAttr(PDViewDestination dest, ASInt32* pageNum, ASAtom* fitType,
                              ASFixedRect* destRect, ASFixed* zoom) {
    QB_ACRO_CALL(PDModel, PDViewDestGetAttr)(dest, pageNum, fitType, destRect, zoom);
}

// ---- AcroView --------------------------------------------------------------------------------

inline AVDoc AVAppGetActiveDoc() { return QB_ACRO_CALL(AcroView, AVAppGetActiveDoc)(); }
inline AVDoc AVDocOpenFromFile(ASPathName path, ASFileSys fileSys, const char* tempTitle) {
    return QB_ACRO_CALL(AcroView, AVDocOpenFromFile)(path, fileSys, tempTitle);
}
// noSave is an ASBool: 0 is false and any other value is true.
inline ASBool AVDocClose(AVDoc doc, ASBool noSave) {
    return QB_ACRO_CALL(AcroView, AVDocClose)(doc, noSave);
}
inline PDDoc AVDocGetPDDoc(AVDoc doc) { return QB_ACRO_CALL(AcroView, AVDocGetPDDoc)(doc); }
inline AVPageView AVDocGetPageView(AVDoc doc) {
    return QB_ACRO_CALL(AcroView, AVDocGetPageView)(doc);
}
inline PDPage AVPageViewGetPage(AVPageView view) {
    return QB_ACRO_CALL(AcroView, AVPageViewGetPage)(view);
}
// data travels as void*, so which record it must point to follows type; highlight is an ASBool.
inline void AVDocSetSelection(AVDoc doc, ASAtom type, void* data, ASBool highlight) {
    QB_ACRO_CALL(AcroView, AVDocSetSelection)(doc, type, data, highlight);
}
inline void AVDocShowSelection(AVDoc doc) { QB_ACRO_CALL(AcroView, AVDocShowSelection)(doc); }
inline void AVAlertNote(const char* message) { QB_ACRO_CALL(AcroView, AVAlertNote)(message); }
inline ASInt32 AVAlertConfirm(const char* message) {
    return QB_ACRO_CALL(AcroView, AVAlertConfirm)(message);
}
inline AVMenubar AVAppGetMenubar() { return QB_ACRO_CALL(AcroView, AVAppGetMenubar)(); }
inline AVMenu AVMenubarAcquireMenuByName(AVMenubar menubar, const char* name) {
    return QB_ACRO_CALL(AcroView, AVMenubarAcquireMenuByName)(menubar, name);
}
inline void AVMenuRelease(AVMenu menu) { QB_ACRO_CALL(AcroView, AVMenuRelease)(menu); }
inline AVMenuItem AVMenuItemNew(const char* title, const char* name, AVMenu submenu,
                                ASBool longMenusOnly, char shortcut, AVFlagBits16 flags,
                                AVIcon icon, ASExtension owner) {
    return QB_ACRO_CALL(AcroView, AVMenuItemNew)(title, name, submenu, longMenusOnly, shortcut,
                                                 flags, icon, owner);
}
inline void AVMenuItemSetExecuteProc(AVMenuItem item, ASCallback proc, void* clientData) {
    QB_ACRO_CALL(AcroView, AVMenuItemSetExecuteProc)(item, proc, clientData);
}
inline void AVMenuItemSetComputeEnabledProc(AVMenuItem item, ASCallback proc, void* clientData) {
    QB_ACRO_CALL(AcroView, AVMenuItemSetComputeEnabledProc)(item, proc, clientData);
}
inline void AVMenuAddMenuItem(AVMenu menu, AVMenuItem item, ASInt32 index) {
    QB_ACRO_CALL(AcroView, AVMenuAddMenuItem)(menu, item, index);
}
inline AVToolBar AVAppGetToolBar() { return QB_ACRO_CALL(AcroView, AVAppGetToolBar)(); }
inline AVToolButton AVToolBarGetButtonByName(AVToolBar toolBar, ASAtom name) {
    return QB_ACRO_CALL(AcroView, AVToolBarGetButtonByName)(toolBar, name);
}
// name is an atom, so buttons are named and found by ASAtom value, as AVToolBarGetButtonByName
// does.
inline AVToolButton AVToolButtonNew(ASAtom name, AVIcon icon, ASBool longOnly, ASBool isSeparator) {
    return QB_ACRO_CALL(AcroView, AVToolButtonNew)(name, icon, longOnly, isSeparator);
}
inline void AVToolBarAddButton(AVToolBar toolBar, AVToolButton button, ASBool before,
                               AVToolButton other) {
    QB_ACRO_CALL(AcroView, AVToolBarAddButton)(toolBar, button, before, other);
}
inline void AVToolButtonSetExecuteProc(AVToolButton button, ASCallback proc, void* clientData) {
    QB_ACRO_CALL(AcroView, AVToolButtonSetExecuteProc)(button, proc, clientData);
}
inline void AVToolButtonSetComputeEnabledProc(AVToolButton button, ASCallback proc,
                                              void* clientData) {
    QB_ACRO_CALL(AcroView, AVToolButtonSetComputeEnabledProc)(button, proc, clientData);
}
inline void AVToolButtonSetHelpText(AVToolButton button, const char* text) {
    QB_ACRO_CALL(AcroView, AVToolButtonSetHelpText)(button, text);
}
// selector is an NSelector value, and proc must have the matching type from as_types.h:
// AVDocDidOpenProc or PDDocDidSaveProc.
inline void AVAppRegisterNotification(NSelector selector, ASExtension owner, ASCallback proc,
                                      void* clientData) {
    QB_ACRO_CALL(AcroView, AVAppRegisterNotification)(selector, owner, proc, clientData);
}
inline AVCursor AVSysGetStandardCursor(ASInt32 id) {
    return QB_ACRO_CALL(AcroView, AVSysGetStandardCursor)(id);
}
inline void AVSysSetCursor(AVCursor cursor) { QB_ACRO_CALL(AcroView, AVSysSetCursor)(cursor); }

#undef QB_ACRO_CALL
