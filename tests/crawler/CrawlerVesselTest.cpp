// The crawler vessel in the host: class capabilities, scenario state, keys, cockpit positions.
#include <orvex/keys.h>

#include <algorithm>
#include <cstring>

#include "CrawlerFixture.h"

namespace crawler_test {
namespace {

using orvex::host::cockpit::CockpitHost;

class CrawlerVesselTest : public CrawlerFixture {};

// Nothing here calls Step(), so each value checked is what class setup and scenario loading alone
// leave behind.
TEST_F(CrawlerVesselTest, ClassCapsGiveMassMeshesPointAndTouchdownPoints) {
    Crawler* ct = Load(Scenario(""));
    ASSERT_NE(ct, nullptr);
    // The cab panels are the two meshes after the body and the four trucks, seen from the cabs.
    const auto& meshes = Cockpit()->meshes;
    // One body, four trucks and two panels make 7 meshes, which puts the panels at indices 5 and
    // 6. The size is asserted, not merely expected, because indexing a shorter list below would be
    // undefined.
    ASSERT_EQ(meshes.size(), 7u);
    EXPECT_EQ(meshes[5].offset, crawler::kFwdCabPos);
    EXPECT_EQ(meshes[6].visibility, MESHVIS_ALWAYS | MESHVIS_VC);
    EXPECT_EQ(ct->GetCabPanelMesh(0), meshes[5].tmpl);
    EXPECT_EQ(ct->GetCabPanelMesh(1), meshes[6].tmpl);

    // The platform's point: picking up and setting down the platform use it.
    ASSERT_EQ(ct->AttachmentCount(false), 1u);
    // Index 0 is valid here because the count was asserted to be 1 just before.
    ATTACHMENTHANDLE xmlp = ct->GetAttachmentHandle(false, 0);
    EXPECT_STREQ(ct->GetAttachmentId(xmlp), "XMLP");
    VECTOR3 pos, dir, rot;
    ct->GetAttachmentParams(xmlp, pos, dir, rot);
    EXPECT_EQ(pos, _V(0, 6, 0));
    EXPECT_EQ(dir, _V(0, -1, 0));

    // The scenario's block is read after the initial points, so they already follow the jack height.
    VECTOR3 t0, t1, t2;
    ct->GetTouchdownPoints(t0, t1, t2);
    EXPECT_EQ(t0, _V(0, 0.01, 20));
    EXPECT_EQ(t2, _V(10, 0.01, -20));
    EXPECT_EQ(ct->GetEngine()->GetIdentifier(), "Engine");
    EXPECT_TRUE(test->logContains("Added subsystem Engine."));
}

TEST_F(CrawlerVesselTest, The1980ClassUsesItsMainBodyAndItsGroupNumbers) {
    struct Case {
        const char* cls;
        const char* body;
        UINT groups[4][4];  //!< per truck: rotation, scale; rotation, scale
    };
    // Row k belongs to truck k, and its four entries line up with components 2 to 5 of that
    // truck's jack animation. For Orvex_CT and truck 0, component 2 rotates group 26, component 3
    // scales group 30, component 4 rotates group 25 and component 5 scales group 29. Both classes
    // must share this component order; the group numbers and the body mesh are what differ.
    const Case cases[] = {
        {"Orvex_CT",
         "Orvex/Crawler_mainbody",
         {{26, 30, 25, 29}, {46, 50, 47, 51}, {27, 31, 24, 28}, {45, 49, 44, 48}}},
        {"Orvex_CT_1980",
         "Orvex/Crawler_mainbody_1980",
         {{10, 14, 9, 13}, {2, 6, 3, 7}, {11, 15, 8, 12}, {1, 5, 0, 4}}},
    };
    for (const Case& c : cases) {
        // Each class gets its own Start() before its Load, so handles and pointers from the
        // previous pass must not be carried over into this one.
        Start();
        Crawler* ct = Load(Scenario("", 0, 0, 0, "", "", c.cls));
        ASSERT_NE(ct, nullptr) << c.cls;
        EXPECT_STREQ(oapiMeshName(Cockpit()->meshes[0].tmpl), c.body);
        for (int k = 0; k < 4; ++k) {
            // A jack animation: truck translation and cylinder scale (children of the truck's tilt),
            // then the body's two rotations, each the parent of its scaling.
            const auto* jack = Cockpit()->animations.find(ct->GetJackAnim(k));
            ASSERT_NE(jack, nullptr);
            // One translation, one cylinder scale and two rotation-and-scale pairs add up to 6.
            // The checks below go by fixed index, so adding or reordering components in the vessel
            // means changing the indices here too.
            ASSERT_EQ(jack->components.size(), 6u);
            EXPECT_EQ(jack->components[0]->transform->ngrp, 125u);  // every truck group but 62 and 63
            // Mesh 0 is the body, so truck k is mesh 1 + k: trucks 0 to 3 use meshes 1 to 4.
            EXPECT_EQ(jack->components[0]->transform->mesh, 1u + k);
            EXPECT_EQ(jack->components[1]->transform->grp[0], 63u);
            EXPECT_NE(jack->components[0]->parent, nullptr);
            for (int i = 0; i < 4; ++i) {
                const MGROUP_TRANSFORM* t = jack->components[2 + i]->transform;
                EXPECT_EQ(t->mesh, 0u) << c.cls << k << i;
                EXPECT_EQ(t->grp[0], c.groups[k][i]) << c.cls << " truck " << k << " entry " << i;
            }
            EXPECT_EQ(jack->components[3]->parent, jack->components[2]);
            EXPECT_EQ(jack->components[5]->parent, jack->components[4]);
        }
    }
}

TEST_F(CrawlerVesselTest, AnimationsStartAtTheirInitialStatesAndTreadCentresFollowTheJack) {
    Crawler* ct = Load(Scenario("  JACK_HEIGHT 0.9\n  TARGET_JACK_INDEX 1\n"));
    auto& anims = Cockpit()->animations;
    // Four truck angles, four jacks and the treads; in each cab the speed lever, the steering wheel and
    // the docking display's three switches and needle.
    EXPECT_EQ(anims.count(), 9u + 2 * 6u);
    for (int k = 0; k < 4; ++k) {
        // The initial state is the one the mesh is drawn in, which is separate from the current
        // state. The truck angle rests at the midpoint, leaving room to tilt either way, while the
        // jack is drawn at its lowest and has already been moved to 0.5 by the loaded height.
        EXPECT_DOUBLE_EQ(anims.find(ct->GetTruckAngleAnim(k))->initial, 0.5);
        EXPECT_DOUBLE_EQ(anims.find(ct->GetJackAnim(k))->initial, 0.0);
        EXPECT_NEAR(anims.get(ct->GetJackAnim(k)), 0.5, 1e-12);  // 0.9 m of 1.8 m
    }
    Step();
    const auto* tread = anims.find(ct->GetTreadAnim());
    ASSERT_EQ(tread->components.size(), 8u);
    // The cast is unchecked, so component 3 has to be a rotation; with another transform type the
    // reference point would be read from the wrong layout. The expected y is the loaded jack
    // height taken off -0.97, or -1.87 m, so the test counts on the single step leaving the treads
    // at that height.
    const auto* wheel = static_cast<const MGROUP_ROTATE*>(tread->components[3]->transform);
    EXPECT_DOUBLE_EQ(wheel->ref.x, -1.96);
    EXPECT_DOUBLE_EQ(wheel->ref.y, -0.97 - 0.9);
    EXPECT_DOUBLE_EQ(wheel->ref.z, 0.54);
}

TEST_F(CrawlerVesselTest, ScenarioKeysRoundTrip) {
    const std::string lines =
        "  VELOCITY 0.25\n  TGT_VELOCITY 0.3\n  STEERING_ACTUAL 0.100000 -0.200000\n"
        "  STEERING_COMMANDED 0.150000 -0.250000\n  JACK_HEIGHT 0.9\n  TARGET_JACK_INDEX 1\n"
        "  ANGLE 0.010000 -0.020000\n  VIEWPOS 4\n  STANDALONE 1\n"
        "  @SUBSYSTEM Engine\n    ENGINE_POWER 0.125\n    ENGINE_STATE 3\n  @ENDSUBSYSTEM\n";
    Crawler* ct = Load(Scenario(lines, -80.62, 28.58, 30));
    ASSERT_NE(ct, nullptr);
    EXPECT_DOUBLE_EQ(ct->GetTargetSpeed(), 0.3);
    EXPECT_DOUBLE_EQ(ct->GetSpeed(), 0.25);
    EXPECT_DOUBLE_EQ(ct->GetActualSteering(1), -0.2);
    EXPECT_DOUBLE_EQ(ct->GetCommandedSteering(0), 0.15);
    EXPECT_DOUBLE_EQ(ct->GetJackHeight(), 0.9);
    EXPECT_EQ(ct->GetTargetJackIndex(), 1);
    EXPECT_DOUBLE_EQ(ct->GetTruckAngle(1), -0.02);
    EXPECT_EQ(ct->GetViewPos(), 4);
    EXPECT_TRUE(ct->IsStandalone());
    EXPECT_DOUBLE_EQ(ct->GetEngine()->GetPower(), 0.125);
    EXPECT_EQ(ct->GetEngine()->GetState(), CrawlerEngine::RUNNING);
    // The scenario has no GROUND_POS line and no step has run, so the position is still unknown.
    // That is also why the saved text below contains zeros for it despite the landed coordinates
    // given to Scenario().
    EXPECT_FALSE(ct->IsGroundPositionKnown());
    // Every line is the crawler's: the engine block's header never reaches the host's parser.
    EXPECT_EQ(host->unknownLines(), 0);
    // The loaded values are on the lines before the first step.
    EXPECT_FLOAT_EQ(Line(crawler::kSteeringBundle, crawler::kSteerCmd0), 0.15f);
    EXPECT_FLOAT_EQ(Line(crawler::kSteeringBundle, crawler::kSteerAct1), -0.2f);
    EXPECT_FLOAT_EQ(Line(crawler::kSpeedBundle, crawler::kTargetSpeed), 0.3f);
    // The jack line carries the height as a fraction of the full 1.8 m: 0.9 / 1.8 = 0.5.
    EXPECT_FLOAT_EQ(Line(crawler::kJELBundle, 0), 0.5f);

    const std::string saved = host->saveScenarioText();
    // The expected text is not a copy of the input: 0.100000 comes back as 0.1, because numbers
    // are written in their short form. The closing comparison is therefore between two saves, not
    // between a save and the input.
    for (const char* key : {"  VELOCITY 0.25\n", "  TGT_VELOCITY 0.3\n", "  STEERING_ACTUAL 0.1 -0.2\n",
                            "  STEERING_COMMANDED 0.15 -0.25\n", "  JACK_HEIGHT 0.9\n",
                            "  TARGET_JACK_INDEX 1\n", "  ANGLE 0.01 -0.02\n", "  VIEWPOS 4\n",
                            "  STANDALONE 1\n", "@SUBSYSTEM Engine\n", "  ENGINE_POWER 0.125\n",
                            "  ENGINE_STATE 3\n", "@ENDSUBSYSTEM\t\t;Engine\n", "  GROUND_POS 0 0 0\n"})
        EXPECT_NE(saved.find(key), std::string::npos) << key << "\n" << saved;

    // Saved text read back and saved again is the same text.
    Start();
    ASSERT_TRUE(host->loadScenarioText(saved));
    EXPECT_EQ(host->saveScenarioText(), saved);
}

TEST_F(CrawlerVesselTest, GroundPositionKeySetsTheKnownPositionAndSurvivesASave) {
    // The stored values are in radians and differ from the landed pose. Heading 0.7 is about 40.1
    // degrees, while the vessel stands at 30 degrees (about 0.5236), so the checks after the step
    // can tell which of the two was saved.
    Crawler* ct = Load(Scenario("  GROUND_POS 0.4990000000 -1.4070000000 0.7000000000\n", -80.62, 28.58, 30));
    EXPECT_TRUE(ct->IsGroundPositionKnown());
    Step();
    // Landed: the host's position wins over the stored one and becomes the new ground position.
    const VECTOR3 pose = SurfacePose();
    // The key is written as latitude, longitude, heading, while the pose holds longitude in x and
    // latitude in y, hence the swapped order.
    const std::string expected =
        "  GROUND_POS " + orvex::FormatScenarioNumbers({pose.y, pose.x, pose.z}) + "\n";
    EXPECT_NE(host->saveScenarioText().find(expected), std::string::npos);
    EXPECT_NEAR(pose.z, 30 * RAD, 1e-9);
}

TEST_F(CrawlerVesselTest, BadScenarioValuesKeepTheirDefaultsAndTheJackIndexStaysInTheTable) {
    // The lines fail in different ways: text instead of a number, nan, an index above 2, one
    // number where two are needed, an engine state above 3, a power outside -1..1 and a missing
    // value. No good value comes before them, so what is kept is the default.
    Crawler* ct =
        Load(Scenario("  TGT_VELOCITY fast\n  VELOCITY nan\n  TARGET_JACK_INDEX 7\n"
                      "  STEERING_ACTUAL 0.5\n  @SUBSYSTEM Engine\n    ENGINE_STATE 9\n"
                      "    ENGINE_POWER 40\n    ENGINE_STATE\n  @ENDSUBSYSTEM\n"));
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(ct->GetTargetSpeed(), 0.0);
    EXPECT_EQ(ct->GetSpeed(), 0.0);
    EXPECT_EQ(ct->GetTargetJackIndex(), 0);
    EXPECT_EQ(ct->GetActualSteering(0), 0.0);
    EXPECT_EQ(ct->GetEngine()->GetState(), CrawlerEngine::OFF);
    EXPECT_EQ(ct->GetEngine()->GetPower(), 0.0);
    EXPECT_TRUE(test->logContains("bad value ignored: TARGET_JACK_INDEX 7 (TARGET_JACK_INDEX takes 0..2)"));
    EXPECT_TRUE(test->logContains("bad value ignored: TGT_VELOCITY fast"));
    Step(10);  // the kept index picks a real table entry
    // The jack starts at 0 and the table entry for index 0 lies higher, so a rise shows that the
    // entry was used.
    EXPECT_GT(ct->GetJackHeight(), 0.0);
}

TEST_F(CrawlerVesselTest, PanelBlockNoCabHasIsNotReadAsABlock) {
    Crawler* ct = Load(Scenario("  @PANEL NO_SUCH_PANEL\n  TGT_VELOCITY 0.2\n  @ENDPANEL\n"));
    // The block's lines are ordinary lines: the key inside is read, the end line goes to the host.
    EXPECT_DOUBLE_EQ(ct->GetTargetSpeed(), 0.2);
    EXPECT_TRUE(test->logContains("NO_SUCH_PANEL"));
    EXPECT_FALSE(test->logContains("Leave @PANEL block."));
    // The two lines are the @PANEL header and @ENDPANEL; the TGT_VELOCITY line between them was
    // taken by the crawler.
    EXPECT_EQ(host->unknownLines(), 2);
}

TEST_F(CrawlerVesselTest, UnknownSubsystemBlockIsSkipped) {
    // Unlike an unknown panel block, this one is swallowed up to its end line, so PRESSURE is not
    // tried as a crawler key. VELOCITY comes after the block to show that normal reading resumes
    // there.
    Crawler* ct = Load(Scenario("  @SUBSYSTEM Brakes\n    PRESSURE 7\n  @ENDSUBSYSTEM\n  VELOCITY 0.1\n"));
    EXPECT_TRUE(test->logContains("Skip block"));
    EXPECT_DOUBLE_EQ(ct->GetSpeed(), 0.1);
}

TEST_F(CrawlerVesselTest, KeysWaitForTheFirstStep) {
    Crawler* ct = Load(Scenario(""));
    // The same key combination is sent before and after the step, so the step is the one thing
    // that can explain the different result.
    EXPECT_EQ(KeyPress(OAPI_KEY_J, {OAPI_KEY_LCONTROL}), 0);
    EXPECT_EQ(ct->GetTargetJackIndex(), 0);
    Step();
    KeyPress(OAPI_KEY_J, {OAPI_KEY_LCONTROL});
    EXPECT_EQ(ct->GetTargetJackIndex(), 1);
}

TEST_F(CrawlerVesselTest, CtrlKeysActOnReleaseAndKeepTheJackIndexInTheTable) {
    Crawler* ct = Load(Scenario(""));
    Step();
    char* ks = host->keyState();
    // This writes to the host's own key state, where the high bit marks a key as held. It stays
    // set until cleared below, and would otherwise still count as Ctrl for the later presses.
    ks[OAPI_KEY_RCONTROL] = static_cast<char>(0x80);
    EXPECT_EQ(test->keyDown(OAPI_KEY_J), 0);  // press: not taken, nothing done
    EXPECT_EQ(ct->GetTargetJackIndex(), 0);
    EXPECT_EQ(test->keyUp(OAPI_KEY_J), 1);
    EXPECT_EQ(ct->GetTargetJackIndex(), 1);
    ks[OAPI_KEY_RCONTROL] = 0;
    // Three more presses from index 1 would give 4, but the index stops at 2. Four presses down
    // from there would give -2, and it stops at 0.
    for (int i = 0; i < 3; ++i) KeyPress(OAPI_KEY_J, {OAPI_KEY_LCONTROL});
    EXPECT_EQ(ct->GetTargetJackIndex(), 2);
    for (int i = 0; i < 4; ++i) KeyPress(OAPI_KEY_K, {OAPI_KEY_LCONTROL});
    EXPECT_EQ(ct->GetTargetJackIndex(), 0);
    KeyPress(OAPI_KEY_3, {OAPI_KEY_LCONTROL});
    EXPECT_TRUE(test->logContains("Toggling coordinate display mode"));
    // Shift holds every key back.
    EXPECT_EQ(KeyPress(OAPI_KEY_ADD, {OAPI_KEY_LSHIFT}), 0);
}

TEST_F(CrawlerVesselTest, KeyboardBrakeHoldsItsLineWhileTheKeyIsDown) {
    Load(Scenario(""));
    Step();
    EXPECT_EQ(test->keyDown(OAPI_KEY_B), 1);
    EXPECT_FLOAT_EQ(Line(crawler::kBrakeBundle, crawler::kKeyboardBrake), 5.0f);
    // The release must be taken as well as the press, since it is what brings the line back to 0;
    // a missed release would leave the brake on.
    EXPECT_EQ(test->keyUp(OAPI_KEY_B), 1);
    EXPECT_FLOAT_EQ(Line(crawler::kBrakeBundle, crawler::kKeyboardBrake), 0.0f);
}

TEST_F(CrawlerVesselTest, SteeringKeysAreTakenFromTheHostsKeyState) {
    Crawler* ct = Load(Scenario(""));
    // The buffer is the test's own and is passed straight to the callback, which takes a key by
    // zeroing its entry. The refused calls leave it untouched, so it can be reused without setting
    // the keys again.
    char ks[256] = {};
    ks[OAPI_KEY_NUMPAD1] = ks[OAPI_KEY_NUMPAD3] = ks[OAPI_KEY_NUMPAD2] = ks[OAPI_KEY_NUMPAD5] =
        static_cast<char>(0x80);
    ks[OAPI_KEY_NUMPAD7] = static_cast<char>(0x80);
    EXPECT_EQ(ct->clbkConsumeDirectKey(ks), 0);
    EXPECT_NE(ks[OAPI_KEY_NUMPAD1], 0);  // not before the first step
    Step();
    ks[OAPI_KEY_LSHIFT] = static_cast<char>(0x80);
    ct->clbkConsumeDirectKey(ks);
    EXPECT_NE(ks[OAPI_KEY_NUMPAD1], 0);  // nor with Shift held
    ks[OAPI_KEY_LSHIFT] = 0;
    // The return value is 0 even when keys are taken, so the cleared entries are the sign to look
    // for.
    EXPECT_EQ(ct->clbkConsumeDirectKey(ks), 0);
    for (DWORD k : {OAPI_KEY_NUMPAD1, OAPI_KEY_NUMPAD3, OAPI_KEY_NUMPAD2, OAPI_KEY_NUMPAD5})
        EXPECT_EQ(ks[k], 0) << k;
    EXPECT_NE(ks[OAPI_KEY_NUMPAD7], 0);
    EXPECT_EQ(KeyPress(OAPI_KEY_G), 1);
    EXPECT_EQ(KeyPress(OAPI_KEY_Q), 0);
}

TEST_F(CrawlerVesselTest, NumberKeysChangeTheViewOnlyInTheGenericCockpit) {
    Crawler* ct = Load(Scenario(""));
    Step();
    EXPECT_EQ(KeyPress(OAPI_KEY_3), 0);
    EXPECT_EQ(ct->GetViewPos(), 0);
    ASSERT_TRUE(ct->clbkLoadGenericCockpit());
    // Digit n selects position n - 1, so key 3 gives position 2, with the same camera and
    // visibility as row 2 of the table in the cockpit positions test.
    EXPECT_EQ(KeyPress(OAPI_KEY_3), 1);
    EXPECT_EQ(ct->GetViewPos(), 2);
    EXPECT_EQ(Cockpit()->camera.offset, _V(4.4, 4.1, -1.3));
    EXPECT_EQ(Cockpit()->camera.direction, _V(-1, 0, 0));
    EXPECT_EQ(Cockpit()->meshes[0].visibility, 19);
    EXPECT_EQ(Cockpit()->meshes[4].visibility, 19);
    ASSERT_TRUE(host->cockpit().loadVC(*HV(), 1));
    // Had the virtual cockpit accepted this key, the view would have moved to position 4 instead
    // of staying at 1.
    EXPECT_EQ(KeyPress(OAPI_KEY_5), 0);
    EXPECT_EQ(ct->GetViewPos(), 1);
}

TEST_F(CrawlerVesselTest, CockpitPositionsSetNeighboursAndCameras) {
    struct Case {
        int id;
        int neighbours[4];
        VECTOR3 offset;
        VECTOR3 direction;
        WORD exterior;
    };
    // A neighbour of -1 means there is no position to switch to on that side. The links need not
    // be empty in pairs: position 2 leads on to 4 through its last slot, and 4 leads back to 2
    // through its third.
    const Case cases[] = {
        {0, {1, 1, 2, 3}, _V(15.242, 5.0, 17.874), _V(0, 0, 1), 3},
        {1, {0, 0, 2, 3}, _V(-15.242, 5.0, -17.874), _V(0, 0, -1), 3},
        {2, {-1, -1, -1, 4}, _V(4.4, 4.1, -1.3), _V(-1, 0, 0), 19},
        {3, {-1, -1, 4, -1}, _V(21.5, 1.75, 1.0), _V(0, 0, 1), 19},
        {4, {5, 6, 2, 0}, _V(0, 4.1, 19.934), _V(0, 0, 1), 3},
        {5, {6, 4, 2, 1}, _V(0, 4.1, -19.234), _V(0, 0, -1), 3},
        {6, {4, 5, 2, 1}, _V(15.0, 5.7, -11.934), _V(0, 0, -1), 3},
    };
    Crawler* ct = Load(Scenario(""));
    Step();
    for (const Case& c : cases) {
        ASSERT_TRUE(host->cockpit().loadVC(*HV(), c.id)) << c.id;
        const auto* cp = Cockpit();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cp->neighbours[i], c.neighbours[i]) << c.id;
        EXPECT_NEAR(cp->camera.offset.x, c.offset.x, 1e-12) << c.id;
        EXPECT_NEAR(cp->camera.offset.y, c.offset.y, 1e-12) << c.id;
        EXPECT_NEAR(cp->camera.offset.z, c.offset.z, 1e-12) << c.id;
        EXPECT_EQ(cp->camera.direction, c.direction) << c.id;
        EXPECT_EQ(cp->meshes[1].visibility, c.exterior) << c.id;
        EXPECT_EQ(ct->GetViewPos(), c.id);
    }
    EXPECT_EQ(Cockpit()->camera.leanForward, _V(0, 0.2, -0.3));  // the rear cab's, kept since
    // Positions run from 0 to 6, so 7 and -1 are the nearest ids beyond either end.
    EXPECT_FALSE(ct->clbkLoadVC(7));
    EXPECT_FALSE(ct->clbkLoadVC(-1));
    VECTOR3 p{0.5, 0.5, 0};
    EXPECT_FALSE(ct->clbkVCMouseEvent(10, PANEL_MOUSE_LBDOWN, p));
    EXPECT_TRUE(test->logContains("clbkVCMouseEvent called"));
}

TEST_F(CrawlerVesselTest, SoundWavesAreRequestedAtConstruction) {
    Load(Scenario("", 0, 0, 0, "", "  SOUND TRUE\n"));
    std::vector<std::string> loads;
    std::string directory;
    for (const auto& s : host->cockpit().soundCalls()) {
        // A load the host refused is left out, so it would show up as a missing entry. The list
        // keeps call order, which means the comparison below checks slot, file name and sequence
        // together.
        if (s.call == "load" && s.accepted && s.a == 3)
            loads.push_back(std::to_string(s.slot) + " " + s.text);
        if (s.call == "directory") directory = s.text;
    }
    EXPECT_EQ(directory, "Sound\\_CustomVesselsSounds\\OrvexVessel");
    EXPECT_EQ(loads, (std::vector<std::string>{"1 CrawlerEngine.wav", "2 CrawlerEngine_startup.wav",
                                               "3 CrawlerEngine_shutdown.wav"}));
    EXPECT_GT(CT()->GetSoundID(), 0);
}

TEST_F(CrawlerVesselTest, ModuleSurfacesExistWhileTheModuleIsLoaded) {
    Load(Scenario(""));
    // Holding a reference rather than a copy is what lets the last three checks see the module
    // clear its pointers.
    const crawler::ModuleSurfaces& s = crawler::GetModuleSurfaces();
    int w = 0, h = 0;
    ASSERT_TRUE(oapiGetSurfaceSize(s.pbi, &w, &h));
    EXPECT_EQ(w, 60);
    EXPECT_EQ(h, 186);
    ASSERT_TRUE(oapiGetSurfaceSize(s.digits, &w, &h));
    EXPECT_EQ(w, 512);
    ASSERT_TRUE(oapiGetSurfaceSize(s.lights, &w, &h));
    EXPECT_EQ(h, 553);
    // This destroys the host, so nothing obtained from it may be used afterwards; the remaining
    // checks read the module's own structure.
    test.reset();  // host shutdown: ExitModule
    EXPECT_EQ(s.pbi, nullptr);
    EXPECT_EQ(s.digits, nullptr);
    EXPECT_EQ(s.lights, nullptr);
}

}  // namespace
}  // namespace crawler_test
