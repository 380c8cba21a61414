// The plain Windows message box. Its answer comes through the automation queue
// (win/ui_automation.h): a queued answer, the real window when one is installed, or the
// default button (the first one, or the second with MB_DEFBUTTON2).
#pragma once

#include "win/windows_types.h"

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The answer a message box of this style gives when nobody presses a button.
int DefaultMessageBoxAnswer(UINT type);

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
