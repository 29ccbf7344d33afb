// What the landing HUD draws: the pitch ladder, the flight-path marker and guidance diamond, the flare
// triangles, the speedbrake scale and the runway outline.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#include "HUDRecordingSketchpad.h"
#include "OrbiterTestHost.h"
#include "gpcsw/LandingGuidance.h"
#include "gpcsw/LandingHUD.h"

namespace entry_test {
namespace {

using namespace dps::landing;

class HUDDrawTest : public orbiter_test::OrbiterTestHost {
  protected:
    HUDDrawTest() {
        hps.W = hps.H = 512;
        hps.CX = hps.CY = 256;
        hps.Scale = 12.8;
    }
    HUDPAINTSPEC hps;
};

TEST_F(HUDDrawTest, LadderAtPitchSevenDrawsTheRungsThatFitThenTheLowerOnes) {
    HUDRecordingSketchpad skp;
    HUDState s;
    s.pitch = 7;
    DrawLandingHUD(s, hps, skp);
    // 20 deg either side of the pitch fit on a 512 px HUD at 12.8 px/deg.
    for (const char* label : {"5", "10", "15", "20", "25", "-5", "-10"})
        EXPECT_TRUE(skp.HasText(label)) << label;
    for (const char* label : {"30", "-15", "0"}) EXPECT_FALSE(skp.HasText(label)) << label;
    // One font selected for the ladder and the previous one put back.
    EXPECT_EQ(skp.CountStarting("font set"), 1);
    EXPECT_EQ(skp.CountStarting("font restore"), 1);
}

TEST_F(HUDDrawTest, RungShapesBySign) {
    struct Case {
        double rung;
        int lines;  // segments and ticks
        bool label;
    } const cases[] = {{10, 4, true}, {0, 2, false}, {-10, 6, true}};
    for (const Case& c : cases) {
        HUDRecordingSketchpad skp;
        ASSERT_TRUE(DrawPitchLadderRung(skp, hps, c.rung, c.rung, 0));
        EXPECT_EQ(static_cast<int>(skp.lines.size()), c.lines) << c.rung;
        EXPECT_EQ(skp.texts.size(), c.label ? 1u : 0u) << c.rung;
        // Wings level: the rung spans 10k centred on the boresight.
        EXPECT_EQ(skp.lines.front().x0, 256 - 64) << c.rung;
        EXPECT_EQ(skp.lines.front().y0, 256) << c.rung;
    }
    // A positive rung is two solid 2k pieces at the ends.
    HUDRecordingSketchpad skp;
    DrawPitchLadderRung(skp, hps, 5, 5, 0);
    EXPECT_TRUE(skp.Has("line 192 256 218 256"));
    EXPECT_TRUE(skp.Has("line 294 256 320 256"));
    // A rung off the HUD is not drawn.
    HUDRecordingSketchpad off;
    EXPECT_FALSE(DrawPitchLadderRung(off, hps, 60, 0, 0));
    EXPECT_TRUE(off.calls.empty());
}

TEST_F(HUDDrawTest, LadderEndsWithADegenerateScale) {
    // With no scale every rung lands on the boresight and "fits": the ladder stops at +-90 deg.
    hps.Scale = 0;
    HUDRecordingSketchpad skp;
    HUDState s;
    s.pitch = 3;
    DrawLandingHUD(s, hps, skp);
    EXPECT_TRUE(skp.HasText("90"));
    EXPECT_TRUE(skp.HasText("-90"));
    EXPECT_FALSE(skp.HasText("95"));
    EXPECT_FALSE(skp.HasText("-95"));
}

TEST_F(HUDDrawTest, FlightPathMarkerByPhase) {
    HUDState s;
    s.aoa = 5;
    s.sideslip = 1;
    s.bankFadeTime_s = 1.0;
    struct Case {
        int phase;
        std::string marker;
    } const cases[] = {{ACQ, "rectangle 251 226 261 236"},
                       {HDG, "rectangle 251 226 261 236"},
                       // CY + 5 k, CX - 1 k
                       {PRFNL, "ellipse 238 315 248 325"},
                       {FNLFL, "ellipse 238 315 248 325"}};
    for (const Case& c : cases) {
        s.taemPhase = c.phase;
        HUDRecordingSketchpad skp;
        DrawLandingHUD(s, hps, skp);
        EXPECT_TRUE(skp.Has(c.marker)) << c.phase;
        EXPECT_TRUE(skp.HasText(TAEMPhaseLabel(c.phase)));
    }
    // During the bank fade the marker moves from its TAEM place toward the flight path.
    s.taemPhase = PRFNL;
    s.bankFadeTime_s = 2.0;
    HUDRecordingSketchpad skp;
    DrawLandingHUD(s, hps, skp);
    // x = 256 - 12.8 / 2, y = 231 + (320 - 231) / 2
    EXPECT_TRUE(skp.Has("ellipse 245 271 255 281"));
}

TEST_F(HUDDrawTest, DiamondAtTheEdgeBlinksAndNoneInFinalFlare) {
    HUDState s;
    s.taemPhase = HDG;
    s.bankCommand = 60;  // far off to the right: limited to the HUD's edge
    for (bool blink : {true, false}) {
        s.blink = blink;
        HUDRecordingSketchpad skp;
        DrawLandingHUD(s, hps, skp);
        EXPECT_EQ(skp.Has("move 507 " + std::to_string(231 - 128)), blink) << blink;
    }
    // Inside the HUD it is drawn whatever the blink.
    s.bankCommand = 2;
    s.blink = false;
    HUDRecordingSketchpad inside;
    DrawLandingHUD(s, hps, inside);
    EXPECT_TRUE(inside.Has("move " + std::to_string(256 + 26 - 5) + " " + std::to_string(231 - 128)));

    // Triangles in OGS and FLARE only, and neither they nor the diamond in FNLFL.
    struct Case {
        int phase;
        int moves;  // diamond 1, speedbrake scale and pointers 3
        int lines;
    } const cases[] = {{OGS, 4, 0}, {FNLFL, 3, 0}};
    s.pitch = 0;
    s.flareGammaCommand = -10;
    int ogsLines = 0;
    for (const Case& c : cases) {
        s.taemPhase = c.phase;
        HUDRecordingSketchpad skp;
        DrawLandingHUD(s, hps, skp);
        EXPECT_EQ(skp.CountStarting("move"), c.moves) << c.phase;
        if (c.phase == OGS) ogsLines = static_cast<int>(skp.lines.size());
        if (c.phase == FNLFL) {
            EXPECT_EQ(static_cast<int>(skp.lines.size()), ogsLines - 6);
        }
    }
}

TEST_F(HUDDrawTest, DiamondAtNinetyDegreesBankStaysFinite) {
    HUDState s;
    s.taemPhase = HDG;
    s.bank = 90;
    HUDRecordingSketchpad skp;
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    DrawLandingHUD(s, hps, skp);
    fedisableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    EXPECT_EQ(skp.CountStarting("move"), 4);
}

TEST_F(HUDDrawTest, SpeedbrakePointers) {
    HUDState s;
    s.speedbrakePosition = 0.5;
    s.speedbrakeCommand = 0.999;
    HUDRecordingSketchpad skp;
    DrawLandingHUD(s, hps, skp);
    EXPECT_TRUE(skp.Has("move 281 427"));  // CX + 25, H - 85
    EXPECT_TRUE(skp.Has("lineto 276 422"));
    EXPECT_TRUE(skp.Has("move 305 427"));  // 49.95 truncated
    EXPECT_TRUE(skp.Has("lineto 300 432"));
    for (int i = 0; i <= 50; i += 10)
        EXPECT_TRUE(skp.Has("line " + std::to_string(256 + i) + " 432 " + std::to_string(256 + i) + " 422"));
}

TEST_F(HUDDrawTest, RunwayOutlineAheadIsDrawnAndBehindTheEyeIsNot) {
    HUDRecordingSketchpad ahead;
    // A runway 3 km long starting 2 km ahead, 300 m below the eye, wings level.
    DrawRunwayOutline(ahead, hps, _V(0, -300, 2000), _V(0, -300, 5000), _V(0, 0, 0), 0, 0);
    ASSERT_EQ(ahead.lines.size(), 4u);
    for (const auto& l : ahead.lines) {
        EXPECT_GT(l.y0, 256);  // below the horizon
        EXPECT_GT(l.y1, 256);
    }

    // Wholly behind: nothing, not a mirrored picture.
    HUDRecordingSketchpad behind;
    DrawRunwayOutline(behind, hps, _V(0, -300, -2000), _V(0, -300, -5000), _V(0, 0, 0), 0, 0);
    EXPECT_TRUE(behind.lines.empty());

    // On the runway: the part ahead is drawn, cut at the eye, every point below the horizon.
    HUDRecordingSketchpad onIt;
    DrawRunwayOutline(onIt, hps, _V(0, -5, -500), _V(0, -5, 4000), _V(0, 0, 0), 0, 0);
    EXPECT_EQ(onIt.lines.size(), 3u);  // the far end and both edges; the near end is behind
    for (const auto& l : onIt.lines) {
        EXPECT_GE(l.y0, 256);
        EXPECT_GE(l.y1, 256);
    }
}

}  // namespace
}  // namespace entry_test
