// An orbiter in a headless host with its main-engine thrusters, and helpers to reach its engines.
#pragma once

#include <orvex/oapi.h>

#include <memory>
#include <string>

#include "Atlantis.h"
#include "mps/SSME.h"
#include "mps/SSMEController.h"
#include "vessel/OrbiterFixture.h"

namespace mps_test {

class EngineFixture : public orbiter_test::OrbiterFixture {
  protected:
    EngineFixture() { trapFloatingPoint = true; }

    //! Loads an orbiter whose block holds the lines; with thrusters, its main-engine thrusters exist and
    //! the engines have set their parameters on them.
    Atlantis* LoadOrbiter(const std::string& lines = "", bool thrusters = true) {
        sts = Load(lines);
        if (sts == nullptr) return nullptr;
        if (thrusters) {
            sts->CreateMainEngines(_V(0, 0, 0));
            for (unsigned short e = 1; e <= 3; ++e) sts->GetSSME(e)->Realize();
        }
        return sts;
    }

    mps::SSME& Engine(unsigned short e = 1) const { return *sts->GetSSME(e); }
    mps::SSMEController& Controller(unsigned short e = 1) const { return *Engine(e).GetController(); }
    //! [%] the host thruster's level of an engine, in percent of rated thrust.
    double ThrusterPercent(unsigned short e = 1) const {
        return sts->GetThrusterLevel(sts->GetSSMEThruster(e)) * 109.0;
    }
    //! Sets a line of a bundle as a panel would.
    void SetLine(const char* bundle, int line, bool on) {
        sts->GetBundleManager()->CreateBundle(bundle, 16)->SetVoltage(line, on ? 5.0f : 0.0f);
    }
    double SimT() const { return oapiGetSimTime(); }

    Atlantis* sts = nullptr;
};

}  // namespace mps_test
