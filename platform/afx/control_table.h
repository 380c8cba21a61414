// Inside the dialog framework: the table of the widgets it knows, kept by the framework so that
// finding a control and reading what it stands for is a lookup, not a search of Qt properties
// by name. For every control: its id and its window, for a static its text as the framework
// set it (with its '&' marks) and whether it shows '&' as is; for any widget, window or
// control, the CWnd attached to it. For every window, its controls by id. An entry ends with
// its widget. Used by the framework (window_host, control_factory, cwnd, automation); not for
// the plug-in.
#pragma once

#include <string>

class CWnd;
class QWidget;

namespace afx::detail {

struct ControlEntry {
    bool isControl = false;  // registered with an id
    int id = 0;
    QWidget* window = nullptr;  // the top-level window it was registered in
    bool hasRawText = false;
    std::string rawText;
    bool noPrefix = false;    // SS_NOPREFIX: '&' is shown as it is
    bool shownStale = false;  // the label does not show rawText yet (its window is not painted)
    CWnd* attached = nullptr;
};

// The widget's entry, or null when the framework has none.
ControlEntry* FindEntry(const QWidget* widget);
// The widget's entry, made empty when it has none.
ControlEntry& EntryOf(QWidget* widget);
// Registers widget as the control `id` of its top-level window. The first control registered
// with an id is the one found by it while it exists.
void RegisterControl(QWidget* widget, int id);
// The control of window with this id, or null.
QWidget* ControlOfWindow(const QWidget* window, int id);

}  // namespace afx::detail
