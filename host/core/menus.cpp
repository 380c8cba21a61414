/*
 * Menus and items are stored in deques inside the bar record, and handles are pointers into them.
 * Elements are only ever added at the end and never erased, so every handle stays valid. A removed
 * menu is only flagged off the bar, and lookups skip flagged menus. NewItem makes an unattached
 * item and AddItem places it. Enable tests and execution hand the item's command to the command
 * helpers, with a description naming the item for error texts.
 */
#include "core/menus.h"

#include <algorithm>

namespace qbhost {

Menubar::Menubar() {
    bar_.menus.push_back({"File", "&File", "", true, {}, 0});
    bar_.menus.push_back({"Extensions", "E&xtensions", "", true, {}, 0});
    bar_.menus.push_back({"Help", "&Help", "", true, {}, 0});
    bar_.menus.push_back({"UsingExtensions", "Using Extensions", "Help", true, {}, 0});
    bar_.menus.push_back({"AboutExtensions", "About Extensions", "Help", true, {}, 0});
}

AVMenu Menubar::FindMenu(const std::string& name) {
    auto found = std::find_if(bar_.menus.begin(), bar_.menus.end(),
                              [&](const AVMenuRec& m) { return m.onBar && m.name == name; });
    return found == bar_.menus.end() ? nullptr : &*found;
}

void Menubar::RemoveMenu(const std::string& name) {
    // The record stays: handles to it may be held.
    if (AVMenu menu = FindMenu(name)) menu->onBar = false;
}

AVMenuItem Menubar::NewItem(AVMenuItemRec item) {
    bar_.items.push_back(std::move(item));
    return &bar_.items.back();
}

void Menubar::AddItem(AVMenu menu, AVMenuItem item, int index) {
    // The item is first taken out of the menu it was in, so it is never listed twice. Adding it to
    // its own menu again just moves it.
    if (item->menu != nullptr) std::erase(item->menu->items, item);
    int size = static_cast<int>(menu->items.size());
    // For a menu with 3 items, index 1 inserts before the second item, while index -1 or 5 appends
    // at position 3.
    int at = index < 0 || index > size ? size : index;
    menu->items.insert(menu->items.begin() + at, item);
    item->menu = menu;
}

AVMenuItem Menubar::FindItem(const std::string& name, const std::string& menu) {
    for (AVMenuRec& m : bar_.menus) {
        // Menus are searched in bar order, and items within a menu in list order. The first match
        // wins, so a duplicate name in a later menu is never returned.
        if (!m.onBar || (!menu.empty() && m.name != menu)) continue;
        for (AVMenuItem item : m.items) {
            if (item->name == name) return item;
        }
    }
    return nullptr;
}

bool Menubar::IsEnabled(AVMenuItem item) {
    return CommandEnabled(item->command, ("the enabled test of menu item " + item->name).c_str());
}

void Menubar::Execute(AVMenuItem item) {
    RunCommand(item->command, ("menu item " + item->name).c_str());
}

}  // namespace qbhost
