#include "cockpit/resources.h"

#include <gtest/gtest.h>
#include <orvex/host.h>

#include "cockpit/canvas.h"
#include "cockpit/gdi_objects.h"
#include "core/module_loader.h"

namespace {

using orvex::host::Module;
using orvex::host::ModuleExports;

TEST(BitmapResources, AModuleFindsItsEmbeddedBitmapsByNumber) {
    Module probe("CockpitProbe", ModuleExports{});
    HBITMAP talkback = LoadBitmap(probe.instance(), MAKEINTRESOURCE(113));
    ASSERT_NE(talkback, nullptr);
    SIZE size;
    ASSERT_TRUE(GetBitmapSize(talkback, &size));
    EXPECT_EQ(size.cx, 256);
    EXPECT_EQ(size.cy, 256);
    // Flag cells are 32 x 18: flag 0 (the barber pole) has black and white, flag 1 is grey.
    auto canvas = orvex::host::cockpit::bitmapCanvas(talkback);
    EXPECT_EQ(canvas->pixel(32 + 1, 1), 0x808080u);
    bool black = false, white = false;
    for (int x = 0; x < 32; ++x) {
        black |= canvas->pixel(x, 9) == 0x000000u;
        white |= canvas->pixel(x, 9) == 0xffffffu;
    }
    EXPECT_TRUE(black && white);
    DeleteObject(talkback);

    // The glyph sheet: 16 x 16 cells of 18 x 33; "A" (65) has ink in its cell, the blank (32) none.
    HBITMAP font = LoadBitmap(probe.instance(), MAKEINTRESOURCE(117));
    ASSERT_NE(font, nullptr);
    auto glyphs = orvex::host::cockpit::bitmapCanvas(font);
    EXPECT_EQ(glyphs->width(), 288);
    EXPECT_EQ(glyphs->height(), 528);
    auto ink = [&](int code) {
        int n = 0;
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 18; ++x) n += glyphs->pixel(18 * (code % 16) + x, 33 * (code / 16) + y) != 0;
        return n;
    };
    EXPECT_GT(ink(65), 20);
    EXPECT_EQ(ink(32), 0);
    DeleteObject(font);

    // A surface straight from a resource, as the modules build their drawing surfaces.
    SURFHANDLE digits = oapiCreateSurface(LoadBitmap(probe.instance(), MAKEINTRESOURCE(116)), true);
    int w = 0, h = 0;
    ASSERT_TRUE(oapiGetSurfaceSize(digits, &w, &h));
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    oapiDestroySurface(digits);
}

TEST(BitmapResources, GlyphSheetShrinksInPlaceToFiveByNineCells) {
    // The display units' glyph context: the sheet in a memory context, halftone-shrunk onto 80 x 144
    // of the same context, then 5 x 9 glyphs copied from (5 (k mod 16), 9 (k div 16)).
    Module probe("CockpitProbe", ModuleExports{});
    HBITMAP sheet = LoadBitmap(probe.instance(), MAKEINTRESOURCE(117));
    ASSERT_NE(sheet, nullptr);
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HDC glyphs = CreateCompatibleDC(display);
    HGDIOBJ old = SelectObject(glyphs, sheet);
    SetStretchBltMode(glyphs, HALFTONE);
    ASSERT_TRUE(StretchBlt(glyphs, 0, 0, 80, 144, glyphs, 0, 0, 288, 528, SRCCOPY));
    DeleteDC(display);
    auto ink = [&](int code) {
        int n = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 5; ++x) n += GetPixel(glyphs, 5 * (code % 16) + x, 9 * (code / 16) + y) != 0;
        return n;
    };
    EXPECT_GT(ink('A'), 5);
    EXPECT_GT(ink('7'), 3);
    EXPECT_EQ(ink(' '), 0);
    SelectObject(glyphs, old);
    DeleteDC(glyphs);
    EXPECT_TRUE(DeleteObject(sheet));
}

TEST(BitmapResources, MissingNumbersAndForeignModulesGiveNull) {
    Module probe("CockpitProbe", ModuleExports{});
    Module other("NoSuchModule", ModuleExports{});
    EXPECT_EQ(LoadBitmap(probe.instance(), MAKEINTRESOURCE(999)), nullptr);
    EXPECT_EQ(LoadBitmap(other.instance(), MAKEINTRESOURCE(113)), nullptr);
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(113)), nullptr);
    EXPECT_EQ(LoadBitmap(probe.instance(), "TALKBACK"), nullptr);  // only numbers name resources
    EXPECT_EQ(oapiCreateSurface(LoadBitmap(probe.instance(), MAKEINTRESOURCE(118)), true), nullptr);
    // A dialog template is no bitmap.
    EXPECT_EQ(LoadBitmap(probe.instance(), MAKEINTRESOURCE(101)), nullptr);
}

}  // namespace
