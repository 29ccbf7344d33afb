// The whole launch road with the engine controllers' own software: the sequencer counts down from
// T-31 s, the operating program sends the words through the engine interface units, the controllers
// start the engines, and T-0 follows with all three engines at rated thrust.
#include <gtest/gtest.h>

#include "LaunchFixture.h"

namespace launch_test {
namespace {

class LaunchRoad : public LaunchFixture {
  protected:
    //! Each controller restored with healthy watchdogs and both computers in process 13 (engine ready).
    static std::string ReadyEngines() {
        std::string lines = "OPS 101\n";
        for (const char* engine : {"MPS_C", "MPS_L", "MPS_R"})
            lines += std::string("@SUBSYSTEM ") + engine +
                     "\nCIE_chA bWDT 0 0\nCIE_chB bWDT 0 0\nDCU_chA SW 13\nDCU_chB SW 13\n@ENDSUBSYSTEM\n";
        return lines;
    }
};

TEST_F(LaunchRoad, CountdownStartsTheEnginesAndLiftsOff) {
    ASSERT_NE(LoadOrbiter(ReadyEngines()), nullptr);
    for (unsigned short e = 1; e <= 3; ++e) ControllerPower(e, true, true);
    InstallLaunchSoftware();
    auto owned = std::make_unique<RecordingRSLS>(sts->GetGPCSystem());
    RecordingRSLS* rsls = owned.get();
    sts->GetGPCSystem()->AddSoftware(std::move(owned));
    rsls->Realize();
    test->step(3);
    for (unsigned short e = 1; e <= 3; ++e) ASSERT_TRUE(SOP().GetEngineReadyFlag(e)) << e;

    rsls->SetLaunchMJD(oapiGetSimMJD() + 31.0 / 86400.0);
    rsls->StartRSLS();
    for (int i = 0; i < 2000 && rsls->IsActive(); ++i) test->step();
    EXPECT_FALSE(rsls->IsAborted()) << rsls->GetFailureMessage();
    EXPECT_TRUE(sts->GetLiftOffFlag());
    for (unsigned short e = 1; e <= 3; ++e) {
        EXPECT_GE(SOP().GetPercentChamberPress(e), 90.0) << e;
        EXPECT_FALSE(SOP().GetMajorComponentFailureFlag(e)) << e;
        EXPECT_FALSE(SOP().GetDataPathFailureFlag(e)) << e;
    }
    test->runFor(3.0);
    for (unsigned short e = 1; e <= 3; ++e) {
        EXPECT_EQ(sts->GetSSME(e)->GetState(), mps::SSME::MAINSTAGE) << e;
        EXPECT_NEAR(sts->GetSSMEThrustLevel(e), 100.0, 0.5) << e;
    }
}

}  // namespace
}  // namespace launch_test
