// Dialog templates: a dialog's caption, style, font and size, and its controls with identifier,
// kind, text, rectangle and style, all in dialog units. The plug-in describes each of its dialogs
// once (the resource script of its home platform) and registers it under its template number;
// CDialog builds its window from the registered template when it is created.
//
// Registration happens during static initialisation of the plug-in's dialog sources
// (DialogTemplateRegistration); lookups happen only when a window is created.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/windows_types.h"

enum class ControlKind {
    Static,      // text label (SS_LEFT, SS_RIGHT, SS_CENTER)
    GroupBox,    // frame with an optional title, behind the controls it surrounds
    Edit,        // single-line or, with ES_MULTILINE, multi-line text field
    PushButton,  // BS_DEFPUSHBUTTON in the style makes it the default button
    CheckBox,    // automatic two-state check box
    ComboBox,    // editable drop-down combo box (CBS_DROPDOWN), sorted with CBS_SORT
    ListView,    // list view in report style: columns and rows
};

struct ControlTemplate {
    int id = -1;
    ControlKind kind = ControlKind::Static;
    std::string text{};
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units, relative to the client area
    DWORD style = 0;      // WS_DISABLED, WS_TABSTOP, WS_BORDER and the kind's own styles
    bool hidden = false;  // controls are visible unless the template hides them
    std::vector<std::string> items{};  // initial list of a combo box, in template order
};

// One control as a line of a resource script gives it; items and hidden are set afterwards.
inline ControlTemplate MakeControl(int id, ControlKind kind, std::string text, int x, int y, int cx,
                                   int cy, DWORD style = 0) {
    ControlTemplate control;
    control.id = id;
    control.kind = kind;
    control.text = std::move(text);
    control.x = x, control.y = y, control.cx = cx, control.cy = cy;
    control.style = style;
    return control;
}

struct DialogTemplate {
    UINT id = 0;
    std::string caption{};
    DWORD style = 0;  // WS_* and DS_*; WS_VISIBLE shows the window as soon as it is created
    std::string fontName = "MS Sans Serif";
    int pointSize = 8;
    int x = 0, y = 0, cx = 0, cy = 0;         // dialog units; cx, cy are the client area
    std::vector<ControlTemplate> controls{};  // in tab order

    const ControlTemplate* FindControl(int controlId) const;
};

// Registers a template under its id, replacing an earlier one with the same id.
void RegisterDialogTemplate(DialogTemplate dialogTemplate);
// The template registered under id, or null.
const DialogTemplate* FindDialogTemplate(UINT id);

// Registers a template when the translation unit that defines it is initialised.
struct DialogTemplateRegistration {
    explicit DialogTemplateRegistration(DialogTemplate dialogTemplate) {
        RegisterDialogTemplate(std::move(dialogTemplate));
    }
};
