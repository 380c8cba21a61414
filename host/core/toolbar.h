// The host's tool bar: an ordered row of buttons, starting with the host's own separator named
// "endToolsGroup" that plug-ins insert their buttons before. Buttons live while the host runs.
//
// Owned by the Host; filled through the AcroView table; drawn by the viewer window.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "acro/as_types.h"
#include "core/commands.h"

struct AVToolButtonRec {
    ASAtom name = ASAtomNull;
    AVIcon icon = nullptr;
    bool longOnly = false;
    bool separator = false;
    std::string helpText;
    qbhost::Command command;
};

struct AVToolBarRec {
    std::deque<AVToolButtonRec> buttons;  // every button made
    std::vector<AVToolButton> row;        // the buttons on the bar, in order
};

namespace qbhost {

class ToolBar {
  public:
    // `endToolsGroup` is the atom of "endToolsGroup".
    explicit ToolBar(ASAtom endToolsGroup);

    AVToolBar handle() { return &bar_; }
    const std::vector<AVToolButton>& row() const { return bar_.row; }

    AVToolButton NewButton(AVToolButtonRec button);
    // The button of that name on the bar, or NULL.
    AVToolButton Find(ASAtom name) const;
    // Puts `button` before or after `other` (first or last with no `other`, or one not on the
    // bar); a button already on the bar moves.
    void Add(AVToolButton button, bool before, AVToolButton other);

    bool IsEnabled(AVToolButton button);
    void Execute(AVToolButton button);

  private:
    AVToolBarRec bar_;
};

}  // namespace qbhost
