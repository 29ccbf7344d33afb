// The launch-tower base through a pad made for these tests: tower operations, the motion of the
// five mechanisms with the vent arm / vent hood interlock, the tower keys, floodlights and beacons
// by night, and the mechanisms' saved state.
#include <BaseOrvexPad.h>
#include <gtest/gtest.h>
#include <interop/Lookup.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GroundTestHost.h"
#include "cockpit/vessel_cockpit.h"
#include "core/module_loader.h"
#include "testing/test_host.h"

namespace groundtest {
namespace {

using orvex::testing::TestHost;

// The counts passed with these arrays in clbkSetClassCaps must match their lengths: 2 for
// kArmGroups and 1 for each of the others.
UINT kArmGroups[] = {1, 2};
UINT kHoodGroups[] = {3};
UINT kLineGroups[] = {4};
UINT kIAAGroups[] = {5};
UINT kOAAGroups[] = {6};

//! A pad with the base's mechanisms, two floodlights and three beacons. It starts as the pads do:
//! vent arm retracted, vent hood lowered, OAA retracted, GH2 vent line attached, IAA retracted.
class TestPad : public BaseOrvexPad {
  public:
    // Rates are fractions of full travel per second, so a full run takes 1 / rate: 4 s for the OAA
    // and the vent arm, 2 s for the hood, 0.5 s for the GH2 line and 5 s for the IAA. The run
    // times in the tests are chosen from these figures, so a slower rate here can leave a
    // mechanism short of its end there.
    static constexpr double kOAARate = 0.25, kHoodRate = 0.5, kArmRate = 0.25, kLineRate = 2.0,
                            kIAARate = 0.2;
    static constexpr VECTOR3 kBeacon0{10, 50, 0};

    TestPad(OBJHANDLE h, int f) : BaseOrvexPad(h, f) {}

    void clbkSetClassCaps(FILEHANDLE) override {
        SetEmptyMass(1e6);
        SetSize(200);
        SetTouchdownPoints(_V(0, -1, 10), _V(-10, -1, -10), _V(10, -1, -10));
        const UINT mesh = AddMesh("Orvex\\TestPad");
        // Writes the new index into the base's member through the reference. The single component
        // spans the whole range 0 to 1, so an animation's state can be compared directly with its
        // mechanism's pos.
        auto define = [this](UINT& anim, MGROUP_TRANSFORM* t) {
            anim = CreateAnimation(0.0);
            AddAnimationComponent(anim, 0.0, 1.0, t);
        };
        define(accessArmAnim, DefineRotation(mesh, kOAAGroups, 1, _V(0, 60, 5), _V(0, 1, 0), 70 * RAD));
        define(ventArmAnim, DefineRotation(mesh, kArmGroups, 2, _V(5, 80, 0), _V(0, 1, 0), 90 * RAD));
        define(ventHoodAnim, DefineTranslation(mesh, kHoodGroups, 1, _V(0, -2, 0)));
        define(gh2VentlineAnim, DefineTranslation(mesh, kLineGroups, 1, _V(0, -10, 0)));
        define(iaaAnim, DefineScale(mesh, kIAAGroups, 1, _V(0, 40, 0), _V(1, 1, 2)));
        // CLOSED goes with pos 0 and OPEN with pos 1, but the meaning differs by mechanism: the
        // hood is lowered when OPEN and raised when CLOSED, and the GH2 line is detached when OPEN
        // and attached when CLOSED.
        ventArmState.Set(AnimState::CLOSED, 0.0);
        ventHoodState.Set(AnimState::OPEN, 1.0);
        accessArmState.Set(AnimState::CLOSED, 0.0);
        gh2VentlineState.Set(AnimState::CLOSED, 0.0);
        iaaState.Set(AnimState::CLOSED, 0.0);
        SetOAARate(kOAARate);
        SetVentHoodRate(kHoodRate);
        SetVentArmRate(kArmRate);
        SetGH2VentlineRate(kLineRate);
        SetIAARate(kIAARate);
        {
            // The table is gone once the beacons exist: the pad keeps its own copies.
            const VECTOR3 beacons[3] = {kBeacon0, _V(-10, 50, 0), _V(0, 90, 0)};
            CreateBeacons(beacons, 3);
        }
        // Positions and directions pair up by index. The night test expects a spot light, a
        // thruster and an exhaust for each of the two entries.
        const VECTOR3 lights[2] = {_V(20, 10, 20), _V(-20, 10, 20)};
        const VECTOR3 dirs[2] = {_V(0, 0, -1), _V(0, 0, -1)};
        CreateLights(lights, dirs, 2);
    }

    // Each mechanism adds one line of its key name, its action as a number and its position, which
    // clbkLoadStateEx reads back through the same Keys() table.
    void clbkSaveState(FILEHANDLE scn) override {
        SaveDefaultState(scn);
        for (const Key& k : Keys()) WriteScenario_state(scn, k.name, *k.state);
    }

    // Offers each line to the mechanisms first and hands the rest to the default parser, which
    // also gets a line whose name matches but whose state cannot be read.
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override {
        char* line = nullptr;
        while (oapiReadScenario_nextline(scn, line)) {
            bool taken = false;
            for (const Key& k : Keys()) {
                const std::size_t n = std::strlen(k.name);
                // The space test stops a key from matching a longer word that merely begins with
                // it. For "IAA 3 0.5", n is 3 and sscan_state receives " 3 0.5". Reading line[n]
                // stays within the string because the n characters before it have already matched.
                if (strncasecmp(line, k.name, n) == 0 && line[n] == ' ' && sscan_state(line + n, *k.state)) {
                    // Reading the state changes only the AnimState, so the mesh animation has to
                    // be brought to the same position here. Without this a resumed pad would show
                    // a stationary mechanism at its default place.
                    SetAnimation(k.anim, k.state->pos);
                    taken = true;
                }
            }
            if (!taken) ParseScenarioLineEx(line, status);
        }
    }

    void OnT0() override { DetachGH2Ventline(); }
    // Replaces the vent update with a count, from which the tests tell how many steps really moved
    // the arm or the hood.
    void UpdateGOXVents() override { ++goxUpdates; }
    // Records the call and then runs the base version, so a test can see that a combined operation
    // reaches this override and the mechanism still acts.
    void ExtendVentArm() override {
        calls.push_back("ExtendVentArm");
        BaseOrvexPad::ExtendVentArm();
    }
    void RaiseVentHood() override {
        calls.push_back("RaiseVentHood");
        BaseOrvexPad::RaiseVentHood();
    }

    const AnimState& oaa() const { return accessArmState; }
    const AnimState& hood() const { return ventHoodState; }
    const AnimState& arm() const { return ventArmState; }
    const AnimState& line() const { return gh2VentlineState; }
    const AnimState& iaa() const { return iaaState; }
    // Writable access lets a test place the arm at once, without running it through the interlock.
    // Only the state changes; the animation index is not touched.
    AnimState& armState() { return ventArmState; }
    AnimState& hoodState() { return ventHoodState; }
    UINT armAnim() const { return ventArmAnim; }
    UINT hoodAnim() const { return ventHoodAnim; }
    using BaseOrvexPad::ActivateLights;

    int goxUpdates = 0;
    std::vector<std::string> calls;

  private:
    // Points into the pad's own members, so an entry must not outlive the pad.
    struct Key {
        const char* name;
        AnimState* state;
        UINT anim;
    };
    // Built afresh on each call, so the entries carry the animation indices that clbkSetClassCaps
    // has assigned by then. The order here is the order of the lines in a saved scenario.
    std::vector<Key> Keys() {
        return {{"OAA", &accessArmState, accessArmAnim},
                {"VENT_ARM", &ventArmState, ventArmAnim},
                {"VENT_HOOD", &ventHoodState, ventHoodAnim},
                {"GH2_LINE", &gh2VentlineState, gh2VentlineAnim},
                {"IAA", &iaaState, iaaAnim}};
    }
};

// Lets the host create and delete pads through the same pair of functions as for any module. The
// lambda spells out its return type because it would otherwise return a TestPad pointer.
orvex::host::ModuleExports TestPadModule() {
    orvex::host::ModuleExports m;
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new TestPad(h, f); };
    m.ovcExit = [](VESSEL* v) { delete v; };
    return m;
}

// At MJD 51544.5 (07:00 local time, 1 January) the sun is under 10 degrees above the pad's horizon;
// at MJD 51544.75 (13:00) it is high.
constexpr double kBeforeSunrise = 51544.5;
// The default time for Load, so the lights play no part in tests that do not ask for night.
constexpr double kAfternoon = 51544.75;

// The extra lines go inside the pad's own block, just before END, so each must finish with a
// newline. The whole text has to fit in 511 characters, of which the fixed part takes about 200.
std::string PadScenario(double mjd, const std::string& extraLines = "") {
    char text[512];
    std::snprintf(text, sizeof text,
                  "BEGIN_ENVIRONMENT\n  MJD %.10f\nEND_ENVIRONMENT\nBEGIN_FOCUS\n  VESSEL Pad\nEND_FOCUS\n"
                  "BEGIN_VESSELS\nPad:Orvex_PadTest\n  STATUS Landed Earth\n  POS -80.6040 28.6083\n"
                  "  HEADING 0\n%sEND\nEND_VESSELS\n",
                  mjd, extraLines.c_str());
    return text;
}

class LaunchTowerTest : public ::testing::Test {
  protected:
    // The frame length sets how much simulated time one step covers. The class and module are
    // registered here, before a test calls Load, because the scenario names the class.
    explicit LaunchTowerTest(double frame_s = 0.1) : t(TrappingOptions(frame_s)) { Register(t); }
    // Static, so that tests which build a second host can prepare it in the same way. The module
    // name in the class text must equal the name given to registerLinkedModule.
    static void Register(TestHost& host) {
        host.addClass("Orvex_PadTest", "Module = OrvexTestPad\n");
        host.host().registerLinkedModule("OrvexTestPad", TestPadModule());
    }
    void Load(double mjd = kAfternoon, const std::string& lines = "") {
        ASSERT_TRUE(t.load(PadScenario(mjd, lines))) << t.log().back();
    }
    // Looks the pad up anew each time and dereferences the result unchecked, so a scenario must
    // have loaded first.
    TestPad& pad() { return *t.vesselAs<TestPad>("Pad"); }
    //! Steps until neither the vent arm nor the hood moves; the order in which each one moved.
    std::string RunGVA(double limit_s = 30.0) {
        std::string order;
        // Moving() reports the commanded action, not real motion, so it stays true while the
        // interlock holds both mechanisms. The time limit ends the loop in that case.
        const double end = t.host().simT() + limit_s;
        while ((pad().arm().Moving() || pad().hood().Moving()) && t.host().simT() < end) {
            const double arm = pad().arm().pos, hood = pad().hood().pos;
            t.step();
            // Exact comparison is meant: a mechanism that is held keeps its position unchanged, so
            // any difference counts as motion.
            const bool armMoved = pad().arm().pos != arm, hoodMoved = pad().hood().pos != hood;
            EXPECT_FALSE(armMoved && hoodMoved) << "both moved at " << t.host().simT();
            const char m = armMoved ? 'A' : hoodMoved ? 'H' : 0;
            // Adds a letter only when the moving mechanism changes, so 20 steps of hood followed
            // by 40 steps of arm give "HA". A step in which neither moves adds nothing.
            if (m && (order.empty() || order.back() != m)) order += m;
        }
        return order;
    }

    TestHost t;
};

TEST_F(LaunchTowerTest, TowerOperationsSetEachMechanismsAction) {
    Load();
    IOrvexLaunchTower* tower = interop::AsLaunchTower(&pad());
    ASSERT_NE(tower, nullptr);
    struct Op {
        // Pointers to the interface's members, so the calls go through the interface and reach the
        // pad's overrides.
        void (IOrvexLaunchTower::*op)();
        std::function<const AnimState&()> state;
        AnimState::Action action;
    };
    // No step runs between the operations, so only the commanded action is tested, not motion. The
    // order matters for the halts, each of which follows a command that set its mechanism moving.
    // AttachGH2Ventline gives CLOSING even though the line already stands at 0.
    const std::vector<Op> ops = {
        {&IOrvexLaunchTower::ExtendOAA, [&]() -> const AnimState& { return pad().oaa(); },
         AnimState::OPENING},
        {&IOrvexLaunchTower::RetractOAA, [&]() -> const AnimState& { return pad().oaa(); },
         AnimState::CLOSING},
        {&IOrvexLaunchTower::HaltOAA, [&]() -> const AnimState& { return pad().oaa(); }, AnimState::STOPPED},
        {&IOrvexLaunchTower::ExtendVentArm, [&]() -> const AnimState& { return pad().arm(); },
         AnimState::OPENING},
        {&IOrvexLaunchTower::RetractVentArm, [&]() -> const AnimState& { return pad().arm(); },
         AnimState::CLOSING},
        {&IOrvexLaunchTower::HaltVentArm, [&]() -> const AnimState& { return pad().arm(); },
         AnimState::STOPPED},
        {&IOrvexLaunchTower::AttachGH2Ventline, [&]() -> const AnimState& { return pad().line(); },
         AnimState::CLOSING},
        {&IOrvexLaunchTower::DetachGH2Ventline, [&]() -> const AnimState& { return pad().line(); },
         AnimState::OPENING},
        {&IOrvexLaunchTower::RaiseVentHood, [&]() -> const AnimState& { return pad().hood(); },
         AnimState::CLOSING},
        {&IOrvexLaunchTower::LowerVentHood, [&]() -> const AnimState& { return pad().hood(); },
         AnimState::OPENING},
        {&IOrvexLaunchTower::HaltVentHood, [&]() -> const AnimState& { return pad().hood(); },
         AnimState::STOPPED},
        {&IOrvexLaunchTower::DeployIAA, [&]() -> const AnimState& { return pad().iaa(); },
         AnimState::OPENING},
        {&IOrvexLaunchTower::HaltIAA, [&]() -> const AnimState& { return pad().iaa(); }, AnimState::STOPPED},
        {&IOrvexLaunchTower::RetractIAA, [&]() -> const AnimState& { return pad().iaa(); },
         AnimState::CLOSING},
    };
    for (std::size_t i = 0; i < ops.size(); ++i) {
        (tower->*ops[i].op)();
        EXPECT_EQ(ops[i].state().action, ops[i].action) << "operation " << i;
    }
    // The combined operations go through the pad's own versions of their parts.
    pad().calls.clear();
    // TestPad records only ExtendVentArm and RaiseVentHood, so DeployGVA leaves the first entry
    // and RetractGVA the second. Their other halves show in the actions checked below.
    tower->DeployGVA();
    tower->RetractGVA();
    EXPECT_EQ(pad().calls, (std::vector<std::string>{"ExtendVentArm", "RaiseVentHood"}));
    EXPECT_EQ(pad().arm().action, AnimState::CLOSING);
    EXPECT_EQ(pad().hood().action, AnimState::CLOSING);
    tower->HaltGVA();
    EXPECT_EQ(pad().arm().action, AnimState::STOPPED);
    EXPECT_EQ(pad().hood().action, AnimState::STOPPED);
    tower->OnT0();
    EXPECT_EQ(pad().line().action, AnimState::OPENING);
}

// OAA, GH2 vent line and IAA move at their rates, end at their ends, and halt where they stand.
TEST_F(LaunchTowerTest, MechanismsMoveAtTheirRatesAndHaltWhereTheyStand) {
    Load();
    struct Mech {
        const char* name;
        // Extend means towards OPEN and retract towards CLOSED, which for the GH2 line is
        // detaching and attaching.
        void (IOrvexLaunchTower::*extend)();
        void (IOrvexLaunchTower::*retract)();
        void (IOrvexLaunchTower::*halt)();  // null: the mechanism has no halt
        std::function<const AnimState&()> state;
        double rate;
    };
    const std::vector<Mech> mechs = {
        {"OAA", &IOrvexLaunchTower::ExtendOAA, &IOrvexLaunchTower::RetractOAA, &IOrvexLaunchTower::HaltOAA,
         [&]() -> const AnimState& { return pad().oaa(); }, TestPad::kOAARate},
        {"GH2", &IOrvexLaunchTower::DetachGH2Ventline, &IOrvexLaunchTower::AttachGH2Ventline, nullptr,
         [&]() -> const AnimState& { return pad().line(); }, TestPad::kLineRate},
        {"IAA", &IOrvexLaunchTower::DeployIAA, &IOrvexLaunchTower::RetractIAA, &IOrvexLaunchTower::HaltIAA,
         [&]() -> const AnimState& { return pad().iaa(); }, TestPad::kIAARate},
    };
    IOrvexLaunchTower& tower = pad();
    for (const Mech& m : mechs) {
        SCOPED_TRACE(m.name);
        (tower.*m.extend)();
        t.step(2);
        // Two steps of 0.1 s give 0.05 for the OAA, 0.4 for the GH2 line and 0.04 for the IAA. All
        // are short of the end, so the halt below catches a mechanism in mid-travel.
        EXPECT_NEAR(m.state().pos, 2 * 0.1 * m.rate, 1e-9);
        if (m.halt) {
            (tower.*m.halt)();
            const double at = m.state().pos;
            // Long enough to expose a halt that failed: the OAA would cover another 0.75 in 3 s.
            t.runFor(3.0);
            EXPECT_EQ(m.state().action, AnimState::STOPPED);
            EXPECT_DOUBLE_EQ(m.state().pos, at);
            (tower.*m.extend)();
        }
        // The extra 0.2 s is two steps of margin for rounding in the summed steps. The exact
        // comparison with 1.0 also checks that the position stops at the end and does not
        // overshoot.
        t.runFor(1.0 / m.rate + 0.2);
        EXPECT_EQ(m.state().action, AnimState::OPEN);
        EXPECT_DOUBLE_EQ(m.state().pos, 1.0);
        (tower.*m.retract)();
        t.runFor(1.0 / m.rate + 0.2);
        EXPECT_EQ(m.state().action, AnimState::CLOSED);
        EXPECT_DOUBLE_EQ(m.state().pos, 0.0);
    }
    EXPECT_EQ(pad().goxUpdates, 0);  // only the vent arm and hood re-aim the vents
}

TEST_F(LaunchTowerTest, RetractGVARaisesTheHoodCompletelyBeforeTheArmSwingsBack) {
    Load();
    // The arm must start fully extended, because from the pad's initial state RetractGVA would
    // stall. With the arm at 1.0 the hood may rise even though the arm is already marked CLOSING.
    pad().armState().Set(AnimState::OPEN, 1.0);
    pad().hoodState().Set(AnimState::OPEN, 1.0);
    pad().RetractGVA();
    EXPECT_EQ(RunGVA(), "HA");
    EXPECT_EQ(pad().arm().action, AnimState::CLOSED);
    EXPECT_EQ(pad().hood().action, AnimState::CLOSED);
    EXPECT_DOUBLE_EQ(pad().GetAnimation(pad().armAnim()), 0.0);
    EXPECT_DOUBLE_EQ(pad().GetAnimation(pad().hoodAnim()), 0.0);
    // One vent update per step of motion: 2 s of hood, 4 s of arm at 0.1-s steps.
    EXPECT_NEAR(pad().goxUpdates, 60, 2);
}

TEST_F(LaunchTowerTest, DeployGVASwingsTheArmOutCompletelyBeforeTheHoodLowers) {
    Load();
    // The hood must start raised, since the arm does not swing while it is lowered. The arm then
    // takes 4 s and the hood 2 s, within RunGVA's 30 s.
    pad().hoodState().Set(AnimState::CLOSED, 0.0);
    pad().DeployGVA();
    EXPECT_EQ(RunGVA(), "AH");
    EXPECT_EQ(pad().arm().action, AnimState::OPEN);
    EXPECT_EQ(pad().hood().action, AnimState::OPEN);
    EXPECT_DOUBLE_EQ(pad().GetAnimation(pad().hoodAnim()), 1.0);
}

// From the pads' initial state (arm retracted, hood lowered) the interlock holds both: each waits
// for the other. The way out is to halt the arm, raise the hood, then deploy.
TEST_F(LaunchTowerTest, InitialStateStallsTheGVAUntilTheArmIsHaltedAndTheHoodRaised) {
    Load();
    // The second pass starts from the stall left by the first, so it also shows that reversing
    // both commands does not free the mechanisms.
    for (auto op : {&BaseOrvexPad::DeployGVA, &BaseOrvexPad::RetractGVA}) {
        (pad().*op)();
        t.runFor(5.0);
        EXPECT_DOUBLE_EQ(pad().arm().pos, 0.0);
        EXPECT_DOUBLE_EQ(pad().hood().pos, 1.0);
        EXPECT_TRUE(pad().arm().Moving());
        EXPECT_TRUE(pad().hood().Moving());
    }
    // Held mechanisms call for no vent update, although both have been marked as moving for 10 s.
    EXPECT_EQ(pad().goxUpdates, 0);

    pad().DeployGVA();
    pad().RaiseVentHood();  // the arm still "moves", so the hood waits
    t.runFor(1.0);
    EXPECT_DOUBLE_EQ(pad().hood().pos, 1.0);
    // Halting clears the arm's moving state at 0.0, which frees the hood to rise. The arm then
    // stays STOPPED until the next DeployGVA, so only "H" is seen.
    pad().HaltVentArm();
    EXPECT_EQ(RunGVA(), "H");
    EXPECT_EQ(pad().hood().action, AnimState::CLOSED);
    EXPECT_EQ(pad().arm().action, AnimState::STOPPED);
    pad().DeployGVA();
    EXPECT_EQ(RunGVA(), "AH");
    EXPECT_EQ(pad().hood().action, AnimState::OPEN);
}

TEST_F(LaunchTowerTest, TowerKeysToggleTheMechanisms) {
    Load();
    struct KeyCase {
        DWORD key;
        std::function<void()> before;
        std::function<bool()> after;
    };
    TestPad& p = pad();
    // The cases form one sequence: each starts from what the previous one left, so they cannot be
    // reordered or removed singly. The waits cover the travel times: 8 s exceeds the 6 s of a full
    // retraction, while 5 s gives 4 s of arm and about 1 s of hood, catching the hood half
    // lowered. The IAA needs 5 s, so 6 s brings it to OPEN.
    const std::vector<KeyCase> cases = {
        {OAPI_KEY_K, [&] {}, [&] { return p.oaa().Opening(); }},
        {OAPI_KEY_K, [&] {}, [&] { return p.oaa().Closing(); }},  // while extending: retract
        {OAPI_KEY_K,
         [&] {
             p.ExtendOAA();
             t.runFor(5);
         },
         [&] { return p.oaa().Closing(); }},  // when OPEN
        {OAPI_KEY_G, [&] { p.armState().Set(AnimState::OPEN, 1.0); },
         [&] { return p.arm().Closing() && p.hood().Closing(); }},  // hood down
        {OAPI_KEY_G, [&] { t.runFor(8); },
         [&] { return p.arm().Opening() && p.hood().Opening(); }},  // hood up
        {OAPI_KEY_G, [&] { t.runFor(5); },
         [&] { return p.arm().Closing() && p.hood().Closing(); }},  // lowering
        {OAPI_KEY_A, [&] {}, [&] { return p.iaa().Opening(); }},
        {OAPI_KEY_A, [&] {}, [&] { return p.iaa().Opening(); }},  // only OPEN retracts
        {OAPI_KEY_A, [&] { t.runFor(6); }, [&] { return p.iaa().Closing(); }},
        {OAPI_KEY_V, [&] {}, [&] { return p.line().Opening(); }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].before();
        // A return of 1 means the pad took the key, and 0 that it left it.
        EXPECT_EQ(t.pressKey(cases[i].key), 1) << "case " << i;
        EXPECT_TRUE(cases[i].after()) << "case " << i;
    }
    // Releases and other keys are not taken; no modifier is needed or tested.
    EXPECT_EQ(t.keyUp(OAPI_KEY_K), 0);
    EXPECT_EQ(t.pressKey(OAPI_KEY_B), 0);
    EXPECT_EQ(t.pressKey(OAPI_KEY_V, {OAPI_KEY_LSHIFT}), 1);
}

TEST_F(LaunchTowerTest, LightsAndBeaconsComeOnAtNightInTheFirstStep) {
    for (const bool night : {true, false}) {
        // Each pass uses its own host, so the lights and the time of the first check start fresh;
        // the fixture's host is not loaded here.
        TestHost h(TrappingOptions(0.1));
        Register(h);
        ASSERT_TRUE(h.load(PadScenario(night ? kBeforeSunrise : kAfternoon)));
        TestPad& p = *h.vesselAs<TestPad>("Pad");
        // Even at night the lights are off straight after loading, because the first day/night
        // check comes with the first step.
        EXPECT_FALSE(p.LightsOn());
        EXPECT_EQ(p.IsNight(), night);
        h.step();
        EXPECT_EQ(p.LightsOn(), night);

        auto* cockpit = h.host().vesselByName("Pad")->cockpit;
        ASSERT_EQ(cockpit->beacons.size(), 3u);
        for (const BEACONLIGHTSPEC* b : cockpit->beacons) {
            EXPECT_EQ(b->active, night);
            EXPECT_EQ(b->shape, BEACONSHAPE_STAR);
            EXPECT_DOUBLE_EQ(b->period, 2.0);
            EXPECT_DOUBLE_EQ(b->duration, 0.5);
            EXPECT_EQ(*b->col, _V(1, 1, 1));
        }
        EXPECT_EQ(*cockpit->beacons[0]->pos, TestPad::kBeacon0);
        ASSERT_EQ(cockpit->lights.size(), 2u);
        for (const auto& le : cockpit->lights) {
            EXPECT_EQ(le->GetType(), LightEmitter::LT_SPOT);
            EXPECT_EQ(le->IsActive(), night);
            EXPECT_DOUBLE_EQ(le->range, 100.0);
        }
        ASSERT_EQ(p.GetThrusterCount(), 2u);
        for (DWORD i = 0; i < 2; ++i) {
            // The level drives the exhaust's glow while the maximum thrust of 0 keeps the thruster
            // from pushing the pad.
            EXPECT_DOUBLE_EQ(p.GetThrusterLevel(p.GetThrusterHandleByIndex(i)), night ? 1.0 : 0.0);
            EXPECT_DOUBLE_EQ(p.GetThrusterMax0(p.GetThrusterHandleByIndex(i)), 0.0);
        }
        EXPECT_EQ(cockpit->exhausts.size(), 2u);
        // The glow draws no propellant.
        h.runFor(10.0);
        EXPECT_DOUBLE_EQ(p.GetPropellantMass(p.GetPropellantHandleByIndex(0)), 1.0);
    }
}

class LaunchTowerSunriseTest : public LaunchTowerTest {
  protected:
    // Steps of 10 s keep the long wait for sunrise short: four hours take 1440 steps, not the
    // 144000 needed at 0.1 s.
    LaunchTowerSunriseTest() : LaunchTowerTest(10.0) {}
};

// The day/night test runs every 300 s, so a sunrise is seen at the next test, up to 300 s late.
TEST_F(LaunchTowerSunriseTest, SunriseSwitchesTheLightsOffAtTheNextCheck) {
    Load(kBeforeSunrise);
    t.step();
    ASSERT_TRUE(pad().LightsOn()) << t.host().simT() << " night " << pad().IsNight();
    // The lights came on in this step, so its time is that of the first check, and later checks
    // are counted from it.
    const double firstCheck = t.host().simT();
    double sunrise = -1, off = -1;
    while (off < 0 && t.host().simT() < 4 * 3600.0) {
        t.step();
        // Sunrise is noted before the lights are looked at, so when both change in the same step
        // the two times are equal and the comparison below still holds. The value -1 means not
        // seen yet.
        if (sunrise < 0 && !pad().IsNight()) sunrise = t.host().simT();
        if (!pad().LightsOn()) off = t.host().simT();
    }
    ASSERT_GT(sunrise, 0);
    ASSERT_GT(off, 0);
    EXPECT_GE(off, sunrise);
    // A check runs in the first step later than 300 s after the last one: every 310 s at 10-s steps.
    EXPECT_LE(off - sunrise, 310.0);
    const double sinceFirst = off - firstCheck;
    // The lights may go off only at a check, so the elapsed time must be a whole number of 310 s
    // intervals. For example, 4650 s would be 15 of them, while 4660 s would fail.
    EXPECT_NEAR(sinceFirst / 310.0, std::round(sinceFirst / 310.0), 1e-9) << sinceFirst;
    EXPECT_GT(sunrise - firstCheck, 3600.0);  // the lights stayed on through the night's checks
    // Manual switching works too and the next check puts it right.
    pad().ActivateLights(true);
    EXPECT_TRUE(pad().LightsOn());
    // The last check ran at the time stored in off, so 310 s reaches exactly the next one.
    t.runFor(310.0);
    EXPECT_FALSE(pad().LightsOn());
}

// A run interrupted by a save and a load ends where an unbroken run ends.
TEST_F(LaunchTowerTest, SavedMechanismsContinueWhereTheyStood) {
    Load();
    pad().armState().Set(AnimState::OPEN, 1.0);
    pad().RetractGVA();
    pad().ExtendOAA();
    pad().DeployIAA();
    // After 3 s the hood has used 2 s and the arm 1 s, which leaves the arm near 0.75. The OAA is
    // also near 0.75 and the IAA near 0.6, so three mechanisms are saved in mid-travel.
    t.runFor(3.0);  // hood raised, arm on its way back
    const std::string saved = t.save();
    // The arm is CLOSING at this moment, which is saved as the number 3 ahead of its position.
    EXPECT_NE(saved.find("VENT_ARM 3 "), std::string::npos) << saved;

    TestHost again(TrappingOptions(0.1));
    Register(again);
    ASSERT_TRUE(again.load(saved));
    // No step runs between loading and saving, so the text must come back unchanged.
    EXPECT_EQ(again.save(), saved);
    TestPad& resumed = *again.vesselAs<TestPad>("Pad");
    EXPECT_DOUBLE_EQ(resumed.GetAnimation(resumed.armAnim()), pad().arm().pos);
    // Both hosts must run for the same time, or the comparison below means nothing. By then the
    // OAA and the IAA have had time to reach OPEN, and the hood has stayed raised.
    t.runFor(3.0);
    again.runFor(3.0);
    // The GH2 line is left out because nothing in this test moves it.
    for (auto get : {&TestPad::oaa, &TestPad::arm, &TestPad::hood, &TestPad::iaa}) {
        EXPECT_EQ((resumed.*get)().action, (pad().*get)().action);
        EXPECT_NEAR((resumed.*get)().pos, (pad().*get)().pos, 1e-9);
    }
}

}  // namespace
}  // namespace groundtest
