/*
 * Every button made lives in a deque, so button handles stay valid, while a separate row of
 * handles gives the order on the bar. The constructor seeds the row with the end separator.
 */
#include "core/toolbar.h"

#include <algorithm>

namespace qbhost {

ToolBar::ToolBar(ASAtom endToolsGroup) {
    AVToolButtonRec end;
    end.name = endToolsGroup;
    end.separator = true;
    bar_.row.push_back(NewButton(end));
}

AVToolButton ToolBar::NewButton(AVToolButtonRec button) {
    bar_.buttons.push_back(std::move(button));
    return &bar_.buttons.back();
}

AVToolButton ToolBar::Find(ASAtom name) const {
    auto found = std::find_if(bar_.row.begin(), bar_.row.end(),
                              [name](AVToolButton b) { return b->name == name; });
    return found == bar_.row.end() ? nullptr : *found;
}

void ToolBar::Add(AVToolButton button, bool before, AVToolButton other) {
    // Erasing first makes re-adding a button move it instead of duplicating it; when `other` is
    // the button itself, it is then not found and goes first or last.
    std::erase(bar_.row, button);
    auto at = std::find(bar_.row.begin(), bar_.row.end(), other);
    if (at == bar_.row.end()) {
        at = before ? bar_.row.begin() : bar_.row.end();
    } else if (!before) {
        ++at;
    }
    bar_.row.insert(at, button);
}

bool ToolBar::IsEnabled(AVToolButton button) {
    return CommandEnabled(button->command, "the enabled test of a tool button");
}

void ToolBar::Execute(AVToolButton button) { RunCommand(button->command, "a tool button"); }

}  // namespace qbhost
