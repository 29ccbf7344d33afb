// The crawler's engine: start, run and stop with their sounds, and the speed controller's power.
#include <cmath>

#include "CrawlerFixture.h"

namespace crawler_test {
namespace {

// Exercises the engine's state machine and power controller, partly through whole crawler frames
// and partly with the engine stepped alone. Whole-frame tests select a direction on the engine
// bundle with Drive, step the host, then read state, power and speed back from the crawler. The
// controller table instead goes through EngineStep, which feeds speed and target straight into the
// speed bundle. A scenario must be loaded before either helper is used, because both reach into
// the current host or crawler, and each Start replaces that host.
class CrawlerEngineTest : public CrawlerFixture {
  protected:
    //! Plays of one wave as "slot loop volume" in call order.
    std::vector<std::string> SoundLog() const {
        // Stop entries carry only the slot, while play entries add loop flag and volume. Only
        // neighbouring duplicates collapse, so a sound requested again after a different one shows
        // up as a new entry.
        std::vector<std::string> out;
        for (const auto& s : host->cockpit().soundCalls()) {
            if (s.call == "play" || s.call == "stop") {
                const std::string entry =
                    s.call + " " + std::to_string(s.slot) +
                    (s.call == "play" ? " " + std::to_string(s.a) + " " + std::to_string(s.b) : "");
                if (out.empty() || out.back() != entry) out.push_back(entry);  // repeated loop requests once
            }
        }
        return out;
    }

    //! Runs the engine alone for one step with the given speed lines (the crawler writes them itself
    //! in a whole step).
    void EngineStep(double speed, double target, double dt = 0.1) {
        // Both values pass through float bundle lines, so results derived from them are compared
        // with a tolerance rather than exactly.
        Bundle(crawler::kSpeedBundle)->SetVoltage(crawler::kSpeed, static_cast<float>(speed));
        Bundle(crawler::kSpeedBundle)->SetVoltage(crawler::kTargetSpeed, static_cast<float>(target));
        CT()->GetEngine()->OnPreStep(0, dt, 0);
    }
};

TEST_F(CrawlerEngineTest, StartsRunsAndStopsOnTheSoundsOfTheKit) {
    Crawler* ct = Load(Scenario("", 0, 0, 0, "", "  SOUND TRUE\n"));
    CrawlerEngine* engine = ct->GetEngine();
    Step();
    Drive(crawler::kDriveForward);
    Step();
    EXPECT_EQ(engine->GetState(), CrawlerEngine::STARTING);
    // The start-up wave plays for the kit's default length when its file is absent.
    const double wave = host->cockpit().settings.defaultWaveLength_s;
    // One 0.02 s frame of the wave has already run, so this stops 0.08 s before its end, and the
    // next 0.2 s carries the engine 0.12 s past it.
    RunFor(wave - 0.1);
    EXPECT_EQ(engine->GetState(), CrawlerEngine::STARTING);
    EXPECT_EQ(engine->GetPower(), 0.0);
    RunFor(0.2);
    EXPECT_EQ(engine->GetState(), CrawlerEngine::RUNNING);
    Step();
    Drive(crawler::kNeutral);
    Step();
    EXPECT_EQ(engine->GetState(), CrawlerEngine::STOPPING);
    EXPECT_EQ(engine->GetPower(), 0.0);
    RunFor(wave - 0.1);
    EXPECT_EQ(engine->GetState(), CrawlerEngine::STOPPING);
    RunFor(0.2);
    EXPECT_EQ(engine->GetState(), CrawlerEngine::OFF);
    // Slots 2 and 3 play once (loop 0) for starting and stopping, slot 1 loops while running. The
    // loop is stopped only after the stopping wave has been requested.
    EXPECT_EQ(SoundLog(),
              (std::vector<std::string>{"play 2 0 255", "play 1 1 255", "play 3 0 255", "stop 1"}));
}

TEST_F(CrawlerEngineTest, WithoutTheSoundKitEachWaitEndsAtTheNextStep) {
    Crawler* ct = Load(Scenario(""));
    CrawlerEngine* engine = ct->GetEngine();
    EXPECT_EQ(ct->GetSoundID(), -1);
    Step();
    Drive(crawler::kDriveReverse);
    Step();
    EXPECT_EQ(engine->GetState(), CrawlerEngine::STARTING);
    Step();
    EXPECT_EQ(engine->GetState(), CrawlerEngine::RUNNING);
    Drive(crawler::kNeutral);
    Step();
    EXPECT_EQ(engine->GetState(), CrawlerEngine::STOPPING);
    Step();
    EXPECT_EQ(engine->GetState(), CrawlerEngine::OFF);
    // A demand while stopping starts again.
    Drive(crawler::kDriveForward);
    // One frame per selection matters here: without the sound kit a second frame would already end
    // the wait and the state would move on.
    Step();
    Drive(crawler::kNeutral);
    Step();
    Drive(crawler::kDriveForward);
    Step();
    EXPECT_EQ(engine->GetState(), CrawlerEngine::STARTING);
}

TEST_F(CrawlerEngineTest, PowerRampsAtItsRateAndSettlesAtCruise) {
    Crawler* ct = Load(Scenario("  TGT_VELOCITY 0.5\n"));
    CrawlerEngine* engine = ct->GetEngine();
    Step();
    Drive(crawler::kDriveForward);
    // The first frame enters STARTING and the second ends the wait, so the ramp is measured from
    // RUNNING.
    Step(2);
    ASSERT_EQ(engine->GetState(), CrawlerEngine::RUNNING);
    const double p0 = engine->GetPower();
    Step(50);  // 1 s
    // 50 frames of 0.02 s at 0.05 per second raise the power by 0.05.
    EXPECT_NEAR(engine->GetPower() - p0, 0.05, 1e-9);
    EXPECT_NEAR(Line(crawler::kEngineBundle, crawler::kEnginePower), engine->GetPower(), 1e-6);
    EXPECT_NEAR(engine->GetAcceleration(), engine->GetPower() * 0.01, 1e-15);
    // Near the target the controller holds cruise power and the speed stays within the band.
    RunFor(600);
    EXPECT_NEAR(ct->GetSpeed(), 0.5, 0.006);
    // A power of 0.25 gives 0.25 * 0.01 = 0.0025 m/s2, which matches the rolling deceleration the
    // drive tests measure with the brakes off, so the speed holds.
    EXPECT_NEAR(std::fabs(engine->GetPower()), 0.25, 0.05);
    // The debug text shows miles per hour: 0.5 m/s * 2.23694 = 1.118.
    EXPECT_TRUE(std::strstr(oapiDebugString(), "Target Speed: 1.118") != nullptr) << oapiDebugString();
}

TEST_F(CrawlerEngineTest, ControllerTable) {
    struct Case {
        const char* what;
        double power0;
        double speed, target;
        bool forward, reverse;
        double warp;
        double power1;  //!< after one step of 0.1 s
    };
    // One step may change the power by 0.05 * 0.1 = 0.005, hence 0.5 to 0.495, and 0.002 goes to 0
    // instead of below it. With the reverse line on, the size changes by the same step and the
    // sign turns negative: 0.3 becomes -0.295. The two fine band rows share an error of 0.007 and
    // differ only in time acceleration.
    const Case cases[] = {
        {"target 0: power falls at the rate", 0.5, 0.3, 0.0, true, false, 1, 0.495},
        {"target 0 and power nearly 0: power reaches 0", 0.002, 0.3, 0.0, true, false, 1, 0.0},
        {"large error: power rises at the rate", 0.1, 0.0, 0.5, true, false, 1, 0.105},
        {"within the dead band: cruise power", 0.25, 0.498, 0.5, true, false, 1, 0.25},
        {"forward at 0.5 with reverse selected: power falls toward 0", 0.3, 0.5, 0.3, false, true, 1, -0.295},
        {"fine band at high time acceleration: cruise power held", 0.25, 0.493, 0.5, true, false, 100, 0.25},
        {"fine band at normal time: toward the 0.3 floor", 0.25, 0.493, 0.5, true, false, 1, 0.255},
        {"both lines: forward target, reversed power", 0.1, 0.0, 0.5, true, true, 1, -0.105},
    };
    for (const Case& c : cases) {
        Start();
        // Loading state 3 puts the engine in RUNNING at once, so no start-up wait comes before the
        // measured step.
        Crawler* ct = Load(Scenario("  @SUBSYSTEM Engine\n    ENGINE_STATE 3\n  @ENDSUBSYSTEM\n"));
        // The lines are set one by one because Drive switches on a single line, and the last case
        // needs both.
        SetLine(crawler::kEngineBundle, crawler::kDriveForward, c.forward);
        SetLine(crawler::kEngineBundle, crawler::kDriveReverse, c.reverse);
        host->setTimeAcceleration(c.warp);
        char key[64];
        std::snprintf(key, sizeof key, " %.6f", c.power0);
        // Power goes in through the scenario parser, with the leading space that a value has after
        // its key.
        ct->GetEngine()->OnParseKeyValue("ENGINE_POWER", key);
        EngineStep(c.speed, c.target);
        EXPECT_NEAR(ct->GetEngine()->GetPower(), c.power1, 1e-6) << c.what;
        EXPECT_EQ(ct->GetEngine()->GetState(), CrawlerEngine::RUNNING) << c.what;
    }
}

TEST_F(CrawlerEngineTest, ReverseAgainstForwardMotionBrakesThenDrivesBack) {
    Crawler* ct =
        Load(Scenario("  VELOCITY 0.5\n  TGT_VELOCITY 0.3\n"
                      "  @SUBSYSTEM Engine\n    ENGINE_STATE 3\n    ENGINE_POWER 0.25\n  @ENDSUBSYSTEM\n"));
    Drive(crawler::kDriveReverse);
    Step();
    double minSpeed = 1;
    // 20000 frames of 0.02 s cover 400 s, enough to brake from 0.5, pass through zero and settle
    // in reverse.
    for (int i = 0; i < 50 * 400; ++i) {
        Step();
        minSpeed = std::min(minSpeed, ct->GetSpeed());
        if (ct->GetSpeed() > 0) {
            EXPECT_LE(ct->GetEngine()->GetPower(), 0.0);
        }
    }
    EXPECT_LT(minSpeed, -0.2);
    // The target stays positive at 0.3; the reverse line supplies the sign.
    EXPECT_NEAR(ct->GetSpeed(), -0.3, 0.01);
}

TEST_F(CrawlerEngineTest, OnlyItsTwoKeysAreTaken) {
    Crawler* ct = Load(Scenario(""));
    CrawlerEngine* engine = ct->GetEngine();
    EXPECT_TRUE(engine->OnParseKeyValue("ENGINE_STATE", " 2"));
    EXPECT_EQ(engine->GetState(), CrawlerEngine::STARTING);
    // A key without a value still counts as taken but leaves the state as it was.
    EXPECT_TRUE(engine->OnParseKeyValue("ENGINE_STATE", nullptr));
    EXPECT_EQ(engine->GetState(), CrawlerEngine::STARTING);
    // Keys must match in full and in case: a longer name or lower case is refused.
    EXPECT_FALSE(engine->OnParseKeyValue("ENGINE_STATES", " 1"));
    EXPECT_FALSE(engine->OnParseKeyValue("engine_power", " 1"));
}

}  // namespace
}  // namespace crawler_test
