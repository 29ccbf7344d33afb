// The orbiter's link to the launch platform it stands on: the platform found on the orbiter's "XHDP"
// point, the GPC start, sparks and T-0 signals reaching the platform module, and the touchdown points the
// stack takes from the platform.
#include <gtest/gtest.h>
#include <interop/IOrvexMLP.h>
#include <orvex/oapi.h>

#include <string>

#include "MLP.h"
#include "StackParts.h"
#include "StackStateFixture.h"

namespace orbiter_test {
namespace {

constexpr const char* kPlatform =
    "MLP:Orvex_MLP\n  STATUS Landed Earth\n  POS -80.6040 28.6083\n  HEADING 0\nEND\n";

class LaunchPlatformTest : public StackStateFixture {
  protected:
    void SetUp() override {
        StackStateFixture::SetUp();
        Link<MLP>("Orvex_MLP");
    }
    //! The platform first, then the orbiter on its "XHDP" point with the stack on the orbiter.
    Atlantis* LoadOnPlatform(const std::string& orbiterLines = "  CONFIGURATION 0\n") {
        const std::string stack = StackScenario(orbiterLines + "  ATTACHED 0:0,MLP\n", kFullStack);
        host->loadScenarioText("BEGIN_VESSELS\n" + std::string(kPlatform) +
                               stack.substr(stack.find('\n') + 1));
        platform = test->vesselAs<MLP>("MLP");
        sts = Orbiter();
        return platform ? sts : nullptr;
    }
    bool OnPlatform() const { return sts->GetAttachmentStatus(sts->GetPlatformAttachment()) != nullptr; }

    MLP* platform = nullptr;
};

TEST_F(LaunchPlatformTest, TheSequencersSignalsReachThePlatformAndTZeroReleasesTheStack) {
    ASSERT_NE(LoadOnPlatform(), nullptr);
    ASSERT_TRUE(OnPlatform());
    Step();
    EXPECT_EQ(sts->GetLaunchPlatform(), static_cast<IOrvexMLP*>(platform));

    EXPECT_FALSE(platform->TimerRunning());
    sts->SignalGPCStart();
    EXPECT_TRUE(platform->TimerRunning());
    EXPECT_DOUBLE_EQ(platform->PlatformTimer(), MLP::kTimerStart_s);

    EXPECT_EQ(platform->SparkLevel(), 0.0);
    sts->StartSparks();
    EXPECT_EQ(platform->SparkLevel(), 1.0);

    sts->SignalT0();
    EXPECT_TRUE(Logged("MLP::OnT0() called"));
    EXPECT_FALSE(OnPlatform());  // the hold-down posts let go
    EXPECT_EQ(platform->T0Umbilical().action, AnimState::OPENING);
    // The stack stays together; only the platform is gone, and with it the signals' target.
    EXPECT_NE(sts->GetTankVessel(), nullptr);
    EXPECT_NE(sts->GetSRBVessel(0), nullptr);
    EXPECT_EQ(sts->GetLaunchPlatform(), nullptr);
    const std::size_t mark = Log().size();
    sts->SignalT0();
    EXPECT_EQ(test->logSince(mark), std::vector<std::string>{});
}

TEST_F(LaunchPlatformTest, TheStackStandsOnTheGroundBelowThePlatform) {
    ASSERT_NE(LoadOnPlatform(), nullptr);
    // The platform's own ground contact sets how far below it the stack's touchdown points lie; they are
    // given about the stack's centre of gravity, which the first step has found.
    platform->SetTouchdownPoints(_V(0, -20, 25), _V(-25, -20, -25), _V(25, -20, -25));
    Step();
    VECTOR3 p[3];
    sts->GetTouchdownPoints(p[0], p[1], p[2]);
    const double z = -20.0 - (-0.56) - 25.71;  // the platform holds the stack 0.56 m below its origin
    const VECTOR3 expected[3] = {{0, -10, z}, {-7, 7, z}, {7, 7, z}};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(length(p[i] - expected[i]), 0.0, 1e-9) << i;
}

TEST_F(LaunchPlatformTest, WithoutAPlatformClassOnXHDPTheSignalsGoNowhere) {
    // The orbiter hangs by its "XHDP" point on a crate, not on a platform.
    ASSERT_NE(sts = Load("  CONFIGURATION 0\n"), nullptr);
    VESSELSTATUS2 vs;
    sts->GetStatusEx(&vs);
    VESSEL* crate = oapiGetVesselInterface(oapiCreateVesselEx("Crate", "Orvex_Crate", &vs));
    ASSERT_NE(crate, nullptr);
    ATTACHMENTHANDLE hold = crate->CreateAttachment(false, _V(0, 0, 0), _V(0, 1, 0), _V(0, 0, -1), "XHDP");
    ASSERT_TRUE(crate->AttachChild(sts->GetHandle(), hold, sts->GetPlatformAttachment()));
    Step();
    EXPECT_EQ(sts->GetLaunchPlatform(), nullptr);
    sts->SignalGPCStart();
    sts->StartSparks();
    sts->SignalT0();
    EXPECT_TRUE(OnPlatform());
    EXPECT_FALSE(Logged("MLP::OnT0() called"));
}

}  // namespace
}  // namespace orbiter_test
