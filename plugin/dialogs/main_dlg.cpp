#include "dialogs/main_dlg.h"

#include "engine/run_state.h"
#include "win/path_style.h"
#include "win/user_folders.h"

CString DefaultOutputFolder() {
    if (win::paths::CurrentStyle() == win::paths::PathStyle::Windows) return "c:\\splitoutput";
    const std::string home = win::folders::Home();
    return CString(home == "/" ? "/splitoutput" : home + "/splitoutput");
}

CMainDlg::CMainDlg(CWnd* pParent) : CDialog(IDD_MAIN_DIALOG, pParent), OUTPUTDIR(DefaultOutputFolder()) {}

void CMainDlg::SetInitialParameterValues() {
    UNTILHHPOSLESSTHAN = 9999;
    ALWAYSAPPEND = 0;
    IGNORECASE = 0;
    STRIPEND = 0;
    g_nRunOffsetFirst = 0;
}
