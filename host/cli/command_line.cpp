/*
 * Turns the argument list into Options or the first UsageError it meets, in stages. First it scans
 * for --help and --version, then Qt parses the options listed in kOptions. Next it checks empty
 * values and repeats, and then which options belong together and with which action. Last, the
 * paths are made absolute and checked: every FILE, plus for --process the parameter file
 * (readable, short enough, holding a setting) and the source file. UsageText builds the help text
 * around the default plug-in folder and the version.
 */
#include "cli/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/parameter_file_check.h"

namespace qbviewer::cli {
namespace {

// The options, each with the name of its value (empty for a switch).
struct OptionName {
    const char* name;
    const char* valueName;
};
// This one list registers the options with Qt and also drives TakesValue and the empty-value
// check. A new option added here gets all three at once.
constexpr OptionName kOptions[] = {
    {"headless", ""}, {"process", "PARAMS"}, {"source", "FILE.pdf"}, {"positions", ""},
    {"page", "N"},    {"answer", "yes|no"},  {"defaults", ""},       {"plugins", "DIR"},
    {"help", ""},     {"version", ""},
};

bool TakesValue(const std::string& name) {
    for (const OptionName& option : kOptions) {
        if (name == option.name) return *option.valueName != '\0';
    }
    // A name that is not in the list counts as a switch.
    return false;
}

// Arguments go to Qt as Latin-1, one character a byte, so that a file name that is no UTF-8
// comes back byte for byte; the option names are ASCII either way.
QString ToQt(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// An option's name as written, without its leading dashes.
std::string WithoutDashes(const std::string& arg) {
    // Up to the first character that is not a dash is cut: "--page=3" gives "page=3", and a bare
    // "--" gives "" because npos is clamped to the size.
    return arg.substr(std::min(arg.find_first_not_of('-'), arg.size()));
}

// The argument as the user wrote it for an option Qt names without its dashes.
std::string AsWritten(const std::string& name, const std::vector<std::string>& args) {
    // Scanning stops at "--", and each option is compared by its name before any '='. For example,
    // name "pag" finds "--pag=2" and returns it whole. When nothing matches, the option is rebuilt
    // with one dash for a one-letter name and two otherwise.
    for (const std::string& arg : args) {
        if (arg == "--") break;
        const std::string bare = WithoutDashes(arg);
        if (arg.starts_with("-") && bare.substr(0, bare.find('=')) == name) return arg;
    }
    return (name.size() == 1 ? "-" : "--") + name;
}

// Qt's parser stopped at a syntax error: said in qbviewer's words. Qt quotes the option it
// stopped at, as written, in its error text.
UsageError SyntaxError(const QCommandLineParser& parser, const std::vector<std::string>& args) {
    // Unknown options are reported before any other syntax error.
    if (!parser.unknownOptionNames().isEmpty()) {
        return UsageError{"unknown option " +
                          AsWritten(FromQt(parser.unknownOptionNames().front()), args)};
    }
    const std::string text = FromQt(parser.errorText());
    const auto open = text.find('\'');
    const auto close = text.rfind('\'');
    // The text between the first and last single quote is taken as the option as written. For
    // example, an error quoting '--page' becomes "--page needs a value". Without a quoted option,
    // Qt's own text is used.
    if (open == std::string::npos || close <= open) return UsageError{text};
    const std::string written = text.substr(open + 1, close - open - 1);
    return UsageError{written +
                      (TakesValue(WithoutDashes(written)) ? " needs a value" : " takes no value")};
}

// "" when path names a regular file that can be read, else why not. Anything else (a FIFO, a
// device) is refused before it is opened, and the open does not wait, so that nothing blocks.
std::string Unreadable(const std::string& path) {
    struct stat info {};
    // stat classifies the path before anything is opened; errno values other than these three are
    // reported through strerror.
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return "no such file";
        if (errno == ELOOP) return "its path is a loop of symbolic links";
        if (errno == ENOTDIR) return "a part of its path is no folder";
        return std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "it cannot be read";
    // Checking again on the opened descriptor covers a path that changed between stat and open.
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return regular ? "" : "it is not a regular file";
}

std::string Absolute(const std::string& path) {
    // An empty path stays empty so that "not given" survives. Any other path is resolved against
    // the working folder and normalized, so "a/../b.pdf" becomes "<cwd>/b.pdf".
    return path.empty() ? path : std::filesystem::absolute(path).lexically_normal().string();
}

bool ParsePage(const std::string& text, int& page) {
    // At most nine digits keeps std::stoi below int overflow, since 999999999 is less than 2^31.
    // Signs and spaces are refused, and leading zeros are allowed, so "007" gives 7, but "0" is
    // refused.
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
    // --help and --version win over everything else on the line, also over an option that
    // would take them for its value.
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

    QCommandLineParser parser;
    for (const OptionName& option : kOptions) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(option.name), QString(),
                                            QString::fromLatin1(option.valueName)));
    }
    // Qt skips the first entry as the program's name, so one is put in front.
    QStringList arguments{QStringLiteral("qbviewer")};
    for (const std::string& arg : args) arguments << ToQt(arg);
    if (!parser.parse(arguments)) return SyntaxError(parser, args);

    const auto given = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };
    const auto value = [&](const char* name) {
        return FromQt(parser.value(QString::fromLatin1(name)));
    };
    for (const OptionName& option : kOptions) {
        // An option given with an empty value, such as "--process=", is refused here rather than
        // read as not given.
        if (*option.valueName != '\0' && given(option.name) && value(option.name).empty()) {
            return UsageError{std::string("--") + option.name + " needs a value"};
        }
    }
    // Among the switches, only --positions is refused when it is repeated.
    if (parser.optionNames().count(QStringLiteral("positions")) > 1) {
        return UsageError{"--positions given twice"};
    }
    options.headless = given("headless");
    options.defaults = given("defaults");
    options.parameters = value("process");
    options.source = value("source");
    options.pluginDir = value("plugins");
    for (const QString& file : parser.positionalArguments()) options.files.push_back(FromQt(file));
    const bool pageGiven = given("page");
    // --page is checked as soon as it is read, before the rule that it belongs to --positions.
    if (pageGiven && !ParsePage(value("page"), options.page)) {
        return UsageError{"--page needs a page number from 1 on, not '" + value("page") + "'"};
    }
    if (given("answer")) {
        const std::string answer = value("answer");
        if (answer != "yes" && answer != "no") {
            return UsageError{"--answer takes yes or no, not '" + answer + "'"};
        }
        // Without --answer, answerYes keeps the default that Options gives it.
        options.answerYes = answer == "yes";
    }
    if (given("positions")) options.action = Action::Positions;

    // --positions is read first, so giving both actions is caught here whatever their order on the
    // line.
    if (given("process")) {
        if (options.action == Action::Positions) {
            return UsageError{"--process and --positions cannot be combined"};
        }
        options.action = Action::Process;
    }
    if (given("source") && options.action != Action::Process) {
        return UsageError{"--source belongs to --process"};
    }
    if (options.defaults && options.action == Action::View) {
        return UsageError{"--defaults belongs to --process or --positions"};
    }
    if (pageGiven && options.action != Action::Positions) {
        return UsageError{"--page belongs to --positions"};
    }
    // --process needs something to split: either a --source file or a FILE to open, whose first
    // FILE is then the document in view.
    if (options.action == Action::Process && options.source.empty() && options.files.empty()) {
        return UsageError{"--process needs --source FILE.pdf or a FILE to open"};
    }
    if (options.action == Action::Positions && options.files.empty()) {
        return UsageError{"--positions needs a FILE to open"};
    }
    // Paths are made absolute before they are checked, so every error quotes the full path.
    options.parameters = Absolute(options.parameters);
    options.source = Absolute(options.source);
    for (std::string& file : options.files) file = Absolute(file);
    if (options.action == Action::Process) {
        // The parameter file is checked for readability first, then for its path length against
        // what "&Load Setup" accepts, then for holding a setting. The first failure is the one
        // reported.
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
        if (std::string why = WhyNoSetting(options.parameters); !why.empty()) {
            return UsageError{"cannot use the parameter file '" + options.parameters + "': " + why};
        }
        if (!options.source.empty()) {
            if (std::string why = Unreadable(options.source); !why.empty()) {
                return UsageError{"cannot read the source file '" + options.source + "': " + why};
            }
        }
    }
    // Every FILE is checked for every action, including plain viewing.
    for (const std::string& file : options.files) {
        if (std::string why = Unreadable(file); !why.empty()) {
            return UsageError{"cannot read '" + file + "': " + why};
        }
    }
    return options;
}

// The default plug-in folder and kVersionText are spliced into otherwise fixed text.
std::string UsageText(const std::string& defaultPluginDir) {
    return "Usage: qbviewer [--headless] [options] [FILE.pdf ...]\n"
           "\n"
           "Opens the PDF files in the viewer and loads the plug-ins (*.api) of the plug-in "
           "folder.\n"
           "\n"
           "  --headless            run without a screen (Qt's minimal platform); without\n"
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
           "     --source FILE or FILE that cannot be read or is no regular file, a PARAMS path\n"
           "     longer than 255 bytes, a PARAMS in which no line is a setting, a --page past\n"
           "     the document's end (nothing was started)\n"
           "  2  a message containing \"Abort!!\", \"file error!\" or \"Can't open\" was shown,\n"
           "     a FILE could not be opened as a PDF, or the text of a page was left unread\n"
           "  4  the e-mail phase counted errors, or a message that the mail program refused\n"
           "     ended the phase early\n"
           "  1  --process saved no output file, or the main dialog could not be driven (no\n"
           "     plug-in, a disabled button)\n"
           "  0  otherwise\n";
}

}  // namespace qbviewer::cli
