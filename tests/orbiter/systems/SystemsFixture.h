// An orbiter in a headless host (floating-point traps on), with helpers to set and read bundle lines
// and to run whole frames.
#pragma once

#include <discsignals/DiscreteBundle.h>
#include <orvex/oapi.h>

#include <memory>
#include <string>

#include "Atlantis.h"
#include "cockpit/cockpit_host.h"
#include "mps/EngineFixture.h"

namespace systems_test {

class SystemsFixture : public mps_test::EngineFixture {
  protected:
    //! An orbiter without main-engine thrusters, with or without the sound kit.
    Atlantis* LoadOrbiter(const std::string& lines = "", bool sound = false) {
        host->settings.soundEnabled = sound;
        return EngineFixture::LoadOrbiter(lines, false);
    }

    discsignals::DiscreteBundle* Bundle(const std::string& name) const {
        return sts->GetBundleManager()->FindBundle(name);
    }
    void SetLine(const std::string& bundle, int line, bool on) {
        EngineFixture::SetLine(bundle.c_str(), line, on);
    }
    float Voltage(const std::string& bundle, int line) const {
        discsignals::DiscreteBundle* b = Bundle(bundle);
        return b ? b->GetVoltage(line) : 0.0f;
    }
    bool IsSet(const std::string& bundle, int line) const { return Voltage(bundle, line) > 4.7f; }

    void Frames(int n) { test->step(n); }
    void RunFor(double seconds) { test->runFor(seconds); }
    //! Whole frames until the condition holds or the time runs out; the simulation time it took.
    template <class Condition>
    double RunUntil(Condition done, double limit_s) {
        const double start = oapiGetSimTime();
        while (!done() && oapiGetSimTime() - start < limit_s) Frames(1);
        return oapiGetSimTime() - start;
    }

    const std::vector<orvex::host::cockpit::SoundCall>& SoundCalls() { return host->cockpit().soundCalls(); }
};

}  // namespace systems_test
