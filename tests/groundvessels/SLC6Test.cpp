// The SLC-6 launch site in the headless host, with the orbiter stand-in on its hold-down point: what
// its class caps build, the stream timeline from the GPC start, the stack it finds and vents GOX from,
// the tower and structure interlocks, the two T-0s, the keys, control dialog 101 pressed through the
// host, and its saved state.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "LaunchSiteFixture.h"
#include "SLC6.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"

namespace groundtest {
namespace {

orvex::host::ModuleExports LinkedSLC6Module() {
    orvex::host::ModuleExports m;
    m.initModule = [](HINSTANCE h) {
        SLC6::SetModuleInstance(h);
        oapiRegisterCustomControls(h);
    };
    m.exitModule = [](HINSTANCE h) {
        oapiUnregisterCustomControls(h);
        SLC6::SetModuleInstance(nullptr);
    };
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new SLC6(h, f); };
    m.ovcExit = [](VESSEL* v) { delete static_cast<SLC6*>(v); };
    return m;
}

constexpr const char* kOnTheMount = "  ATTACHED 0:0,SLC6\n";

//! A host with the site, the orbiter stand-in and the launch control center linked in.
struct SiteHost {
    explicit SiteHost(double frame_s = 0.1) : t(TrappingOptions(frame_s)) {
        t.host().registerLinkedModule("Orvex_SLC6", LinkedSLC6Module());
        t.host().registerLinkedModule("OrvexVessel", TestOrbiterModule());
        t.host().registerLinkedModule("Orvex_LCC", LinkedLCCModule());
    }
    //! The site "SLC6" with these lines, and the orbiter "Atlantis" with its own (none: no orbiter).
    bool Load(const std::string& siteLines = "", const std::optional<std::string>& orbiterLines = kOnTheMount,
              const std::string& moreBlocks = "") {
        std::string blocks = Block("SLC6", "Orvex_SLC6", siteLines);
        if (orbiterLines) blocks += Block("Atlantis", "OrvexVessel", *orbiterLines);
        return t.load(SiteScenario(blocks + moreBlocks));
    }
    SLC6& Site() { return *t.vesselAs<SLC6>("SLC6"); }
    TestOrbiter& Orbiter() { return *t.vesselAs<TestOrbiter>("Atlantis"); }
    IOrvexMLP& Platform() { return *interop::AsLaunchPlatform(t.vessel("SLC6")); }
    IOrvexLaunchTower& Tower() { return *interop::AsLaunchTower(t.vessel("SLC6")); }
    bool OnTheMount() {
        return Site().GetAttachmentStatus(Site().HoldDownAttachment()) == Orbiter().GetHandle();
    }
    double GOXLevel() { return Site().GetThrusterLevel(Site().GOXVent(0)); }
    //! A key pressed with the site in focus; what its handler returned.
    int Press(DWORD key, const std::vector<DWORD>& mods = {}) {
        t.host().setFocus(t.host().vesselByName("SLC6"));
        return t.pressKey(key, mods);
    }
    //! The control dialog as Control+Space opens it (null when it does not open).
    HWND OpenDialog() {
        Press(OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL});
        return Site().Dialog();
    }

    orvex::testing::TestHost t;
};

TEST(SLC6Test, ClassCapsBuildTheStructuresTheMountTheVentsLightsAndStreams) {
    SiteHost s;
    ASSERT_TRUE(s.Load()) << s.t.log().back();
    SLC6& site = s.Site();
    const char* names[] = {"VandenbergAFB/SLC-6_STS_LaunchMount", "VandenbergAFB/SLC-6_STS_AT",
                           "VandenbergAFB/SLC-6_STS_PCR", "VandenbergAFB/SLC-6_STS_MAS",
                           "VandenbergAFB/SLC-6_STS_MST"};
    const VECTOR3 offsets[] = {
        {0, -2, 0}, {22.54, -2, 15.84}, {0, -1.8, 241.7}, {0, -2, 138.25}, {0, -2, -113.5}};
    ASSERT_EQ(site.GetMeshCount(), 5u);
    for (UINT i = 0; i < 5; ++i) {
        EXPECT_EQ(site.GetMeshTemplate(i)->name, names[i]);
        VECTOR3 ofs;
        ASSERT_TRUE(site.GetMeshOffset(i, ofs));
        EXPECT_EQ(length(ofs - offsets[i]), 0.0) << names[i];
    }
    EXPECT_EQ(site.LightEmitterCount(), 10u);

    // The stack hangs on "XHDP", the one child point, and the orbiter's lookups find both interfaces.
    ASSERT_EQ(site.AttachmentCount(false), 1u);
    VECTOR3 pos, dir, rot;
    site.GetAttachmentParams(site.HoldDownAttachment(), pos, dir, rot);
    EXPECT_STREQ(site.GetAttachmentId(site.HoldDownAttachment()), "XHDP");
    EXPECT_EQ(length(pos - _V(0, 6, -1.9)) + length(dir - _V(0, 1, 0)) + length(rot - _V(0, 0, 1)), 0.0);
    EXPECT_TRUE(s.OnTheMount());
    EXPECT_EQ(s.Orbiter().GetLaunchPlatform(), &s.Platform());
    // The ground under the meshes is the stack's ground: the orbiter's touchdown points come from it.
    TOUCHDOWNVTX ground{};
    ASSERT_TRUE(site.GetTouchdownPoint(ground, 0));
    EXPECT_EQ(ground.pos.y, -2.0);
    EXPECT_FALSE(s.t.logContains("holds the orbiter by none of its points"));

    // Two GOX vents on the access tower, aimed from A towards C, on a 0.01-kg resource.
    EXPECT_DOUBLE_EQ(site.GetPropellantMaxMass(site.GOXResource()), 0.01);
    EXPECT_DOUBLE_EQ(site.GetPropellantMass(site.GOXResource()), 0.01);
    VECTOR3 a, b, d;
    site.GetThrusterRef(site.GOXVent(0), a);
    site.GetThrusterRef(site.GOXVent(1), b);
    site.GetThrusterDir(site.GOXVent(0), d);
    EXPECT_LT(length(a - _V(2.146 + 22.54, 59.1415 - 2, -5.8853 + 15.84)), 1e-9);
    EXPECT_LT(length(b - _V(4.426 + 22.54, 59.1415 - 2, -5.8853 + 15.84)), 1e-9);
    EXPECT_LT(length(d - unit(_V(0, 60.556 - 59.1415, -5.296 + 5.8853))), 1e-9);

    // Four spark streams, 84 water jets, one plume in group B and two in group C, each on its level;
    // the vents' two GOX streams follow their thrusters.
    std::map<const double*, int> byLevel;
    int exhausts = 0;
    for (const auto& st : s.t.host().vesselByName("SLC6")->cockpit->streams) {
        if (st->kind == OrvexParticleStream::Kind::Exhaust) {
            ++exhausts;
            EXPECT_STREQ(oapiTextureName(st->spec.tex), "Orvex/GOX_stream");
            continue;
        }
        ++byLevel[st->levelRef];
        if (st->spec.ltype == PARTICLESTREAMSPEC::DIFFUSE) {
            EXPECT_STREQ(oapiTextureName(st->spec.tex), "contrail4");
        }
    }
    EXPECT_EQ(exhausts, 2);
    std::multiset<int> counts;
    for (const auto& [level, n] : byLevel) counts.insert(n);
    EXPECT_EQ(counts, (std::multiset<int>{1, 2, 4, 84}));
}

// ---- the stream timeline ----

//! Simulation time each level first came on and went off after the GPC start, from T-31 s.
struct Timeline {
    double aOn = NAN, bOn = NAN, cOn = NAN, allOff = NAN, sparksOff = NAN;
};

//! Steps 0.1-s frames from a GPC start at from_s for span_s, calling atFrame(T) before each frame.
Timeline Watch(SiteHost& s, double from_s, double span_s, const std::function<void(double T)>& atFrame = {}) {
    Timeline w;
    SLC6& site = s.Site();
    auto T = [from_s] { return oapiGetSimTime() - from_s - 31.0; };  // from T-0
    for (int frame = 0; frame < static_cast<int>(span_s / 0.1); ++frame) {
        if (atFrame) atFrame(T());
        s.t.step();
        if (std::isnan(w.aOn) && site.StreamLevelA() == 1.0) w.aOn = T();
        if (std::isnan(w.bOn) && site.StreamLevelB() == 1.0) w.bOn = T();
        if (std::isnan(w.cOn) && site.StreamLevelC() == 1.0) w.cOn = T();
        if (!std::isnan(w.cOn) && std::isnan(w.allOff) && site.StreamLevelA() == 0.0 &&
            site.StreamLevelB() == 0.0 && site.StreamLevelC() == 0.0)
            w.allOff = T();
        if (std::isnan(w.sparksOff) && site.SparkLevel() == 0.0 && T() > -10.0) w.sparksOff = T();
    }
    return w;
}

TEST(SLC6Test, GPCStartRunsWaterAtTMinus16PlumesAtTMinus6Point6AndTZeroAllOffAtTPlus5) {
    SiteHost s;
    ASSERT_TRUE(s.Load());
    s.t.step();
    const double start = oapiGetSimTime();
    s.Platform().OnGPCStart();
    EXPECT_TRUE(s.Site().TimerRunning());
    bool sparks = false;
    const Timeline w = Watch(s, start, 40.0, [&](double T) {
        // T-10 s: the orbiter's sequencer starts the sparks.
        if (!sparks && T >= -10.0) {
            s.Platform().ActivateSparks();
            EXPECT_EQ(s.Site().SparkLevel(), 1.0);
            sparks = true;
        }
    });
    // Each within the 0.1-s frame in which its time is crossed.
    const Timeline expected{-16.0, -6.6, 0.0, 5.0, 0.0};
    for (const auto& [name, got, want] :
         {std::tuple{"group A", w.aOn, expected.aOn}, std::tuple{"group B", w.bOn, expected.bOn},
          std::tuple{"group C", w.cOn, expected.cOn}, std::tuple{"all off", w.allOff, expected.allOff},
          std::tuple{"sparks off", w.sparksOff, expected.sparksOff}}) {
        EXPECT_GE(got, want - 1e-6) << name;
        EXPECT_LE(got, want + 0.1 + 1e-6) << name;
    }
    EXPECT_FALSE(s.Site().TimerRunning());
}

TEST(SLC6Test, ASecondGPCStartBeginsTheWholeSequenceAgain) {
    SiteHost s;
    ASSERT_TRUE(s.Load());
    s.t.step();
    s.Platform().OnGPCStart();
    s.t.runFor(32.0);  // T+1 s: every group runs
    ASSERT_EQ(s.Site().StreamLevelC(), 1.0);
    // A recycled countdown: nothing runs until its own times come.
    const double restart = oapiGetSimTime();
    s.Platform().OnGPCStart();
    EXPECT_EQ(s.Site().StreamLevelA() + s.Site().StreamLevelB() + s.Site().StreamLevelC(), 0.0);
    EXPECT_DOUBLE_EQ(s.Site().Timer(), 31.0);
    const Timeline w = Watch(s, restart, 40.0);
    EXPECT_NEAR(w.aOn, -16.0, 0.1 + 1e-6);
    EXPECT_NEAR(w.cOn, 0.0, 0.1 + 1e-6);
    EXPECT_NEAR(w.allOff, 5.0, 0.1 + 1e-6);
}

// ---- the stack and its GOX ----

struct GOXCase {
    const char* name;
    short tankPercent;
    const char* hood;
    double level;
};

TEST(SLC6Test, VentsGOXWhileTheHoodIsOnALoadedTank) {
    const GOXCase cases[] = {{"full", 99, "  VENT_HOOD 2 1\n", 0.198},
                             {"sixty percent", 60, "  VENT_HOOD 2 1\n", 0.12},
                             {"fifty-nine percent", 59, "  VENT_HOOD 2 1\n", 0.0},
                             {"no tank", -1, "  VENT_HOOD 2 1\n", 0.0},
                             {"hood raised", 99, "  VENT_HOOD 1 0\n", 0.0},
                             {"hood lowering", 99, "  VENT_HOOD 4 0.5\n", 0.0}};
    for (const GOXCase& c : cases) {
        SiteHost s;
        ASSERT_TRUE(s.Load(c.hood));
        s.Orbiter().tankPercent = c.tankPercent;
        s.t.step();
        EXPECT_TRUE(s.Site().HasStack()) << c.name;
        EXPECT_NEAR(s.GOXLevel(), c.level, 1e-12) << c.name;
        EXPECT_NEAR(s.Site().GetThrusterLevel(s.Site().GOXVent(1)), c.level, 1e-12) << c.name;
        // The 0.01 kg the vents start with are never refilled.
        EXPECT_LE(s.Site().GetPropellantMass(s.Site().GOXResource()), 0.01) << c.name;
    }
}

TEST(SLC6Test, AStackAttachedAfterTheFirstStepIsNeverFoundAndVentsNoGOX) {
    SiteHost s;
    ASSERT_TRUE(s.Load("  VENT_HOOD 2 1\n", "  STATUS Landed Earth\n"));
    s.t.step();
    ASSERT_TRUE(s.Site().AttachChild(s.Orbiter().GetHandle(), s.Site().HoldDownAttachment(),
                                     s.Orbiter().GetAttachmentHandle(true, 0)));
    s.t.step(10);
    EXPECT_TRUE(s.OnTheMount());
    EXPECT_FALSE(s.Site().HasStack());
    EXPECT_EQ(s.GOXLevel(), 0.0);
}

TEST(SLC6Test, WithoutAStackOnTheMountEveryOperationStillWorks) {
    SiteHost s;
    ASSERT_TRUE(s.Load("  VENT_HOOD 2 1\n  T0_UMB 2 1\n", std::nullopt));
    s.t.step();
    EXPECT_FALSE(s.Site().HasStack());
    s.Platform().OnGPCStart();
    s.Platform().ActivateSparks();
    s.Platform().OnT0();
    s.t.runFor(40);
    EXPECT_EQ(s.GOXLevel(), 0.0);
    EXPECT_TRUE(s.Site().T0Umbilical().Closed());
    EXPECT_TRUE(s.Site().GH2Ventline().Open());
}

// The host may delete the orbiter at any time; the site then vents no more GOX and says so once.
TEST(SLC6Test, StackDeletedWhileTheHoodIsOnTheTankStopsTheGOXVents) {
    SiteHost s;
    ASSERT_TRUE(s.Load("  VENT_HOOD 2 1\n"));
    s.t.step();
    ASSERT_NEAR(s.GOXLevel(), 0.198, 1e-12);
    ASSERT_TRUE(oapiDeleteVessel(s.Orbiter().GetHandle()));
    s.t.step(10);
    EXPECT_FALSE(s.Site().HasStack());
    EXPECT_EQ(s.GOXLevel(), 0.0);
    EXPECT_EQ(s.t.logCount("(SLC6::clbkPreStep) SLC6: stack \"Atlantis\" no longer exists; taken as absent"),
              1);
}

// ---- the two T-0s ----

TEST(SLC6Test, PlatformTZeroReleasesTheStackDetachesTheLineAndSwingsTheUmbilicalClear) {
    SiteHost s;
    ASSERT_TRUE(s.Load("  T0_UMB 2 1\n"));
    s.t.step();
    SLC6& site = s.Site();
    EXPECT_EQ(site.GetAnimation(site.T0UmbilicalAnim()), 1.0);  // set as the state was read
    VESSELSTATUS2 before;
    site.GetStatusEx(&before);

    s.Platform().OnT0();
    EXPECT_FALSE(s.OnTheMount());
    VESSELSTATUS2 released;
    s.Orbiter().GetStatusEx(&released);
    EXPECT_EQ(released.status, 0);
    EXPECT_EQ(released.rbody, before.rbody);
    EXPECT_LT(length(released.rvel - before.rvel), 1e-9);
    EXPECT_TRUE(site.GH2Ventline().Opening());
    EXPECT_TRUE(site.T0Umbilical().Closing());
    s.t.runFor(0.6);
    EXPECT_GT(site.T0Umbilical().pos, 0.0);
    s.t.runFor(0.2);  // 1 / 1.5 s in all
    EXPECT_TRUE(site.T0Umbilical().Closed());
    EXPECT_EQ(site.GetAnimation(site.T0UmbilicalAnim()), 0.0);
    EXPECT_TRUE(site.GH2Ventline().Open());

    // The second T-0 finds nothing left to release.
    s.Tower().OnT0();
    s.Platform().OnT0();
    s.t.step();
    EXPECT_TRUE(site.T0Umbilical().Closed());
    EXPECT_FALSE(s.OnTheMount());

    // With the GH2 line detached and the IAA in, the MST may roll up after T-0.
    site.ExtendMST();
    EXPECT_TRUE(site.MST().Opening());
}

// The launch control center's clock reaches T-0 whether or not the orbiter's sequencer got there
// (a main-engine abort stops it): the tower's T-0 alone must not drop the stack off the mount.
TEST(SLC6Test, TowerTZeroAloneLeavesTheStackOnTheMount) {
    SiteHost s;
    ASSERT_TRUE(s.Load("  T0_UMB 2 1\n"));
    s.t.step();
    s.Tower().OnT0();
    s.t.runFor(2);
    EXPECT_TRUE(s.OnTheMount());
    EXPECT_TRUE(s.Site().T0Umbilical().Open());
    EXPECT_TRUE(s.Site().GH2Ventline().Open());
}

TEST(SLC6Test, LaunchControlCenterCountdownWithoutTheSequencerLeavesTheStackOnTheMount) {
    // The stand-in's sequencer drives only a platform named "MLP": here it never reaches T-0.
    SiteHost s(0.5);
    ASSERT_TRUE(s.Load("  ACCESS_ARM 2 1\n  VENT_ARM 2 1\n  VENT_HOOD 2 1\n  T0_UMB 2 1\n", kOnTheMount,
                       LCCBlock(480.0, "SLC6")));
    s.t.runFor(490.0);
    EXPECT_EQ(s.t.logCount("LCC: OAA"), 1);
    EXPECT_EQ(s.t.logCount("LCC: GVA"), 1);
    EXPECT_TRUE(s.OnTheMount());
    EXPECT_TRUE(s.Site().OAA().Closed());
    EXPECT_TRUE(s.Site().VentHood().Closed());
    EXPECT_TRUE(s.Site().VentArm().Closed());
    EXPECT_TRUE(s.Site().GH2Ventline().Open());
    EXPECT_TRUE(s.Site().T0Umbilical().Open());
}

// ---- interlocks ----

TEST(SLC6Test, RetractGVARaisesTheHoodFullyBeforeTheArmSwingsBack) {
    SiteHost s(0.5);
    ASSERT_TRUE(s.Load("  VENT_ARM 2 1\n  VENT_HOOD 2 1\n"));
    SLC6& site = s.Site();
    site.RetractGVA();
    s.t.runFor(12);
    EXPECT_NEAR(site.VentHood().pos, 1.0 - 12 * 0.04166667, 1e-6);
    EXPECT_EQ(site.VentArm().pos, 1.0);
    s.t.runFor(18);  // the hood is up after 24 s; the arm has swung for 6 s
    EXPECT_TRUE(site.VentHood().Closed());
    EXPECT_NEAR(site.VentArm().pos, 1.0 - 6 * 0.02381, 0.5 * 0.02381 + 1e-6);
    s.t.runFor(40);
    EXPECT_TRUE(site.VentArm().Closed());
}

TEST(SLC6Test, TheMSTMovesOnlyWithTheIAAInAndTheGH2LineDetached) {
    struct Refusal {
        const char* lines;
        const char* why;
    };
    for (const Refusal& r :
         {Refusal{"", "GH2 line attached"}, Refusal{"  GH2_VENTLINE 2 1\n  IAA 4 0.2\n", "IAA deploying"},
          Refusal{"  GH2_VENTLINE 3 0.5\n", "GH2 line attaching"}}) {
        SiteHost s;
        ASSERT_TRUE(s.Load(r.lines, std::nullopt));
        s.Site().ExtendMST();
        EXPECT_TRUE(s.Site().MST().Closed()) << r.why;
    }

    SiteHost s(1.0);
    ASSERT_TRUE(s.Load("  GH2_VENTLINE 2 1\n", std::nullopt));
    SLC6& site = s.Site();
    site.ExtendMST();
    ASSERT_TRUE(site.MST().Opening());
    s.t.runFor(10);
    EXPECT_NEAR(site.MST().pos, 10.0 / 2400.0, 1e-9);
    EXPECT_NEAR(site.GetAnimation(site.MSTAnim()), 10.0 / 2400.0, 1e-9);
    // The IAA leaves CLOSED: the MST stops where it stands, still commanded out.
    site.DeployIAA();
    s.t.runFor(10);
    EXPECT_NEAR(site.MST().pos, 10.0 / 2400.0, 1e-9);
    EXPECT_TRUE(site.MST().Opening());
    site.RetractIAA();
    s.t.runFor(5);  // the IAA is still swinging in
    EXPECT_NEAR(site.MST().pos, 10.0 / 2400.0, 1e-9);
    s.t.runFor(10);
    EXPECT_TRUE(site.IAA().Closed());
    EXPECT_GT(site.MST().pos, 10.0 / 2400.0);
    // Nor does it move back in while the GH2 line is attached.
    site.RetractMST();
    site.AttachGH2Ventline();
    const double at = site.MST().pos;
    s.t.runFor(5);
    EXPECT_EQ(site.MST().pos, at);
}

TEST(SLC6Test, StructuresMoveAtTheirRatesAndHaltWhereTheyStand) {
    SiteHost s(1.0);
    ASSERT_TRUE(s.Load("", std::nullopt));
    SLC6& site = s.Site();
    site.ExtendPCR();
    site.ExtendSAB();
    site.OpenSABDoor();
    s.t.runFor(60);
    EXPECT_NEAR(site.PCR().pos, 60.0 / 2400.0, 1e-9);
    EXPECT_NEAR(site.SAB().pos, 60.0 / 2400.0, 1e-9);
    EXPECT_NEAR(site.SABDoor().pos, 60.0 / 600.0, 1e-9);
    site.HaltPCR();
    site.HaltSAB();
    site.HaltSABDoor();
    s.t.runFor(60);
    EXPECT_NEAR(site.PCR().pos, 60.0 / 2400.0, 1e-9);
    EXPECT_EQ(site.SABDoor().action, AnimState::STOPPED);
    site.CloseSABDoor();
    s.t.runFor(61);
    EXPECT_TRUE(site.SABDoor().Closed());
}

// ---- keys and dialog ----

struct KeyCase {
    DWORD key;
    std::function<const AnimState&(SLC6&)> structure;
};

TEST(SLC6Test, StructureKeysToggleWithOrWithoutControlAndTheTowerKeysAreNotTaken) {
    const std::vector<KeyCase> keys = {
        {OAPI_KEY_Y, [](SLC6& p) -> const AnimState& { return p.SAB(); }},
        {OAPI_KEY_D, [](SLC6& p) -> const AnimState& { return p.SABDoor(); }},
        {OAPI_KEY_C, [](SLC6& p) -> const AnimState& { return p.PCR(); }},
        {OAPI_KEY_M, [](SLC6& p) -> const AnimState& { return p.MST(); }},
    };
    for (const std::vector<DWORD>& mods : {std::vector<DWORD>{}, std::vector<DWORD>{OAPI_KEY_LCONTROL}}) {
        SiteHost s;
        ASSERT_TRUE(s.Load("  GH2_VENTLINE 2 1\n", std::nullopt));
        for (const KeyCase& k : keys) {
            SCOPED_TRACE("key " + std::to_string(k.key) + (mods.empty() ? "" : " with Control"));
            EXPECT_EQ(s.Press(k.key, mods), 1);
            EXPECT_TRUE(k.structure(s.Site()).Opening());
            EXPECT_EQ(s.Press(k.key, mods), 1);  // anything but CLOSED closes
            EXPECT_TRUE(k.structure(s.Site()).Closing());
        }
        for (DWORD tower : {OAPI_KEY_A, OAPI_KEY_G, OAPI_KEY_K, OAPI_KEY_V, OAPI_KEY_X, OAPI_KEY_O})
            EXPECT_EQ(s.Press(tower, mods), 0) << tower;
        EXPECT_TRUE(s.Site().IAA().Closed());
        EXPECT_TRUE(s.Site().VentHood().Open());
        EXPECT_TRUE(s.Site().OAA().Closed());
        EXPECT_TRUE(s.Site().GH2Ventline().Open());
    }
}

//! The open dialog's control of that id.
OrvexWindow* Control(HWND dlg, int id) {
    for (auto& c : dlg->controls)
        if (c->id == id) return c.get();
    return nullptr;
}

TEST(SLC6Test, ControlSpaceOpensTheDialogOnceAndCancelClosesIt) {
    SiteHost s;
    ASSERT_TRUE(s.Load("", std::nullopt));
    EXPECT_EQ(s.Press(OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL}), 1);
    EXPECT_TRUE(s.t.logContains("Orvex Pad: Dialog opened"));
    HWND dlg = s.Site().Dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->resource, 101);
    EXPECT_EQ(dlg->flags, static_cast<DWORD>(DLG_CAPTIONCLOSE));
    EXPECT_EQ(Control(dlg, 1039)->text, "Halt");

    // A second open fails: the error code goes to the debug line and the key is still taken.
    EXPECT_EQ(s.Press(OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL}), 1);
    EXPECT_EQ(std::string(oapiDebugString()).rfind("Error: ", 0), 0u) << oapiDebugString();
    // Space without Control is nothing of the site's.
    EXPECT_EQ(s.Press(OAPI_KEY_SPACE), 0);

    EXPECT_TRUE(s.t.host().cockpit().pressDialogButton(dlg, IDCANCEL));
    EXPECT_EQ(s.Site().Dialog(), nullptr);
    EXPECT_FALSE(s.t.host().cockpit().isDialog(dlg));
}

struct ButtonCase {
    int id;
    std::function<const AnimState&(SLC6&)> mechanism;
    AnimState::Action action;
};

TEST(SLC6Test, EveryDialogButtonCommandsItsMechanism) {
    using A = AnimState;
    auto oaa = [](SLC6& p) -> const A& { return p.OAA(); };
    auto arm = [](SLC6& p) -> const A& { return p.VentArm(); };
    auto hood = [](SLC6& p) -> const A& { return p.VentHood(); };
    auto gh2 = [](SLC6& p) -> const A& { return p.GH2Ventline(); };
    auto iaa = [](SLC6& p) -> const A& { return p.IAA(); };
    auto pcr = [](SLC6& p) -> const A& { return p.PCR(); };
    auto sab = [](SLC6& p) -> const A& { return p.SAB(); };
    auto door = [](SLC6& p) -> const A& { return p.SABDoor(); };
    auto mst = [](SLC6& p) -> const A& { return p.MST(); };
    const std::vector<ButtonCase> buttons = {
        {1001, oaa, A::OPENING},  {1003, oaa, A::STOPPED},  {1002, oaa, A::CLOSING},
        {1007, arm, A::OPENING},  {1006, arm, A::STOPPED},  {1005, arm, A::CLOSING},
        {1004, hood, A::OPENING}, {1009, hood, A::STOPPED}, {1008, hood, A::CLOSING},
        {1010, gh2, A::OPENING},  {1012, gh2, A::CLOSING},  {1013, iaa, A::OPENING},
        {1015, iaa, A::STOPPED},  {1014, iaa, A::CLOSING},  {1028, pcr, A::OPENING},
        {1030, pcr, A::STOPPED},  {1029, pcr, A::CLOSING},  {1031, sab, A::OPENING},
        {1033, sab, A::STOPPED},  {1032, sab, A::CLOSING},  {1034, door, A::OPENING},
        {1036, door, A::STOPPED}, {1035, door, A::CLOSING}, {1037, mst, A::OPENING},
        {1039, mst, A::STOPPED},  {1038, mst, A::CLOSING},
    };
    std::set<int> pressed;
    for (const ButtonCase& c : buttons) {
        // Each press on a fresh site, its GH2 line detached so that the MST may move.
        SiteHost s;
        ASSERT_TRUE(s.Load("  GH2_VENTLINE 2 1\n", std::nullopt));
        HWND dlg = s.OpenDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(s.t.host().cockpit().pressDialogButton(dlg, c.id)) << c.id;
        EXPECT_EQ(c.mechanism(s.Site()).action, c.action) << "button " << c.id;
        pressed.insert(c.id);
        if (pressed.size() == 1) {
            // Every button of the dialog is in this table, and no id twice.
            std::set<int> inDialog;
            for (const auto& ctl : dlg->controls)
                if (ctl->kind == OrvexWindow::Kind::Button) inDialog.insert(ctl->id);
            std::set<int> listed;
            for (const ButtonCase& b : buttons) listed.insert(b.id);
            EXPECT_EQ(listed.size(), buttons.size());
            EXPECT_EQ(inDialog, listed);
            EXPECT_FALSE(s.t.host().cockpit().pressDialogButton(dlg, 1011));  // no such button
        }
    }
}

TEST(SLC6Test, DeletingTheSiteClosesItsOpenDialog) {
    SiteHost s;
    ASSERT_TRUE(s.Load("", std::nullopt));
    HWND dlg = s.OpenDialog();
    ASSERT_NE(dlg, nullptr);
    s.t.host().deleteVessel(*s.t.host().vesselByName("SLC6"));
    s.t.step();
    EXPECT_FALSE(s.t.host().cockpit().isDialog(dlg));
}

// ---- saved state ----

TEST(SLC6Test, StateRoundTripsInItsOrderAndBadLinesKeepTheState) {
    const std::string block =
        "  ACCESS_ARM 2 1\n  VENT_ARM 3 0.5\n  VENT_HOOD 1 0\n  GH2_VENTLINE 2 1\n  T0_UMB 4 0.25\n"
        "  IAA 0 0.3\n  PCR 2 1\n  SAB 0 0.125\n  MST 4 0.75\n  SABDoor 3 0.5\n";
    SiteHost s;
    // Loaded in another order: each key is read as itself ("SABDoor" is no "SAB" line).
    ASSERT_TRUE(
        s.Load("  SABDoor 3 0.5\n  SAB 0 0.125\n  MST 4 0.75\n  PCR 2 1\n  IAA 0 0.3\n  T0_UMB 4 0.25\n"
               "  GH2_VENTLINE 2 1\n  VENT_HOOD 1 0\n  VENT_ARM 3 0.5\n  ACCESS_ARM 2 1\n",
               std::nullopt));
    EXPECT_EQ(s.t.host().unknownLines(), 0);
    EXPECT_NEAR(s.Site().GetAnimation(s.Site().MSTAnim()), 0.75, 1e-12);  // set as the state was read
    const std::string saved = s.t.save();
    EXPECT_NE(saved.find(block), std::string::npos) << saved;

    SiteHost again;
    ASSERT_TRUE(again.t.load(saved));
    EXPECT_EQ(again.t.save(), saved);

    SiteHost bad;
    ASSERT_TRUE(bad.Load("  VENT_ARM sideways\n  SAB\n  MST 9 0.5\n  PCR 2 nan\n", std::nullopt));
    for (const char* key : {"VENT_ARM", "SAB", "MST", "PCR"})
        EXPECT_TRUE(bad.t.logContains(std::string("(SLC6::clbkLoadStateEx) SLC6: bad ") + key + " line"))
            << key;
    EXPECT_TRUE(bad.Site().VentArm().Closed());
    EXPECT_TRUE(bad.Site().SAB().Closed());
    EXPECT_TRUE(bad.Site().MST().Closed());
    EXPECT_EQ(bad.Site().PCR().pos, 0.0);
}

}  // namespace
}  // namespace groundtest
