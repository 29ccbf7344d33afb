// Dialogs the host opens for a module: a template from the module's resources (group boxes,
// buttons, static texts) and the module's dialog procedure, called with these messages:
//   WM_INITDIALOG (lParam = the context) and WM_SHOWWINDOW (wParam 1) when it opens,
//   WM_COMMAND (low word of wParam = control id, IDCANCEL for the caption's close button),
//   WM_DESTROY when it closes.
// Nothing is shown; scripts and tests press buttons through the host.
#pragma once

#include <orvex/syserror.h>
#include <orvex/types.h>

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using INT_PTR = std::intptr_t;
using DLGPROC = INT_PTR (*)(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

enum : UINT {
    WM_DESTROY = 0x0002,
    WM_CLOSE = 0x0010,
    WM_SHOWWINDOW = 0x0018,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
};
enum : int { IDOK = 1, IDCANCEL = 2 };
enum : int { SW_HIDE = 0, SW_SHOW = 5 };
//! oapiOpenDialogEx flags.
enum : DWORD { DLG_ALLOWMULTI = 0x1, DLG_CAPTIONCLOSE = 0x2, DLG_CAPTIONHELP = 0x4 };

constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xffff);
}
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xffff);
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return static_cast<WPARAM>(lo) | (static_cast<WPARAM>(hi) << 16);
}

//! Opens dialog resource resId of the module; null (GetLastError set) when the module has no such
//! template or, without DLG_ALLOWMULTI, the same template and procedure are open already.
HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resId, DLGPROC proc, DWORD flags = 0, void* context = nullptr);
inline HWND oapiOpenDialog(HINSTANCE hDLLInst, int resId, DLGPROC proc, void* context = nullptr) {
    return oapiOpenDialogEx(hDLLInst, resId, proc, 0, context);
}
//! Closes a dialog; 0 for a handle that is no open dialog.
int oapiCloseDialog(HWND hDlg);
//! The host's default handling; WM_CLOSE closes the dialog.
INT_PTR oapiDefDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
void* oapiGetDialogContext(HWND hDlg);

// Controls of an open dialog.
HWND GetDlgItem(HWND hDlg, int id);
BOOL SetWindowText(HWND hWnd, const char* text);
inline BOOL SetWindowTextA(HWND hWnd, const char* text) {
    return SetWindowText(hWnd, text);
}
BOOL SetDlgItemText(HWND hDlg, int id, const char* text);
BOOL ShowWindow(HWND hWnd, int cmd);
BOOL EnableWindow(HWND hWnd, BOOL enable);

//! The SDK's custom controls ("OrbiterCtrl_Switch", "OrbiterCtrl_Gauge"); recorded, nothing else.
void oapiRegisterCustomControls(HINSTANCE hDLLInst);
void oapiUnregisterCustomControls(HINSTANCE hDLLInst);
