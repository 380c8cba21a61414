#include "dialogs/path_dialog.h"

#include <cstring>
#include <string>
#include <string_view>

#include "afx/afx_message_box.h"
#include "afx/exception.h"
#include "win/file_system.h"
#include "win/path_style.h"

namespace {

using win::paths::CurrentStyle;
using win::paths::PathStyle;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The root an accepted path starts with: a drive letter, a colon and a backslash, or "/".
bool StartsWithRoot(const char* path) {
    if (CurrentStyle() == PathStyle::Windows) {
        return IsAsciiLetter(path[0]) && path[1] == ':' && path[2] == '\\';
    }
    return path[0] == '/';
}

// A folder of the tree that the edit field may show: one on a drive letter (a network folder or
// one outside the file system has none), or an absolute path in the POSIX form.
bool IsOnLocalDrive(const char* path) {
    if (CurrentStyle() == PathStyle::Windows) return path[0] != '\0' && path[1] == ':';
    return path[0] == '/';
}

bool IsBadNameEdge(char c) { return c == ' ' || c == '\t' || c == '.'; }

// In the POSIX form a leading dot marks an ordinary hidden folder (the user's cache, where the
// temporary folder lies, is one): a folder that exists is taken whatever its names begin with,
// while a new folder is never made with a leading dot.
bool IsBadNameStart(const char* name, const std::string& folder) {
    if (!IsBadNameEdge(name[0])) return false;
    return name[0] != '.' || CurrentStyle() == PathStyle::Windows || !IsFolder(folder.c_str());
}

// The characters that Windows refuses in a folder name; the same set holds in the POSIX form.
bool HasCharacterNotAllowedInNames(std::string_view name) {
    return name.find_first_of("\"*/:<>?\\|") != std::string_view::npos;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPathDialogSub, CWnd)
ON_BN_CLICKED(IDOK, OnBrowseOK)
ON_EN_CHANGE(IDC_PATH_DIALOG_FOLDER_EDIT, OnChangeFolderEdit)
END_MESSAGE_MAP()

void CPathDialogSub::OnChangeFolderEdit() {
    m_pDialog->TakeFolderEditText();
    SendMessageA(m_pDialog->m_hBrowser, BFFM_ENABLEOK, 0, m_pDialog->m_path[0] != '\0');
}

// Accepts the typed folder only once it is valid and present; otherwise the browser stays open
// with the focus back on the edit field.
void CPathDialogSub::OnBrowseOK() {
    m_pDialog->TakeFolderEditText();
    if (CPathDialog::EnsureFolderExists(m_pDialog->m_path) != 0) {
        m_pDialog->m_folderEdit.SetFocus();
        return;
    }
    m_pDialog->m_accepted = 1;
    EndDialog(m_pDialog->m_hBrowser, IDOK);
}

CPathDialog::CPathDialog(LPCSTR caption, LPCSTR title, LPCSTR initialFolder, CWnd* pParent)
    : m_caption(caption), m_initialFolder(initialFolder), m_pOwner(CWnd::GetSafeOwner(pParent)) {
    m_browseInfo.hwndOwner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
    m_browseInfo.pidlRoot = nullptr;
    m_browseInfo.lpszTitle = title;
    m_browseInfo.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    m_browseInfo.lpfn = &CPathDialog::BrowseCallback;
    m_sub.m_pDialog = this;
}

int CPathDialog::DoModal() {
    char displayName[MAX_PATH] = {};
    m_browseInfo.lParam = reinterpret_cast<LPARAM>(this);
    m_browseInfo.lpfn = &CPathDialog::BrowseCallback;
    m_browseInfo.pszDisplayName = displayName;

    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return -1;
    m_accepted = 0;
    // The chosen item is not the result: the path typed or shown in the edit field is.
    if (LPITEMIDLIST chosen = SHBrowseForFolderA(&m_browseInfo)) allocator->Free(chosen);
    allocator->Release();
    m_browseInfo.pszDisplayName = nullptr;
    m_hBrowser = nullptr;
    return m_accepted ? 1 : -1;
}

int CPathDialog::BrowseCallback(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData) {
    auto* self = reinterpret_cast<CPathDialog*>(lpData);
    if (uMsg == BFFM_INITIALIZED) {
        self->OnBrowserInitialized(hwnd);
    } else if (uMsg == BFFM_SELCHANGED) {
        self->OnSelectionChanged(reinterpret_cast<LPCITEMIDLIST>(lParam));
    }
    return 0;
}

void CPathDialog::OnBrowserInitialized(HWND hwnd) {
    m_hBrowser = hwnd;
    CWnd* browser = CWnd::FromHandle(hwnd);
    if (m_caption) browser->SetWindowText(m_caption);
    m_sub.SubclassWindow(hwnd);

    if (CWnd* status = browser->GetDlgItem(kBrowserStatusId)) status->ShowWindow(SW_HIDE);

    // The edit field spans the tree's width, from 27 pixels above the tree down to 4 above it.
    if (CWnd* tree = browser->GetDlgItem(kBrowserTreeId)) {
        RECT area;
        tree->GetWindowRect(&area);
        browser->ScreenToClient(&area);
        const RECT field{area.left, area.top - 27, area.right, area.top - 4};
        if (m_folderEdit.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, field,
                                  browser, IDC_PATH_DIALOG_FOLDER_EDIT)) {
            m_folderEdit.ShowWindow(SW_SHOW);
            m_folderEdit.SetFont(browser->GetFont());
        }
    }

    // OK follows the field, which starts empty; selecting the initial folder fills it.
    SendMessageA(hwnd, BFFM_ENABLEOK, 0, FALSE);
    // An empty initial folder goes to the browser as it is; only a missing one means the
    // current directory.
    char currentDirectory[MAX_PATH] = {};
    LPCSTR initial = m_initialFolder;
    if (!initial) {
        GetCurrentDirectoryA(MAX_PATH, currentDirectory);
        initial = currentDirectory;
    }
    SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(initial));
}

void CPathDialog::OnSelectionChanged(LPCITEMIDLIST item) {
    char path[MAX_PATH] = {};
    const bool usable = SHGetPathFromIDListA(item, path) && IsOnLocalDrive(path);
    if (!usable) path[0] = '\0';
    SendMessageA(m_hBrowser, BFFM_ENABLEOK, 0, usable ? TRUE : FALSE);
    SendMessageA(m_hBrowser, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    if (m_folderEdit.GetSafeHwnd()) m_folderEdit.SetWindowText(path);
}

void CPathDialog::TakeFolderEditText() {
    CString text;
    if (m_folderEdit.GetSafeHwnd()) m_folderEdit.GetWindowText(text);
    CopyTextToBuffer(text.str(), m_path, MAX_PATH);
}

int CPathDialog::EnsureFolderExists(LPCSTR path) {
    try {
        if (const int invalid = ValidateFolderPath(path, TRUE); invalid != 0) throw invalid;
        // A file of that name is no folder: it is offered for creation, which then fails.
        if (IsFolder(path)) return 0;
        CString question;
        question.Format(
            "The folder:\n\n%s\n\ndoes not exist. Do you want the folder to be created?", path);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return -1;
        if (const int failed = ValidateFolderPath(path, FALSE); failed != 0) throw failed;
        return 0;
    } catch (int code) {
        CString message;
        if (code == 1) {
            message.Format("The folder:\n\n%s\n\nis invalid. Please reenter.", path);
        } else {
            message.Format("The folder:\n\n%s\n\ncan not be created. Please double check.", path);
        }
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        return code;
    }
}

int CPathDialog::ValidateFolderPath(LPCSTR path, BOOL checkOnly) {
    if (!path) return 1;
    char buffer[MAX_PATH];
    CopyTextToBuffer(path, buffer, MAX_PATH);
    const std::size_t length = std::strlen(buffer);
    const auto rootLength = static_cast<std::size_t>(win::paths::RootLength());
    if (length < rootLength || !StartsWithRoot(buffer)) return 1;
    if (length == rootLength) return checkOnly || IsFolder(buffer) ? 0 : 2;

    const char separator = win::paths::Separator();
    std::size_t start = rootLength;
    for (;;) {
        const char* found = std::strchr(buffer + start, separator);
        const std::size_t end = found ? static_cast<std::size_t>(found - buffer) : length;
        const char* name = buffer + start;
        const std::size_t nameLength = end - start;
        if (nameLength == 0) return 1;
        const std::string folder(buffer, end);
        if (IsBadNameStart(name, folder) || IsBadNameEdge(name[nameLength - 1])) return 1;
        if (HasCharacterNotAllowedInNames({name, nameLength})) return 1;
        if (!checkOnly) {
            CreateDirectoryA(folder.c_str(), nullptr);  // an existing folder is no error
            if (!IsFolder(folder.c_str())) return 2;
        }
        if (end == length) return 0;
        if (end + 1 == length) return 1;  // a separator at the end
        start = end + 1;
    }
}

CString FolderPathForStorage(const CString& path) {
    // UTF-8 continuation bytes are never a separator, so trimming byte by byte is safe.
    const char separator = win::paths::Separator();
    std::string folder = path.str();
    while (!folder.empty() && folder.back() == separator) folder.pop_back();
    if (CurrentStyle() == PathStyle::Windows) {
        if (!folder.empty() && folder.back() == ':') folder += '\\';
    } else if (folder.empty() && !path.IsEmpty()) {
        folder.push_back(separator);  // the root itself
    }
    return CString(folder);
}
