/*
 * Checks drawing surfaces used through the oapi calls, and the Canvas class, pixel by pixel. The
 * blit tests paint known colours through a device context, copy or stretch, and read the target
 * back with the two helpers. The two clipping tests work out the expected colour of each target
 * pixel from the copy's own numbers, so a wrong offset shows at the exact pixel. Two colour orders
 * meet here: a COLORREF has red in its low byte, while colour keys and Canvas pixels are
 * 0x00RRGGBB.
 */
#include <gtest/gtest.h>
#include <orvex/host.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "cockpit/canvas.h"
#include "cockpit/vessel_cockpit.h"

namespace {

using orvex::host::cockpit::Canvas;

// The context is released before the colour is returned, so no context stays open on the surface
// when the next blit or destroy runs.
COLORREF pixel(SURFHANDLE s, int x, int y) {
    HDC dc = oapiGetDC(s);
    const COLORREF c = GetPixel(dc, x, y);
    oapiReleaseDC(s, dc);
    return c;
}

// FillRect leaves out the right and bottom edges, so a rectangle ending at x + w, y + h covers
// exactly w x h pixels: x = 4 with w = 4 paints columns 4 to 7.
void fill(SURFHANDLE s, int x, int y, int w, int h, COLORREF c) {
    HDC dc = oapiGetDC(s);
    HBRUSH b = CreateSolidBrush(c);
    RECT r{x, y, x + w, y + h};
    FillRect(dc, &r, b);
    DeleteObject(b);
    oapiReleaseDC(s, dc);
}

TEST(Surfaces, UnscaledBlitCopiesABlockAndHonoursTheColourKey) {
    SURFHANDLE src = oapiCreateSurface(8, 4);
    SURFHANDLE dst = oapiCreateSurface(8, 4);
    ASSERT_NE(src, nullptr);
    fill(src, 0, 0, 4, 4, RGB(255, 0, 0));
    fill(src, 4, 0, 4, 4, RGB(0, 255, 0));
    fill(dst, 0, 0, 8, 4, RGB(0, 0, 255));
    oapiBlt(dst, src, 1, 1, 3, 0, 2, 2);  // one red and one green column
    EXPECT_EQ(pixel(dst, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(dst, 2, 2), RGB(0, 255, 0));
    // Column 3 and row 3 lie just outside the 2 x 2 block at (1, 1), so a copy one pixel too wide
    // or too tall shows here.
    EXPECT_EQ(pixel(dst, 3, 1), RGB(0, 0, 255));
    EXPECT_EQ(pixel(dst, 1, 3), RGB(0, 0, 255));
    // A colour key (0x00RRGGBB) leaves the target where the source has that colour.
    oapiBlt(dst, src, 4, 0, 3, 0, 2, 4, 0xFF0000);
    // Target column 4 takes source column 3, which is red and equals the key; as a COLORREF the
    // same red is 0x0000FF. Column 5 takes green and is overwritten.
    EXPECT_EQ(pixel(dst, 4, 0), RGB(0, 0, 255));
    EXPECT_EQ(pixel(dst, 5, 0), RGB(0, 255, 0));
    oapiDestroySurface(src);
    oapiDestroySurface(dst);
}

TEST(Surfaces, BlitPartlyOutsideEitherSurfaceCopiesOnlyTheOverlap) {
    constexpr int kSize = 4;
    // No two source pixels share a colour, and their blue of 7 never equals the background's 255,
    // so a shifted copy cannot pass by chance.
    auto sourceColour = [](int x, int y) { return RGB(10 * x + 1, 10 * y + 1, 7); };
    const COLORREF background = RGB(0, 0, 255);
    struct Case {
        int dx, dy, sx, sy, w, h;
    };
    // The first six blits overlap both surfaces in part; the last two lie wholly outside the
    // target and wholly outside the source, and must change nothing.
    for (const Case& k : {Case{0, 0, -2, 0, 4, 4}, Case{0, 0, 2, 1, 4, 4}, Case{0, 0, 0, -3, 3, 4},
                          Case{3, 0, 0, 0, 3, 2}, Case{-2, -1, 0, 0, 4, 4}, Case{1, 2, -1, 1, 4, 4},
                          Case{5, 0, 0, 0, 2, 2}, Case{0, 0, 4, 0, 2, 2}}) {
        SCOPED_TRACE(::testing::Message() << "to " << k.dx << "," << k.dy << " from " << k.sx << "," << k.sy
                                          << " size " << k.w << "x" << k.h);
        SURFHANDLE src = oapiCreateSurface(kSize, kSize);
        SURFHANDLE dst = oapiCreateSurface(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) fill(src, x, y, 1, 1, sourceColour(x, y));
        fill(dst, 0, 0, kSize, kSize, background);
        oapiBlt(dst, src, k.dx, k.dy, k.sx, k.sy, k.w, k.h);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Runs the blit backwards, from target pixel to source pixel. For the blit to (-2,
                // -1) from (0, 0), target (0, 0) comes from source (2, 1): clipping the target
                // must move the source start by the same amount.
                const int fromX = k.sx + x - k.dx, fromY = k.sy + y - k.dy;
                const bool copied = x >= k.dx && x < k.dx + k.w && y >= k.dy && y < k.dy + k.h &&
                                    fromX >= 0 && fromX < kSize && fromY >= 0 && fromY < kSize;
                EXPECT_EQ(pixel(dst, x, y), copied ? sourceColour(fromX, fromY) : background)
                    << "pixel " << x << "," << y;
            }
        oapiDestroySurface(src);
        oapiDestroySurface(dst);
    }
}

// A same-size copy between two canvases takes its rows straight across: each row must come from
// its own canvas (the two differ in width), odd widths keep their last pixel, and a keyed colour
// that occurs mid-row still leaves the target there.
TEST(Surfaces, SameSizeCopyBetweenCanvasesOfOtherWidthsTakesEveryRowFromItsOwnCanvas) {
    constexpr int kSrcW = 7, kSrcH = 3, kDstW = 5, kDstH = 4;
    // Columns 1 and 4 hold 0x123456 in row 0 only; row 1 has 0x123556. The last case copies rows 1
    // and 2 with that key, so there nothing may be left out.
    auto sourceColour = [](int x, int y) -> std::uint32_t {
        return (x % 3 == 1 ? 0x123456u : 0x010000u * (x + 1)) + 0x100u * y;
    };
    // The low byte runs from 0x80 to 0xC0, while source colours end in 0x00 or 0x56, so an
    // uncopied pixel is never mistaken for a copied one.
    auto targetColour = [](int x, int y) -> std::uint32_t { return 0x80u + 0x10u * x + 0x1000u * y; };
    struct Case {
        int dx, dy, sx, sy, w, h;
        std::uint32_t key;
    };
    for (const Case& k : {Case{0, 0, 0, 0, 5, 3, orvex::host::cockpit::kNoColourKey},
                          Case{0, 1, 2, 0, 5, 3, orvex::host::cockpit::kNoColourKey},
                          Case{1, 0, 0, 0, 3, 3, orvex::host::cockpit::kNoColourKey},
                          Case{-1, 0, 3, -1, 7, 4, orvex::host::cockpit::kNoColourKey},
                          Case{0, 0, 0, 0, 5, 3, 0x123456u}, Case{1, 1, 0, 1, 4, 2, 0x123456u}}) {
        SCOPED_TRACE(::testing::Message() << "to " << k.dx << "," << k.dy << " from " << k.sx << "," << k.sy
                                          << " size " << k.w << "x" << k.h << " key " << k.key);
        Canvas src(kSrcW, kSrcH), dst(kDstW, kDstH);
        for (int y = 0; y < kSrcH; ++y)
            for (int x = 0; x < kSrcW; ++x) src.setPixel(x, y, sourceColour(x, y));
        for (int y = 0; y < kDstH; ++y)
            for (int x = 0; x < kDstW; ++x) dst.setPixel(x, y, targetColour(x, y));
        // The source position and size come before the target position here, the reverse of
        // oapiBlt, which takes the target position first.
        dst.copyFrom(src, k.sx, k.sy, k.w, k.h, k.dx, k.dy, k.key);
        for (int y = 0; y < kDstH; ++y)
            for (int x = 0; x < kDstW; ++x) {
                const int fromX = k.sx + x - k.dx, fromY = k.sy + y - k.dy;
                const bool inside =
                    x >= k.dx && x < k.dx + k.w && y >= k.dy && y < k.dy + k.h && src.contains(fromX, fromY);
                const bool copied = inside && sourceColour(fromX, fromY) != k.key;
                EXPECT_EQ(dst.pixel(x, y), copied ? sourceColour(fromX, fromY) : targetColour(x, y))
                    << "pixel " << x << "," << y;
            }
    }
}

TEST(Surfaces, RectangleBlitStretchesAndShrinks) {
    SURFHANDLE src = oapiCreateSurface(2, 2);
    fill(src, 0, 0, 1, 1, RGB(255, 0, 0));
    fill(src, 1, 0, 1, 1, RGB(0, 255, 0));
    fill(src, 0, 1, 2, 1, RGB(0, 0, 255));
    SURFHANDLE dst = oapiCreateSurface(6, 6);
    // The target rectangle is 4 x 4 with its right and bottom edges left out, so columns 1 and 2
    // show source column 0, columns 3 and 4 show column 1, and the outer ring stays black.
    RECT s{0, 0, 2, 2}, t{1, 1, 5, 5};
    oapiBlt(dst, src, &t, &s);
    // Each source pixel becomes a 2 x 2 block of the 4 x 4 target rectangle.
    EXPECT_EQ(pixel(dst, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(dst, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(pixel(dst, 3, 1), RGB(0, 255, 0));
    EXPECT_EQ(pixel(dst, 4, 2), RGB(0, 255, 0));
    EXPECT_EQ(pixel(dst, 1, 3), RGB(0, 0, 255));
    EXPECT_EQ(pixel(dst, 4, 4), RGB(0, 0, 255));
    EXPECT_EQ(pixel(dst, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(pixel(dst, 5, 5), RGB(0, 0, 0));
    // Shrinking a 64 x 64 cell into 22 x 22, as digit glyphs are drawn into small cells.
    SURFHANDLE big = oapiCreateSurface(64, 64);
    fill(big, 32, 0, 32, 64, RGB(255, 255, 255));
    SURFHANDLE cell = oapiCreateSurface(22, 22);
    RECT bs{0, 0, 64, 64}, cs{0, 0, 22, 22};
    oapiBlt(cell, big, &cs, &bs);
    // The black and white halves meet at target column 11. Columns 5 and 16 are far from that
    // edge, so the check holds whether the shrink averages pixels or picks single ones.
    EXPECT_EQ(pixel(cell, 5, 10), RGB(0, 0, 0));
    EXPECT_EQ(pixel(cell, 16, 10), RGB(255, 255, 255));
    for (SURFHANDLE h : {src, dst, big, cell}) oapiDestroySurface(h);
}

TEST(Surfaces, SurfaceFromABitmapTakesItsPixels) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 3, 2);
    HGDIOBJ old = SelectObject(dc, bmp);
    SetPixel(dc, 2, 1, RGB(10, 20, 30));
    // The bitmap is taken out of the context before the context is deleted and the bitmap handed
    // on, since GDI does not let a bitmap be freed while it is selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    SURFHANDLE s = oapiCreateSurface(bmp, true);  // frees the bitmap
    ASSERT_NE(s, nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(oapiGetSurfaceSize(s, &w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(pixel(s, 2, 1), RGB(10, 20, 30));
    oapiDestroySurface(s);
}

TEST(Surfaces, NullAndDestroyedHandlesAreIgnored) {
    // The cast picks the overload that takes a bitmap; a bare nullptr would not say which one is
    // meant.
    EXPECT_EQ(oapiCreateSurface(static_cast<HBITMAP>(nullptr), true), nullptr);
    EXPECT_EQ(oapiCreateSurface(0, 10), nullptr);
    EXPECT_EQ(oapiGetDC(nullptr), nullptr);
    SURFHANDLE s = oapiCreateSurface(4, 4);
    oapiDestroySurface(s);
    EXPECT_EQ(oapiGetDC(s), nullptr);
    EXPECT_FALSE(oapiGetSurfaceSize(s, nullptr, nullptr));
    // These calls return nothing to check; the test passes if they come back without a crash,
    // given a destroyed target, a null source or null rectangles.
    oapiBlt(s, nullptr, 0, 0, 0, 0, 1, 1);
    oapiBlt(nullptr, s, nullptr, nullptr);
    oapiDestroySurface(nullptr);
    EXPECT_FALSE(oapiColourFill(nullptr, 0));
    EXPECT_EQ(oapiGetSketchpad(nullptr), nullptr);
}

TEST(Surfaces, SketchpadDrawsWithFontsAndPens) {
    SURFHANDLE s = oapiCreateSurface(64, 32);
    oapi::Sketchpad* skp = oapiGetSketchpad(s);
    ASSERT_NE(skp, nullptr);
    oapi::Font* font = oapiCreateFont(12, false, "Fixed");
    EXPECT_EQ(skp->SetFont(font), nullptr);
    // The low word is the character height, which may exceed the requested 12 by a few pixels.
    const DWORD size = skp->GetCharSize();
    EXPECT_GE(size & 0xffff, 12u);
    EXPECT_LE(size & 0xffff, 16u);
    EXPECT_NEAR(skp->GetTextWidth("MMMM"), 4.0 * skp->GetTextWidth("M"), 2.0);  // a fixed-pitch face
    EXPECT_NEAR(skp->GetTextWidth("iiii"), skp->GetTextWidth("MMMM"), 1.0);
    oapi::Pen* pen = oapiCreatePen(1, 1, RGB(255, 255, 0));
    skp->SetPen(pen);
    skp->Line(0, 31, 64, 31);
    skp->Text(2, 2, "AB", 2);
    // SetFont hands back the font it replaces, which also takes this one out of use before it is
    // released.
    EXPECT_EQ(skp->SetFont(nullptr), font);
    oapiReleaseSketchpad(skp);
    oapiReleaseFont(font);
    oapiReleasePen(pen);
    EXPECT_EQ(pixel(s, 40, 31), RGB(255, 255, 0));
    oapiDestroySurface(s);
}

TEST(Surfaces, CanvasWritesAPngThatReadsBack) {
    Canvas c(5, 3, 0x102030);
    c.setPixel(4, 2, 0xff8000);
    const auto file =
        std::filesystem::temp_directory_path() / ("orvex_canvas_test-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(c.writePng(file.string()));
    auto back = Canvas::fromPngFile(file.string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 5);
    EXPECT_EQ(back->height(), 3);
    EXPECT_EQ(back->pixel(0, 0), 0x102030u);
    // The last pixel of a canvas wider than it is high shows up swapped rows and columns.
    EXPECT_EQ(back->pixel(4, 2), 0xff8000u);
    std::filesystem::remove(file);
    EXPECT_EQ(Canvas::fromPng(reinterpret_cast<const unsigned char*>("not a png"), 9), nullptr);
}

}  // namespace
