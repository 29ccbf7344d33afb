#include "cockpit/resources.h"

#include <gtest/gtest.h>
#include <orvex/host.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

TEST(BitmapResources, ABitmapIsDecodedOnlyWhenItsPixelsAreNeeded) {
    Module probe("CockpitProbe", ModuleExports{});
    HBITMAP talkback = LoadBitmap(probe.instance(), MAKEINTRESOURCE(113));
    ASSERT_NE(talkback, nullptr);
    auto canvas = orvex::host::cockpit::bitmapCanvas(talkback);
    SIZE size;
    ASSERT_TRUE(GetBitmapSize(talkback, &size));
    EXPECT_EQ(size.cx, 256);
    // A surface that takes the bitmap shares its pixels, still undecoded.
    SURFHANDLE surface = oapiCreateSurface(talkback, true);
    int w = 0, h = 0;
    ASSERT_TRUE(oapiGetSurfaceSize(surface, &w, &h));
    EXPECT_EQ(h, 256);
    EXPECT_FALSE(canvas->decoded());
    EXPECT_EQ(canvas->pixel(32 + 1, 1), 0x808080u);
    EXPECT_TRUE(canvas->decoded());
    oapiDestroySurface(surface);
}

namespace {

std::uint32_t crc(const unsigned char* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

void put32(std::vector<unsigned char>& d, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

//! A small PNG as Cairo writes one, and where its chunks start.
struct Png {
    std::vector<unsigned char> bytes;
    std::size_t chunk(const char* type) const {
        for (std::size_t at = 8; at + 8 <= bytes.size();) {
            if (std::equal(type, type + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at + 4))) return at;
            at += 12 + (std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                        std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
        }
        return bytes.size();
    }
    //! Gives the chunk at `at` (of that length) its right checksum again.
    void reseal(std::size_t at, std::size_t length) {
        put32(bytes, at + 8 + length, crc(&bytes[at + 4], length + 4));
    }
};

Png smallPng() {
    const auto file = std::filesystem::temp_directory_path() /
                      ("orvex-resources-test-" + std::to_string(::getpid()) + ".png");
    orvex::host::cockpit::Canvas(5, 3, 0x336699).writePng(file.string());
    std::ifstream in(file, std::ios::binary);
    Png png{{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
    std::filesystem::remove(file);
    return png;
}

}  // namespace

TEST(BitmapResources, UnsoundPngDataIsRefusedWhenTheBitmapIsMade) {
    using orvex::host::cockpit::Canvas;
    struct Fault {
        const char* what;
        void (*spoil)(Png&);
    };
    const Fault faults[] = {
        {"no PNG signature", [](Png& p) { p.bytes[1] = 'Q'; }},
        {"cut off in the image data", [](Png& p) { p.bytes.resize(p.chunk("IDAT") + 10); }},
        {"no end chunk", [](Png& p) { p.bytes.resize(p.chunk("IEND")); }},
        {"a wrong header checksum", [](Png& p) { p.bytes[p.chunk("IHDR") + 8 + 13] ^= 1; }},
        {"a wrong image data checksum",
         [](Png& p) {
             const std::size_t at = p.chunk("IDAT");
             p.bytes[at + 9] ^= 0x40;
         }},
        {"a width of zero",
         [](Png& p) {
             put32(p.bytes, p.chunk("IHDR") + 8, 0);
             p.reseal(p.chunk("IHDR"), 13);
         }},
        {"a bit depth its colour type does not have",
         [](Png& p) {
             p.bytes[p.chunk("IHDR") + 8 + 8] = 3;
             p.reseal(p.chunk("IHDR"), 13);
         }},
        {"a chunk longer than the data", [](Png& p) { put32(p.bytes, p.chunk("IDAT"), 1u << 30); }},
    };
    const Png sound = smallPng();
    ASSERT_NE(Canvas::fromPngWhenUsed(sound.bytes.data(), sound.bytes.size(), nullptr), nullptr);
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        Png png = sound;
        f.spoil(png);
        EXPECT_EQ(Canvas::fromPngWhenUsed(png.bytes.data(), png.bytes.size(), nullptr), nullptr);
    }
}

TEST(BitmapResources, ImageDataThatDoesNotDecodeLeavesTheBitmapBlackAndSaysSo) {
    using orvex::host::cockpit::Canvas;
    Png png = smallPng();
    // Sound chunks around image data that is no zlib stream.
    const std::size_t at = png.chunk("IDAT");
    const std::size_t length = std::size_t{png.bytes[at + 2]} << 8 | png.bytes[at + 3];
    for (std::size_t i = 0; i < length; ++i) png.bytes[at + 8 + i] = 0xA5;
    png.reseal(at, length);
    int failures = 0;
    auto canvas = Canvas::fromPngWhenUsed(png.bytes.data(), png.bytes.size(), [&] { ++failures; });
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->width(), 5);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(canvas->pixel(2, 1), 0x000000u);
    EXPECT_EQ(canvas->pixel(4, 2), 0x000000u);
    EXPECT_EQ(failures, 1);
    // The sound image decodes to its colour.
    const Png sound = smallPng();
    EXPECT_EQ(Canvas::fromPngWhenUsed(sound.bytes.data(), sound.bytes.size(), nullptr)->pixel(4, 2),
              0x336699u);
}

}  // namespace

namespace {

//! A PNG of a canvas with a different colour in every pixel.
std::vector<unsigned char> gradientPng(int w, int h) {
    orvex::host::cockpit::Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.setPixel(x, y, static_cast<std::uint32_t>(x * 37 << 16 | y * 53 << 8 | (x + y) * 11));
    const auto file = std::filesystem::temp_directory_path() /
                      ("orvex-resources-gradient-" + std::to_string(::getpid()) + ".png");
    c.writePng(file.string());
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    return bytes;
}

}  // namespace

// A bitmap shrunk onto itself as it loads (the display font sheet) keeps waiting for its first use,
// and then holds what the shrink made at once would have made, whatever the stretch mode.
TEST(BitmapResources, ABitmapStretchedOntoItselfIsDecodedOnFirstUseWithTheSamePixels) {
    using orvex::host::cockpit::Canvas;
    const std::vector<unsigned char> png = gradientPng(12, 9);
    auto now = Canvas::fromPng(png.data(), png.size());
    auto later = Canvas::fromPngWhenUsed(png.data(), png.size(), nullptr);
    ASSERT_NE(now, nullptr);
    ASSERT_NE(later, nullptr);
    for (Canvas* c : {now.get(), later.get()}) {
        c->stretchFrom(*c, 0, 0, 12, 9, 0, 0, 5, 4, true);
        c->stretchFrom(*c, 1, 1, 6, 6, 6, 2, 3, 5, false, 0x000000u);
    }
    EXPECT_FALSE(later->decoded());
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(later->pixel(x, y), now->pixel(x, y)) << x << "," << y;
    EXPECT_TRUE(later->decoded());
}

// The chunk checksum is worked out several bytes at a time: every chunk length and every byte of the
// image data must count, and a chunk resealed with the byte-by-byte checksum must pass.
TEST(BitmapResources, EveryByteOfAChunkOfAnyLengthCountsInItsChecksum) {
    using orvex::host::cockpit::Canvas;
    for (int w = 1; w <= 9; ++w) {
        Png png{gradientPng(w, 3 + w % 4)};
        const std::size_t at = png.chunk("IDAT");
        ASSERT_LT(at, png.bytes.size());
        const std::size_t length = std::size_t{png.bytes[at]} << 24 | std::size_t{png.bytes[at + 1]} << 16 |
                                   std::size_t{png.bytes[at + 2]} << 8 | png.bytes[at + 3];
        SCOPED_TRACE(testing::Message() << "image data of " << length << " bytes");
        ASSERT_NE(Canvas::fromPngWhenUsed(png.bytes.data(), png.bytes.size(), nullptr), nullptr);
        for (std::size_t i = 0; i < length; ++i) {
            Png spoilt = png;
            spoilt.bytes[at + 8 + i] ^= static_cast<unsigned char>(1u << (i % 8));
            EXPECT_EQ(Canvas::fromPngWhenUsed(spoilt.bytes.data(), spoilt.bytes.size(), nullptr), nullptr)
                << i;
            spoilt.reseal(at, length);
            EXPECT_NE(Canvas::fromPngWhenUsed(spoilt.bytes.data(), spoilt.bytes.size(), nullptr), nullptr)
                << i;
        }
    }
}
