#include "cli/command_line.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace qbviewer::cli {
namespace {

// "" when path names a file that can be read, else why not.
std::string Unreadable(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return "no such file";
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    std::ifstream file(path, std::ios::binary);
    return file.is_open() ? "" : "it cannot be read";
}

std::string Absolute(const std::string& path) {
    return path.empty() ? path : std::filesystem::absolute(path).lexically_normal().string();
}

bool ParsePage(const std::string& text, int& page) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    page = std::stoi(text);
    return page >= 1;
}

}  // namespace

std::variant<Options, UsageError> ParseCommandLine(const std::vector<std::string>& args) {
    Options options;
    // --help and --version win over everything else on the line.
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        }
        if (arg == "--version") {
            options.version = true;
            return options;
        }
    }
    bool pageGiven = false;
    bool sourceGiven = false;
    bool processGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        auto value = [&](std::string& out) -> std::optional<UsageError> {
            if (inlineValue) {
                out = *inlineValue;
            } else if (i + 1 < args.size()) {
                out = args[++i];
            } else {
                return UsageError{arg + " needs a value"};
            }
            if (out.empty()) return UsageError{arg + " needs a value"};
            return std::nullopt;
        };
        auto flag = [&]() -> std::optional<UsageError> {
            if (inlineValue) return UsageError{arg + " takes no value"};
            return std::nullopt;
        };
        std::optional<UsageError> error;
        if (arg == "--headless") {
            error = flag();
            options.headless = true;
        } else if (arg == "--process") {
            error = value(options.parameters);
            processGiven = true;
        } else if (arg == "--source") {
            error = value(options.source);
            sourceGiven = true;
        } else if (arg == "--positions") {
            error = flag();
            if (options.action == Action::Positions) return UsageError{"--positions given twice"};
            options.action = Action::Positions;
        } else if (arg == "--page") {
            std::string text;
            error = value(text);
            if (!error && !ParsePage(text, options.page)) {
                error = UsageError{"--page needs a page number from 1 on, not '" + text + "'"};
            }
            pageGiven = true;
        } else if (arg == "--answer") {
            std::string text;
            error = value(text);
            if (!error && text != "yes" && text != "no") {
                error = UsageError{"--answer takes yes or no, not '" + text + "'"};
            }
            options.answerYes = text == "yes";
        } else if (arg == "--defaults") {
            error = flag();
            options.defaults = true;
        } else if (arg == "--plugins") {
            error = value(options.pluginDir);
        } else if (arg == "--") {
            options.files.insert(options.files.end(), args.begin() + i + 1, args.end());
            break;
        } else if (arg.starts_with("-") && arg != "-") {
            error = UsageError{"unknown option " + args[i]};
        } else {
            options.files.push_back(arg);
        }
        if (error) return *error;
    }

    if (processGiven) {
        if (options.action == Action::Positions) {
            return UsageError{"--process and --positions cannot be combined"};
        }
        options.action = Action::Process;
    }
    if (sourceGiven && options.action != Action::Process) {
        return UsageError{"--source belongs to --process"};
    }
    if (options.defaults && options.action == Action::View) {
        return UsageError{"--defaults belongs to --process or --positions"};
    }
    if (pageGiven && options.action != Action::Positions) {
        return UsageError{"--page belongs to --positions"};
    }
    if (options.action == Action::Process && options.source.empty() && options.files.empty()) {
        return UsageError{"--process needs --source FILE.pdf or a FILE to open"};
    }
    if (options.action == Action::Positions && options.files.empty()) {
        return UsageError{"--positions needs a FILE to open"};
    }
    options.parameters = Absolute(options.parameters);
    options.source = Absolute(options.source);
    for (std::string& file : options.files) file = Absolute(file);
    if (options.action == Action::Process) {
        if (std::string why = Unreadable(options.parameters); !why.empty()) {
            return UsageError{"cannot read the parameter file '" + options.parameters +
                              "': " + why};
        }
        if (options.parameters.size() > kLongestParameterPath) {
            return UsageError{"the parameter file's path is longer than " +
                              std::to_string(kLongestParameterPath) +
                              " bytes, which \"&Load Setup\" cannot take: '" + options.parameters +
                              "'"};
        }
        if (!options.source.empty()) {
            if (std::string why = Unreadable(options.source); !why.empty()) {
                return UsageError{"cannot read the source file '" + options.source + "': " + why};
            }
        }
    }
    for (const std::string& file : options.files) {
        if (std::string why = Unreadable(file); !why.empty()) {
            return UsageError{"cannot read '" + file + "': " + why};
        }
    }
    return options;
}

std::string UsageText(const std::string& defaultPluginDir) {
    return "Usage: qbviewer [--headless] [options] [FILE.pdf ...]\n"
           "\n"
           "Opens the PDF files in the viewer and loads the plug-ins (*.api) of the plug-in "
           "folder.\n"
           "\n"
           "  --headless            run without a screen (Qt's offscreen platform); without\n"
           "                        --process or --positions the files are only opened\n"
           "  --process PARAMS      run the plug-in's main command, load PARAMS (a .qbrk file)\n"
           "                        through \"&Load Setup\", press \"Process\", then \"Cancel\";\n"
           "                        keys that PARAMS leaves out keep the last saved settings\n"
           "  --source FILE.pdf     with --process: split this file (\"Filename:\", with\n"
           "                        \"Use current open PDF document\" off); without it the first\n"
           "                        FILE is the document in view and \"Use current\" is on\n"
           "  --defaults            with --process or --positions: start from the first-start\n"
           "                        settings instead of the last saved ones; the user's\n"
           "                        Quirebreak.ini is neither read nor written\n"
           "  --positions           open the first FILE, show page N and press\n"
           "                        \"View Current Page h,v\" (the word positions file)\n"
           "  --page N              with --positions: the page, from 1 (default 1)\n"
           "  --answer yes|no       the answer to every yes/no question and to the e-mail\n"
           "                        confirmation list (\"OK - Send\" / \"Cancel\"); default no\n"
           "  --plugins DIR         the plug-in folder (default: $QB_PLUGIN_DIR, else\n"
           "                        " +
           defaultPluginDir +
           ")\n"
           "  --version             the version (" +
           std::string(kVersionText) +
           ")\n"
           "  --help                this text\n"
           "\n"
           "With --process or --positions every message and question is printed on stderr as\n"
           "\"alert: TEXT\", every file or folder the plug-in would open as \"open: PATH\" "
           "(nothing\n"
           "is opened), the rows of the e-mail confirmation list as \"list: ...\" before it is\n"
           "answered, and the processing progress as \"progress: ...\".\n"
           "\n"
           "Exit status (the first that applies):\n"
           "  5  the process crashed (\"qbviewer: crashed: ...\" on stderr) or a sanitizer\n"
           "     stopped it\n"
           "  3  usage error: a bad option, --process without --source or FILE, a PARAMS,\n"
           "     --source FILE or FILE that cannot be read, a PARAMS path longer than 255 bytes,\n"
           "     a --page past the document's end (nothing was started)\n"
           "  2  a message containing \"Abort!!\", \"file error!\" or \"Can't open\" was shown,\n"
           "     or a FILE could not be opened as a PDF\n"
           "  4  the e-mail phase counted errors, or a message that the mail program refused\n"
           "     ended the phase early\n"
           "  1  --process saved no output file, or the main dialog could not be driven (no\n"
           "     plug-in, a disabled button)\n"
           "  0  otherwise\n";
}

}  // namespace qbviewer::cli
