// The orbiter's meshes: order, offsets, visibility, the mission's docking-system choices and the
// once-per-vessel set-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "AtlantisGeometry.h"
#include "PropulsionFixture.h"
#include "mission/Mission.h"

namespace orbiter_test {
namespace {

// Checks which meshes the vessel hands to the host, in what order, at which offset and in which
// views they show. Each test writes a mission file, loads a scenario that names it and calls
// AddOrbiterVisual, then looks meshes up through the vessel's stored indices and compares them
// with the host's list. The first visual builds everything; later calls only move what depends on
// the offset, until ClearMeshes or a restart. Two tests also follow the orbiter's name into the
// wing name and onto the wing texture.
constexpr WORD kEverywhere = MESHVIS_EXTERNAL | MESHVIS_VC | MESHVIS_EXTPASS;

class MeshesTest : public PropulsionFixture {
  protected:
    //! The orbiter with a mission of its own: missions are kept for the whole process by name.
    Atlantis* LoadMission(const std::string& missionKeys, const std::string& moreLines = "") {
        // The counter is static so that it runs on across tests. Starting again at 1 would reuse a
        // name, and the mission kept under it would hide the newly written keys.
        static int missions = 0;
        const std::string name = "GEOMETRY_" + std::to_string(++missions);
        WriteRunFile("Missions/Orvex/" + name + ".cfg", missionKeys);
        return LoadWith(false, "MISSION " + name + "\n" + moreLines);
    }
    const orvex::host::cockpit::MeshEntry& Mesh(UINT idx) {
        const auto* m = Cockpit().mesh(idx);
        EXPECT_NE(m, nullptr) << idx;
        // A missing mesh fails the expectation but yields an empty entry, so the caller's next
        // field access does not go through a null pointer. It is static because the function
        // returns a reference.
        static const orvex::host::cockpit::MeshEntry none;
        return m ? *m : none;
    }
    std::string TemplateName(UINT idx) { return oapiMeshName(Mesh(idx).tmpl); }
};

// A panel that counts how often the vessel defines its cockpit part.
class CountingPanel : public vc::BasicPanel<Atlantis> {
  public:
    // The panel keeps references to the caller's counter and index, so both must outlive the
    // vessel's use of the panel.
    CountingPanel(Atlantis* sts, int& defined, UINT& vcMesh)
        : vc::BasicPanel<Atlantis>(sts, "COUNTER"), defined_(defined), vcMesh_(vcMesh) {}
    void DefineVC() override { ++defined_; }
    void DefineVCAnimations(UINT vcMeshIndex) override { vcMesh_ = vcMeshIndex; }

  private:
    int& defined_;
    UINT& vcMesh_;
};

TEST_F(MeshesTest, TheVisualAddsEachMeshInOrderAtItsOffsetWithItsVisibility) {
    ASSERT_NE(LoadMission("UseODS = TRUE\nODSZPos = 7.5\n"), nullptr);
    EXPECT_EQ(Cockpit().meshes.size(), 0u);  // the load clears whatever the host added
    // The offset differs on each axis, so a swapped or dropped component can't go unnoticed.
    const VECTOR3 ofs{0.5, -1.0, 2.0};
    sts->AddOrbiterVisual(ofs);
    const Atlantis::MeshIndices& m = sts->GetMeshIndices();

    struct Row {
        UINT idx;
        const char* tmpl;
        VECTOR3 offset;
        WORD visibility;
    } const rows[] = {
        {m.cockpit, "Orvex/Cockpit", ofs, MESHVIS_EXTERNAL},
        {m.orbiter, "Orvex/Orbiter", ofs, kEverywhere},
        {m.entry, "Orvex/Orvex_entry", {0, 0, 0}, MESHVIS_EXTERNAL},  // host default, never offset
        {m.vc, "Orvex/VC", ofs, MESHVIS_VC},
        {m.kuBand, "Orvex/Ku_band_DA", ofs, kEverywhere},
        {m.extAL, "Orvex/ExtAL", ofs + _V(0, 0.85, 7.5), kEverywhere},
        {m.ods, "Orvex/ODS", ofs + _V(0, 0.85, 7.5), kEverywhere},
        {m.midDeck, "Orvex/MidDeck", ofs, MESHVIS_NEVER},
        {m.chute, "Orvex/parachute", ofs + CHUTE_POS, MESHVIS_NEVER},
    };
    // The position in the table is also the expected index, so moving a row or adding a mesh in
    // between breaks the rows after it.
    for (UINT i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.tmpl);
        EXPECT_EQ(r.idx, i);  // the host numbers meshes in the order they were added
        EXPECT_EQ(TemplateName(r.idx), r.tmpl);
        EXPECT_EQ(Mesh(r.idx).offset, r.offset);
        EXPECT_EQ(Mesh(r.idx).visibility, r.visibility);
    }
    // No cargo was named in the scenario, so its index stays at the marker value and the host's
    // list holds just the rows above.
    EXPECT_EQ(m.cargo, Atlantis::NO_MESH);
    EXPECT_EQ(Cockpit().meshes.size(), std::size(rows));
    EXPECT_EQ(sts->GetOrbiterCoGOffset(), ofs);
    EXPECT_TRUE(sts->HasODS());

    // Cockpit, camera, docking and HUD geometry go with the orbiter offset.
    ASSERT_TRUE(Cockpit().hud.has_value());
    EXPECT_EQ(Cockpit().hud->nmesh, m.vc);
    EXPECT_EQ(Cockpit().hud->ngroup, 60u);
    EXPECT_DOUBLE_EQ(Cockpit().hud->size, 0.176558);
    EXPECT_EQ(Cockpit().hud->hudcnt, ofs + _V(-0.671257, 2.523535, 14.969));
    EXPECT_EQ(Cockpit().camera.offset, ofs + _V(-0.67, 2.55, 14.4));
    ASSERT_TRUE(Cockpit().dock.set);
    // The port follows both the orbiter offset and the mission's ODSZPos: z is 2 + 7.5 = 9.5 and y
    // is -1 + 2.3729 = 1.3729.
    EXPECT_EQ(Cockpit().dock.pos, ofs + _V(0, 2.3729, 7.5));
    EXPECT_EQ(Cockpit().dock.dir, _V(0, 1, 0));
    EXPECT_EQ(Cockpit().dock.rot, _V(0, 0, -1));
    EXPECT_TRUE(Logged("OFSET REENTRY SET"));
    EXPECT_TRUE(Logged("REENTRY MESH ADDED"));
}

TEST_F(MeshesTest, ALaterConfigurationMovesOnlyTheOffsetAndHUDAndAddsNothing) {
    ASSERT_NE(LoadMission(""), nullptr);
    int defined = 0;
    // The odd start value shows that DefineVCAnimations really passed an index, as the cockpit
    // mesh has a small one.
    UINT vcMesh = 12345;
    // The panel has to join before the first visual, since cockpit parts are defined there and not
    // on later calls.
    sts->GetPanelGroup(Atlantis::PG_O6).AddPanel(std::make_unique<CountingPanel>(sts, defined, vcMesh));
    sts->AddOrbiterVisual(_V(0, 0, 0));
    const std::size_t meshes = Cockpit().meshes.size();
    const VECTOR3 camera = Cockpit().camera.offset;
    EXPECT_EQ(defined, 1);
    EXPECT_EQ(vcMesh, sts->GetMeshIndices().vc);

    sts->AddOrbiterVisual(_V(0, 0, 3));
    EXPECT_EQ(Cockpit().meshes.size(), meshes);
    EXPECT_EQ(defined, 1);
    EXPECT_EQ(Cockpit().camera.offset, camera);
    // Only the new offset counts, so z is 14.969 + 3 = 17.969, while the camera checked above
    // stays where the first call put it.
    EXPECT_EQ(sts->GetVCHUDSpec().hudcnt, _V(-0.671257, 2.523535, 14.969 + 3));
    EXPECT_EQ(sts->GetOrbiterCoGOffset(), _V(0, 0, 3));
}

TEST_F(MeshesTest, TheMissionDecidesWhichDockingMeshesShow) {
    struct Case {
        const char* keys;
        WORD airlock, ods;
        const char* logged;
    } const cases[] = {
        {"", MESHVIS_NEVER, MESHVIS_NEVER, "Hiding ExtAL"},
        {"UseExtAL = TRUE\n", kEverywhere, MESHVIS_NEVER, "Showing ExtAL"},
        {"UseODS = TRUE\n", kEverywhere, kEverywhere, "Showing ExtAL"},
        {"UseODS = TRUE\nUseExtAL = TRUE\n", kEverywhere, kEverywhere, "Showing ExtAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case needs a fresh vessel, because a visual that is already built would not add its
        // meshes again.
        Restart();
        ASSERT_NE(LoadMission(c.keys), nullptr);
        sts->AddOrbiterVisual(_V(0, 0, 0));
        const Atlantis::MeshIndices& m = sts->GetMeshIndices();
        // Both meshes are part of the vessel whatever the mission carries.
        ASSERT_NE(m.extAL, Atlantis::NO_MESH);
        ASSERT_NE(m.ods, Atlantis::NO_MESH);
        // The docking system brings the airlock with it: UseODS alone shows both meshes, while
        // UseExtAL alone shows only the airlock.
        EXPECT_EQ(Mesh(m.extAL).visibility, c.airlock);
        EXPECT_EQ(Mesh(m.ods).visibility, c.ods);
        EXPECT_TRUE(Logged(c.logged));
    }
}

TEST_F(MeshesTest, VisibilityOperationsSwitchTheirMeshAndLog) {
    ASSERT_NE(LoadMission(""), nullptr);
    // The load's configuration hid the airlock once; without meshes there is nothing to switch or log.
    const auto hidings = [this] { return std::count(Log().begin(), Log().end(), "Hiding ExtAL"); };
    // The count is compared with its own earlier value because the load has already written this
    // line.
    const auto before = hidings();
    sts->HideExtAL();
    EXPECT_EQ(hidings(), before);
    sts->AddOrbiterVisual(_V(0, 0, 0));
    const Atlantis::MeshIndices& m = sts->GetMeshIndices();
    sts->ShowExtAL();
    EXPECT_EQ(Mesh(m.extAL).visibility, kEverywhere);
    EXPECT_TRUE(Logged("Showing ExtAL"));
    sts->ShowODS();
    EXPECT_EQ(Mesh(m.ods).visibility, kEverywhere);
    sts->HideODS();
    EXPECT_EQ(Mesh(m.ods).visibility, MESHVIS_NEVER);
    sts->ShowMidDeck();
    // The mid-deck shows in the cockpit view only, unlike the airlock and docking system, which
    // also show from outside.
    EXPECT_EQ(Mesh(m.midDeck).visibility, MESHVIS_VC);
    sts->HideMidDeck();
    EXPECT_EQ(Mesh(m.midDeck).visibility, MESHVIS_NEVER);
}

TEST_F(MeshesTest, TheKUBandAntennaMeshOnlyWithTheAntenna) {
    ASSERT_NE(LoadMission("UseKUBand = FALSE\n"), nullptr);
    sts->AddOrbiterVisual(_V(0, 0, 0));
    // Without the antenna no mesh is loaded at all, which differs from the airlock and docking
    // system, whose meshes are loaded and hidden.
    EXPECT_EQ(sts->GetMeshIndices().kuBand, Atlantis::NO_MESH);
    for (const auto& mesh : Cockpit().meshes)
        EXPECT_NE(std::string(oapiMeshName(mesh.tmpl)), "Orvex/Ku_band_DA");
}

TEST_F(MeshesTest, TheCargoMeshSitsAtItsOffsetInExternalAndCockpitViews) {
    ASSERT_NE(LoadMission("", "CARGO_STATIC_MESH Payloads/Box\nCARGO_STATIC_OFS 0 1 -2\n"), nullptr);
    sts->AddOrbiterVisual(_V(0, 0.5, 0));
    const UINT cargo = sts->GetMeshIndices().cargo;
    ASSERT_NE(cargo, Atlantis::NO_MESH);
    EXPECT_EQ(cargo, Cockpit().meshes.size() - 1);  // the last mesh added
    EXPECT_EQ(TemplateName(cargo), "Payloads/Box");
    // The scenario's offset is added to the orbiter's: y is 0.5 + 1 = 1.5 and z stays at -2.
    EXPECT_EQ(Mesh(cargo).offset, _V(0, 1.5, -2));
    EXPECT_EQ(Mesh(cargo).visibility, kEverywhere);
}

TEST_F(MeshesTest, WingPaintingTakesTheMissionsOrbiterName) {
    // A name of 300 letters is longer than the wing name may be. The expected result is cut to
    // WING_NAME_LENGTH, and it replaces the scenario's "Atlantis" because painting is on.
    const std::string longName(300, 'D');
    ASSERT_NE(LoadMission("EnableWingPainting = TRUE\nOrbiter = " + longName + "\n", "WING_NAME Atlantis\n"),
              nullptr);
    sts->AddOrbiterVisual(_V(0, 0, 0));
    EXPECT_EQ(sts->GetWingName(), std::string(Atlantis::WING_NAME_LENGTH, 'D'));

    Restart();
    ASSERT_NE(LoadMission("Orbiter = Discovery\n", "WING_NAME Endeavour\n"), nullptr);
    sts->AddOrbiterVisual(_V(0, 0, 0));
    EXPECT_EQ(sts->GetWingName(), "Endeavour");  // painting off: the scenario's name stays
}

TEST_F(MeshesTest, WingPaintingLettersTheNameOntoTheWingTextureThreeTimes) {
    // Lit pixels of the orbiter's texture 2 within a box around a point.
    auto litAround = [this](int cx, int cy) {
        SURFHANDLE wing = oapiGetTextureHandle(sts->GetMeshTemplate(sts->GetMeshIndices().orbiter), 2);
        // A missing texture gives -1, which fails both the check for more than 0 and the check for
        // exactly 0, so it can't pass as an unpainted wing.
        if (wing == nullptr) return -1;
        const auto& px = wing->pixels();
        int lit = 0;
        // The box reaches 300 pixels each way and is clipped to the texture: around y = 290 it
        // would start at -10 and starts at 0 instead.
        for (int y = std::max(cy - 300, 0); y < std::min(cy + 300, px.height()); ++y)
            for (int x = std::max(cx - 300, 0); x < std::min(cx + 300, px.width()); ++x) lit += px.pixel(x, y) != 0;
        return lit;
    };
    struct Copy {
        int x, y;
    } const copies[] = {{570, 290}, {1795, 493}, {1405, 493}};
    ASSERT_NE(LoadMission("EnableWingPainting = TRUE\nOrbiter = Discovery\n"), nullptr);
    sts->AddOrbiterVisual(_V(0, 0, 0));
    for (const Copy& c : copies) EXPECT_GT(litAround(c.x, c.y), 0) << c.x << "," << c.y;
    // Without painting the texture stays as it was modelled.
    Restart();
    // The same orbiter name is loaded without the painting key, so the key alone accounts for the
    // difference in pixels.
    ASSERT_NE(LoadMission("Orbiter = Discovery\n"), nullptr);
    sts->AddOrbiterVisual(_V(0, 0, 0));
    for (const Copy& c : copies) EXPECT_EQ(litAround(c.x, c.y), 0) << c.x << "," << c.y;
}

TEST_F(MeshesTest, ClearingForgetsEveryMeshSoTheNextVisualBuildsAfresh) {
    ASSERT_NE(LoadMission("UseODS = TRUE\n"), nullptr);
    sts->AddOrbiterVisual(_V(0, 0, 0));
    const std::size_t meshes = Cockpit().meshes.size();
    sts->ClearMeshes();
    // Both sides must be emptied: the host's list and the vessel's indices. An index left behind
    // would point at nothing, or at a different mesh after the rebuild.
    EXPECT_EQ(Cockpit().meshes.size(), 0u);
    EXPECT_EQ(sts->GetMeshIndices().extAL, Atlantis::NO_MESH);
    sts->AddOrbiterVisual(_V(0, 0, 0));
    EXPECT_EQ(Cockpit().meshes.size(), meshes);
    // Visibility must be applied again to the new meshes, as the mission's choice was first set on
    // ones that no longer exist.
    EXPECT_EQ(Mesh(sts->GetMeshIndices().ods).visibility, kEverywhere);
}

}  // namespace
}  // namespace orbiter_test
