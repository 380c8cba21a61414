/*
 * Loads plug-in modules through a fixed chain of calls into their code and unloads them newest
 * first. Load keeps each attempt's record in a deque, which leaves earlier elements at their
 * addresses, so the ASExtension pointer handed to plug-ins stays valid. RunLoad goes from dlopen
 * through PlugInMain, the set-up procedure and the handshake callback to three optional stage
 * callbacks. Each call is wrapped by RunStep, so anything it raises becomes failure text in
 * lastError_. A failed load is reported and passed to Discard, which drops the record's callbacks
 * and notifications and closes the module; the record itself stays in the deque.
 */
#include "core/plugin_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "acro/plugin_entry.h"
#include "core/commands.h"
#include "core/host.h"
#include "core/tables.h"
#include "win/hex_digits.h"

namespace qbhost {
namespace {

std::string Hex(ASUns32 value) { return "0x" + win::hex::OfNumber(value); }

// Calls one step of the load in plug-in code; false (with `failure` set) when it raised.
template <class Step>
bool RunStep(const char* what, std::string& failure, Step&& step) {
    try {
        step();
        return true;
    } catch (const ASException& error) {
        // ASException is caught before std::exception, so host errors are reported with the host's
        // own error text, cut to this 256-byte buffer.
        char text[256];
        Host::Current().ErrorText(error.code(), text, sizeof text);
        failure =
            std::string(what) + " raised host error " + std::to_string(error.code()) + ": " + text;
    } catch (const std::exception& error) {
        failure = std::string(what) + " failed: " + error.what();
    } catch (...) {
        failure = std::string(what) + " threw an unknown exception";
    }
    return false;
}

}  // namespace

ASExtension PluginLoader::Load(const std::string& path) {
    // A failed load leaves this record in extensions_; only loaded_ is limited to successful
    // loads.
    ASExtensionRec& extension = extensions_.emplace_back();
    extension.path = path;
    // Cleared here so that lastError() is empty after a successful load.
    lastError_.clear();
    if (!RunLoad(extension)) {
        std::fprintf(stderr, "qbviewer: plug-in '%s' not loaded: %s\n", path.c_str(),
                     lastError_.c_str());
        // Discard also runs when dlopen failed: the module is then null and is not closed.
        Discard(extension);
        return nullptr;
    }
    extension.loaded = true;
    loaded_.push_back(&extension);
    return &extension;
}

bool PluginLoader::RunLoad(ASExtensionRec& extension) {
    Host& host = Host::Current();
    // RTLD_NOW resolves every symbol now, so a module with an unresolvable symbol fails here
    // rather than at a later call. RTLD_LOCAL keeps its symbols out of the resolution of modules
    // loaded later.
    extension.module = dlopen(extension.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (extension.module == nullptr) {
        const char* why = dlerror();
        lastError_ = std::string("the module cannot be loaded: ") + (why ? why : "unknown reason");
        return false;
    }
    auto plugInMain = reinterpret_cast<PlugInMainProc>(dlsym(extension.module, kPlugInMainName));
    if (plugInMain == nullptr) {
        lastError_ = "the module exports no PlugInMain";
        return false;
    }

    const ASUns32 offered = host.options().handshakeVersion;
    PIWindowsData windowsData{host.options().mainWindow, extension.module};
    ASUns32 answered = 0;
    PISetupSDKProc setup = nullptr;
    ASBool accepted = 0;
    if (!RunStep("PlugInMain", lastError_,
                 [&] { accepted = plugInMain(offered, &answered, &setup, &windowsData); })) {
        return false;
    }
    // A null set-up procedure is treated like a refusal, because it is called next.
    if (!accepted || setup == nullptr) {
        lastError_ = "PlugInMain refused the load";
        return false;
    }
    // A lower answer is accepted and used for every later step. For example, offered 0x40000 and
    // answered 0x20003 continues, while answered 0x50000 fails.
    if (answered > offered) {
        lastError_ = "PlugInMain answered handshake version " + Hex(answered) +
                     ", above the offered " + Hex(offered);
        return false;
    }

    // Hands the plug-in its own extension record and the core table; the set-up procedure writes
    // handshakeCallback into this record, and that value is resolved below.
    PISetupRecord setupRecord{answered, &extension, &CoreTable(), nullptr};
    if (!RunStep("the set-up procedure", lastError_,
                 [&] { accepted = setup(answered, &setupRecord); })) {
        return false;
    }
    if (!accepted) {
        lastError_ = "the set-up procedure refused handshake version " + Hex(answered) +
                     " or did not find a host table it requires";
        return false;
    }

    // Starts out null so that any callback the handshake does not set stays null and its stage is
    // skipped below.
    PIHandshakeRecord handshake{answered, 0, ASAtomNull, nullptr, nullptr, nullptr, nullptr};
    if (!RunStep("the handshake callback", lastError_, [&] {
            // Resolving inside the step means anything Resolve raises is reported like a failure
            // of the callback itself.
            auto proc = host.callbacks().Resolve<PIHandshakeProc>(setupRecord.handshakeCallback,
                                                                  "the handshake callback");
            accepted = proc(answered, &handshake);
        })) {
        return false;
    }
    if (!accepted) {
        lastError_ = "the handshake callback refused handshake version " + Hex(answered);
        return false;
    }
    const char* name = host.atoms().Text(handshake.extensionName);
    // An atom without text gives an empty name.
    extension.name = name != nullptr ? name : "";

    struct Stage {
        const char* what;
        ASCallback callback;
    };
    // The stages run in this order, and the first one that raises or answers failure stops the
    // load before the later ones run.
    const Stage stages[] = {
        {"the export-tables callback", handshake.exportHFTsCallback},
        {"the import/replace/register callback", handshake.importReplaceAndRegisterCallback},
        {"the init callback", handshake.initCallback}};
    for (const Stage& stage : stages) {
        if (stage.callback == nullptr) continue;
        if (!RunStep(stage.what, lastError_, [&] {
                accepted = host.callbacks().Resolve<PIInitProc>(stage.callback, stage.what)();
            })) {
            return false;
        }
        if (!accepted) {
            lastError_ = std::string(stage.what) + " answered failure";
            return false;
        }
    }
    // Stored only after every stage succeeded, so a failed load never has its unload callback run.
    extension.unloadCallback = handshake.unloadCallback;
    return true;
}

void PluginLoader::Discard(ASExtensionRec& extension) {
    Host& host = Host::Current();
    // Callbacks and subscriptions are dropped before dlclose, because they point into the module's
    // code, which closing unmaps.
    host.callbacks().ForgetOwner(&extension);
    host.notifications().ForgetOwner(&extension);
    if (extension.module != nullptr) dlclose(extension.module);
    extension.module = nullptr;
    extension.loaded = false;
}

std::vector<ASExtension> PluginLoader::LoadFolder(const std::string& folder) {
    std::vector<std::string> modules;
    std::error_code failure;
    // With an error_code, a folder that cannot be opened sets `failure` instead of throwing;
    // nothing is then loaded, and the error is only reported.
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        if (entry.path().extension() == ".api" && entry.is_regular_file()) {
            modules.push_back(entry.path().string());
        }
    }
    if (failure) {
        std::fprintf(stderr, "qbviewer: cannot read the plug-in folder '%s': %s\n", folder.c_str(),
                     failure.message().c_str());
    }
    // Plain string order on full paths, so "/p/Zeta.api" loads before "/p/alpha.api", because
    // uppercase letters sort first.
    std::sort(modules.begin(), modules.end());
    std::vector<ASExtension> loaded;
    for (const std::string& path : modules) {
        // Failures have already been reported by Load and are left out of the answer.
        if (ASExtension extension = Load(path)) loaded.push_back(extension);
    }
    return loaded;
}

void PluginLoader::UnloadAll() {
    // Popping from the back unloads the newest plug-in first.
    while (!loaded_.empty()) {
        ASExtension extension = loaded_.back();
        loaded_.pop_back();
        if (extension->unloadCallback != nullptr) {
            std::string what = "the unload callback of '" + extension->path + "'";
            CallPlugin(what.c_str(), [&] {
                Host::Current().callbacks().Resolve<PIUnloadProc>(extension->unloadCallback,
                                                                  what.c_str())();
            });
        }
        // Discard comes after the unload callback, because that callback's code lives in the
        // module that Discard closes.
        Discard(*extension);
    }
}

}  // namespace qbhost
