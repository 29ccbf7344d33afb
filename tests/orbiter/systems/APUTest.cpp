// Auxiliary power units: readiness, start, run and shut-down with their fuel, speed and pressure
// models, sounds with and without the kit, fuel use, and scenario state.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "SystemsFixture.h"
#include "systems/APU.h"
#include "systems/WSB.h"

namespace systems_test {
namespace {

// Drives the units through two bundles each: the unit's own lines and those of its boiler, without
// which it is not ready to start. Results are read from the units directly or from the lines they
// write, and sounds from the recorded sound calls.
class APUTest : public SystemsFixture {
  protected:
    static std::string R2(int unit) { return "R2_To_APU" + std::to_string(unit); }
    static std::string Boiler(int unit) { return "WSB" + std::to_string(unit); }

    APU& Unit(int unit) const { return *sts->GetAPU(static_cast<unsigned short>(unit)); }
    //! Controller power, fuel valve and a ready boiler; the pump at LOW.
    void MakeReady(int unit) {
        SetLine(R2(unit), APU::LINE_CONTROLLER_POWER, true);
        SetLine(R2(unit), APU::LINE_FUEL_TANK_VALVE, true);
        SetLine(R2(unit), APU::LINE_PUMP_PRESS_NORM, false);
        SetLine(Boiler(unit), WSB::LINE_N2_SUPPLY, true);
        // Either boiler power line will do: this sets A, and the readiness test gets the same
        // result with B.
        SetLine(Boiler(unit), WSB::LINE_POWER_A, true);
    }
    void Run(int unit, bool on) { SetLine(R2(unit), APU::LINE_RUN, on); }
    void PumpNorm(int unit, bool norm) { SetLine(R2(unit), APU::LINE_PUMP_PRESS_NORM, norm); }
    //! Starts a unit and runs it until it reports running.
    double StartAndRun(int unit) {
        MakeReady(unit);
        // Two frames let the boiler's readiness reach the unit, since a run command before that
        // does nothing. The 10 s limit below leaves room over the 95 / 15 = 6.3 s that a start
        // from standstill takes.
        Frames(2);
        Run(unit, true);
        return RunUntil([&] { return Unit(unit).IsRunning(); }, 10.0);
    }
    //! Play calls of the vessel's sound connection on one wave, as (loop, volume).
    std::vector<std::pair<int, int>> Plays(int wave) {
        std::vector<std::pair<int, int>> plays;
        for (const auto& s : SoundCalls())
            if (s.call == "play" && s.slot == wave) plays.emplace_back(s.a, s.b);
        return plays;
    }
    int Count(const char* call, int wave) {
        int n = 0;
        for (const auto& s : SoundCalls())
            if (s.call == call && s.slot == wave) ++n;
        return n;
    }
};

TEST_F(APUTest, ReadyToStartNeedsPowerValveFuelALowPumpAndAReadyBoiler) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    struct Case {
        const char* what;
        bool power, valve, norm, boiler, ready;
    };
    // Each row after the first breaks one condition alone, so a missing check shows up by name.
    const Case cases[] = {
        {"all set", true, true, false, true, true},
        {"no controller power", false, true, false, true, false},
        {"fuel valve closed", true, false, false, true, false},
        {"pump at NORM", true, true, true, true, false},
        {"boiler not ready", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SetLine(R2(2), APU::LINE_CONTROLLER_POWER, c.power);
        SetLine(R2(2), APU::LINE_FUEL_TANK_VALVE, c.valve);
        SetLine(R2(2), APU::LINE_PUMP_PRESS_NORM, c.norm);
        SetLine(Boiler(2), WSB::LINE_N2_SUPPLY, c.boiler);
        SetLine(Boiler(2), WSB::LINE_POWER_B, c.boiler);
        // The boiler steps after the unit, so the unit sees it one frame later.
        Frames(2);
        EXPECT_EQ(Unit(2).ReadyToStart(), c.ready) << c.what;
        EXPECT_EQ(IsSet(R2(2), APU::LINE_READY_TO_START), c.ready) << c.what;
        // A run command without readiness does nothing.
        Run(2, true);
        Frames(1);
        EXPECT_EQ(Unit(2).GetState(), c.ready ? APU::STARTING : APU::OFF) << c.what;
        Run(2, false);
        // The unit must be back at OFF before the next row, which would otherwise find it still
        // coasting down.
        RunUntil([&] { return Unit(2).GetState() == APU::OFF; }, 10.0);
    }
}

TEST_F(APUTest, StartsRunsBuildsPressureAndCoastsDownWithItsSounds) {
    ASSERT_NE(LoadOrbiter("", true), nullptr);
    ASSERT_NE(sts->GetSoundID(), -1);
    MakeReady(1);
    Frames(2);
    EXPECT_TRUE(IsSet(R2(1), APU::LINE_READY_TO_START));
    Run(1, true);
    Frames(1);
    EXPECT_EQ(Unit(1).GetState(), APU::STARTING);
    ASSERT_FALSE(Plays(APU::WAVE_START_UP).empty());
    EXPECT_EQ(Plays(APU::WAVE_START_UP).front(), std::make_pair(0, 255));

    // Speed climbs 15 %/s; the ready line stays set through the start.
    RunFor(2.0);
    EXPECT_NEAR(Unit(1).GetSpeed(), 30.0, 0.7);
    EXPECT_TRUE(IsSet(R2(1), APU::LINE_READY_TO_START));
    const double start = RunUntil([&] { return Unit(1).IsRunning(); }, 10.0);
    // The 2 s already run count towards the start: running is reported at 95 %, which takes 95 /
    // 15 = 6.33 s.
    EXPECT_NEAR(start + 2.0, 95.0 / 15.0, 0.1);
    EXPECT_GE(Unit(1).GetSpeed(), 95.0);
    Frames(1);
    // One frame after 95 % the speed is already in its running range of 102.5 to 103.5 %, not
    // still climbing at 15 %/s. The checks allow 1 % more on either side.
    EXPECT_GE(Unit(1).GetSpeed(), 102.5 - 1.0);
    EXPECT_LE(Unit(1).GetSpeed(), 103.5 + 1.0);
    EXPECT_FALSE(IsSet(R2(1), APU::LINE_READY_TO_START));
    for (const auto& play : Plays(APU::WAVE_START_UP)) EXPECT_EQ(play, std::make_pair(0, 255));

    // LOW: 850..950 psi; the line carries the pressure in kpsi.
    RunFor(6.0);
    EXPECT_GT(Unit(1).GetHydraulicPressure(), 850.0);
    EXPECT_LT(Unit(1).GetHydraulicPressure(), 950.0);
    EXPECT_NEAR(Voltage(R2(1), APU::LINE_HYD_PRESS), Unit(1).GetHydraulicPressure() / 1000.0, 1e-3);
    EXPECT_GT(Unit(1).GetFuelPressure(), 1400.0);
    EXPECT_LT(Unit(1).GetFuelPressure(), 1500.0);
    // About 900 psi at LOW does not count as hydraulic pressure for the vessel; the 3000 psi at
    // NORM below does.
    EXPECT_FALSE(sts->HasHydraulicPressure());

    // NORM while running: 2950..3050 psi, about 3 V.
    PumpNorm(1, true);
    RunFor(12.0);
    EXPECT_GT(Unit(1).GetHydraulicPressure(), 2950.0);
    EXPECT_LT(Unit(1).GetHydraulicPressure(), 3050.0);
    EXPECT_NEAR(Voltage(R2(1), APU::LINE_HYD_PRESS), 3.0, 0.06);
    EXPECT_TRUE(Unit(1).IsRunning());
    EXPECT_TRUE(sts->HasHydraulicPressure());
    // The vessel loops the running sound while a unit runs.
    ASSERT_FALSE(Plays(APU::WAVE_RUNNING).empty());
    EXPECT_EQ(Plays(APU::WAVE_RUNNING).back(), std::make_pair(1, 255));

    // Run command removed: shut-down sound, coast-down at 15 %/s, pressures fall 200 psi/s to zero.
    const double runningSpeed = Unit(1).GetSpeed();
    Run(1, false);
    Frames(1);
    EXPECT_EQ(Unit(1).GetState(), APU::SHUTTING_DOWN);
    ASSERT_FALSE(Plays(APU::WAVE_SHUT_DOWN).empty());
    for (const auto& play : Plays(APU::WAVE_SHUT_DOWN)) EXPECT_EQ(play, std::make_pair(0, 255));
    const double hyd = Unit(1).GetHydraulicPressure();
    RunFor(1.0);
    EXPECT_NEAR(hyd - Unit(1).GetHydraulicPressure(), 200.0, 5.0);
    const double coast = RunUntil([&] { return Unit(1).GetState() == APU::OFF; }, 15.0);
    // OFF comes at 5 %, not at standstill: from 103 % that is 98 / 15 = 6.5 s, including the
    // second already run. The speed then goes straight to 0.
    EXPECT_NEAR(coast + 1.0, (runningSpeed - 5.0) / 15.0, 0.1);
    EXPECT_EQ(Unit(1).GetSpeed(), 0.0);
    // Stop calls made up to OFF are counted first, so the last check sees new ones only. The
    // pressures go on falling in OFF: 3000 psi at 200 psi/s needs 15 s in all, which the 16 s
    // below cover.
    const int stopsBefore = Count("stop", APU::WAVE_RUNNING);
    RunFor(16.0);
    EXPECT_EQ(Unit(1).GetHydraulicPressure(), 0.0);
    EXPECT_EQ(Unit(1).GetFuelPressure(), 0.0);
    EXPECT_EQ(Voltage(R2(1), APU::LINE_HYD_PRESS), 0.0f);
    EXPECT_FALSE(sts->HasHydraulicPressure());
    EXPECT_GT(Count("stop", APU::WAVE_RUNNING), stopsBefore);
}

TEST_F(APUTest, RunsTheSameWithoutTheSoundKit) {
    std::vector<std::vector<double>> traces;
    for (bool sound : {true, false}) {
        // The restart must also drop the sound calls of the pass with the kit, or the check for no
        // play calls in the second pass would find them.
        Restart();
        ASSERT_NE(LoadOrbiter("", sound), nullptr);
        EXPECT_EQ(sts->GetSoundID() != -1, sound);
        std::vector<double> trace;
        MakeReady(3);
        Frames(2);
        Run(3, true);
        for (int i = 0; i < 600; ++i) {
            Frames(1);
            if (i == 400) Run(3, false);
            trace.push_back(Unit(3).GetSpeed());
            trace.push_back(Unit(3).GetHydraulicPressure());
            trace.push_back(Unit(3).GetState());
        }
        traces.push_back(trace);
        if (!sound) {
            for (const auto& s : SoundCalls()) EXPECT_NE(s.call, "play");
        }
    }
    // Compared for exact equality: the kit must not influence the models at all, not even in
    // rounding.
    EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(APUTest, BurnsFuelByPumpModeAndWritesTheTankOnlyWhileNotOff) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    PROPELLANT_HANDLE tank = Unit(1).GetFuelTank();
    ASSERT_NE(tank, nullptr);
    EXPECT_DOUBLE_EQ(sts->GetPropellantMaxMass(tank), APU::FUEL_TANK_kg);
    EXPECT_DOUBLE_EQ(Unit(1).GetFuelMass(), APU::FUEL_TANK_kg);
    // Each unit has its own tank.
    EXPECT_NE(Unit(2).GetFuelTank(), tank);
    EXPECT_NE(Unit(3).GetFuelTank(), Unit(2).GetFuelTank());

    StartAndRun(1);
    struct Case {
        bool norm;
        double rate_kg_s;
    };
    for (const Case& c : {Case{false, APU::FUEL_FLOW_LOW_kg_s}, Case{true, APU::FUEL_FLOW_NORM_kg_s}}) {
        PumpNorm(1, c.norm);
        // Lets the pump line take effect before the first reading, so that no frame at the old
        // rate enters the mean.
        Frames(2);
        const double m0 = sts->GetPropellantMass(tank), t0 = oapiGetSimTime();
        RunFor(10.0);
        // Divided by the clock's own difference rather than by 10 s, so the rate does not depend
        // on exactly where RunFor stops.
        const double rate = (m0 - sts->GetPropellantMass(tank)) / (oapiGetSimTime() - t0);
        EXPECT_NEAR(rate, c.rate_kg_s, 1e-6) << (c.norm ? "NORM" : "LOW");
        EXPECT_NEAR(sts->GetPropellantMass(tank), Unit(1).GetFuelMass(), 1e-9);
    }
    // A full tank lasts 100 minutes at NORM.
    EXPECT_NEAR(APU::FUEL_TANK_kg / APU::FUEL_FLOW_NORM_kg_s, 6000.0, 1e-6);

    Run(1, false);
    RunUntil([&] { return Unit(1).GetState() == APU::OFF; }, 15.0);
    Frames(1);
    // While OFF the unit must leave the tank alone: if it still wrote its own fuel mass, the 100
    // kg set here would be gone after a second of frames.
    sts->SetPropellantMass(tank, 100.0);
    RunFor(1.0);
    EXPECT_DOUBLE_EQ(sts->GetPropellantMass(tank), 100.0);
}

TEST_F(APUTest, AnEmptyTankShutsTheUnitDownAndNeverGoesBelowEmpty) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    PROPELLANT_HANDLE tank = Unit(1).GetFuelTank();
    // So little fuel runs out during the start. The 5 s limit below is shorter than the 6.3 s
    // needed to reach running speed, so the shut-down comes from the empty tank and not from a
    // completed run.
    sts->SetPropellantMass(tank, 0.002);
    Unit(1).Realize();  // reads the tank again
    EXPECT_DOUBLE_EQ(Unit(1).GetFuelMass(), 0.002);
    MakeReady(1);
    Frames(2);
    Run(1, true);
    RunUntil([&] { return Unit(1).GetState() == APU::SHUTTING_DOWN; }, 5.0);
    EXPECT_EQ(Unit(1).GetState(), APU::SHUTTING_DOWN);
    Frames(1);
    // Exactly zero: the mass must stop at 0 when the last step would burn more than is left.
    EXPECT_EQ(Unit(1).GetFuelMass(), 0.0);
    EXPECT_EQ(sts->GetPropellantMass(tank), 0.0);
    // With the run command still on, an empty unit does not start again.
    RunFor(10.0);
    EXPECT_EQ(Unit(1).GetState(), APU::OFF);
    // The lines set by MakeReady are unchanged, so it is the lack of fuel that keeps the unit from
    // being ready.
    EXPECT_FALSE(Unit(1).ReadyToStart());
    EXPECT_FALSE(IsSet(R2(1), APU::LINE_READY_TO_START));
}

TEST_F(APUTest, RestartsFromTheCoastDown) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    StartAndRun(2);
    Run(2, false);
    RunFor(2.0);
    EXPECT_EQ(Unit(2).GetState(), APU::SHUTTING_DOWN);
    // A run command is taken during the coast-down; the unit need not reach OFF first.
    Run(2, true);
    Frames(1);
    EXPECT_EQ(Unit(2).GetState(), APU::STARTING);
    // From about 73 % the start takes under two seconds.
    EXPECT_LT(RunUntil([&] { return Unit(2).IsRunning(); }, 10.0), 2.0);
}

TEST_F(APUTest, SavedRunningUnitComesBackRunning) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    StartAndRun(1);
    PumpNorm(1, true);
    RunFor(15.0);
    const double hyd = Unit(1).GetHydraulicPressure(), fuelPress = Unit(1).GetFuelPressure(),
                 speed = Unit(1).GetSpeed();
    const std::string block = SavedVesselBlock();
    // The state is saved as its number, 2 for RUNNING and 0 for OFF, so reordering the enum would
    // change the meaning of saved scenarios.
    EXPECT_NE(block.find("@SUBSYSTEM APU1\n  APU1_State 2\n  APU1_FuelPress "), std::string::npos) << block;
    EXPECT_NE(block.find("  APU1_HydPress "), std::string::npos);
    EXPECT_NE(block.find("  APU1_Speed "), std::string::npos);
    EXPECT_NE(block.find("  APU2_State 0\n"), std::string::npos);

    Restart();
    ASSERT_NE(LoadOrbiter(block), nullptr);
    EXPECT_EQ(Unit(1).GetState(), APU::RUNNING);
    EXPECT_TRUE(Unit(1).IsRunning());
    EXPECT_NEAR(Unit(1).GetHydraulicPressure(), hyd, 1e-3 * hyd);
    EXPECT_NEAR(Unit(1).GetFuelPressure(), fuelPress, 1e-3 * fuelPress);
    EXPECT_NEAR(Unit(1).GetSpeed(), speed, 1e-3 * speed);
    EXPECT_EQ(Unit(2).GetState(), APU::OFF);
    // Saved again without a step, the text is the same.
    auto apuBlocks = [](const std::string& text) {
        // Cuts from the first unit's block to the first boiler's block, which relies on the units
        // being saved ahead of the boilers.
        const auto begin = text.find("@SUBSYSTEM APU1");
        return text.substr(begin, text.find("@SUBSYSTEM WSB1") - begin);
    };
    // Saving the loaded values again must give the same text, so that rounding does not add up
    // over repeated saves.
    EXPECT_EQ(apuBlocks(SavedVesselBlock()), apuBlocks(block));
}

TEST_F(APUTest, LongStepsKeepPressuresAndSpeedInTheirRangesSoTheirSavesLoadAgain) {
    struct Case {
        // States 3 and 2 are SHUTTING_DOWN and RUNNING. In the first case 60 psi less 200 x 20
        // would be -3940 psi, and 6 % less 15 x 20 would be -294 %, so both have to be held at 0.
        const char* lines;
        bool run;
        double frame_s;  //!< frame length at the time acceleration used
    } const cases[] = {
        // Coasting down: 200 psi/s over 20 s would take a pressure just above its floor far below 0.
        {"@SUBSYSTEM APU1\n  APU1_State 3\n  APU1_FuelPress 30\n  APU1_HydPress 60\n  APU1_Speed 6\n"
         "@ENDSUBSYSTEM\n",
         false, 20.0},
        // Running: from 0 psi a 30-s step would overshoot the full scale.
        {"@SUBSYSTEM APU1\n  APU1_State 2\n  APU1_FuelPress 0\n  APU1_HydPress 0\n  APU1_Speed 103\n"
         "@ENDSUBSYSTEM\n",
         true, 30.0},
    };
    for (const Case& c : cases) {
        Restart();
        ASSERT_NE(LoadOrbiter(c.lines), nullptr) << c.lines;
        MakeReady(1);
        Run(1, c.run);
        // One frame then covers frame_s of simulated time, as the acceleration is the wanted
        // length over the plain frame length.
        Host().setTimeAcceleration(c.frame_s / Host().frameLength());
        for (int i = 0; i < 4; ++i) {
            Frames(1);
            for (double v : {Unit(1).GetFuelPressure(), Unit(1).GetHydraulicPressure()}) {
                EXPECT_GE(v, 0.0) << c.lines << i;
                EXPECT_LE(v, APU::MAX_PRESSURE_psi) << c.lines << i;
            }
            EXPECT_GE(Unit(1).GetSpeed(), 0.0) << c.lines << i;
            EXPECT_LE(Unit(1).GetSpeed(), APU::MAX_SPEED_pct) << c.lines << i;
        }
        const std::string saved = SavedVesselBlock();
        Restart();
        ASSERT_NE(LoadOrbiter(saved), nullptr);
        // A value refused on loading would leave a message for this unit in the log. The second
        // save must then repeat the first, which shows that nothing was changed on the way in.
        EXPECT_FALSE(LoggedContaining("(APU) APU1")) << saved;
        EXPECT_EQ(SavedVesselBlock(), saved);
    }
}

TEST_F(APUTest, ScenarioLinesAreMatchedInAnyCaseAndBadValuesChangeNothing) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    APU& apu = Unit(1);
    struct Case {
        const char* line;
        bool taken;
    };
    // A line is taken when its tag belongs to this unit, even if its value is refused. The good
    // values come first, so the final checks show that the bad ones after them changed nothing:
    // after 7 and -1 the state is still 3, and after abc the speed is still 50.5.
    const Case cases[] = {
        {"apu1_speed 50.5", true},
        {"APU1_HYDPRESS 1200", true},
        {"Apu1_FuelPress 1450", true},
        {"apu1_state 3", true},
        {"APU1_State 7", true},
        {"APU1_State -1", true},
        {"APU1_Speed abc", true},
        {"APU1_HydPress nan", true},
        {"APU2_State 1", false},
        {"APU1_Temp 3", false},
        {"APU1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(apu.OnParseLine(c.line), c.taken) << c.line;
    EXPECT_EQ(apu.GetState(), APU::SHUTTING_DOWN);
    EXPECT_EQ(apu.GetSpeed(), 50.5);
    EXPECT_EQ(apu.GetHydraulicPressure(), 1200.0);
    EXPECT_EQ(apu.GetFuelPressure(), 1450.0);
    EXPECT_TRUE(LoggedContaining("state 7"));
    // A loaded value is both the current and the next one: a propagate step keeps it.
    apu.OnPropagate(0.0, 0.02, 0.0);
    EXPECT_EQ(apu.GetSpeed(), 50.5);
}

}  // namespace
}  // namespace systems_test
