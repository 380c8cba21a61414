// Inside the dialog framework: the point where a modal loop hands its window to the automation
// interface (afx/automation.h), which runs the next queued window action on it.
#pragma once

class QWidget;

namespace afx::detail {

// Schedules the next queued window action, if any, to run on window inside its modal loop.
void RunNextWindowAction(QWidget* window);

}  // namespace afx::detail
