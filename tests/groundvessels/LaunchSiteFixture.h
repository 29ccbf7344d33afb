// A launch site in the headless host: the pad, the launch control center and an orbiter stand-in
// linked into the test. The stand-in is the real orbiter with its launch operations recorded and
// its answers (hydraulic pressure, tank load) set by the test.
#pragma once

#include <gtest/gtest.h>
#include <interop/Lookup.h>
#include <orvex/host.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Atlantis.h"
#include "GroundTestHost.h"
#include "MLP.h"
#include "OrvexLCC.h"
#include "OrvexPad.h"
#include "OrvexVessel.h"
#include "core/module_loader.h"
#include "testing/test_host.h"

namespace groundtest {

//! One launch operation the orbiter received, at the host's simulation time.
struct OrbiterCall {
    double simt;
    std::string call;
    double value = 0;
};

class TestOrbiter : public Atlantis {
  public:
    TestOrbiter(OBJHANDLE h, int f) : Atlantis(h, f) {}

    bool SetLaunchMJD(double launchMJD) override {
        calls.push_back({oapiGetSimTime(), "SetLaunchMJD", launchMJD});
        launchMJD_ = launchMJD;
        return true;
    }
    void StartRSLS() override {
        calls.push_back({oapiGetSimTime(), "StartRSLS"});
        sequencing_ = true;
    }

    //! A stand-in for the launch sequencer once started: GPC start, sparks and T-0 to the platform
    //! named "MLP" (found by class name), each once, at T-31, T-10 and T-0.
    void clbkPreStep(double simt, double simdt, double mjd) override {
        {
            OwnStep own(*this);
            Atlantis::clbkPreStep(simt, simdt, mjd);
        }
        if (!sequencing_) return;
        OBJHANDLE h = oapiGetVesselByName("MLP");
        IOrvexMLP* platform = h ? interop::AsLaunchPlatform(oapiGetVesselInterface(h)) : nullptr;
        if (!platform) return;
        const double t = (launchMJD_ - mjd) * 86400.0;
        if (sequencerStep_ == 0 && t <= 31.0) {
            platform->OnGPCStart();
            ++sequencerStep_;
        }
        if (sequencerStep_ == 1 && t <= 10.0) {
            platform->ActivateSparks();
            ++sequencerStep_;
        }
        if (sequencerStep_ == 2 && t <= 0.0) {
            platform->OnT0();
            ++sequencerStep_;
        }
    }
    void clbkPostStep(double simt, double simdt, double mjd) override {
        OwnStep own(*this);
        Atlantis::clbkPostStep(simt, simdt, mjd);
    }
    bool HasHydraulicPressure() const override {
        if (ownStep_ == 0) ++pressureQueries;
        return pressure;
    }
    void SendPSN4() override { calls.push_back({oapiGetSimTime(), "SendPSN4"}); }
    short GetETPropellantPercent() const override { return tankPercent; }

    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const OrbiterCall& c : calls) names.push_back(c.call);
        return names;
    }

    bool pressure = true;
    short tankPercent = 99;
    //! Pressure queries of the other vessels (the launch control center); the orbiter's own steps ask too.
    mutable int pressureQueries = 0;
    std::vector<OrbiterCall> calls;

  private:
    //! Marks the orbiter's own step while it lasts.
    struct OwnStep {
        explicit OwnStep(TestOrbiter& o) : orbiter(o) { ++orbiter.ownStep_; }
        ~OwnStep() { --orbiter.ownStep_; }
        TestOrbiter& orbiter;
    };
    int ownStep_ = 0;
    double launchMJD_ = 0;
    bool sequencing_ = false;
    int sequencerStep_ = 0;
};

inline orvex::host::ModuleExports TestOrbiterModule() {
    orvex::host::ModuleExports m;
    m.initModule = InitModule;  // the orbiter module's own resources
    m.exitModule = ExitModule;
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new TestOrbiter(h, f); };
    m.ovcExit = [](VESSEL* v) { delete v; };
    // The orbiter module's own check, so the pad and the center find the stand-in. Written out: the
    // module's export would pull in its entry points, which clash with the other modules'.
    m.instance = [](VESSEL* v) -> void* { return dynamic_cast<Atlantis*>(v); };
    return m;
}

inline orvex::host::ModuleExports LinkedPadModule() {
    orvex::host::ModuleExports m;
    m.initModule = [](HINSTANCE h) {
        OrvexPad::SetModuleInstance(h);
        oapiRegisterCustomControls(h);
    };
    m.exitModule = [](HINSTANCE h) {
        oapiUnregisterCustomControls(h);
        OrvexPad::SetModuleInstance(nullptr);
    };
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new OrvexPad(h, f); };
    m.ovcExit = [](VESSEL* v) { delete static_cast<OrvexPad*>(v); };
    return m;
}

inline orvex::host::ModuleExports LinkedMLPModuleInSite() {
    orvex::host::ModuleExports m;
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new MLP(h, f); };
    m.ovcExit = [](VESSEL* v) { delete static_cast<MLP*>(v); };
    return m;
}

inline orvex::host::ModuleExports LinkedLCCModule() {
    orvex::host::ModuleExports m;
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new OrvexLCC(h, f); };
    m.ovcExit = [](VESSEL* v) { delete static_cast<OrvexLCC*>(v); };
    return m;
}

constexpr double kStartMJD = 51544.75;
constexpr const char* kPadPosition = "  STATUS Landed Earth\n  POS -80.6040 28.6083\n  HEADING 0\n";

//! A vessel block of the launch site; lines each end with "\n".
inline std::string Block(const std::string& name, const std::string& cls, const std::string& lines) {
    return name + ":" + cls + "\n" + kPadPosition + lines + "END\n";
}

inline std::string SiteScenario(const std::string& blocks, double mjd = kStartMJD) {
    char env[96];
    std::snprintf(env, sizeof env, "BEGIN_ENVIRONMENT\n  MJD %.10f\nEND_ENVIRONMENT\n", mjd);
    return std::string(env) + "BEGIN_VESSELS\n" + blocks + "END_VESSELS\n";
}

//! The LCC's block for a launch the given seconds after the scenario's start.
inline std::string LCCBlock(double launchIn_s, const std::string& pad = "LC39A",
                            const std::string& orbiter = "Atlantis") {
    char line[64];
    std::snprintf(line, sizeof line, "  LAUNCH_MJD %.10f\n", kStartMJD + launchIn_s / 86400.0);
    return Block("LCC", "Orvex_LCC", line + ("  PAD_NAME " + pad + "\n  SHUTTLE_NAME " + orbiter + "\n"));
}

//! A host with the pad, LCC and orbiter stand-in modules linked in.
struct LaunchSite {
    explicit LaunchSite(double frame_s = 0.5) : t(TrappingOptions(frame_s)) {
        t.host().registerLinkedModule("Orvex_Pad", LinkedPadModule());
        t.host().registerLinkedModule("Orvex_LCC", LinkedLCCModule());
        t.host().registerLinkedModule("OrvexVessel", TestOrbiterModule());
        t.host().registerLinkedModule("Orvex_MLP", LinkedMLPModuleInSite());
    }
    orvex::testing::TestHost t;
};

class LaunchSiteTest : public ::testing::Test {
  protected:
    explicit LaunchSiteTest(double frame_s = 0.5) : site_(frame_s) {}

    OrvexPad& Pad(const std::string& name = "LC39A") { return *t.vesselAs<OrvexPad>(name); }
    OrvexLCC& LCC() { return *t.vesselAs<OrvexLCC>("LCC"); }
    TestOrbiter& Orbiter() { return *t.vesselAs<TestOrbiter>("Atlantis"); }

    LaunchSite site_;
    orvex::testing::TestHost& t = site_.t;
};

}  // namespace groundtest
