// The mobile launch platform in-process: countdown timer, sound-suppression water and deluge,
// sparks, hold-down release, T-0 umbilical and its saved state.
#include <MLP.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GroundTestHost.h"
#include "LaunchTestStack.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "testing/test_host.h"

namespace groundtest {
namespace {

using orvex::testing::TestHost;

// Gathers the four entry points linked into this binary, so that a host can run the platform's
// module in-process. Every host that loads a platform needs its own registration of it.
orvex::host::ModuleExports LinkedMLPModule() {
    orvex::host::ModuleExports m;
    m.initModule = InitModule;
    m.exitModule = ExitModule;
    m.ovcInit = ovcInit;
    m.ovcExit = ovcExit;
    return m;
}

class MLPTest : public ::testing::Test {
  protected:
    // Both modules are registered before SetUp loads the scenario that uses them. The stack also
    // needs a vessel class, whose Module line must match the name its module is registered under.
    // The default frame of 0.1 s sets how finely the tests can time an event.
    explicit MLPTest(double frame_s = 0.1) : t(TrappingOptions(frame_s)) {
        t.host().registerLinkedModule("Orvex_MLP", LinkedMLPModule());
        t.addClass("Orvex_TestStack", "Module = OrvexTestStack\n");
        t.host().registerLinkedModule("OrvexTestStack", TestStackModule());
    }
    // A fatal failure here keeps the test body from running, so the accessors below may
    // dereference their lookups without a check.
    void SetUp() override { ASSERT_TRUE(t.load(kPlatformWithStack)) << t.log().back(); }

    MLP& mlp() { return *t.vesselAs<MLP>("MLP"); }
    TestStack& stack() { return *t.vesselAs<TestStack>("Stack"); }
    // Keeps the host's recording order and drops events of other vessels, so a test can compare
    // the whole list and also catch an event too many.
    std::vector<std::string> platformEvents() {
        std::vector<std::string> out;
        for (const auto& e : t.host().recordedEvents()) {
            if (e.vessel == "MLP") out.push_back(e.type + ": " + e.event);
        }
        return out;
    }

    TestHost t;
};

TEST_F(MLPTest, ClassCapsBuildMeshPointsAndStreams) {
    // The stack's hold-down point and the point the platform stands on (pad or crawler).
    VECTOR3 pos, dir, rot;
    ASSERT_TRUE(mlp().GetAttachmentParams(mlp().HoldDownAttachment(), pos, dir, rot));
    EXPECT_STREQ(mlp().GetAttachmentId(mlp().HoldDownAttachment()), "XHDP");
    EXPECT_EQ(pos, _V(0, -0.56, -5.75));
    EXPECT_EQ(rot, _V(0, 0, -1));
    ASSERT_TRUE(mlp().GetAttachmentParams(mlp().PlatformAttachment(), pos, dir, rot));
    EXPECT_STREQ(mlp().GetAttachmentId(mlp().PlatformAttachment()), "XMLP");
    EXPECT_EQ(pos, _V(0, -8.35, 0));
    EXPECT_EQ(mlp().AttachmentCount(false), 1u);
    EXPECT_EQ(mlp().AttachmentCount(true), 1u);

    // Three deluge plumes on the contrail texture, six spark streams, each on its level variable.
    const auto& streams = t.host().vesselByName("MLP")->cockpit->streams;
    // Fatal, because the checks below index the streams. The order matters too: 0 to 2 are the
    // deluge plumes and 3 is the first spark stream.
    ASSERT_EQ(streams.size(), 9u);
    int deluge = 0, sparks = 0;
    for (const auto& s : streams) {
        if (s->spec.ltype == PARTICLESTREAMSPEC::DIFFUSE) {
            ++deluge;
            EXPECT_STREQ(oapiTextureName(s->spec.tex), "contrail4");
            EXPECT_EQ(s->spec.levelmap, PARTICLESTREAMSPEC::LVL_PSQRT);
        } else {
            ++sparks;
            // All sparks share one level variable, so a single value switches the six together.
            EXPECT_EQ(s->levelRef, streams[3]->levelRef);
            EXPECT_EQ(s->spec.tex, nullptr);
        }
    }
    EXPECT_EQ(deluge, 3);
    EXPECT_EQ(sparks, 6);
    // Streams 0 and 1 share the first deluge level and stream 2 has the second. The deluge cases
    // below rely on this when they read streams 0 and 2.
    EXPECT_EQ(streams[0]->levelRef, streams[1]->levelRef);
    EXPECT_NE(streams[0]->levelRef, streams[2]->levelRef);

    // The stack stands on the hold-down point and the orbiter's lookup finds the platform.
    EXPECT_EQ(mlp().GetAttachmentStatus(mlp().HoldDownAttachment()), stack().GetHandle());
    EXPECT_EQ(stack().Platform(), static_cast<IOrvexMLP*>(&mlp()));
    EXPECT_TRUE(mlp().clbkLoadVC(0));
    EXPECT_TRUE(mlp().clbkLoadVC(7));
}

// The countdown as the orbiter's launch sequence drives it: GPC start at T-31 s, sparks at
// T-10 s, T-0; times are countdown seconds.
TEST_F(MLPTest, CountdownRunsWaterSparksReleaseAndUmbilical) {
    const double start = t.host().simT();
    // Countdown time: 0 s after the GPC start reads -31, and 31 s after it reads 0.
    auto T = [&] { return t.host().simT() - start - 31.0; };
    // Fetched while the stack is still attached, since the same lookup gives null after the
    // release. The loop goes on using this pointer.
    IOrvexMLP* platform = stack().Platform();
    ASSERT_NE(platform, nullptr);

    platform->OnGPCStart();
    EXPECT_TRUE(mlp().TimerRunning());
    // 1e9 stands for "not seen yet". An event that never comes then fails its time check, and the
    // tests against 1e8 below store only the first occurrence.
    double waterOn = 1e9, waterOff = 1e9, sparksOff = 1e9, timerStop = 1e9, umbOpen = 1e9;
    bool sparked = false, released = false;
    bool waterWas = false, sparksWere = false;
    // Runs on past T+30 s, where the timer is expected to stop, the last of the timed events.
    while (T() < 40.0) {
        // Commands go out before the step, so the step that follows already works with them. The
        // flag makes each a single call.
        if (!sparked && T() >= -10.0) {
            platform->ActivateSparks();
            sparked = true;
            sparksWere = true;
            EXPECT_DOUBLE_EQ(mlp().SparkLevel(), 1.0);
        }
        if (!released && T() >= 0.0) {
            platform->OnT0();
            released = true;
            EXPECT_EQ(mlp().T0Umbilical().action, AnimState::OPENING);
        }
        t.step();
        // Stores a time only when the water changes, under on or off according to the new state. A
        // second run of the water would overwrite the first times and fail the checks.
        if (mlp().WaterOn() != waterWas) {
            (mlp().WaterOn() ? waterOn : waterOff) = T();
            waterWas = mlp().WaterOn();
        }
        if (sparksWere && mlp().SparkLevel() == 0.0) {
            sparksOff = T();
            sparksWere = false;
        }
        if (timerStop > 1e8 && !mlp().TimerRunning()) timerStop = T();
        if (umbOpen > 1e8 && mlp().T0Umbilical().action == AnimState::OPEN) umbOpen = T();
    }
    // Water starts 24 s after the GPC start (-31 + 24 = -7) and runs 20 s, to 13. The tolerance is
    // one and a half frames, because a change is seen only after a whole step.
    EXPECT_NEAR(waterOn, -7.0, 0.15);
    EXPECT_NEAR(waterOff, 13.0, 0.15);
    // Sparks lit at T-10 s burn for 10 s and so go out at about T-0.
    EXPECT_NEAR(sparksOff, 0.0, 0.15);
    EXPECT_NEAR(timerStop, 30.0, 0.15);
    // The umbilical travels 1.5 of its range per second, so the full stroke from 0 to 1 takes
    // about 0.67 s.
    EXPECT_NEAR(umbOpen, 1.0 / 1.5, 0.15);
    EXPECT_DOUBLE_EQ(mlp().GetAnimation(mlp().T0UmbilicalAnimation()), 1.0);

    // The stack is free and no longer reaches the platform through its parent point.
    EXPECT_EQ(mlp().GetAttachmentStatus(mlp().HoldDownAttachment()), nullptr);
    EXPECT_EQ(stack().Platform(), nullptr);
    EXPECT_EQ(t.logCount("MLP::OnT0() called"), 1);
    // Only the GPC start and the release are recorded. Lighting the sparks and the timer's own
    // start of the water add no event.
    EXPECT_EQ(platformEvents(),
              (std::vector<std::string>{"MLPGSE: GPC START COMMAND", "MLPGSE: GPC TRIGGER HDP"}));
}

TEST_F(MLPTest, ReleasedStackTakesThePlatformsBodyAndVelocity) {
    VESSELSTATUS2 platform;
    mlp().GetStatusEx(&platform);
    // No step runs between the two status readings, so both describe the same instant and can be
    // compared almost exactly.
    mlp().OnT0();
    VESSELSTATUS2 released;
    stack().GetStatusEx(&released);
    EXPECT_EQ(stack().GetAttachmentStatus(stack().parentPoint), nullptr);
    EXPECT_EQ(released.rbody, platform.rbody);
    // Exactly the platform's velocity, not the point velocity plus the separation push.
    EXPECT_NEAR(length(released.rvel - platform.rvel), 0.0, 1e-9);
    // Guards the check above, which two zero velocities would also pass.
    EXPECT_GT(length(platform.rvel), 300.0);  // Earth's rotation at the pad
    EXPECT_LT(dist(released.rpos, platform.rpos), 40.0);
}

TEST_F(MLPTest, T0WithNothingOnTheHoldDownPointStillLogsAndOpensTheUmbilical) {
    mlp().OnT0();  // releases the stack
    // Counted after the first release, so that any event from the second call would show as a
    // difference.
    const std::size_t events = t.host().recordedEvents().size();
    mlp().OnT0();  // nothing left to release
    EXPECT_EQ(t.logCount("MLP::OnT0() called"), 2);
    EXPECT_EQ(t.host().recordedEvents().size(), events);
    EXPECT_EQ(mlp().T0Umbilical().action, AnimState::OPENING);
    t.runFor(1.0);
    EXPECT_EQ(mlp().T0Umbilical().action, AnimState::OPEN);
    EXPECT_DOUBLE_EQ(mlp().T0Umbilical().pos, 1.0);
}

// A recycled countdown in the same run gets its 20 s of water again.
TEST_F(MLPTest, SecondCountdownRunsTheWaterAgain) {
    for (int countdown = 0; countdown < 2; ++countdown) {
        mlp().OnGPCStart();
        // Brackets the switching times: 23.9 s is just short of the start at 24 s and 24.2 s just
        // past it; 43.7 s is just short of the end at 44 s and 44.3 s past it.
        t.runFor(23.9);
        EXPECT_FALSE(mlp().WaterOn()) << "countdown " << countdown;
        t.runFor(0.3);
        EXPECT_TRUE(mlp().WaterOn()) << "countdown " << countdown;
        t.runFor(19.5);
        EXPECT_TRUE(mlp().WaterOn()) << "countdown " << countdown;
        t.runFor(0.6);
        EXPECT_FALSE(mlp().WaterOn()) << "countdown " << countdown;
        // Brings the run to 64.3 s, beyond the timer's 61 s, so the next countdown starts with the
        // timer stopped.
        t.runFor(20.0);
        EXPECT_FALSE(mlp().TimerRunning());
    }
}

TEST_F(MLPTest, ActivateSSSRecordsItAndRunsTheWaterWithoutATimer) {
    mlp().ActivateSSS();
    EXPECT_TRUE(mlp().WaterOn());
    EXPECT_FALSE(mlp().TimerRunning());
    EXPECT_EQ(platformEvents(), std::vector<std::string>{"MLPGSE: ACTIVATE SSS"});
    t.runFor(19.8);
    EXPECT_TRUE(mlp().WaterOn());
    t.runFor(0.4);
    EXPECT_FALSE(mlp().WaterOn());
    // The remaining time ends at exactly zero, although the run went on past the 20 s.
    EXPECT_DOUBLE_EQ(mlp().WaterTimeLeft(), 0.0);
}

TEST_F(MLPTest, KeepsItsVisualUntilTheHostDropsIt) {
    // The platform has its visual once a step has run.
    t.step();
    orvex::host::HostVessel& hv = *t.host().vesselByName("MLP");
    ASSERT_NE(mlp().Visual(), nullptr);
    EXPECT_EQ(mlp().Visual(), hv.cockpit->visual.get());
    t.host().cockpit().destroyVisual(hv);
    // The platform must let go of the handle when the host destroys the visual, or it would keep a
    // dangling pointer.
    EXPECT_EQ(mlp().Visual(), nullptr);
}

TEST_F(MLPTest, SparksTimeOutAndControlXTogglesAManualTest) {
    mlp().ActivateSparks();
    t.runFor(9.8);
    EXPECT_DOUBLE_EQ(mlp().SparkLevel(), 1.0);
    t.runFor(0.4);
    EXPECT_DOUBLE_EQ(mlp().SparkLevel(), 0.0);

    // A return of 0 means the key was not taken, 1 that it was. X needs a Control key, and either
    // the left or the right one will do.
    EXPECT_EQ(t.pressKey(OAPI_KEY_X), 0);  // without Control
    EXPECT_EQ(t.pressKey(OAPI_KEY_Y, {OAPI_KEY_LCONTROL}), 0);
    EXPECT_DOUBLE_EQ(mlp().SparkLevel(), 0.0);
    EXPECT_EQ(t.pressKey(OAPI_KEY_X, {OAPI_KEY_RCONTROL}), 1);
    EXPECT_DOUBLE_EQ(mlp().SparkLevel(), 1.0);
    // A manual test has no time-out, so only a second Control+X ends it.
    t.runFor(500.0);  // far past the normal 10-s time-out
    EXPECT_DOUBLE_EQ(mlp().SparkLevel(), 1.0);
    EXPECT_EQ(t.pressKey(OAPI_KEY_X, {OAPI_KEY_LCONTROL}), 1);
    EXPECT_DOUBLE_EQ(mlp().SparkLevel(), 0.0);
}

// Deluge plumes from exhaust through the deck openings. The stand-in stack's frame is the
// platform's shifted to "XHDP" (0, -0.56, -5.75); its parent point is moved to lift it.
struct DelugeCase {
    const char* name;
    double lift_m;                 //!< stack origin above the hold-down point
    std::vector<double> engineXZ;  //!< platform-frame x, z of each engine (pairs)
    VECTOR3 thrustDir;             //!< stack frame
    // The thrust threshold applies to the force alone and is strict: 5000 N at 5000 m/s gives
    // 2.5e7, well above the 3e6 of a 6000 N engine, yet makes no plume.
    double maxThrust_N;
    double isp_m_s;
    bool water;
    // Expected levels: 3e6 through opening one gives level1 0.1, and 3e6 through each of openings
    // two and three gives level2 0.4. FullPlume has 4e9, over a thousand times more, and stops at
    // 1.0.
    double level1, level2;
};

class MLPDelugeTest : public MLPTest, public ::testing::WithParamInterface<DelugeCase> {};

TEST_P(MLPDelugeTest, PlumeLevelsFollowTheExhaustThroughTheOpenings) {
    const DelugeCase& c = GetParam();
    const VECTOR3 hdp = _V(0, -0.56, -5.75);
    TestStack& s = stack();
    // Putting the parent point lift_m below the stack's origin raises the origin by that much, as
    // the point itself stays on the hold-down point.
    s.SetAttachmentParams(s.parentPoint, _V(0, -c.lift_m, 0), _V(0, -1, 0), _V(0, 0, -1));
    // Takes the list two values at a time, so a case with four numbers adds two engines.
    for (std::size_t i = 0; i + 1 < c.engineXZ.size(); i += 2) {
        // Engines stay 20 m up in the platform's frame whatever the lift. For (2, -17) the
        // stack-frame position is (2, 20.56, -11.25) with no lift and (2, -1379.44, -11.25) at
        // 1400 m. The lifted cases therefore change only the vessel's distance, not the exhaust's
        // path.
        const VECTOR3 platformPos = _V(c.engineXZ[i], 20.0, c.engineXZ[i + 1]);
        s.AddEngine(platformPos - hdp - _V(0, c.lift_m, 0), c.thrustDir, c.maxThrust_N, c.isp_m_s, 1.0);
    }
    if (c.water) mlp().ActivateSSS();
    t.step(2);
    EXPECT_NEAR(mlp().DelugeLevel1(), c.level1, 1e-9);
    EXPECT_NEAR(mlp().DelugeLevel2(), c.level2, 1e-9);
    const auto& streams = t.host().vesselByName("MLP")->cockpit->streams;
    // The host must see the same values through the streams' level variables, not just the
    // platform's own getters.
    EXPECT_NEAR(t.host().vesselByName("MLP")->cockpit->level(*streams[0]), c.level1, 1e-9);
    EXPECT_NEAR(t.host().vesselByName("MLP")->cockpit->level(*streams[2]), c.level2, 1e-9);
}

// 6000 N x 500 m/s = 3e6 per engine. The engines stand off the openings' diagonals, so each ray
// passes one of the two halves of an opening.
INSTANTIATE_TEST_SUITE_P(
    Cases, MLPDelugeTest,
    ::testing::Values(
        DelugeCase{"OpeningOne", 0, {2, -17}, _V(0, 1, 0), 6000, 500, true, 0.1, 0.0},
        DelugeCase{"OpeningsTwoAndThreeOnly", 0, {-5, -5, 5, -5}, _V(0, 1, 0), 6000, 500, true, 0.0, 0.4},
        DelugeCase{"FullPlume", 0, {2, -17}, _V(0, 1, 0), 1e6, 4000, true, 1.0, 0.0},
        DelugeCase{"WaterOff", 0, {2, -17, -5, -5}, _V(0, 1, 0), 6000, 500, false, 0.0, 0.0},
        DelugeCase{"ThrustOfExactly5000N", 0, {2, -17}, _V(0, 1, 0), 5000, 5000, true, 0.0, 0.0},
        DelugeCase{"ExhaustUpwards", 0, {2, -17}, _V(0, -1, 0), 6000, 500, true, 0.0, 0.0},
        DelugeCase{"ExhaustAlongTheDeck", 0, {2, -17}, _V(1, 0, 0), 6000, 500, true, 0.0, 0.0},
        DelugeCase{"MissesEveryOpening", 0, {0, 15}, _V(0, 1, 0), 6000, 500, true, 0.0, 0.0},
        DelugeCase{"VesselWithin1500m", 1400, {2, -17}, _V(0, 1, 0), 6000, 500, true, 0.1, 0.0},
        DelugeCase{"VesselBeyond1500m", 1600, {2, -17}, _V(0, 1, 0), 6000, 500, true, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MLPTest, SaveLoadRoundTripKeepsOnlyTheUmbilical) {
    mlp().OnGPCStart();
    mlp().ActivateSparks();
    mlp().OnT0();
    // Stops the umbilical in mid-travel: 0.3 s at 1.5 per second is 0.45.
    t.runFor(0.3);
    const std::string saved = t.save();
    EXPECT_NE(saved.find("T0_UMB 4 0.45"), std::string::npos) << saved;
    // The timer and sparks are active at this point, yet a reloaded platform starts with both off.
    EXPECT_EQ(saved.find("TIMER"), std::string::npos) << saved;

    TestHost again(TrappingOptions(0.1));
    again.host().registerLinkedModule("Orvex_MLP", LinkedMLPModule());
    again.addClass("Orvex_TestStack", "Module = OrvexTestStack\n");
    again.host().registerLinkedModule("OrvexTestStack", TestStackModule());
    ASSERT_TRUE(again.load(saved));
    MLP& loaded = *again.vesselAs<MLP>("MLP");
    EXPECT_EQ(loaded.T0Umbilical().action, AnimState::OPENING);
    // Loading itself sets the animation, as no step has run in the new host yet.
    EXPECT_NEAR(loaded.GetAnimation(loaded.T0UmbilicalAnimation()), 0.45, 1e-12);
    EXPECT_FALSE(loaded.TimerRunning());
    EXPECT_DOUBLE_EQ(loaded.SparkLevel(), 0.0);
    // Must come before the next step, which moves the umbilical on and would change the saved
    // text.
    EXPECT_EQ(again.save(), saved);
    // The motion continues in the next step.
    again.step();
    // One 0.1 s frame adds 0.15 to the loaded 0.45.
    EXPECT_NEAR(loaded.T0Umbilical().pos, 0.6, 1e-9);
    again.runFor(0.5);
    EXPECT_EQ(loaded.T0Umbilical().action, AnimState::OPEN);
}

TEST_F(MLPTest, BadUmbilicalLineIsLoggedAndTheDefaultKept) {
    TestHost again(TrappingOptions(0.1));
    again.host().registerLinkedModule("Orvex_MLP", LinkedMLPModule());
    // The keyword is in lower case and must still be recognised: the log names the line as bad,
    // and the host counts no unknown line.
    const std::string text =
        "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_VESSELS\nQ:Orvex_MLP\n  STATUS Landed "
        "Earth\n  POS 0 0\n  HEADING 0\n  t0_umb 9 banana\nEND\n"
        "END_VESSELS\n";
    ASSERT_TRUE(again.load(text));
    MLP& q = *again.vesselAs<MLP>("Q");
    // Neither value of the rejected line may stick, so both the action and the position are
    // checked.
    EXPECT_EQ(q.T0Umbilical().action, AnimState::CLOSED);
    EXPECT_DOUBLE_EQ(q.T0Umbilical().pos, 0.0);
    EXPECT_TRUE(again.logContains("bad T0_UMB line")) << again.log().back();
    EXPECT_EQ(again.host().unknownLines(), 0);
}

}  // namespace
}  // namespace groundtest
