/*
 * Simulates one auxiliary power unit as a four-state machine with scheduled speed, fuel pressure,
 * hydraulic pressure and fuel mass. OnPreStep picks the stopped or running schedule by state,
 * which reads the current values and writes the next ones; OnPropagate commits them, and
 * OnPostStep passes the results to the vessel's tank and the pressure line. The state itself is
 * not buffered, so a change made inside a schedule is seen at once by the code after it. The tank
 * must be set before Realize, which reads the starting fuel mass from it.
 */
#include "systems/APU.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>
#include <orvex/sound.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Atlantis.h"

namespace {

// Speed schedule [%, %/s].
constexpr double kSpeedRate = 15.0;
constexpr double kStartedSpeed = 95.0;
constexpr double kRunningSpeed = 103.0;
constexpr double kStoppedSpeed = 5.0;
constexpr double kSpeedNoise = 0.75;

// Pressure schedules [psi, psi/s].
constexpr double kPressureRate = 200.0;
constexpr double kFuelPressureFloor = 25.0;
constexpr double kHydPressureFloor = 50.0;
constexpr double kHydTargetNorm = 3000.0;
constexpr double kHydTargetLow = 900.0;

}  // namespace

APU::APU(AtlantisSubsystemDirector* director, const std::string& name, int unit)
    : AtlantisSubsystem(director, name), unit_(unit) {}

APU::~APU() = default;

void APU::SetFuelTank(PROPELLANT_HANDLE tank) {
    // The first tank given stays; later calls change nothing.
    if (fuelTank_ == nullptr) fuelTank_ = tank;
}

bool APU::ReadyToStart() const {
    // The pump pressure line must be off: a unit starts only against low pump pressure.
    // StepRunning does not ask again, so the pump may go to normal once the unit is under way.
    return fuelMass_kg_.current > 0.0 && controllerPower_.IsSet() && fuelTankValve_.IsSet() &&
           boilerReady_.IsSet() && !pumpPressNorm_.IsSet();
}

double APU::GetHydraulicPressure() const {
    return hydPress_psi_.current;
}

double APU::GetFuelMass() const {
    return fuelMass_kg_.current;
}

double APU::GetFuelPressure() const {
    return fuelPress_psi_.current;
}

double APU::GetSpeed() const {
    return speed_pct_.current;
}

void APU::Realize() {
    if (unit_ >= 1 && unit_ <= UNITS)
        discsignals::ConnectPorts(*GetBundleManager(), Ports());
    else
        fw::WriteLog(256, "(APU) %s: no unit %d; its lines are not connected.", GetIdentifier().c_str(),
                     unit_);

    if (fuelTank_ != nullptr) {
        // Fuel mass comes from the vessel's tank, not from this unit's scenario lines, which is
        // why OnSaveState writes none.
        fuelMass_kg_.Set(GetVessel()->GetPropellantMass(fuelTank_));
    } else {
        fw::WriteLog(256, "(APU) %s: no fuel tank at realization; the unit cannot start.",
                     GetIdentifier().c_str());
    }
}

void APU::PlayWave(int wave) const {
    const int id = GetVessel()->GetSoundID();
    // An id of -1 means no sound for this vessel; the request is dropped.
    if (id != -1) PlayVesselWaveOBSound3(id, wave, NOLOOP, SOUND_VOLUME, NULL_FREQUENCY);
}

bool APU::IsWavePlaying(int wave) const {
    const int id = GetVessel()->GetSoundID();
    return id != -1 && IsPlayingVesselWave3(id, wave);
}

void APU::OnPreStep(double, double simDT, double) {
    switch (state_) {
        case SHUTTING_DOWN:
            // Re-played at full volume: a quieter re-play would cut the shut-down sound short.
            if (IsWavePlaying(WAVE_SHUT_DOWN)) PlayWave(WAVE_SHUT_DOWN);
            StepStopped(simDT);
            break;
        case OFF:
            StepStopped(simDT);
            break;
        case STARTING:
            if (IsWavePlaying(WAVE_START_UP)) PlayWave(WAVE_START_UP);
            StepRunning(simDT);
            break;
        case RUNNING:
            StepRunning(simDT);
            break;
        default:
            return;
    }
    // A long step overshoots the schedules (a pressure decaying past zero, the speed's random walk);
    // held here, no quantity leaves its range and every saved value loads again.
    fuelPress_psi_.next = std::clamp(fuelPress_psi_.next, 0.0, MAX_PRESSURE_psi);
    hydPress_psi_.next = std::clamp(hydPress_psi_.next, 0.0, MAX_PRESSURE_psi);
    speed_pct_.next = std::clamp(speed_pct_.next, 0.0, MAX_SPEED_pct);
}

void APU::StepStopped(double dt) {
    const double speed = speed_pct_.current;
    // Running down from 103 % at 15 %/s takes about 6.5 s to reach 5 %; the step after that sets
    // the speed to 0 and the state to OFF. SHUTTING_DOWN ends here and nowhere else, unless a
    // restart comes first.
    if (speed > kStoppedSpeed) {
        const double slower = speed - kSpeedRate * dt;
        speed_pct_.next = slower > 0.0 ? slower : 0.0;
    } else {
        state_ = OFF;
        speed_pct_.next = 0.0;
    }

    const double fuelPress = fuelPress_psi_.current;
    // Below the floor the pressure drops straight to 0 instead of creeping there.
    fuelPress_psi_.next = fuelPress > kFuelPressureFloor ? fuelPress - kPressureRate * dt : 0.0;
    const double hydPress = hydPress_psi_.current;
    hydPress_psi_.next = hydPress > kHydPressureFloor ? hydPress - kPressureRate * dt : 0.0;

    // Comes after the OFF assignment above, so that a start is not overwritten in the same step.
    // It also runs while the unit is still slowing down, so a restart picks up from the speed left
    // over.
    if (ReadyToStart()) {
        readyToStart_.SetLine();
        if (run_.IsSet()) {
            state_ = STARTING;
            PlayWave(WAVE_START_UP);
        }
    } else {
        readyToStart_.ResetLine();
    }
}

void APU::StepRunning(double dt) {
    // Either cause of shutdown takes over the schedule from the next step; the rest of this one
    // still burns fuel and regulates the pressures, and takes the non-starting branch for the
    // speed.
    if (fuelMass_kg_.current <= 0.0) state_ = SHUTTING_DOWN;
    if (!run_.IsSet()) {
        state_ = SHUTTING_DOWN;
        PlayWave(WAVE_SHUT_DOWN);
    }

    const bool norm = pumpPressNorm_.IsSet();
    // The tank never goes below empty.
    const double burnt = fuelMass_kg_.current - dt * (norm ? FUEL_FLOW_NORM_kg_s : FUEL_FLOW_LOW_kg_s);
    fuelMass_kg_.next = burnt > 0.0 ? burnt : 0.0;

    const double speed = speed_pct_.current;
    if (state_ == STARTING) {
        if (speed >= kStartedSpeed) {
            // oapiRand gives 0 to 1, so the speed jumps from 95 % or more to between 102.5 and
            // 103.5 %. From standstill the climb to 95 % takes about 6.3 s.
            speed_pct_.next = kRunningSpeed + (oapiRand() - 0.5);
            state_ = RUNNING;
        } else {
            speed_pct_.next = speed + kSpeedRate * dt;
        }
        // The ready line stays set through the start, including the step that reaches RUNNING, and
        // drops on the next one.
        readyToStart_.SetLine();
    } else {
        speed_pct_.next = speed + (oapiRand() - 0.5) * kSpeedNoise;
        readyToStart_.ResetLine();
    }

    // Regulates towards the middle of 1400 to 1500 psi. Outside that range the pressure moves at
    // 200 psi/s; in its outer parts it jumps to 1445 to 1455, as from 1410; from 1425 to 1480 it
    // wavers by up to 1 psi a step.
    const double p = fuelPress_psi_.current;
    if (p < 1400.0)
        fuelPress_psi_.next = p + kPressureRate * dt;
    else if (p > 1500.0)
        fuelPress_psi_.next = p - kPressureRate * dt;
    else if (p < 1425.0 || p > 1480.0)
        fuelPress_psi_.next = 1455.0 - 10.0 * oapiRand();
    else
        fuelPress_psi_.next = p + 2.0 * oapiRand() - 1.0;

    const double target = norm ? kHydTargetNorm : kHydTargetLow;
    const double h = hydPress_psi_.current;
    // With a target of 3000, 2870 climbs at the fixed rate, 2920 jumps to between 2990 and 3000,
    // and 2950 to 3050 only wavers. When the pump leaves normal, the target falls to 900 and the
    // pressure needs about 10 s to come down from 3000 to 950.
    if (h < target - 50.0) {
        if (h > target - 100.0)
            hydPress_psi_.next = target - 10.0 * oapiRand();
        else
            hydPress_psi_.next = h + kPressureRate * dt;
    } else if (h > target + 50.0) {
        hydPress_psi_.next = h - kPressureRate * dt;
    } else {
        hydPress_psi_.next = h + 2.0 * oapiRand() - 1.0;
    }
}

void APU::OnPropagate(double, double, double) {
    fuelMass_kg_.Commit();
    hydPress_psi_.Commit();
    fuelPress_psi_.Commit();
    speed_pct_.Commit();
}

void APU::OnPostStep(double, double, double) {
    // The schedules burn nothing in OFF, so the tank is left alone then.
    if (state_ != OFF && fuelTank_ != nullptr)
        GetVessel()->SetPropellantMass(fuelTank_, fuelMass_kg_.current);
    // One volt stands for 1000 psi: 3000 psi gives 3.0 V.
    hydPressure_.SetVoltage(static_cast<float>(hydPress_psi_.current / 1000.0));
}

void APU::OnSaveState(FILEHANDLE scn) const {
    oapiWriteScenario_int(scn, Key("_State").c_str(), state_);
    oapiWriteScenario_float(scn, Key("_FuelPress").c_str(), fuelPress_psi_.current);
    oapiWriteScenario_float(scn, Key("_HydPress").c_str(), hydPress_psi_.current);
    oapiWriteScenario_float(scn, Key("_Speed").c_str(), speed_pct_.current);
}

// True means the key was this unit's, even when its value was rejected; a rejected value leaves
// the quantity as it was. False leaves the line unclaimed.
bool APU::OnParseLine(const char* line) {
    if (line == nullptr) return false;
    const char* rest = nullptr;
    if ((rest = orvex::ScenarioKeyValue(line, Key("_State")))) {
        int state = 0;
        // The full int range is allowed here so that a readable number outside the states gets its
        // own message below.
        if (!orvex::ReadScenarioInt(rest, state, INT_MIN, INT_MAX)) {
            fw::WriteLog(400, "(APU) %s: no state in \"%s\"; ignored.", GetIdentifier().c_str(), line);
        } else if (state >= OFF && state <= SHUTTING_DOWN) {
            state_ = state;
        } else {
            // A state outside the four would freeze the unit for good.
            fw::WriteLog(400, "(APU) %s: state %d in \"%s\" is no unit state; ignored.",
                         GetIdentifier().c_str(), state, line);
        }
        return true;
    }
    struct Quantity {
        const char* suffix;
        Buffered* value;
        double max;
    };
    // The upper limits are those OnPreStep clamps to, so a value saved at its limit is still
    // accepted.
    const Quantity quantities[] = {{"_FuelPress", &fuelPress_psi_, MAX_PRESSURE_psi},
                                   {"_HydPress", &hydPress_psi_, MAX_PRESSURE_psi},
                                   {"_Speed", &speed_pct_, MAX_SPEED_pct}};
    for (const Quantity& q : quantities) {
        if (!(rest = orvex::ScenarioKeyValue(line, Key(q.suffix)))) continue;
        double value = 0.0;
        if (orvex::ReadScenarioNumber(rest, value, {0.0, q.max}))
            q.value->Set(value);
        else
            fw::WriteLog(400, "(APU) %s: value in \"%s\" is no number from 0 to %g; ignored.",
                         GetIdentifier().c_str(), line, q.max);
        return true;
    }
    return false;
}
