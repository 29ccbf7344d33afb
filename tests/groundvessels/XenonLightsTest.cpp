// The xenon floodlight trailer in-process: its heads, spotlights and glow, the orbiter chain it
// aims at, its 60-s renewal and its day/night switch.
#include <XenonLights.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "GroundTestHost.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host_vessel.h"
#include "core/module_loader.h"
#include "testing/test_host.h"

namespace groundtest {
namespace {

using orvex::testing::TestHost;

constexpr double kNight = 51544.25;                // 01:00 local time at the Kennedy pads, 1 January
constexpr double kDay = 51544.75;                  // 13:00
constexpr double kDawn = 51544.49;                 // 06:45, some 40 minutes before the sun is 5 degrees up
constexpr double kLon = -80.6040, kLat = 28.6083;  // [deg] the trailer
// Has to agree with the radius the host uses for the Earth, or the distances in metres would come
// out scaled; the case at 1000.5 m leaves little room.
constexpr double kEarthRadius_m = 6371000.0;

// A stand-in for every vessel of an orbiter's chain: one parent point and one child point.
class ChainLink : public VESSEL2 {
  public:
    ChainLink(OBJHANDLE h, int fmodel) : VESSEL2(h, fmodel) {}
    // Ignores the class file, so vessels of all the test classes are built alike and differ for
    // the trailer in their class name and place.
    void clbkSetClassCaps(FILEHANDLE) override {
        SetEmptyMass(1000);
        SetSize(10);
        // One point of each kind means that both have index 0, which is what the 0:0 in the
        // scenario's ATTACHED lines refers to.
        CreateAttachment(true, _V(0, 0, 0), _V(0, -1, 0), _V(0, 0, 1), "P");
        CreateAttachment(false, _V(0, 10, 0), _V(0, 1, 0), _V(0, 0, 1), "C");
    }
};

// Besides creation and deletion of the vessel, this module also has functions for its own start
// and end, and the host needs all four.
orvex::host::ModuleExports LinkedXenonModule() {
    orvex::host::ModuleExports m;
    m.initModule = InitModule;
    m.exitModule = ExitModule;
    m.ovcInit = ovcInit;
    m.ovcExit = ovcExit;
    return m;
}

orvex::host::ModuleExports ChainLinkModule() {
    orvex::host::ModuleExports m;
    // Lambdas without captures turn into the plain function pointers that the export table holds.
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new ChainLink(h, f); };
    m.ovcExit = [](VESSEL* v) { delete v; };
    return m;
}

// The offsets count only for a landed vessel. With attachedTo set, the scenario gets an ATTACHED
// line and no position, so the place follows from the parent.
struct Placed {
    std::string name, className;
    double east_m = 0, north_m = 0;  //!< from the trailer
    std::string attachedTo;          //!< parent vessel, or empty for a landed vessel
};

//! Longitude and latitude [deg] of a place east_m and north_m from the trailer.
void Offset(double east_m, double north_m, double& lon, double& lat) {
    // An arc divided by the radius is an angle in radians, and DEG turns it into degrees: 200 m
    // north adds about 0.0018 degrees.
    lat = kLat + north_m / kEarthRadius_m * DEG;
    // Circles of latitude shrink with the cosine of the latitude, so the same distance spans more
    // longitude than latitude: 300 m east is about 0.0031 degrees here. This holds for short
    // distances such as those in these tests.
    lon = kLon + east_m / (kEarthRadius_m * std::cos(kLat * RAD)) * DEG;
}

// The trailer faces heading 0, so that a head's pan angle equals the compass bearing of its
// target. The other vessels follow in the order given, and the cases list parents before their
// children.
std::string Scenario(double mjd, const std::vector<Placed>& others) {
    // The fixed part takes a little over 200 characters. snprintf cuts off what does not fit, so a
    // longer text here needs a larger buffer.
    char line[256];
    std::snprintf(line, sizeof line,
                  "BEGIN_ENVIRONMENT\n  MJD %.10f\nEND_ENVIRONMENT\nBEGIN_FOCUS\n  VESSEL Lights\nEND_FOCUS\n"
                  "BEGIN_VESSELS\nLights:Orvex_Xenon_Lights\n  STATUS Landed Earth\n  POS %.10f %.10f\n"
                  "  HEADING 0\nEND\n",
                  mjd, kLon, kLat);
    std::string s = line;
    for (const Placed& p : others) {
        s += p.name + ":" + p.className + "\n";
        if (p.attachedTo.empty()) {
            double lon, lat;
            Offset(p.east_m, p.north_m, lon, lat);
            std::snprintf(line, sizeof line, "  STATUS Landed Earth\n  POS %.10f %.10f\n  HEADING 0\n", lon,
                          lat);
            s += line;
        } else {
            s += "  ATTACHED 0:0," + p.attachedTo + "\n";
        }
        s += "END\n";
    }
    return s + "END_VESSELS\n";
}

class XenonLightsTest : public ::testing::Test {
  protected:
    // With frames of 0.5 s a renewal can fall up to half a second from its due time, which the
    // tolerances below allow for.
    XenonLightsTest() : t(TrappingOptions(0.5)) { Register(t); }

    // Static, so that tests which build a separate host for each case can prepare it in the same
    // way as the fixture's own.
    static void Register(TestHost& h) {
        h.host().registerLinkedModule("Orvex_Xenon_Lights", LinkedXenonModule());
        h.host().registerLinkedModule("XenonTestChainLink", ChainLinkModule());
        // The run directory's class files stand before the repository's.
        for (const char* cls : {"OrvexVessel", "orvexvessel", "Orvex_MLP", "Orvex_Pad", "orvex_ct"})
            h.addClass(cls, "Module = XenonTestChainLink\n");
    }

    void Load(double mjd, const std::vector<Placed>& others) {
        // The last log line is printed as the likely reason when loading fails.
        ASSERT_TRUE(t.load(Scenario(mjd, others))) << t.log().back();
        ASSERT_NE(t.vesselAs<XenonLights>("Lights"), nullptr);
    }

    XenonLights& lights() { return *t.vesselAs<XenonLights>("Lights"); }

    //! Lands a vessel at a new place east_m and north_m from the trailer.
    void MoveTo(const std::string& name, double east_m, double north_m) {
        VESSEL* v = t.vessel(name);
        VESSELSTATUS2 vs;
        // Reads the present state first, so that only the landing status and the position change.
        v->GetStatusEx(&vs);
        double lon, lat;
        Offset(east_m, north_m, lon, lat);
        // Status 1 means landed; the surface position then decides where the vessel stands, in
        // radians.
        vs.status = 1;
        vs.surf_lng = lon * RAD;
        vs.surf_lat = lat * RAD;
        v->DefSetStateEx(&vs);
    }

    //! Pan and tilt [deg] both heads show; the heads must agree.
    void HeadAngles(double& pan_deg, double& tilt_deg) {
        XenonLights& x = lights();
        // Animation states are fractions of the full movement, one turn for pan and a quarter turn
        // for tilt: pan 0.25 is 90 degrees and tilt 0.5 is 45 degrees.
        pan_deg = x.GetAnimation(x.PanAnimation(0)) * 360.0;
        tilt_deg = x.GetAnimation(x.TiltAnimation(0)) * 90.0;
        EXPECT_DOUBLE_EQ(x.GetAnimation(x.PanAnimation(1)), x.GetAnimation(x.PanAnimation(0)));
        EXPECT_DOUBLE_EQ(x.GetAnimation(x.TiltAnimation(1)), x.GetAnimation(x.TiltAnimation(0)));
    }

    // The trailer's own flag, the spotlights and the glow have to change together; a head that
    // shines without its glow, or the reverse, fails here.
    void ExpectLights(bool on) {
        XenonLights& x = lights();
        EXPECT_EQ(x.LightsOn(), on) << "at " << t.host().simT();
        for (int h = 0; h < XenonLights::kHeads; ++h) {
            EXPECT_EQ(x.Spotlight(h)->IsActive(), on) << "head " << h;
            EXPECT_DOUBLE_EQ(x.GetThrusterLevel(x.GlowThruster(h)), on ? 1.0 : 0.0) << "head " << h;
        }
    }

    TestHost t;
};

// Rodrigues rotation of v about the unit axis k through c by angle a.
VECTOR3 RotateAbout(const VECTOR3& v, const VECTOR3& c, const VECTOR3& k, double a) {
    // k must have length 1. With k along y and a quarter turn, a point ahead on +z moves to +x, so
    // a positive angle about y turns to the right, like a compass bearing.
    const VECTOR3 r = v - c;
    return c + r * std::cos(a) + crossp(k, r) * std::sin(a) + k * (dotp(k, r) * (1 - std::cos(a)));
}

// what names the compared quantity, since a failure is reported at the line in this helper and not
// at the caller's.
void ExpectNear(const VECTOR3& a, const VECTOR3& b, double tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(XenonLightsTest, ClassCapsBuildTheHeadsDarkLightsAndGlow) {
    // No step is run after loading, so what follows is the state the trailer is built with, before
    // it has looked for a target or at the sun.
    Load(kDay, {});
    XenonLights& x = lights();
    for (int h = 0; h < XenonLights::kHeads; ++h) {
        EXPECT_NE(x.PanAnimation(h), x.TiltAnimation(h));
        EXPECT_DOUBLE_EQ(x.GetAnimation(x.PanAnimation(h)), 0.0);
        EXPECT_DOUBLE_EQ(x.GetAnimation(x.TiltAnimation(h)), 0.0);
        THRUSTER_HANDLE th = x.GlowThruster(h);
        // With no maximum thrust the glow can run at level 1 without pushing the trailer.
        EXPECT_DOUBLE_EQ(x.GetThrusterMax0(th), 0.0);
        EXPECT_DOUBLE_EQ(x.GetThrusterIsp0(th), 1.0);
        EXPECT_EQ(x.GetThrusterResource(th), x.LightResource());
        VECTOR3 ref;
        x.GetThrusterRef(th, ref);
        EXPECT_EQ(ref, x.HeadLightPoint(h));
    }
    // One head on each side of the trailer.
    EXPECT_LT(x.HeadLightPoint(0).x, 0.0);
    EXPECT_GT(x.HeadLightPoint(1).x, 0.0);
    EXPECT_DOUBLE_EQ(x.GetPropellantMaxMass(x.LightResource()), 1.0);
    EXPECT_DOUBLE_EQ(x.GetPropellantMass(x.LightResource()), 1.0);

    const auto& cockpit = *t.host().vesselByName("Lights")->cockpit;
    // The lights are checked in the order of their creation, which has to match the head numbers.
    ASSERT_EQ(cockpit.lights.size(), 2u);
    for (int h = 0; h < XenonLights::kHeads; ++h) {
        const auto* spot = dynamic_cast<const SpotLight*>(cockpit.lights[h].get());
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(spot->GetPosition(), x.HeadLightPoint(h));
        EXPECT_LT(spot->umbra, spot->penumbra);
        // Not shining before the trailer has decided between day and night.
        EXPECT_FALSE(spot->IsActive());
    }
    ASSERT_EQ(cockpit.exhausts.size(), 2u);
    for (const auto& e : cockpit.exhausts) {
        // No length but some width: the exhaust shows as a glow at the lamp and not as a plume.
        EXPECT_DOUBLE_EQ(e.spec.lsize, 0.0);
        EXPECT_DOUBLE_EQ(e.spec.wsize, 0.5);
    }
}

// Bearing of the target from the trailer (clockwise from north, the trailer facing north) and
// elevation of the aim point 55 m up.
struct AimCase {
    double east_m, north_m;
};

TEST_F(XenonLightsTest, HeadsLightsAndGlowAimAtAnOrbiterWithinRange) {
    // The directions are ahead, ahead to the right, behind to the left and almost straight behind.
    // The last lies about 900 m away, still within range.
    for (const AimCase& c : {AimCase{0, 200}, AimCase{300, 300}, AimCase{-400, -100}, AimCase{20, -900}}) {
        SCOPED_TRACE(testing::Message() << "east " << c.east_m << " north " << c.north_m);
        TestHost h(TrappingOptions(0.5));
        Register(h);
        ASSERT_TRUE(h.load(Scenario(kNight, {{"Orbiter", "OrvexVessel", c.east_m, c.north_m, ""}})));
        h.step();
        XenonLights& x = *h.vesselAs<XenonLights>("Lights");
        ASSERT_TRUE(x.TargetFound());
        EXPECT_EQ(x.Target(), h.vessel("Orbiter")->GetHandle());
        EXPECT_DOUBLE_EQ(x.AimHeight(), 55.0);

        const double horizontal = std::hypot(c.east_m, c.north_m);
        // East comes first in atan2, so the angle runs clockwise from north: 300 east and 300
        // north give 45 degrees.
        double bearing = std::atan2(c.east_m, c.north_m);
        // The pan animation runs from 0 to 1, so a bearing to the left must become positive: 400 m
        // west and 100 m south give -104 degrees, which becomes 256.
        if (bearing < 0) bearing += PI2;
        // At 200 m the aim point 55 m up stands about 15.4 degrees above the horizon, a tilt state
        // of about 0.17.
        const double elevation = std::atan2(55.0, horizontal);
        EXPECT_NEAR(x.GetAnimation(x.PanAnimation(0)) * PI2, bearing, 0.002);
        EXPECT_NEAR(x.GetAnimation(x.TiltAnimation(0)) * PI05, elevation, 0.002);
        EXPECT_DOUBLE_EQ(x.GetAnimation(x.PanAnimation(1)), x.GetAnimation(x.PanAnimation(0)));
        EXPECT_DOUBLE_EQ(x.GetAnimation(x.TiltAnimation(1)), x.GetAnimation(x.TiltAnimation(0)));

        // Unit vector in the trailer's axes, x right, y up and z ahead. For the target 200 m ahead
        // it is about (0, 0.265, 0.964).
        const VECTOR3 d = _V(std::sin(bearing) * std::cos(elevation), std::sin(elevation),
                             std::cos(bearing) * std::cos(elevation));
        // Takes the angles the heads really show, not the calculated ones, so that the light
        // points can be compared far more closely than the 0.002 allowed for the aim.
        const double pan = x.GetAnimation(x.PanAnimation(0)) * PI2;
        const double tilt = x.GetAnimation(x.TiltAnimation(0)) * PI05;
        // Where the two lamps sit with the heads at rest; they lie 0.002 beside the pivots in x,
        // so even the small sideways offset has to turn correctly.
        const VECTOR3 modelled[2] = {_V(-2.395, 1.526, 0.488), _V(2.395, 1.526, 0.488)};
        const double pivotX[2] = {-2.397, 2.397};
        for (int hd = 0; hd < XenonLights::kHeads; ++hd) {
            ExpectNear(x.Spotlight(hd)->GetDirection(), d, 0.002, "spotlight direction");
            VECTOR3 dir;
            x.GetThrusterDir(x.GlowThruster(hd), dir);
            ExpectNear(dir, d, 0.002, "glow direction");
            // The light point turns with tilt, then with pan; the glow sits on it.
            const VECTOR3 tilted =
                RotateAbout(modelled[hd], _V(pivotX[hd], 1.343, -0.049), _V(-1, 0, 0), tilt);
            // Pan comes second because it carries the tilt axis round with it. Panning first would
            // leave the tilt axis across the trailer instead of across the head.
            const VECTOR3 expected = RotateAbout(tilted, _V(pivotX[hd], 0.552, -0.049), _V(0, 1, 0), pan);
            // The host keeps rotation angles in single precision.
            ExpectNear(x.HeadLightPoint(hd), expected, 1e-6, "light point");
            VECTOR3 ref;
            x.GetThrusterRef(x.GlowThruster(hd), ref);
            EXPECT_EQ(ref, x.HeadLightPoint(hd));
        }
        // The point's offset from the tilt pivot now looks the way the head aims.
        const VECTOR3 forward = x.HeadLightPoint(1) - _V(2.397, 0.552, -0.049);
        // Height is left out, so this asks only that the lamp lies on the target's side of the
        // pivot, less than 90 degrees from the aim.
        EXPECT_GT(dotp(_V(d.x, 0, d.z), _V(forward.x, 0, forward.z)), 0.0);
    }
}

TEST_F(XenonLightsTest, WithoutAnOrbiterInRangeHeadsLookAheadAndStillFollowDayAndNight) {
    struct Case {
        const char* what;
        double mjd;
        std::vector<Placed> others;
    };
    // The orbiter at 1000.5 m stands just outside the range, while the test above still finds one
    // at 900 m. The platform shows that being near is not enough without an orbiter.
    const std::vector<Case> cases = {
        {"nothing near, night", kNight, {}},
        {"nothing near, day", kDay, {}},
        {"orbiter 1000 m off, night", kNight, {{"Orbiter", "OrvexVessel", 0, 1000.5, ""}}},
        {"orbiter 1500 m off, day", kDay, {{"Orbiter", "OrvexVessel", 1500, 0, ""}}},
        {"only another class near, night", kNight, {{"Platform", "Orvex_MLP", 0, 100, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost h(TrappingOptions(0.5));
        Register(h);
        ASSERT_TRUE(h.load(Scenario(c.mjd, c.others)));
        h.step();
        XenonLights& x = *h.vesselAs<XenonLights>("Lights");
        EXPECT_FALSE(x.TargetFound());
        // The exact comparison works because the cases use the same constants unchanged.
        const bool night = c.mjd == kNight;
        EXPECT_EQ(x.IsDaytime(), !night);
        EXPECT_EQ(x.LightsOn(), night);
        for (int hd = 0; hd < XenonLights::kHeads; ++hd) {
            // Rest position, by day and by night alike: a missing target affects the aim but not
            // whether the lamps are lit.
            EXPECT_DOUBLE_EQ(x.GetAnimation(x.PanAnimation(hd)), 0.0);
            EXPECT_DOUBLE_EQ(x.GetAnimation(x.TiltAnimation(hd)), 0.0);
            EXPECT_EQ(x.Spotlight(hd)->GetDirection(), _V(0, 0, 1));
            EXPECT_EQ(x.Spotlight(hd)->IsActive(), night);
            EXPECT_DOUBLE_EQ(x.GetThrusterLevel(x.GlowThruster(hd)), night ? 1.0 : 0.0);
        }
    }
}

TEST_F(XenonLightsTest, TheTargetIsTheTopOfTheOrbitersChain) {
    struct Case {
        const char* what;
        std::vector<Placed> others;
        const char* target;
        double aimHeight;
    };
    // The search recognises the orbiter by its class and then aims at the vessel that carries the
    // whole stack, since that one has the position on the ground. A stack on the crawler is aimed
    // at 50 m up, the others 55 m. The far chain is listed first, so stopping at the first orbiter
    // found would fail the last case.
    const std::vector<Case> cases = {
        {"orbiter on a platform on a pad",
         {{"Pad", "Orvex_Pad", 0, 300, ""},
          {"Platform", "Orvex_MLP", 0, 0, "Pad"},
          {"Orbiter", "OrvexVessel", 0, 0, "Platform"}},
         "Pad",
         55.0},
        {"orbiter on a platform on a crawler (class in other case)",
         {{"Crawler", "orvex_ct", 200, 0, ""},
          {"Platform", "Orvex_MLP", 0, 0, "Crawler"},
          {"Orbiter", "orvexvessel", 0, 0, "Platform"}},
         "Crawler",
         50.0},
        {"a far chain is passed over for a near orbiter",
         {{"FarPad", "Orvex_Pad", 0, 3000, ""},
          {"FarOrbiter", "OrvexVessel", 0, 0, "FarPad"},
          {"NearOrbiter", "OrvexVessel", -100, 100, ""}},
         "NearOrbiter",
         55.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost h(TrappingOptions(0.5));
        Register(h);
        ASSERT_TRUE(h.load(Scenario(kNight, c.others))) << h.log().back();
        h.step();
        XenonLights& x = *h.vesselAs<XenonLights>("Lights");
        ASSERT_TRUE(x.TargetFound());
        EXPECT_EQ(x.Target(), h.vessel(c.target)->GetHandle());
        EXPECT_DOUBLE_EQ(x.AimHeight(), c.aimHeight);
    }
}

TEST_F(XenonLightsTest, AMovedTargetIsDroppedAtTheNextRenewalAndSoughtAgainAtTheOneAfter) {
    // At 300 m the expected tilt is about 10.4 degrees, clearly above the 5 degrees asked for
    // below and easy to tell from the rest position.
    Load(kNight, {{"Orbiter", "OrvexVessel", 0, 300, ""}});
    double pan, tilt;
    t.step();
    ASSERT_TRUE(lights().TargetFound());
    HeadAngles(pan, tilt);
    const double aimedTilt = tilt;
    EXPECT_GT(aimedTilt, 5.0);

    // 1200 m is out of range, but the trailer looks at its target again only at a renewal.
    MoveTo("Orbiter", 0, 1200);
    t.runFor(59.0);  // simT 59.5: no renewal yet, the heads stay on the old aim
    HeadAngles(pan, tilt);
    EXPECT_DOUBLE_EQ(tilt, aimedTilt);
    EXPECT_TRUE(lights().TargetFound());

    t.runFor(1.5);  // the renewal near 60 s finds it too far
    // Dropping the target sends the heads back to rest, which the angles below confirm.
    EXPECT_FALSE(lights().TargetFound());
    HeadAngles(pan, tilt);
    EXPECT_DOUBLE_EQ(pan, 0.0);
    EXPECT_DOUBLE_EQ(tilt, 0.0);

    MoveTo("Orbiter", 0, 300);
    t.runFor(57.0);  // simT 118: back in range, but no search until the next renewal
    EXPECT_FALSE(lights().TargetFound());
    HeadAngles(pan, tilt);
    EXPECT_DOUBLE_EQ(tilt, 0.0);

    // simT 122, just past the second renewal near 120 s.
    t.runFor(4.0);
    EXPECT_TRUE(lights().TargetFound());
    HeadAngles(pan, tilt);
    // The same place must give the same aim again, with nothing left over from the loss in
    // between.
    EXPECT_NEAR(tilt, aimedTilt, 1e-6);
    ExpectLights(true);
}

TEST_F(XenonLightsTest, ADeletedTargetIsForgottenAndAnotherOrbiterTaken) {
    Load(kNight, {{"First", "OrvexVessel", 0, 200, ""}, {"Second", "OrvexVessel", 200, 0, ""}});
    t.step();
    // Both orbiters stand 200 m away, so distance does not decide between them; the one listed
    // first is expected.
    ASSERT_EQ(lights().Target(), t.vessel("First")->GetHandle());
    t.host().deleteVessel(*t.host().vesselByName("First"));
    // Long enough to pass the renewal near 60 s, at which the lost target has to be replaced.
    t.runFor(61.0);
    ASSERT_TRUE(lights().TargetFound());
    EXPECT_EQ(lights().Target(), t.vessel("Second")->GetHandle());
    double pan, tilt;
    HeadAngles(pan, tilt);
    // The second orbiter stands due east, a quarter turn from the first, so heads left on the old
    // aim would fail.
    EXPECT_NEAR(pan, 90.0, 0.1);
}

TEST_F(XenonLightsTest, SunriseSwitchesTheLightsOffAtARenewal) {
    Load(kDawn, {});
    t.step();
    ASSERT_FALSE(lights().IsDaytime());
    ExpectLights(true);
    // A negative value marks that the switch has not happened yet and also keeps the loop going.
    double lastNightRenewal = 0.0, switchedOff = -1.0;
    while (t.host().simT() < 3 * 3600.0 && switchedOff < 0) {
        const double before = lights().RetargetTimer();
        t.step();
        // The timer counts down between renewals, so a rise over one step shows that it was set
        // anew in that step.
        const bool renewed = lights().RetargetTimer() > before;
        if (!lights().LightsOn()) {
            switchedOff = t.host().simT();
            EXPECT_TRUE(renewed) << "the lights went off between two renewals";
            EXPECT_TRUE(lights().IsDaytime());
        } else if (renewed) {
            // Keeps the last renewal that still found night, for the interval measured after the
            // loop.
            lastNightRenewal = t.host().simT();
            EXPECT_FALSE(lights().IsDaytime());
        }
    }
    ASSERT_GT(switchedOff, 0.0) << "no sunrise within three hours";
    // The switch must come at the very next renewal; 0.6 s allows for one frame of 0.5 s.
    EXPECT_NEAR(switchedOff - lastNightRenewal, 60.0, 0.6);
    EXPECT_GT(switchedOff, 1200.0);  // lit for a good while before sunrise
    ExpectLights(false);
}

}  // namespace
}  // namespace groundtest
