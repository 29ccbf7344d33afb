// An orbiter in orbit with its docking system, docking targets of a plain class with an "APAS" port,
// and helpers to press the control unit's buttons and place targets above the ring.
#pragma once

#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <cstdio>
#include <string>

#include "SystemsFixture.h"
#include "eva_docking/ODS.h"

namespace systems_test {

using eva_docking::ODS;

constexpr const char* kCommands = "PANELA8A3_TO_DSCU_A";
constexpr const char* kLinesA = "DSCU_TO_PANELA8A3_A";
constexpr const char* kLinesB = "DSCU_TO_PANELA8A3_B";

class DockingFixture : public SystemsFixture {
  protected:
    //! An orbiter in orbit (its visual built, so the ring has its animation), with the given lines in
    //! its block and other vessels after it.
    Atlantis* LoadInOrbit(const std::string& lines = "", const std::string& others = "") {
        test->addClass("DockingTarget", "Mass = 3500\nAttachment1 = P 0 -1.2 0  0 -1 0  0 0 1  APAS\n");
        test->addClass("Box", "Mass = 100\n");
        const std::string scenario = "BEGIN_VESSELS\nAtlantis:OrvexVessel\n  STATUS Orbiting Earth\n"
                                     "  RPOS 6778000 0 0\n  RVEL 0 0 7668.635675\n  CONFIGURATION 3\n" +
                                     lines + "END\n" + others + "END_VESSELS\n";
        host->loadScenarioText(scenario);
        sts = Orbiter();
        return sts;
    }
    ODS& Ods() const { return *sts->GetODS(); }
    double Ring() const { return Ods().GetRingState().pos; }
    //! A push button held for one frame, as a crew member's short press.
    void Press(ODS::Command c) {
        SetLine(kCommands, c, true);
        Frames(1);
        SetLine(kCommands, c, false);
    }
    void PowerAndArm() {
        Press(ODS::POWER_ON);
        Press(ODS::APDS_CIRC_PROT_OFF);
    }
    //! The ring's docking point, from the orbiter's "APAS" attachment point.
    VECTOR3 APASPoint() const {
        VECTOR3 pos, dir, rot;
        sts->GetAttachmentParams(sts->GetODSAttachment(), pos, dir, rot);
        return pos;
    }
    //! A docking target created now with its port the given height above the ring's docking point, at
    //! rest relative to the orbiter.
    OBJHANDLE CreateTargetAbove(double gap_m) {
        const VECTOR3 where = Ods().GetDockingPoint() + _V(0, 1.2 + gap_m, 0);
        VESSELSTATUS2 vs;
        sts->GetStatusEx(&vs);
        VECTOR3 global, own;
        sts->Local2Global(where, global);
        oapiGetGlobalPos(sts->GetHandle(), &own);
        vs.rpos = vs.rpos + (global - own);
        vs.flag = 0;
        return oapiCreateVesselEx("T", "DockingTarget", &vs);
    }
    //! A vessel block at a point of the orbiter's frame, moving with it.
    std::string VesselAt(const std::string& name, const std::string& cls, const VECTOR3& local) const {
        char text[256];
        std::snprintf(text, sizeof text,
                      "%s:%s\n  STATUS Orbiting Earth\n  RPOS %.6f %.6f %.6f\n  RVEL 0 0 7668.635675\nEND\n",
                      name.c_str(), cls.c_str(), 6778000.0 + local.x, local.y, local.z);
        return text;
    }
};

}  // namespace systems_test
