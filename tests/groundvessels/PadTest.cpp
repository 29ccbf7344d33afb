// The LC-39A pad: its structures and their rules, the GOX vents, the sounds with and without the
// sound kit, the keys, control dialog 101 pressed through the host, and its saved state; the normal
// pad and the 1985 pad with the rotating bridge umbilical system.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LaunchSiteFixture.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"

namespace groundtest {
namespace {

class PadTest : public LaunchSiteTest {
  protected:
    PadTest() : LaunchSiteTest(0.5) {}

    //! The normal pad "LC39A", the 1985 pad "LC39B" and the orbiter; extra lines for LC39A's block.
    void LoadPads(const std::string& padLines = "  SHUTTLE Atlantis\n", bool sound = false) {
        const std::string env = sound ? "  SOUND TRUE\n" : "";
        const std::string blocks = Block("LC39A", "Orvex_Pad", padLines) +
                                   Block("LC39B", "Orvex_Pad1985", "  SHUTTLE Atlantis\n") +
                                   Block("Atlantis", "OrvexVessel", "");
        std::string text = SiteScenario(blocks);
        text.insert(text.find("END_ENVIRONMENT"), env);
        ASSERT_TRUE(t.load(text)) << t.log().back();
    }

    orvex::host::cockpit::CockpitHost& Cockpit() { return t.host().cockpit(); }
    int PressOn(const std::string& pad, DWORD key, std::vector<DWORD> mods = {}) {
        t.host().setFocus(t.host().vesselByName(pad));
        return t.pressKey(key, mods);
    }
    std::vector<std::string> SoundCallsOf(const std::string& vessel) {
        std::vector<std::string> out;
        for (const auto& c : Cockpit().soundCalls())
            if (c.vessel == vessel) out.push_back(c.call + " " + std::to_string(c.slot));
        return out;
    }
    double GOXLevel(OrvexPad& p) { return p.GetThrusterLevel(p.GOXVent(0)); }
};

TEST_F(PadTest, ClassCapsBuildTheStructuresLightsVentsAndThePlatformPoint) {
    LoadPads();
    OrvexPad& p = Pad();
    // LC-39B keeps the structures as they stood in 1985.
    EXPECT_NE(Pad("LC39B").GetMeshTemplate(0), p.GetMeshTemplate(0));
    EXPECT_NE(Pad("LC39B").GetMeshTemplate(1), p.GetMeshTemplate(1));

    // The platform stands on this point: the crawler sets it down here and the stack lifts off from it.
    ATTACHMENTHANDLE xmlp = p.GetAttachmentHandle(false, 0);
    ASSERT_NE(xmlp, nullptr);
    EXPECT_STREQ(p.GetAttachmentId(xmlp), "XMLP");
    VECTOR3 pos, dir, rot;
    p.GetAttachmentParams(xmlp, pos, dir, rot);
    EXPECT_EQ(length(pos - _V(4.45, 20, 1.25)) + length(dir - _V(0, -1, 0)) + length(rot - _V(1, 0, 0)), 0.0);

    // The two GOX vents start on a full resource.
    EXPECT_DOUBLE_EQ(p.GetPropellantMass(p.GOXResource()), p.GetPropellantMaxMass(p.GOXResource()));
    EXPECT_GT(p.GetPropellantMaxMass(p.GOXResource()), 0.0);
    EXPECT_TRUE(p.HasOrbiter());
    EXPECT_EQ(p.ShuttleName(), "Atlantis");
    EXPECT_TRUE(t.logContains("Shuttle name: Atlantis"));
}

TEST_F(PadTest, VentsFollowTheVentArmAndTheSavedArmPosition) {
    LoadPads("  GVA 2 1\n  SHUTTLE Atlantis\n");
    VECTOR3 a;
    Pad().GetThrusterRef(Pad().GOXVent(0), a);
    // 73 degrees about the arm's hinge line (0, -1, 0) through (3, -6.87, 21.709).
    const double c = std::cos(73 * RAD), s = std::sin(73 * RAD);
    const VECTOR3 r = _V(-8.5 - 3, 0, 19.5 - 21.709);
    const VECTOR3 expected = _V(3 + c * r.x - s * r.z, 78.2, 21.709 + s * r.x + c * r.z);
    EXPECT_LT(length(a - expected), 1e-6) << a.x << " " << a.z;
}

TEST_F(PadTest, StructureCommandsFollowTheirRules) {
    LoadPads();
    OrvexPad& p = Pad();
    OrvexPad& q = Pad("LC39B");
    // The RSS OWP moves only with the RSS stopped at MATE; the RSS only with its OWP closed.
    EXPECT_TRUE(p.SetRSSOWPState(AnimState::OPENING));
    EXPECT_FALSE(p.SetRSSState(AnimState::OPENING));
    EXPECT_FALSE(p.SetRSSOWPState(AnimState::STOPPED));
    t.runFor(1);
    EXPECT_GT(p.RSSOWP().pos, 0.0);
    EXPECT_TRUE(p.SetRSSOWPState(AnimState::CLOSING));
    t.runFor(5);
    EXPECT_TRUE(p.RSSOWP().Closed());
    EXPECT_TRUE(p.SetRSSState(AnimState::OPENING));
    EXPECT_FALSE(p.SetRSSOWPState(AnimState::OPENING));  // the RSS is no longer at MATE
    EXPECT_TRUE(p.SetRSSState(AnimState::STOPPED));
    EXPECT_FALSE(p.SetRSSOWPState(AnimState::OPENING));  // stopped, but not at MATE
    EXPECT_FALSE(p.SetRBUSState(AnimState::OPENING));
    EXPECT_TRUE(p.SetFSSOWPState(AnimState::OPENING));
    EXPECT_FALSE(p.SetFSSOWPState(AnimState::OPEN));

    // The 1985 pad has no OWPs, and its RSS moves whatever they do.
    EXPECT_FALSE(q.SetRSSOWPState(AnimState::OPENING));
    EXPECT_FALSE(q.SetFSSOWPState(AnimState::OPENING));
    EXPECT_TRUE(q.SetRBUSState(AnimState::OPENING));
    EXPECT_FALSE(q.SetRBUSState(AnimState::STOPPED));
    EXPECT_TRUE(q.SetRSSState(AnimState::OPENING));
    t.runFor(2);
    EXPECT_NEAR(q.RBUS().pos, 0.7, 1e-9);
    EXPECT_NEAR(q.RSS().pos, 2 * 0.00066666667, 1e-9);
}

TEST_F(PadTest, TZeroDetachesTheVentLineAndRetractsTheRBUSOfThe1985Pad) {
    LoadPads();
    Pad().OnT0();
    Pad("LC39B").OnT0();
    EXPECT_TRUE(Pad().GH2Ventline().Opening());
    EXPECT_TRUE(Pad().RBUS().Closed());
    t.runFor(3);
    EXPECT_TRUE(Pad().GH2Ventline().Open());
    EXPECT_TRUE(Pad("LC39B").GH2Ventline().Open());
    EXPECT_TRUE(Pad("LC39B").RBUS().Open());
}

TEST_F(PadTest, TheStrutFollowsTheFSSOWPUpToHalfWayAndALoadedStateSetsItAnywhere) {
    LoadPads();
    OrvexPad& p = Pad();
    EXPECT_NEAR(p.GetAnimation(p.FSSOWPStrutAnim()), 0.5, 1e-12);  // the host's default until it moves
    p.SetFSSOWPState(AnimState::OPENING);
    t.runFor(50);  // 0.25
    EXPECT_NEAR(p.GetAnimation(p.FSSOWPStrutAnim()), 0.3753660990913238, 1e-9);
    t.runFor(100);  // 0.75: the strut stayed where 0.5 left it
    EXPECT_NEAR(p.FSSOWP().pos, 0.75, 1e-9);
    // (the last step that moved it stood at 0.5 within one step's travel)
    EXPECT_NEAR(p.GetAnimation(p.FSSOWPStrutAnim()), 0.2926272248674522, 1e-3);
    EXPECT_GT(p.GetAnimation(p.FSSOWPStrutAnim()), 0.2611130788739514 + 0.01);

    LaunchSite other;
    std::string text = SiteScenario(Block("LC39A", "Orvex_Pad", "  FSS_OWP 0 0.7\n"));
    ASSERT_TRUE(other.t.load(text));
    OrvexPad& loaded = *other.t.vesselAs<OrvexPad>("LC39A");
    EXPECT_NEAR(loaded.GetAnimation(loaded.FSSOWPStrutAnim()), 0.2611130788739514, 1e-9);
}

struct GOXCase {
    const char* name;
    short tankPercent;
    bool hoodLowered;
    double level;
};

class PadGOXTest : public PadTest, public ::testing::WithParamInterface<GOXCase> {};

TEST_P(PadGOXTest, VentsWhileTheHoodIsOnALoadedTank) {
    const GOXCase& c = GetParam();
    LoadPads(c.hoodLowered ? "  SHUTTLE Atlantis\n" : "  VENTHOOD 1 0\n  SHUTTLE Atlantis\n");
    Orbiter().tankPercent = c.tankPercent;
    t.step();
    EXPECT_NEAR(GOXLevel(Pad()), c.level, 1e-12);
    EXPECT_NEAR(Pad().GetThrusterLevel(Pad().GOXVent(1)), c.level, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Loads, PadGOXTest,
                         ::testing::Values(GOXCase{"Full", 99, true, 0.198},
                                           GOXCase{"SixtyPercent", 60, true, 0.12},
                                           GOXCase{"FiftyNinePercent", 59, true, 0.0},
                                           GOXCase{"NoTank", -1, true, 0.0},
                                           GOXCase{"HoodRaised", 99, false, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The host may delete the orbiter at any time. Each pad then vents no more GOX and says so once,
// where it used to read the freed orbiter's tank load in its next step.
TEST_F(PadTest, OrbiterDeletedWhileTheHoodIsOnTheTankStopsTheGOXVentsOfEachPad) {
    LoadPads();
    t.step();
    for (const char* pad : {"LC39A", "LC39B"}) {
        EXPECT_TRUE(Pad(pad).HasOrbiter()) << pad;
        EXPECT_NEAR(GOXLevel(Pad(pad)), 0.198, 1e-12) << pad;
    }
    ASSERT_TRUE(oapiDeleteVessel(Orbiter().GetHandle()));
    t.step(10);
    for (const char* pad : {"LC39A", "LC39B"}) {
        EXPECT_FALSE(Pad(pad).HasOrbiter()) << pad;
        EXPECT_EQ(GOXLevel(Pad(pad)), 0.0) << pad;
        EXPECT_EQ(Pad(pad).GetThrusterLevel(Pad(pad).GOXVent(1)), 0.0) << pad;
        EXPECT_EQ(t.logCount("(OrvexPad::clbkPreStep) " + std::string(pad) +
                             ": orbiter \"Atlantis\" no longer exists; taken as absent"),
                  1)
            << pad;
    }
}

TEST_F(PadTest, WithoutAnOrbiterNameNoGOXVents) {
    for (const char* line : {"  SHUTTLE \n", "  SHUTTLE\n", "  SHUTTLE LC39B\n"}) {
        LaunchSite other;
        ASSERT_TRUE(other.t.load(SiteScenario(Block("LC39A", "Orvex_Pad", line) +
                                              Block("LC39B", "Orvex_Pad1985", "") +
                                              Block("Atlantis", "OrvexVessel", ""))));
        OrvexPad& p = *other.t.vesselAs<OrvexPad>("LC39A");
        other.t.step(2);
        EXPECT_FALSE(p.HasOrbiter()) << line;
        EXPECT_EQ(p.GetThrusterLevel(p.GOXVent(0)), 0.0) << line;
    }
}

TEST_F(PadTest, SoundKitPlaysTheRSSWhileItMovesAndTheCryoNoiseAlways) {
    LoadPads("  SHUTTLE Atlantis\n", true);
    ASSERT_NE(Pad().SoundID(), -1);
    t.step();
    Pad().SetRSSState(AnimState::OPENING);
    t.step();
    Pad().SetRSSState(AnimState::STOPPED);
    t.step();
    const auto& calls = Cockpit().soundCalls();
    std::vector<std::string> seen;
    for (const auto& c : calls) {
        // The folder call names no vessel: the pad's is the one right after its connection.
        if (c.call == "directory" ? seen.size() != 1 : c.vessel != "LC39A") continue;
        seen.push_back(c.call + " " + std::to_string(c.slot) + " " + c.text + " " + std::to_string(c.a) +
                       " " + std::to_string(c.b));
    }
    const std::vector<std::string> expected = {
        "connect 0  0 0",
        "directory 0 Sound\\_CustomVesselsSounds\\OrvexVessel\\ 0 0",
        "load 1 RSS_Rotation.wav 4 0",
        "load 2 Cryo_noise.wav 3 0",
        "stop 1  0 0",
        "play 2  1 255",
        "play 1  1 255",
        "play 2  1 255",
        "stop 1  0 0",
        "play 2  1 255",
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(PadTest, WithoutTheSoundKitNoWaveIsLoadedOrPlayed) {
    LoadPads();
    EXPECT_EQ(Pad().SoundID(), -1);
    Pad().SetRSSState(AnimState::OPENING);
    t.runFor(2);
    EXPECT_EQ(SoundCallsOf("LC39A"), std::vector<std::string>{"connect 0"});
}

TEST_F(PadTest, KeysMoveTheStructuresAndPassTheRestToTheTower) {
    LoadPads();
    OrvexPad& p = Pad();
    const DWORD ctrl = OAPI_KEY_LCONTROL;
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_Y, {ctrl}), 1);
    EXPECT_TRUE(p.FSSOWP().Opening());
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_Y, {ctrl}), 1);
    EXPECT_TRUE(p.FSSOWP().Closing());
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_X, {ctrl}), 1);
    EXPECT_TRUE(p.RSSOWP().Opening());
    // Control+K moves the RSS even with its OWP out; Control+X then does nothing, but is taken.
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_K, {ctrl}), 1);
    EXPECT_TRUE(p.RSS().Opening());
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_X, {ctrl}), 1);
    EXPECT_TRUE(p.RSSOWP().Opening());
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_K, {ctrl}), 1);
    EXPECT_TRUE(p.RSS().Closing());
    // Without Control, K is the tower's access arm; O fills the GOX resource.
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_K), 1);
    EXPECT_TRUE(p.OAA().Opening());
    p.SetPropellantMass(p.GOXResource(), 10);
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_O), 1);
    EXPECT_DOUBLE_EQ(p.GetPropellantMass(p.GOXResource()), 719115.0);
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_A, {ctrl}), 1);  // with Control too
    EXPECT_TRUE(p.IAA().Opening());
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_B), 0);

    // The 1985 pad has no OWP keys.
    EXPECT_EQ(PressOn("LC39B", OAPI_KEY_Y, {ctrl}), 0);
    EXPECT_EQ(PressOn("LC39B", OAPI_KEY_X, {ctrl}), 0);
    EXPECT_EQ(PressOn("LC39B", OAPI_KEY_K, {ctrl}), 1);
    EXPECT_TRUE(Pad("LC39B").RSS().Opening());
}

//! The open dialog's control of that id.
OrvexWindow* Control(HWND dlg, int id) {
    for (auto& c : dlg->controls)
        if (c->id == id) return c.get();
    return nullptr;
}

TEST_F(PadTest, ControlSpaceOpensTheDialogWithTheRowsOfThePad) {
    LoadPads();
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL}), 1);
    EXPECT_TRUE(t.logContains("Orvex Pad: Dialog opened"));
    HWND dlg = Pad().Dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->resource, 101);
    EXPECT_EQ(dlg->flags, static_cast<DWORD>(DLG_CAPTIONCLOSE));
    for (int id : {1026, 1027}) EXPECT_FALSE(Control(dlg, id)->visible) << id;
    for (int id : {1006, 1007, 1008, 1009, 1010, 1011}) EXPECT_TRUE(Control(dlg, id)->visible) << id;
    EXPECT_EQ(Control(dlg, 1005)->text, "OWP");

    // A second open fails: the error code goes to the debug line and the key is still taken.
    EXPECT_EQ(PressOn("LC39A", OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL}), 1);
    EXPECT_EQ(std::string(oapiDebugString()).rfind("Error: ", 0), 0u) << oapiDebugString();

    EXPECT_TRUE(Cockpit().pressDialogButton(dlg, IDCANCEL));
    EXPECT_EQ(Pad().Dialog(), nullptr);
    EXPECT_FALSE(Cockpit().isDialog(dlg));

    // One pad dialog at a time; the 1985 pad's shows its RBUS row in place of the OWPs.
    EXPECT_EQ(PressOn("LC39B", OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL}), 1);
    HWND dlg85 = Pad("LC39B").Dialog();
    ASSERT_NE(dlg85, nullptr);
    EXPECT_EQ(Control(dlg85, 1005)->text, "RBUS");
    for (int id : {1006, 1007, 1008, 1009, 1010, 1011}) EXPECT_FALSE(Control(dlg85, id)->visible) << id;
    for (int id : {1026, 1027}) EXPECT_TRUE(Control(dlg85, id)->visible) << id;
}

struct ButtonCase {
    int id;
    std::function<bool(OrvexPad&)> done;
};

TEST_F(PadTest, EveryDialogButtonCommandsItsMechanism) {
    // Each press starts from a fresh state: the RSS at MATE with its OWP in, the FSS arms retracted
    // and the hood lowered, as the pad starts.
    const std::vector<ButtonCase> normal = {
        {1003, [](OrvexPad& p) { return p.RSS().Opening(); }},
        {1006, [](OrvexPad& p) { return p.RSSOWP().Opening(); }},
        {1009, [](OrvexPad& p) { return p.FSSOWP().Opening(); }},
        {1012, [](OrvexPad& p) { return p.IAA().Opening(); }},
        {1014, [](OrvexPad& p) { return p.IAA().action == AnimState::STOPPED; }},
        {1013, [](OrvexPad& p) { return p.IAA().Closing(); }},
        {1015, [](OrvexPad& p) { return p.VentHood().Opening(); }},
        {1016, [](OrvexPad& p) { return p.VentHood().action == AnimState::STOPPED; }},
        {1017, [](OrvexPad& p) { return p.VentHood().Closing(); }},
        {1018, [](OrvexPad& p) { return p.VentArm().Opening(); }},
        {1019, [](OrvexPad& p) { return p.VentArm().action == AnimState::STOPPED; }},
        {1020, [](OrvexPad& p) { return p.VentArm().Closing(); }},
        {1021, [](OrvexPad& p) { return p.OAA().Opening(); }},
        {1022, [](OrvexPad& p) { return p.OAA().action == AnimState::STOPPED; }},
        {1023, [](OrvexPad& p) { return p.OAA().Closing(); }},
        {1024, [](OrvexPad& p) { return p.GH2Ventline().Closing(); }},
        {1025, [](OrvexPad& p) { return p.GH2Ventline().Opening(); }},
    };
    for (const ButtonCase& c : normal) {
        LaunchSite site;
        ASSERT_TRUE(site.t.load(SiteScenario(Block("LC39A", "Orvex_Pad", ""))));
        site.t.pressKey(OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL});
        OrvexPad& p = *site.t.vesselAs<OrvexPad>("LC39A");
        ASSERT_NE(p.Dialog(), nullptr);
        EXPECT_TRUE(site.t.host().cockpit().pressDialogButton(p.Dialog(), c.id)) << c.id;
        EXPECT_TRUE(c.done(p)) << "button " << c.id;
    }

    // Stop and MATE, the OWP retracts, on a pad whose structures are out.
    LaunchSite site;
    ASSERT_TRUE(site.t.load(SiteScenario(Block("LC39A", "Orvex_Pad", "  RSS 2 1\n  FSS_OWP 2 1\n"))));
    site.t.pressKey(OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL});
    OrvexPad& p = *site.t.vesselAs<OrvexPad>("LC39A");
    auto& cockpit = site.t.host().cockpit();
    cockpit.pressDialogButton(p.Dialog(), 1004);
    EXPECT_TRUE(p.RSS().Closing());
    cockpit.pressDialogButton(p.Dialog(), 1002);
    EXPECT_EQ(p.RSS().action, AnimState::STOPPED);
    cockpit.pressDialogButton(p.Dialog(), 1010);
    EXPECT_TRUE(p.FSSOWP().Closing());
    EXPECT_FALSE(cockpit.pressDialogButton(p.Dialog(), 1026));  // hidden on the normal pad

    // The 1985 pad's RBUS row.
    LaunchSite site85;
    ASSERT_TRUE(site85.t.load(SiteScenario(Block("LC39B", "Orvex_Pad1985", ""))));
    site85.t.pressKey(OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL});
    OrvexPad& q = *site85.t.vesselAs<OrvexPad>("LC39B");
    auto& cockpit85 = site85.t.host().cockpit();
    EXPECT_TRUE(cockpit85.pressDialogButton(q.Dialog(), 1027));
    EXPECT_TRUE(q.RBUS().Opening());
    EXPECT_TRUE(cockpit85.pressDialogButton(q.Dialog(), 1026));
    EXPECT_TRUE(q.RBUS().Closing());
    EXPECT_FALSE(cockpit85.pressDialogButton(q.Dialog(), 1006));
}

TEST_F(PadTest, DeletingThePadClosesItsOpenDialog) {
    LoadPads();
    PressOn("LC39A", OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL});
    HWND dlg = Pad().Dialog();
    ASSERT_NE(dlg, nullptr);
    t.host().deleteVessel(*t.host().vesselByName("LC39A"));
    t.step();
    EXPECT_FALSE(Cockpit().isDialog(dlg));
}

TEST_F(PadTest, StateRoundTripsInItsOrderAndBadLinesKeepTheDefault) {
    LoadPads(
        "  ACCESS_ARM 2 1\n  GVA 3 0.5\n  VENTHOOD 1 0\n  FSS_OWP 4 0.25\n  RSS_OWP 0 0.1\n"
        "  RSS 1 0\n  FSS_GH2 2 1\n  FSS_IAA 0 0.3\n  SHUTTLE Atlantis\n");
    EXPECT_EQ(t.host().unknownLines(), 0);
    const std::string saved = t.save();
    const std::string block =
        "  ACCESS_ARM 2 1\n  GVA 3 0.5\n  VENTHOOD 1 0\n  FSS_OWP 4 0.25\n  RSS_OWP 0 0.1\n"
        "  RSS 1 0\n  FSS_GH2 2 1\n  FSS_IAA 0 0.3\n  SHUTTLE Atlantis\n";
    EXPECT_NE(saved.find(block), std::string::npos) << saved;
    EXPECT_NE(saved.find("  RSS 1 0\n  FSS_GH2 1 0\n  FSS_IAA 1 0\n  RBUS 1 0\n  SHUTTLE Atlantis\n"),
              std::string::npos)
        << saved;
    EXPECT_NEAR(Pad().GetAnimation(Pad().VentArmAnim()), 0.5, 1e-12);  // set as the state was read

    LaunchSite again;
    ASSERT_TRUE(again.t.load(saved));
    EXPECT_EQ(again.t.save(), saved);

    LaunchSite bad;
    ASSERT_TRUE(bad.t.load(SiteScenario(Block("LC39A", "Orvex_Pad", "  GVA sideways\n  RSS_OWP\n"))));
    OrvexPad& p = *bad.t.vesselAs<OrvexPad>("LC39A");
    EXPECT_TRUE(bad.t.logContains("(OrvexPad::clbkLoadStateEx) LC39A: bad GVA line"));
    EXPECT_TRUE(bad.t.logContains("(OrvexPad::clbkLoadStateEx) LC39A: bad RSS_OWP line"));
    EXPECT_TRUE(p.VentArm().Closed());
    EXPECT_EQ(p.VentArm().pos, 0.0);
}

}  // namespace
}  // namespace groundtest
