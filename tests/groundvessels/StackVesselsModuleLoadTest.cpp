// The booster, tank and chute modules as the host loads them from the module directory (none of
// their code linked in): created from one scenario, separated through their own operations as
// the orbiter does, saved, deleted and unloaded.
#include <gtest/gtest.h>
#include <interop/Lookup.h>

#include <string>

#include "StackCarrier.h"
#include "core/host.h"
#include "testing/test_host.h"

namespace groundtest {
namespace {

using orvex::testing::TestHost;

std::string StackScenario() {
    return "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
           "BEGIN_FOCUS\n  VESSEL Stack\nEND_FOCUS\n"
           "BEGIN_VESSELS\n"
           "Stack:Orvex_TestCarrier\n" +
           FlightState(400e3) +
           "END\n"
           "Stack-LSRB:Orvex_LSRB\n  ATTACHED 0:0,Stack\nEND\n"
           "Stack-RSRB:Orvex_RSRB_FWC\n  ATTACHED 0:1,Stack\nEND\n"
           "Stack-ET:Orvex_Tank\n  ATTACHED 0:2,Stack\n  BURNT_TEX\nEND\n"
           "Stack-Chute:Orvex_Chute\n" +
           FlightState(2000.0, 20.0) +
           "END\n"
           "END_VESSELS\n";
}

TEST(StackVesselsModuleTest, HostLoadsSeparatesSavesAndUnloadsTheStackVessels) {
    std::string saved;
    {
        TestHost t;
        AddStackCarrier(t);
        ASSERT_TRUE(t.load(StackScenario())) << t.log().back();
        EXPECT_EQ(t.host().unknownLines(), 0);
        for (const char* module : {"Orvex_SRB", "Orvex_Tank", "OrvexChute"})
            ASSERT_NE(t.host().findModule(module), nullptr) << module;
        // Module exports: the version pair on the booster and tank, the state export on the tank only.
        for (const char* module : {"Orvex_SRB", "Orvex_Tank"}) {
            EXPECT_NE(t.host().findModule(module)->symbol("ModuleDate"), nullptr) << module;
            EXPECT_NE(t.host().findModule(module)->symbol("GetModuleVersion"), nullptr) << module;
        }
        EXPECT_EQ(t.host().findModule("Orvex_SRB")->symbol("ovcSetState"), nullptr);
        auto setState = reinterpret_cast<void (*)(VESSEL*, const VESSELSTATUS*)>(
            t.host().findModule("Orvex_Tank")->symbol("ovcSetState"));
        ASSERT_NE(setState, nullptr);

        StackCarrier& c = *t.vesselAs<StackCarrier>("Stack");
        EXPECT_STREQ(c.On(c.leftSRB)->GetClassName(), "Orvex_LSRB");
        EXPECT_STREQ(c.On(c.tank)->GetClassName(), "Orvex_Tank");
        EXPECT_EQ(oapiGetFocusObject(), c.GetHandle());

        // Only boosters and the tank pass the class tests.
        EXPECT_EQ(interop::AsBooster(c.On(c.tank)), nullptr);
        EXPECT_EQ(interop::AsTank(c.On(c.leftSRB)), nullptr);
        EXPECT_FALSE(interop::HandOverBooster(&c, 0, 0, 0));
        EXPECT_FALSE(interop::ScorchTank(t.vessel("Stack-Chute")));
        EXPECT_FALSE(interop::ScorchTank(nullptr));

        // Booster separation as the orbiter does it: detach, then hand over the burn.
        const double ignition = oapiGetSimTime() - 124.0;
        for (ATTACHMENTHANDLE point : {c.leftSRB, c.rightSRB}) {
            VESSEL* srb = c.On(point);
            ASSERT_NE(interop::AsBooster(srb), nullptr);
            ASSERT_TRUE(c.DetachChild(point, 0.0));
            EXPECT_TRUE(interop::HandOverBooster(srb, ignition, 0.04, 0.003));
        }
        EXPECT_TRUE(interop::ScorchTank(c.On(c.tank)));
        t.runFor(10.0);
        VESSEL* lsrb = t.vessel("Stack-LSRB");
        ASSERT_NE(lsrb, nullptr);
        EXPECT_DOUBLE_EQ(lsrb->GetThrusterLevel(lsrb->GetGroupThruster(THGROUP_MAIN, 0)), 0.0);
        EXPECT_LT(lsrb->GetPropellantMass(lsrb->GetPropellantHandleByIndex(0)), 0.003 * 501673.161);

        // Tank separation, then the tank moved through the module's state export.
        VESSEL* et = t.vessel("Stack-ET");
        ASSERT_TRUE(c.DetachChild(c.tank, 0.0));
        VESSELSTATUS st;
        et->GetStatus(st);
        st.rpos = _V(6.371e6 + 420e3, 0, 0);
        setState(et, &st);
        EXPECT_NEAR(et->GetAltitude(), 420e3, 1.0);
        t.step();

        VESSEL* chute = t.vessel("Stack-Chute");
        ASSERT_NE(chute, nullptr);
        saved = t.save();
        EXPECT_NE(saved.find("  SECTION_COUNT 5\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("  BURNT_TEX\n"), std::string::npos);
        EXPECT_NE(saved.find("  CHUTE_INFLATION 0\n"), std::string::npos);

        t.host().deleteVessel(*t.host().vesselByName("Stack-RSRB"));
        t.step();
        EXPECT_EQ(t.vessel("Stack-RSRB"), nullptr);
    }
    // A booster loaded from a scenario keeps the propellant it was saved with, so the save is stable.
    std::string resaved;
    {
        TestHost again;
        AddStackCarrier(again);
        ASSERT_TRUE(again.load(saved)) << again.log().back();
        resaved = again.save();
        EXPECT_EQ(resaved, saved);
    }
    TestHost third;
    AddStackCarrier(third);
    ASSERT_TRUE(third.load(resaved));
    EXPECT_EQ(third.save(), resaved);
}

// A run directory may hold a class configuration that gives a booster's or the tank's class name
// to a vessel of another module (here the host's test module) or of none. The booster and tank
// lookups take such a vessel as absent, with one log line each, and call nothing on it.
TEST(StackVesselsModuleTest, BoosterOrTankClassServedByAnotherModuleOrByNoneIsNoBoosterOrTank) {
    TestHost t;
    t.addClass("Orvex_LSRB", "Module = OrvexTestModule\nLogFrames = FALSE\n");
    t.addClass("Orvex_Tank", "Mass = 29000\n");
    ASSERT_TRUE(
        t.load("BEGIN_VESSELS\n"
               "Foreign-LSRB:Orvex_LSRB\n" +
               FlightState(400e3) +
               "END\n"
               "Real-RSRB:Orvex_RSRB\n" +
               FlightState(401e3) +
               "END\n"
               "Plain-ET:Orvex_Tank\n" +
               FlightState(402e3) +
               "END\n"
               "END_VESSELS\n"))
        << t.log().back();
    ASSERT_NE(t.host().findModule("OrvexTestModule"), nullptr);
    VESSEL* foreign = t.vessel("Foreign-LSRB");
    VESSEL* plain = t.vessel("Plain-ET");
    VESSEL* real = t.vessel("Real-RSRB");
    ASSERT_TRUE(foreign && plain && real);

    for (int again = 0; again < 3; ++again) {
        EXPECT_EQ(interop::AsBooster(foreign), nullptr);
        EXPECT_FALSE(interop::HandOverBooster(foreign, 0.0, 0.5, 0.5));
        EXPECT_EQ(interop::AsTank(plain), nullptr);
        EXPECT_FALSE(interop::ScorchTank(plain));
        t.step();
    }
    EXPECT_EQ(
        t.logCount(
            "(Host) orvexGetModuleInstance: vessel \"Foreign-LSRB\" of class \"Orvex_LSRB\" is no "
            "object of module Orvex_SRB (it is served by module OrvexTestModule); it is taken as absent"),
        1);
    EXPECT_EQ(
        t.logCount("(Host) orvexGetModuleInstance: vessel \"Plain-ET\" of class \"Orvex_Tank\" is no "
                   "object of module Orvex_Tank (its class configuration names no module); it is taken as "
                   "absent"),
        1);
    // The booster module's own vessel still is one; a class-name mismatch is no refusal to log.
    EXPECT_NE(interop::AsBooster(real), nullptr);
    EXPECT_EQ(interop::AsTank(real), nullptr);
    EXPECT_EQ(t.logCount("is no object of module"), 2);
    t.runFor(2.0);
}

}  // namespace
}  // namespace groundtest
