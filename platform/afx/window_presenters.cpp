/*
 * Switches the automation queue's message box, file dialog and folder browser prompts between the
 * framework's Qt windows and empty presenters. The headless flag, once set, clears all three and
 * makes InstallWindowPresenters refuse, as a missing QApplication does; clearing the flag installs
 * nothing by itself.
 */
#include "afx/window_presenters.h"

#include "afx/file_dialog_window.h"
#include "afx/folder_browser_window.h"
#include "afx/message_box_window.h"
#include "afx/window_host.h"
#include "win/ui_automation.h"

namespace afx {
namespace {

bool headlessPolicy = false;

}  // namespace

bool InstallWindowPresenters() {
    if (headlessPolicy || !detail::HaveWidgets()) return false;
    using win::automation::PromptKind;
    win::automation::SetPresenter(PromptKind::MessageBox, detail::PresentMessageBox);
    win::automation::SetPresenter(PromptKind::FileDialog, detail::PresentFileDialog);
    win::automation::SetPresenter(PromptKind::FolderBrowser, detail::PresentFolderBrowser);
    return true;
}

void RemoveWindowPresenters() {
    using win::automation::PromptKind;
    for (PromptKind kind :
         {PromptKind::MessageBox, PromptKind::FileDialog, PromptKind::FolderBrowser}) {
        // An empty function replaces each presenter in turn.
        win::automation::SetPresenter(kind, {});
    }
}

void SetHeadlessPolicy(bool headless) {
    headlessPolicy = headless;
    if (headless) RemoveWindowPresenters();
}

bool HeadlessPolicy() { return headlessPolicy; }

}  // namespace afx
