/*
 * Implements the sketchpad drawing interface on top of the GDI functions. Fonts, pens and brushes
 * each own one GDI handle, and a sketchpad selects them into the context it was given without
 * owning them. The context's state is saved on construction and restored on destruction, so the
 * drawing calls in between leave no settings behind.
 */
#include <orvex/sketchpad.h>

#include <cstring>

#include "cockpit/gdi_objects.h"

namespace oapi {

// The height is negated because a negative value means character height to makeFont: 12 becomes
// -12. The style is tested bit by bit, so bold and italic combine, and a null face is passed as an
// empty name.
Font::Font(int height, bool proportional, const char* face, FontStyle style, int orientation)
    : hfont_(orvex::host::cockpit::makeFont(-height, orientation, (style & FONT_BOLD) ? FW_BOLD : FW_NORMAL,
                                            (style & FONT_ITALIC) != 0, face ? face : "", !proportional)) {}
Font::~Font() {
    DeleteObject(hfont_);
}

// Style 0 draws nothing and 2 is dashed; every other value, such as 1 or 3, gives a solid line.
Pen::Pen(int style, int width, DWORD colour)
    : hpen_(CreatePen(style == 0   ? PS_NULL
                      : style == 2 ? PS_DASH
                                   : PS_SOLID,
                      width, colour)) {}
Pen::~Pen() {
    DeleteObject(hpen_);
}

Brush::Brush(DWORD colour) : hbrush_(CreateSolidBrush(colour)) {}
Brush::~Brush() {
    DeleteObject(hbrush_);
}

Sketchpad::Sketchpad(HDC dc) : dc_(dc), defaultPen_(CreatePen(PS_SOLID, 1, RGB(0, 255, 0))) {
    // The host's defaults: green text and lines, no fill, transparent text background.
    saved_ = SaveDC(dc_);
    ::SelectObject(dc_, defaultPen_);
    ::SetTextColor(dc_, RGB(0, 255, 0));
    ::SetBkMode(dc_, TRANSPARENT);
    ::SelectObject(dc_, GetStockObject(NULL_BRUSH));
}

Sketchpad::~Sketchpad() {
    // Deselects the caller's fonts and pens before they may be released.
    if (saved_ > 0) RestoreDC(dc_, saved_);
    // Must follow the restore: until then the context may still have this pen selected, and
    // deletion of a selected object is deferred.
    DeleteObject(defaultPen_);
}

// Null selects the stock GUI font. The previous object is returned so that the caller can put it
// back later; the sketchpad never deletes it.
Font* Sketchpad::SetFont(Font* font) {
    Font* prev = font_;
    font_ = font;
    ::SelectObject(dc_, font ? static_cast<HGDIOBJ>(font->hfont()) : GetStockObject(DEFAULT_GUI_FONT));
    return prev;
}

// Null goes back to the sketchpad's own green pen, not to the pen the context had before.
Pen* Sketchpad::SetPen(Pen* pen) {
    Pen* prev = pen_;
    pen_ = pen;
    ::SelectObject(dc_, pen ? static_cast<HGDIOBJ>(pen->hpen()) : static_cast<HGDIOBJ>(defaultPen_));
    return prev;
}

// Null means shapes are drawn without a fill.
Brush* Sketchpad::SetBrush(Brush* brush) {
    Brush* prev = brush_;
    brush_ = brush;
    ::SelectObject(dc_, brush ? static_cast<HGDIOBJ>(brush->hbrush()) : GetStockObject(NULL_BRUSH));
    return prev;
}

DWORD Sketchpad::SetTextColor(DWORD colour) {
    // The leading :: is needed, since the member of the same name hides the GDI function.
    return ::SetTextColor(dc_, colour);
}
DWORD Sketchpad::SetBackgroundColor(DWORD colour) {
    return ::SetBkColor(dc_, colour);
}
void Sketchpad::SetBackgroundMode(BkgMode mode) {
    ::SetBkMode(dc_, mode == BK_OPAQUE ? OPAQUE : TRANSPARENT);
}

// Both directions are set together, replacing the earlier alignment; values not tested for here
// fall back to left and top.
void Sketchpad::SetTextAlign(TAlign_horizontal h, TAlign_vertical v) {
    const UINT ha = h == CENTER ? TA_CENTER : h == RIGHT ? TA_RIGHT : TA_LEFT;
    const UINT va = v == BASELINE ? TA_BASELINE : v == BOTTOM ? TA_BOTTOM : TA_TOP;
    ::SetTextAlign(dc_, ha | va);
}

DWORD Sketchpad::GetCharSize() {
    const SIZE s = orvex::host::cockpit::charSize(dc_);
    // Height goes in the low word and average width in the high word: 16 high and 7 wide gives
    // 0x00070010.
    return (static_cast<DWORD>(s.cy) & 0xffff) | (static_cast<DWORD>(s.cx) << 16);
}

DWORD Sketchpad::GetTextWidth(const char* str, int len) {
    if (str == nullptr) return 0;
    // A length of zero or less means the text runs to its terminator.
    if (len <= 0) len = static_cast<int>(std::strlen(str));
    return static_cast<DWORD>(orvex::host::cockpit::textExtent(dc_, str, len).cx);
}

bool Sketchpad::Text(int x, int y, const char* str, int len) {
    return ::TextOut(dc_, x, y, str, len) != 0;
}
void Sketchpad::MoveTo(int x, int y) {
    ::MoveToEx(dc_, x, y, nullptr);
}
void Sketchpad::LineTo(int x, int y) {
    ::LineTo(dc_, x, y);
}

// Overwrites the position set by MoveTo, so a chain of LineTo calls needs a new MoveTo afterwards.
void Sketchpad::Line(int x0, int y0, int x1, int y1) {
    ::MoveToEx(dc_, x0, y0, nullptr);
    ::LineTo(dc_, x1, y1);
}

void Sketchpad::Rectangle(int x0, int y0, int x1, int y1) {
    ::Rectangle(dc_, x0, y0, x1, y1);
}
void Sketchpad::Ellipse(int x0, int y0, int x1, int y1) {
    ::Ellipse(dc_, x0, y0, x1, y1);
}
void Sketchpad::Pixel(int x, int y, DWORD colour) {
    ::SetPixel(dc_, x, y, colour);
}

}  // namespace oapi
