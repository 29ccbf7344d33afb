// A display unit's page painted into a caller's device context: glyphs from the module's sheet, lines
// and ellipses with their pens, blinking, and the page rebuilt from the display processor each time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "MDUFixture.h"
#include "dps/IDP.h"
#include "gpcsw/SimpleGPCSoftware.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"

namespace orbiter_test {
namespace {

//! Flight software active in every major mode that paints whatever the test hands it.
class PagePainter : public dps::SimpleGPCSoftware {
  public:
    PagePainter(dps::SimpleGPCSystem* system, std::function<void(vc::MDU*)> paint)
        : SimpleGPCSoftware(system, "PagePainter"), paint_(std::move(paint)) {}
    bool OnMajorModeChange(unsigned int) override { return true; }
    bool OnPaint(std::uint16_t, vc::MDU* pMDU) override {
        paint_(pMDU);
        return true;
    }

  private:
    std::function<void(vc::MDU*)> paint_;
};

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGreen = RGB(128, 255, 0);

class MDUPaintTest : public MDUFixture {
  protected:
    void SetUp() override {
        MDUFixture::SetUp();
        sts->GetGPCSystem()->AddSoftware(
            std::make_unique<PagePainter>(sts->GetGPCSystem(), [this](vc::MDU* m) {
                ++paints;
                static const char row0[] = {'A', '!', ' ', '~', static_cast<char>(200)};
                m->PrintToBuffer(row0, 5, 0, 0, 0);
                m->PrintToBuffer("BLINK", 5, 0, 1, vc::MDU::ATTR_BLINK);
                m->PrintToBuffer("Y", 1, 50, 2, 3);
                m->lines.push_back({0, 100, 100, 100, 1});
                m->lines.push_back({0, 110, 100, 110, 0});
                m->lines.push_back({0, 120, 100, 120, 2});
                m->lines.push_back({0, 130, 100, 130, 3});
                m->ellipses.push_back({150, 150, 191, 171, 0});
                m->ellipses.push_back({150, 200, 191, 221, 2});
            }));
        test->step();  // the painter becomes active
        mdu = std::make_unique<vc::MDU>(sts, "CRT1", Atlantis::MDUID_CRT1);
        mdu->SetPrimaryIDP(sts->GetIDP(1));
    }

    std::unique_ptr<vc::MDU> mdu;
    int paints = 0;
};

TEST_F(MDUPaintTest, GlyphsLinesAndEllipsesReachTheCallersContextWithBlinkingInOddSeconds) {
    struct Phase {
        double advance_s;  //!< simulation time run before painting
        bool blinkOn;
    } const phases[] = {{0.0, false}, {1.0, true}, {1.0, false}, {1.0, true}};
    for (const Phase& phase : phases) {
        if (phase.advance_s > 0) test->runFor(phase.advance_s);
        SCOPED_TRACE("simt " + std::to_string(oapiGetSimTime()));
        ASSERT_EQ(static_cast<long long>(oapiGetSimTime()) % 2 != 0, phase.blinkOn);
        PageCanvas canvas;
        HDC dc = canvas.dc();
        EXPECT_FALSE(mdu->Paint(dc));

        // Codes from 33 ("!") up to 127 are drawn; the blank and codes of 128 and above are not.
        EXPECT_TRUE(ShowsGlyph(dc, 0, 0, 'A'));
        EXPECT_TRUE(ShowsGlyph(dc, 5, 0, '!'));
        EXPECT_TRUE(IsBlack(dc, 10, 0, 5, 9));
        EXPECT_TRUE(ShowsGlyph(dc, 15, 0, '~'));
        EXPECT_TRUE(IsBlack(dc, 20, 0, 5, 9));
        EXPECT_TRUE(ShowsGlyph(dc, 250, 18, 'Y'));  // column 50; any attribute but 2 is steady
        if (phase.blinkOn) {
            EXPECT_TRUE(ShowsGlyph(dc, 0, 9, 'B'));
            EXPECT_TRUE(ShowsGlyph(dc, 20, 9, 'K'));
        } else {
            EXPECT_TRUE(IsBlack(dc, 0, 9, 25, 9));
        }
        // The scratch-pad row of an empty pad and the rest of the page stay black.
        EXPECT_TRUE(IsBlack(dc, 0, 225, 256, 9));

        // Attribute 1 draws yellow, 0 and 3 green, 2 green only while blinking shows.
        EXPECT_EQ(GetPixel(dc, 50, 100), kYellow);
        EXPECT_EQ(GetPixel(dc, 50, 110), kGreen);
        EXPECT_EQ(GetPixel(dc, 50, 120), phase.blinkOn ? kGreen : RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, 50, 130), kGreen);

        // Ellipses are closed outlines without fill.
        EXPECT_GT(CountColour(dc, 150, 150, 42, 2, kGreen), 10);  // top edge
        EXPECT_GT(CountColour(dc, 150, 170, 42, 2, kGreen), 10);  // bottom edge
        EXPECT_GT(CountColour(dc, 150, 150, 2, 22, kGreen), 3);   // left edge
        EXPECT_GT(CountColour(dc, 189, 150, 3, 22, kGreen), 3);   // right edge
        EXPECT_TRUE(IsBlack(dc, 160, 155, 20, 10));
        EXPECT_EQ(CountColour(dc, 150, 200, 42, 22, kGreen) > 20, phase.blinkOn);

        // Only the page's 256 x 256 pixels are drawn.
        EXPECT_EQ(GetPixel(dc, 270, 10), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(dc, 10, 270), RGB(255, 255, 255));
    }
    EXPECT_EQ(paints, 4);
}

TEST_F(MDUPaintTest, EachPaintRebuildsThePageAndLeavesTheCallersContextAsItWas) {
    PageCanvas canvas;
    HDC dc = canvas.dc();
    HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HGDIOBJ before = SelectObject(dc, red);
    mdu->Paint(dc);
    mdu->Paint(dc);
    EXPECT_EQ(mdu->lines.size(), 4u);  // not doubled by the second paint
    EXPECT_EQ(mdu->ellipses.size(), 2u);
    // The caller's pen is selected again: a line drawn after the paint is red.
    MoveToEx(dc, 0, 240, nullptr);
    LineTo(dc, 50, 240);
    EXPECT_EQ(GetPixel(dc, 20, 240), RGB(255, 0, 0));
    SelectObject(dc, before);
    DeleteObject(red);

    // The scratch pad shows in the bottom row.
    sts->GetIDP(1)->PutKey(0, 12);  // ITEM
    PageCanvas second;
    mdu->Paint(second.dc());
    EXPECT_EQ(mdu->GetRowText(25).substr(0, 5), "ITEM ");
    EXPECT_TRUE(ShowsGlyph(second.dc(), 0, 225, 'I'));
}

TEST_F(MDUPaintTest, AUnitWithoutDisplayProcessorSaysSo) {
    vc::MDU crt2(sts, "CRT2", Atlantis::MDUID_CRT2);
    PageCanvas canvas;
    crt2.Paint(canvas.dc());
    EXPECT_EQ(crt2.GetRowText(0).substr(0, 24), "ERROR: IDP NOT CONNECTED");
    EXPECT_TRUE(ShowsGlyph(canvas.dc(), 0, 0, 'E'));
    EXPECT_TRUE(ShowsGlyph(canvas.dc(), 115, 0, 'D'));
    EXPECT_TRUE(IsBlack(canvas.dc(), 0, 225, 256, 9));
    EXPECT_EQ(crt2.GetDrivingIDP(), 100);
    EXPECT_FALSE(crt2.UsesSecondaryIDP());
    EXPECT_EQ(mdu->GetDrivingIDP(), 1);
    EXPECT_EQ(&crt2.GetDefaultTitle(), &mdu->GetDefaultTitle());
    EXPECT_EQ(crt2.GetDefaultTitle(), "MAIN MENU");
    EXPECT_EQ(crt2.GetStatusFlag(), 0);
}

TEST_F(MDUPaintTest, DeltaAndThetaAreDrawnInsideTheirTextCell) {
    vc::MDU crt2(nullptr, "CRT2", Atlantis::MDUID_CRT2);
    crt2.DrawDelta(2, 3, 1);
    crt2.DrawTheta(4, 5, 2);
    using L = vc::MDU::LineRecord;
    auto same = [](const L& a, const L& b) {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.attribute == b.attribute;
    };
    const L lines[] = {{10, 33, 14, 33, 1}, {10, 33, 12, 27, 1}, {14, 33, 12, 27, 1}, {20, 49, 24, 49, 2}};
    ASSERT_EQ(crt2.lines.size(), std::size(lines));
    for (std::size_t i = 0; i < std::size(lines); ++i) EXPECT_TRUE(same(crt2.lines[i], lines[i])) << i;
    ASSERT_EQ(crt2.ellipses.size(), 1u);
    EXPECT_TRUE(same(crt2.ellipses[0], L{20, 47, 24, 53, 2}));
}

}  // namespace
}  // namespace orbiter_test
