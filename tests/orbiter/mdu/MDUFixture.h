// An orbiter in a headless host with the module's drawing resources, and pixel helpers for the
// display units' tests.
#pragma once

#include <orvex/gdi.h>

#include <string>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "panels/MDU.h"
#include "OrbiterTestHost.h"
#include "OrvexVessel.h"
#include "cockpit/canvas.h"
#include "core/host.h"
#include "core/host_vessel.h"

namespace orbiter_test {

class MDUFixture : public OrbiterTestHost {
  protected:
    void SetUp() override {
        OrbiterTestHost::SetUp();
        Host().registerLinkedModule("OrvexVessel",
                                    orvex::host::ModuleExports{InitModule, ExitModule, ovcInit, ovcExit});
        // Major mode 601: no flight software of the orbiter paints there, so a test's own page shows.
        Host().loadScenarioText("BEGIN_VESSELS\nAtlantis:OrvexVessel\nOPS 601\nEND\nEND_VESSELS\n");
        orvex::host::HostVessel* hv = Host().vesselByName("Atlantis");
        hostVessel = hv;
        sts = hv ? dynamic_cast<Atlantis*>(hv->iface) : nullptr;
        ASSERT_NE(sts, nullptr);
        ASSERT_NE(GetModuleResources().mduFontDC, nullptr);
    }

    //! True when the w x h block at (x, y) of dc shows the glyph sheet's cell of character code k.
    static bool ShowsGlyph(HDC dc, int x, int y, int k) {
        HDC sheet = GetModuleResources().mduFontDC;
        for (int j = 0; j < MDU_GLYPH_HEIGHT; ++j)
            for (int i = 0; i < MDU_GLYPH_WIDTH; ++i)
                if (GetPixel(dc, x + i, y + j) !=
                    GetPixel(sheet, MDU_GLYPH_WIDTH * (k % 16) + i, MDU_GLYPH_HEIGHT * (k / 16) + j))
                    return false;
        return true;
    }
    //! True when every pixel of the block is black.
    static bool IsBlack(HDC dc, int x, int y, int w, int h) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (GetPixel(dc, x + i, y + j) != RGB(0, 0, 0)) return false;
        return true;
    }
    //! Pixels of the block of exactly that colour.
    static int CountColour(HDC dc, int x, int y, int w, int h, COLORREF colour) {
        int n = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) n += GetPixel(dc, x + i, y + j) == colour;
        return n;
    }

    Atlantis* sts = nullptr;
    orvex::host::HostVessel* hostVessel = nullptr;
};

//! Pixels where a screen differs from the unit's own page painted into a fresh context of the screen's
//! size; lit counts the screen's pixels that are not black.
inline int DifferencesFromOwnPaint(const orvex::host::cockpit::Canvas& screen, vc::MDU& unit, int& lit) {
    HDC own = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(own, screen.width(), screen.height());
    HGDIOBJ old = SelectObject(own, bmp);
    unit.Paint(own);
    int differing = 0;
    lit = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const COLORREF shown = orvex::host::cockpit::pixelToColour(screen.pixel(x, y));
            differing += shown != GetPixel(own, x, y);
            lit += shown != RGB(0, 0, 0);
        }
    SelectObject(own, old);
    DeleteObject(bmp);
    DeleteDC(own);
    return differing;
}

//! A 256 x 256 memory context the tests paint into, white so the page's black shows.
class PageCanvas {
  public:
    PageCanvas() : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(dc_, 300, 300)) {
        old_ = SelectObject(dc_, bitmap_);
        RECT all;
        all.right = 300;
        all.bottom = 300;
        FillRect(dc_, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~PageCanvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;
    HDC dc() const { return dc_; }

  private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

}  // namespace orbiter_test
