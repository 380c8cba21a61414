// The AcroView table entries: views, alerts, menus, tool bar, notifications and cursors, as thin
// calls onto the Host's parts.
#include <cstdio>

#include "av/alerts.h"
#include "core/host.h"
#include "core/tables.h"

namespace qbhost {
namespace {

// Every entry reaches the host through Host::Current() when it is called, so the table itself
// holds no pointer to a host and stays the same object for the whole process.
Host& H() { return Host::Current(); }

// Turns a NULL handle into a host error that names the entry point and the missing thing; for
// example, NotNull(nullptr, "AVDocGetPageView", "view") raises "AVDocGetPageView: no view given
// (NULL)". Otherwise it yields a reference to the record, so callers can use the record directly.
template <class Record>
Record& NotNull(Record* record, const char* call, const char* what) {
    if (record == nullptr) {
        RaiseHostError(std::string(call) + ": no " + what + " given (NULL)");
    }
    return *record;
}

// ---- views ----

AVDoc AppGetActiveDoc() { return H().views().Active(); }

// The ASFileSys argument is ignored, and the path goes through the host's path table to become
// text. Any ASException or std::exception is caught, printed on stderr after "qbviewer:", and
// answered with NULL, so a failed open is reported the same way as a file that Views::Open
// refuses.
AVDoc DocOpenFromFile(ASPathName path, ASFileSys, const char* tempTitle) {
    try {
        return H().views().Open(H().paths().Text(path, "AVDocOpenFromFile"), tempTitle);
    } catch (const ASException& error) {
        char text[256];
        // The exception carries only a code, so its text is looked up into the local buffer, with
        // the buffer's size passed along.
        H().ErrorText(error.code(), text, sizeof text);
        std::fprintf(stderr, "qbviewer: %s\n", text);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qbviewer: AVDocOpenFromFile: %s\n", error.what());
    }
    return nullptr;
}

ASBool DocClose(AVDoc doc, ASBool) {
    // The second ASBool is ignored. Views::Close answers false for NULL or a view that is already
    // closed, and in that case nothing is raised.
    return GuardHostCall("AVDocClose", [&] { return H().views().Close(doc); });
}

// Unlike the page-view entry below, a NULL or closed view yields NULL here rather than a host
// error.
PDDoc DocGetPDDoc(AVDoc doc) { return doc != nullptr && doc->open ? doc->doc : nullptr; }

AVPageView DocGetPageView(AVDoc doc) {
    AVDocRec& view = NotNull(doc, "AVDocGetPageView", "view");
    if (!view.open)
        RaiseHostError("AVDocGetPageView: the view of '" + view.doc->name + "' is closed");
    // The page view lives inside the view's record, so the handle stays valid as long as the
    // record does.
    return &view.pageView;
}

PDPage PageViewGetPage(AVPageView pageView) {
    AVPageViewRec& record = NotNull(pageView, "AVPageViewGetPage", "page view");
    // A closed view keeps its record, so its document's name can still be quoted in the error.
    if (!record.view->open) {
        RaiseHostError("AVPageViewGetPage: the view of '" + record.view->doc->name + "' is closed");
    }
    return GuardHostCall("AVPageViewGetPage", [&] {
        // The page number stored in the page view is 0-based. Documents().Page resolves it, and
        // errors from that call pass through GuardHostCall under this entry's name.
        return H().documents().Page(record.view->doc, record.page, "AVPageViewGetPage");
    });
}

void DocSetSelection(AVDoc doc, ASAtom type, void* data, ASBool highlight) {
    GuardHostCall("AVDocSetSelection",
                  [&] { H().views().SetSelection(doc, type, data, highlight != 0); });
}

void DocShowSelection(AVDoc doc) { H().views().ShowSelection(doc); }

// ---- alerts ----

void AlertNoteEntry(const char* message) { AlertNote(message != nullptr ? message : ""); }

ASInt32 AlertConfirmEntry(const char* message) {
    // A NULL message is shown as empty text. The default answer comes from the host's options and
    // is used when nobody answers.
    return AlertConfirm(message != nullptr ? message : "", H().options().confirmDefaultAnswer);
}

// ---- menus ----

AVMenubar AppGetMenubar() { return H().menubar().handle(); }

// The menubar argument is ignored and the lookup is by name only. A NULL or empty name answers
// NULL without a lookup.
AVMenu MenubarAcquireMenuByName(AVMenubar, const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    AVMenu menu = H().menubar().FindMenu(name);
    // Each successful acquire counts up `acquired`; MenuRelease counts it back down.
    if (menu != nullptr) ++menu->acquired;
    return menu;
}

void MenuRelease(AVMenu menu) {
    // NULL, and releases beyond the acquired count, are ignored, so the count never goes below
    // zero.
    if (menu != nullptr && menu->acquired > 0) --menu->acquired;
}

// Only the title, name, submenu and owner are kept. The ASBool, shortcut char, flags and icon
// arguments are dropped, and NULL strings become empty.
AVMenuItem MenuItemNew(const char* title, const char* name, AVMenu submenu, ASBool, char,
                       AVFlagBits16, AVIcon, ASExtension owner) {
    return GuardHostCall("AVMenuItemNew", [&] {
        AVMenuItemRec item;
        item.title = title != nullptr ? title : "";
        item.name = name != nullptr ? name : "";
        item.submenu = submenu;
        item.owner = owner;
        return H().menubar().NewItem(std::move(item));
    });
}

// Checks that `proc` is a live callback before a command keeps it.
ASCallback CheckedCallback(ASCallback proc, const char* call) {
    // Resolve is called only for its check, and its result is discarded. A NULL proc skips the
    // check, so passing NULL clears the command's procedure.
    if (proc != nullptr) H().callbacks().Resolve<ASProc>(proc, call);
    return proc;
}

void MenuItemSetExecuteProc(AVMenuItem item, ASCallback proc, void* clientData) {
    AVMenuItemRec& record = NotNull(item, "AVMenuItemSetExecuteProc", "menu item");
    // Setting a procedure replaces any earlier one, and its client data is stored alongside it for
    // the later call.
    record.command.execute = CheckedCallback(proc, "AVMenuItemSetExecuteProc");
    record.command.executeData = clientData;
}

void MenuItemSetComputeEnabledProc(AVMenuItem item, ASCallback proc, void* clientData) {
    AVMenuItemRec& record = NotNull(item, "AVMenuItemSetComputeEnabledProc", "menu item");
    record.command.computeEnabled = CheckedCallback(proc, "AVMenuItemSetComputeEnabledProc");
    record.command.computeEnabledData = clientData;
}

void MenuAddMenuItem(AVMenu menu, AVMenuItem item, ASInt32 index) {
    // Both handles are checked here, so a NULL raises under this entry's name before the menubar
    // is touched. The index is passed through unchanged.
    NotNull(menu, "AVMenuAddMenuItem", "menu");
    NotNull(item, "AVMenuAddMenuItem", "menu item");
    GuardHostCall("AVMenuAddMenuItem", [&] { H().menubar().AddItem(menu, item, index); });
}

// ---- tool bar ----

AVToolBar AppGetToolBar() { return H().toolbar().handle(); }

// The tool bar argument is ignored, and the button is found by its atom name.
AVToolButton ToolBarGetButtonByName(AVToolBar, ASAtom name) { return H().toolbar().Find(name); }

AVToolButton ToolButtonNew(ASAtom name, AVIcon icon, ASBool longOnly, ASBool isSeparator) {
    return GuardHostCall("AVToolButtonNew", [&] {
        AVToolButtonRec button;
        button.name = name;
        button.icon = icon;
        // ASBool flags are normalized with != 0, so any nonzero value counts as true.
        button.longOnly = longOnly != 0;
        button.separator = isSeparator != 0;
        return H().toolbar().NewButton(std::move(button));
    });
}

void ToolBarAddButton(AVToolBar, AVToolButton button, ASBool before, AVToolButton other) {
    // Only the button is checked. `other` may be NULL and is passed through as it is.
    NotNull(button, "AVToolBarAddButton", "tool button");
    GuardHostCall("AVToolBarAddButton", [&] { H().toolbar().Add(button, before != 0, other); });
}

void ToolButtonSetExecuteProc(AVToolButton button, ASCallback proc, void* clientData) {
    AVToolButtonRec& record = NotNull(button, "AVToolButtonSetExecuteProc", "tool button");
    record.command.execute = CheckedCallback(proc, "AVToolButtonSetExecuteProc");
    record.command.executeData = clientData;
}

void ToolButtonSetComputeEnabledProc(AVToolButton button, ASCallback proc, void* clientData) {
    AVToolButtonRec& record = NotNull(button, "AVToolButtonSetComputeEnabledProc", "tool button");
    record.command.computeEnabled = CheckedCallback(proc, "AVToolButtonSetComputeEnabledProc");
    record.command.computeEnabledData = clientData;
}

void ToolButtonSetHelpText(AVToolButton button, const char* text) {
    // A NULL text clears the help text to empty.
    NotNull(button, "AVToolButtonSetHelpText", "tool button").helpText =
        text != nullptr ? text : "";
}

// ---- notifications and cursors ----

void AppRegisterNotification(NSelector selector, ASExtension owner, ASCallback proc,
                             void* clientData) {
    // Unlike the menu and tool button procedures, the notification proc is not passed through
    // CheckedCallback before it is kept.
    GuardHostCall("AVAppRegisterNotification",
                  [&] { H().notifications().Register(selector, owner, proc, clientData); });
}

AVCursor SysGetStandardCursor(ASInt32 id) { return H().cursors().Standard(id); }

void SysSetCursor(AVCursor cursor) { H().cursors().Set(cursor); }

}  // namespace

// The table is a function-local static, initialized once on its first call, and the same object is
// returned every time. Its entries must follow the member order of AcroViewHFT, after the header
// that records the struct's size and name.
const AcroViewHFT& AcroViewTable() {
    static const AcroViewHFT table = {
        {sizeof(AcroViewHFT), 0x50000, kAcroViewHFTName},
        AppGetActiveDoc,
        DocOpenFromFile,
        DocClose,
        DocGetPDDoc,
        DocGetPageView,
        PageViewGetPage,
        DocSetSelection,
        DocShowSelection,
        AlertNoteEntry,
        AlertConfirmEntry,
        AppGetMenubar,
        MenubarAcquireMenuByName,
        MenuRelease,
        MenuItemNew,
        MenuItemSetExecuteProc,
        MenuItemSetComputeEnabledProc,
        MenuAddMenuItem,
        AppGetToolBar,
        ToolBarGetButtonByName,
        ToolButtonNew,
        ToolBarAddButton,
        ToolButtonSetExecuteProc,
        ToolButtonSetComputeEnabledProc,
        ToolButtonSetHelpText,
        AppRegisterNotification,
        SysGetStandardCursor,
        SysSetCursor,
    };
    return table;
}

}  // namespace qbhost
