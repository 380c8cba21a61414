// The qbviewer command line: what it asks for and whether it makes sense, before anything
// starts. Qt's QCommandLineParser reads the options (no application object is needed); this
// module keeps the rules between them. Files named on the line are made absolute and checked
// for being readable regular files here (the parameter file also for fitting the plug-in's file
// dialog), so that a bad name is a usage error (exit status 3) and nothing has run.
// Used by qbviewer's main program (host/cli/main.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qbviewer::cli {

enum class Action {
    View,       // open the files in the viewer window (or, headless, only open them)
    Process,    // --process: run the plug-in's split with a parameter file
    Positions,  // --positions: write the word positions of one page
};

// What --version prints.
inline constexpr const char* kVersionText = "Quirebreak v4.02";

// The longest parameter file path that "&Load Setup" takes: its file dialog's buffer holds 256
// bytes with the terminating NUL.
inline constexpr std::size_t kLongestParameterPath = 255;

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    Action action = Action::View;
    std::vector<std::string> files;
    std::string parameters;  // --process PARAMS.qbrk
    std::string source;      // --source FILE.pdf; empty: the first FILE is the document in view
    int page = 1;            // --page N (1-based) of --positions
    bool answerYes = false;  // --answer yes|no
    std::string pluginDir;   // --plugins DIR; empty: QB_PLUGIN_DIR, else the built-in folder
    bool defaults = false;   // --defaults: start from the first-start settings, in a private
                             // install folder, leaving the user's Quirebreak.ini alone
};

struct UsageError {
    std::string message;
};

// Parses the arguments after the program name.
std::variant<Options, UsageError> ParseCommandLine(const std::vector<std::string>& args);

// The --help text.
std::string UsageText(const std::string& defaultPluginDir);

}  // namespace qbviewer::cli
