// The host's menu bar: named menus (top-level ones and the submenus "UsingExtensions" and
// "AboutExtensions" under Help) and the items plug-ins add to them, each with its command.
// Menus and items live while the host runs; the viewer window draws them and the command line
// runs items by name.
//
// Owned by the Host; filled through the AcroView table.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "acro/as_types.h"
#include "core/commands.h"

struct AVMenuItemRec {
    std::string title;  // may hold '&' before the access key
    std::string name;
    ASExtension owner = nullptr;
    AVMenu submenu = nullptr;
    qbhost::Command command;
    AVMenu menu = nullptr;  // the menu it was added to, NULL before
};

struct AVMenuRec {
    std::string name;
    std::string title;
    std::string parentName;  // empty for a menu of the bar itself
    bool onBar = true;       // false once taken off the bar
    std::vector<AVMenuItem> items;
    int acquired = 0;  // AVMenubarAcquireMenuByName minus AVMenuRelease
};

struct AVMenubarRec {
    std::deque<AVMenuRec> menus;
    std::deque<AVMenuItemRec> items;
};

namespace qbhost {

class Menubar {
  public:
    // The host's menus: File, Extensions, Help with its submenus UsingExtensions and
    // AboutExtensions.
    Menubar();

    AVMenubar handle() { return &bar_; }

    // The menu of that name, or NULL.
    AVMenu FindMenu(const std::string& name);
    // Takes a menu off the bar (so tests can run without it).
    void RemoveMenu(const std::string& name);
    const std::deque<AVMenuRec>& menus() const { return bar_.menus; }

    AVMenuItem NewItem(AVMenuItemRec item);
    // Inserts at `index`, or appends when the index is past the end. An item already in a menu
    // moves.
    void AddItem(AVMenu menu, AVMenuItem item, int index);

    // The first item with that name in the menu named `menu` (any menu when empty), or NULL.
    AVMenuItem FindItem(const std::string& name, const std::string& menu = {});
    bool IsEnabled(AVMenuItem item);
    void Execute(AVMenuItem item);

  private:
    AVMenubarRec bar_;
};

}  // namespace qbhost
