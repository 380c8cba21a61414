// The host function tables: every service the viewer host offers a plug-in, as C structs of
// function pointers. A plug-in gets the core table at set-up and asks it for the others by name
// and version (CoreHFT::ASExtensionMgrGetHFT); the same struct serves every version the host
// offers a table at. An entry the host does not provide is NULL.
//
// Unless a field says otherwise: every call runs on the UI thread only; handles passed in must
// come from this host; strings are UTF-8 and NUL-terminated; a call that fails raises a host
// error (see as_exception.h) whose text (ASGetErrorString) names the file and what failed.
// Calls documented as "never raises" answer NULL or 0 instead.
//
// The plug-in calls these through plain names (host_calls.h); the host fills them (host/core).
#pragma once

#include "acro/as_types.h"

// Every table starts with this header. `size` is the table's sizeof, so a table of a later
// layout can be told from an earlier one.
struct HFTHeader {
    ASUns32 size;
    ASUns32 version;   // the newest version the host knows the table at (0x50000)
    const char* name;  // the table's name, static
};
using HFT = const HFTHeader*;

// The fourteen tables a plug-in imports, by name. Only the core table and AcroSupport, PDModel
// and AcroView have entries; the others are offered (so the import finds them) and empty.
inline constexpr const char* kAcroSupportHFTName = "AcroSupport";
inline constexpr const char* kCosHFTName = "Cos";
inline constexpr const char* kPDModelHFTName = "PDModel";
inline constexpr const char* kPDFEditWriteHFTName = "PDFEditWrite";
inline constexpr const char* kPDFEditReadHFTName = "PDFEditRead";
inline constexpr const char* kPDSysFontHFTName = "PDSysFont";
inline constexpr const char* kPagePDEContentHFTName = "PagePDEContent";
inline constexpr const char* kAcroViewHFTName = "AcroView";
inline constexpr const char* kPDSWriteHFTName = "PDSWrite";
inline constexpr const char* kPDSReadHFTName = "PDSRead";
inline constexpr const char* kWinHFTName = "Win";
inline constexpr const char* kASExtraHFTName = "ASExtra";
inline constexpr const char* kAcroViewSweetPeaHFTName = "AcroViewSweetPea";
inline constexpr const char* kPDMetadataHFTName = "PDMetadata";

// ---- core: handed to the plug-in in the set-up record -----------------------------------------

struct CoreHFT {
    HFTHeader header;

    // The table `name` (an atom of one of the names above) at exactly `version`, or NULL when the
    // host does not offer it at that version. Never raises. The table lives while the host runs.
    HFT (*ASExtensionMgrGetHFT)(ASAtom name, ASUns32 version);

    // The atom of `text`: the same text always gives the same atom. Atoms live while the host
    // runs. Raises only when the host's 65535 atoms are used up.
    ASAtom (*ASAtomFromString)(const char* text);

    // Registers `proc` of `extension` for the host to call back (word procedures, menu and tool
    // button commands, notifications, the set-up callbacks). The same procedure gives the same
    // callback. Callbacks live while the extension is loaded and are never destroyed.
    ASCallback (*ASCallbackCreate)(ASExtension extension, ASProc proc);

    // Raises the host error `code` to the innermost enclosing frame. Does not return.
    void (*ASRaise)(ASErrorCode code);
    // The code of the error being handled by the innermost running HANDLER; 0 outside handlers.
    ASErrorCode (*ASGetExceptionErrorCode)();
    // Writes the text of `code` into `buffer` (at most `length` bytes with the NUL, never cutting
    // a UTF-8 sequence) and returns `buffer`. Unknown codes get a text saying so. Never raises.
    const char* (*ASGetErrorString)(ASErrorCode code, char* buffer, ASInt32 length);
    // The code of a plug-in's own error text (registered on first use; the same text gives the
    // same code), for raising a failure the plug-in found itself through the host's frames.
    // NULL text raises.
    ASErrorCode (*ASRegisterErrorString)(const char* text);
};

// ---- AcroSupport: paths and files --------------------------------------------------------------

struct AcroSupportHFT {
    HFTHeader header;

    // The host's one file system: local files. Lives while the host runs. Never raises.
    ASFileSys (*ASGetDefaultFileSys)();
    // A path object for `pathSpec` of kind `pathSpecType`: the atom of "Cstring" with a
    // NUL-terminated path text. Release it with ASFileSysReleasePath. `mustBeZero` is NULL.
    // Raises for another kind, an empty or a NULL text.
    ASPathName (*ASFileSysCreatePathName)(ASFileSys fileSys, ASAtom pathSpecType,
                                          const void* pathSpec, const void* mustBeZero);
    // Releases a path object (NULL is allowed and does nothing). Never raises.
    void (*ASFileSysReleasePath)(ASFileSys fileSys, ASPathName path);
    // The path as a person reads it (the full path text), or NULL for no path. The text is the
    // host's and stays valid while the host runs; do not free it. Never raises.
    const char* (*ASFileSysDisplayStringFromPath)(ASFileSys fileSys, ASPathName path);
    // The file system of a document's file. Never raises.
    ASFileSys (*ASFileGetFileSys)(ASFile file);
    // A new path object naming a document's file, or NULL for a document not read from a file;
    // release it with ASFileSysReleasePath. Never raises.
    ASPathName (*ASFileAcquirePathName)(ASFile file);
};

// ---- PDModel: documents, pages, words, bookmarks ------------------------------------------------

struct PDModelHFT {
    HFTHeader header;

    // Documents. A PDDoc is valid until PDDocClose, or, for a view's document, until the view
    // is closed; after that every call on it raises (PDDocClose does nothing).
    PDDoc (*PDDocCreate)();  // a new empty document, not yet tied to a file
    ASInt32 (*PDDocGetNumPages)(PDDoc doc);
    // Copies `numPages` pages (PDAllPages: all) of `source` starting at the 0-based `startPage`
    // into `doc`, after the 0-based page `mergeAfterThisPage` (PDBeforeFirstPage, PDLastPage).
    // Pages of the range that `source` does not have are left out; raises when none exists.
    // PDInsertBookmarks brings the outline entries that point into the copied pages along.
    // The progress and cancel arguments are NULL.
    void (*PDDocInsertPages)(PDDoc doc, ASInt32 mergeAfterThisPage, PDDoc source, ASInt32 startPage,
                             ASInt32 numPages, PDInsertFlags flags, ProgressMonitor progress,
                             void* progressData, CancelProc cancel, void* cancelData);
    // Writes the whole document to `path` (PDSaveFull), through a temporary file in the same
    // folder that replaces the target only when complete. Raises for a document without pages.
    // Fires PDDocDidSaveNSEL after the file is in place.
    void (*PDDocSave)(PDDoc doc, PDSaveFlags flags, ASPathName path, ASFileSys fileSys,
                      ProgressMonitor progress, void* progressData);
    // Closes a document not shown in a view. Raises for a document that a view shows.
    void (*PDDocClose)(PDDoc doc);
    // The file the document was read from, or NULL for a new document. Valid with the document.
    ASFile (*PDDocGetFile)(PDDoc doc);

    // Pages. PDDocAcquirePage raises for a page the document does not have.
    PDPage (*PDDocAcquirePage)(PDDoc doc, ASInt32 pageNum);
    void (*PDPageRelease)(PDPage page);       // NULL does nothing; never raises
    ASInt32 (*PDPageGetNumber)(PDPage page);  // 0-based
    ASInt32 (*PDPageGetRotate)(PDPage page);  // 0, 90, 180 or 270

    // Words. One word finder per document and page loop; destroy it when done (the host frees
    // finders never destroyed when it shuts down). `encodingInfo`, `encodingVector` and
    // `ligatureTable` are NULL; `algorithmVersion` 4 and `readingFlags` 4 are what the host
    // knows. `clientData` is handed to nothing.
    PDWordFinder (*PDDocCreateWordFinder)(PDDoc doc, ASInt16* encodingInfo,
                                          const char** encodingVector, const char** ligatureTable,
                                          ASInt16 algorithmVersion, ASUns16 readingFlags,
                                          void* clientData);
    void (*PDWordFinderDestroy)(PDWordFinder finder);  // NULL does nothing; never raises
    // Calls `wordProc` (a callback of a PDWordProc) once per word of the 0-based page, in reading
    // order, until it answers 0. A page past the document's end has no words. An error raised
    // in the callback leaves the enumeration and reaches the caller's frame unchanged. The
    // callback may call any host function, this one included (other pages, other documents).
    void (*PDWordFinderEnumWords)(PDWordFinder finder, ASInt32 pageNum, ASCallback wordProc,
                                  void* clientData);
    // Writes the word's text (UTF-8, at most `length` bytes with the NUL, never cutting a UTF-8
    // sequence) and returns the bytes written before the NUL.
    ASInt32 (*PDWordGetString)(PDWord word, char* buffer, ASInt32 length);
    // Writes the word's quad `nth` (0-based; a word has one or more) and answers true; false
    // for a quad it has not.
    ASBool (*PDWordGetNthQuad)(PDWord word, ASInt16 nth, ASFixedQuad* quad);
    // The word's offset value on its page: what a HiliteEntry names it by.
    ASUns16 (*PDWordGetCharOffset)(PDWord word);

    // Text selection of words on a page, by their offset values (see AVDocSetSelection).
    // Lives until its document closes.
    PDTextSelect (*PDTextSelectCreatePageHilite)(PDPage page, const HiliteEntry* entries,
                                                 ASInt32 count);

    // Bookmarks. The root is a bookmark too (no title, nesting level -1); its children are level
    // 0. A bookmark handle is valid while its document is open. A NULL handle is not valid.
    // Walking into a cycle or a tree deeper than the host allows raises.
    PDBookmark (*PDDocGetBookmarkRoot)(PDDoc doc);
    ASBool (*PDBookmarkIsValid)(PDBookmark bookmark);  // never raises
    ASBool (*PDBookmarkHasChildren)(PDBookmark bookmark);
    PDBookmark (*PDBookmarkGetFirstChild)(PDBookmark bookmark);  // NULL: none
    PDBookmark (*PDBookmarkGetNext)(PDBookmark bookmark);        // NULL: the last sibling
    ASInt32 (*PDBookmarkGetIndent)(PDBookmark bookmark);         // nesting level
    // Writes the title in the host's 8-bit encoding (UTF-8) into `buffer` (at most `length`
    // bytes with the NUL) and answers the number of bytes written before the NUL.
    ASInt32 (*PDBookmarkGetTitle)(PDBookmark bookmark, char* buffer, ASInt32 length);
    // Translates `length` bytes of PDF text at `in` into the host's 8-bit encoding at `out`
    // (`out` may equal `in`). Titles come out of PDBookmarkGetTitle already translated, and
    // such text passes through unchanged. Never raises.
    void (*PDXlateToHost)(const char* in, char* out, ASInt32 length);
    PDAction (*PDBookmarkGetAction)(PDBookmark bookmark);  // NULL: no action
    // True for an action that leads to a page of the document (a go-to); false for NULL and
    // for other kinds (links to the web, scripts, other files). Never raises.
    ASBool (*PDActionIsValid)(PDAction action);
    PDViewDestination (*PDActionGetDest)(PDAction action);  // NULL: no destination
    // The destination with named destinations looked up in `doc`; raises when it cannot be.
    PDViewDestination (*PDViewDestResolve)(PDViewDestination dest, PDDoc doc);
    // The 0-based page, fit type, rectangle and zoom of a resolved destination; this host knows
    // the page only (fit type ASAtomNull, rectangle and zoom 0). Any out argument may be NULL.
    // Raises for a page not in the document.
    void (*PDViewDestGetAttr)(PDViewDestination dest, ASInt32* pageNum, ASAtom* fitType,
                              ASFixedRect* destRect, ASFixed* zoom);
};

// ---- AcroView: the application, views, user interface -------------------------------------------

struct AcroViewHFT {
    HFTHeader header;

    // Views. A view's AVDoc is valid until AVDocClose; its PDDoc and page view with it.
    AVDoc (*AVAppGetActiveDoc)();  // the active view, NULL when none; never raises
    // Opens the file in a new view, makes it active and fires AVDocDidOpenNSEL. Answers NULL for
    // a file that cannot be opened and says why on stderr; never raises. `tempTitle` may be NULL.
    AVDoc (*AVDocOpenFromFile)(ASPathName path, ASFileSys fileSys, const char* tempTitle);
    // Closes the view and its document (pages copied from it stay available to the documents
    // that hold them). The view active before it becomes active again. Answers true.
    ASBool (*AVDocClose)(AVDoc doc, ASBool noSave);
    PDDoc (*AVDocGetPDDoc)(AVDoc doc);  // NULL for NULL; never raises
    AVPageView (*AVDocGetPageView)(AVDoc doc);
    PDPage (*AVPageViewGetPage)(AVPageView view);  // the page in view; release not needed
    // Sets the view's selection: `type` the atom of "Text" with a PDTextSelect as `data`.
    // `highlight` asks for it to be drawn highlighted.
    void (*AVDocSetSelection)(AVDoc doc, ASAtom type, void* data, ASBool highlight);
    void (*AVDocShowSelection)(AVDoc doc);  // scrolls the view to its selection

    // Alerts: modal; answered by a person, by a queued answer, or by the default.
    void (*AVAlertNote)(const char* message);        // OK only
    ASInt32 (*AVAlertConfirm)(const char* message);  // non-zero = Yes

    // Menus. Menus and items live while the host runs.
    AVMenubar (*AVAppGetMenubar)();
    // The menu named `name` ("Extensions", "UsingExtensions", "AboutExtensions", ...), or NULL
    // when the host has none by that name. Release it with AVMenuRelease. Never raises.
    AVMenu (*AVMenubarAcquireMenuByName)(AVMenubar menubar, const char* name);
    void (*AVMenuRelease)(AVMenu menu);
    // A new item, in no menu yet. `title` may hold '&' before the access key.
    AVMenuItem (*AVMenuItemNew)(const char* title, const char* name, AVMenu submenu,
                                ASBool longMenusOnly, char shortcut, AVFlagBits16 flags,
                                AVIcon icon, ASExtension owner);
    // `proc` is a callback of an AVExecuteProc; `clientData` is passed to it.
    void (*AVMenuItemSetExecuteProc)(AVMenuItem item, ASCallback proc, void* clientData);
    // `proc` is a callback of an AVComputeEnabledProc. Without one an item is enabled.
    void (*AVMenuItemSetComputeEnabledProc)(AVMenuItem item, ASCallback proc, void* clientData);
    // Inserts the item at `index` (0-based; past the end appends).
    void (*AVMenuAddMenuItem)(AVMenu menu, AVMenuItem item, ASInt32 index);

    // Tool bar. Buttons live while the host runs.
    AVToolBar (*AVAppGetToolBar)();
    AVToolButton (*AVToolBarGetButtonByName)(AVToolBar toolBar, ASAtom name);  // NULL: none
    AVToolButton (*AVToolButtonNew)(ASAtom name, AVIcon icon, ASBool longOnly, ASBool isSeparator);
    // Inserts `button` before (or after) `other`; with a NULL `other`, first (or last).
    void (*AVToolBarAddButton)(AVToolBar toolBar, AVToolButton button, ASBool before,
                               AVToolButton other);
    void (*AVToolButtonSetExecuteProc)(AVToolButton button, ASCallback proc, void* clientData);
    void (*AVToolButtonSetComputeEnabledProc)(AVToolButton button, ASCallback proc,
                                              void* clientData);
    void (*AVToolButtonSetHelpText)(AVToolButton button, const char* text);

    // Notifications: `proc` (a callback of the selector's proc type) is called with
    // `clientData` each time the host fires `selector`, until the extension unloads.
    void (*AVAppRegisterNotification)(NSelector selector, ASExtension owner, ASCallback proc,
                                      void* clientData);

    // Cursors: the host's standard cursor `id`, or NULL for an id it does not know (never
    // raises); and making a cursor the current one (NULL does nothing).
    AVCursor (*AVSysGetStandardCursor)(ASInt32 id);
    void (*AVSysSetCursor)(AVCursor cursor);
};

// The tables that a plug-in imports but never calls: only the header.
struct UnusedHFT {
    HFTHeader header;
};
