// Scenario text and helpers shared by the physics tests.
#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <orvex/host.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/module_loader.h"
#include "physics/earth.h"
#include "physics/world.h"
#include "testing/test_host.h"

namespace orvex::physics_test {

namespace earth = orvex::host::physics::earth;

//! Scenario with vessels (name, class, default-state lines).
inline std::string vessels(const std::vector<std::tuple<std::string, std::string, std::string>>& list) {
    std::ostringstream s;
    s << "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_FOCUS\n  VESSEL "
      << std::get<0>(list.front()) << "\nEND_FOCUS\nBEGIN_VESSELS\n";
    for (const auto& [name, cls, lines] : list) s << name << ":" << cls << "\n" << lines << "END\n";
    s << "END_VESSELS\n";
    return s.str();
}

//! One plain vessel "V" of class "Box" (mass 1000 kg) with the given default-state lines.
inline std::string oneVessel(const std::string& stateLines) {
    return vessels({{"V", "Box", stateLines}});
}

inline std::string num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

//! State lines of a free vessel at position r and velocity v (global frame).
inline std::string freeState(const VECTOR3& r, const VECTOR3& v) {
    return "  STATUS Orbiting Earth\n  RPOS " + num(r.x) + " " + num(r.y) + " " + num(r.z) + "\n  RVEL " +
           num(v.x) + " " + num(v.y) + " " + num(v.z) + "\n  AROT 0 0 0\n  VROT 0 0 0\n";
}

//! A test vessel class "Craft": 1000 kg empty, 500 kg propellant, a point for a child ("XP" at the
//! nose), a point to hang on a parent ("XC" at the tail) and three touchdown points 2 m below.
class Craft : public VESSEL2 {
  public:
    Craft(OBJHANDLE h, int fmodel) : VESSEL2(h, fmodel) {}
    void clbkSetClassCaps(FILEHANDLE) override {
        SetEmptyMass(1000);
        SetSize(2);
        SetPMI(_V(2, 2, 2));
        tank = CreatePropellantResource(500);
        childPoint = CreateAttachment(false, _V(0, 0, 5), _V(0, 0, 1), _V(0, 1, 0), "XP");
        parentPoint = CreateAttachment(true, _V(0, 0, -1), _V(0, 0, -1), _V(0, 1, 0), "XC");
        SetTouchdownPoints(_V(0, -2, 3), _V(-2, -2, -2), _V(2, -2, -2));
    }
    void clbkPreStep(double simt, double simdt, double mjd) override {
        if (preStep) preStep(simt, simdt, mjd);
    }
    std::function<void(double, double, double)> preStep;  //!< what a test does in the vessel's pre-step
    PROPELLANT_HANDLE tank = nullptr;
    ATTACHMENTHANDLE childPoint = nullptr, parentPoint = nullptr;
};

inline orvex::host::ModuleExports craftModule() {
    orvex::host::ModuleExports m;
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new Craft(h, f); };
    m.ovcExit = [](VESSEL* v) { delete v; };
    return m;
}

class PhysicsTest : public ::testing::Test {
  protected:
    explicit PhysicsTest(double frame = 0.02) : t(options(frame)) {
        t.addClass("Box", "Mass = 1000\nSize = 2\nInertia = 2 2 2\n");
        t.addClass("Craft", "Module = OrvexPhysicsTestCraft\n");
        t.host().registerLinkedModule("OrvexPhysicsTestCraft", craftModule());
    }
    static orvex::testing::TestHostOptions options(double frame) {
        orvex::testing::TestHostOptions o;
        o.frameLength_s = frame;
        return o;
    }
    Craft& craft(const std::string& name) {
        Craft* p = t.vesselAs<Craft>(name);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    VESSEL& v(const std::string& name = "V") {
        VESSEL* p = t.vessel(name);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    orvex::testing::TestHost t;
};

}  // namespace orvex::physics_test
