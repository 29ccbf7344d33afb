// An orbiter flying its stack in a headless host: the booster, tank and chute modules linked in, and
// helpers to place the orbiter (free at an altitude, rolling out on a runway), replay recorded events
// and read the bundle lines, events and sounds the post-step and the keys produce.
#pragma once

#include <gtest/gtest.h>
#include <orvex/keys.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Atlantis_SRB.h"
#include "Atlantis_Tank.h"
#include "OrvexChute.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "physics/earth.h"
#include "physics/vessel_physics.h"
#include "vessel/OrbiterFixture.h"

//! The pad step with main-engine levels set by the test: within a frame the engines' own post-step
//! sets their levels before the stack state machine reads them.
struct StackStateTestAccess {
    static void StepOnPad(Atlantis& sts, double simT) { sts.StepOnPad(simT); }
};

namespace orbiter_test {

constexpr double kKnot_m_s = 1852.0 / 3600.0;

class StackStateFixture : public OrbiterFixture {
  protected:
    StackStateFixture() { trapFloatingPoint = true; }
    void SetUp() override {
        OrbiterFixture::SetUp();
        Link<Atlantis_SRB>("Orvex_SRB");
        Link<Atlantis_Tank>("Orvex_Tank");
        Link<OrvexChute>("OrvexChute");
    }
    template <class T>
    void Link(const char* module) {
        orvex::host::ModuleExports exports;
        exports.ovcInit = [](OBJHANDLE h, int fm) -> VESSEL* { return new T(h, fm); };
        exports.ovcExit = [](VESSEL* v) { delete static_cast<T*>(v); };
        exports.instance = [](VESSEL* v) -> void* { return dynamic_cast<T*>(v); };
        host->registerLinkedModule(module, exports);
    }

    //! Loads the orbiter in a stack status with more vessel lines; the orbiter, or null.
    Atlantis* LoadStatus(int status, const std::string& more = "") {
        sts = Load("  CONFIGURATION " + std::to_string(status) + "\n" + more);
        return sts;
    }
    //! Vessel lines of a MET clock that runs from met_s on.
    static std::string METFrom(double met_s) {
        const std::string t = std::to_string(met_s);
        return "  MET " + t + "\n@SUBSYSTEM MTU\nMET_RUNNING 1\nMET0 " + t + "\n@ENDSUBSYSTEM\n";
    }
    //! Vessel lines of a free flight at an altitude above the mean surface, at rest in the global frame
    //! unless given a velocity along the global z axis.
    static std::string FreeAt(double altitude_m, double velocity_m_s = 0.0) {
        return "  STATUS Orbiting Earth\n  RPOS " +
               std::to_string(orvex::host::physics::earth::kRadius + altitude_m) + " 0 0\n  RVEL 0 0 " +
               std::to_string(velocity_m_s) + "\n";
    }
    //! Vessel lines of the orbiter standing on the runway of the landing site, gear down.
    static std::string OnRunway() {
        return "  STATUS Landed Earth\n  POS -80.6945 28.6323\n  HEADING 150\n  GEAR 2 1\n";
    }
    //! Loads the cockpit position as the host does (after the first frame the host loads position 0
    //! unless one is loaded).
    void LoadVC(int position) { host->cockpit().loadVC(*host->vesselByName("Atlantis"), position); }
    //! Releases a landed orbiter to roll forward over the ground at that speed.
    void Roll(double speed_m_s) {
        VESSELSTATUS2 vs;
        sts->GetStatusEx(&vs);
        VECTOR3 forward;
        sts->GlobalRot(_V(0, 0, speed_m_s), forward);
        vs.status = 0;
        vs.rvel += forward;
        sts->DefSetStateEx(&vs);
    }

    //! Replays an event file ("<simt>\t<vessel>\t<type>\t<event>" lines).
    void Replay(const std::string& lines) {
        WriteRunFile("Events/stack.txt", lines);
        ASSERT_TRUE(host->startPlayback("Events/stack.txt"));
        ASSERT_TRUE(host->inPlayback());
    }
    int Recorded(const std::string& type, const std::string& event) const {
        const auto& events = host->recordedEvents();
        return static_cast<int>(std::count_if(
            events.begin(), events.end(), [&](const auto& e) { return e.type == type && e.event == event; }));
    }
    int SoundPlays(int slot) {
        const auto& calls = host->cockpit().soundCalls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [slot](const auto& c) {
            return c.call == "play" && c.slot == slot;
        }));
    }

    discsignals::DiscreteBundle* Bundle(const std::string& name) const {
        return sts->GetBundleManager()->FindBundle(name);
    }
    bool LineSet(const std::string& bundle, int line) const {
        return Bundle(bundle)->GetVoltage(line) > discsignals::kSetThreshold;
    }
    void SetLine(const std::string& bundle, int line, bool on) {
        Bundle(bundle)->SetVoltage(line, on ? 5.0f : 0.0f);
    }

    void Step(int frames = 1) { test->step(frames); }
    void RunFor(double seconds) { test->runFor(seconds); }
    //! Frames until the condition holds or the time is up; whether it holds.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds) {
        const double end = host->simT() + maxSeconds;
        while (!condition()) {
            if (host->simT() >= end) return false;
            Step();
        }
        return true;
    }
    orvex::host::physics::VesselPhysics& Physics(const std::string& name = "Atlantis") {
        return *host->vesselByName(name)->physics;
    }
    orvex::host::cockpit::VesselCockpit& Cockpit() { return *host->vesselByName("Atlantis")->cockpit; }

    Atlantis* sts = nullptr;
};

}  // namespace orbiter_test
