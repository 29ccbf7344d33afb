// An orbiter in a headless host (floating-point traps on), with helpers to set and read bundle lines
// and to run whole frames.
#pragma once

#include <discsignals/DiscreteBundle.h>
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <memory>
#include <string>
#include <vector>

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
    bool IsSet(const std::string& bundle, int line) const {
        return Voltage(bundle, line) > discsignals::kSetThreshold;
    }

    //! A line that a control's position must leave set or clear.
    struct ExpectedLine {
        const char* bundle;
        int line;
        bool set;
    };
    //! A control moved to a position, and the lines it must leave.
    struct ControlCase {
        const char* control;
        unsigned short position;
        std::vector<ExpectedLine> lines;
    };
    //! Moves each control in turn with `moveTo(name, position)` and checks its lines after each move.
    template <class MoveTo>
    void ExpectControlsDriveLines(const std::vector<ControlCase>& cases, MoveTo moveTo) {
        for (const ControlCase& c : cases) {
            moveTo(c.control, c.position);
            for (const ExpectedLine& l : c.lines)
                EXPECT_EQ(IsSet(l.bundle, l.line), l.set)
                    << c.control << " at " << c.position << ": " << l.bundle << " line " << l.line;
        }
    }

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
