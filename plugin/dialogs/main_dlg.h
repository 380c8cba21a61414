// CMainDlg: the plug-in's main window and the store of the split parameters. Each parameter is
// a member named by its parameter-file key; the constructor gives their defaults. The window
// itself (template 104, its controls and handlers) is built on the dialog framework.
#pragma once

#include "acro/as_types.h"
#include "afx/cstring.h"
#include "afx/wnd.h"
#include "mail/email_list_dlg.h"

class CEmailStatusDlg;

inline constexpr UINT IDD_MAIN_DIALOG = 104;

// The output folder the dialog starts with: the user's "splitoutput" folder ("c:\splitoutput"
// in the Windows path form).
CString DefaultOutputFolder();

class CMainDlg : public CDialog {
public:
    explicit CMainDlg(CWnd* pParent = nullptr);

    // The values the dialog gives the parameters it always starts a load with, whatever the
    // default file holds: UNTILHHPOSLESSTHAN 9999; ALWAYSAPPEND, IGNORECASE, STRIPEND and the
    // run copy of OFFSETFIRST 0. The dialog's initialisation calls it before loading.
    void SetInitialParameterValues();

    // The full path of the output file for a range named `text` (output_naming.cpp). The result
    // is g_szOutPath, valid until the next call.
    char* AquireFilename(const char* text);

    // Copies pages start..end (0-based) of the document in the active view into the output file
    // `outFile` (a 1024-byte buffer, emptied on return), writes the report lines and the e-mail
    // record (page_extraction.cpp). 1, or 0 / -1 / -2 for a failed reopen / no view / no document.
    short ExtractPages(char* outFile, int start, int end);
    // Saves and closes `doc` at `path` after waiting until it can be written (file_waits.cpp).
    int SavePDDoc(PDDoc doc, const char* path);
    // Wait until the file can be opened for reading / for writing.
    void WaitForFileRead(const char* path);
    void WaitForFileWrite(const char* path);

    // VirtualStore texts set by every load of a parameter file.
    CString m_virtualStoreDir;
    CString m_virtualStoreBase;

    // The confirmation list of the e-mail phase, holder of the run's e-mail records.
    CEmailListDlg m_emailList;

    // The sending status window of a run's e-mail phase, or null.
    CEmailStatusDlg* m_pEmailStatus = nullptr;

    int UNTILHHPOSLESSTHAN = 0;  // set to 9999 when the dialog initialises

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
};
