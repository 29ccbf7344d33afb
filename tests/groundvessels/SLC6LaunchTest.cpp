// The shipped SLC-6 scenario as a user flies it: every vessel comes from its module as the host loads
// it from the module directory, and the test reads the vessels only through the host's services. The
// launch control center counts down from T-9 min and drives the site's arms; the orbiter's sequencer
// starts the site's streams at T-31 s, its sparks at T-10 s and releases the stack from the launch
// mount at T-0; the stack flies south into the polar orbit of its mission, drops boosters and tank and
// enters major mode 104.
#include <gtest/gtest.h>
#include <orvex/host.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host.h"
#include "runner/vessel_text.h"
#include "testing/test_host.h"

namespace {

constexpr const char* kScenario = "Scenarios/Orvex/SLC6.scn";
constexpr const char* kSite = "SLC6";
constexpr const char* kOrbiter = "Atlantis";
constexpr const char* kTank = "Atlantis-ET";
//! The polar mission's target inclination, and how close the flight has to come.
constexpr double kInclination_deg = 90.0, kInclinationTolerance_deg = 0.2;
constexpr double kMECOVelocity_m_s = 7869.6;
constexpr double kMECOAltitude_m = 105000.0, kAltitudeTolerance_m = 5000.0;
//! [s] after T-0 a flight that has not reached major mode 104 is given up.
constexpr double kGiveUp_s = 700.0;

orvex::testing::TestHostOptions Trapping() {
    orvex::testing::TestHostOptions options;
    options.trapFloatingPoint = true;
    return options;
}

std::string ShippedText() {
    std::ifstream in(orvex::host::Host::defaultDataRoot() / kScenario);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

//! The value of the first line holding key ("  KEY value") in the text.
std::optional<std::string> KeyValue(const std::string& text, const std::string& key) {
    const std::string needle = "\n  " + key + " ";
    const std::size_t at = text.find(needle);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = at + needle.size();
    return text.substr(from, text.find('\n', from) - from);
}

//! The vessel's block of a saved scenario (header line to END).
std::string BlockOf(const std::string& text, const std::string& name) {
    const std::size_t at = text.find("\n" + name + ":");
    if (at == std::string::npos) return {};
    return text.substr(at + 1, text.find("\nEND\n", at) - at);
}

//! What the flight is watched for, each at its time from T-0 (NAN until it happens).
struct Watched {
    double handOver = NAN, waterOn = NAN, plumeBOn = NAN, plumeCOn = NAN, streamsOff = NAN, sparks = NAN;
    double release = NAN, mecoT = NAN, tankFree = NAN, orbitInsertion = NAN;
    double mecoSpeed = NAN, mecoAltitude = NAN, mecoInclination = NAN, mecoLatitude_deg = NAN;
    double siteLatitude_deg = NAN;
};

class SLC6Flight {
  public:
    SLC6Flight(orvex::testing::TestHost& t, double launchMJD) : t_(t), launchMJD_(launchMJD) {
        logSeen_ = t_.log().size();
        // The site's streams by the level they follow: 84 water jets (group A), one plume in group B,
        // two in group C, four sparks.
        std::map<const double*, int> count;
        for (const auto& s : Cockpit()->streams)
            if (s->kind == OrvexParticleStream::Kind::Particle) ++count[s->levelRef];
        for (const auto& s : Cockpit()->streams) {
            if (s->kind != OrvexParticleStream::Kind::Particle) continue;
            const int n = count[s->levelRef];
            (n == 84 ? water_ : n == 1 ? plumeB_ : n == 2 ? plumeC_ : sparks_) = s.get();
        }
        double lng = 0, lat = 0, rad = 0;
        t_.vessel(kSite)->GetEquPos(lng, lat, rad);
        w.siteLatitude_deg = lat * DEG;
    }

    double T() const { return (t_.host().mjd() - launchMJD_) * 86400.0; }

    void Fly() {
        while (T() < kGiveUp_s && std::isnan(w.orbitInsertion)) {
            t_.step();
            Look();
        }
    }

    bool StreamsFound() const { return water_ && plumeB_ && plumeC_ && sparks_; }
    bool OnTheMount() const {
        VESSEL* site = t_.vessel(kSite);
        VESSEL* orbiter = t_.vessel(kOrbiter);
        return site && orbiter &&
               site->GetAttachmentStatus(site->GetAttachmentHandle(false, 0)) == orbiter->GetHandle();
    }

    Watched w;

  private:
    orvex::host::cockpit::VesselCockpit* Cockpit() const {
        return orvex::host::cockpit::CockpitHost::of(t_.host().vesselByName(kSite));
    }
    double Level(const OrvexParticleStream* s) const { return s ? Cockpit()->level(*s) : 0.0; }
    static void Once(double& at, bool now, double t) {
        if (now && std::isnan(at)) at = t;
    }

    void Look() {
        const double t = T();
        const std::vector<std::string>& lines = t_.log();
        for (; logSeen_ < lines.size(); ++logSeen_) {
            if (lines[logSeen_] == "LCC: T-31") Once(w.handOver, true, t);
            if (lines[logSeen_] == "MECO" && std::isnan(w.mecoT)) Meco(t);
        }
        Once(w.waterOn, Level(water_) > 0.0, t);
        Once(w.plumeBOn, Level(plumeB_) > 0.0, t);
        Once(w.plumeCOn, Level(plumeC_) > 0.0, t);
        Once(w.streamsOff, !std::isnan(w.plumeCOn) && Level(water_) + Level(plumeB_) + Level(plumeC_) == 0.0,
             t);
        Once(w.sparks, Level(sparks_) > 0.0, t);
        Once(w.release, t > -60.0 && !OnTheMount(), t);
        Once(w.tankFree, TankFree(), t);
        Once(w.orbitInsertion, MajorMode() == 104.0, t);
    }

    void Meco(double t) {
        w.mecoT = t;
        VESSEL* v = t_.vessel(kOrbiter);
        OBJHANDLE earth = v->GetSurfaceRef();
        VECTOR3 vel;
        v->GetRelativeVel(earth, vel);
        w.mecoSpeed = length(vel);
        w.mecoAltitude = v->GetAltitude();
        ELEMENTS el;
        if (v->GetElements(earth, el, nullptr, 0, FRAME_EQU)) w.mecoInclination = el.i * DEG;
        double lng = 0, lat = 0, rad = 0;
        v->GetEquPos(lng, lat, rad);
        w.mecoLatitude_deg = lat * DEG;
    }

    bool TankFree() const {
        VESSEL* tank = t_.vessel(kTank);
        if (!tank) return false;
        for (DWORD i = 0; i < tank->AttachmentCount(true); ++i)
            if (tank->GetAttachmentStatus(tank->GetAttachmentHandle(true, i))) return false;
        return true;
    }

    double MajorMode() const {
        orvex::host::HostVessel* hv = t_.host().vesselByName(kOrbiter);
        const std::optional<std::string> text =
            hv ? orvex::runner::VesselValue(*hv, "major_mode") : std::nullopt;
        return text && !text->empty() ? std::strtod(text->c_str(), nullptr) : NAN;
    }

    orvex::testing::TestHost& t_;
    double launchMJD_;
    std::size_t logSeen_ = 0;
    const OrvexParticleStream* water_ = nullptr;
    const OrvexParticleStream* plumeB_ = nullptr;
    const OrvexParticleStream* plumeC_ = nullptr;
    const OrvexParticleStream* sparks_ = nullptr;
};

TEST(SLC6Launch, CountdownOnTheSiteLiftsOffAndFliesSouthIntoThePolarOrbitOfItsMission) {
    const std::string text = ShippedText();
    const double launchMJD =
        std::strtod(KeyValue(BlockOf(text, "LCC"), "LAUNCH_MJD").value_or("0").c_str(), nullptr);
    ASSERT_GT(launchMJD, 0.0) << "no LAUNCH_MJD in " << kScenario;
    EXPECT_EQ(KeyValue(BlockOf(text, kOrbiter), "MISSION"), "Polar");

    orvex::testing::TestHost t(Trapping());
    ASSERT_TRUE(t.host().loadScenarioFile(kScenario)) << t.log().back();
    EXPECT_EQ(t.host().unknownLines(), 0);
    EXPECT_EQ(t.host().focus(), t.host().vesselByName(kOrbiter));
    // The file is what the host saves of it: every line in the form the vessels write.
    EXPECT_EQ(t.save(), text);
    EXPECT_TRUE(t.logContains("(Mission) Loading mission Polar from file Missions\\Orvex\\Polar.cfg"));

    SLC6Flight flight(t, launchMJD);
    ASSERT_TRUE(flight.StreamsFound());
    EXPECT_NEAR(flight.T(), -540.0, 0.5) << "the scenario starts at T-9 min";
    EXPECT_TRUE(flight.OnTheMount());
    flight.Fly();
    const Watched& w = flight.w;

    struct Window {
        const char* event;
        double at, from, to;  //!< [s] from T-0
    };
    const Window windows[] = {
        {"LCC hand-over", w.handOver, -31.05, -30.95},
        {"water (group A)", w.waterOn, -16.05, -15.95},
        {"sparks", w.sparks, -10.05, -9.95},
        {"plume group B", w.plumeBOn, -6.65, -6.55},
        {"hold-down release", w.release, -0.05, 0.05},
        {"plume group C", w.plumeCOn, -0.05, 0.05},
        {"streams off", w.streamsOff, 4.95, 5.05},
        {"tank free", w.tankFree, 500.0, 600.0},
        {"major mode 104", w.orbitInsertion, 500.0, 620.0},
    };
    for (const Window& win : windows) {
        EXPECT_GE(win.at, win.from) << win.event;
        EXPECT_LE(win.at, win.to) << win.event;
    }
    EXPECT_EQ(t.logCount("LCC: OAA"), 1);
    EXPECT_EQ(t.logCount("LCC: GVA"), 1);

    // MECO on the mission's targets, south of the site.
    std::printf("  MECO at T+%.2f s: %.3f km, %.2f m/s, inclination %.4f deg, latitude %.3f deg\n", w.mecoT,
                w.mecoAltitude / 1000.0, w.mecoSpeed, w.mecoInclination, w.mecoLatitude_deg);
    EXPECT_GE(w.mecoSpeed, kMECOVelocity_m_s);
    EXPECT_NEAR(w.mecoAltitude, kMECOAltitude_m, kAltitudeTolerance_m);
    EXPECT_NEAR(w.mecoInclination, kInclination_deg, kInclinationTolerance_deg);
    EXPECT_LT(w.mecoLatitude_deg, w.siteLatitude_deg - 10.0);

    // The site stands as the flight left it: the vent line detached, the umbilical swung clear, the
    // access arm and the GOX vent arm and hood retracted, the structures where they were.
    const std::string site = BlockOf(t.save(), kSite);
    for (const auto& [key, value] : std::map<std::string, std::string>{{"ACCESS_ARM", "1 0"},
                                                                       {"VENT_ARM", "1 0"},
                                                                       {"VENT_HOOD", "1 0"},
                                                                       {"GH2_VENTLINE", "2 1"},
                                                                       {"T0_UMB", "1 0"},
                                                                       {"IAA", "1 0"},
                                                                       {"MST", "1 0"},
                                                                       {"SABDoor", "1 0"}})
        EXPECT_EQ(KeyValue(site, key), value) << key;
}

}  // namespace
