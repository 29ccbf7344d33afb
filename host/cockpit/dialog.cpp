// Dialogs as data: templates from module resources, the module's procedure, button presses.
//
// Template text, one item per line ('#' starts a comment; texts in double quotes):
//   DIALOG <width> <height> "<font>" <size> "<caption>"
//   GROUPBOX|BUTTON|TEXT <id> "<text>" <x> <y> <width> <height>
#include <orvex/dialog.h>

#include <algorithm>
#include <sstream>

#include "cockpit/cockpit_host.h"
#include "cockpit/resources.h"
#include "core/host.h"

using orvex::host::cockpit::CockpitHost;

namespace {

// Runs dialogs without a window system: a template is parsed into OrvexWindow records, and a
// window handle is the address of one of them. CockpitHost owns the records in dialogs_ and calls
// the module's procedure directly for init, show, command and destroy. A procedure may close its
// own dialog during such a call, so code that runs afterwards looks the handle up again or leaves
// it alone. The free functions go through the current host and check a handle against dialogs_
// before reading through it. The last error code is kept per thread.
thread_local DWORD g_lastError = 0;

// Skips white space, then takes the text up to the next double quote. There is no escape, so a
// text cannot contain a quote; "" gives an empty text and true, a missing closing quote gives
// false.
bool readQuoted(std::istringstream& in, std::string& out) {
    in >> std::ws;
    if (in.peek() != '"') return false;
    in.get();
    out.clear();
    for (int ch; (ch = in.get()) != EOF;) {
        if (ch == '"') return true;
        out += static_cast<char>(ch);
    }
    return false;
}

//! Parses a template; false (with the line number) on a malformed line.
bool parseTemplate(const std::string& text, OrvexWindow& dlg, int& badLine) {
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    bool haveDialog = false;
    while (std::getline(lines, line)) {
        ++n;
        const auto hash = line.find('#');
        // A # starts a comment here only when no quote comes before it, so TEXT 3 "No #1" keeps
        // its text. A comment after the last number needs no cutting, since the rest of the line
        // is not read.
        if (hash != std::string::npos && line.find('"') > hash) line.erase(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        if (word == "DIALOG") {
            if (!(in >> dlg.w >> dlg.h) || !readQuoted(in, dlg.font) || !(in >> dlg.fontSize) ||
                !readQuoted(in, dlg.text)) {
                badLine = n;
                return false;
            }
            haveDialog = true;
            continue;
        }
        auto c = std::make_unique<OrvexWindow>();
        if (word == "GROUPBOX")
            c->kind = OrvexWindow::Kind::GroupBox;
        else if (word == "BUTTON")
            c->kind = OrvexWindow::Kind::Button;
        else if (word == "TEXT")
            c->kind = OrvexWindow::Kind::Text;
        else {
            badLine = n;
            return false;
        }
        if (!(in >> c->id) || !readQuoted(in, c->text) || !(in >> c->x >> c->y >> c->w >> c->h)) {
            badLine = n;
            return false;
        }
        // Controls point back at dlg, so the dialog must keep its address; openDialog parses into
        // a heap object and later moves only the owning pointer.
        c->dialog = &dlg;
        dlg.controls.push_back(std::move(c));
    }
    if (!haveDialog) badLine = 0;
    return haveDialog;
}

}  // namespace

DWORD GetLastError() {
    return g_lastError;
}
void SetLastError(DWORD code) {
    g_lastError = code;
}

namespace orvex::host::cockpit {

HWND CockpitHost::openDialog(HINSTANCE module, int resource, DLGPROC proc, DWORD flags, void* context) {
    const std::string name = moduleNameOf(module);
    const EmbeddedResource* r = findResource(name, ResourceKind::Dialog, resource);
    if (r == nullptr || proc == nullptr) {
        host_.log("(Host) Dialog " + std::to_string(resource) + " of module \"" + name + "\" not found");
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Without DLG_ALLOWMULTI a second dialog with the same module, resource and procedure is
    // refused with null; the open one is not handed back.
    if (!(flags & DLG_ALLOWMULTI))
        for (const auto& d : dialogs_)
            if (d->module == module && d->resource == resource && d->proc == proc) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
    auto dlg = std::make_unique<OrvexWindow>();
    int badLine = 0;
    if (!parseTemplate(std::string(reinterpret_cast<const char*>(r->data), r->size), *dlg, badLine)) {
        host_.log("(Host) Dialog " + std::to_string(resource) + " of module \"" + name +
                  "\": bad template line " + std::to_string(badLine));
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    dlg->proc = proc;
    dlg->context = context;
    dlg->module = module;
    dlg->resource = resource;
    dlg->flags = flags;
    HWND h = dlg.get();
    // The dialog has to be in dialogs_ before WM_INITDIALOG, because GetDlgItem, SetDlgItemText
    // and oapiGetDialogContext reject handles that are not listed there.
    dialogs_.push_back(std::move(dlg));
    proc(h, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(context));
    // The procedure may have closed the dialog while initialising, which frees the record. From
    // here h is checked as an address first, and the caller gets null although the last error is
    // ERROR_SUCCESS.
    if (isDialog(h)) proc(h, WM_SHOWWINDOW, 1, 0);
    SetLastError(ERROR_SUCCESS);
    return isDialog(h) ? h : nullptr;
}

int CockpitHost::closeDialog(HWND dialog) {
    auto it =
        std::find_if(dialogs_.begin(), dialogs_.end(), [dialog](const auto& d) { return d.get() == dialog; });
    // The closing flag stops a second round when the procedure itself calls oapiCloseDialog while
    // handling WM_DESTROY; that inner call gets 0.
    if (it == dialogs_.end() || (*it)->closing) return 0;
    (*it)->closing = true;
    // The procedure still sees an open dialog (and its context) while it handles WM_DESTROY.
    if ((*it)->proc) (*it)->proc(dialog, WM_DESTROY, 0, 0);
    // The procedure may have opened or closed other dialogs, which invalidates the iterator, so
    // the entry is searched again before it is erased.
    it =
        std::find_if(dialogs_.begin(), dialogs_.end(), [dialog](const auto& d) { return d.get() == dialog; });
    if (it != dialogs_.end()) dialogs_.erase(it);
    return 1;
}

bool CockpitHost::isDialog(HWND h) const {
    return h != nullptr &&
           std::any_of(dialogs_.begin(), dialogs_.end(), [h](const auto& d) { return d.get() == h; });
}

bool CockpitHost::isWindow(HWND h) const {
    if (h == nullptr) return false;
    for (const auto& d : dialogs_) {
        if (d.get() == h) return true;
        for (const auto& c : d->controls)
            if (c.get() == h) return true;
    }
    return false;
}

bool CockpitHost::pressDialogButton(HWND dialog, int controlId) {
    if (!isDialog(dialog)) return false;
    // IDOK and IDCANCEL skip the lookup and reach the procedure even when the template has no such
    // button; other ids need a visible, enabled BUTTON.
    if (controlId != IDCANCEL && controlId != IDOK) {
        auto& cs = dialog->controls;
        auto it = std::find_if(cs.begin(), cs.end(), [controlId](const auto& c) {
            return c->id == controlId && c->kind == OrvexWindow::Kind::Button;
        });
        if (it == cs.end() || !(*it)->visible || !(*it)->enabled) return false;
    }
    // The procedure may close the dialog here, so dialog must not be touched after this call.
    dialog->proc(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), 0), 0);
    return true;
}

HWND CockpitHost::findDialog(int resource, HINSTANCE module) const {
    for (const auto& d : dialogs_)
        if (d->resource == resource && (module == nullptr || d->module == module)) return d.get();
    return nullptr;
}

}  // namespace orvex::host::cockpit

HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resId, DLGPROC proc, DWORD flags, void* context) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return c->openDialog(hDLLInst, resId, proc, flags, context);
}

int oapiCloseDialog(HWND hDlg) {
    CockpitHost* c = CockpitHost::current();
    return c ? c->closeDialog(hDlg) : 0;
}

// A module's procedure can pass on messages it does not handle: WM_CLOSE and the cancel command
// close the dialog, which sends WM_DESTROY to that same procedure before this returns 1.
INT_PTR oapiDefDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr || !c->isDialog(hDlg)) return 0;
    if (uMsg == WM_CLOSE || (uMsg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
        c->closeDialog(hDlg);
        return 1;
    }
    return 0;
}

void* oapiGetDialogContext(HWND hDlg) {
    CockpitHost* c = CockpitHost::current();
    return c && c->isDialog(hDlg) ? hDlg->context : nullptr;
}

HWND GetDlgItem(HWND hDlg, int id) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr || !c->isDialog(hDlg)) return nullptr;
    for (const auto& ctl : hDlg->controls)
        if (ctl->id == id) return ctl.get();
    return nullptr;
}

BOOL SetWindowText(HWND hWnd, const char* text) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr || !c->isWindow(hWnd)) return false;
    hWnd->text = text ? text : "";
    return true;
}

// An unknown dialog or id gives a null handle, which isWindow refuses, so the result is false.
BOOL SetDlgItemText(HWND hDlg, int id, const char* text) {
    return SetWindowText(GetDlgItem(hDlg, id), text);
}

BOOL ShowWindow(HWND hWnd, int cmd) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr || !c->isWindow(hWnd)) return false;
    const bool was = hWnd->visible;
    hWnd->visible = cmd != SW_HIDE;
    return was;
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr || !c->isWindow(hWnd)) return false;
    // The result tells whether the window was disabled before the call, the reverse of the stored
    // flag.
    const bool wasDisabled = !hWnd->enabled;
    hWnd->enabled = enable != 0;
    return wasDisabled;
}

void oapiRegisterCustomControls(HINSTANCE hDLLInst) {
    if (CockpitHost* c = CockpitHost::current())
        c->customControlCalls().push_back("register " + orvex::host::moduleNameOf(hDLLInst));
}

void oapiUnregisterCustomControls(HINSTANCE hDLLInst) {
    if (CockpitHost* c = CockpitHost::current())
        c->customControlCalls().push_back("unregister " + orvex::host::moduleNameOf(hDLLInst));
}
