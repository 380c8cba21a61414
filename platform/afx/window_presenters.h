// The real windows behind the prompts of the automation queue (win/ui_automation.h): message
// boxes (plain and AfxMessageBox), the common file dialogs and the folder browser. The viewer
// installs them once its QApplication exists; the headless command line sets the headless
// policy so that no window ever appears and prompts take queued or default answers instead.
// Tests install them to run the windows offscreen, answering them with window actions
// (afx/automation.h). A real window waits for a person: never install these where nobody and
// no queued window action will answer.
#pragma once

namespace afx {

// Installs the presenters; answers false (and installs nothing) when there is no QApplication
// or the headless policy is set.
bool InstallWindowPresenters();
void RemoveWindowPresenters();

void SetHeadlessPolicy(bool headless);
bool HeadlessPolicy();

}  // namespace afx
