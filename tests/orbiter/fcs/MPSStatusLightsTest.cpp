// The main-engine status lights: red for a shut-down engine, yellow for a lockup, a data loss or status
// bit 2, all off without the tank, and held outside the launch modes.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "gpcsw/MPS_Dedicated_Display_Driver.h"
#include "launch/LaunchFixture.h"

namespace launch_test {
namespace {

// Drives the main-engine status lights by feeding status words into a loaded scenario, stepping
// the simulation and reading six discrete lines back as a string of ones and zeros. Each test
// loads a major mode first, reports for one or more engines, then steps so that the software can
// act on the reports before the lines are compared. The last test skips the lights and asks the
// driver directly which modes it serves.
class MPSStatusLights : public LaunchFixture {
  protected:
    //! Red of engines 1-3, then yellow of engines 1-3.
    std::array<bool, 6> Lights() const {
        discsignals::DiscreteBundle* bundle = sts->GetBundleManager()->CreateBundle("MPS_STATUS_LIGHTS", 6);
        std::array<bool, 6> lit{};
        for (int line = 0; line < 6; ++line)
            lit[static_cast<std::size_t>(line)] = bundle->GetVoltage(line) > 2.5f;
        return lit;
    }
    static std::string Show(const std::array<bool, 6>& lit) {
        std::string s;
        for (bool b : lit) s += b ? '1' : '0';
        return s;
    }
};

TEST_F(MPSStatusLights, FollowTheEngineStatus) {
    ASSERT_NE(LoadInMode(101, "CONFIGURATION 0\n"), nullptr);
    ReportAll(kReady, 0.0);
    test->step(2);
    EXPECT_EQ(Show(Lights()), "000000");
    struct Case {
        std::uint16_t status;
        const char* lights;  // red 1-3, yellow 1-3
    };
    // Applied in this order to engine 2: post-shutdown and status bit 2 are kept for good.
    const Case cases[] = {
        {kMainstage, "000000"},       {StatusWord(4, 4), "000010"},  // hydraulic lockup
        {StatusWord(4, 5), "000010"},                                // electrical lockup
        {kMainstage, "000000"},       {kShutdown, "010000"},
        {kPostShutdown, "010000"},    {kPostShutdown | 0x0004, "010010"},
        {kReady, "010010"},
    };
    // The cases share one vessel, so their order matters: the final kReady still expects "010010"
    // because of the two reports before it.
    for (const Case& c : cases) {
        Report(2, c.status, 50.0);
        test->step(2);
        EXPECT_EQ(Show(Lights()), c.lights) << std::hex << c.status;
    }
}

TEST_F(MPSStatusLights, ALostEngineLightsItsYellowLight) {
    ASSERT_NE(LoadInMode(102, "CONFIGURATION 2\n"), nullptr);
    ReportAll(kMainstage, 100.0);
    test->step(3);
    // Both channels must stop both their primary and secondary data, otherwise engine 3 would
    // still be heard.
    for (int c : {mps::CHANNEL_A, mps::CHANNEL_B}) Unit(3, c).sendPrimary = Unit(3, c).sendSecondary = false;
    test->step(6);
    // Asserting the flag first separates a loss that was not detected from a light that did not
    // follow it.
    ASSERT_TRUE(SOP().GetDataLossFlag(3));
    EXPECT_EQ(Show(Lights()), "000001");
}

TEST_F(MPSStatusLights, AreOffWithoutTheTank) {
    ASSERT_NE(LoadInMode(103, "CONFIGURATION 3\n"), nullptr);
    ASSERT_FALSE(sts->HasTank());
    // This word lights red and yellow when the tank is present, so dark lights here come from the
    // missing tank.
    ReportAll(kPostShutdown | 0x0004, 0.0);
    test->step(3);
    ASSERT_TRUE(SOP().GetPostShutdownPhaseFlag(1));
    EXPECT_EQ(Show(Lights()), "000000");
}

TEST_F(MPSStatusLights, KeepTheirLastValuesOutsideTheLaunchModes) {
    ASSERT_NE(LoadInMode(103, "CONFIGURATION 2\n"), nullptr);
    Report(1, kShutdown, 0.0);
    test->step(2);
    EXPECT_EQ(Show(Lights()), "100000");
    const auto& active = sts->GetGPCSystem()->GetActiveSoftware();
    EXPECT_EQ(active.front()->GetIdentifier(), "MPS_Dedicated_Display_Driver");

    sts->GetGPCSystem()->SetMajorMode(104);
    Report(1, kMainstage, 0.0);
    // Bit 2 would light the yellow of engine 2 if the driver still ran; the flag checked below
    // proves that the report did arrive.
    Report(2, kMainstage | 0x0004, 0.0);
    test->step(3);
    ASSERT_TRUE(SOP().GetStatusBit2Flag(2));
    EXPECT_EQ(Show(Lights()), "100000");
    for (const dps::SimpleGPCSoftware* s : sts->GetGPCSystem()->GetActiveSoftware())
        EXPECT_NE(s->GetIdentifier(), "MPS_Dedicated_Display_Driver");
}

TEST_F(MPSStatusLights, ServeOnlyTheLaunchModesAndThePadAbortMode) {
    dps::SimpleGPCSystem* gpc = nullptr;
    ASSERT_NE(LoadInMode(101, "CONFIGURATION 0\n"), nullptr);
    gpc = sts->GetGPCSystem();
    auto* driver = gpc->FindSoftware("MPS_Dedicated_Display_Driver");
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(gpc->GetAllSoftware().front().get(), driver);
    for (unsigned mode : {0u, 100u, 104u, 105u, 201u, 304u, 602u, 801u})
        EXPECT_FALSE(driver->OnMajorModeChange(mode)) << mode;
    for (unsigned mode : {101u, 102u, 103u, 601u}) EXPECT_TRUE(driver->OnMajorModeChange(mode)) << mode;
}

}  // namespace
}  // namespace launch_test
