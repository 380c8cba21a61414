// The command line's parts in-process: parsing and its usage errors, the one-line alert text,
// the answer policy for message boxes, the exit status's order of precedence and the
// registration of the plug-in for a user.
#include "cli/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "cli/answer_policy.h"
#include "cli/help_page.h"
#include "cli/registration.h"
#include "cli/run_outcome.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "win/message_box.h"
#include "win/registry.h"

namespace {

using namespace qbviewer::cli;

// Gives each test a scratch folder with a valid parameter file and a PDF-looking file, which the
// placeholders "P" and "F" stand for.
class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One real setting is enough for the parameter file to be accepted, and the header line is
        // enough for a file to open, so each case below fails only for the reason it names.
        std::ofstream(params_) << "FINDSTRING;x\n";
        std::ofstream(pdf_) << "%PDF-1.4\n";
    }
    // Arguments are taken by value so the placeholders can be swapped for the scratch paths before
    // parsing; any other argument passes through unchanged.
    std::variant<Options, UsageError> Parse(std::vector<std::string> args) {
        for (std::string& arg : args) {
            if (arg == "P") arg = params_;
            if (arg == "F") arg = pdf_;
        }
        return ParseCommandLine(args);
    }
    qbtest::ScratchDir scratch_;
    // Declared after scratch_ on purpose: members are initialised in declaration order, so the
    // scratch folder exists before these paths are built from it.
    std::string params_ = scratch_ / "set.qbrk";
    std::string pdf_ = scratch_ / "in.pdf";
};

TEST_F(CommandLineTest, UsageErrorsNameWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--process", "P"}, "--process needs --source FILE.pdf or a FILE to open"},
        {{"--process"}, "--process needs a value"},
        {{"--process", "/no/such.qbrk", "F"},
         "cannot read the parameter file '/no/such.qbrk': no such file"},
        {{"--process", "/tmp", "F"}, "cannot read the parameter file '/tmp': it is a folder"},
        {{"--positions"}, "--positions needs a FILE to open"},
        {{"--page", "2", "F"}, "--page belongs to --positions"},
        {{"--positions", "--page", "0", "F"}, "--page needs a page number from 1 on, not '0'"},
        {{"--positions", "--page=x", "F"}, "--page needs a page number from 1 on, not 'x'"},
        {{"--source", "F"}, "--source belongs to --process"},
        {{"--process", "P", "--positions", "F"}, "--process and --positions cannot be combined"},
        {{"--answer", "maybe", "F"}, "--answer takes yes or no, not 'maybe'"},
        {{"--headless=1"}, "--headless takes no value"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"/no/such.pdf"}, "cannot read '/no/such.pdf': no such file"},
        {{"--process", "P", "--source", "/no/such.pdf"},
         "cannot read the source file '/no/such.pdf': no such file"},
        {{"--defaults", "F"}, "--defaults belongs to --process or --positions"},
    };
    // ASSERT before std::get keeps a case that parsed as Options from throwing, and the expected
    // message names the failing case.
    for (const Case& c : cases) {
        auto parsed = Parse(c.args);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.message;
        EXPECT_EQ(std::get<UsageError>(parsed).message, c.message);
    }
}

// "&Load Setup" takes a path of at most 255 bytes: a longer one would leave the last saved
// settings in place, so it is refused before anything starts.
TEST_F(CommandLineTest, AParameterPathLongerThanLoadSetupTakesIsAUsageError) {
    // Nests 20-byte folder names until the folder reaches at least 240 bytes, so one file name can
    // make the path exactly as long as needed; e.g. a 30-byte scratch path grows by 21 per step to
    // 240.
    std::string folder = scratch_.path();
    while (folder.size() < 240) {
        folder += "/" + std::string(20, 'd');
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
    // Tests both sides of the limit: the longest accepted length and one byte more.
    for (std::size_t length : {kLongestParameterPath, kLongestParameterPath + 1}) {
        // The 6 is the "/" plus ".qbrk"; with a 240-byte folder and a length of 255, the name gets
        // 9 'p's and the path is 240 + 1 + 9 + 5 = 255 bytes.
        const std::string path =
            folder + "/" + std::string(length - folder.size() - 6, 'p') + ".qbrk";
        ASSERT_EQ(path.size(), length);
        std::ofstream(path) << "FINDSTRING;x\n";
        auto parsed = Parse({"--process", path, "F"});
        // Only the path one byte over the limit is refused; the one at the limit must parse.
        if (length == kLongestParameterPath) {
            EXPECT_TRUE(std::holds_alternative<Options>(parsed));
        } else {
            ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
            EXPECT_EQ(std::get<UsageError>(parsed).message,
                      "the parameter file's path is longer than 255 bytes, which \"&Load "
                      "Setup\" cannot take: '" +
                          path + "'");
        }
    }
}

// Only regular files are taken, and each is checked before it is opened, so that a FIFO (with or
// without a writer) or a device never holds the start up; a name that is no UTF-8 keeps its
// bytes.
TEST_F(CommandLineTest, OnlyRegularFilesAreTakenAndNamesKeepTheirBytes) {
    const std::string fifo = scratch_ / "fifo.pdf";
    // A FIFO with no writer would block a plain open, so the parse returning at all shows the type
    // is checked first.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--process", "P", "--source", fifo},
         "cannot read the source file '" + fifo + "': it is not a regular file"},
        {{"--process", "/dev/zero", "F"},
         "cannot read the parameter file '/dev/zero': it is not a regular file"},
        {{"--positions", fifo}, "cannot read '" + fifo + "': it is not a regular file"},
    };
    for (const Case& c : cases) {
        auto parsed = Parse(c.args);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.message;
        EXPECT_EQ(std::get<UsageError>(parsed).message, c.message);
    }
    // The byte 0xE9 on its own is not valid UTF-8, and the parsed file list must hold exactly
    // these bytes.
    const std::string latin1 = scratch_ / "caf\xe9.pdf";
    std::ofstream(latin1) << "%PDF-1.4\n";
    // The file comes before "--process=VALUE", so the file still counts as the one to open
    // wherever it stands on the line.
    auto view = Parse({"--headless", latin1, "--process=" + params_});
    ASSERT_TRUE(std::holds_alternative<Options>(view));
    EXPECT_EQ(std::get<Options>(view).files, std::vector<std::string>{latin1});
}

// A parameter file in which no line is a setting would load nothing and run on the last saved
// settings: it is refused before anything starts, with the reason.
TEST_F(CommandLineTest, AParameterFileThatSetsNothingIsAUsageError) {
    // Builds UTF-16 from ASCII by pairing each byte with a zero byte, in the given order, with an
    // optional byte-order mark; the cases below try little-endian with a mark and big-endian
    // without one.
    auto utf16 = [](std::string_view text, bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? "\xfe\xff" : "\xff\xfe") : "";
        for (char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    std::string binary, noise;
    // A fixed 4096-byte pattern that holds no setting line.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
    std::uint32_t state = 1;  // a fixed sequence of bytes, the same on every run
    // Ten megabytes, each byte the top byte of the state after one step, so a large file with no
    // setting is read to its end.
    while (noise.size() < 10 * 1024 * 1024) {
        state = state * 1664525u + 1013904223u;
        noise += static_cast<char>(state >> 24);
    }
    const std::string setting = "cannot use the parameter file '";
    const std::string utf16Text = "': it is UTF-16 text; a parameter file is UTF-8, one KEY;value a line";
    const std::string noLine = "': no line of it is a setting (KEY;value with a key of the parameter file)";
    const struct {
        std::string name;
        std::string bytes;
        std::string message;  // after the path
    } refused[] = {
        {"binary.qbrk", binary, noLine},
        {"noise.qbrk", noise, noLine},
        {"utf16le.qbrk", utf16("FINDSTRING;x \r\n", false, true), utf16Text},
        {"utf16be.qbrk", utf16("FINDSTRING;x \r\n", true, false), utf16Text},
        {"empty.qbrk", "", "': it is empty: no line of it is a setting"},
        {"unknown.qbrk", "NOTE;x\r\nfindstring;x\r\n FINDSTRING;x\r\n", noLine},
    };
    // Every refused file is parsed in place of the parameter file, and the expected message is the
    // shared prefix, the path, then the case's reason.
    for (const auto& c : refused) {
        const std::string path = scratch_ / c.name;
        qbtest::WriteFileBytes(path, c.bytes);
        auto parsed = Parse({"--process", path, "F"});
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.name;
        EXPECT_EQ(std::get<UsageError>(parsed).message, setting + path + c.message);
    }

    // Read as the plug-in reads: separators first, a key after a line cut at 16383 bytes.
    std::vector<std::string> accepted = {";;FINDSTRING;x\r\n", "AUTOMATION\r\n",
                                         std::string("x\0y\nTOPAGE;1", 12),
                                         std::string(16383, 'x') + "TOPAGE;3\r\n"};
    // Each line of the sample parameter file must be accepted on its own, not only the file as a
    // whole.
    std::ifstream sample(QB_SAMPLE_PARAMETERS);
    for (std::string line; std::getline(sample, line);) accepted.push_back(line + "\n");
    // The 4 are the hand-built cases above (the third is given an explicit length of 12 so its NUL
    // byte is kept); the 58 is the sample's line count, so a change to the sample shows up here
    // first.
    ASSERT_EQ(accepted.size(), 4u + 58u);
    for (const std::string& bytes : accepted) {
        qbtest::WriteFileBytes(params_, bytes);
        EXPECT_TRUE(std::holds_alternative<Options>(Parse({"--process", "P", "F"})))
            << bytes.substr(0, 40);
    }

    // Two links that point at each other; resolving either one never ends, and the parse must
    // report that rather than hang.
    const std::string loop = scratch_ / "loop.qbrk";
    ASSERT_EQ(symlink((scratch_ / "loop2.qbrk").c_str(), loop.c_str()), 0);
    ASSERT_EQ(symlink(loop.c_str(), (scratch_ / "loop2.qbrk").c_str()), 0);
    auto looped = Parse({"--process", loop, "F"});
    ASSERT_TRUE(std::holds_alternative<UsageError>(looped));
    EXPECT_EQ(std::get<UsageError>(looped).message,
              "cannot read the parameter file '" + loop + "': its path is a loop of symbolic links");
}

// Parses good lines and checks each field of the Options they give.
TEST_F(CommandLineTest, ValidLinesGiveTheirAction) {
    auto process = std::get<Options>(
        Parse({"--headless", "--process", "P", "--source", "F", "--answer", "yes"}));
    EXPECT_EQ(process.action, Action::Process);
    EXPECT_TRUE(process.headless);
    EXPECT_TRUE(process.answerYes);
    EXPECT_EQ(process.parameters, params_);
    EXPECT_EQ(process.source, pdf_);
    EXPECT_TRUE(process.files.empty());

    // The "--page=3" and "--answer=no" forms give the same result as a separate value.
    auto positions = std::get<Options>(Parse({"--positions", "--page=3", "F", "--answer=no"}));
    EXPECT_EQ(positions.action, Action::Positions);
    EXPECT_EQ(positions.page, 3);
    EXPECT_FALSE(positions.answerYes);
    EXPECT_EQ(positions.files, std::vector<std::string>{pdf_});

    // Everything after "--" is taken as a file, so F is listed twice.
    auto view = std::get<Options>(Parse({"F", "--", "F"}));
    EXPECT_EQ(view.action, Action::View);
    EXPECT_EQ(view.files.size(), 2u);
    // --help and --version win over usage errors: "--process" with no value would otherwise fail
    // with "--process needs a value".
    EXPECT_TRUE(std::get<Options>(Parse({"--help", "--process"})).help);
    EXPECT_TRUE(std::get<Options>(Parse({"--process", "--version"})).version);
    EXPECT_TRUE(std::get<Options>(Parse({"--defaults", "--process", "P", "F"})).defaults);

    // Names are made absolute against the current folder.
    const auto before = std::filesystem::current_path();
    // The folder is restored before any ASSERT, so a failed assertion cannot leave the rest of the
    // tests running in the scratch folder.
    std::filesystem::current_path(scratch_.path());
    auto relative = Parse({"--process", "./set.qbrk", "--source", "in.pdf"});
    std::filesystem::current_path(before);
    ASSERT_TRUE(std::holds_alternative<Options>(relative));
    // The expected value has no "./", so the path is normalised and not just prefixed with the
    // current folder.
    EXPECT_EQ(std::get<Options>(relative).parameters, params_);
    EXPECT_EQ(std::get<Options>(relative).source, pdf_);
}

// Each "\r\n", "\r" or "\n" becomes one space, so "\n\n" gives two spaces, as do the two "\r\n" in
// "Done!\r\n\r\nReport".
TEST(AnswerPolicyTest, AlertTextOnOneLineAndMessageBoxAnswers) {
    EXPECT_EQ(AlertLine("a\r\nb\rc\nd\n\ne"), "alert: a b c d  e");
    EXPECT_EQ(AlertLine("Done!\r\n\r\nReport"), "alert: Done!  Report");
    struct Case {
        UINT style;
        int yes, no;
    } cases[] = {{MB_OK, IDOK, IDOK},
                 {MB_OK | MB_ICONERROR, IDOK, IDOK},
                 {MB_OKCANCEL, IDOK, IDCANCEL},
                 {MB_YESNO | MB_ICONQUESTION, IDYES, IDNO},
                 {MB_YESNOCANCEL | MB_DEFBUTTON2, IDYES, IDNO}};
    // An OK-only box answers IDOK both ways; with a Cancel button, "no" gives IDCANCEL for
    // OK/Cancel but IDNO for Yes/No/Cancel.
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBoxAnswer(c.style, true), c.yes) << c.style;
        EXPECT_EQ(MessageBoxAnswer(c.style, false), c.no) << c.style;
    }
}

// The rows are in the order of the rules' precedence: a failure text such as "Abort!!" or "Can't
// open" wins over a mail-error line in the same run, and the last row, with no texts and no flags,
// is the only plain success without an output text.
TEST(ExitStatusTest, FirstRuleThatAppliesWins) {
    struct Case {
        RunFacts facts;
        int status;
    } cases[] = {
        {{{"Abort!! Error message: x"}, false, true, false, 3}, kExitFailure},
        {{{"file error! can't read parameters file: a.qbrk"}, false, true, false, 1}, kExitFailure},
        {{{"WordFinder Can't open current file", "(2) Emails sent ok: 1, errors: 1"},
          false,
          true,
          false,
          0},
         kExitFailure},
        {{{}, true, false, false, 0}, kExitFailure},
        {{{"(2) Emails sent ok: 1, errors: 1"}, false, true, false, 0}, kExitMailErrors},
        {{{"(2) Emails sent ok: 2, errors: 0"}, false, true, false, 0}, kExitNoOutput},
        {{{"The message was not sent: recipient refused"}, false, true, false, 2}, kExitMailErrors},
        {{{}, false, true, false, 2, true}, kExitMailErrors},
        {{{"Abort!! Error message: x"}, false, true, false, 2, true}, kExitFailure},
        {{{"Done! - 2 PDF file(s) output"}, false, true, false, 2}, kExitOk},
        {{{}, false, true, true, 2}, kExitNoOutput},
        {{{}, false, false, false, 0}, kExitOk},
    };
    for (const Case& c : cases) {
        // Streams the first shown text so a failing row can be identified.
        EXPECT_EQ(ExitStatus(c.facts), c.status)
            << (c.facts.shownTexts.empty() ? "" : c.facts.shownTexts.front());
    }
}

// Points HOME, the XDG folders and the registry variables at the scratch folder for each test, so
// registration writes only there; ScopedEnv members are destroyed in reverse order, so the
// environment is restored before the scratch folder goes.
class RegistrationTest : public ::testing::Test {
  protected:
    // readlink does not write a terminating NUL; the zeroed buffer and the size minus one keep the
    // result terminated, and a failure or an empty link gives "<no link>".
    static std::string LinkTarget(const std::string& link) {
        char target[1024] = {};
        return readlink(link.c_str(), target, sizeof target - 1) > 0 ? target : "<no link>";
    }
    // Tells a missing key from a missing value, so a failed check shows which part of the
    // registration is absent.
    std::string ReadValue(HKEY hive, const char* key, const char* name) {
        HKEY opened = nullptr;
        if (RegOpenKeyA(hive, key, &opened) != ERROR_SUCCESS) return "<no key>";
        char data[1024];
        DWORD size = sizeof data;
        LONG result =
            RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(opened);
        return result == ERROR_SUCCESS ? data : "<no value>";
    }
    qbtest::ScratchDir scratch_;
    qbtest::ScopedEnv home_{"HOME", scratch_.path()};
    qbtest::ScopedEnv config_{"XDG_CONFIG_HOME", scratch_ / "config"};
    qbtest::ScopedEnv data_{"XDG_DATA_HOME", scratch_ / "data"};
    qbtest::ScopedEnv registry_{"QB_REGISTRY_FILE", std::nullopt};
    qbtest::ScopedEnv defaults_{"QB_REGISTRY_DEFAULTS", "0"};
};

TEST_F(RegistrationTest, WritesTheInstallFolderAndTheRegistryValues) {
    std::string module = scratch_ / "Quirebreak64.api";
    std::ofstream(module) << "module";
    // An empty string means success; otherwise the string is the error.
    ASSERT_EQ(RegisterPlugin(module), "");

    std::string folder = scratch_ / "data/quirebreak";
    EXPECT_EQ(InstallFolder(), folder);
    // The App Paths value names the link inside the install folder, not the module itself.
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kAppPathsKey, ""), folder + "/Quirebreak.api");
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, kShellFoldersKey, kLocalAppDataValue),
              scratch_ / "data");
    EXPECT_EQ(win::registry::StorePath(), scratch_ / "config/quirebreak/registry");
    EXPECT_EQ(LinkTarget(folder + "/Quirebreak.api"), module);
    EXPECT_NE(qbtest::ReadFileBytes(folder + "/Quirebreak.chm").find("Quirebreak"),
              std::string::npos);

    // A second start with nothing changed writes nothing: the store stays the same file (a write
    // replaces it by a new one).
    const auto storeFile = [] {
        // A write replaces the store by a new file, so an unchanged inode shows that nothing was
        // written.
        struct stat info {};
        return stat(win::registry::StorePath().c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const auto firstStore = storeFile();
    ASSERT_EQ(RegisterPlugin(module), "");
    EXPECT_EQ(storeFile(), firstStore);

    // A second start changes nothing but a moved module; a user's own Local AppData stays.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kShellFoldersKey, &key), ERROR_SUCCESS);
    const char own[] = "/srv/appdata";
    // sizeof own counts the terminating NUL, so the stored string is complete.
    RegSetValueExA(key, kLocalAppDataValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(own),
                   sizeof own);
    RegCloseKey(key);
    std::string moved = scratch_ / "QuirebreakNew.api";
    std::ofstream(moved) << "module";
    ASSERT_EQ(RegisterPlugin(moved), "");
    // A value the user set themselves stays; only the link follows the moved module.
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, kShellFoldersKey, kLocalAppDataValue), own);
    EXPECT_EQ(LinkTarget(folder + "/Quirebreak.api"), moved);
}

// Both the help file and the HTML page are regular files with an older text before registration.
TEST_F(RegistrationTest, TheHelpFileIsALinkToTheHtmlPageAndAnOldPageIsReplaced) {
    const std::string folder = scratch_ / "data/quirebreak";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Quirebreak.chm") << "<html>the page of an earlier version</html>";
    std::ofstream(folder + "/Quirebreak.html") << "<html>the page of an earlier version</html>";
    // An empty module path still installs the help page.
    ASSERT_EQ(RegisterPlugin(""), "");
    EXPECT_EQ(LinkTarget(folder + "/Quirebreak.chm"), "Quirebreak.html");
    // Reading through the link gives the current page, so the old regular file was replaced and
    // not left in place.
    EXPECT_EQ(qbtest::ReadFileBytes(folder + "/Quirebreak.chm"), HelpPageHtml());
    ASSERT_EQ(RegisterPlugin(""), "") << "a second start changes nothing";
    EXPECT_EQ(qbtest::ReadFileBytes(folder + "/Quirebreak.html"), HelpPageHtml());
}

TEST_F(RegistrationTest, AnInstallFolderThatCannotBeMadeIsReported) {
    // A regular file where the data folder belongs makes creating the install folder below it
    // fail.
    std::ofstream(scratch_ / "data") << "a file where the data folder should be";
    std::string error = RegisterPlugin("");
    // find rather than equality, since the message may carry more text after the path.
    EXPECT_NE(
        error.find("cannot create the install folder " + scratch_.path() + "/data/quirebreak"),
        std::string::npos)
        << error;
}

}  // namespace
