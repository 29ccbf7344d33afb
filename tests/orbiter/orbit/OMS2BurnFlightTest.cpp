// The OMS 2 burn as a crew flies it: the shipped post-insertion scenario and the shipped job that types
// the burn on the left keyboard, loads it, maneuvers, and EXECs; the engines fire at TIG, cut off
// after TGO, and leave the orbit the MNVR page predicted.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Atlantis.h"
#include "OrbiterTestHost.h"
#include "OrvexVessel.h"
#include "core/host.h"
#include "core/host_vessel.h"
#include "gpcsw/OMSBurnSoftware.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "gpcsw/StateVectorSoftware.h"

namespace orbiter_test {
namespace {

constexpr double kNmi = 1852.0;
constexpr double kTIG = 41 * 60 + 12;  //!< [s] MET the job types

class OMS2BurnFlightTest : public OrbiterTestHost {
  protected:
    OMS2BurnFlightTest() { trapFloatingPoint = true; }
    void SetUp() override {
        OrbiterTestHost::SetUp();
        // With the module's resources: the cockpit and its keyboards are built as in a user's run.
        Host().registerLinkedModule("OrvexVessel", orvex::host::ModuleExports{InitModule, ExitModule, ovcInit,
                                                                              ovcExit, orvexInstance});
    }
};

TEST_F(OMS2BurnFlightTest, CrewFliesTheOMS2CircularisationBurnFromThePostInsertionScenario) {
    ASSERT_TRUE(Host().loadScenarioFile("Scenarios/Orvex/PostInsertion.scn"));
    orvex::host::HostVessel* hv = Host().vesselByName("Atlantis");
    auto* sts = hv ? dynamic_cast<Atlantis*>(hv->iface) : nullptr;
    ASSERT_NE(sts, nullptr);
    test->step();
    EXPECT_EQ(sts->GetGPCMajorMode(), 104);
    auto* oms = dynamic_cast<dps::OMSBurnSoftware*>(sts->GetGPCSystem()->FindSoftware("OMSBurnSoftware"));
    auto* sv =
        dynamic_cast<dps::StateVectorSoftware*>(sts->GetGPCSystem()->FindSoftware("StateVectorSoftware"));
    ASSERT_NE(oms, nullptr);
    ASSERT_NE(sv, nullptr);
    const double massBefore = sts->GetMass();

    std::ifstream in(Host().defaultDataRoot() / "Scripts/Orvex/OMS2.lua");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(script.empty());
    ASSERT_TRUE(test->runScript(script)) << test->scriptError();

    EXPECT_EQ(sts->GetGPCMajorMode(), 105);
    ASSERT_TRUE(oms->IsLoaded());
    EXPECT_EQ(oms->GetPEG7().x, 207.0);
    EXPECT_EQ(oms->GetTIGSeconds(), kTIG);
    // Ignition on the first frame at or after TIG, cut-off on the first frame after TGO, as the burn's
    // log lines record them; both engines' propellant for that time went (and some for the RCS).
    ASSERT_TRUE(oms->IsBurnDone());
    const double tgo = oms->GetTGO();
    EXPECT_GT(tgo, 100.0);
    EXPECT_LT(tgo, 140.0);
    double ignition = -1, cutoff = -1, loggedTGO = -1;
    for (const std::string& line : test->log()) {
        std::sscanf(line.c_str(), "(OMSBurnSoftware) Ignition at MET %lf s, TGO %lf s", &ignition,
                    &loggedTGO);
        std::sscanf(line.c_str(), "(OMSBurnSoftware) Cut-off at MET %lf s", &cutoff);
    }
    EXPECT_NEAR(ignition, kTIG, 0.03);
    EXPECT_NEAR(cutoff - ignition, tgo, 0.03);
    const double omsPropellant = 2 * dps::OMSBurnSoftware::OMS_MASS_FLOW * tgo;
    EXPECT_GT(massBefore - sts->GetMass(), omsPropellant - 1.0);
    EXPECT_LT(massBefore - sts->GetMass(), omsPropellant * 1.05);

    // The orbit after the burn, as the state vectors give it (the page's CUR), against the page's
    // TGT prediction made before ignition.
    const double R = oapiGetSize(sts->GetGravityRef());
    double ra = 0, rp = 0, ta = 0, tp = 0;
    ASSERT_TRUE(sv->GetApogeeData(ra, ta));
    ASSERT_TRUE(sv->GetPerigeeData(rp, tp));
    const double targetHA = (oms->GetTargetApoapsis() - R) / kNmi;
    const double targetHP = (oms->GetTargetPeriapsis() - R) / kNmi;
    EXPECT_NEAR((ra - R) / kNmi, targetHA, 1.0);
    EXPECT_NEAR((rp - R) / kNmi, targetHP, 1.0);
    // A near-circular orbit at the apogee of the insertion orbit.
    EXPECT_GT(targetHP, 150.0);
    EXPECT_NEAR(targetHA, 163.0, 2.0);
}

}  // namespace
}  // namespace orbiter_test
