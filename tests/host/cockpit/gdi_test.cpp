#include <gtest/gtest.h>
#include <orvex/gdi.h>

#include "cockpit/gdi_objects.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

//! A memory context with a fresh black bitmap of the given size.
struct MemDC {
    MemDC(int w, int h) : dc(CreateCompatibleDC(nullptr)), bmp(CreateCompatibleBitmap(dc, w, h)) {
        old = SelectObject(dc, bmp);
    }
    ~MemDC() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    //! The bitmap as rows of '.' (black), 'R', 'B', 'W' or '?'.
    std::vector<std::string> picture() const {
        SIZE s;
        GetBitmapSize(bmp, &s);
        std::vector<std::string> rows;
        for (int y = 0; y < s.cy; ++y) {
            std::string row;
            for (int x = 0; x < s.cx; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                row += c == kBlack               ? '.'
                       : c == kRed               ? 'R'
                       : c == kBlue              ? 'B'
                       : c == RGB(255, 255, 255) ? 'W'
                                                 : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

TEST(Gdi, LinesRectanglesAndFillsGiveExactPixels) {
    MemDC m(8, 6);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH blue = CreateSolidBrush(kBlue);
    HGDIOBJ oldPen = SelectObject(m.dc, red);
    HGDIOBJ oldBrush = SelectObject(m.dc, blue);

    // A filled rectangle: red outline on its outer pixels, blue inside; right and bottom excluded.
    Rectangle(m.dc, 0, 0, 4, 4);
    // A horizontal line stops before its end point.
    MoveToEx(m.dc, 4, 5, nullptr);
    LineTo(m.dc, 8, 5);
    // FillRect fills [left, right) x [top, bottom) and ignores the pen.
    RECT r{5, 1, 7, 3};
    FillRect(m.dc, &r, blue);
    const std::vector<std::string> expected = {
        "RRRR....",  //
        "RBBR.BB.",  //
        "RBBR.BB.",  //
        "RRRR....",  //
        "........",  //
        "....RRRR",  //
    };
    EXPECT_EQ(m.picture(), expected);

    SelectObject(m.dc, oldPen);
    SelectObject(m.dc, oldBrush);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
}

TEST(Gdi, DashedPensLeaveGaps) {
    MemDC m(12, 1);
    HPEN dash = CreatePen(PS_DASH, 1, kRed);
    HGDIOBJ old = SelectObject(m.dc, dash);
    MoveToEx(m.dc, 0, 0, nullptr);
    LineTo(m.dc, 12, 0);
    EXPECT_EQ(m.picture(), std::vector<std::string>{"RRRRRR...RRR"});
    SelectObject(m.dc, old);
    DeleteObject(dash);
}

TEST(Gdi, DiagonalLineAndEllipseOutline) {
    MemDC m(9, 9);
    HPEN red = CreatePen(PS_SOLID, 0, kRed);
    HGDIOBJ oldPen = SelectObject(m.dc, red);
    MoveToEx(m.dc, 0, 0, nullptr);
    LineTo(m.dc, 4, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetPixel(m.dc, i, i), kRed) << i;
    EXPECT_EQ(GetPixel(m.dc, 4, 4), kBlack);

    // An ellipse outline without fill touches the middle of each side of its box and not its corners.
    MemDC e(9, 9);
    SelectObject(e.dc, red);
    SelectObject(e.dc, GetStockObject(NULL_BRUSH));
    Ellipse(e.dc, 0, 0, 9, 9);
    EXPECT_EQ(GetPixel(e.dc, 4, 0), kRed);
    EXPECT_EQ(GetPixel(e.dc, 4, 8), kRed);
    EXPECT_EQ(GetPixel(e.dc, 0, 4), kRed);
    EXPECT_EQ(GetPixel(e.dc, 8, 4), kRed);
    EXPECT_EQ(GetPixel(e.dc, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(e.dc, 4, 4), kBlack);

    // An arc that starts and ends at the top centre is the whole outline.
    MemDC a(9, 9);
    SelectObject(a.dc, red);
    Arc(a.dc, 0, 0, 9, 9, 4, 0, 4, 0);
    EXPECT_EQ(a.picture(), e.picture());

    SelectObject(m.dc, oldPen);
    SelectObject(e.dc, oldPen);
    SelectObject(a.dc, oldPen);
    DeleteObject(red);
}

TEST(Gdi, SavedStateComesBackAndSelectedObjectsOutliveDeletion) {
    MemDC m(4, 1);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    const int level = SaveDC(m.dc);
    EXPECT_EQ(level, 1);
    SelectObject(m.dc, red);
    SetTextColor(m.dc, kBlue);
    // Deleting a selected pen is deferred: drawing with it still works.
    EXPECT_FALSE(DeleteObject(red));
    MoveToEx(m.dc, 0, 0, nullptr);
    LineTo(m.dc, 2, 0);
    EXPECT_EQ(GetPixel(m.dc, 1, 0), kRed);
    EXPECT_TRUE(RestoreDC(m.dc, -1));               // the pen leaves the context and is freed now
    EXPECT_EQ(SetTextColor(m.dc, kBlack), kBlack);  // the saved text colour is back
    MoveToEx(m.dc, 2, 0, nullptr);
    LineTo(m.dc, 4, 0);
    EXPECT_EQ(GetPixel(m.dc, 2, 0), kBlack);  // the stock black pen again
    EXPECT_FALSE(RestoreDC(m.dc, -1));        // nothing saved any more
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH)));
}

TEST(Gdi, HalftoneStretchAveragesAndPlainStretchPicksPixels) {
    MemDC src(4, 2);
    for (int x = 0; x < 4; ++x) {
        SetPixel(src.dc, x, 0, x % 2 ? RGB(200, 0, 0) : RGB(0, 0, 100));
        SetPixel(src.dc, x, 1, RGB(0, 0, 0));
    }
    MemDC dst(2, 1);
    SetStretchBltMode(dst.dc, HALFTONE);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(50, 0, 25));  // mean of 2 x 2 pixels
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 100));
    EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 0, 100));

    // A shrink in place within one context (source and target overlap) reads the source first.
    MemDC same(4, 2);
    SetPixel(same.dc, 2, 0, kRed);
    SetPixel(same.dc, 3, 0, kRed);
    SetPixel(same.dc, 2, 1, kRed);
    SetPixel(same.dc, 3, 1, kRed);
    StretchBlt(same.dc, 0, 0, 2, 1, same.dc, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(GetPixel(same.dc, 1, 0), kRed);
    EXPECT_EQ(GetPixel(same.dc, 0, 0), kBlack);

    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, same.dc, 1, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), kRed);
}

TEST(Gdi, TextIsDrawnInTheFontStandingInForArial) {
    EXPECT_EQ(orvex::host::cockpit::fontFamilyFor("Arial", false), "Liberation Sans");
    EXPECT_EQ(orvex::host::cockpit::fontFamilyFor("Fixed", false), "Liberation Mono");

    MemDC m(120, 40);
    HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    HGDIOBJ oldFont = SelectObject(m.dc, font);
    SetTextColor(m.dc, RGB(255, 255, 255));
    SetBkMode(m.dc, TRANSPARENT);
    SetTextAlign(m.dc, TA_CENTER | TA_TOP);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32(m.dc, "HH", 2, &size));
    EXPECT_GT(size.cx, 15);
    EXPECT_LT(size.cx, 40);
    ASSERT_TRUE(TextOut(m.dc, 60, 5, "HH", 2));
    // Centred on x = 60 from y = 5 down: ink on both sides of the centre, none above the top or far away.
    int left = 0, right = 0, above = 0, far = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            if (GetPixel(m.dc, x, y) != RGB(255, 255, 255)) continue;
            (x < 60 ? left : right)++;
            if (y < 5) ++above;
            if (x < 60 - size.cx || x > 60 + size.cx) ++far;
        }
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
    EXPECT_EQ(above, 0);
    EXPECT_EQ(far, 0);

    // Text turned by 90 degrees runs upwards from its reference point.
    MemDC turned(40, 120);
    HFONT up = CreateFont(-20, 0, 900, 900, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(turned.dc, up);
    SetTextColor(turned.dc, RGB(255, 255, 255));
    SetBkMode(turned.dc, TRANSPARENT);
    TextOut(turned.dc, 5, 110, "HHHH", 4);
    int minY = 200;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 40; ++x)
            if (GetPixel(turned.dc, x, y) == RGB(255, 255, 255)) minY = std::min(minY, y);
    EXPECT_LT(minY, 80);

    SelectObject(m.dc, oldFont);
    SelectObject(turned.dc, oldFont);
    DeleteObject(font);
    DeleteObject(up);
}

TEST(Gdi, NullAndForeignHandlesFailWithoutHarm) {
    EXPECT_EQ(CreateDC("PRINTER", nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(LineTo(nullptr, 1, 1));
    EXPECT_FALSE(Rectangle(nullptr, 0, 0, 1, 1));
    EXPECT_EQ(FillRect(nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(TextOut(nullptr, 0, 0, "x", 1));
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_EQ(GetPixel(nullptr, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 5), nullptr);
    // A display context takes no bitmap.
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    HBITMAP b = CreateCompatibleBitmap(display, 2, 2);
    EXPECT_EQ(SelectObject(display, b), nullptr);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteDC(display));
}

}  // namespace
