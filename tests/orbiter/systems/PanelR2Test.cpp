// Panel R2: its switches and levers drive the boilers, auxiliary power units, ET umbilical doors and
// the engine controllers' power lines; its talkbacks show the systems; it answers the vessel's
// hydraulic-pressure question and keeps its positions in the scenario.
#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include <vector>

#include "PanelMouse.h"
#include "SystemsFixture.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host_vessel.h"
#include "mps/SSME.h"
#include "mps/SSMEController.h"
#include "panels/PanelR2.h"
#include "systems/APU.h"
#include "systems/ETUmbDoorSystem.h"

namespace systems_test {
namespace {

// Loads an orbiter with its cockpit placed, moves panel R2's controls by mouse events and checks
// what arrives at the other end: voltages on bundle lines, talkback flags, system states and saved
// scenario text. LoadWithCockpit has to run first, since it sets both the vessel and the panel
// pointer that the other helpers dereference. A moved control acts on its bundle line, the
// boilers, power units, doors and engine controllers pick that line up when frames run, and the
// talkbacks then show the result. Tests that reload call Restart and must fetch the panel again
// from the new vessel.
class PanelR2Test : public SystemsFixture {
  protected:
    // On a failed load this returns null and leaves the panel pointer as it was, so each test
    // asserts on the result before it touches a control. The lines argument is scenario text,
    // which lets a saved vessel block be loaded with the cockpit placed.
    Atlantis* LoadWithCockpit(const std::string& lines = "") {
        if (LoadOrbiter(lines) == nullptr) return nullptr;
        panel = sts->GetPanelR2();
        // The cockpit placement of a stack configuration: mouse areas, rectangles, animations.
        sts->AddOrbiterVisual(_V(0, 0, 0));
        return sts;
    }
    // The cast gives null for a component that is not a switch, and the callers dereference it
    // unchecked. Names must therefore match exactly, including the trailing space in "APU1 Cntlr
    // Pwr ".
    vc::BasicSwitch* Control(const std::string& name) const {
        return dynamic_cast<vc::BasicSwitch*>(panel->FindComponent(name));
    }
    vc::StandardTalkback* Talkback(const std::string& name) const {
        return dynamic_cast<vc::StandardTalkback*>(panel->FindComponent(name));
    }

    // Calls the vessel's callback directly, with u and v as x and y of the point, so no host click
    // handling is involved. The last test goes through the host instead.
    bool Mouse(int event, float u, float v) {
        VECTOR3 p = _V(u, v, 0);
        return sts->clbkVCMouseEvent(vc::PanelR2::AREA_SWITCHES, event, p);
    }
    //! Moves a switch or lever to a position through mouse events on its rectangle.
    void MoveTo(const std::string& name, unsigned short position) {
        // The namespace must be spelled out: this member has the same name as the shared helper
        // and would hide it.
        systems_test::MoveTo(Control(name), name, position,
                             [this](int event, float u, float v) { return Mouse(event, u, v); });
    }

    // Null until a load succeeds, and stale after Restart until it is fetched again.
    vc::PanelR2* panel = nullptr;
};

TEST_F(PanelR2Test, SwitchesAndLeversDriveTheirLines) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    ExpectControlsDriveLines(
        {
            {"APU1 Run", 2, {{"R2_To_APU1", 0, true}}},
            {"APU1 Run", 1, {{"R2_To_APU1", 0, false}}},
            {"APU1 Run", 0, {{"R2_To_APU1", 0, true}}},
            {"APU3 Run", 2, {{"R2_To_APU3", 0, true}, {"R2_To_APU1", 0, true}, {"R2_To_APU2", 0, false}}},
            {"Hyd Main Pump Press 2", 1, {{"R2_To_APU2", 3, true}}},
            {"Hyd Main Pump Press 2", 0, {{"R2_To_APU2", 3, false}}},
            {"APU3 Cntlr Pwr ", 1, {{"R2_To_APU3", 1, true}}},
            {"APU2 Fuel Tank Valve", 1, {{"R2_To_APU2", 2, true}}},
            {"Boiler1 N2 Supply", 1, {{"WSB1", 3, true}}},
            {"Boiler3 Cntlr Pwr/Htr", 2, {{"WSB3", 2, true}, {"WSB3", 1, false}}},
            {"Boiler3 Cntlr Pwr/Htr", 0, {{"WSB3", 1, true}, {"WSB3", 2, false}}},
            {"Boiler3 Cntlr Pwr/Htr", 1, {{"WSB3", 1, false}, {"WSB3", 2, false}}},
            {"ET Umb Centerline Latch", 0, {{"ETUmbDoors", 8, true}}},
            {"ET Umb Centerline Latch", 1, {{"ETUmbDoors", 8, false}}},
            {"ET Umb Left Door", 2, {{"ETUmbDoors", 1, true}, {"ETUmbDoors", 0, false}}},
            {"ET Umb Right Door Latch", 2, {{"ETUmbDoors", 7, true}, {"ETUmbDoors", 6, false}}},
            {"ET Umb Right Door Latch", 0, {{"ETUmbDoors", 6, true}, {"ETUmbDoors", 7, false}}},
            {"MPS Pwr Ctr AC1", 1, {{"SSMEC_R2_SWITCHES", 0, true}}},
            {"MPS Pwr Right AC1", 1, {{"SSMER_R2_SWITCHES", 1, true}}},
            {"MPS He Isol A Right", 2, {{"SSMER_R2_SWITCHES", 3, true}, {"SSMER_R2_SWITCHES", 2, false}}},
            {"MPS PRPLT Dump Sequence", 2, {{"MPSDUMP_R2_SWITCHES", 1, true}}},
            {"Pneu He Isol", 0, {{"PNEU_R2_SWITCHES", 2, true}, {"PNEU_R2_SWITCHES", 3, false}}},
        },
        [this](const std::string& name, unsigned short position) { MoveTo(name, position); });
}

TEST_F(PanelR2Test, AFreshPanelStartsWithEverythingOffAndTheCenterlineLatchAtGND) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    EXPECT_EQ(panel->CountComponents(), 54u);
    for (int n = 1; n <= 3; ++n) {
        const std::string r2 = "R2_To_APU" + std::to_string(n), wsb = "WSB" + std::to_string(n);
        for (int line = 0; line <= 3; ++line) EXPECT_FALSE(IsSet(r2, line)) << r2 << " " << line;
        for (int line = 1; line <= 3; ++line) EXPECT_FALSE(IsSet(wsb, line)) << wsb << " " << line;
    }
    for (int line = 0; line <= 8; ++line) EXPECT_FALSE(IsSet("ETUmbDoors", line)) << line;
    EXPECT_EQ(Control("ET Umb Centerline Latch")->GetPosition(), 1);
    EXPECT_EQ(Control("ET Umb Left Door")->GetPosition(), 1);
    EXPECT_EQ(Control("APU2 Run")->GetPosition(), 1);
    EXPECT_EQ(Control("MPS Pwr Left AC2")->GetPosition(), 0);
    // The engine controllers make their power bundles first; they have all eight lines the panel
    // drives, so helium isolation B and interconnect (lines 4 to 7) reach their lines too.
    for (const char* b : {"SSMEC_R2_SWITCHES", "SSMEL_R2_SWITCHES", "SSMER_R2_SWITCHES"})
        EXPECT_EQ(Bundle(b)->CountLines(), 8) << b;
    EXPECT_EQ(Bundle("PNEU_R2_SWITCHES")->CountLines(), 4);
    EXPECT_EQ(Bundle("MPSDUMP_R2_SWITCHES")->CountLines(), 4);
    MoveTo("He Interconnect Ctr", 0);
    EXPECT_EQ(Voltage("SSMEC_R2_SWITCHES", 6), 5.0f);
}

TEST_F(PanelR2Test, HydraulicPressureNeedsMoreThan2Point8VoltsOnAnyUnit) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    struct Case {
        float volts[3];
        bool pressure;
    };
    // The limit is strict and applies to each unit alone. Three units at exactly 2.8 V give no
    // pressure, and neither do 0.9, 2.79 and 2.8 V, although they add up to 6.49 V; a single unit
    // at 2.801 V is enough.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, false},  {{2.8f, 2.8f, 2.8f}, false}, {{2.81f, 0.0f, 0.0f}, true},
        {{0.0f, 2.801f, 0.0f}, true}, {{0.0f, 0.0f, 3.0f}, true},  {{0.9f, 2.79f, 2.8f}, false},
    };
    for (const Case& c : cases) {
        // All three voltages are written for every case, so nothing is left over from the case
        // before. No frame runs before the question is asked, so no system step can change them.
        for (int n = 0; n < 3; ++n)
            sts->GetBundleManager()
                ->FindBundle("R2_To_APU" + std::to_string(n + 1))
                ->SetVoltage(4, c.volts[n]);
        EXPECT_EQ(panel->HasHydraulicPressure(), c.pressure)
            << c.volts[0] << " " << c.volts[1] << " " << c.volts[2];
        EXPECT_EQ(sts->HasHydraulicPressure(), c.pressure);
    }
}

TEST_F(PanelR2Test, StartsAnAPUFromThePanelAndTheVesselThenHasHydraulicPressure) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    // Nitrogen and one controller supply make the boiler ready; with the unit's own controller
    // power and open fuel valve this completes the conditions for the ready talkback.
    MoveTo("Boiler1 N2 Supply", 1);
    MoveTo("Boiler1 Cntlr Pwr/Htr", 2);
    MoveTo("APU1 Cntlr Pwr ", 1);
    MoveTo("APU1 Fuel Tank Valve", 1);
    // The boiler works out its ready line in its pre-step, so the talkback can't follow the switch
    // moves until frames have run.
    Frames(2);
    EXPECT_EQ(Talkback("APU1 Ready to Start")->ShownFlag(), 8);
    EXPECT_EQ(Talkback("APU2 Ready to Start")->ShownFlag(), 0);
    MoveTo("APU1 Run", 2);
    // RunUntil also returns when the 10 s run out, which is why the running state is asserted
    // again afterwards.
    RunUntil([&] { return sts->GetAPU(1)->IsRunning(); }, 10.0);
    ASSERT_TRUE(sts->GetAPU(1)->IsRunning());
    Frames(1);
    EXPECT_EQ(Talkback("APU1 Ready to Start")->ShownFlag(), 0);
    RunFor(6.0);
    EXPECT_FALSE(sts->HasHydraulicPressure());  // LOW: about 900 psi
    // A running unit alone stays below the 2.8 V limit; taking the pump switch to 1 is what raises
    // the pressure. Units 2 and 3 never start, so one unit has to satisfy the vessel.
    MoveTo("Hyd Main Pump Press 1", 1);
    RunFor(12.0);
    EXPECT_TRUE(sts->HasHydraulicPressure());
    MoveTo("APU1 Run", 1);
    RunFor(20.0);
    EXPECT_EQ(sts->GetAPU(1)->GetState(), APU::OFF);
    EXPECT_FALSE(sts->HasHydraulicPressure());
}

TEST_F(PanelR2Test, DoorTalkbacksFollowTheDoorsOpenedFromThePanel) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    Frames(1);
    // For a door, flag 3 shows closed, 4 open and 0 neither end.
    EXPECT_EQ(Talkback("ET Umb Left Door Tb")->ShownFlag(), 3);
    EXPECT_EQ(Talkback("ET Umb Left Door Latch Tb")->ShownFlag(), 2);
    EXPECT_EQ(Talkback("ET Umb Door CL Latch Tb")->ShownFlag(), 1);
    MoveTo("ET Umb Left Door Latch", 2);
    MoveTo("ET Umb Left Door", 2);
    // After 7 s the latch has finished its travel while the door is still under way. The further
    // 25 s bring the door to its open end; the right door got no command and must still show
    // closed.
    RunFor(7.0);
    EXPECT_EQ(Talkback("ET Umb Left Door Latch Tb")->ShownFlag(), 10);
    EXPECT_EQ(Talkback("ET Umb Left Door Tb")->ShownFlag(), 0);  // between its ends
    RunFor(25.0);
    EXPECT_EQ(Talkback("ET Umb Left Door Tb")->ShownFlag(), 4);
    EXPECT_EQ(Talkback("ET Umb Right Door Tb")->ShownFlag(), 3);
    // The open door closes again: the centerline latch is still stowed.
    MoveTo("ET Umb Left Door", 0);
    RunFor(26.0);
    EXPECT_EQ(Talkback("ET Umb Left Door Tb")->ShownFlag(), 3);
}

TEST_F(PanelR2Test, MPSPowerSwitchesPowerTheEngineControllers) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    struct Case {
        const char* control;
        unsigned short engine;
        int channel;
    };
    // Channels do not follow the AC numbers: on the right engine AC3 feeds channel 0 and AC1
    // channel 1, on the left AC2 feeds channel 0.
    const Case cases[] = {
        {"MPS Pwr Ctr AC1", 1, 0},  {"MPS Pwr Ctr AC2", 1, 1},   {"MPS Pwr Left AC2", 2, 0},
        {"MPS Pwr Left AC3", 2, 1}, {"MPS Pwr Right AC3", 3, 0}, {"MPS Pwr Right AC1", 3, 1},
    };
    Frames(1);
    for (const Case& c : cases) {
        EXPECT_FALSE(sts->GetSSME(c.engine)->GetController()->IsChannelPowered(c.channel)) << c.control;
        MoveTo(c.control, 1);
        Frames(1);
        EXPECT_TRUE(sts->GetSSME(c.engine)->GetController()->IsChannelPowered(c.channel)) << c.control;
        // Switching off again proves that the channel follows the line rather than latching on.
        MoveTo(c.control, 0);
        Frames(1);
        EXPECT_FALSE(sts->GetSSME(c.engine)->GetController()->IsChannelPowered(c.channel)) << c.control;
    }
}

TEST_F(PanelR2Test, PositionsSurviveSaveAndLoadAndTheCockpitPlacement) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    MoveTo("ET Umb Centerline Latch", 0);
    MoveTo("APU1 Run", 0);
    MoveTo("Boiler2 Cntlr Pwr/Htr", 0);
    MoveTo("MPS Pwr Left AC2", 1);
    MoveTo("LH2 Ullage Press", 1);
    MoveTo("APU2 Cntlr Pwr ", 1);
    const std::string saved = SavedVesselBlock();
    // Controls with named positions save the name, the MPS power switches a bracketed number. The
    // Ctr AC1 and APU3 lines show that controls nobody moved are written too.
    for (const char* line :
         {"@PANEL R2\n", "  \"ET Umb Centerline Latch\" STOW\n", "  \"APU1 Run\" START ORIDE/RUN\n",
          "  \"Boiler2 Cntlr Pwr/Htr\" B\n", "  \"MPS Pwr Left AC2\" [1]\n", "  \"MPS Pwr Ctr AC1\" [0]\n",
          "  \"LH2 Ullage Press\" AUTO\n", "  \"APU2 Cntlr Pwr \" ON\n", "  \"APU3 Cntlr Pwr \" OFF\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
    // Talkbacks keep no state.
    EXPECT_EQ(saved.find("Ready to Start\""), std::string::npos);

    Restart();
    // Loads without placing the cockpit, so the line checks below prove that reading the scenario
    // alone drives the bundles.
    ASSERT_NE(LoadOrbiter(saved), nullptr);
    panel = sts->GetPanelR2();
    EXPECT_TRUE(IsSet("ETUmbDoors", 8));
    EXPECT_TRUE(IsSet("R2_To_APU1", 0));
    EXPECT_TRUE(IsSet("WSB2", 1));
    EXPECT_TRUE(IsSet("SSMEL_R2_SWITCHES", 0));
    EXPECT_TRUE(IsSet("R2_To_APU2", 1));
    // Placing the cockpit after the load keeps the loaded positions.
    sts->AddOrbiterVisual(_V(0, 0, 0));
    EXPECT_EQ(Control("ET Umb Centerline Latch")->GetPosition(), 0);
    EXPECT_TRUE(IsSet("ETUmbDoors", 8));
    // Saving again must give the same text, so neither the load nor the placement may alter
    // anything in the vessel block.
    EXPECT_EQ(SavedVesselBlock(), saved);
}

TEST_F(PanelR2Test, DoorRunInterruptedBySaveAndLoadEndsWhereAnUnbrokenRunEnds) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    MoveTo("ET Umb Right Door Latch", 2);
    MoveTo("ET Umb Right Door", 2);
    RunFor(10.0);
    // The save falls at 10 s. The first vessel runs on for 15 s, and the reloaded one gets the
    // same 15 s, so both are compared after 25 s of door travel.
    const std::string saved = SavedVesselBlock();
    RunFor(15.0);
    auto doors = [this] {
        // The lookup goes through the current vessel at each call, so the same lambda serves the
        // vessel made after Restart.
        auto* d = dynamic_cast<ETUmbDoorSystem*>(sts->GetSubsystemDirector()->FindSubsystem("ETUmbDoors"));
        return std::vector<double>{d->GetPosition(ETUmbDoorSystem::RIGHT_DOOR),
                                   d->GetPosition(ETUmbDoorSystem::RIGHT_LATCH),
                                   d->GetPosition(ETUmbDoorSystem::LEFT_DOOR)};
    };
    const std::vector<double> unbroken = doors();
    // The door has to be still moving here; once at its end stop, both runs would agree even if
    // the load had lost some travel.
    EXPECT_GT(unbroken[0], 0.5);
    EXPECT_LT(unbroken[0], 1.0);

    Restart();
    ASSERT_NE(LoadWithCockpit(saved), nullptr);
    RunFor(15.0);
    const std::vector<double> resumed = doors();
    for (std::size_t i = 0; i < unbroken.size(); ++i) EXPECT_NEAR(resumed[i], unbroken[i], 1e-5) << i;
}

TEST_F(PanelR2Test, RegistersItsSwitchAreaAndTalkbacksAndTakesHostClicks) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    orvex::host::HostVessel* hv = host->vesselByName("Atlantis");
    ASSERT_TRUE(host->cockpit().loadVC(*hv, 0));
    panel->RegisterVC();
    EXPECT_TRUE(Logged("Registering PanelR2"));
    const orvex::host::cockpit::VcArea* area = hv->cockpit->area(vc::PanelR2::AREA_SWITCHES);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->mouseMode, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED);
    EXPECT_EQ(area->redrawMode, PANEL_REDRAW_NEVER);
    ASSERT_TRUE(area->quadrilateral);
    EXPECT_TRUE(area->corners[0] == _V(0.9524, 1.8417, 14.6602));
    EXPECT_TRUE(area->corners[3] == _V(1.4477, 1.8755, 13.8048));
    struct Tb {
        int area, left, top;
    };
    // Each talkback area is 32 by 18 pixels from its left and top edge: area 401 spans 451 to 483
    // and 706 to 724. Unlike the switch area, these ignore the mouse and redraw on request.
    for (const Tb& t : {Tb{401, 451, 706}, Tb{403, 598, 706}, Tb{404, 253, 1723}, Tb{408, 672, 1726}}) {
        const orvex::host::cockpit::VcArea* a = hv->cockpit->area(t.area);
        ASSERT_NE(a, nullptr) << t.area;
        EXPECT_EQ(a->rect.left, t.left) << t.area;
        EXPECT_EQ(a->rect.top, t.top) << t.area;
        EXPECT_EQ(a->rect.right - a->rect.left, 32) << t.area;
        EXPECT_EQ(a->rect.bottom - a->rect.top, 18) << t.area;
        EXPECT_EQ(a->redrawMode, PANEL_REDRAW_USER) << t.area;
        EXPECT_EQ(a->mouseMode, PANEL_MOUSE_IGNORE) << t.area;
    }
    // The centerline latch rests at GND, its top position: a host click on the lower part of its
    // rectangle moves it down to STOW.
    EXPECT_TRUE(test->click("Atlantis", vc::PanelR2::AREA_SWITCHES, PANEL_MOUSE_LBDOWN, 0.22, 0.91));
    // The rectangle's second coordinate grows downwards, so 0.91 hits the lower part. The click
    // passes through the host and must change both the position and the bundle line.
    EXPECT_EQ(Control("ET Umb Centerline Latch")->GetPosition(), 0);
    EXPECT_TRUE(IsSet("ETUmbDoors", 8));
    // Between the switches nothing takes the click.
    EXPECT_FALSE(test->click("Atlantis", vc::PanelR2::AREA_SWITCHES, PANEL_MOUSE_LBDOWN, 0.6, 0.02));
}

}  // namespace
}  // namespace systems_test
