// qbviewer: the PDF viewer host. Opens the files of its command line, loads the plug-ins of the
// plug-in folder and shows the viewer window; or, with --process or --positions, drives the
// plug-in's main dialog without a person and exits with a status that says how it went (see
// command_line.cpp's usage text).
#include <signal.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <variant>

#include "afx/automation.h"
#include "afx/window_presenters.h"
#include "cli/answer_policy.h"
#include "cli/command_line.h"
#include "cli/crash_status.h"
#include "cli/defaults_run.h"
#include "cli/plugin_driver.h"
#include "cli/progress_printer.h"
#include "cli/registration.h"
#include "cli/run_outcome.h"
#include "core/host.h"
#include "ui/alert_boxes.h"
#include "ui/viewer_window.h"
#include "win/interrupted_files.h"
#include "win/shell_execute.h"
#include "win/temp_folder.h"
#include "win/ui_automation.h"
#include "win/user_folders.h"

namespace {

using namespace qbviewer::cli;
namespace fs = std::filesystem;

std::string PluginFolder(const Options& options) {
    if (!options.pluginDir.empty()) return options.pluginDir;
    if (const char* folder = std::getenv("QB_PLUGIN_DIR"); folder != nullptr && *folder != '\0') {
        return folder;
    }
    return QB_DEFAULT_PLUGIN_DIR;
}

// The plug-in's module in the folder ("Quirebreak*.api", the first by name), or "".
std::string PluginModule(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("Quirebreak") && name.ends_with(".api")) {
            found.push_back(fs::absolute(entry.path()).string());
        }
    }
    std::sort(found.begin(), found.end());
    return found.empty() ? "" : found.front();
}

void PrintOpenRequest(const win::shell::OpenRequest& request) {
    std::fprintf(stderr, "open: %s\n", request.file.c_str());
    std::fflush(stderr);
}

// Qt wants a runtime folder of the user's own and warns on stderr when XDG_RUNTIME_DIR names
// none; without one the process gets a private folder in the user's cache folder.
void EnsureRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') return;
    const std::string folder = win::folders::UserCache() + "/quirebreak/runtime";
    if (win::folders::EnsurePrivateFolder(folder)) setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

int Run(Options options, int argc, char** argv) {
    const bool automated = options.action != Action::View;
    if (options.headless) {
        // Qt's minimal platform: no screen and no font database. Text is measured by one box per
        // character, which nobody sees; loading fontconfig's configuration and caches for the
        // main dialog's first text was a sixth of a short run's CPU.
        setenv("QT_QPA_PLATFORM", "minimal", 1);
        // Without a desktop nothing needs GLib's main loop: Qt's own event dispatcher takes the
        // run's many passes of its message pump (several per output file) for less.
        setenv("QT_NO_GLIB", "1", 1);
    }
    EnsureRuntimeFolder();
    const std::string pluginFolder = PluginFolder(options);
    DefaultsRun defaults;
    if (options.defaults) {
        if (std::string error = defaults.Start(PluginModule(pluginFolder)); !error.empty()) {
            std::fprintf(stderr, "qbviewer: %s\n", error.c_str());
            return kExitUsage;
        }
    } else if (std::string error = RegisterPlugin(PluginModule(pluginFolder)); !error.empty()) {
        std::fprintf(stderr, "qbviewer: registering the plug-in: %s\n", error.c_str());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("qbviewer");
    QApplication::setQuitOnLastWindowClosed(false);

    if (automated || options.headless) {
        afx::SetHeadlessPolicy(true);
        win::shell::SetRecording(true);
        win::shell::SetObserver(&PrintOpenRequest);
    }
    if (automated) InstallAnswerPolicy(options.answerYes);

    qbhost::HostOptions hostOptions;
    hostOptions.confirmDefaultAnswer = options.answerYes ? 1 : 0;
    qbhost::Host host(hostOptions);
    SaveCounter saves(host);
    std::unique_ptr<qbviewer::ViewerWindow> window;
    if (!options.headless) {
        window = std::make_unique<qbviewer::ViewerWindow>(host);
        host.options().mainWindow = window.get();
    }

    if (host.plugins().LoadFolder(pluginFolder).empty()) {
        std::fprintf(stderr, "qbviewer: no plug-in loaded from %s\n", pluginFolder.c_str());
    }
    if (window) {
        window->RebuildMenus();
        window->RebuildToolBar();
        window->show();
        if (!automated) {
            afx::InstallWindowPresenters();
            qbviewer::InstallAlertBoxes(window.get());
        }
    }

    RunFacts facts;
    std::vector<AVDoc> opened;
    for (const std::string& file : options.files) {
        bool ok = window ? window->OpenFile(file, !automated)
                         : host.views().Open(file, nullptr) != nullptr;
        if (ok) {
            opened.push_back(host.views().Active());
        } else {
            facts.fileNotOpened = true;
        }
    }
    if (!opened.empty()) host.views().Activate(opened.front());

    if (!automated) {
        if (options.headless) return ExitStatus(facts);
        if (window) window->Refresh();
        return app.exec();
    }
    if (facts.fileNotOpened) return ExitStatus(facts);

    ProgressPrinter progress;
    std::string error;
    if (options.action == Action::Positions) {
        AVDoc view = opened.front();
        int pages = view->doc->document->pageCount();
        if (options.page > pages) {
            std::fprintf(stderr, "qbviewer: --page %d: %s has %d page(s)\n", options.page,
                         options.files.front().c_str(), pages);
            return kExitUsage;
        }
        view->pageView.page = options.page - 1;
        if (window) window->Refresh();
        error = DrivePositions(host, progress);
    } else {
        facts.outputExpected = true;
        error = DriveProcess(host, options.parameters, options.source, progress);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "qbviewer: %s\n", error.c_str());
        facts.notDriven = true;
    }
    // The e-mail status window outlives its phase only when a message's failure ended the
    // phase before its end.
    facts.mailPhaseCutShort =
        afx::automation::FindWindowByTemplate(kEmailStatusTemplate) != nullptr;
    facts.savedFiles = saves.count();
    for (const auto& prompt : win::automation::RecordedPrompts()) {
        using win::automation::PromptKind;
        if (prompt.request.kind == PromptKind::MessageBox ||
            prompt.request.kind == PromptKind::HostAlert) {
            facts.shownTexts.push_back(prompt.request.text);
        }
    }
    RemoveAnswerPolicy();
    return ExitStatus(facts);
}

}  // namespace

int main(int argc, char** argv) {
    InstallCrashStatus();
    win::interrupted::RemoveFilesOnSignals();
    // A write past the file size limit fails with EFBIG instead of killing the process, so that
    // a save reports it and keeps the file it would have replaced.
    signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = ParseCommandLine(args);
    if (auto* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "qbviewer: %s\nTry 'qbviewer --help'.\n", usage->message.c_str());
        return kExitUsage;
    }
    Options options = std::get<Options>(parsed);
    if (options.help) {
        std::fputs(UsageText(QB_DEFAULT_PLUGIN_DIR).c_str(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("%s\n", kVersionText);
        return kExitOk;
    }
    return Run(std::move(options), argc, argv);
}
