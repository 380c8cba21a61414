/*
 * Builds and registers the main dialog's template, binds each split parameter member to its
 * control, and keeps enable states and the linked mode choices consistent. OnInitDialog resets the
 * run state, applies the initial values and loads the default parameter file. RefreshAfterLoad
 * then pushes the members to the controls and runs both mode handlers and both check rules. Each
 * mode handler reads the controls into the members, adjusts members and enable states, and writes
 * them back, so the filename mode and the page extract mode can rewrite each other. During a run
 * OnCmdMsg drops every command except Help.
 */
#include "dialogs/main_dlg.h"

#include <cstring>

#include "acro/host_calls.h"
#include "engine/modes.h"
#include "engine/parameter_file.h"
#include "engine/run_state.h"
#include "engine/text_util.h"
#include "engine/version.h"
#include "shell/install_paths.h"
#include "shell/run_guard.h"
#include "win/path_style.h"
#include "win/user_folders.h"

namespace {

constexpr int kHelpButton = 1049;

// Copies a fixed list of mode names into the item vector that Combo takes.
std::vector<std::string> ListOf(const auto& names) { return {names.begin(), names.end()}; }

// Items of the prefix and postfix combo boxes; CBS_DROPDOWN keeps their fields editable, so a user
// can also type other text.
const std::vector<std::string> kNamingTokens = {
    "[FILETITLE]",       "[EXTRACTTEXT]",   "[EXTRACTTEXTDIR]", "[PAGESTART]",  "[PAGEEND]",
    "[PAGESTARTNOMASK]", "[PAGEENDNOMASK]", "[PAGES]",          "[TOTALPAGES]", "[YYYY]-[MM]-[DD]",
    "[YYYY]-[M]-[D]",    "[hh][mm][ss]",    "[POSn,n]",
};

ControlTemplate Combo(int id, int x, int y, int cx, std::vector<std::string> items,
                      DWORD style = 0) {
    // The height of 120 covers the dropped-down list as well as the field.
    ControlTemplate combo =
        MakeControl(id, ControlKind::ComboBox, "", x, y, cx, 120,
                    CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | style);
    combo.items = std::move(items);
    return combo;
}

ControlTemplate Label(const char* text, int x, int y, int cx, DWORD style = SS_LEFT) {
    return MakeControl(IDC_STATIC, ControlKind::Static, text, x, y, cx, 8, style);
}

ControlTemplate Edit(int id, int x, int y, int cx) {
    return MakeControl(id, ControlKind::Edit, "", x, y, cx, 12,
                       ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
}

ControlTemplate Check(int id, const char* text, int x, int y, int cx) {
    return MakeControl(id, ControlKind::CheckBox, text, x, y, cx, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
}

ControlTemplate Button(int id, const char* text, int x, int y, int cx,
                       DWORD style = BS_PUSHBUTTON) {
    return MakeControl(id, ControlKind::PushButton, text, x, y, cx, 14, style | WS_TABSTOP);
}

// Template 104: the source area (setup buttons, file name, use-current) above the parameter
// area, and the row of Show, Process and Cancel under both. The controls stand in the
// template's order, which is the tab order; each label stands before its field.
DialogTemplate MainTemplate() {
    DialogTemplate t;
    t.id = IDD_MAIN_DIALOG;
    t.caption = "Dialog";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 373;
    t.cy = 348;
    using K = ControlKind;
    // The hidden check box still exchanges CREATELIST in DoDataExchange, so its value is read and
    // written like a visible one.
    ControlTemplate hiddenList = Check(1042, "", 340, 330, 10);
    hiddenList.hidden = true;
    ControlTemplate automation = Button(1041, "Automation", 4, 330, 10);
    automation.hidden = true;
    t.controls = {
        MakeControl(IDC_STATIC, K::GroupBox, "", 4, 2, 365, 62, BS_GROUPBOX),
        MakeControl(IDC_STATIC, K::GroupBox, "", 4, 66, 365, 256, BS_GROUPBOX),
        Button(1026, "&Load Setup", 10, 10, 60),
        Button(1027, "&Save Setup", 74, 10, 60),
        Button(1045, "&Report Options", 138, 10, 70),
        Button(1046, "&Email Options", 212, 10, 66),
        Button(1004, "&Browse", 288, 29, 48),
        Button(1055, "V", 340, 29, 22),
        Check(1031, "landscape layout", 210, 48, 90),
        Label("Find word(s):", 10, 77, 80),
        Edit(1001, 94, 75, 112),
        Label("Extract until word(s):", 10, 93, 80),
        Edit(1002, 94, 91, 112),
        Label("At Position h:", 212, 77, 48),
        Edit(1028, 262, 75, 38),
        Label("v:", 304, 77, 10),
        Edit(1029, 316, 75, 38),
        Label("At Position h:", 212, 93, 48),
        Edit(1039, 262, 91, 38),
        Label("v:", 304, 93, 10),
        Edit(1040, 316, 91, 38),
        Button(1030, "View Current Page h,v", 262, 106, 92),
        Label("Use as filename after text:", 10, 127, 90),
        Edit(1020, 104, 125, 102),
        Label("Prefix output filename:", 10, 143, 82),
        Combo(1021, 94, 141, 112, kNamingTokens),
        Label("Postfix output filename:", 10, 159, 82),
        Combo(1036, 94, 157, 112, kNamingTokens),
        Check(1048, "Ignore case senstivie text", 94, 108, 112),
        Check(1033, "Prefix with source filename", 212, 142, 142),
        Check(1038, "Postfix with source filename", 212, 158, 142),
        Check(1035, "Always split to source file directory (override below)", 10, 174, 250),
        Label("Output Directory:", 10, 191, 62),
        Edit(1022, 74, 189, 210),
        Button(1023, "&Browse", 288, 188, 48),
        Button(1057, "V", 340, 188, 22),
        Check(1037, "Always overwrite output file (if exists)", 10, 206, 160),
        Check(1056, "Append (if exists)", 176, 206, 90),
        Label("Filename extract:", 10, 223, 62),
        Combo(1003, 74, 221, 288, ListOf(kFilenameModeNames)),
        Label("Only take first:", 10, 239, 54),
        Edit(1032, 66, 237, 26),
        Label("words for filename extract / until first of word is:", 96, 239, 166),
        Edit(1043, 264, 237, 40),
        Label("Only take first:", 10, 255, 54),
        Edit(1044, 66, 253, 26),
        Label("characters", 96, 255, 40),
        Label("or/and until word:", 140, 255, 64),
        Edit(1059, 206, 253, 60),
        Label("Add:", 10, 271, 18),
        Edit(1052, 30, 269, 30),
        Label("between words in output filename", 64, 271, 118),
        Label("while h position is less than:", 186, 271, 100),
        Edit(1061, 288, 269, 34),
        Label("Page extract:", 10, 287, 50),
        Combo(1006, 62, 285, 200, ListOf(kPageExtractModeNames)),
        Check(1025, "Keep Bookmarks", 268, 286, 80),
        Label("Remove first:", 10, 305, 48),
        Edit(1053, 60, 303, 26),
        Label("output pages", 90, 305, 48),
        Label("Start from page:", 150, 305, 58),
        Edit(1034, 210, 303, 30),
        Label("to:", 246, 305, 12),
        Edit(1047, 260, 303, 30),
        Button(1005, "&Show", 170, 328, 58),
        Button(IDOK, "Process", 234, 328, 62, BS_DEFPUSHBUTTON),
        Button(IDCANCEL, "Cancel", 302, 328, 62),
        hiddenList,
        Label("Filename:", 10, 32, 36),
        Combo(1015, 48, 30, 236, {}, CBS_SORT),
        Check(1018, "Use current open PDF document", 48, 48, 150),
        automation,
        Button(1049, "Help", 282, 10, 40),
    };
    return t;
}

// Registered during static initialisation, so the template exists before any CMainDlg creates its
// window.
const DialogTemplateRegistration kMainTemplate(MainTemplate());

constexpr const char* kFindTip =
    "Enter text to match on e.g. Account:\r\n"
    "several words match as one text, e.g. Total due\r\n"
    "Leave blank to match on all words when using h,v match.";

// With restOfLineOnly only the two rest-of-line modes match; without it the after-text mode
// matches as well, so every rest-of-line mode is also an after-text mode.
bool IsTextFilenameMode(const CString& mode, bool restOfLineOnly) {
    return (!restOfLineOnly && mode == kFilenameModeNames[e_name_after_text]) ||
           mode == kFilenameModeNames[e_name_rest_of_line] ||
           mode == kFilenameModeNames[e_name_rest_of_line_next_page];
}

bool IsBookmarkModeText(const CString& mode) {
    return mode == kPageExtractModeNames[e_bookmarks] ||
           mode == kPageExtractModeNames[e_bookmarks_root] ||
           mode == kPageExtractModeNames[e_bookmarks_level2];
}

// The selected item's text of a mode combo box; the field's own text when no item is selected
// (a text typed or loaded that names no mode).
CString SelectedText(CComboBox& combo, const CString& fallback) {
    const int selected = combo.GetCurSel();
    // CB_ERR means no item is selected, for example when the field holds text that matches no
    // item.
    if (selected == CB_ERR) return fallback;
    CString text;
    combo.GetLBText(selected, text);
    return text;
}

void Enable(CWnd& control, bool enable) {
    // A control that has not been bound to a window is skipped, so the rules run harmlessly on an
    // object that has no window.
    if (control.GetSafeHwnd()) control.EnableWindow(enable ? TRUE : FALSE);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
ON_BN_CLICKED(1026, OnLoadSetup)
ON_BN_CLICKED(1027, OnSaveSetup)
ON_BN_CLICKED(1045, OnReportOptions)
ON_BN_CLICKED(1046, OnEmailOptions)
ON_BN_CLICKED(kHelpButton, OnHelpFile)
ON_BN_CLICKED(1004, OnBrowseSource)
ON_BN_CLICKED(1055, OnViewSource)
ON_BN_CLICKED(1030, OnViewPagePositions)
ON_BN_CLICKED(1041, OnAutomation)
ON_BN_CLICKED(1023, OnBrowseOutputFolder)
ON_BN_CLICKED(1057, OnOpenOutputFolder)
ON_BN_CLICKED(1005, OnShow)
ON_BN_CLICKED(1018, OnUseCurrent)
ON_CBN_SELCHANGE(1003, OnSelChangeFilenameMode)
ON_CBN_SELCHANGE(1006, OnSelChangePageExtractMode)
ON_BN_CLICKED(1035, OnSplitToSource)
END_MESSAGE_MAP()

CString DefaultOutputFolder() {
    // The Windows path form keeps its drive path; otherwise the folder goes under Home.
    if (win::paths::CurrentStyle() == win::paths::PathStyle::Windows) return "c:\\splitoutput";
    const std::string home = win::folders::Home();
    // Home is "/" only as its last fallback; this check avoids "//splitoutput".
    return CString(home == "/" ? "/splitoutput" : home + "/splitoutput");
}

CMainDlg::CMainDlg(CWnd* pParent)
    : CDialog(IDD_MAIN_DIALOG, pParent), OUTPUTDIR(DefaultOutputFolder()) {
    if (Create(IDD_MAIN_DIALOG, pParent)) ShowWindow(SW_SHOW);
}

CMainDlg::~CMainDlg() {
    // Records allocated in OnInitDialog are freed here unless the flag says they were released
    // elsewhere.
    if (!m_recordsReleased) m_emailList.FreeRecords();
}

void CMainDlg::SetInitialParameterValues() {
    // g_nRunOffsetFirst is the run's copy of OFFSETFIRST, reset here together with the dialog's
    // own members.
    UNTILHHPOSLESSTHAN = 9999;
    ALWAYSAPPEND = 0;
    IGNORECASE = 0;
    STRIPEND = 0;
    g_nRunOffsetFirst = 0;
}

void CMainDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // An id can bind both a control object and a value: DDX_Control attaches the object that
    // Enable works on, and DDX_Text or DDX_Check moves the value.
    DDX_Control(pDX, 1061, m_untilHPosEdit);
    DDX_Text(pDX, 1061, UNTILHHPOSLESSTHAN);
    DDX_Control(pDX, 1023, m_browseOutputButton);
    DDX_Control(pDX, 1030, m_viewPositionsButton);
    DDX_Control(pDX, IDOK, m_processButton);
    DDX_Control(pDX, 1055, m_viewSourceButton);
    DDX_Control(pDX, 1022, m_outputDirEdit);
    DDX_Control(pDX, 1029, m_matchPosVEdit);
    DDX_Control(pDX, 1028, m_matchPosHEdit);
    DDX_Control(pDX, 1040, m_untilPosVEdit);
    DDX_Control(pDX, 1039, m_untilPosHEdit);
    DDX_Control(pDX, 1006, m_pageExtractCombo);
    DDX_Control(pDX, 1020, m_filenameAfterTextEdit);
    DDX_Control(pDX, 1002, m_extractUntilEdit);
    DDX_Control(pDX, 1001, m_findEdit);
    DDX_Control(pDX, 1052, m_addBetweenWordsEdit);
    DDX_Control(pDX, 1043, m_firstCharOfWordEdit);
    DDX_Control(pDX, 1032, m_takeWordsEdit);
    DDX_Control(pDX, 1044, m_takeCharsEdit);
    DDX_Control(pDX, 1003, m_filenameModeCombo);
    DDX_Control(pDX, 1004, m_browseSourceButton);
    DDX_Control(pDX, 1015, m_filenameCombo);
    // DDX_CBString exchanges the field's text rather than an item index, so text that names no
    // item is kept as it is.
    DDX_CBString(pDX, 1015, FILENAME);
    DDX_CBString(pDX, 1003, EXTRACT);
    DDX_CBString(pDX, 1006, PAGEEXTRACT);
    DDX_CBString(pDX, 1021, PREFIXFILENAME);
    DDX_CBString(pDX, 1036, POSTFIXFILENAME);
    DDX_Text(pDX, 1022, OUTPUTDIR);
    DDX_Text(pDX, 1002, EXTRACTUNTIL);
    DDX_Text(pDX, 1001, FINDSTRING);
    DDX_Text(pDX, 1028, MATCHPOSH);
    DDX_Text(pDX, 1029, MATCHPOSV);
    DDX_Text(pDX, 1039, UNTILMATCHPOSH);
    DDX_Text(pDX, 1040, UNTILMATCHPOSV);
    DDX_Text(pDX, 1032, TAKENWORDSFORFILENAME);
    DDX_Text(pDX, 1044, TAKENCHARSFORFILENAME);
    DDX_Text(pDX, 1034, STARTFROMPAGE);
    DDX_Text(pDX, 1047, TOPAGE);
    DDX_Text(pDX, 1053, OFFSETFIRST);
    DDX_Text(pDX, 1043, FIRSTCHAROFWORD);
    DDX_Text(pDX, 1052, ADDBWORDS);
    DDX_Text(pDX, 1020, EXTRACTFILENAME);
    DDX_Check(pDX, 1018, USECURRENT);
    DDX_Check(pDX, 1033, USESOURCEFILENAME);
    DDX_Check(pDX, 1038, USESOURCEFILENAMEPOST);
    DDX_Check(pDX, 1056, ALWAYSAPPEND);
    DDX_Check(pDX, 1037, ALWAYSOVERWRITE);
    DDX_Check(pDX, 1031, ROTATED);
    DDX_Check(pDX, 1042, CREATELIST);
    // m_bookmarks holds the KEEPBOOKMARKS parameter.
    DDX_Check(pDX, 1025, m_bookmarks);
    DDX_Check(pDX, 1035, SPLITTOSOURCE);
    DDX_Text(pDX, 1059, UNTILWORDISFILENAME);
    DDX_Check(pDX, 1048, IGNORECASE);
}

BOOL CMainDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    UNTILHHPOSLESSTHAN = 9999;
    // The run state is reset before the initial values and the load, so nothing from an earlier
    // run shapes the loaded values or the enable states.
    ResetRunStateForDialogOpen();
    SetInitialParameterValues();
    m_pEmailStatus = nullptr;
    m_emailList.AllocateRecords();
    // Set directly after allocation, so the destructor frees these records unless they are
    // released later.
    m_recordsReleased = false;
    LoadParameters(this, g_szDefaultIni);
    RefreshAfterLoad();

    // With USECURRENT the source becomes the active document's file. Without an active view or
    // document, FILENAME keeps its loaded value; with a file whose path or display text is
    // missing, FILENAME stays empty.
    if (USECURRENT) {
        AVDoc view = AVAppGetActiveDoc();
        PDDoc doc = view ? AVDocGetPDDoc(view) : nullptr;
        ASFile file = doc ? PDDocGetFile(doc) : nullptr;
        if (file) {
            FILENAME.Empty();
            if (ASPathName path = ASFileAcquirePathName(file)) {
                if (const char* display =
                        ASFileSysDisplayStringFromPath(ASFileGetFileSys(file), path))
                    FILENAME = display;
                ASFileSysReleasePath(ASGetDefaultFileSys(), path);
            }
        }
    }

    // Replaces the template's placeholder caption.
    SetWindowText((std::string("Quirebreak ") + kQuirebreakVersion).c_str());

    if (m_toolTip.Create(this)) {
        // A maximum width makes the tooltip multiline, so the "\r\n" breaks in the texts start new
        // lines.
        m_toolTip.SetMaxTipWidth(0x7FFF);
        // Tips stay visible for 20000 ms, long enough to read the longer multi-line tips.
        m_toolTip.SetDelayTime(TTDT_AUTOPOP, 20000);
        const struct {
            int id;
            const char* text;
        } tips[] = {
            {1055, "View source PDF"},
            {1004, "Browse for source PDF file"},
            {IDOK, "Process file"},
            {1030, "View source PDF page h,v co-ordinates"},
            {1023, "Browse &&& set output directory for split output files"},
            {1001, kFindTip},
            {1028,
             "Enter co-ordiante of horizontal word position e.g. 120\r\nfor a range enter "
             "120-125\r\nfor all "
             "enter -1\r\nClick View Page h,v to discover the positions of each word."},
            {1029,
             "Enter co-ordiante of vertical word position e.g. 320\r\nfor a range enter "
             "320-325\r\nfor all "
             "enter -1\r\nClick View Page h,v to discover the positions of each word."},
        };
        for (const auto& tip : tips)
            if (CWnd* control = GetDlgItem(tip.id)) m_toolTip.AddTool(control, tip.text);
        m_toolTip.Activate(TRUE);
    }
    // Shows FILENAME as possibly replaced by the active document.
    UpdateData(FALSE);
    return TRUE;
}

void CMainDlg::RefreshAfterLoad() {
    // The loaded members go to the controls first, because each handler begins with
    // UpdateData(TRUE), which would otherwise read stale control contents back into the members.
    UpdateData(FALSE);
    OnSelChangeFilenameMode();
    // The page extract pass runs second and can rewrite the EXTRACT that the filename pass
    // checked, for example turning a bookmark filename mode into the next-word mode.
    OnSelChangePageExtractMode();
    // Each check rule reads its member, so the members are refreshed from the controls before it
    // and written back after it.
    UpdateData(TRUE);
    ApplyUseCurrentRule();
    UpdateData(FALSE);
    UpdateData(TRUE);
    ApplySplitToSourceRule();
    UpdateData(FALSE);
}

void CMainDlg::ApplyUseCurrentRule() {
    Enable(m_filenameCombo, USECURRENT == 0);
    Enable(m_browseSourceButton, USECURRENT == 0);
}

void CMainDlg::ApplySplitToSourceRule() { Enable(m_outputDirEdit, SPLITTOSOURCE == 0); }

void CMainDlg::OnSelChangeFilenameMode() {
    UpdateData(TRUE);
    if (m_filenameModeCombo.GetSafeHwnd()) EXTRACT = SelectedText(m_filenameModeCombo, EXTRACT);
    // The global buffer is zeroed before the copy, so no bytes of a longer earlier mode stay
    // behind the new text.
    std::memset(g_szFilenameMode, 0, sizeof g_szFilenameMode);
    CopyToBuffer(g_szFilenameMode, EXTRACT.str());

    const bool afterText = IsTextFilenameMode(EXTRACT, false);
    const bool restOfLine = IsTextFilenameMode(EXTRACT, true);
    Enable(m_filenameAfterTextEdit, afterText);
    for (CWnd* control :
         {static_cast<CWnd*>(&m_takeWordsEdit), static_cast<CWnd*>(&m_takeCharsEdit)})
        Enable(*control, restOfLine);
    for (CWnd* control :
         {static_cast<CWnd*>(&m_firstCharOfWordEdit), static_cast<CWnd*>(&m_addBetweenWordsEdit),
          static_cast<CWnd*>(&m_untilHPosEdit)})
        Enable(*control, restOfLine);
    // Three cases: no text mode clears every naming field and its limits; after-text without
    // rest-of-line keeps EXTRACTFILENAME but clears the rest-of-line fields; rest-of-line keeps
    // everything.
    if (!afterText) {
        EXTRACTFILENAME.Empty();
        FIRSTCHAROFWORD.Empty();
        ADDBWORDS.Empty();
        TAKENWORDSFORFILENAME = 0;
        TAKENCHARSFORFILENAME = 0;
        UNTILHHPOSLESSTHAN = 9999;
    } else if (!restOfLine) {
        FIRSTCHAROFWORD.Empty();
        ADDBWORDS.Empty();
        UNTILHHPOSLESSTHAN = 9999;
    } else {
        // Only out-of-range limits are reset. For example, 0 words becomes 999 but 0 characters
        // stays 0, while -1 characters becomes 999.
        if (TAKENWORDSFORFILENAME < 1) TAKENWORDSFORFILENAME = 999;
        if (TAKENCHARSFORFILENAME < 0) TAKENCHARSFORFILENAME = 999;
    }
    // The bookmark filename mode needs a bookmark page mode. Unless PAGEEXTRACT already starts
    // with "Bookmark" (8 characters), it is set to the first bookmark mode. Find and until are
    // disabled because the name comes from the bookmark.
    if (EXTRACT == kFilenameModeNames[e_name_bookmark]) {
        if (PAGEEXTRACT.Left(8) != "Bookmark") PAGEEXTRACT = kPageExtractModeNames[e_bookmarks];
        Enable(m_findEdit, false);
        Enable(m_extractUntilEdit, false);
    }
    UpdateData(FALSE);
}

void CMainDlg::OnSelChangePageExtractMode() {
    UpdateData(TRUE);
    if (m_pageExtractCombo.GetSafeHwnd())
        PAGEEXTRACT = SelectedText(m_pageExtractCombo, PAGEEXTRACT);
    const CString& mode = PAGEEXTRACT;
    // The until-position mode turns on all three groups. For example, it enables the until field,
    // the match position fields and the until position fields.
    const bool until = mode == kPageExtractModeNames[e_from_to_until] ||
                       mode == kPageExtractModeNames[e_from_to_until_position];
    const bool position = mode == kPageExtractModeNames[e_from_to_next_position] ||
                          mode == kPageExtractModeNames[e_from_to_nextu_position] ||
                          mode == kPageExtractModeNames[e_from_to_until_position];
    const bool untilPosition = mode == kPageExtractModeNames[e_from_to_until_position];
    Enable(m_extractUntilEdit, until);
    Enable(m_matchPosHEdit, position);
    Enable(m_matchPosVEdit, position);
    Enable(m_untilPosHEdit, untilPosition);
    Enable(m_untilPosVEdit, untilPosition);
    // A bookmark page mode forces the bookmark filename mode, unless EXTRACT starts with "Page
    // start" (10 characters); only in that case is Find enabled again.
    if (IsBookmarkModeText(mode)) {
        if (EXTRACT.Left(10) != "Page start")
            EXTRACT = kFilenameModeNames[e_name_bookmark];
        else
            Enable(m_findEdit, true);
    } else {
        Enable(m_findEdit, true);
        // Leaving the bookmark page modes also leaves the bookmark filename mode, switching to
        // next word so the two stay paired.
        if (EXTRACT == kFilenameModeNames[e_name_bookmark])
            EXTRACT = kFilenameModeNames[e_name_next_word];
    }
    UpdateData(FALSE);
}

BOOL CMainDlg::OnCmdMsg(UINT nID, UINT nCode) {
    // Outside a run every command passes to the base class. During a run only the Help button
    // does, and F1 reaches help through PreTranslateMessage without passing through here.
    if (!RunInProgress() || nID == kHelpButton) return CDialog::OnCmdMsg(nID, nCode);
    // A check box or list choice that the gate drops is put back, so that the control shows
    // what the run uses and the next run takes what the dialog shows.
    if (nCode == BN_CLICKED || nCode == CBN_SELCHANGE) {
        // The FALSE direction writes the member into the control whose click was dropped.
        CDataExchange restore(this, FALSE, static_cast<int>(nID));
        DoDataExchange(&restore);
    }
    // Returning TRUE marks the command as handled, so no handler in the message map runs.
    return TRUE;
}

BOOL CMainDlg::PreTranslateMessage(MSG* pMsg) {
    // The tooltip control sees the mouse messages only through this relay; without it no tip
    // appears.
    if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(pMsg);
    // F1 calls OnHelpFile directly, and the message still goes on to the base class.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1) OnHelpFile();
    return CDialog::PreTranslateMessage(pMsg);
}

// The framework's own help is never invoked from this dialog: F1 opens the help file instead.
void CMainDlg::WinHelp(DWORD, UINT) {}
