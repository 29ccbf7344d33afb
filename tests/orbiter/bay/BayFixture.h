// An orbiter in orbit with a payload vessel ("Sat", a plain vessel with an "XS" point underneath and a
// grapple point "G" on top), in a headless host; helpers for the latch groups' lines.
#pragma once

#include <discsignals/DiscreteBundle.h>
#include <orvex/oapi.h>

#include <cmath>
#include <string>

#include "../systems/PanelMouse.h"
#include "../vessel/OrbiterFixture.h"
#include "OrbiterWiring.h"
#include "panels/PanelA6.h"
#include "systems/LatchSystem.h"

namespace bay_test {

constexpr double kPayloadMass_kg = 1000.0;

class BayFixture : public orbiter_test::OrbiterFixture {
  protected:
    BayFixture() { trapFloatingPoint = true; }
    void SetUp() override {
        OrbiterFixture::SetUp();
        test->addClass("Orvex_TestPayload",
                       "Mass = 1000\nSize = 2.0\nInertia = 1 1 1\n"
                       "Attachment1 = P 0 -1 0  0 -1 0  0 0 1  XS\n"
                       "Attachment2 = P 0 1 0  0 1 0  0 0 1  G\n");
    }

    //! The orbiter in orbit (orbiter alone) with its extra lines, and "Sat" with its own lines.
    Atlantis* LoadWithPayload(const std::string& orbiterLines, const std::string& payloadLines) {
        const std::string text =
            "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_FOCUS\n  VESSEL Atlantis\nEND_FOCUS\n"
            "BEGIN_VESSELS\nAtlantis:OrvexVessel\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n"
            "  RVEL 0 0 7668.635675197651\n  AROT 0 0 0\n  VROT 0 0 0\n  CONFIGURATION 3\n" +
            orbiterLines +
            "END\nSat:Orvex_TestPayload\n  STATUS Orbiting Earth\n  RPOS 6778000 0 40\n"
            "  RVEL 0 0 7668.635675197651\n  AROT 0 0 0\n  VROT 0 0 0\n" +
            payloadLines + "END\nEND_VESSELS\n";
        if (!host->loadScenarioText(text)) return nullptr;
        sts = Orbiter();
        return sts;
    }
    //! The payload hung on latch group 0's point by the scenario.
    Atlantis* LoadLatched(const std::string& orbiterLines = "") {
        return LoadWithPayload(orbiterLines,
                               "  ATTACHED 0:" + std::to_string(Atlantis::CA_LATCH) + ",Atlantis\n");
    }

    VESSEL* Payload() const { return test->vessel("Sat"); }
    OBJHANDLE PayloadHandle() const { return oapiGetVesselByName("Sat"); }
    ActiveLatchGroup* Group(int g = 0) const { return sts->GetLatchGroup(g); }
    OBJHANDLE OnLatchPoint(int g = 0) const {
        return sts->GetAttachmentStatus(sts->GetAttachmentHandle(false, Atlantis::CA_LATCH + g));
    }

    void SetLine(const discsignals::BundleSpec& b, int line, bool on) {
        sts->GetBundleManager()->CreateBundle(b)->SetVoltage(line, on ? 5.0f : 0.0f);
    }
    bool IsSet(const discsignals::BundleSpec& b, int line) const {
        discsignals::DiscreteBundle* bundle = sts->GetBundleManager()->FindBundle(b.name);
        return bundle && bundle->GetVoltage(line) > discsignals::kSetThreshold;
    }
    vc::AtlantisPanel* A6() const { return sts->GetPanelGroup(Atlantis::PG_AFT).FindPanel("A6"); }
    bool A6Mouse(int event, float u, float v) {
        VECTOR3 p = _V(u, v, 0);
        return sts->clbkVCMouseEvent(vc::PanelA6::AREA_ID, event, p);
    }
    //! Turns panel A6's payload selector to a knob position, one click at a time.
    void TurnSelector(unsigned short position) {
        auto* knob = dynamic_cast<vc::RotaryDemuxSwitch*>(A6()->FindComponent("Payload Select"));
        ASSERT_NE(knob, nullptr);
        const systems_test::Box b = systems_test::RectOf(*knob, 400);
        ASSERT_FALSE(b.Empty());
        for (int guard = 0; guard < 6 && knob->GetPosition() != position; ++guard) {
            // A click on the pointer's left side turns it left (to lower positions).
            const double theta = (120.0 / 4.0 * knob->GetPosition() - 60.0) * RAD;
            const double side = knob->GetPosition() > position ? 1.0 : -1.0;
            const float lu = static_cast<float>(0.5 - side * 0.4 * std::cos(theta));
            const float lv = static_cast<float>(0.5 - side * 0.4 * std::sin(theta));
            A6Mouse(PANEL_MOUSE_LBDOWN, b.left + lu * (b.right - b.left), b.top + lv * (b.bottom - b.top));
        }
        ASSERT_EQ(knob->GetPosition(), position);
    }
    //! Puts panel A6's latch switch j (0..4) at 0 LATCH, 1 OFF or 2 RELEASE.
    void LatchSwitch(int j, unsigned short position) {
        const std::string name = "Payload Ret Latch " + std::to_string(j + 1);
        systems_test::MoveTo(dynamic_cast<vc::BasicSwitch*>(A6()->FindComponent(name)), name, position,
                             [this](int event, float u, float v) { return A6Mouse(event, u, v); });
    }
    //! Holds the close (or open) command of latch j of group g through panel A6: the selector on the
    //! group, the switch at LATCH or RELEASE (OFF when on is false).
    void Command(int g, int latch, bool close, bool on) {
        static constexpr unsigned short kKnob[3] = {vc::PanelA6::SEL_1, vc::PanelA6::SEL_2,
                                                    vc::PanelA6::SEL_3};
        TurnSelector(kKnob[g]);
        LatchSwitch(latch, on ? (close ? 0 : 2) : 1);
    }
    bool Latched(int g, int latch) const {
        return IsSet(wiring::kLatchStates[static_cast<std::size_t>(g)], 3 * latch);
    }
    bool Released(int g, int latch) const {
        return IsSet(wiring::kLatchStates[static_cast<std::size_t>(g)], 3 * latch + 1);
    }
    bool Ready(int g, int latch) const {
        return IsSet(wiring::kLatchStates[static_cast<std::size_t>(g)], 3 * latch + 2);
    }

    void RunFor(double seconds) { test->runFor(seconds); }

    Atlantis* sts = nullptr;
};

}  // namespace bay_test
