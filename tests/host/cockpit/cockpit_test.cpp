/*
 * Drives the host's cockpit with a probe vessel that writes the callbacks it gets into a list of
 * strings, and checks that list against the host's own records and pixels. Input goes in through
 * the oapi functions, the vessel's methods, CockpitHost or a script; the effect comes back as an
 * event, a changed record or a painted surface. The fixture only loads the scenario, so a test
 * that needs the visual, the cockpit position or its areas has to run a frame first. Two tests do
 * without the fixture: one goes through the command-line runner, the other needs two vessels in
 * one host.
 */
#include <gtest/gtest.h>
#include <orvex/host.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "probe_vessel.h"
#include "runner/runner.h"
#include "testing/test_host.h"

namespace {

namespace fs = std::filesystem;
using orvex::host::HostVessel;
using orvex::host::ModuleExports;
using orvex::host::cockpit::Canvas;
using orvex::host::cockpit::CockpitHost;
using orvex::host::cockpit::VesselCockpit;
using orvex::testing::scenarioWith;
using orvex::testing::TestHost;

// Loads one probe vessel, P1, afresh for each test, so the event list starts empty and counts in
// one test don't depend on another.
class Cockpit : public ::testing::Test {
  protected:
    Cockpit() {
        // The name ties three things together: the scenario asks for class Probe, the class text
        // below names module CockpitProbe, and that is looked up here. Both registrations must
        // therefore come before the load.
        t.host().registerLinkedModule("CockpitProbe",
                                      ModuleExports{probe::init, probe::exit, probe::create, probe::destroy});
        t.addClass("Probe", "Module = CockpitProbe\n");
        // An ASSERT can't be used in a constructor, so a failed load is recorded as a non-fatal
        // failure.
        EXPECT_TRUE(t.load(scenarioWith({{"P1", "Probe"}})));
        p = t.vesselAs<probe::ProbeVessel>("P1");
        vc = t.host().vesselByName("P1")->cockpit;
    }
    CockpitHost& cockpit() { return t.host().cockpit(); }
    // Matches the whole string, so an expected event must be spelt exactly as the probe writes it,
    // for instance with two decimals for a mouse position.
    bool saw(const std::string& e) const {
        return std::find(p->events.begin(), p->events.end(), e) != p->events.end();
    }
    // Counts since the load, as the fixture doesn't clear the list; tests compare running totals,
    // not the events of the last frame.
    int count(const std::string& e) const {
        return static_cast<int>(std::count(p->events.begin(), p->events.end(), e));
    }
    // Converts the canvas pixel to a COLORREF so that it compares with RGB(). The two differ in
    // byte order: red is 0xff0000 in a canvas but 0x0000ff as a COLORREF. The area must be
    // registered.
    COLORREF areaPixel(int area, int x, int y) {
        return orvex::host::cockpit::pixelToColour(vc->area(area)->surface->pixels().pixel(x, y));
    }

    TestHost t;
    // Borrowed pointers to objects of the host in t; they are good only while P1 exists.
    probe::ProbeVessel* p = nullptr;
    VesselCockpit* vc = nullptr;
};

TEST_F(Cockpit, FirstFrameCreatesTheVisualLoadsTheCockpitAndDrawsQueuedAreas) {
    ASSERT_NE(p, nullptr);
    // The load alone calls none of the recorded callbacks. The visual, the cockpit position and
    // the first drawing follow in that order in the first frame.
    EXPECT_TRUE(p->events.empty());
    t.step();
    EXPECT_EQ(p->events, (std::vector<std::string>{"visual 1", "loadvc 0", "redraw 1 4"}));
    ASSERT_NE(vc->area(probe::kScreenArea), nullptr);
    // The vessel draws straight on the area's own surface, not on a copy, so its size and pixels
    // can be read from either side.
    EXPECT_EQ(p->lastRedrawSurface, vc->area(probe::kScreenArea)->surface.get());
    int w = 0, h = 0;
    ASSERT_TRUE(oapiGetSurfaceSize(p->lastRedrawSurface, &w, &h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    // An event "redraw 1 4" gives the area and then the redraw reason. The probe paints a block in
    // the top left corner, so (0, 0) is red while (20, 10) keeps the black background.
    EXPECT_EQ(areaPixel(probe::kScreenArea, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(areaPixel(probe::kScreenArea, 20, 10), RGB(0, 0, 0));
    oapiDestroySurface(p->lastRedrawSurface);  // the host's own surfaces cannot be destroyed by a module
    EXPECT_TRUE(oapiGetSurfaceSize(p->lastRedrawSurface, &w, &h));
    t.step();
    EXPECT_EQ(count("redraw 1 4"), 1);  // drawn on request only
}

TEST_F(Cockpit, TriggeredRedrawsAreDeliveredOnceWithTheBackgroundRestored) {
    t.step();
    // Stale content in the area; the background map mode restores the texture's pixels first.
    HDC dc = oapiGetDC(vc->area(probe::kScreenArea)->surface.get());
    // This point lies outside the block the probe paints, so the vessel's own redraw can't hide
    // the stale pixel; it goes black again only if the background is restored.
    SetPixel(dc, 30, 20, RGB(1, 2, 3));
    oapiReleaseDC(vc->area(probe::kScreenArea)->surface.get(), dc);
    p->screenColour = RGB(0, 0, 255);
    oapiVCTriggerRedrawArea(-1, probe::kScreenArea);
    oapiVCTriggerRedrawArea(-1, probe::kScreenArea);
    oapiVCTriggerRedrawArea(-1, probe::kNeverArea);  // registered without redraws
    oapiVCTriggerRedrawArea(-1, 77);                 // not registered: harmless
    t.step();
    // One redraw from the first frame plus one for the two triggers above, which are merged
    // because they fall in the same frame.
    EXPECT_EQ(count("redraw 1 4"), 2);
    EXPECT_FALSE(saw("redraw 3 0"));
    EXPECT_EQ(areaPixel(probe::kScreenArea, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(areaPixel(probe::kScreenArea, 30, 20), RGB(0, 0, 0));
}

TEST_F(Cockpit, AreasRedrawnEveryFrameFollowTheirLatestRegistration) {
    t.step();
    // Registered as every-frame areas after the cockpit's first frames: a new one and one that was
    // drawn on request.
    oapiVCRegisterArea(5, PANEL_REDRAW_ALWAYS, PANEL_MOUSE_IGNORE);
    // Area 5 gets its first redraw here and two more in the steps below, three in all; area 1
    // becomes an every-frame area after this step and so reaches two.
    t.step();
    oapiVCRegisterArea(probe::kScreenArea, RECT{0, 0, 8, 8}, PANEL_REDRAW_ALWAYS, PANEL_MOUSE_IGNORE,
                       PANEL_MAP_NONE, nullptr);
    t.step(2);
    EXPECT_EQ(count("redraw 5 1"), 3);
    EXPECT_EQ(count("redraw 1 1"), 2);
    // Registered again on request only, or never: no more frames of their own.
    oapiVCRegisterArea(5, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE);
    oapiVCRegisterArea(probe::kScreenArea, PANEL_REDRAW_NEVER, PANEL_MOUSE_IGNORE);
    t.step(2);
    EXPECT_EQ(count("redraw 5 1"), 3);
    EXPECT_EQ(count("redraw 1 1"), 2);
    oapiVCRegisterArea(5, PANEL_REDRAW_ALWAYS, PANEL_MOUSE_IGNORE);
    t.step();
    EXPECT_EQ(count("redraw 5 1"), 4);
    // A position loaded afresh has only the areas it registers.
    HostVessel* hv = t.host().vesselByName("P1");
    // The reload drops area 5 and lets the vessel register its own areas again. Area 1 is then
    // drawn on request once more, as "redraw 1 4", so its count of every-frame redraws stays at
    // two.
    ASSERT_TRUE(cockpit().loadVC(*hv, 0));
    t.step(2);
    EXPECT_EQ(count("redraw 5 1"), 4);
    EXPECT_EQ(count("redraw 1 1"), 2);
}

TEST_F(Cockpit, MouseEventsCarryTheirBitsAndTheNormalisedPoint) {
    t.step();
    EXPECT_TRUE(t.click("P1", probe::kScreenArea, PANEL_MOUSE_LBDOWN, 0.25, 0.75));
    // The event lists area, mouse bit, x and y. The bits seen in these tests are 1 for button
    // down, 4 for button up and 16 for held.
    EXPECT_TRUE(saw("mouse 1 1 0.25 0.75"));
    // Both ends of the 0 to 1 range belong to the area; 1.5 and -0.01 below do not.
    EXPECT_TRUE(t.click("P1", probe::kScreenArea, PANEL_MOUSE_LBUP, 1.0, 0.0));
    EXPECT_TRUE(saw("mouse 1 4 1.00 0.00"));
    const std::size_t before = p->events.size();
    EXPECT_FALSE(
        t.click("P1", probe::kMouseArea, PANEL_MOUSE_LBUP, 0.5, 0.5));  // area takes button-down only
    EXPECT_FALSE(t.click("P1", 99, PANEL_MOUSE_LBDOWN, 0.5, 0.5));      // no such area
    EXPECT_FALSE(t.click("P1", probe::kScreenArea, PANEL_MOUSE_LBDOWN, 1.5, 0.5));  // outside the area
    EXPECT_FALSE(t.click("P1", probe::kScreenArea, PANEL_MOUSE_LBDOWN, 0.5, -0.01));
    // A refused click must leave no trace in the vessel, whatever the reason for the refusal.
    EXPECT_EQ(p->events.size(), before);
    ASSERT_NE(vc->area(probe::kScreenArea), nullptr);
    EXPECT_TRUE(vc->area(probe::kScreenArea)->quadrilateral);
    EXPECT_EQ(vc->area(probe::kScreenArea)->corners[3], _V(1, 0, 0));
}

TEST_F(Cockpit, AHeldButtonSendsHeldEventsEveryFrameUntilReleased) {
    t.step();
    HostVessel* hv = t.host().vesselByName("P1");
    // The button-down event is sent within this call, before any further frame; the held events
    // and the release need frames to run.
    ASSERT_TRUE(cockpit().mouseHold(*hv, probe::kScreenArea, 0.5, 0.5, 0.1));
    EXPECT_TRUE(saw("mouse 1 1 0.50 0.50"));
    // Runs for twice the hold time so that the release falls inside the run.
    t.runFor(0.2);
    const int held = count("mouse 1 16 0.50 0.50");
    // Five held events in 0.1 s would be one each 0.02 s; the bounds leave one frame of room on
    // either side for where the hold starts and ends.
    EXPECT_GE(held, 4);
    EXPECT_LE(held, 6);
    EXPECT_EQ(count("mouse 1 4 0.50 0.50"), 1);
    t.step(3);
    EXPECT_EQ(count("mouse 1 16 0.50 0.50"), held);
    // The timed release has already let go of the button, so there is nothing left to release.
    EXPECT_FALSE(cockpit().mouseRelease(*hv));
}

TEST_F(Cockpit, CockpitPositionsMoveToNeighboursAndRefusedOnesClearTheAreas) {
    t.step();
    HostVessel* hv = t.host().vesselByName("P1");
    // The handle is kept across the switch on purpose: asking for a drawing context on a surface
    // that has gone must give null.
    SURFHANDLE old = vc->area(probe::kScreenArea)->surface.get();
    // The second argument is a direction, not a position number, which is why the same call fails
    // further down.
    EXPECT_TRUE(cockpit().switchVC(*hv, 1));  // right of position 0 is 1
    EXPECT_EQ(oapiGetDC(old), nullptr);       // the old position's surfaces are gone
    EXPECT_TRUE(saw("loadvc 1"));
    EXPECT_EQ(vc->vcPosition, 1);
    EXPECT_EQ(vc->area(probe::kScreenArea), nullptr);
    EXPECT_NE(vc->area(probe::kMouseArea), nullptr);
    EXPECT_FALSE(cockpit().switchVC(*hv, 1));  // nothing right of 1
    EXPECT_FALSE(cockpit().loadVC(*hv, 5));
    // A refused position doesn't fall back to the previous one: its areas are gone and no cockpit
    // is loaded, so a caller has to load a valid position next.
    EXPECT_FALSE(vc->vcLoaded);
    EXPECT_TRUE(vc->areas.empty());
    EXPECT_FALSE(saw("generic"));  // only a refused position 0 falls back to the generic cockpit
}

TEST_F(Cockpit, MeshesAreNamedPlaceholdersAndTexturesExistByNumber) {
    EXPECT_TRUE(t.logContains("Mesh \"Probe/Body\" not found"));
    MESHHANDLE body = p->GetMeshTemplate(0);
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(oapiMeshName(body), "Probe/Body");
    // Templates are shared, so two names that differ only in case give the same handle.
    EXPECT_EQ(oapiLoadMeshGlobal("probe/body"), body);  // one template per name, any case or separator
    EXPECT_EQ(oapiMeshMaterialCount(body), 0u);
    EXPECT_EQ(oapiMeshMaterial(body, 0), nullptr);
    EXPECT_EQ(oapiGetTextureHandle(body, 0), nullptr);
    // The placeholder has no real textures, yet a number above 0 gives a handle, and the same one
    // on each request, so modules can compare and keep it.
    SURFHANDLE tex2 = oapiGetTextureHandle(body, 2);
    ASSERT_NE(tex2, nullptr);
    EXPECT_EQ(oapiGetTextureHandle(body, 2), tex2);
    EXPECT_EQ(oapiGetTextureHandle(nullptr, 2), nullptr);

    const VECTOR3 ofs = _V(1, 2, 3);
    EXPECT_EQ(p->AddMesh("Probe/Arm", &ofs), 1u);
    // Inserting at index 4 when only 0 and 1 are in use leaves holes at 2 and 3. The count is the
    // highest index plus one, here 5, not the number of meshes.
    EXPECT_EQ(p->InsertMesh("Probe/Cargo", 4), 4u);
    EXPECT_EQ(p->GetMeshCount(), 5u);
    EXPECT_EQ(p->GetMeshTemplate(2), nullptr);  // a hole
    EXPECT_FALSE(p->SetMeshVisibilityMode(3, MESHVIS_VC));
    EXPECT_TRUE(p->SetMeshVisibilityMode(1, MESHVIS_EXTERNAL | MESHVIS_VC | MESHVIS_EXTPASS));
    // The flags are kept as one bit mask: 1 + 4 + 16 = 21.
    EXPECT_EQ(p->GetMeshVisibilityMode(1), 21);
    EXPECT_EQ(p->GetMeshVisibilityMode(0), MESHVIS_EXTERNAL);  // the host default
    VECTOR3 got;
    ASSERT_TRUE(p->GetMeshOffset(1, got));
    EXPECT_EQ(got, ofs);
    // The other meshes keep their indices; index 1 becomes a hole and so gets no device mesh when
    // the visual is made below.
    EXPECT_TRUE(p->DelMesh(1));
    EXPECT_FALSE(p->DelMesh(1));

    t.step();  // the visual: one device mesh per mesh index
    ASSERT_NE(p->visual, nullptr);
    DEVMESHHANDLE dm = p->GetDevMesh(p->visual, 0);
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(p->GetDevMesh(p->visual, 1), nullptr);
    EXPECT_EQ(p->GetDevMesh(nullptr, 0), nullptr);
    MATERIAL m;
    // A placeholder has no materials, so there is none to set, whereas mesh properties and
    // textures are accepted.
    EXPECT_FALSE(oapiSetMaterial(dm, 0, &m));
    EXPECT_TRUE(oapiSetMeshProperty(dm, MESHPROPERTY_MODULATEMATALPHA, 1));
    SURFHANDLE burnt = oapiLoadTexture("Orvex/ETburntex.dds");
    EXPECT_TRUE(oapiSetTexture(dm, 1, burnt));
    EXPECT_FALSE(oapiSetTexture(nullptr, 1, burnt));
    // Names are stored with forward slashes, whichever separator the module used.
    EXPECT_STREQ(oapiTextureName(oapiRegisterParticleTexture("Orvex\\GOX_stream")), "Orvex/GOX_stream");
    p->ClearMeshes();
    EXPECT_EQ(p->GetMeshCount(), 0u);
}

TEST_F(Cockpit, AnimationsThroughTheVesselMovePointListsAtOnce) {
    // Static because the host holds pointers to these and writes the moved points back into them,
    // and the fixture's host outlives the test body.
    static VECTOR3 vents[2] = {_V(0, 10, 0), _V(0, 10, 1)};
    static MGROUP_ROTATE swing(LOCALVERTEXLIST, MAKEGROUPARRAY(vents), 2, _V(0, 0, 0), _V(0, 0, -1),
                               float(PI05));
    const UINT a = p->CreateAnimation(0.0);
    ASSERT_NE(p->AddAnimationComponent(a, 0, 1, &swing), nullptr);
    EXPECT_EQ(p->AddAnimationComponent(a + 5, 0, 1, &swing), nullptr);
    EXPECT_TRUE(
        t.logContains("(P1) AddAnimationComponent(" + std::to_string(a + 5) + "): unknown animation"));
    EXPECT_TRUE(p->SetAnimation(a, 1.0));
    EXPECT_NEAR(vents[0].x, 10.0, 1e-5);  // about -z: y goes to +x (the angle is single precision)
    EXPECT_NEAR(vents[0].y, 0.0, 1e-5);
    EXPECT_DOUBLE_EQ(p->GetAnimation(a), 1.0);
    EXPECT_EQ(vc->animations.get(a), 1.0);
    EXPECT_FALSE(p->SetAnimation(a + 5, 1.0));
    EXPECT_EQ(p->GetAnimation(a + 5), -1.0);
    // Deleting the animation puts the points back as modelled, which the next line sees as y = 10
    // again.
    EXPECT_TRUE(p->DelAnimation(a));
    EXPECT_NEAR(vents[0].y, 10.0, 1e-5);
    EXPECT_FALSE(p->DelAnimation(a));
}

TEST_F(Cockpit, LightsExhaustsAndStreamsAreKeptAsData) {
    COLOUR4 white{1, 1, 1, 0}, none{0, 0, 0, 0};
    LightEmitter* spot = p->AddSpotLight(_V(1, 2, 3), _V(0, 0, 1), 450, 0.001, 0, 0.00005, 4.5 * RAD,
                                         10 * RAD, white, none, none);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->GetType(), LightEmitter::LT_SPOT);
    // The returned pointer is the host's own light, so changes made through it show in vc->lights
    // without another call.
    spot->Activate(false);
    spot->SetDirection(_V(1, 0, 0));
    ASSERT_EQ(vc->lights.size(), 1u);
    EXPECT_FALSE(vc->lights[0]->IsActive());
    EXPECT_EQ(vc->lights[0]->GetDirection(), _V(1, 0, 0));
    EXPECT_NEAR(static_cast<SpotLight*>(vc->lights[0].get())->penumbra, 10 * RAD, 1e-12);
    EXPECT_TRUE(p->DelLightEmitter(spot));
    EXPECT_FALSE(p->DelLightEmitter(spot));

    static VECTOR3 pos = _V(0, 90, 0), col = _V(1, 0, 0);
    static BEACONLIGHTSPEC beacon;
    beacon.pos = &pos;
    beacon.col = &col;
    beacon.active = true;
    p->AddBeacon(&beacon);
    // The same record added twice is held once, since a beacon is known by the address of its
    // record.
    p->AddBeacon(&beacon);
    EXPECT_EQ(vc->beacons.size(), 1u);
    beacon.active = false;  // the host reads the module's record
    EXPECT_FALSE(vc->beacons[0]->active);
    EXPECT_TRUE(p->DelBeacon(&beacon));

    // The stream keeps a pointer to this local and reads its present value: 0.25 when added, 0.75
    // after the assignment. The stream must therefore be deleted before the test body ends, as
    // must the exhaust that uses glow.
    double level = 0.25;
    PARTICLESTREAMSPEC gox;
    gox.srcsize = 0.8;
    gox.levelmap = PARTICLESTREAMSPEC::LVL_PSQRT;
    gox.tex = oapiRegisterParticleTexture("Orvex\\GOX_stream");
    PSTREAM_HANDLE s = p->AddParticleStream(&gox, _V(0, 1, 0), _V(0, 0, 1), &level);
    ASSERT_NE(s, nullptr);
    level = 0.75;
    ASSERT_EQ(vc->streams.size(), 1u);
    EXPECT_EQ(*vc->streams[0]->levelRef, 0.75);
    EXPECT_EQ(vc->streams[0]->spec.srcsize, 0.8);
    // A stream without a level to read, or without a thruster, is refused with null.
    EXPECT_EQ(p->AddParticleStream(&gox, _V(0, 0, 0), _V(0, 0, 1), nullptr), nullptr);
    EXPECT_EQ(p->AddExhaustStream(nullptr, &gox), nullptr);
    // Streams made by AddParticleStream are removed by the same call as exhaust streams.
    EXPECT_TRUE(p->DelExhaustStream(s));
    EXPECT_FALSE(p->DelExhaustStream(s));

    double glow = 1.0;
    EXHAUSTSPEC es;
    es.level = &glow;
    es.lsize = 0;
    es.wsize = 1.5;
    const UINT e = p->AddExhaust(&es);
    ASSERT_NE(vc->exhaust(e), nullptr);
    EXPECT_EQ(vc->exhaust(e)->spec.wsize, 1.5);
    // The cast picks the thruster overload. Failure is the largest UINT here, because 0 can be a
    // valid index.
    EXPECT_EQ(p->AddExhaust(static_cast<THRUSTER_HANDLE>(nullptr), 1.0, 1.0), static_cast<UINT>(-1));
    EXPECT_TRUE(p->DelExhaust(e));
    EXPECT_FALSE(p->DelExhaust(e));

    // Exhausts and exhaust streams of a thruster follow its level.
    THRUSTER_HANDLE th = p->CreateThruster(_V(0, 0, -5), _V(0, 0, 1), 0.0, nullptr, 250, 100, 101400);
    ASSERT_NE(th, nullptr);
    const UINT flame = p->AddExhaust(th, 16, 2, oapiRegisterExhaustTexture("Exhaust2"));
    PSTREAM_HANDLE plume = p->AddExhaustStream(th, _V(0, 0, -8), &gox);
    // The level is set after the flame and the plume were attached, so 0.4 in both shows that they
    // read the thruster and not a value taken at creation.
    p->SetThrusterLevel(th, 0.4);
    EXPECT_DOUBLE_EQ(vc->level(*vc->exhaust(flame)), 0.4);
    ASSERT_EQ(vc->streams.size(), 1u);
    EXPECT_EQ(vc->streams[0].get(), plume);
    EXPECT_DOUBLE_EQ(vc->level(*vc->streams[0]), 0.4);
    // The position was passed as a temporary, so this reads a copy that the host keeps.
    EXPECT_EQ(*vc->streams[0]->pos, _V(0, 0, -8));
}

TEST_F(Cockpit, MfdModesKeysLabelsAndButtons) {
    t.step();
    EXTMFDSPEC spec;
    spec.nmesh = 0;
    spec.ngroup = 14;
    spec.flag = MFD_SHOWMODELABELS;
    spec.nbt1 = 5;
    spec.bt_yofs = 42;
    spec.bt_ydist = 36;
    EXPECT_EQ(oapiGetMFDMode(0), MFD_NONE);  // not registered yet
    oapiRegisterMFD(0, &spec);
    // Registering switches the MFD on in mode 1 and tells the vessel, as the "mfdmode" event with
    // MFD number and mode shows.
    EXPECT_EQ(oapiGetMFDMode(0), 1);
    EXPECT_TRUE(saw("mfdmode 0 1"));
    EXPECT_STREQ(oapiMFDButtonLabel(0, 0), "REF");
    EXPECT_EQ(oapiMFDButtonLabel(0, 5), nullptr);
    EXPECT_TRUE(oapiProcessMFDButton(0, 1, PANEL_MOUSE_LBDOWN));
    EXPECT_FALSE(oapiProcessMFDButton(0, 7, PANEL_MOUSE_LBDOWN));
    // A press is recorded as button:event. Button 7 was refused and so leaves no entry.
    EXPECT_EQ(cockpit().mfd(0)->buttonPresses, (std::vector<std::string>{"1:1"}));

    EXPECT_TRUE(oapiSendMFDKey(0, 60));  // next page
    EXPECT_STREQ(oapiMFDButtonLabel(0, 0), "HYP");
    EXPECT_TRUE(oapiSendMFDKey(0, 1));  // off
    EXPECT_EQ(oapiGetMFDMode(0), MFD_NONE);
    EXPECT_TRUE(saw("mfdmode 0 0"));
    EXPECT_EQ(oapiMFDButtonLabel(0, 0), nullptr);
    EXPECT_FALSE(oapiSendMFDKey(0, 59));  // no mode selection while off
    EXPECT_TRUE(oapiSendMFDKey(0, 1));    // on again, in its last mode
    EXPECT_EQ(oapiGetMFDMode(0), 1);
    // The MFD is in mode 1, so the next one would be 2; with that disabled the selection lands on
    // 3.
    oapiDisableMFDMode(2);
    EXPECT_TRUE(oapiSendMFDKey(0, 59));  // mode selection skips the disabled mode
    EXPECT_EQ(oapiGetMFDMode(0), 3);

    // MFD numbers outside the valid range get the same answers as an MFD that is off, instead of
    // an error.
    EXPECT_EQ(oapiGetMFDMode(MAXMFD), MFD_NONE);
    EXPECT_FALSE(oapiSendMFDKey(-1, 1));
    EXPECT_EQ(oapiMFDButtonLabel(5, 0), nullptr);

    // A mode of the host's list with its own picture, as a display unit provides one.
    cockpit().registerMfdMode({64, "Display unit", {{"UP", "DN"}}, [](HDC dc, int w, int h, int) {
                                   HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
                                   RECT r{0, 0, w, h};
                                   FillRect(dc, &r, red);
                                   DeleteObject(red);
                               }});
    // Opening a mode doesn't register the MFD, so this call has no effect and must be repeated
    // after oapiRegisterMFD.
    oapiOpenMFD(64, 1);
    EXPECT_EQ(oapiGetMFDMode(1), MFD_NONE);  // MFD 1 is not registered
    oapiRegisterMFD(1, &spec);
    oapiOpenMFD(64, 1);
    EXPECT_EQ(oapiGetMFDMode(1), 64);
    EXPECT_TRUE(saw("mfdmode 1 64"));
    EXPECT_STREQ(oapiMFDButtonLabel(1, 1), "DN");
    auto unit = cockpit().paintMFD(1);
    ASSERT_TRUE(unit);
    // Canvas pixels read as 0xRRGGBB, so this is the red brush, sampled at the middle of the
    // picture.
    EXPECT_EQ(unit->pixel(128, 128), 0xff0000u);

    const fs::path png = t.runDir() / "mfd0.png";
    ASSERT_TRUE(cockpit().snapshot("mfd:0", png.string()));
    auto shot = Canvas::fromPngFile(png.string());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 256);
    EXPECT_EQ(shot->pixel(1, 100), 0x00ff00u);  // the mode's frame
    EXPECT_FALSE(cockpit().snapshot("mfd:7", (t.runDir() / "none.png").string()));
}

TEST_F(Cockpit, HudSnapshotIsAPngOfWhatTheVesselDrew) {
    t.step();
    const fs::path png = t.runDir() / "hud.png";
    // The snapshot itself makes the vessel draw its HUD on a 512 by 512 canvas, so the centre is
    // at 256.
    ASSERT_TRUE(cockpit().snapshot("hud", png.string()));
    EXPECT_TRUE(saw("hud 2"));
    EXPECT_EQ(p->lastHud.W, 512);
    EXPECT_EQ(p->lastHud.CX, 256);
    EXPECT_DOUBLE_EQ(p->lastHud.Scale, cockpit().settings.hudScale_px_deg);
    auto shot = Canvas::fromPngFile(png.string());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 512);
    EXPECT_EQ(shot->height(), 512);
    EXPECT_EQ(shot->pixel(256, 256), 0x00ff00u);  // the boresight cross, in the default green
    EXPECT_EQ(shot->pixel(266, 256), 0x00ff00u);
    // The point (230, 230) lies inside the box whose edge is hit here at x = 216; its black pixel
    // shows that the box was drawn as an outline.
    EXPECT_EQ(shot->pixel(216, 230), 0x00ff00u);  // the box's left edge
    EXPECT_EQ(shot->pixel(230, 230), 0x000000u);  // no fill
    EXPECT_EQ(shot->pixel(500, 500), 0x000000u);
    // An area that isn't registered and a target that isn't known both give false.
    EXPECT_FALSE(cockpit().snapshot("vc:99", (t.runDir() / "x.png").string()));
    EXPECT_FALSE(cockpit().snapshot("nonsense", (t.runDir() / "x.png").string()));
}

TEST_F(Cockpit, AnnotationsAndCameraSettingsAreKept) {
    NOTEHANDLE n = oapiCreateAnnotation(true, 1.0, _V(1, 1, 0));
    oapiAnnotationSetPos(n, 0.4, 0.05, 0.6, 0.15);
    oapiAnnotationSetText(n, "Commander seat");
    ASSERT_EQ(cockpit().annotations().size(), 1u);
    EXPECT_EQ(cockpit().annotations()[0]->text, "Commander seat");
    EXPECT_EQ(cockpit().annotations()[0]->x2, 0.6);
    EXPECT_TRUE(oapiDelAnnotation(n));
    EXPECT_FALSE(oapiDelAnnotation(n));
    // The handle is stale after the deletion; setting text through it must be harmless.
    oapiAnnotationSetText(n, "ignored");

    VECTOR3 off;
    p->GetCameraOffset(off);
    EXPECT_EQ(off, _V(0, 1, 2));
    p->SetCameraDefaultDirection(_V(0, 0, 2), PI);
    p->SetCameraRotationRange(1, 2, 3, 4);
    p->SetCameraMovement(_V(0, 0, 0.3), 0, 0, _V(-0.3, 0, 0), 75 * RAD, -5 * RAD, _V(0.3, 0, 0), 0, 0);
    p->SetClipRadius(0.1);
    // The direction is stored as a unit vector: (0, 0, 2) became (0, 0, 1).
    EXPECT_EQ(vc->camera.direction, _V(0, 0, 1));
    EXPECT_EQ(vc->camera.tilt, PI);
    EXPECT_EQ(vc->camera.rotDown, 4);
    EXPECT_EQ(vc->camera.leanLeft, _V(-0.3, 0, 0));
    EXPECT_EQ(vc->camera.clipRadius, 0.1);
    oapiCameraSetCockpitDir(0.2, 0.1);
    EXPECT_EQ(vc->camera.polar, 0.2);
    EXPECT_TRUE(oapiCameraInternal());
    // Shifting the vessel's definitions carries the camera along: (0, 1, 2) plus (0, 0, 1) gives
    // (0, 1, 3).
    vc->shiftDefinitions(_V(0, 0, 1));
    p->GetCameraOffset(off);
    EXPECT_EQ(off, _V(0, 1, 3));
}

TEST(CockpitRunner, SnapshotOptionWritesPngsOfTheCockpit) {
    // The process id keeps test runs at the same time out of each other's directories.
    const fs::path dir = fs::temp_directory_path() / ("orvex-cockpit-runner-" + std::to_string(::getpid()));
    fs::create_directories(dir / "out" / "Config" / "Vessels");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the runner reads it. The class file lies under the directory given with --out.
    std::ofstream(dir / "out" / "Config" / "Vessels" / "Probe.cfg") << "Module = CockpitProbe\n";
    std::ofstream(dir / "probe.scn") << scenarioWith({{"P1", "Probe"}});
    std::string error;
    bool help = false;
    // A snapshot is given as time:target:file. The target can hold a colon itself, so
    // "0.1:vc:1:shots/vc1.png" means area 1 at 0.1 s, and the file path is taken relative to the
    // --out directory.
    auto o = orvex::runner::parseArguments(
        {"run", (dir / "probe.scn").string(), "--for", "0.2", "--out", (dir / "out").string(), "--snapshot",
         "0.1:vc:1:shots/vc1.png", "--snapshot", "0.1:hud:shots/hud.png", "--quiet"},
        error, help);
    ASSERT_TRUE(o) << error;
    std::ostringstream out, err;
    EXPECT_EQ(orvex::runner::run(*o, out, err, false), orvex::runner::kOk) << err.str();
    auto vcShot = Canvas::fromPngFile((dir / "out" / "shots" / "vc1.png").string());
    ASSERT_TRUE(vcShot) << err.str();
    EXPECT_EQ(vcShot->width(), 64);
    EXPECT_EQ(vcShot->height(), 32);
    // The probe's red block is 16 by 8 pixels from the corner, so (15, 7) is its last pixel and
    // (16, 8) is already background.
    EXPECT_EQ(vcShot->pixel(0, 0), 0xff0000u);
    EXPECT_EQ(vcShot->pixel(15, 7), 0xff0000u);
    EXPECT_EQ(vcShot->pixel(16, 8), 0x000000u);
    auto hud = Canvas::fromPngFile((dir / "out" / "shots" / "hud.png").string());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->pixel(256, 256), 0x00ff00u);
    fs::remove_all(dir);
}

}  // namespace

namespace {

TEST_F(Cockpit, ScriptsLoadPositionsHoldButtonsAndClickAreas) {
    // The first wait lets frames run so that the cockpit is there. Position 0 is loaded again
    // after the refused 7, since the clicks need its area 1, and the last wait outlasts the 0.1 s
    // hold so that the release arrives too.
    ASSERT_TRUE(t.runScript(R"(
        wait(0.04)
        assert(vc_load(1) == true)
        assert(vc_load(7) == false)
        assert(vc_load(0) == true)
        assert(vc_click(1, 0.5, 0.5) == true)
        assert(vc_click(42, 0.5, 0.5) == false)
        assert(vc_hold(1, 0.1, 0.2, 0.1) == true)
        wait(0.2)
        assert(dialog_press(101, 1003) == false)
    )")) << t.scriptError();
    // The vessel is asked even for a position it refuses, so the event is there although vc_load
    // gave false.
    EXPECT_TRUE(saw("loadvc 7"));
    EXPECT_TRUE(saw("mouse 1 1 0.50 0.50"));
    EXPECT_TRUE(saw("mouse 1 16 0.10 0.20"));
    EXPECT_TRUE(saw("mouse 1 4 0.10 0.20"));
}

}  // namespace

namespace {

// Both vessels are of the same class and get a visual, but only the focus vessel has its cockpit
// loaded and takes clicks.
TEST(CockpitFocus, TheCockpitFollowsTheFocusVessel) {
    TestHost t;
    t.host().registerLinkedModule("CockpitProbe",
                                  ModuleExports{probe::init, probe::exit, probe::create, probe::destroy});
    t.addClass("Probe", "Module = CockpitProbe\n");
    ASSERT_TRUE(t.load(scenarioWith({{"P1", "Probe"}, {"P2", "Probe"}})));
    auto* p1 = t.vesselAs<probe::ProbeVessel>("P1");
    auto* p2 = t.vesselAs<probe::ProbeVessel>("P2");
    t.step();
    EXPECT_EQ(std::count(p1->events.begin(), p1->events.end(), "loadvc 0"), 1);
    EXPECT_EQ(std::count(p2->events.begin(), p2->events.end(), "loadvc 0"), 0);
    EXPECT_EQ(std::count(p2->events.begin(), p2->events.end(), "visual 1"), 1);  // every vessel has a visual
    // The test runs a frame after the change of focus before it expects P2's cockpit, and from
    // then on P1's areas no longer answer.
    t.host().setFocus(t.host().vesselByName("P2"));
    t.step();
    EXPECT_EQ(std::count(p2->events.begin(), p2->events.end(), "loadvc 0"), 1);
    EXPECT_EQ(t.host().cockpit().cockpitVessel(), t.host().vesselByName("P2"));
    EXPECT_FALSE(t.click("P1", probe::kScreenArea, PANEL_MOUSE_LBDOWN, 0.5, 0.5));  // not in its cockpit
    EXPECT_TRUE(t.click("P2", probe::kScreenArea, PANEL_MOUSE_LBDOWN, 0.5, 0.5));
}

}  // namespace
