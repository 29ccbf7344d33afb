// The records behind the drawing layer's handles (orvex/gdi.h).
#pragma once

#include <orvex/gdi.h>

#include <memory>
#include <string>
#include <vector>

#include "cockpit/canvas.h"

namespace orvex::host::cockpit {

//! Counts the contexts (and saved context states) that hold an object, so that deleting a
//! selected object is deferred until the last holder lets it go.
struct GdiRefs {
    int holders = 0;
    bool deleteRequested = false;
    bool stock = false;
};

struct Bitmap final : OrvexBitmapObject {
    explicit Bitmap(std::shared_ptr<Canvas> c) : canvas(std::move(c)) {}
    std::shared_ptr<Canvas> canvas;
    GdiRefs refs;
};

struct Pen final : OrvexPenObject {
    int style = PS_SOLID;
    int width = 1;
    std::uint32_t rgb = 0;  //!< 0x00RRGGBB
    GdiRefs refs;
};

struct Brush final : OrvexBrushObject {
    bool hollow = false;
    std::uint32_t rgb = 0;
    GdiRefs refs;
};

struct Font final : OrvexFontObject {
    int height = -12;    //!< as given: negative = character height, positive = cell height
    int escapement = 0;  //!< tenths of a degree, counter-clockwise
    bool bold = false;
    bool italic = false;
    std::string family;  //!< the installed family that stands in for the face asked for
    GdiRefs refs;
};

//! The installed font family used for a face name ("Arial" -> "Liberation Sans", ...).
std::string fontFamilyFor(const std::string& face, bool fixedPitch);
Font* makeFont(int height, int escapement, int weight, bool italic, const std::string& face, bool fixedPitch);

}  // namespace orvex::host::cockpit

struct OrvexDC {
    enum class Kind { Display, Memory, Surface };
    struct State {
        orvex::host::cockpit::Bitmap* bitmap;
        orvex::host::cockpit::Pen* pen;
        orvex::host::cockpit::Brush* brush;
        orvex::host::cockpit::Font* font;
        std::uint32_t textRgb, bkRgb;
        int bkMode;
        UINT align;
        int stretchMode;
        POINT pos;
    };

    Kind kind = Kind::Memory;
    State s{};
    std::unique_ptr<orvex::host::cockpit::Bitmap> ownBitmap;  //!< the 1 x 1 default or a surface's pixels
    std::vector<State> saved;
};

namespace orvex::host::cockpit {

//! A context that draws onto an existing canvas (a surface's pixels); free it with destroySurfaceDC.
HDC createSurfaceDC(std::shared_ptr<Canvas> canvas);
void destroySurfaceDC(HDC dc);
//! The canvas a context draws on, or null.
Canvas* canvasOf(HDC dc);
//! A bitmap handle over a canvas (used by the resource loader).
HBITMAP makeBitmap(std::shared_ptr<Canvas> canvas);
//! The canvas of a bitmap handle, or null.
std::shared_ptr<Canvas> bitmapCanvas(HBITMAP bitmap);

// Drawing with the context's current objects; shared by the GDI functions and the sketchpad.
void drawLine(HDC dc, int x0, int y0, int x1, int y1);
void drawRectangle(HDC dc, int l, int t, int r, int b);
void drawEllipse(HDC dc, int l, int t, int r, int b);
void drawText(HDC dc, int x, int y, const char* text, int length);
SIZE textExtent(HDC dc, const char* text, int length);
//! Ascent + descent (cell height) and average character width of the context's font.
SIZE charSize(HDC dc);

}  // namespace orvex::host::cockpit
