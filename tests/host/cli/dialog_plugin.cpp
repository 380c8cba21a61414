// A plug-in for the command line's tests: it offers the main command under the product's name
// and opens a dialog on template 104 with the controls the command line drives ("&Load Setup",
// "Process", "Cancel", "View Current Page h,v", "Use current open PDF document", "Filename:").
// "&Load Setup" reads a script, one step a line ("STEP;argument"); "Process" runs it: notes,
// questions, message boxes, saves, shell opens, the e-mail list (133) and the status window
// (107) and another modal dialog (120), a file recorded for removal on a crash, and a crash. It
// reports what it sees through AVAlertNote, which the command line prints. Built with hidden
// visibility; exports only PlugInMain.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "acro/host_calls.h"
#include "acro/plugin_entry.h"
#include "afx/controls.h"
#include "afx/dialog_template.h"
#include "afx/file_dialog.h"
#include "afx/message_pump.h"
#include "afx/window_styles.h"
#include "afx/wnd.h"
#include "win/interrupted_files.h"
#include "win/message_box.h"
#include "win/registry.h"
#include "win/shell_execute.h"
#include "win/signal_stack.h"

namespace {

// Every script begins with this line, a setting of the parameter file.
constexpr const char* kScriptSetting = "FINDSTRING;script";

// memcpy reads a value at any byte offset of the host's record without alignment or aliasing
// trouble.
template <class T>
T ReadAt(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

// Writes the same way as ReadAt reads, at a byte offset.
template <class T>
void WriteAt(void* record, std::size_t offset, T value) {
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

ASExtension Self() { return acro::import::Extension(); }
// AVAlertNote is how the command line sees what the plug-in reports.
void Note(const std::string& text) { AVAlertNote(text.c_str()); }

// Recurses until the stack is gone (long before depth wraps); the frame's buffer and the use of
// the result keep the compiler from turning it into a loop.
[[gnu::noinline]] int OverflowTheStack(int depth) {
    // A negative depth returns at once.
    if (depth < 0) return 0;
    // volatile keeps the buffer in every frame, so each call uses at least a kilobyte of stack.
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return OverflowTheStack(depth + 1) + frame[0];
}

// Registered during static initialisation, before any dialog is created; buttons 1 and 2 are IDOK
// and IDCANCEL, so Process and Cancel reach OnOK and OnCancel.
const DialogTemplateRegistration kMainTemplate{[] {
    DialogTemplate t;
    t.id = 104;
    t.caption = "Quirebreak test";
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 300, t.cy = 120;
    t.controls = {
        MakeControl(1026, ControlKind::PushButton, "&Load Setup", 7, 7, 60, 14, WS_TABSTOP),
        MakeControl(1018, ControlKind::CheckBox, "Use current open PDF document", 7, 30, 150, 10,
                    WS_TABSTOP),
        MakeControl(-1, ControlKind::Static, "Filename:", 7, 48, 40, 8),
        MakeControl(1015, ControlKind::ComboBox, "", 50, 46, 200, 60, WS_TABSTOP),
        MakeControl(1030, ControlKind::PushButton, "View Current Page h,v", 7, 70, 90, 14,
                    WS_TABSTOP),
        MakeControl(1, ControlKind::PushButton, "Process", 180, 98, 50, 14,
                    WS_TABSTOP | BS_DEFPUSHBUTTON),
        MakeControl(2, ControlKind::PushButton, "Cancel", 240, 98, 50, 14, WS_TABSTOP)};
    return t;
}()};

// Only the list view and the two buttons the command line needs to press.
const DialogTemplateRegistration kMailTemplate{[] {
    DialogTemplate t;
    t.id = 133;
    t.caption = "Email List to Send";
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 200, t.cy = 60;
    t.controls = {
        MakeControl(1012, ControlKind::ListView, "", 7, 7, 186, 28),
        MakeControl(1, ControlKind::PushButton, "OK - Send", 20, 38, 60, 14, BS_DEFPUSHBUTTON),
        MakeControl(2, ControlKind::PushButton, "Cancel", 120, 38, 50, 14)};
    return t;
}()};

// The e-mail list with the columns of the real one and two rows.
class CMailListDlg : public CDialog {
  public:
    CMailListDlg() : CDialog(133) {}

  protected:
    // Calls the base first so the controls exist before the list at 1012 is filled; the second row
    // has no e-mail address on purpose, with a space in its file name.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        auto* list = static_cast<CListCtrl*>(GetDlgItem(1012));
        const char* headings[] = {"Email", "File", "Extract Page Start", "Extract Page End"};
        for (int column = 0; column < 4; ++column)
            list->InsertColumn(column, headings[column], 0, 100);
        const char* rows[][4] = {{"ann@example.org", "/out/a.pdf", "1", "2"},
                                 {"", "/out/b c.pdf", "3", "3"}};
        for (int row = 0; row < 2; ++row) {
            list->InsertItem(row, rows[row][0]);
            for (int column = 1; column < 4; ++column)
                list->SetItemText(row, column, rows[row][column]);
        }
        return TRUE;
    }
};

const DialogTemplateRegistration kOtherTemplate{[] {
    DialogTemplate t;
    t.id = 120;
    t.caption = "Some options";
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 150, t.cy = 40;
    t.controls = {MakeControl(1, ControlKind::PushButton, "OK", 20, 20, 50, 14, BS_DEFPUSHBUTTON),
                  MakeControl(2, ControlKind::PushButton, "Cancel", 80, 20, 50, 14)};
    return t;
}()};

const DialogTemplateRegistration kStatusTemplate{[] {
    DialogTemplate t;
    t.id = 107;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 232, t.cy = 95;
    t.controls = {MakeControl(1022, ControlKind::Static, "", 70, 7, 150, 24),
                  MakeControl(1020, ControlKind::Static, "", 70, 35, 30, 8),
                  MakeControl(1021, ControlKind::Static, "", 120, 35, 30, 8),
                  MakeControl(1051, ControlKind::Static, "", 7, 70, 218, 16)};
    return t;
}()};

// "\n" in a script argument stands for a line break.
std::string Unescape(std::string text) {
    // After a replacement the search resumes at the same place, which now holds "\r\n" and no
    // backslash, so "a\nb" written out in the script becomes "a", CR LF, "b".
    for (std::size_t at = 0; (at = text.find("\\n", at)) != std::string::npos;) {
        text.replace(at, 2, "\r\n");
    }
    return text;
}

class CScenarioDlg : public CDialog {
  public:
    // Created at once as a modeless window; OnMainCommand then shows it.
    CScenarioDlg() : CDialog(104) { Create(104); }

  protected:
    // Process runs the loaded steps and leaves the dialog open, so a script can be run more than
    // once.
    void OnOK() override { RunScript(); }
    void OnCancel() override {
        Note("cancelled");
        EndDialog(0);
    }

    // Loading replaces the steps already held; a cancelled file dialog keeps them.
    void OnLoadSetup() {
        char file[1024] = "";
        OPENFILENAMEA ofn;
        ofn.lpstrFilter = "Setup files (*.qbrk)\0*.qbrk\0\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
        if (!GetOpenFileNameA(&ofn)) return;
        steps_.clear();
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            // The setting that makes the viewer take the script for a parameter file.
            if (line.rfind(kScriptSetting, 0) == 0) continue;
            // Splits at the first ';' only, so an argument may itself hold ';'; a line with no ';'
            // becomes a step with an empty argument.
            std::size_t split = line.find(';');
            steps_.emplace_back(line.substr(0, split),
                                split == std::string::npos ? "" : Unescape(line.substr(split + 1)));
        }
        Note("loaded " + std::to_string(steps_.size()) + " steps");
    }

    // With no open document this answers with a message box only; otherwise it notes the 1-based
    // number of the page in view and opens a fixed text file through the shell.
    void OnViewPositions() {
        AVDoc view = AVAppGetActiveDoc();
        if (view == nullptr)
            return (void)MessageBoxA(nullptr, "Please open a file first!", "", MB_OK);
        Note("positions of page " +
             std::to_string(PDPageGetNumber(AVPageViewGetPage(AVDocGetPageView(view))) + 1));
        ShellExecuteA(nullptr, "open", "/tmp/page_positions.txt", nullptr, nullptr, 5);
    }

    DECLARE_MESSAGE_MAP()

  private:
    // Sets opened only when it opens the document itself, so callers close just what was opened
    // here and never the view the user has open.
    PDDoc Source(AVDoc& opened) {
        opened = nullptr;
        if (static_cast<CButton*>(GetDlgItem(1018))->GetCheck() != 0) {
            AVDoc view = AVAppGetActiveDoc();
            return view != nullptr ? AVDocGetPDDoc(view) : nullptr;
        }
        CString name;
        GetDlgItem(1015)->GetWindowText(name);
        // The path comes from the text of the Filename box.
        ASPathName path = ASFileSysCreatePathName(
            ASGetDefaultFileSys(), ASAtomFromString("Cstring"), name.GetString(), nullptr);
        opened = AVDocOpenFromFile(path, ASGetDefaultFileSys(), nullptr);
        ASFileSysReleasePath(ASGetDefaultFileSys(), path);
        return opened != nullptr ? AVDocGetPDDoc(opened) : nullptr;
    }

    // Copies every page of the source into a new document and saves it in full at the target; a
    // missing source is reported through a note instead.
    void Save(const std::string& target) {
        AVDoc opened = nullptr;
        PDDoc source = Source(opened);
        if (source == nullptr) return Note("Can't open source file");
        PDDoc copy = PDDocCreate();
        PDDocInsertPages(copy, PDBeforeFirstPage, source, 0, PDAllPages, 0, nullptr, nullptr,
                         nullptr, nullptr);
        ASPathName path = ASFileSysCreatePathName(
            ASGetDefaultFileSys(), ASAtomFromString("Cstring"), target.c_str(), nullptr);
        PDDocSave(copy, PDSaveFull, path, ASGetDefaultFileSys(), nullptr, nullptr);
        ASFileSysReleasePath(ASGetDefaultFileSys(), path);
        PDDocClose(copy);
        if (opened != nullptr) AVDocClose(opened, 1);
    }

    // Shows the status window with two page ranges in turn, 1 to 2 and then 3 to 4, for the given
    // file.
    void Progress(const std::string& file) {
        CDialog status(107);
        status.Create(107);
        status.ShowWindow(5);
        for (int first : {1, 3}) {
            status.GetDlgItem(1022)->SetWindowText(file.c_str());
            status.GetDlgItem(1020)->SetWindowText(std::to_string(first).c_str());
            status.GetDlgItem(1021)->SetWindowText(std::to_string(first + 1).c_str());
            // As the plug-in does between ranges: it pauses, then pumps. (A range shown for less
            // than the pump's full-pass interval may never reach the screen, nor the printer.)
            Sleep(50);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        status.DestroyWindow();
    }

    // Runs the steps in order; a step name that matches none of these is skipped without a note.
    void RunScript() {
        for (const auto& [step, argument] : steps_) {
            if (step == "NOTE") {
                Note(argument);
            } else if (step == "ASK") {
                // The note gives the number AVAlertConfirm returned, so the test sees how the
                // question was answered.
                Note("answer " + std::to_string(AVAlertConfirm(argument.c_str())));
            } else if (step == "BOX") {
                Note("box " + std::to_string(MessageBoxA(nullptr, argument.c_str(), "", MB_YESNO)));
            } else if (step == "SOURCE") {
                CString name;
                GetDlgItem(1015)->GetWindowText(name);
                AVDoc view = AVAppGetActiveDoc();
                Note("use current " +
                     std::to_string(static_cast<CButton*>(GetDlgItem(1018))->GetCheck()) +
                     ", filename " + name.GetString() + ", pages in view " +
                     std::to_string(view ? PDDocGetNumPages(AVDocGetPDDoc(view)) : -1));
            } else if (step == "SAVE") {
                Save(argument);
            } else if (step == "OPEN") {
                ShellExecuteA(nullptr, "open", argument.c_str(), nullptr, nullptr, 5);
            } else if (step == "MAILLIST") {
                CMailListDlg list;
                Note("mail list " + std::to_string(list.DoModal()));
            } else if (step == "MODAL") {
                CDialog other(120);
                Note("modal " + std::to_string(other.DoModal()));
            } else if (step == "CRASH") {
                // Any argument other than "abort", "stack" or "worker-stack" goes straight to
                // raising SIGSEGV.
                if (argument == "abort") std::abort();
                if (argument == "stack") Note("depth " + std::to_string(OverflowTheStack(1)));
                if (argument == "worker-stack") {
                    win::StartThread([] { std::printf("%d", OverflowTheStack(1)); }).join();
                }
                std::raise(SIGSEGV);
            } else if (step == "RECORD") {
                std::ofstream(argument) << "in progress";
                // Function-static, so the recorded file outlives the step and every RECORD step
                // goes to the same object, created at the first one.
                static win::interrupted::RecordedFile recorded;
                recorded.Record(argument);
            } else if (step == "PROGRESS") {
                Progress(argument);
            } else if (step == "INSTALL") {
                // Reads the first value under the App Paths key that registration writes, and
                // reports its data.
                HKEY key = nullptr;
                char name[1024], data[1024];
                DWORD nameSize = 1023, dataSize = 1023;
                bool found =
                    RegOpenKeyA(HKEY_LOCAL_MACHINE,
                                "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
                                "Paths\\Quirebreak.api",
                                &key) == ERROR_SUCCESS &&
                    RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(data), &dataSize) == ERROR_SUCCESS;
                if (key != nullptr) RegCloseKey(key);
                Note(found ? std::string("installed ") + data : "not installed");
            }
        }
    }

    // Each step as a pair of name and argument, in the order of the script's lines.
    std::vector<std::pair<std::string, std::string>> steps_;
};

// Only the two extra buttons need entries; Process and Cancel come through OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CScenarioDlg, CDialog)
ON_BN_CLICKED(1026, OnLoadSetup)
ON_BN_CLICKED(1030, OnViewPositions)
END_MESSAGE_MAP()

CScenarioDlg* g_dialog = nullptr;

// Deletes any earlier dialog first, so at most one is open; deleting the initial null does
// nothing.
void OnMainCommand(void*) {
    delete g_dialog;
    g_dialog = new CScenarioDlg;
    g_dialog->ShowWindow(5);
}

// The menu item is added only when an Extensions menu exists, and loading succeeds either way.
ASBool InitPlugin() {
    if (AVMenu menu = AVMenubarAcquireMenuByName(AVAppGetMenubar(), "Extensions")) {
        AVMenuItem item =
            AVMenuItemNew("&Quirebreak", "ADBE:Quirebreak", nullptr, 0, 0, 0, nullptr, Self());
        AVMenuItemSetExecuteProc(item, ASCallbackCreate(Self(), &OnMainCommand), nullptr);
        AVMenuAddMenuItem(menu, item, 9999);
        AVMenuRelease(menu);
    }
    return 1;
}

// Resets the pointer after deleting it, so a later command or unload does not delete the dialog
// twice.
ASBool UnloadPlugin() {
    delete g_dialog;
    g_dialog = nullptr;
    acro::import::Reset();
    return 1;
}

// Used for two callbacks in the handshake record that only need to report success.
ASBool AnswerOne() { return 1; }

// Refuses any handshake version but its own; otherwise it writes the plug-in's name and four
// callbacks at the record's byte offsets.
ASBool HandshakePlugin(ASUns32 version, void* record) {
    if (version != kHandshakeVersion) return 0;
    WriteAt<ASAtom>(record, 6, ASAtomFromString("TEST:Dialog"));
    WriteAt<ASCallback>(record, 8, ASCallbackCreate(Self(), &AnswerOne));
    WriteAt<ASCallback>(record, 16, ASCallbackCreate(Self(), &AnswerOne));
    WriteAt<ASCallback>(record, 24, ASCallbackCreate(Self(), &InitPlugin));
    WriteAt<ASCallback>(record, 32, ASCallbackCreate(Self(), &UnloadPlugin));
    return 1;
}

// Stores the core table first, because the lookups that follow use it; if any of the three tables
// is missing, setup fails.
ASBool SetupPlugin(ASUns32 version, void* record) {
    if (version != kHandshakeVersion) return 0;
    acro::import::SetCore(ReadAt<ASExtension>(record, 8), ReadAt<const CoreHFT*>(record, 16));
    for (const char* name : {kAcroSupportHFTName, kPDModelHFTName, kAcroViewHFTName}) {
        HFT table = ASExtensionMgrGetHFT(ASAtomFromString(name), 0x50000);
        if (table == nullptr) return 0;
        acro::import::SetTable(name, table, 0x50000);
    }
    WriteAt<ASCallback>(record, 24, ASCallbackCreate(Self(), &HandshakePlugin));
    return 1;
}

}  // namespace

// Answers the lower of the offered version and its own, and hands over SetupPlugin; SetupPlugin
// and HandshakePlugin accept only kHandshakeVersion itself.
extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(ASUns32 offeredVersion,
                                                                    ASUns32* answeredVersion,
                                                                    PISetupSDKProc* setup, void*) {
    *answeredVersion = offeredVersion < kHandshakeVersion ? offeredVersion : kHandshakeVersion;
    *setup = &SetupPlugin;
    return 1;
}
