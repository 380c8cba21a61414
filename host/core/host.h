// The viewer host's session: everything a plug-in reaches through the host tables (atoms,
// errors, callbacks, notifications, table offers, menus, tool bar, cursors, paths, documents,
// views) and the plug-ins it loaded. One Host exists at a time in a process; the table entries
// find it through Host::Current().
//
// Created by the viewer's main program (host/ui, host/cli) and by tests. Destroying it unloads the
// plug-ins and closes every view; do that before the Qt application goes.
#pragma once

#include <string>
#include <string_view>

#include "acro/plugin_entry.h"
#include "av/views.h"
#include "core/atoms.h"
#include "core/callbacks.h"
#include "core/cursors.h"
#include "core/documents.h"
#include "core/file_paths.h"
#include "core/host_errors.h"
#include "core/menus.h"
#include "core/notifications.h"
#include "core/plugin_loader.h"
#include "core/table_offers.h"
#include "core/toolbar.h"

namespace qbhost {

struct HostOptions {
    // The handshake version offered to plug-ins.
    ASUns32 handshakeVersion = kHandshakeVersion;
    // The main window handed to plug-ins (NULL headless).
    void* mainWindow = nullptr;
    // What AVAlertConfirm answers when nobody does (non-zero: Yes).
    int confirmDefaultAnswer = 1;
};

class Host {
  public:
    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The running host; aborts when there is none (a table entry called without a host).
    static Host& Current();

    HostOptions& options() { return options_; }
    AtomTable& atoms() { return atoms_; }
    ErrorTable& errors() { return errors_; }
    CallbackTable& callbacks() { return callbacks_; }
    NotificationCenter& notifications() { return notifications_; }
    TableOffers& offers() { return offers_; }
    Menubar& menubar() { return menubar_; }
    ToolBar& toolbar() { return toolbar_; }
    Cursors& cursors() { return cursors_; }
    FilePaths& paths() { return paths_; }
    Documents& documents() { return documents_; }
    Views& views() { return views_; }
    PluginLoader& plugins() { return plugins_; }

    // The atom of `text`; raises when the atom table is full.
    ASAtom Atom(std::string_view text);
    // ASGetErrorString: the text of `code` into `buffer`.
    const char* ErrorText(ASErrorCode code, char* buffer, std::size_t length) const;

  private:
    HostOptions options_;
    AtomTable atoms_;
    ErrorTable errors_;
    CallbackTable callbacks_;
    NotificationCenter notifications_;
    TableOffers offers_;
    Menubar menubar_;
    ToolBar toolbar_;
    Cursors cursors_;
    FilePaths paths_;
    Documents documents_;
    Views views_;
    PluginLoader plugins_;  // last: unloaded first
};

}  // namespace qbhost
