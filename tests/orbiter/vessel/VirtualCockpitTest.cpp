// The orbiter's cockpit positions: caption, eye point, neighbours (with and without the docking system
// and the arm), view range, HUD and mid deck for each; refused positions; the display units' MFDs at
// the commander seat; the payload-bay camera animations; the generic cockpit.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "OrbiterFixture.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "panels/MDU.h"

namespace orbiter_test {
namespace {

using Neighbours = std::array<int, 4>;  // left, right, top, bottom

// Moves the crew through the virtual cockpit and checks the view that the orbiter sets up in the
// host. A test loads an orbiter with LoadMission, picks a position with LoadVC, and then reads the
// outcome from the host's cockpit object: camera, neighbours, HUD and redraw queue. The orbiter
// itself is asked for what it remembers, such as its position and mesh visibility. Expected eye
// points are given relative to the orbiter's centre-of-gravity offset, which has to be added
// before comparing. Tables hold the values for each position, once without and once with the
// docking system and arm.
class VirtualCockpitTest : public OrbiterFixture {
  protected:
    Atlantis* LoadMission(const std::string& missionKeys) { return sts = LoadWithMission(missionKeys); }
    // Looks the vessel up on every call, so the reference is right after a Restart too. An
    // Atlantis must be loaded first, as the result is dereferenced unchecked.
    orvex::host::HostVessel& HV() { return *host->vesselByName("Atlantis"); }
    orvex::host::cockpit::VesselCockpit& VC() { return *HV().cockpit; }
    bool LoadVC(int position) { return host->cockpit().loadVC(HV(), position); }
    //! The text of the position caption.
    std::string Caption() {
        // Annotations without text are passed over; the first one with text is taken as the
        // caption. With none, the result is empty and the comparison fails.
        for (const auto& a : host->cockpit().annotations())
            if (!a->text.empty()) return a->text;
        return {};
    }
    // Copied into an array so that all four can be compared, and printed, as one value.
    Neighbours CurrentNeighbours() {
        return {VC().neighbours[0], VC().neighbours[1], VC().neighbours[2], VC().neighbours[3]};
    }

    // Belongs to the latest LoadMission; after a Restart it must not be used until the mission is
    // loaded again.
    Atlantis* sts = nullptr;
};

// A neighbour of -1 means that there is no way to go in that direction. Angles are in degrees here
// and are multiplied by RAD when compared.
struct PositionRow {
    int position;
    const char* caption;
    VECTOR3 eye;
    Neighbours plain, withODSAndArm;
    std::array<double, 4> range_deg;  // left, right, up, down
};

// The two neighbour columns differ where a way leads to equipment. At the commander seat "up" goes
// to bay camera 13 on a plain orbiter and to the docking camera 12 on an equipped one. For the bay
// cameras 13 to 16 "up" is -1 without the arm and 18 with it. A view range of zero means that the
// head cannot turn.
const PositionRow kPositions[] = {
    {0, "Commander seat", {-0.671257, 2.629396, 14.1}, {10, 1, 13, 2}, {10, 1, 12, 2}, {144, 144, 100, 50}},
    {1, "Pilot seat", {0.671257, 2.629396, 14.1}, {0, 7, 16, 3}, {0, 7, 12, 3}, {144, 144, 100, 75}},
    {2, "MS2/FE seat", {0, 2.629396, 13.25}, {10, 3, 0, 13}, {10, 3, 0, 12}, {144, 144, 72, 72}},
    {3, "MS seat", {0.7, 2.75, 13.25}, {2, 7, 1, 13}, {2, 7, 1, 12}, {144, 144, 72, 72}},
    {7, "Starboard workstation", {0.6, 2.95, 13.0}, {1, 8, 16, 11}, {1, 8, 12, 11}, {144, 144, 72, 72}},
    {8, "Aft pilot station", {0.4, 3.15, 12.7}, {7, 9, 16, 11}, {7, 9, 12, 11}, {144, 144, 95, 72}},
    {9, "RMS work station", {-0.4, 3.15, 12.7}, {8, 10, 13, 11}, {8, 10, 12, 11}, {144, 144, 72, 72}},
    {10, "Port workstation", {-0.6, 2.95, 13.0}, {9, 0, 13, 100}, {9, 0, 12, 100}, {144, 144, 72, 72}},
    {11, "Aft Workstation", {0, 2.95, 13.2}, {7, 10, 9, 2}, {7, 10, 9, 2}, {144, 144, 72, 72}},
    {12, "ODS centerline camera", {0, 1.2, 7.5}, {-1, -1, 13, 8}, {-1, -1, 13, 8}, {0, 0, 0, 0}},
    {13, "Payload bay A camera", {-2.02, 1.95, 11.72}, {16, 14, -1, 9}, {16, 14, 18, 12}, {0, 0, 0, 0}},
    {14, "Payload bay B camera", {-2.43, 2.02, -6.25}, {13, 15, -1, 9}, {13, 15, 18, 12}, {0, 0, 0, 0}},
    {15, "Payload bay C camera", {2.43, 2.02, -6.25}, {14, 16, -1, 8}, {14, 16, 18, 12}, {0, 0, 0, 0}},
    {16, "Payload bay D camera", {2.02, 1.95, 11.72}, {15, 13, -1, 8}, {15, 13, 18, 12}, {0, 0, 0, 0}},
    {100, "Mid Deck", {-1.44, 0, 13.353}, {-1, -1, 10, 200}, {-1, -1, 10, 200}, {144, 144, 72, 72}},
    {200, "External Airlock", {0, 0.95, 9.25}, {-1, -1, 100, -1}, {-1, -1, 100, 12}, {144, 144, 72, 72}},
};

TEST_F(VirtualCockpitTest, EachPositionHasItsCaptionEyePointNeighboursAndViewRange) {
    for (const bool equipped : {false, true}) {
        SCOPED_TRACE(equipped ? "docking system and arm" : "no docking system, no arm");
        Restart();
        // ODSZPos is given in both missions, as the docking camera's eye point in the table has
        // the same z of 7.5.
        ASSERT_NE(LoadMission(equipped ? "UseODS = TRUE\nUseRMS = TRUE\nODSZPos = 7.5\n" : "ODSZPos = 7.5\n"),
                  nullptr);
        // Read again for each mission, since the offset belongs to the orbiter just loaded.
        const VECTOR3 offset = sts->GetOrbiterCoGOffset();
        for (const PositionRow& row : kPositions) {
            SCOPED_TRACE(row.caption);
            ASSERT_TRUE(LoadVC(row.position));
            EXPECT_EQ(sts->GetVCPosition(), row.position);
            EXPECT_EQ(Caption(), row.caption);
            const VECTOR3 eye = offset + row.eye;
            EXPECT_NEAR(dist(VC().camera.offset, eye), 0.0, 1e-9);
            EXPECT_EQ(CurrentNeighbours(), equipped ? row.withODSAndArm : row.plain);
            EXPECT_NEAR(VC().camera.rotLeft, row.range_deg[0] * RAD, 1e-12);
            EXPECT_NEAR(VC().camera.rotRight, row.range_deg[1] * RAD, 1e-12);
            EXPECT_NEAR(VC().camera.rotUp, row.range_deg[2] * RAD, 1e-12);
            EXPECT_NEAR(VC().camera.rotDown, row.range_deg[3] * RAD, 1e-12);
            EXPECT_EQ(VC().camera.clipRadius, 0.0);
            EXPECT_EQ(VC().camera.polar, 0.0);
            // Positions 100 and 200 are neither camera nor crew: they have no HUD, yet the cabin
            // meshes stay visible as they do for the crew.
            const bool camera = row.position >= 12 && row.position <= 18;
            const bool crew = row.position <= 11 && !camera;
            EXPECT_EQ(VC().hud.has_value(), crew);
            const Atlantis::MeshIndices& m = sts->GetMeshIndices();
            EXPECT_EQ(sts->GetMeshVisibilityMode(m.midDeck), camera ? MESHVIS_NEVER : MESHVIS_VC);
            EXPECT_EQ(sts->GetMeshVisibilityMode(m.vc), camera ? MESHVIS_NEVER : MESHVIS_VC);
        }
        // The arm's two cameras only with the arm.
        for (int armCamera : {17, 18}) {
            // Positions 17 and 18 are not in the table because loading them fails without the arm.
            // The camera state is still set: no view range and a hidden mid deck, while the
            // cockpit mesh keeps its visibility from outside.
            SCOPED_TRACE(armCamera);
            EXPECT_EQ(LoadVC(armCamera), equipped);
            EXPECT_EQ(sts->GetVCPosition(), armCamera);  // remembered either way
            EXPECT_EQ(VC().camera.rotLeft, 0.0);
            EXPECT_EQ(sts->GetMeshVisibilityMode(sts->GetMeshIndices().midDeck), MESHVIS_NEVER);
            EXPECT_EQ(sts->GetMeshVisibilityMode(sts->GetMeshIndices().cockpit),
                      MESHVIS_EXTERNAL | MESHVIS_VC | MESHVIS_EXTPASS);
        }
    }
}

TEST_F(VirtualCockpitTest, TheSeatsAndAftStationsLeanTheirOwnWay) {
    // A shift of the head with the two angles it turns by, in degrees.
    struct Lean {
        VECTOR3 pos;
        double phi_deg, theta_deg;
    };
    struct Row {
        int position;
        Lean forward, left, right;
    } const rows[] = {
        {0, {{0, 0, 0.3}, 0, 0}, {{-0.3, 0, 0}, 75, -5}, {{0.3, 0, 0}, -20, -27}},
        {1, {{0, 0, 0.3}, 0, 0}, {{-0.3, 0, 0}, 20, -27}, {{0.2, -0.1, 0.25}, -90, -72}},
        {8, {{0, 0, -0.1}, 0, 90}, {{0.4, 0, 0}, 0, 0}, {{-0.4, 0, 0}, 0, 0}},
        {9, {{0, 0, -0.1}, 0, 90}, {{0.4, 0, 0}, 0, 0}, {{0, -0.3, 0.15}, 0, 0}},
    };
    ASSERT_NE(LoadMission(""), nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.position);
        ASSERT_TRUE(LoadVC(r.position));
        // A reference to the live camera, so the three leans must be compared before the next
        // position is loaded.
        const auto& k = VC().camera;
        auto expectLean = [](const VECTOR3& pos, double phi, double theta, const Lean& want) {
            EXPECT_NEAR(dist(pos, want.pos), 0.0, 1e-9);
            EXPECT_NEAR(phi, want.phi_deg * RAD, 1e-12);
            EXPECT_NEAR(theta, want.theta_deg * RAD, 1e-12);
        };
        expectLean(k.leanForward, k.leanForwardPhi, k.leanForwardTht, r.forward);
        expectLean(k.leanLeft, k.leanLeftPhi, k.leanLeftTht, r.left);
        expectLean(k.leanRight, k.leanRightPhi, k.leanRightTht, r.right);
        // A camera position takes the lean movement away.
        ASSERT_TRUE(LoadVC(13));
        EXPECT_EQ(VC().camera.leanLeft, _V(0, 0, 0));
        EXPECT_EQ(VC().camera.leanForwardTht, 0.0);
    }
}

TEST_F(VirtualCockpitTest, TheSeatsGiveTheHUDItsCentre) {
    ASSERT_NE(LoadMission(""), nullptr);
    const VECTOR3 offset = sts->GetOrbiterCoGOffset();
    // The pilot comes first and the commander second, so the second check fails if the HUD centre
    // is not set anew. The two centres mirror each other in x, 0.655 to either side.
    ASSERT_TRUE(LoadVC(1));
    ASSERT_TRUE(VC().hud.has_value());
    EXPECT_NEAR(dist(VC().hud->hudcnt, offset + _V(0.655, 2.568, 14.614)), 0.0, 1e-9);
    EXPECT_EQ(VC().hud->nmesh, sts->GetMeshIndices().vc);
    ASSERT_TRUE(LoadVC(0));
    EXPECT_NEAR(dist(VC().hud->hudcnt, offset + _V(-0.655, 2.568, 14.614)), 0.0, 1e-9);
}

TEST_F(VirtualCockpitTest, ARefusedPositionIsRememberedButSetsNoView) {
    ASSERT_NE(LoadMission(""), nullptr);
    for (int position : {-1, 4, 5, 6, 19, 99, 101, 199, 201}) {
        SCOPED_TRACE(position);
        // Position 10 is loaded anew each time because it has a HUD and four neighbours (9, 0, 13,
        // 100). Only then do the empty values below show that the refused position cleared them.
        ASSERT_TRUE(LoadVC(10));
        EXPECT_FALSE(LoadVC(position));
        EXPECT_EQ(sts->GetVCPosition(), position);
        EXPECT_EQ(CurrentNeighbours(), (Neighbours{-1, -1, -1, -1}));
        EXPECT_FALSE(VC().hud.has_value());
        EXPECT_EQ(VC().camera.polar, 0.0);
    }
}

TEST_F(VirtualCockpitTest, AtTheCommanderSeatTheUnitsGetMFDsInIdOrderAndAnMFDModeRedrawsItsUnit) {
    ASSERT_NE(LoadMission(""), nullptr);
    // Holds the units made here until the end of the test, so the orbiter's pointers to them stay
    // valid through the checks.
    std::vector<std::unique_ptr<vc::MDU>> made;
    // Only ids that the orbiter has no unit for are filled in; the loop after it confirms that
    // every id then has one.
    for (unsigned short id = 0; id < Atlantis::MDU_COUNT; ++id)
        if (sts->GetMDU(id) == nullptr)
            made.push_back(std::make_unique<vc::MDU>(sts, "MDU" + std::to_string(id), id));
    for (unsigned short id = 0; id < Atlantis::MDU_COUNT; ++id) ASSERT_NE(sts->GetMDU(id), nullptr) << id;
    ASSERT_TRUE(LoadVC(0));
    // MFD numbers are handed out in the order of the ids, passing over units 7 and 10, which get
    // -1. From unit 8 on, the MFD number is therefore one less than the id.
    const int expected[Atlantis::MDU_COUNT] = {0, 1, 2, 3, 4, 5, 6, -1, 7, 8, -1};
    for (unsigned short id = 0; id < Atlantis::MDU_COUNT; ++id)
        EXPECT_EQ(sts->GetMDU(id)->GetMFD(), expected[id]) << id;
    // Loading the seat may have queued redraws of its own; emptied so that just the mode change
    // shows.
    VC().redrawQueue.clear();
    // MFD 7 sits on unit 8, so the redraw must go by the unit and not by the MFD number.
    sts->clbkMFDMode(7, 1);
    EXPECT_EQ(VC().redrawQueue, std::vector<int>{9});  // display unit 8, plus 1
}

TEST_F(VirtualCockpitTest, ThePayloadBayCamerasShowTheirPanAndTilt) {
    ASSERT_NE(LoadMission(""), nullptr);
    ASSERT_TRUE(LoadVC(13));
    const Atlantis::AnimationIds& ids = sts->GetAnimationIds();
    // Angles from -170 to 170 degrees are mapped to an animation state from 0 to 1: a pan of 0
    // gives 170 / 340 = 0.5, the middle of the travel.
    for (int c = 0; c < Atlantis::PLBD_CAMERAS; ++c) {
        EXPECT_DOUBLE_EQ(sts->GetAnimation(ids.cameraPan[static_cast<std::size_t>(c)]),
                         (sts->GetPLBCameraPan(c) + 170.0) / 340.0);
        EXPECT_DOUBLE_EQ(sts->GetAnimation(ids.cameraTilt[static_cast<std::size_t>(c)]),
                         (sts->GetPLBCameraTilt(c) + 170.0) / 340.0);
    }
    // Camera A looks along its pan and tilt: pan 0, tilt 0 is aft along the bay.
    EXPECT_NEAR(dist(VC().camera.direction, _V(0, 0, -1)), 0.0, 1e-12);
}

TEST_F(VirtualCockpitTest, AnOrbiterWithoutTheFocusLeavesTheFocusViewAloneAtItsCameraPosition) {
    host->loadScenarioText(
        "BEGIN_VESSELS\nAtlantis:OrvexVessel\nEND\nDiscovery:OrvexVessel\nEND\nEND_VESSELS\n");
    orvex::host::HostVessel* discovery = host->vesselByName("Discovery");
    ASSERT_NE(discovery, nullptr);
    ASSERT_EQ(host->focus(), &HV());
    // Discovery is put at a camera position first, and Atlantis takes its seat afterwards, so the
    // view in use is the commander's.
    ASSERT_TRUE(host->cockpit().loadVC(*discovery, 13));
    ASSERT_TRUE(LoadVC(0));
    VC().camera.polar = 0.3;  // the crew looks up from the commander's seat
    // Discovery steps too. If it set the view for its camera without having the focus, the 0.3
    // would be overwritten within these steps.
    test->step(3);
    EXPECT_EQ(VC().camera.polar, 0.3);
}

TEST_F(VirtualCockpitTest, GainingTheFocusTakesAwayTheHostMFDModeTheCockpitReplaces) {
    ASSERT_NE(LoadMission(""), nullptr);
    // Emptied first, so that mode 5 can only come from the callbacks below.
    host->cockpit().disabledMfdModes().clear();
    // Losing the focus must not disable the mode; only the call with true may add it.
    sts->clbkFocusChanged(false, nullptr, nullptr);
    EXPECT_EQ(host->cockpit().disabledMfdModes().count(5), 0u);
    sts->clbkFocusChanged(true, sts->GetHandle(), nullptr);
    EXPECT_EQ(host->cockpit().disabledMfdModes().count(5), 1u);
}

TEST_F(VirtualCockpitTest, TheGenericCockpitLooksAheadFromTheForwardWindows) {
    ASSERT_NE(LoadMission(""), nullptr);
    ASSERT_TRUE(sts->clbkLoadGenericCockpit());
    // Close to the commander's eye point, but 0.3 further forward, and again relative to the
    // centre-of-gravity offset.
    EXPECT_NEAR(dist(VC().camera.offset, sts->GetOrbiterCoGOffset() + _V(-0.67, 2.55, 14.4)), 0.0, 1e-12);
    EXPECT_EQ(VC().camera.direction, _V(0, 0, 1));
}

}  // namespace
}  // namespace orbiter_test
