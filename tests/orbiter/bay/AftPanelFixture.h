// An orbiter in orbit in a headless host with the module's drawing sheets, seen from the RMS work
// station (cockpit position 9), where the aft panels take clicks on their areas as a crew member
// gives them; helpers for bundle lines, switches and knobs.
#pragma once

#include <discsignals/DiscreteBundle.h>
#include <gtest/gtest.h>
#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include <cmath>
#include <string>

#include "../systems/PanelMouse.h"
#include "../vessel/OrbiterFixture.h"
#include "Atlantis.h"
#include "OrvexVessel.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host.h"
#include "core/host_vessel.h"

namespace bay_test {

class AftPanelFixture : public orbiter_test::OrbiterFixture {
  protected:
    static constexpr int kRMSWorkStation = 9;

    AftPanelFixture() { trapFloatingPoint = true; }
    void SetUp() override {
        // The module with its start and end, which make the digit, light and talkback sheets.
        OrbiterTestHost::SetUp();
        host = &Host();
        orvex::host::ModuleExports exports{InitModule, ExitModule, ovcInit, ovcExit};
        exports.instance = orvexInstance;
        host->registerLinkedModule("OrvexVessel", exports);
    }

    //! The orbiter alone in orbit with the extra lines and, unless the keys are empty, a mission of its
    //! own written from them; in the RMS work station after one frame.
    Atlantis* LoadInOrbit(const std::string& missionKeys, const std::string& lines = "") {
        static int missions = 0;
        std::string mission;
        if (!missionKeys.empty()) {
            const std::string name = "AFT_PANELS_" + std::to_string(++missions);
            WriteRunFile("Missions/Orvex/" + name + ".cfg", missionKeys);
            mission = "  MISSION " + name + "\n";
        }
        sts = Load(
            "  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 0 7668.635675197651\n  AROT 0 0 0\n"
            "  VROT 0 0 0\n  CONFIGURATION 3\n" +
            mission + lines);
        return EnterWorkStation();
    }
    //! A shipped scenario (path under the data root), in the RMS work station after one frame.
    Atlantis* LoadShipped(const std::string& scenario) {
        if (!host->loadScenarioFile(scenario)) return nullptr;
        sts = Orbiter();
        return EnterWorkStation();
    }

    //! A scenario's text (a saved one), in the RMS work station after one frame.
    Atlantis* LoadText(const std::string& text) {
        if (!host->loadScenarioText(text)) return nullptr;
        sts = Orbiter();
        return EnterWorkStation();
    }

    //! A panel's "@PANEL" block of a saved scenario, up to its end line; empty without one.
    static std::string PanelBlock(const std::string& text, const std::string& panel) {
        const auto begin = text.find("@PANEL " + panel + "\n");
        if (begin == std::string::npos) return {};
        return text.substr(begin, text.find("@ENDPANEL", begin) - begin);
    }

    bool Mouse(int area, int event, float u, float v) {
        return host->cockpit().mouseEvent(*hostVessel, area, event, u, v);
    }
    systems_test::MouseFn On(int area) {
        return [this, area](int event, float u, float v) { return Mouse(area, event, u, v); };
    }
    vc::AtlantisPanel* Panel(const char* name) const {
        return sts->GetPanelGroup(Atlantis::PG_AFT).FindPanel(name);
    }
    template <class T>
    T* Control(const char* panel, const std::string& name) const {
        vc::AtlantisPanel* p = Panel(panel);
        return p ? dynamic_cast<T*>(p->FindComponent(name)) : nullptr;
    }
    //! Where a crew member presses a control: at the fraction f of its rectangle along the way it moves
    //! (down the rectangle, or across it for a horizontal switch), in the middle the other way.
    struct Point {
        float u, v;
    };
    static Point PointOn(const vc::AtlantisVCComponent& c, float f, bool horizontal = false) {
        const systems_test::Box b = systems_test::RectOf(c, 400);
        return horizontal ? Point{b.left + f * (b.right - b.left), b.V()} : Point{b.U(), b.V(f)};
    }
    bool Press(int area, const vc::AtlantisVCComponent* c, float f = 0.5f, bool horizontal = false,
               int event = PANEL_MOUSE_LBDOWN) {
        if (c == nullptr) return false;
        const Point p = PointOn(*c, f, horizontal);
        return Mouse(area, event, p.u, p.v);
    }
    //! Moves a switch of a panel one click per position (upper or left part up, lower or right part
    //! down).
    void MoveSwitch(int area, const char* panel, const std::string& name, unsigned short position,
                    bool horizontal = false) {
        auto* sw = Control<vc::BasicSwitch>(panel, name);
        ASSERT_NE(sw, nullptr) << name;
        ASSERT_FALSE(systems_test::RectOf(*sw, 400).Empty()) << name << " has no mouse rectangle";
        for (int guard = 0; guard < 4 && sw->GetPosition() != position; ++guard)
            Press(area, sw, sw->GetPosition() < position ? 0.2f : 0.8f, horizontal);
        ASSERT_EQ(sw->GetPosition(), position) << name;
    }
    //! Lets go of a spring-loaded switch where it was pressed to reach the position.
    void Release(int area, const char* panel, const std::string& name, unsigned short from,
                 bool horizontal = false) {
        Press(area, Control<vc::BasicSwitch>(panel, name), from == 2 ? 0.2f : 0.8f, horizontal,
              PANEL_MOUSE_LBUP);
    }
    //! Turns a knob by clicks beside its pointer, one position per click: the pointer stands at
    //! range / (n - 1) x position + offset degrees.
    void TurnKnob(int area, vc::RotaryDemuxSwitch* knob, unsigned short target, double range_deg,
                  double offset_deg) {
        ASSERT_NE(knob, nullptr);
        const systems_test::Box b = systems_test::RectOf(*knob, 400);
        ASSERT_FALSE(b.Empty());
        const unsigned short n = knob->CountPositions();
        for (int guard = 0; guard < 2 * n && knob->GetPosition() != target; ++guard) {
            const double theta = (range_deg / (n - 1) * knob->GetPosition() + offset_deg) * RAD;
            const double side = knob->GetPosition() > target ? 1.0 : -1.0;  // +1 turns down
            const float lu = static_cast<float>(0.5 - side * 0.4 * std::cos(theta));
            const float lv = static_cast<float>(0.5 - side * 0.4 * std::sin(theta));
            Mouse(area, PANEL_MOUSE_LBDOWN, b.left + lu * (b.right - b.left),
                  b.top + lv * (b.bottom - b.top));
        }
        ASSERT_EQ(knob->GetPosition(), target) << knob->GetIdentifier();
    }

    discsignals::DiscreteBundle* Bundle(const discsignals::BundleSpec& b) const {
        return sts->GetBundleManager()->CreateBundle(b);
    }
    void SetVoltage(const discsignals::BundleSpec& b, int line, float volts) {
        Bundle(b)->SetVoltage(static_cast<unsigned short>(line), volts);
    }
    bool IsSet(const discsignals::BundleSpec& b, int line) const {
        return Bundle(b)->GetVoltage(static_cast<unsigned short>(line)) > discsignals::kSetThreshold;
    }
    orvex::host::cockpit::VcArea* Area(int id) const { return hostVessel->cockpit->area(id); }

    Atlantis* sts = nullptr;
    orvex::host::HostVessel* hostVessel = nullptr;

  private:
    Atlantis* EnterWorkStation() {
        hostVessel = host->vesselByName("Atlantis");
        if (sts == nullptr || hostVessel == nullptr) return nullptr;
        if (!host->cockpit().loadVC(*hostVessel, kRMSWorkStation)) return nullptr;
        test->step(1);
        return sts;
    }
};

}  // namespace bay_test
