// Parameter files: the exact bytes the writer produces, what the reader takes back, the
// VirtualStore copy of the default file, the protected password, and bad files.
#include "engine/parameter_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "dialogs/main_dlg.h"
#include "dialogs/report_options_dlg.h"
#include "engine/folders.h"
#include "engine/run_state.h"
#include "file_bytes.h"
#include "mail/email_settings_dlg.h"
#include "scratch_dir.h"
#include "small_disk.h"
#include "store_reset.h"
#include "win/file_system.h"
#include "win/ui_automation.h"

namespace {

// Used as both the user id and the group id when a test running as root has to drop its
// privileges; 65534 is the usual id of the unprivileged "nobody" account on Linux.
constexpr uid_t kNobody = 65534;

// Keeps only the permission bits (07777 also keeps the setuid, setgid and sticky bits) and drops
// the file-type bits. A failed stat gives 0, so a missing file never matches an expected mode such
// as 0600.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Checks only that the path exists, with no read or write permission test; the read-only folder
// test uses it to show that no copy file was created.
bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Every test gets its own scratch folder, and HOME, the protect key file and the registry file all
// point into it. Key files made by the password tests therefore live and die with the test. The
// ScopedEnv members restore the environment when the fixture is destroyed.
class ParameterFileTest : public ::testing::Test {
  protected:
    // The global stores are reset before the dialog defaults are set. The golden-file test
    // compares bytes, so it depends on both the stores and the dialog starting from defaults.
    void SetUp() override {
        ResetGlobalStores();
        dlg.SetInitialParameterValues();
    }

    // Members are built in declaration order, so dir exists before the environment members build
    // their paths from it.
    qbtest::ScratchDir dir;
    qbtest::ScopedEnv home{"HOME", "/home/qbtest"};
    qbtest::ScopedEnv key{"QB_PROTECT_KEY_FILE", dir / "protect.key"};
    qbtest::ScopedEnv registry{"QB_REGISTRY_FILE", dir / "registry"};
    CMainDlg dlg;

    // A 256-byte path buffer as the callers hold it.
    struct PathBuffer {
        // LoadParameters gets a writable char array and may rewrite the path in it (see the
        // VirtualStore test). Copying at most 255 bytes into a zeroed 256-byte array always leaves
        // a terminating NUL; a longer path is cut short.
        char text[256] = {};
        explicit PathBuffer(const std::string& path) { std::strncpy(text, path.c_str(), 255); }
    };

    // Returns the raw bytes read back, so the tests can compare CRLF line ends and byte counts
    // exactly.
    std::string Save(const std::string& name) {
        const std::string path = dir / name;
        SaveParameters(&dlg, path.c_str());
        return qbtest::ReadFileBytes(path);
    }
    void Load(const std::string& path) {
        PathBuffer buffer(path);
        LoadParameters(&dlg, buffer.text);
    }
    // Always writes to in.qbrk, replacing whatever an earlier LoadText or save left there.
    void LoadText(const std::string& content) {
        qbtest::WriteFileBytes(dir / "in.qbrk", content);
        Load(dir / "in.qbrk");
    }
    // Returns the text of every recorded prompt, in the order the prompts were raised.
    static std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& prompt : win::automation::RecordedPrompts())
            texts.push_back(prompt.request.text);
        return texts;
    }
    // The search needs a preceding "\n", so a key on the file's first line is never found. The
    // trailing ';' keeps EMAILMATCHVERT from matching EMAILMATCHVERTTO. Example:
    // "...\r\nFINDSTRING;a \r\n" gives "FINDSTRING;a " without its CRLF. An absent key gives "".
    static std::string LineOf(const std::string& file, const std::string& key) {
        const auto at = file.find("\n" + key + ";");
        if (at == std::string::npos) return "";
        return file.substr(at + 1, file.find("\r\n", at + 1) - at - 1);
    }
};

// 58 newlines mean 58 CRLF-ended lines. Later tests reuse this count to prove that no value can
// add a line.
TEST_F(ParameterFileTest, DefaultsAreWrittenExactlyAsTheGoldenFile) {
    const std::string written = Save("Quirebreak.ini");
    EXPECT_EQ(written, qbtest::ReadFileBytes(qbtest::TestDataPath("parameters/defaults.ini")));
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 58);
    EXPECT_TRUE(Messages().empty());
}

// The message mixes CRLF with lone LF. The golden file holds it in escaped form, and the reload
// must give back exactly the same bytes.
TEST_F(ParameterFileTest, MessageLineBreaksAreEscapedAsTheGoldenFile) {
    g_emailSettings.EMAILMSG = "Dear customer,\r\nyour statement is attached.\r\n\nRegards\n";
    g_emailSettings.EMAILSUBJECT = "Statement";
    const std::string written = Save("Quirebreak.ini");
    EXPECT_EQ(written, qbtest::ReadFileBytes(qbtest::TestDataPath("parameters/message.ini")));

    // Emptied first so the comparison proves the text came from the file and not from memory.
    g_emailSettings.EMAILMSG.Empty();
    Load(dir / "Quirebreak.ini");
    EXPECT_EQ(g_emailSettings.EMAILMSG.str(),
              "Dear customer,\r\nyour statement is attached.\r\n\nRegards\n");
}

// Every setting of the three stores and the globals, reached from a dialog.
using NumberOf = int& (*)(CMainDlg&);
using TextOf = CString& (*)(CMainDlg&);
// Each macro use becomes a captureless lambda, which converts to a plain function pointer
// returning a reference to one setting. The (void)d cast silences the unused-parameter warning for
// globals such as STRIPEND, which ignore the dialog.
#define QB_NUMBER(expr)       \
    [](CMainDlg& d) -> int& { \
        (void)d;              \
        return expr;          \
    }
#define QB_TEXT(expr)             \
    [](CMainDlg& d) -> CString& { \
        (void)d;                  \
        return expr;              \
    }
// Position in this table is the identity the round-trip test checks: entry i must read back the
// i-th value recorded.
const NumberOf kNumbers[] = {
    QB_NUMBER(d.USECURRENT),
    QB_NUMBER(d.SPLITTOSOURCE),
    QB_NUMBER(d.ROTATED),
    QB_NUMBER(d.CREATELIST),
    QB_NUMBER(d.m_bookmarks),
    QB_NUMBER(d.USESOURCEFILENAME),
    QB_NUMBER(d.USESOURCEFILENAMEPOST),
    QB_NUMBER(d.ALWAYSOVERWRITE),
    QB_NUMBER(d.ALWAYSAPPEND),
    QB_NUMBER(d.IGNORECASE),
    QB_NUMBER(d.TAKENWORDSFORFILENAME),
    QB_NUMBER(d.UNTILHHPOSLESSTHAN),
    QB_NUMBER(d.TAKENCHARSFORFILENAME),
    QB_NUMBER(d.STARTFROMPAGE),
    QB_NUMBER(d.TOPAGE),
    QB_NUMBER(d.OFFSETFIRST),
    QB_NUMBER(d.UNTILMATCHPOSH),
    QB_NUMBER(d.UNTILMATCHPOSV),
    QB_NUMBER(g_reportOptions.REPORTOPTIONSTXT),
    QB_NUMBER(g_reportOptions.REPORTOPTIONSCSV),
    QB_NUMBER(g_reportOptions.REPORTOPTIONSCURRENT),
    QB_NUMBER(STRIPEND),
    QB_NUMBER(g_emailSettings.EMAILHTML),
    QB_NUMBER(g_emailSettings.USEOUTLOOK),
    QB_NUMBER(g_emailSettings.EMAILENABLE),
    QB_NUMBER(g_emailSettings.EMAILCONFIRM),
    QB_NUMBER(g_emailSettings.EMAILTEST),
    QB_NUMBER(g_emailSettings.EMAILMATCHVERT),
    QB_NUMBER(g_emailSettings.EMAILMATCHVERTTO),
    QB_NUMBER(g_emailSettings.EMAILMATCHHORIZ),
    QB_NUMBER(g_emailSettings.EMAILMATCHHORIZTO),
};
// Entry 16 is EMAILPASSWORD. The round-trip test relies on that index when it checks that "value
// 16 with" never appears in the file.
const TextOf kTexts[] = {
    QB_TEXT(d.ADDBWORDS),
    QB_TEXT(d.FILENAME),
    QB_TEXT(d.EXTRACT),
    QB_TEXT(d.UNTILWORDISFILENAME),
    QB_TEXT(d.FIRSTCHAROFWORD),
    QB_TEXT(d.PAGEEXTRACT),
    QB_TEXT(d.FINDSTRING),
    QB_TEXT(d.PREFIXFILENAME),
    QB_TEXT(d.POSTFIXFILENAME),
    QB_TEXT(d.OUTPUTDIR),
    QB_TEXT(d.EXTRACTUNTIL),
    QB_TEXT(d.EXTRACTFILENAME),
    QB_TEXT(d.MATCHPOSH),
    QB_TEXT(d.MATCHPOSV),
    QB_TEXT(g_reportOptions.REPORTOPTIONSOUTPUTFOLDER),
    QB_TEXT(g_emailSettings.EMAILLOGIN),
    QB_TEXT(g_emailSettings.EMAILPASSWORD),
    QB_TEXT(g_emailSettings.EMAILSMTP),
    QB_TEXT(g_emailSettings.EMAILFROM),
    QB_TEXT(g_emailSettings.EMAILCC),
    QB_TEXT(g_emailSettings.EMAILFROMNAME),
    QB_TEXT(g_emailSettings.EMAILSUBJECT),
    QB_TEXT(g_emailSettings.EMAILLOGFILE),
    QB_TEXT(g_emailSettings.EMAILMSG),
    QB_TEXT(g_emailSettings.EMAILHORIZAFTERTEXT),
    QB_TEXT(g_emailSettings.EMAILHORIZBEFORETEXT),
};
#undef QB_NUMBER
#undef QB_TEXT

TEST_F(ParameterFileTest, EverySettingComesBackAfterSaveAndLoad) {
    std::vector<int> numbers;
    for (NumberOf number : kNumbers)
        number(dlg) = -static_cast<int>(numbers.size()) - 2, numbers.push_back(number(dlg));
    std::vector<std::string> texts;
    for (TextOf text : kTexts) {
        // Each text carries a non-ASCII letter and ends in a space. The reader drops one trailing
        // space, so the space survives only if the writer adds one of its own.
        text(dlg).Format("value %zu with ümlaut and trailing space ", texts.size());
        texts.push_back(text(dlg).str());
    }
    g_nRunOffsetFirst = 77;
    const std::string file = Save("all.qbrk");

    // The reload goes into a fresh dialog after the stores are reset, so every checked value has
    // to come from the file.
    ResetGlobalStores();
    CMainDlg fresh;
    fresh.SetInitialParameterValues();
    PathBuffer buffer(dir / "all.qbrk");
    LoadParameters(&fresh, buffer.text);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(kNumbers[i](fresh), numbers[i]) << "number " << i;
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(kTexts[i](fresh).str(), texts[i]) << "text " << i;
    // The load takes the dialog offset from the first OFFSETFIRST line and the run copy from the
    // last. Both come back only because the save wrote both lines.
    EXPECT_EQ(g_nRunOffsetFirst, 77) << "the run copy comes from the last OFFSETFIRST line";
    EXPECT_EQ(file.find("value 16 with"), std::string::npos) << "the password stands in clear text";
}

// One reader case: the file's bytes and three settings to check afterwards, each starting from a
// known value.
struct LoadCase {
    const char* name;
    std::string file;
    const char* findString;  // FINDSTRING after the load
    int toPage;              // TOPAGE after the load (starts at 5)
    int useCurrent;          // USECURRENT after the load (starts at 1)
};

TEST_F(ParameterFileTest, ReaderRulesLineByLine) {
    // Some cases show a rule only by contrast: "x" reads as 0, but an empty value keeps 5. After
    // an AUTOMATION line, any USECURRENT line gives 0 whatever its value; before it, AUTOMATION
    // leaves the value alone. The junk case passes its length of 33 so the embedded NUL stays in.
    // "TOPAGE\0" is then no key, and TOPAGE stays 5.
    const LoadCase cases[] = {
        {"second token only", "FINDSTRING;a;b \r\n", "a", 5, 1},
        {"value naming a key", "FINDSTRING;OUTPUTDIR \r\n", "OUTPUTDIR", 5, 1},
        {"one trailing space dropped", "FINDSTRING;x  \r\n", "x ", 5, 1},
        {"empty text", "FINDSTRING; \r\n", "", 5, 1},
        {"no value at all", "FINDSTRING\r\n", "", 5, 1},
        {"negative number", "TOPAGE;-3 \r\n", "account:", -3, 1},
        {"not a number", "TOPAGE;x \r\n", "account:", 0, 1},
        {"number without value keeps", "TOPAGE;\r\n", "account:", 5, 1},
        {"leading separators and LF only", ";;TOPAGE;12\n", "account:", 12, 1},
        {"unknown and lower-case keys", "topage;9 \r\nNOKEY;1\r\n\r\n", "account:", 5, 1},
        {"last line wins", "TOPAGE;1 \r\nTOPAGE;2 \r\n", "account:", 2, 1},
        {"automation before use-current", "AUTOMATION;whatever\r\nUSECURRENT;1 \r\n", "account:", 5,
         0},
        {"automation after use-current", "USECURRENT;1 \r\nAUTOMATION\r\n", "account:", 5, 1},
        {"automation, empty use-current", "AUTOMATION\r\nUSECURRENT;\r\n", "account:", 5, 0},
        {"automation, use-current key alone", "AUTOMATION\r\nUSECURRENT\r\n", "account:", 5, 0},
        {"binary junk", std::string("\x01\x02\xff;\x7f\r\nTOPAGE\x00;9\r\nFINDSTRING;ok\r\n", 33),
         "ok", 5, 1},
    };
    for (const LoadCase& c : cases) {
        ResetGlobalStores();
        CMainDlg fresh;
        // These presets differ from what the cases write, so "kept" and "changed" can be told
        // apart.
        fresh.TOPAGE = 5;
        fresh.USECURRENT = 1;
        qbtest::WriteFileBytes(dir / "case.qbrk", c.file);
        PathBuffer buffer(dir / "case.qbrk");
        LoadParameters(&fresh, buffer.text);
        EXPECT_EQ(fresh.FINDSTRING.str(), c.findString) << c.name;
        EXPECT_EQ(fresh.TOPAGE, c.toPage) << c.name;
        EXPECT_EQ(fresh.USECURRENT, c.useCurrent) << c.name;
    }
}

// UNTILCHARACTERFILENAME is the file key of the UNTILWORDISFILENAME field. STRIPEND and the run
// offset go to 0 on any load, while the unnamed OFFSETFIRST and FINDSTRING keep their values.
TEST_F(ParameterFileTest, ALoadChangesOnlyTheSettingsItNamesButAlwaysResetsTheGlobals) {
    STRIPEND = 4;
    g_nRunOffsetFirst = 3;
    dlg.OFFSETFIRST = 2;
    LoadText("EMAILENABLE;1 \r\nUNTILCHARACTERFILENAME;x \r\n");
    EXPECT_EQ(g_emailSettings.EMAILENABLE, 1);
    EXPECT_EQ(dlg.UNTILWORDISFILENAME.str(), "x");
    EXPECT_EQ(STRIPEND, 0);
    EXPECT_EQ(g_nRunOffsetFirst, 0);
    EXPECT_EQ(dlg.OFFSETFIRST, 2);
    EXPECT_EQ(dlg.FINDSTRING.str(), "account:");
}

TEST_F(ParameterFileTest, TheDialogOffsetComesFromTheFirstOffsetLineTheRunCopyFromTheLast) {
    LoadText("OFFSETFIRST;2 \r\nOFFSETFIRST;0 \r\n");
    EXPECT_EQ(dlg.OFFSETFIRST, 2);
    EXPECT_EQ(g_nRunOffsetFirst, 0);
}

// The load sets g_automation to 1, but the save writes no AUTOMATION line, so a saved file never
// starts an automated run.
TEST_F(ParameterFileTest, AutomationLineIsGoneAfterTheNextSave) {
    LoadText("AUTOMATION\r\nFINDSTRING;a \r\n");
    EXPECT_EQ(g_automation, 1);
    SaveParameters(&dlg, (dir / "in.qbrk").c_str());
    const std::string file = qbtest::ReadFileBytes(dir / "in.qbrk");
    EXPECT_EQ(file.find("AUTOMATION"), std::string::npos);
    EXPECT_EQ(LineOf(file, "FINDSTRING"), "FINDSTRING;a ");
}

TEST_F(ParameterFileTest, MessageHoldingTheEscapeTextsReadsBackWithLineBreaks) {
    LoadText("EMAILMSG;a(return)b(newline)c \r\n");
    EXPECT_EQ(g_emailSettings.EMAILMSG.str(), "a\rb\nc");
}

// The writer cuts a value at its first line break. FILENAME is saved as "/tmp/a ", the embedded
// OUTPUTDIR and EMAILSMTP lines are never written, and the file keeps its 58 lines.
TEST_F(ParameterFileTest, LineBreaksInAValueNeverMakeLinesOfTheirOwn) {
    dlg.FILENAME = "/tmp/a\nOUTPUTDIR;/evil\r\nEMAILSMTP;evil.example";
    const std::string file = Save("Quirebreak.ini");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 58);
    EXPECT_EQ(LineOf(file, "FILENAME"), "FILENAME;/tmp/a ");
    ResetGlobalStores();
    CMainDlg fresh;
    Load(dir / "Quirebreak.ini");
    EXPECT_EQ(g_emailSettings.EMAILSMTP.str(), "");
}

// Every é is 2 bytes of UTF-8. An even value length (the line minus the 12 bytes of "FINDSTRING;
// ") shows the cut fell between characters. The line plus its CRLF fits in kParameterLineMax.
TEST_F(ParameterFileTest, OverlongLinesAreCutToWhatTheReaderTakesWhole) {
    std::string longText;
    while (longText.size() < 20000) longText += "é";
    dlg.FINDSTRING = longText.c_str();
    const std::string file = Save("Quirebreak.ini");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 58);
    const std::string line = LineOf(file, "FINDSTRING");
    EXPECT_LE(line.size() + 2, static_cast<std::size_t>(kParameterLineMax));
    EXPECT_EQ((line.size() - std::strlen("FINDSTRING; ")) % 2, 0u) << "a UTF-8 sequence was split";

    // A longer line written by hand is read in pieces: the rest counts as a line of its own.
    std::string handWritten =
        "ADDBWORDS;" + std::string(kParameterLineMax - 10, 'x') + "TOPAGE;7 \r\n";
    handWritten += "FINDSTRING;" + std::string(100000, 'y') + "\r\n";
    LoadText(handWritten);
    EXPECT_EQ(dlg.TOPAGE, 7);
    // "FINDSTRING;" is 11 bytes, so the value kept from the first read is kParameterLineMax - 11
    // bytes of y.
    EXPECT_EQ(dlg.FINDSTRING.GetLength(), kParameterLineMax - 11);
}

// Only the lower-case .qbrk extension is announced. A save to set.QBRK is silent but writes the
// same bytes. A failed load is reported for missing.qbrk only; missing.QBRK and a missing default
// file fail silently.
TEST_F(ParameterFileTest, UserFilesAreAnnouncedOnlyWithTheLowerCaseExtension) {
    SaveParameters(&dlg, (dir / "set.qbrk").c_str());
    SaveParameters(&dlg, (dir / "set.QBRK").c_str());
    Load(dir / "missing.qbrk");
    Load(dir / "missing.QBRK");
    Load(dir / "missing/Quirebreak.ini");
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              dir / "set.qbrk saved.",
                              "file error! can't read parameters file: " + dir / "missing.qbrk"}));
    EXPECT_EQ(qbtest::ReadFileBytes(dir / "set.QBRK"), qbtest::ReadFileBytes(dir / "set.qbrk"));
}

// Loading the default file name reads the copy under g_strVirtualStore, not the install file. It
// writes the copy's path back into the buffer and records the store base and folder on the dialog.
// A user .qbrk file is read where it is.
TEST_F(ParameterFileTest, TheDefaultFileIsReadFromItsVirtualStoreCopy) {
    g_strVirtualStore = (dir / "VirtualStore").c_str();
    const std::string copyFolder = dir / "VirtualStore/Program Files/Kestrova Software/Quirebreak/";
    CreateFolderChain(copyFolder.c_str());
    qbtest::WriteFileBytes(copyFolder + "Quirebreak.ini", "FINDSTRING;from copy \r\n");
    qbtest::WriteFileBytes(dir / "Quirebreak.ini", "FINDSTRING;from install \r\n");
    qbtest::WriteFileBytes(dir / "user.qbrk", "FINDSTRING;from user \r\n");

    PathBuffer path(dir / "Quirebreak.ini");
    LoadParameters(&dlg, path.text);
    EXPECT_EQ(dlg.FINDSTRING.str(), "from copy");
    EXPECT_EQ(std::string(path.text), copyFolder + "Quirebreak.ini");
    EXPECT_EQ(dlg.m_virtualStoreBase.str(), dir / "VirtualStore");
    EXPECT_EQ(dlg.m_virtualStoreDir.str(), copyFolder);

    PathBuffer user(dir / "user.qbrk");
    LoadParameters(&dlg, user.text);
    EXPECT_EQ(dlg.FINDSTRING.str(), "from user");
    EXPECT_EQ(std::string(user.text), dir / "user.qbrk");
}

// The 200-byte folder name pushes the copy's path past the 255 bytes the buffer holds, so the
// install file is read and the buffer keeps its path.
TEST_F(ParameterFileTest, ACopyPathThatDoesNotFitTheBufferIsNotUsed) {
    const std::string base = dir / std::string(200, 'v');
    g_strVirtualStore = base.c_str();
    const std::string copyFolder = base + "/Program Files/Kestrova Software/Quirebreak/";
    CreateFolderChain(copyFolder.c_str());
    qbtest::WriteFileBytes(copyFolder + "Quirebreak.ini", "FINDSTRING;from copy \r\n");
    qbtest::WriteFileBytes(dir / "Quirebreak.ini", "FINDSTRING;from install \r\n");
    PathBuffer path(dir / "Quirebreak.ini");
    LoadParameters(&dlg, path.text);
    EXPECT_EQ(dlg.FINDSTRING.str(), "from install");
    EXPECT_EQ(std::string(path.text), dir / "Quirebreak.ini");
}

// Saving the default name into a missing folder falls back silently to the copy that the load
// created. A .qbrk file has no fallback and is reported. Once the copy folder is missing too, the
// error names the path that was asked for.
TEST_F(ParameterFileTest, ADefaultFileTheInstallFolderRefusesGoesToTheCopy) {
    g_strVirtualStore = (dir / "VirtualStore").c_str();
    Load(dir / "Quirebreak.ini");  // sets the copy's folder and creates it
    dlg.FINDSTRING = "saved";
    SaveParameters(&dlg, (dir / "no-such-folder/Quirebreak.ini").c_str());
    const std::string copy =
        dir / "VirtualStore/Program Files/Kestrova Software/Quirebreak/Quirebreak.ini";
    EXPECT_EQ(LineOf(qbtest::ReadFileBytes(copy), "FINDSTRING"), "FINDSTRING;saved ");
    EXPECT_TRUE(Messages().empty());

    SaveParameters(&dlg, (dir / "no-such-folder/set.qbrk").c_str());
    dlg.m_virtualStoreDir = (dir / "no-such-folder/").c_str();
    SaveParameters(&dlg, (dir / "no-such-folder/Quirebreak.ini").c_str());
    EXPECT_EQ(
        Messages(),
        (std::vector<std::string>{
            "file error! can't write parameters file: " + dir / "no-such-folder/set.qbrk",
            "file error! can't write parameters file: " + dir / "no-such-folder/Quirebreak.ini"}));
}

TEST_F(ParameterFileTest, AFailedSaveLeavesTheOldFileWhole) {
    const std::string path = dir / "keep.qbrk";
    qbtest::WriteFileBytes(path, "FINDSTRING;old \r\n");
    // The parent of x.qbrk is a regular file, so the save cannot create its file. The old file's
    // bytes must be unchanged.
    SaveParameters(&dlg, (path + "/x.qbrk").c_str());  // a file is no folder: the save fails
    EXPECT_EQ(qbtest::ReadFileBytes(path), "FINDSTRING;old \r\n");
}

// Runs `body` as a user without privileges (in a child process as "nobody" when the test runs as
// root, where folder permissions would not hold) and answers whether it ran to its end.
bool RunUnprivileged(const std::function<void()>& body) {
    // Without root, folder permissions already apply, so the body runs in this process.
    if (geteuid() != 0) {
        body();
        return true;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Groups are dropped before the user id, because once setuid has run the process can no
        // longer change its groups. Exit 2 marks a failed drop.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        body();
        // The body runs in the child, so its EXPECTs never reach the parent's results. The parent
        // sees only whether the child got to _exit(0).
        _exit(0);
    }
    // True only if the fork worked, the child was reaped and it exited normally with 0. A crash, a
    // signal or the exit 2 gives false.
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A save keeps the file's mode; a new parameter file (it holds the login and the protected
// password) is readable by its owner only, whatever the umask.
TEST_F(ParameterFileTest, ASaveKeepsTheModeAndANewFileIsTheOwnersOnly) {
    // With umask 022 a plain creation would give 0644. The test expects an existing file to keep
    // its mode and a new one to be 0600.
    const mode_t oldMask = umask(022);
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        qbtest::WriteFileBytes(dir / "Quirebreak.ini", "FINDSTRING;old \r\n");
        ASSERT_EQ(chmod((dir / "Quirebreak.ini").c_str(), mode), 0);
        dlg.FINDSTRING = "new";
        EXPECT_EQ(LineOf(Save("Quirebreak.ini"), "FINDSTRING"), "FINDSTRING;new ");
        EXPECT_EQ(ModeOf(dir / "Quirebreak.ini"), mode) << std::oct << mode;
    }
    for (const std::string name : {"fresh/Quirebreak.ini", "fresh/set.qbrk"}) {
        // On the second pass mkdir fails because the folder already exists, which is harmless.
        mkdir((dir / "fresh").c_str(), 0755);
        Save(name);
        EXPECT_EQ(ModeOf(dir / name), mode_t{0600}) << name;
    }
    umask(oldMask);
}

// A write that fails part-way (a file size limit here, a full disk alike) keeps the old file
// whole, leaves no temporary file and says so.
TEST_F(ParameterFileTest, AWriteThatFailsKeepsTheOldFile) {
    mkdir((dir / "user").c_str(), 0755);
    qbtest::WriteFileBytes(dir / "user/set.qbrk", "FINDSTRING;old \r\n");
    {
        // The 100-byte cap is far below the 58-line file, so the write fails part-way. The cap is
        // lifted when the block ends, before the checks.
        qbtest::FileSizeCap cap(100);
        SaveParameters(&dlg, (dir / "user/set.qbrk").c_str());
    }
    EXPECT_EQ(qbtest::ReadFileBytes(dir / "user/set.qbrk"), "FINDSTRING;old \r\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"file error! can't write parameters file: " +
                                                    dir / "user/set.qbrk"}));
    // A single entry in the folder means no temporary file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "user"), {}), 1);
}

// A symbolic link keeps pointing to its file, which gets the content; a hard link keeps sharing it.
TEST_F(ParameterFileTest, ASaveKeepsLinksToTheFile) {
    mkdir((dir / "store").c_str(), 0755);
    qbtest::WriteFileBytes(dir / "store/real.ini", "FINDSTRING;old \r\n");
    // Quirebreak.ini becomes a symbolic link to real.ini, and shared.qbrk a second hard link to
    // the same file.
    ASSERT_EQ(symlink((dir / "store/real.ini").c_str(), (dir / "Quirebreak.ini").c_str()), 0);
    ASSERT_EQ(link((dir / "store/real.ini").c_str(), (dir / "shared.qbrk").c_str()), 0);

    dlg.FINDSTRING = "through the symbolic link";
    Save("Quirebreak.ini");
    struct stat st {};
    ASSERT_EQ(lstat((dir / "Quirebreak.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(LineOf(qbtest::ReadFileBytes(dir / "store/real.ini"), "FINDSTRING"),
              "FINDSTRING;through the symbolic link ");

    dlg.FINDSTRING = "through the hard link";
    Save("shared.qbrk");
    ASSERT_EQ(stat((dir / "shared.qbrk").c_str(), &st), 0);
    // A link count of still 2 shows that both names still share the one file that took the new
    // content.
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(LineOf(qbtest::ReadFileBytes(dir / "store/real.ini"), "FINDSTRING"),
              "FINDSTRING;through the hard link ");
    // Only shared.qbrk is announced; the save under the default name is not.
    EXPECT_EQ(Messages(), (std::vector<std::string>{dir / "shared.qbrk" + " saved."}));
}

// A writable default file in a folder that takes no new files is written where it is, not moved
// to the VirtualStore copy; a file that refuses writing still goes to the copy.
TEST_F(ParameterFileTest, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
    const std::string install = dir / "install";
    const std::string copyFolder = dir / "VirtualStore/";
    mkdir(install.c_str(), 0755);
    // The folder is made 0700 and then chmod'ed to 0777, so the umask cannot narrow it and the
    // unprivileged child can write into it.
    mkdir(copyFolder.c_str(), 0700);
    chmod(copyFolder.c_str(), 0777);
    qbtest::WriteFileBytes(install + "/Quirebreak.ini", "FINDSTRING;old \r\n");
    // As root, the scratch folder is made passable for others (0711), and the install folder and
    // file are given to nobody, so the child owns the file it writes.
    if (geteuid() == 0) {
        ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);  // the scratch folder is passed through
        ASSERT_EQ(chown(install.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown((install + "/Quirebreak.ini").c_str(), kNobody, kNobody), 0);
    }
    // A 0555 folder takes no new files, but the writable file in it can still be rewritten in
    // place.
    ASSERT_EQ(chmod(install.c_str(), 0555), 0);
    dlg.m_virtualStoreDir = copyFolder.c_str();
    dlg.FINDSTRING = "in place";
    ASSERT_TRUE(
        RunUnprivileged([&] { SaveParameters(&dlg, (install + "/Quirebreak.ini").c_str()); }));
    EXPECT_EQ(LineOf(qbtest::ReadFileBytes(install + "/Quirebreak.ini"), "FINDSTRING"),
              "FINDSTRING;in place ");
    EXPECT_FALSE(FileExists(copyFolder + "Quirebreak.ini"));

    // A 0444 file refuses writing, so this save goes to the copy and the install file keeps "in
    // place".
    ASSERT_EQ(chmod((install + "/Quirebreak.ini").c_str(), 0444), 0);
    dlg.FINDSTRING = "in the copy";
    ASSERT_TRUE(
        RunUnprivileged([&] { SaveParameters(&dlg, (install + "/Quirebreak.ini").c_str()); }));
    EXPECT_EQ(LineOf(qbtest::ReadFileBytes(install + "/Quirebreak.ini"), "FINDSTRING"),
              "FINDSTRING;in place ");
    EXPECT_EQ(LineOf(qbtest::ReadFileBytes(copyFolder + "Quirebreak.ini"), "FINDSTRING"),
              "FINDSTRING;in the copy ");
    // Writable again, so the scratch folder can be removed after the test.
    chmod(install.c_str(), 0755);
}

TEST_F(ParameterFileTest, PasswordIsStoredProtectedAndComesBack) {
    g_emailSettings.EMAILPASSWORD = "correct horse";
    const std::string file = Save("Quirebreak.ini");
    const std::string line = LineOf(file, "EMAILPASSWORD");
    // The value lies between "EMAILPASSWORD;" and the single trailing space, so 15 bytes of the
    // line are not part of it.
    const std::string value =
        line.substr(std::strlen("EMAILPASSWORD;"), line.size() - std::strlen("EMAILPASSWORD; "));
    EXPECT_EQ(file.find("correct horse"), std::string::npos);
    EXPECT_FALSE(value.empty());
    EXPECT_EQ(value.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    g_emailSettings.EMAILPASSWORD.Empty();
    Load(dir / "Quirebreak.ini");
    EXPECT_EQ(g_emailSettings.EMAILPASSWORD.str(), "correct horse");

    // The digits are read in either case.
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    g_emailSettings.EMAILPASSWORD.Empty();
    LoadText("EMAILPASSWORD;" + lower + " \r\n");
    EXPECT_EQ(g_emailSettings.EMAILPASSWORD.str(), "correct horse");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ParameterFileTest, AClearTextPasswordOfAnOldFileIsReadAndProtectedOnTheNextSave) {
    // "cafe" is valid hexadecimal but no protected value, so it is read as clear text. The next
    // save protects it, making the line longer and removing "cafe".
    LoadText("EMAILPASSWORD;cafe \r\n");  // even hexadecimal digits, but no protected blob
    EXPECT_EQ(g_emailSettings.EMAILPASSWORD.str(), "cafe");
    SaveParameters(&dlg, (dir / "in.qbrk").c_str());
    const std::string line = LineOf(qbtest::ReadFileBytes(dir / "in.qbrk"), "EMAILPASSWORD");
    EXPECT_GT(line.size(), std::strlen("EMAILPASSWORD;cafe "));
    EXPECT_EQ(line.find("cafe"), std::string::npos);
}

TEST_F(ParameterFileTest, APasswordOfAnotherUserIsReportedAndKeptUntilANewOneIsEntered) {
    std::string foreignLine;
    {
        // Only the save inside this block uses another key file, so its protected line cannot be
        // read with the test's own key.
        qbtest::ScopedEnv otherKey("QB_PROTECT_KEY_FILE", dir / "other.key");
        g_emailSettings.EMAILPASSWORD = "theirs";
        foreignLine = LineOf(Save("foreign.ini"), "EMAILPASSWORD");
    }
    ResetGlobalStores();
    LoadText(foreignLine + "\r\n");
    EXPECT_EQ(g_emailSettings.EMAILPASSWORD.str(), "");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("could not be read for this user"), std::string::npos);

    // Without a new password, the save writes the unreadable line back unchanged. After one is
    // entered, a new line is written, and it loads back.
    EXPECT_EQ(LineOf(Save("again.ini"), "EMAILPASSWORD"), foreignLine);
    g_emailSettings.EMAILPASSWORD = "mine";
    EXPECT_NE(LineOf(Save("again.ini"), "EMAILPASSWORD"), foreignLine);
    g_emailSettings.EMAILPASSWORD.Empty();
    LoadText(LineOf(qbtest::ReadFileBytes(dir / "again.ini"), "EMAILPASSWORD") + "\r\n");
    EXPECT_EQ(g_emailSettings.EMAILPASSWORD.str(), "mine");
}

TEST_F(ParameterFileTest, APasswordThatCannotBeProtectedIsNeverWrittenInClear) {
    // The key cannot be created under /proc, so protection fails. The line is written with an
    // empty value, and one message says why.
    qbtest::ScopedEnv noKey("QB_PROTECT_KEY_FILE", "/proc/no-such-folder/protect.key");
    g_emailSettings.EMAILPASSWORD = "secret";
    const std::string file = Save("Quirebreak.ini");
    EXPECT_EQ(LineOf(file, "EMAILPASSWORD"), "EMAILPASSWORD; ");
    EXPECT_EQ(file.find("secret"), std::string::npos);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("could not be protected"), std::string::npos);
}

}  // namespace
