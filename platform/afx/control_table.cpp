/*
 * Keeps one process-wide table with an entry for each widget the framework knows, plus a map from
 * each top-level window to its controls by id. EntryOf makes an entry on first use and ties it to
 * the widget's destroyed signal. When the widget ends, Forget drops the entry and, for a control,
 * its id slot. RegisterControl records the id and window and moves the widget's slot when it is
 * registered again. The lookups answer null instead of adding anything.
 */
#include "afx/control_table.h"

#include <QWidget>
#include <unordered_map>

namespace afx::detail {
namespace {

// controlsByWindow is keyed by the window stored in each entry, so a control stays under the
// window it had when registered.
struct Table {
    std::unordered_map<const QWidget*, ControlEntry> entries;
    std::unordered_map<const QWidget*, std::unordered_map<int, QWidget*>> controlsByWindow;
};

// Never destroyed: widgets that outlive static destruction can still end their entries.
Table& TheTable() {
    static auto* table = new Table;
    return *table;
}

void Forget(const QWidget* widget) {
    Table& table = TheTable();
    const auto entry = table.entries.find(widget);
    if (entry == table.entries.end()) return;
    if (entry->second.isControl) {
        const auto window = table.controlsByWindow.find(entry->second.window);
        if (window != table.controlsByWindow.end()) {
            const auto control = window->second.find(entry->second.id);
            // The slot may belong to another widget with the same id, and that slot must stay.
            if (control != window->second.end() && control->second == widget)
                window->second.erase(control);
            // Empty window maps are dropped, so a window with no controls left has no key.
            if (window->second.empty()) table.controlsByWindow.erase(window);
        }
    }
    table.entries.erase(entry);
}

}  // namespace

ControlEntry* FindEntry(const QWidget* widget) {
    Table& table = TheTable();
    const auto entry = table.entries.find(widget);
    return entry == table.entries.end() ? nullptr : &entry->second;
}

ControlEntry& EntryOf(QWidget* widget) {
    auto [entry, made] = TheTable().entries.try_emplace(widget);
    // The connection is made only when the entry is new, so each widget is watched once; the
    // lambda uses the pointer only as a key.
    if (made) QObject::connect(widget, &QObject::destroyed, [widget] { Forget(widget); });
    return entry->second;
}

void RegisterControl(QWidget* widget, int id) {
    ControlEntry& entry = EntryOf(widget);
    // On a second registration, the old id's slot is freed if it still names this widget, so the
    // old id no longer finds it.
    if (entry.isControl) {
        auto& controls = TheTable().controlsByWindow[entry.window];
        if (const auto known = controls.find(entry.id);
            known != controls.end() && known->second == widget)
            controls.erase(known);
    }
    entry.isControl = true;
    entry.id = id;
    entry.window = widget->window();
    // try_emplace keeps the first holder: register A then B as 7, and ControlOfWindow(window, 7)
    // answers A.
    TheTable().controlsByWindow[entry.window].try_emplace(id, widget);
}

QWidget* ControlOfWindow(const QWidget* window, int id) {
    Table& table = TheTable();
    // find is used rather than operator[], so a lookup never adds an empty window map.
    const auto controls = table.controlsByWindow.find(window);
    if (controls == table.controlsByWindow.end()) return nullptr;
    const auto control = controls->second.find(id);
    return control == controls->second.end() ? nullptr : control->second;
}

}  // namespace afx::detail
