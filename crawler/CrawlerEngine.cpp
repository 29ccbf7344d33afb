/*
 * Turns the driver's gear and target speed into a signed power level, and that into the
 * acceleration which the crawler's drive step reads. Each pre-step first moves the engine through
 * its states, and the speed controller sets the power only while the state is RUNNING. Gear, speed
 * and target speed arrive over ports and the power leaves over one, so Realize has to connect them
 * before the first step. State and power are saved to the scenario and read back.
 */
#include "CrawlerEngine.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Crawler.h"

CrawlerEngine::CrawlerEngine(SubsystemDirector<Crawler>* director) : Subsystem<Crawler>(director, "Engine") {}

void CrawlerEngine::Realize() {
    discsignals::ConnectPorts(*GetVessel()->GetBundleManager(), Ports());
    powerOut_.SetVoltage(0.0f);
}

void CrawlerEngine::OnPreStep(double, double simDT, double) {
    // The state moves before the power is set, so the step that takes the gear out already ends
    // with zero power and zero acceleration. A power read from a scenario likewise lasts only if
    // the state is RUNNING here.
    UpdateState(forwardIn_.IsSet() || reverseIn_.IsSet());
    if (state_ != RUNNING) {
        power_ = 0;
    } else {
        ControlSpeed(simDT);
    }
    acceleration_ = power_ * kFullPowerAccel_ms2;
    powerOut_.SetVoltage(static_cast<float>(power_));
}

// Moves at most one state per call. The start-up and shut-down sounds act as timers: STARTING and
// STOPPING end once their sound no longer plays. A gear set while STOPPING goes straight back to
// STARTING without passing OFF.
void CrawlerEngine::UpdateState(bool demand) {
    // Without the sound kit every is-playing query answers no, so each wait ends at the next step.
    const int id = GetVessel()->GetSoundID();
    if (demand) {
        switch (state_) {
            case OFF:
            case STOPPING:
                state_ = STARTING;
                PlayVesselWave3(id, crawler::kWaveStartup, NOLOOP, 255);
                break;
            case STARTING:
                if (!IsPlayingVesselWave3(id, crawler::kWaveStartup)) state_ = RUNNING;
                break;
            case RUNNING:
                // Requested at each running step and not just on entry, so an engine loaded as
                // RUNNING gets its sound too.
                PlayVesselWave3(id, crawler::kWaveEngine, LOOP, 255);
                break;
        }
    } else {
        switch (state_) {
            case STARTING:
            case RUNNING:
                state_ = STOPPING;
                PlayVesselWave3(id, crawler::kWaveShutdown, NOLOOP, 255);
                StopVesselWave3(id, crawler::kWaveEngine);
                break;
            case STOPPING:
                if (!IsPlayingVesselWave3(id, crawler::kWaveShutdown)) state_ = OFF;
                break;
            default:
                break;
        }
    }
}

void CrawlerEngine::ControlSpeed(double dt) {
    const double v = speedIn_.GetVoltage();
    const double target = targetSpeedIn_.GetVoltage();
    // The ramp works on the magnitude. In reverse the last step left a negative power, and the
    // sign is put back at the end.
    power_ = std::fabs(power_);

    double f = 0, a = 0;  // power the controller heads for, and its rate
    if (std::fabs(target) <= kTargetThreshold_ms) {
        f = 0;
        a = -kPowerRate;
    } else {
        const double signedTarget = forwardIn_.IsSet() ? target : -target;
        const double e = signedTarget - v;
        const double h = std::fabs(e);
        if (h <= kErrorDeadBand_ms) {
            f = kCruisePower;
        } else {
            // An error of 0.05 m/s asks for half power; below 0.03 the floor of 0.3 holds, and
            // from 0.1 upward it is full power.
            const double l = std::clamp(kGain * h, kPowerFloor, kPowerCeiling);
            // Moving against the needed change: little power, so the resistances brake the crawler.
            const bool opposing = (v > 0 && e < 0) || (v < 0 && e > 0);
            // Example: at 0.40 m/s with a target of 0.35 the error is -0.05, l is 0.5 and f
            // becomes 0.5 * 2/7, about 0.14. The larger the excess speed, the less power is left,
            // down to none at 0.1 m/s.
            f = opposing ? (1.0 - l) * kOpposingFactor : l;
            if (h < kFineBand_ms && oapiGetTimeAcceleration() > kTimeAccelThreshold) f = kCruisePower;
        }
        // Far from the goal the power moves by 0.05 per second; within 0.05 of it the rate equals
        // the remaining gap, so the approach flattens out.
        a = std::clamp(f - power_, -kPowerRate, kPowerRate);
    }
    // A step longer than the gap lands on the goal itself; otherwise long steps would swing the
    // power around it.
    if (std::fabs(f - power_) < std::fabs(a * dt)) {
        power_ = f;
    } else {
        power_ = std::clamp(power_ + a * dt, 0.0, 1.0);
    }
    if (reverseIn_.IsSet()) power_ = -power_;
    fw::WriteDebugLine("Target Speed: %f", target * kMphPerMs);
}

void CrawlerEngine::OnSaveState(FILEHANDLE scn) const {
    oapiWriteScenario_float(scn, "ENGINE_POWER", power_);
    oapiWriteScenario_int(scn, "ENGINE_STATE", state_);
}

bool CrawlerEngine::OnParseKeyValue(const char* key, const char* value) {
    if (std::strcmp(key, "ENGINE_POWER") == 0) {
        // A value that is no number, or lies outside the power range, would drive the crawler wild.
        if (!orvex::ReadScenarioNumber(value, power_, {-1.0, 1.0}))
            fw::WriteLog(300, "CrawlerEngine: ENGINE_POWER%s outside -1..1 ignored.", value ? value : "");
        return true;
    }
    if (std::strcmp(key, "ENGINE_STATE") == 0) {
        if (!orvex::ReadScenarioInt(value, state_, OFF, RUNNING))
            fw::WriteLog(300, "CrawlerEngine: ENGINE_STATE%s outside 0..3 ignored.", value ? value : "");
        return true;
    }
    // Only an unknown key yields false; a known key with a rejected value still counts as handled.
    return false;
}
