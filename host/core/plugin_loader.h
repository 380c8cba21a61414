// Loading plug-in modules: dlopen, the exported PlugInMain, the set-up record with the core
// table, the handshake callback and its record, then the export, import/replace/register and
// init callbacks. A module that is missing, exports no PlugInMain, refuses a step or raises in
// one is not loaded: the reason goes to stderr (and lastError()), its callbacks and
// subscriptions die and the module is closed again.
//
// Unloading (UnloadAll, also run by the Host's destructor) calls each plug-in's unload callback
// and closes its module, newest first; it must run before the Qt application is torn down,
// since plug-ins own windows.
//
// Owned by the Host.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "acro/as_types.h"

struct ASExtensionRec {
    std::string path;
    std::string name;  // the extension name the handshake gave
    void* module = nullptr;
    ASCallback unloadCallback = nullptr;
    bool loaded = false;
};

namespace qbhost {

class PluginLoader {
  public:
    PluginLoader() = default;
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // Loads the module at `path`; NULL when it is not loaded.
    ASExtension Load(const std::string& path);
    // Loads every "*.api" module of `folder` in name order; answers those loaded.
    std::vector<ASExtension> LoadFolder(const std::string& folder);
    void UnloadAll();

    const std::vector<ASExtension>& loaded() const { return loaded_; }
    // Why the last load failed; empty after a successful one.
    const std::string& lastError() const { return lastError_; }

  private:
    bool RunLoad(ASExtensionRec& extension);
    void Discard(ASExtensionRec& extension);

    std::deque<ASExtensionRec> extensions_;
    std::vector<ASExtension> loaded_;
    std::string lastError_;
};

}  // namespace qbhost
