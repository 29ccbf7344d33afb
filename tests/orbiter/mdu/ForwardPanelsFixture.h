// An orbiter in major mode 201 in a headless host with its cockpit loaded at the commander's seat, and
// pixel helpers for the forward display panels' tests.
#pragma once

#include <orvex/gdi.h>

#include <string>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "OrbiterTestHost.h"
#include "OrvexVessel.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host.h"
#include "core/host_vessel.h"

namespace orbiter_test {

class ForwardPanelsFixture : public OrbiterTestHost {
  protected:
    void SetUp() override {
        OrbiterTestHost::SetUp();
        Host().registerLinkedModule("OrvexVessel",
                                    orvex::host::ModuleExports{InitModule, ExitModule, ovcInit, ovcExit});
        // Major mode 201: the orbit autopilot paints UNIV PTG, and the main-engine display software, which
        // writes the status lights' lines, is not active.
        Host().loadScenarioText("BEGIN_VESSELS\nAtlantis:OrvexVessel\nOPS 201\nEND\nEND_VESSELS\n");
        hostVessel = Host().vesselByName("Atlantis");
        sts = hostVessel ? dynamic_cast<Atlantis*>(hostVessel->iface) : nullptr;
        ASSERT_NE(sts, nullptr);
        test->step();  // the mode takes effect; the first frame loads the commander's seat
        Cockpit().deliverRedraws();
    }
    orvex::host::cockpit::CockpitHost& Cockpit() { return Host().cockpit(); }
    orvex::host::cockpit::VcArea* Area(int id) { return hostVessel->cockpit->area(id); }
    //! True when the w x h block at (x, y) of the area's surface equals the block at (sx, sy) of sheet.
    bool AreaShows(int area, int x, int y, SURFHANDLE sheet, int sx, int sy, int w, int h) {
        orvex::host::cockpit::VcArea* a = Area(area);
        if (a == nullptr || a->surface == nullptr || sheet == nullptr) return false;
        HDC shown = oapiGetDC(a->surface.get());
        HDC source = oapiGetDC(sheet);
        bool same = true;
        for (int j = 0; j < h && same; ++j)
            for (int i = 0; i < w && same; ++i)
                same = GetPixel(shown, x + i, y + j) == GetPixel(source, sx + i, sy + j);
        oapiReleaseDC(sheet, source);
        oapiReleaseDC(a->surface.get(), shown);
        return same;
    }

    Atlantis* sts = nullptr;
    orvex::host::HostVessel* hostVessel = nullptr;
};

}  // namespace orbiter_test
