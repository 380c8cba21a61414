// The common file dialogs: GetOpenFileNameA and GetSaveFileNameA, each with its own title,
// filters, default extension and OFN_* flags. The question goes through the automation queue
// (win/ui_automation.h, kind FileDialog, its text answer the chosen path): a queued answer, the
// real Qt file dialog when the window presenters are installed (afx/window_presenters.h), or
// cancel. A chosen path is checked against the flags as the dialog would check it:
// OFN_FILEMUSTEXIST (an existing file), OFN_PATHMUSTEXIST (an existing folder); a name
// without extension gets the default extension, unless the answer is in double quotes (taken
// as it stands, as the Windows dialog takes a quoted name); without OFN_NOCHANGEDIR the process's
// current folder becomes the chosen file's folder.
#pragma once

#include "win/windows_types.h"

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_LONGNAMES = 0x00200000;

struct OPENFILENAMEA {
    DWORD lStructSize = sizeof(OPENFILENAMEA);
    HWND hwndOwner = nullptr;
    // Pairs of description and pattern, each zero-terminated, the list ending in an empty
    // text ("*.pdf\0*.pdf\0All Files *.*\0*.*\0\0"). Patterns may hold several, ';'-separated.
    LPCSTR lpstrFilter = nullptr;
    DWORD nFilterIndex = 1;     // 1-based: the pair selected when the dialog opens
    LPSTR lpstrFile = nullptr;  // in: the initial name (may be empty); out: the chosen path
    DWORD nMaxFile = 0;
    LPSTR lpstrFileTitle = nullptr;  // out: the chosen file's name without its folder
    DWORD nMaxFileTitle = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;     // out: where the name starts in lpstrFile
    WORD nFileExtension = 0;  // out: where the extension starts, or 0
    LPCSTR lpstrDefExt = nullptr;
};

// TRUE when a file was chosen (lpstrFile then holds it); FALSE when cancelled, refused by the
// flags, or when the path does not fit nMaxFile.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
