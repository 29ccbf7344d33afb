/*
 * Implements a vessel that turns cockpit callbacks into text lines which tests can compare, along
 * with the module functions that create and destroy it. Loading a cockpit position registers its
 * areas, and their mouse and redraw callbacks then report back by area id. The module handle is
 * kept from init until exit so that tests can open the module's dialog templates.
 */
#include "probe_vessel.h"

#include <cstdio>

namespace probe {

namespace {
HINSTANCE g_module = nullptr;
}

ProbeVessel::ProbeVessel(OBJHANDLE h, int fm) : VESSEL3(h, fm) {}

void ProbeVessel::clbkSetClassCaps(FILEHANDLE) {
    AddMesh(oapiLoadMeshGlobal("Probe\\Body"));
    SetCameraOffset(_V(0, 1, 2));
}

// The request is logged before the position is checked, so refused positions show up in the events
// too.
bool ProbeVessel::clbkLoadVC(int id) {
    events.push_back("loadvc " + std::to_string(id));
    if (id == 0) {
        SURFHANDLE tex = oapiGetTextureHandle(GetMeshTemplate(0), 1);
        oapiVCRegisterArea(kScreenArea, RECT{10, 20, 74, 52}, PANEL_REDRAW_USER,
                           PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED,
                           PANEL_MAP_BACKGROUND, tex);
        oapiVCSetAreaClickmode_Quadrilateral(kScreenArea, _V(-1, 1, 0), _V(1, 1, 0), _V(-1, 0, 0),
                                             _V(1, 0, 0));
        oapiVCRegisterArea(kMouseArea, PANEL_REDRAW_NEVER, PANEL_MOUSE_LBDOWN);
        oapiVCRegisterArea(kNeverArea, RECT{0, 0, 8, 8}, PANEL_REDRAW_NEVER, PANEL_MOUSE_IGNORE,
                           PANEL_MAP_NONE, tex);
        // Positions 0 and 1 name each other as neighbours, and -1 means no neighbour on that side.
        oapiVCSetNeighbours(-1, 1, -1, -1);
        // The screen area is redrawn only on request, so this asks for its first drawing.
        oapiVCTriggerRedrawArea(-1, kScreenArea);
        return true;
    }
    if (id == 1) {
        oapiVCRegisterArea(kMouseArea, PANEL_REDRAW_NEVER, PANEL_MOUSE_LBDOWN);
        oapiVCSetNeighbours(0, -1, -1, -1);
        return true;
    }
    return false;
}

bool ProbeVessel::clbkLoadGenericCockpit() {
    events.push_back("generic");
    return true;
}

bool ProbeVessel::clbkVCMouseEvent(int id, int event, VECTOR3& p) {
    char line[96];
    std::snprintf(line, sizeof line, "mouse %d %d %.2f %.2f", id, event, p.x, p.y);
    events.push_back(line);
    return true;
}

bool ProbeVessel::clbkVCRedrawEvent(int id, int event, SURFHANDLE surf) {
    events.push_back("redraw " + std::to_string(id) + " " + std::to_string(event));
    lastRedrawSurface = surf;
    if (id != kScreenArea || surf == nullptr) return false;
    HDC dc = oapiGetDC(surf);
    HBRUSH brush = CreateSolidBrush(screenColour);
    // Only the top left 16 x 8 pixels of the 64 x 32 area are filled, so a test can tell drawn
    // pixels from untouched ones.
    RECT r{0, 0, 16, 8};
    FillRect(dc, &r, brush);
    // FillRect takes the brush directly and it is never selected into the context, so it can be
    // deleted before the context is released.
    DeleteObject(brush);
    oapiReleaseDC(surf, dc);
    return true;
}

bool ProbeVessel::clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    events.push_back("hud " + std::to_string(mode));
    // Copied by value, so it can still be read after the callback returns.
    lastHud = *hps;
    // A boresight cross of 21 pixels and a box around it.
    skp->Line(hps->CX - 10, hps->CY, hps->CX + 11, hps->CY);
    skp->Line(hps->CX, hps->CY - 10, hps->CX, hps->CY + 11);
    skp->Rectangle(hps->CX - 40, hps->CY - 40, hps->CX + 41, hps->CY + 41);
    skp->Text(10, 10, "HUD", 3);
    return true;
}

void ProbeVessel::clbkMFDMode(int mfd, int mode) {
    events.push_back("mfdmode " + std::to_string(mfd) + " " + std::to_string(mode));
}

void ProbeVessel::clbkVisualCreated(VISHANDLE vis, int refcount) {
    events.push_back("visual " + std::to_string(refcount));
    visual = vis;
}

VESSEL* create(OBJHANDLE h, int fm) {
    return new ProbeVessel(h, fm);
}
void destroy(VESSEL* v) {
    delete v;
}
void init(HINSTANCE module) {
    g_module = module;
    oapiRegisterCustomControls(module);
}
void exit(HINSTANCE module) {
    oapiUnregisterCustomControls(module);
    g_module = nullptr;
}
HINSTANCE moduleInstance() {
    return g_module;
}

}  // namespace probe

// The exported entry points forward to the same functions that a linked module registers directly,
// so both ways of loading behave alike.
DLLCLBK void InitModule(HINSTANCE h) {
    probe::init(h);
}
DLLCLBK void ExitModule(HINSTANCE h) {
    probe::exit(h);
}
DLLCLBK VESSEL* ovcInit(OBJHANDLE h, int fm) {
    return probe::create(h, fm);
}
DLLCLBK void ovcExit(VESSEL* v) {
    probe::destroy(v);
}
