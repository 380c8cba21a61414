/*
 * Keeps every registered dialog template in one map keyed by template number, fills it through
 * RegisterDialogTemplate and reads it through FindDialogTemplate.
 */
#include "afx/dialog_template.h"

#include <map>
#include <memory>

namespace {

std::map<UINT, std::unique_ptr<DialogTemplate>>& Templates() {
    // A function-local static is built on first use, so registrations made during other units'
    // static initialisation find the map ready.
    static std::map<UINT, std::unique_ptr<DialogTemplate>> templates;
    return templates;
}

}  // namespace

const ControlTemplate* DialogTemplate::FindControl(int controlId) const {
    for (const ControlTemplate& control : controls) {
        // The first control with that id wins.
        if (control.id == controlId) return &control;
    }
    return nullptr;
}

void RegisterDialogTemplate(DialogTemplate dialogTemplate) {
    const UINT id = dialogTemplate.id;
    // Replacing a template frees the old one, so pointers FindDialogTemplate gave out for that id
    // become invalid.
    Templates()[id] = std::make_unique<DialogTemplate>(std::move(dialogTemplate));
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    const auto found = Templates().find(id);
    return found == Templates().end() ? nullptr : found->second.get();
}
