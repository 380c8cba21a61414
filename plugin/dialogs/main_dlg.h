// CMainDlg: the plug-in's main window (template 104, modeless, top-level) and the store of the
// split parameters: each parameter is a member named by its parameter-file key, with the
// constructor's default. The dialog binds every parameter to a control, loads the default
// parameter file when it opens, keeps the controls a mode does not use disabled, and runs the
// commands of its buttons: the split run, the show pass, the positions pass, loading and saving
// setups, browsing, the option dialogs, help.
//
// The members of the engine that work on the dialog are defined with the engine
// (output_naming.cpp, page_extraction.cpp, file_waits.cpp). The commands are in
// main_dlg_commands.cpp.
#pragma once

#include "acro/as_types.h"
#include "afx/cstring.h"
#include "afx/wnd.h"
#include "mail/email_list_dlg.h"

class CEmailStatusDlg;
namespace win::interrupted {
class EndingSignalsHeldFromRename;
}

inline constexpr UINT IDD_MAIN_DIALOG = 104;

// The output folder the dialog starts with: the user's "splitoutput" folder ("c:\splitoutput"
// in the Windows path form).
CString DefaultOutputFolder();

class CMainDlg : public CDialog {
  public:
    // Builds the members with their defaults, then creates the window and shows it (no window
    // without a running application: the object is then a store only).
    explicit CMainDlg(CWnd* pParent = nullptr);
    ~CMainDlg() override;

    // The values the dialog gives the parameters it always starts a load with, whatever the
    // default file holds: UNTILHHPOSLESSTHAN 9999; ALWAYSAPPEND, IGNORECASE, STRIPEND and the
    // run copy of OFFSETFIRST 0.
    void SetInitialParameterValues();

    // Brings the controls and their enable states in line with freshly loaded members.
    void RefreshAfterLoad();

    // The command gate: a run dispatches window messages between its steps, so the dialog's
    // buttons, check boxes and combo boxes still reach it during a run. Every command and
    // notification then is taken and dropped, so that nothing reads or writes the members, the
    // record list or the enable states under the run; a check box or list choice is put back as
    // its member holds it. Only Help (and F1) stay live.
    BOOL OnCmdMsg(UINT nID, UINT nCode) override;

    // The full path of the output file for a range named `text`. The result is g_szOutPath,
    // valid until the next call.
    char* AquireFilename(const char* text);
    // Copies pages start..end (0-based) of the document in the active view into the output file
    // `outFile` (a 1024-byte buffer, emptied on return), writes the report lines and the e-mail
    // record. 1, or 0 / -1 / -2 for a failed reopen / no view / no document.
    short ExtractPages(char* outFile, int start, int end);
    // Saves and closes `doc` at `path` after waiting until it can be written. A failed save
    // ends `fileHold` (the hold from the file's rename, if one started) before its alert.
    int SavePDDoc(PDDoc doc, const char* path,
                  win::interrupted::EndingSignalsHeldFromRename* fileHold = nullptr);
    // Wait until the file can be opened for reading / for writing.
    void WaitForFileRead(const char* path);
    void WaitForFileWrite(const char* path);

    // Shows the progress of the send loop in the e-mail status window.
    void UpdateEmailStatus(CString address, int index, int sentOk, int sentError);

    // VirtualStore texts set by every load of a parameter file.
    CString m_virtualStoreDir;
    CString m_virtualStoreBase;

    // The confirmation list of the e-mail phase, holder of the run's e-mail records.
    CEmailListDlg m_emailList;

    // The sending status window of a run's e-mail phase, or null.
    CEmailStatusDlg* m_pEmailStatus = nullptr;

    CToolTipCtrl m_toolTip;

    CEdit m_untilHPosEdit;       // 1061
    int UNTILHHPOSLESSTHAN = 0;  // set to 9999 when the dialog initialises

    // Controls that the enable rules and the tool tips address.
    CButton m_browseOutputButton;   // 1023
    CButton m_viewPositionsButton;  // 1030
    CButton m_processButton;        // 1
    CButton m_viewSourceButton;     // 1055
    CEdit m_outputDirEdit;          // 1022
    CEdit m_matchPosVEdit;          // 1029
    CEdit m_matchPosHEdit;          // 1028
    CEdit m_untilPosVEdit;          // 1040
    CEdit m_untilPosHEdit;          // 1039
    CComboBox m_pageExtractCombo;   // 1006
    CEdit m_filenameAfterTextEdit;  // 1020
    CEdit m_extractUntilEdit;       // 1002
    CEdit m_findEdit;               // 1001
    CEdit m_addBetweenWordsEdit;    // 1052
    CEdit m_firstCharOfWordEdit;    // 1043
    CEdit m_takeWordsEdit;          // 1032
    CEdit m_takeCharsEdit;          // 1044
    CComboBox m_filenameModeCombo;  // 1003
    CButton m_browseSourceButton;   // 1004
    CComboBox m_filenameCombo;      // 1015

    // Split parameters.
    int USECURRENT = 0;
    int SPLITTOSOURCE = 0;
    int ROTATED = 0;
    int CREATELIST = 0;
    int m_bookmarks = 0;  // KEEPBOOKMARKS
    int USESOURCEFILENAME = 0;
    int USESOURCEFILENAMEPOST = 0;
    int ALWAYSOVERWRITE = 0;
    int ALWAYSAPPEND = 0;
    int IGNORECASE = 0;
    CString ADDBWORDS;
    CString FILENAME;
    CString EXTRACT = "Next word as filename";
    int TAKENWORDSFORFILENAME = 999;
    CString UNTILWORDISFILENAME;
    int TAKENCHARSFORFILENAME = 999;
    CString FIRSTCHAROFWORD;
    int STARTFROMPAGE = 1;
    int TOPAGE = 0;
    int OFFSETFIRST = 0;
    CString PAGEEXTRACT = "From match to next match";
    CString FINDSTRING = "account:";
    CString PREFIXFILENAME = "extract_";
    CString POSTFIXFILENAME;
    CString OUTPUTDIR;
    CString EXTRACTUNTIL;
    CString EXTRACTFILENAME;
    CString MATCHPOSH;
    CString MATCHPOSV;
    int UNTILMATCHPOSH = 0;
    int UNTILMATCHPOSV = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void WinHelp(DWORD dwData, UINT nCmd = 0) override;
    void OnOK() override;
    void OnCancel() override;

    void OnSelChangeFilenameMode();
    void OnSelChangePageExtractMode();

    // Commands (main_dlg_commands.cpp).
    void OnLoadSetup();
    void OnSaveSetup();
    void OnReportOptions();
    void OnEmailOptions();
    void OnHelpFile();
    void OnBrowseSource();
    void OnViewSource();
    void OnViewPagePositions();
    void OnAutomation();
    void OnBrowseOutputFolder();
    void OnOpenOutputFolder();
    void OnShow();
    void OnUseCurrent();
    void OnSplitToSource();

    DECLARE_MESSAGE_MAP()

  private:
    // The two check rules: the source file box and its Browse only without USECURRENT, the
    // output folder only without SPLITTOSOURCE.
    void ApplyUseCurrentRule();
    void ApplySplitToSourceRule();
    // Replaces "[DESKTOP]" in OUTPUTDIR by the desktop folder; true when it was there.
    bool ApplyDesktopToken();
    // The message of the one-word rule of the position modes, shown; false when it is broken.
    bool CheckOneWordRule();

    bool m_recordsReleased = false;
};
