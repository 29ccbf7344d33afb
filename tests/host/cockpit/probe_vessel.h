// A vessel for the cockpit tests: it registers cockpit areas, draws on redraws and the HUD,
// and writes down every cockpit callback it gets.
#pragma once

#include <orvex/host.h>

#include <string>
#include <vector>

namespace probe {

// Areas of cockpit position 0 (position 1 has only kMouseArea; every other position is refused).
constexpr int kScreenArea = 1;  //!< 64 x 32 texture area, redraw on request, left button down/up/held
constexpr int kMouseArea = 2;   //!< mouse only, button down
constexpr int kNeverArea = 3;   //!< texture area that is never redrawn

class ProbeVessel : public VESSEL3 {
  public:
    ProbeVessel(OBJHANDLE h, int fm);
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    bool clbkLoadVC(int id) override;
    bool clbkLoadGenericCockpit() override;
    bool clbkVCMouseEvent(int id, int event, VECTOR3& p) override;
    bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf) override;
    bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override;
    void clbkMFDMode(int mfd, int mode) override;
    void clbkVisualCreated(VISHANDLE vis, int refcount) override;

    std::vector<std::string> events;  //!< one line per callback
    VISHANDLE visual = nullptr;
    SURFHANDLE lastRedrawSurface = nullptr;
    HUDPAINTSPEC lastHud;
    DWORD screenColour = RGB(255, 0, 0);  //!< what a redraw of kScreenArea fills with
};

VESSEL* create(OBJHANDLE h, int fm);
void destroy(VESSEL* v);
void init(HINSTANCE module);
void exit(HINSTANCE module);
HINSTANCE moduleInstance();

}  // namespace probe
