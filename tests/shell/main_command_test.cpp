// The main command in-process: the install folder and default file from the App Paths value
// (the Windows examples as written and their POSIX twins), the missing-key message box, the
// VirtualStore base over two main commands, commands during a run, and the notification flags.
#include "shell/main_command.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <cstring>
#include <string>

#include "dialogs/main_dlg.h"
#include "engine/folders.h"
#include "engine/run_state.h"
#include "host_fixture.h"
#include "registry_fixture.h"
#include "shell/install_paths.h"
#include "shell/plugin_init.h"
#include "shell/run_guard.h"
#include "win/message_box.h"
#include "win/path_style.h"
#include "win/ui_automation.h"

namespace qbtest {
namespace {

using win::paths::PathStyle;
using win::paths::ScopedStyle;

// Resets the shell globals both before and after each test, so a dialog or path left by one test
// cannot leak into the next. The base fixture is set up first and torn down last.
class MainCommandTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        ResetShellState();
    }
    void TearDown() override {
        ResetShellState();
        HostTest::TearDown();
    }
    static void ResetShellState() {
        CloseMainDialog();
        g_szDefaultIni[0] = '\0';
        g_szInstallDir.Empty();
        g_strVirtualStore.Empty();
        g_docOpened = 0;
        g_fileReady = 0;
    }
    // Copies at most size minus one bytes and never writes the buffer's last byte, which keeps it
    // free for the terminator; a shorter path is padded with zeros.
    static void SetDefaultIni(const char* path) {
        std::strncpy(g_szDefaultIni, path, sizeof g_szDefaultIni - 1);
    }

    // Built with each test, so every test writes to its own registry file with the registry
    // defaults turned off.
    TestRegistry registry_;
};

struct AppPathCase {
    PathStyle style;
    std::string value;
    std::string folder;
    std::string defaultIni;
};

TEST_F(MainCommandTest, TheAppPathsValueGivesTheInstallFolderAndTheDefaultFile) {
    // With "/Quirebreak.ini" (15 characters) added, the 240-character folder fills the 255
    // exactly. One more character, as in the next test, makes the value unusable.
    const std::string longFolder = "/" + std::string(239, 'q');  // with the file: 255 characters
    // A trailing "Quirebreak.api" is cut off at its separator only when the case matches.
    // "C:\X\quirebreak.api" stays whole and becomes the folder. With the name twice, the cut is at
    // the first occurrence, which gives "C:\A". In POSIX style a backslash is no separator, so
    // "C:\X\Quirebreak.api" stays whole and gets "/Quirebreak.ini" appended.
    const AppPathCase cases[] = {
        {PathStyle::Windows, "C:\\Program Files\\Kestrova Software\\Quirebreak\\Quirebreak.api",
         "C:\\Program Files\\Kestrova Software\\Quirebreak",
         "C:\\Program Files\\Kestrova Software\\Quirebreak\\Quirebreak.ini"},
        {PathStyle::Windows, "C:\\Tools\\Quirebreak", "C:\\Tools\\Quirebreak",
         "C:\\Tools\\Quirebreak\\Quirebreak.ini"},
        {PathStyle::Windows, "C:\\X\\quirebreak.api", "C:\\X\\quirebreak.api",
         "C:\\X\\quirebreak.api\\Quirebreak.ini"},
        {PathStyle::Windows, "C:\\A\\Quirebreak.api\\B\\Quirebreak.api", "C:\\A",
         "C:\\A\\Quirebreak.ini"},
        {PathStyle::Posix, "/opt/Kestrova Software/Quirebreak/Quirebreak.api",
         "/opt/Kestrova Software/Quirebreak", "/opt/Kestrova Software/Quirebreak/Quirebreak.ini"},
        {PathStyle::Posix, "/opt/tools/Quirebreak", "/opt/tools/Quirebreak",
         "/opt/tools/Quirebreak/Quirebreak.ini"},
        {PathStyle::Posix, "/x/quirebreak.api", "/x/quirebreak.api",
         "/x/quirebreak.api/Quirebreak.ini"},
        {PathStyle::Posix, "C:\\X\\Quirebreak.api", "C:\\X\\Quirebreak.api",
         "C:\\X\\Quirebreak.api/Quirebreak.ini"},
        {PathStyle::Posix, longFolder, longFolder, longFolder + "/Quirebreak.ini"},
    };
    for (const AppPathCase& c : cases) {
        SCOPED_TRACE(c.value);
        ScopedStyle style(c.style);
        registry_.SetAppPath(c.value);
        // Every value here is usable, so the read succeeds; the check after the loop confirms no
        // prompt was shown.
        EXPECT_TRUE(ReadInstallPaths());
        EXPECT_EQ(g_szInstallDir.str(), c.folder);
        EXPECT_STREQ(g_szDefaultIni, c.defaultIni.c_str());
    }
    EXPECT_TRUE(win::automation::RecordedPrompts().empty());
}

TEST_F(MainCommandTest, WithoutAUsableAppPathsValueTheRegistryMessageShowsAndThePathsStay) {
    struct Case {
        const char* what;
        void (*prepare)(TestRegistry&);  // on an empty registry
    };
    // "/" plus 240 characters is 241, and with "/Quirebreak.ini" that makes 256, one past the 255
    // the default file holds. 1101 characters is more than the 1023 bytes read.
    const Case cases[] = {
        {"no key", [](TestRegistry&) {}},
        {"a key without value", [](TestRegistry& r) { r.CreateEmptyAppPathsKey(); }},
        {"a folder too long for the default file's 255 characters",
         [](TestRegistry& r) { r.SetAppPath("/" + std::string(240, 'q')); }},
        {"a value longer than the 1023 bytes read",
         [](TestRegistry& r) { r.SetAppPath("/" + std::string(1100, 'q')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registry_.Clear();
        c.prepare(registry_);
        // Paths set beforehand must survive the failed read, which shows the read writes nothing
        // when it fails.
        g_szInstallDir = "/earlier";
        SetDefaultIni("/earlier/Quirebreak.ini");
        win::automation::ClearRecordedPrompts();

        OnMainCommand(nullptr);

        const auto& prompts = win::automation::RecordedPrompts();
        ASSERT_FALSE(prompts.empty());
        const win::automation::PromptRequest& box = prompts.front().request;
        EXPECT_EQ(box.kind, win::automation::PromptKind::MessageBox);
        // The box has no owner window and only an OK button.
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.text, "Can't find install path in registry - please reinstall");
        EXPECT_EQ(box.caption, "Install key not found in registry!");
        EXPECT_EQ(box.style, MB_OK);
        EXPECT_EQ(g_szInstallDir.str(), "/earlier");
        EXPECT_STREQ(g_szDefaultIni, "/earlier/Quirebreak.ini");
        EXPECT_NE(g_pMainDlg, nullptr) << "the dialog opens all the same";
    }
}

TEST_F(MainCommandTest, TheVirtualStoreBaseIsReadAfreshOnEveryMainCommand) {
    struct Case {
        PathStyle style;
        const char* first;   // "Local AppData" at the first main command (null: no value)
        const char* second;  // and at the second ("" : the value is empty)
        std::string firstBase;
        std::string secondBase;
    };
    // The base is the "Local AppData" value with a separator and "VirtualStore" appended, with no
    // trimming. A trailing separator is doubled, and an empty or absent value leaves only the
    // separator and "VirtualStore". The empty second value shows the earlier base is not kept.
    const Case cases[] = {
        {PathStyle::Windows, "C:\\Users\\u\\AppData\\Local", "C:\\Users\\u\\AppData\\Local",
         "C:\\Users\\u\\AppData\\Local\\VirtualStore",
         "C:\\Users\\u\\AppData\\Local\\VirtualStore"},
        {PathStyle::Windows, "C:\\Users\\u\\AppData\\Local\\", "",
         "C:\\Users\\u\\AppData\\Local\\\\VirtualStore", "\\VirtualStore"},
        {PathStyle::Windows, nullptr, nullptr, "\\VirtualStore", "\\VirtualStore"},
        {PathStyle::Posix, "/home/u/.local/share", "/home/v/.local/share",
         "/home/u/.local/share/VirtualStore", "/home/v/.local/share/VirtualStore"},
        {PathStyle::Posix, "/home/u/.local/share/", "", "/home/u/.local/share//VirtualStore",
         "/VirtualStore"},
        {PathStyle::Posix, nullptr, nullptr, "/VirtualStore", "/VirtualStore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstBase);
        ScopedStyle style(c.style);
        registry_.Clear();
        // The App Paths value lets the main command get past the install check. The Desktop entry
        // sits in the same key, and the expected bases show it is never picked up.
        registry_.SetAppPath("/opt/Quirebreak");
        registry_.SetShellFolder("Desktop", "/elsewhere");
        if (c.first) registry_.SetLocalAppData(c.first);
        OnMainCommand(nullptr);
        EXPECT_EQ(g_strVirtualStore.str(), c.firstBase);
        // A null second value leaves the registry as it was, so the second base equals the first.
        if (c.second) registry_.SetLocalAppData(c.second);
        OnMainCommand(nullptr);
        EXPECT_EQ(g_strVirtualStore.str(), c.secondBase);
    }
}

TEST_F(MainCommandTest, CommandsAndUnloadDuringARunLeaveTheRunningDialogAlone) {
    registry_.SetAppPath("/opt/first");
    OnMainCommand(nullptr);
    CMainDlg* running = g_pMainDlg;
    ASSERT_NE(running, nullptr);
    {
        // The guard marks a run in progress for its scope. A nested guard ending must not end the
        // outer run, as the next check shows.
        RunGuard run;
        registry_.SetAppPath("/opt/second");
        { RunGuard nested; }
        EXPECT_TRUE(RunInProgress()) << "the outer run still holds";
        // During a run the main command neither replaces the dialog nor rereads the registry, so
        // the install folder keeps the first value.
        OnMainCommand(nullptr);
        EXPECT_EQ(g_pMainDlg, running);
        EXPECT_EQ(g_szInstallDir.str(), "/opt/first") << "the registry is not read either";
        // Unload still answers 1 during a run but leaves the running dialog open.
        EXPECT_EQ(UnloadPlugin(), 1);
        EXPECT_EQ(g_pMainDlg, running);
    }
    EXPECT_FALSE(RunInProgress());
    // Once the outer guard is gone, the command rereads the registry and picks up "/opt/second".
    OnMainCommand(nullptr);
    EXPECT_EQ(g_szInstallDir.str(), "/opt/second");
    EXPECT_NE(g_pMainDlg, nullptr);
    // Outside a run, unload closes the dialog, so a second close finds nothing and still answers
    // 1.
    EXPECT_EQ(UnloadPlugin(), 1);
    EXPECT_EQ(g_pMainDlg, nullptr);
    EXPECT_EQ(CloseMainDialog(), 1) << "nothing to close";
}

TEST_F(MainCommandTest, TheTwoNotificationsSetTheirFlags) {
    int argc = 1;
    char name[] = "shell_tests";
    char* argv[] = {name, nullptr};
    // The application gives queued calls an event loop to be dispatched from, and InitPlugin
    // subscribes the two notification handlers.
    QCoreApplication application(argc, argv);
    ASSERT_EQ(InitPlugin(), 1);

    // The save notification sets only the file-ready flag and leaves the open flag at 0.
    host().notifications().FireDocDidSave(nullptr);
    EXPECT_EQ(g_fileReady, 1);
    EXPECT_EQ(g_docOpened, 0);

    int seenByPendingMessage = -1;
    // The queued call records the open flag only when pending events are processed during the open
    // notification. Its 0 shows that happens before the flag is set.
    QMetaObject::invokeMethod(
        &application, [&] { seenByPendingMessage = g_docOpened; }, Qt::QueuedConnection);
    host().notifications().FireDocDidOpen(nullptr);
    EXPECT_EQ(g_docOpened, 1);
    EXPECT_EQ(seenByPendingMessage, 0) << "pending messages are dispatched before the flag is set";
}

}  // namespace
}  // namespace qbtest
