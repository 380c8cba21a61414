/*
 * Puts the plug-in into the host's user interface when the host initialises it. It adds three menu
 * items from a table and a tool button before the host's end-of-tools button, and registers two
 * notification handlers that set the run state's host flags. Unloading closes the main dialog
 * unless a run is in progress. The about and help items show host alerts.
 */
#include "shell/plugin_init.h"

#include <string>

#include "acro/host_calls.h"
#include "engine/run_state.h"
#include "engine/version.h"
#include "engine/viewer_helpers.h"
#include "shell/host_binding.h"
#include "shell/main_command.h"
#include "shell/run_guard.h"
#include "shell/tool_bitmap.h"

namespace {

// The enabled test of the main menu item and of the tool button.
ASBool AlwaysEnabled(void*) { return 1; }

// One menu item: the host menu it joins, the title shown, the item's name, the procedure it runs,
// and whether it gets the always-enabled test.
struct MenuItemRow {
    const char* menu;
    const char* title;
    const char* name;
    AVExecuteProc execute;
    bool alwaysEnabled;
};

// Only the main item gets the enabled test; the help and about items are given none.
constexpr MenuItemRow kMenuItems[] = {
    {"Extensions", "&Quirebreak", kExtensionName, OnMainCommand, true},
    {"UsingExtensions", "Quirebreak", kExtensionName, ShowHelpNote, false},
    {"AboutExtensions", "Quirebreak...", "ADBE:AboutQuirebreak", ShowAboutNote, false},
};

// Appends the item to its host menu; a menu the host does not have leaves the item out.
void AddMenuItem(AVMenubar menubar, const MenuItemRow& row) {
    AVMenu menu = AVMenubarAcquireMenuByName(menubar, row.menu);
    if (menu == nullptr) return;
    const ASExtension extension = acro::import::Extension();
    AVMenuItem item = AVMenuItemNew(row.title, row.name, nullptr, false, 0, 0, nullptr, extension);
    AVMenuItemSetExecuteProc(item, ASCallbackCreate(extension, row.execute), nullptr);
    if (row.alwaysEnabled)
        AVMenuItemSetComputeEnabledProc(item, ASCallbackCreate(extension, AlwaysEnabled), nullptr);
    AVMenuAddMenuItem(menu, item, 9999);
    AVMenuRelease(menu);
}

// The tool button, before the host's "endToolsGroup" button.
void AddToolButton() {
    const ASExtension extension = acro::import::Extension();
    AVToolBar toolBar = AVAppGetToolBar();
    AVToolButton endOfTools = AVToolBarGetButtonByName(toolBar, ASAtomFromString("endToolsGroup"));
    AVToolButton button = AVToolButtonNew(ASAtomFromString(kExtensionName),
                                          LoadBitmapResource(IDB_TOOLBUTTON), true, false);
    AVToolBarAddButton(toolBar, button, true, endOfTools);
    AVToolButtonSetExecuteProc(button, ASCallbackCreate(extension, OnMainCommand), nullptr);
    AVToolButtonSetComputeEnabledProc(button, ASCallbackCreate(extension, AlwaysEnabled), nullptr);
    AVToolButtonSetHelpText(button, "Quirebreak");
}

}  // namespace

ASBool InitPlugin() {
    AVMenubar menubar = AVAppGetMenubar();
    for (const MenuItemRow& row : kMenuItems) AddMenuItem(menubar, row);
    AddToolButton();
    const ASExtension extension = acro::import::Extension();
    // AVDocDidOpenNSEL drives OnDocOpenedNotify and PDDocDidSaveNSEL drives OnFileReadyNotify,
    // both with null client data.
    AVAppRegisterNotification(AVDocDidOpenNSEL, extension,
                              ASCallbackCreate(extension, OnDocOpenedNotify), nullptr);
    AVAppRegisterNotification(PDDocDidSaveNSEL, extension,
                              ASCallbackCreate(extension, OnFileReadyNotify), nullptr);
    return 1;
}

ASBool UnloadPlugin() {
    // This is skipped during a run, because CloseMainDialog would delete the dialog that the run
    // is still using.
    if (!RunInProgress()) CloseMainDialog();
    return 1;
}

void ShowAboutNote(void*) {
    const std::string text =
        std::string("Quirebreak ") + kQuirebreakVersion + "\nWritten By the Quirebreak developers";
    AVAlertNote(text.c_str());
}

void ShowHelpNote(void*) { AVAlertNote("Quirebreak help."); }

void OnDocOpenedNotify(AVDoc, ASErrorCode, void*) {
    DoMsgs();
    g_docOpened = 1;
    DoMsgs();
}

// Any save sets the flag; the document and the error code are not checked.
void OnFileReadyNotify(PDDoc, ASErrorCode, void*) { g_fileReady = 1; }
