// A headless host with the crawler module linked in, stand-in platform and pad vessels, and helpers
// to load, step, press keys and read the crawler's lines.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Crawler.h"
#include "CrawlerEngine.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host.h"
#include "core/host_vessel.h"
#include "testing/test_host.h"

namespace crawler_test {

//! A landed ground vessel with one attachment point "XMLP": a parent point for the platform stand-in,
//! a child point for the pad stand-in. Touchdown points put its origin `height` above the ground.
class StandInVessel : public VESSEL2 {
  public:
    StandInVessel(OBJHANDLE h, int fm, bool platform) : VESSEL2(h, fm), platform_(platform) {}
    void clbkSetClassCaps(FILEHANDLE) override {
        SetEmptyMass(platform_ ? 4.0e6 : 2.0);
        SetSize(20);
        SetTouchdownPoints(_V(0, -2, 10), _V(-10, -2, -10), _V(10, -2, -10));
        point = CreateAttachment(platform_, _V(0, platform_ ? -1 : 8, 0), _V(0, platform_ ? 1 : -1, 0),
                                 _V(0, 0, 1), "XMLP");
    }
    ATTACHMENTHANDLE point = nullptr;

  private:
    bool platform_;
};

inline VESSEL* MakePlatform(OBJHANDLE h, int fm) {
    return new StandInVessel(h, fm, true);
}
inline VESSEL* MakePad(OBJHANDLE h, int fm) {
    return new StandInVessel(h, fm, false);
}
inline void DeleteStandIn(VESSEL* v) {
    delete static_cast<StandInVessel*>(v);
}

constexpr double kEarthRadius_m = 6.371e6;  // the host's Earth

class CrawlerFixture : public ::testing::Test {
  protected:
    void SetUp() override { Start(); }
    void TearDown() override { test.reset(); }

    void Start(double frameLength = 0.02, bool trapFloatingPoint = false) {
        orvex::testing::TestHostOptions options;
        options.frameLength_s = frameLength;
        options.trapFloatingPoint = trapFloatingPoint;
        test = std::make_unique<orvex::testing::TestHost>(options);
        host = &test->host();
        orvex::host::ModuleExports exports;
        exports.initModule = InitModule;
        exports.exitModule = ExitModule;
        exports.ovcInit = ovcInit;
        exports.ovcExit = ovcExit;
        host->registerLinkedModule("Orvex_Crawler", exports);
        orvex::host::ModuleExports mlp;
        mlp.ovcInit = MakePlatform;
        mlp.ovcExit = DeleteStandIn;
        host->registerLinkedModule("CrawlerTestMLP", mlp);
        orvex::host::ModuleExports pad;
        pad.ovcInit = MakePad;
        pad.ovcExit = DeleteStandIn;
        host->registerLinkedModule("CrawlerTestPad", pad);
        test->addClass("Orvex_MLP", "Module = CrawlerTestMLP\n");
        test->addClass("Orvex_Pad", "Module = CrawlerTestPad\n");
        test->addClass("Orvex_Pad_Other", "Module = CrawlerTestPad\n");
    }

    //! A scenario with the crawler "CT" (class Orvex_CT) landed at lng, lat [deg] and heading [deg],
    //! its block lines, then further vessel blocks as given.
    static std::string Scenario(const std::string& crawlerLines, double lngDeg = 0, double latDeg = 0,
                                double headingDeg = 0, const std::string& others = "",
                                const std::string& environment = "", const std::string& cls = "Orvex_CT") {
        char pos[128];
        std::snprintf(pos, sizeof pos, "  STATUS Landed Earth\n  POS %.12f %.12f\n  HEADING %.9f\n", lngDeg,
                      latDeg, headingDeg);
        return "BEGIN_ENVIRONMENT\n  MJD 51544.5\n" + environment +
               "END_ENVIRONMENT\nBEGIN_FOCUS\n  VESSEL CT\nEND_FOCUS\nBEGIN_VESSELS\nCT:" + cls + "\n" + pos +
               crawlerLines + "END\n" + others + "END_VESSELS\n";
    }

    //! A landed stand-in vessel block at a ground offset (east, north) [m] from (lng0, lat0) [deg].
    static std::string StandIn(const std::string& name, const std::string& cls, double east_m, double north_m,
                               double lng0Deg = 0, double lat0Deg = 0, double headingDeg = 0,
                               const std::string& lines = "") {
        const double lat = lat0Deg + north_m / kEarthRadius_m * DEG;
        const double lng = lng0Deg + east_m / kEarthRadius_m * DEG;
        char pos[160];
        std::snprintf(pos, sizeof pos, "  STATUS Landed Earth\n  POS %.12f %.12f\n  HEADING %.9f\n", lng, lat,
                      headingDeg);
        return name + ":" + cls + "\n" + pos + lines + "END\n";
    }

    Crawler* Load(const std::string& scenario) {
        EXPECT_TRUE(host->loadScenarioText(scenario)) << test->log().back();
        return CT();
    }

    Crawler* CT() const {
        orvex::host::HostVessel* hv = host->vesselByName("CT");
        return hv ? dynamic_cast<Crawler*>(hv->iface) : nullptr;
    }
    orvex::host::HostVessel* HV(const std::string& name = "CT") const { return host->vesselByName(name); }
    orvex::host::cockpit::VesselCockpit* Cockpit(const std::string& name = "CT") const {
        return HV(name)->cockpit;
    }

    discsignals::DiscreteBundle* Bundle(const char* name) const {
        return CT()->GetBundleManager()->FindBundle(name);
    }
    float Line(const char* bundle, int line) const { return Bundle(bundle)->GetVoltage(line); }
    void SetLine(const char* bundle, int line, bool on) {
        Bundle(bundle)->SetVoltage(line, on ? 5.0f : 0.0f);
    }
    //! Selects forward, reverse or neutral as a cab's push buttons do.
    void Drive(int line) {
        for (int l = crawler::kNeutral; l <= crawler::kDriveReverse; ++l)
            SetLine(crawler::kEngineBundle, l, l == line);
    }

    void Step(int frames = 1) { test->step(frames); }
    void RunFor(double seconds) { test->runFor(seconds); }
    int KeyPress(DWORD key, const std::vector<DWORD>& mods = {}) { return test->pressKey(key, mods); }

    //! The crawler's surface position from the host: (longitude, latitude, heading) [rad].
    VECTOR3 SurfacePose() const {
        VESSELSTATUS2 vs;
        CT()->GetStatusEx(&vs);
        return _V(vs.surf_lng, vs.surf_lat, vs.surf_hdg);
    }

    std::string SavedCrawlerBlock() {
        const std::string text = host->saveScenarioText();
        const auto begin = text.find("CT:");
        const auto end = text.find("\nEND\n", begin);
        return text.substr(begin, end - begin + 1);
    }

    std::unique_ptr<orvex::testing::TestHost> test;
    orvex::host::Host* host = nullptr;
};

}  // namespace crawler_test
