// The host's alerts (AVAlertNote, AVAlertConfirm) as real message boxes of the viewer: a note
// with OK, a question with Yes and No. Installed as the presenter of host alerts in the one
// prompt queue (win/ui_automation.h) when the viewer runs with a screen; queued answers still
// come first, so tests and the command line are never kept waiting by a box.
#pragma once

class QWidget;

namespace qbviewer {

// Installs the presenter; boxes are centred on `parent` (may be null).
void InstallAlertBoxes(QWidget* parent);
void RemoveAlertBoxes();

}  // namespace qbviewer
