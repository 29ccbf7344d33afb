// The drawing layer of orvex/gdi.h over Cairo image surfaces.
#include <orvex/gdi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cockpit/cairo_library.h"
#include "cockpit/gdi_objects.h"
#include "cockpit/resources.h"
#include "core/files.h"

using namespace orvex::host::cockpit;
using orvex::host::iequals;

namespace orvex::host::cockpit {

namespace {

// Implements GDI-style device contexts that draw into the pixels of a Canvas. A context's state
// names the selected bitmap, pen, brush and font; SelectObject changes it, and draw calls reach
// their target through canvasOf. Fills, thin lines and copies work on the canvas directly, while
// text, curves and wide lines use a short-lived Cairo context and are skipped when Cairo is
// unavailable. Objects count the states that hold them, current or saved, and one deleted while
// selected is freed once the last state lets go. Stock objects are exempt from deletion.
template <typename T>
T* stock(T* object) {
    object->refs.stock = true;
    return object;
}

// The index is used unchecked, so callers must stay within WHITE_BRUSH to NULL_BRUSH, as
// GetStockObject does. A brush is made on first use and then shared. NULL_BRUSH takes the hollow
// branch because grey has no sixth entry.
Brush* stockBrush(int which) {
    static Brush* brushes[6] = {};
    if (brushes[which] == nullptr) {
        static const std::uint32_t grey[5] = {0xffffff, 0xc0c0c0, 0x808080, 0x404040, 0x000000};
        auto* b = stock(new Brush);
        if (which == NULL_BRUSH)
            b->hollow = true;
        else
            b->rgb = grey[which];
        brushes[which] = b;
    }
    return brushes[which];
}

Pen* stockPen(int which) {
    static Pen* pens[3] = {};
    // Pens are numbered from WHITE_PEN, so subtracting it gives slots 0 to 2.
    const int i = which - WHITE_PEN;
    if (pens[i] == nullptr) {
        auto* p = stock(new Pen);
        p->rgb = which == WHITE_PEN ? 0xffffff : 0x000000;
        p->style = which == NULL_PEN ? PS_NULL : PS_SOLID;
        pens[i] = p;
    }
    return pens[i];
}

Font* stockFont(int which) {
    static Font* system = stock(makeFont(16, 0, FW_BOLD, false, "System", false));
    static Font* gui = stock(makeFont(-11, 0, FW_NORMAL, false, "MS Shell Dlg", false));
    return which == SYSTEM_FONT ? system : gui;
}

void hold(GdiRefs& r) {
    ++r.holders;
}

// Drops one hold. The object is deleted only when no state holds it, DeleteObject has asked for it
// and it is not stock, so letting go of an object the module still owns leaves it usable.
template <typename T>
void release(T* object) {
    if (object == nullptr) return;
    --object->refs.holders;
    if (object->refs.holders <= 0 && object->refs.deleteRequested && !object->refs.stock) delete object;
}

// A copy of a State needs one call of this and later one of releaseState; without its own holds, a
// saved copy could see its pen freed by a SelectObject.
void holdState(OrvexDC::State& s) {
    if (s.bitmap) hold(s.bitmap->refs);
    hold(s.pen->refs);
    hold(s.brush->refs);
    hold(s.font->refs);
}

void releaseState(OrvexDC::State& s) {
    release(s.bitmap);
    release(s.pen);
    release(s.brush);
    release(s.font);
}

// The state starts with stock objects, so pen, brush and font are never null and drawing code
// reads them without checks. The bitmap passed in must not be null.
HDC newDC(OrvexDC::Kind kind, std::unique_ptr<Bitmap> bitmap) {
    auto* dc = new OrvexDC;
    dc->kind = kind;
    dc->ownBitmap = std::move(bitmap);
    dc->ownBitmap->refs.stock = true;  // owned by the context, never freed through DeleteObject
    dc->s = OrvexDC::State{dc->ownBitmap.get(),
                           stockPen(BLACK_PEN),
                           stockBrush(WHITE_BRUSH),
                           stockFont(SYSTEM_FONT),
                           0x000000,
                           0xffffff,
                           OPAQUE,
                           TA_LEFT | TA_TOP,
                           BLACKONWHITE,
                           POINT{}};
    holdState(dc->s);
    return dc;
}

//! Cairo as drawing finds it: called only once a canvas has a surface, so Cairo is loaded.
const CairoLibrary& cairo() {
    return *cairoLibrary();
}

//! A Cairo context on the canvas; cr is null when Cairo cannot be loaded (nothing is drawn).
struct CairoDraw {
    explicit CairoDraw(Canvas& c) : canvas(c) {
        if (cairo_surface_t* target = c.surface()) cr = cairo().cairo_create(target);
    }
    ~CairoDraw() {
        if (cr == nullptr) return;
        cairo().cairo_destroy(cr);
        canvas.dirty();
    }
    Canvas& canvas;
    cairo_t* cr = nullptr;
};

void setRgb(cairo_t* cr, std::uint32_t rgb) {
    cairo().cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                                 (rgb & 0xff) / 255.0);
}

bool penDraws(const Pen* p) {
    return p != nullptr && p->style != PS_NULL;
}

// Both error tests may pass in one round, which makes a diagonal step. From (0,0) to (3,1), err
// starts at 2 and the pixels set are (0,0), (1,0) and (2,1). Equal end points set nothing.
void bresenham(Canvas& c, int x0, int y0, int x1, int y1, std::uint32_t rgb, int style) {
    // One-pixel line without its end point; dashes are 6 pixels on and 3 off, dots 1 on and 1 off.
    const int period = style == PS_DASH ? 9 : style == PS_DOT ? 2 : 1;
    const int on = style == PS_DASH ? 6 : 1;
    int step = 0;
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (!(x0 == x1 && y0 == y1)) {
        if (step++ % period < on) c.setPixel(x0, y0, rgb);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Stops at length or at a NUL, whichever comes first. Latin-1 codes equal Unicode code points, so
// two bytes suffice above 0x7f: the degree sign 0xB0 becomes 0xC2 0xB0.
std::string latin1ToUtf8(const char* text, int length) {
    std::string out;
    for (int i = 0; i < length && text[i] != '\0'; ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xc0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3f));
        }
    }
    return out;
}

// A negative height is the em size itself, 0 falls back to 12, and a positive height is a cell
// height, converted by measuring the current face at size 1. The face must therefore be selected
// first, and the caller must set the size afterwards, since measuring leaves it at 1.
double fontSize(cairo_t* cr, const Font& f) {
    if (f.height < 0) return -f.height;
    if (f.height == 0) return 12.0;
    cairo().cairo_set_font_size(cr, 1.0);
    cairo_font_extents_t fe;
    cairo().cairo_font_extents(cr, &fe);
    const double cell = fe.ascent + fe.descent;
    return cell > 0 ? f.height / cell : f.height;
}

//! Text goes through Cairo's font cache and fontconfig, which keep their data for the whole
//! process; both are emptied at exit so that leak checkers see a clean end.
void releaseFontCachesAtExit() {
    static const bool registered = [] {
        std::atexit([] {
            cairo().cairo_debug_reset_static_data();
            cairo().FcFini();
        });
        return true;
    }();
    (void)registered;
}

void selectFont(cairo_t* cr, const Font& f) {
    releaseFontCachesAtExit();
    cairo().cairo_select_font_face(cr, f.family.c_str(),
                                   f.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo().cairo_set_font_size(cr, fontSize(cr, f));
    cairo_font_options_t* fo = cairo().cairo_font_options_create();
    cairo().cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo().cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo().cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo().cairo_set_font_options(cr, fo);
    cairo().cairo_font_options_destroy(fo);
}

}  // namespace

// A request for fixed pitch wins over the face name, so fixed-pitch Times gives Liberation Mono.
// Unlisted names, such as the stock fonts' System, fall back to Liberation Sans.
std::string fontFamilyFor(const std::string& face, bool fixedPitch) {
    if (fixedPitch || iequals(face, "Fixed") || iequals(face, "Courier") || iequals(face, "Courier New") ||
        iequals(face, "Lucida Console") || iequals(face, "Consolas"))
        return "Liberation Mono";
    if (iequals(face, "Times New Roman") || iequals(face, "Times") || iequals(face, "Serif"))
        return "Liberation Serif";
    return "Liberation Sans";
}

Font* makeFont(int height, int escapement, int weight, bool italic, const std::string& face,
               bool fixedPitch) {
    auto* f = new Font;
    f->height = height;
    f->escapement = escapement;
    f->bold = weight >= 600;
    f->italic = italic;
    f->family = fontFamilyFor(face, fixedPitch);
    return f;
}

// The context shares ownership of the canvas, so the drawing survives destroySurfaceDC as long as
// the caller keeps its own pointer.
HDC createSurfaceDC(std::shared_ptr<Canvas> canvas) {
    return newDC(OrvexDC::Kind::Surface, std::make_unique<Bitmap>(std::move(canvas)));
}

void destroySurfaceDC(HDC dc) {
    DeleteDC(dc);
}

Canvas* canvasOf(HDC dc) {
    if (dc == nullptr || dc->s.bitmap == nullptr) return nullptr;
    return dc->s.bitmap->canvas.get();
}

HBITMAP makeBitmap(std::shared_ptr<Canvas> canvas) {
    return new Bitmap(std::move(canvas));
}

std::shared_ptr<Canvas> bitmapCanvas(HBITMAP bitmap) {
    auto* b = dynamic_cast<Bitmap*>(static_cast<OrvexGdiObject*>(bitmap));
    return b ? b->canvas : nullptr;
}

void drawLine(HDC dc, int x0, int y0, int x1, int y1) {
    Canvas* c = canvasOf(dc);
    const Pen* p = dc ? dc->s.pen : nullptr;
    if (c == nullptr || !penDraws(p)) return;
    if (p->width <= 1) {
        bresenham(*c, x0, y0, x1, y1, p->rgb, p->style);
        return;
    }
    CairoDraw d(*c);
    if (d.cr == nullptr) return;
    cairo().cairo_set_antialias(d.cr, CAIRO_ANTIALIAS_NONE);
    cairo().cairo_set_line_width(d.cr, p->width);
    cairo().cairo_set_line_cap(d.cr, CAIRO_LINE_CAP_ROUND);
    if (p->style == PS_DASH || p->style == PS_DOT) {
        // With round caps a dash of length 0 prints a dot as wide as the pen: PS_DOT at width 2
        // gives the pattern 0, 6, a dot every 6 pixels.
        const double dash[2] = {p->style == PS_DASH ? 6.0 * p->width : 0.0, 3.0 * p->width};
        cairo().cairo_set_dash(d.cr, dash, 2, 0);
    }
    setRgb(d.cr, p->rgb);
    cairo().cairo_move_to(d.cr, x0 + 0.5, y0 + 0.5);
    cairo().cairo_line_to(d.cr, x1 + 0.5, y1 + 0.5);
    cairo().cairo_stroke(d.cr);
}

void drawRectangle(HDC dc, int l, int t, int r, int b) {
    Canvas* c = canvasOf(dc);
    if (c == nullptr) return;
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    // The brush goes first so that the border lies on top of it. The four strips stay inside the
    // box: with l = 10, r = 20 and a pen of width 2, the side strips cover 10 to 12 and 18 to 20.
    if (!dc->s.brush->hollow) c->fill(l, t, r, b, dc->s.brush->rgb);
    const Pen* p = dc->s.pen;
    if (!penDraws(p) || r - l < 1 || b - t < 1) return;
    const int w = std::max(p->width, 1);
    c->fill(l, t, r, t + w, p->rgb);
    c->fill(l, b - w, r, b, p->rgb);
    c->fill(l, t, l + w, b, p->rgb);
    c->fill(r - w, t, r, b, p->rgb);
}

namespace {
void ellipsePath(cairo_t* cr, int l, int t, int r, int b, double a0, double a1, bool whole) {
    // Pixel centres: the outline runs through the centres of the box's outer pixels.
    const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    // A box from 0 to 10 gives centre 5 and radius 4.5, so the outline runs from 0.5 to 9.5. The
    // lower limit of 0.01 keeps the scale invertible, since a zero scale puts a Cairo context into
    // an error state.
    const double rx = std::max((r - l - 1) / 2.0, 0.01), ry = std::max((b - t - 1) / 2.0, 0.01);
    // The scale turns the unit circle into the ellipse. It is undone before the caller strokes, or
    // the pen width would be stretched with it.
    cairo().cairo_save(cr);
    cairo().cairo_translate(cr, cx, cy);
    cairo().cairo_scale(cr, rx, ry);
    cairo().cairo_new_sub_path(cr);
    if (whole) {
        cairo().cairo_arc_negative(cr, 0, 0, 1, -PI / 2, -PI / 2 - 2 * PI);
        cairo().cairo_close_path(cr);
    } else
        cairo().cairo_arc_negative(cr, 0, 0, 1, a0, a1);
    cairo().cairo_restore(cr);
}
}  // namespace

void drawEllipse(HDC dc, int l, int t, int r, int b) {
    Canvas* c = canvasOf(dc);
    if (c == nullptr) return;
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    CairoDraw d(*c);
    if (d.cr == nullptr) return;
    cairo().cairo_set_antialias(d.cr, CAIRO_ANTIALIAS_NONE);
    ellipsePath(d.cr, l, t, r, b, 0, 0, true);
    if (!dc->s.brush->hollow) {
        setRgb(d.cr, dc->s.brush->rgb);
        cairo().cairo_fill_preserve(d.cr);
    }
    if (penDraws(dc->s.pen)) {
        setRgb(d.cr, dc->s.pen->rgb);
        cairo().cairo_set_line_width(d.cr, std::max(dc->s.pen->width, 1));
        cairo().cairo_stroke(d.cr);
    }
    cairo().cairo_new_path(d.cr);
}

void drawText(HDC dc, int x, int y, const char* text, int length) {
    Canvas* c = canvasOf(dc);
    if (c == nullptr || text == nullptr || length <= 0) return;
    const std::string utf8 = latin1ToUtf8(text, length);
    if (utf8.empty()) return;
    CairoDraw d(*c);
    if (d.cr == nullptr) return;
    const Font& f = *dc->s.font;
    selectFont(d.cr, f);
    cairo_font_extents_t fe;
    cairo().cairo_font_extents(d.cr, &fe);
    cairo_text_extents_t te;
    cairo().cairo_text_extents(d.cr, utf8.c_str(), &te);
    double hx = 0.0;
    // TA_CENTER includes the bit of TA_RIGHT, so the masked value is compared as a whole. An
    // advance of 40 gives hx = -20 when centred and -40 when right-aligned.
    const UINT h = dc->s.align & TA_CENTER;
    if (h == TA_CENTER)
        hx = -te.x_advance / 2.0;
    else if (h == TA_RIGHT)
        hx = -te.x_advance;
    double by = fe.ascent;  // baseline below the reference point for TA_TOP
    // The vertical flags overlap in the same way. With ascent 12 and descent 3, the baseline lies
    // 12 below y for TA_TOP, on y for TA_BASELINE and 3 above it for TA_BOTTOM.
    const UINT v = dc->s.align & TA_BASELINE;
    if (v == TA_BASELINE)
        by = 0.0;
    else if (v == TA_BOTTOM)
        by = -fe.descent;
    // Moving the origin to the reference point first makes the text turn about it. Escapement is
    // in tenths of a degree counter-clockwise, while Cairo turns clockwise with y down, hence the
    // sign: 900 makes text run upwards.
    cairo().cairo_translate(d.cr, x, y);
    cairo().cairo_rotate(d.cr, -f.escapement / 10.0 * PI / 180.0);
    if (dc->s.bkMode == OPAQUE) {
        setRgb(d.cr, dc->s.bkRgb);
        cairo().cairo_rectangle(d.cr, hx, by - fe.ascent, te.x_advance, fe.ascent + fe.descent);
        cairo().cairo_fill(d.cr);
    }
    setRgb(d.cr, dc->s.textRgb);
    cairo().cairo_move_to(d.cr, hx, by);
    cairo().cairo_show_text(d.cr, utf8.c_str());
}

SIZE textExtent(HDC dc, const char* text, int length) {
    SIZE out;
    if (dc == nullptr || text == nullptr) return out;
    // Measuring needs a Cairo context but no pixels, so a 1 by 1 canvas is enough. The size is
    // that of the unrotated text, and the height comes from the font, so it does not depend on the
    // characters.
    Canvas scratch(1, 1);
    cairo_surface_t* surface = scratch.surface();
    if (surface == nullptr) return out;
    cairo_t* cr = cairo().cairo_create(surface);
    selectFont(cr, *dc->s.font);
    cairo_font_extents_t fe;
    cairo().cairo_font_extents(cr, &fe);
    const std::string utf8 = latin1ToUtf8(text, std::max(length, 0));
    cairo_text_extents_t te;
    cairo().cairo_text_extents(cr, utf8.c_str(), &te);
    cairo().cairo_destroy(cr);
    out.cx = static_cast<LONG>(std::lround(te.x_advance));
    out.cy = static_cast<LONG>(std::lround(fe.ascent + fe.descent));
    return out;
}

SIZE charSize(HDC dc) {
    SIZE s = textExtent(dc, "x", 1);
    return s;
}

}  // namespace orvex::host::cockpit

// ---- the C-style entry points ----

HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
    if (driver == nullptr || !iequals(driver, "DISPLAY")) return nullptr;
    return newDC(OrvexDC::Kind::Display, std::make_unique<Bitmap>(std::make_shared<Canvas>(1, 1)));
}

// The argument is ignored and the context begins with a 1 by 1 bitmap, so a larger one must be
// selected before there is room to draw.
HDC CreateCompatibleDC(HDC) {
    return newDC(OrvexDC::Kind::Memory, std::make_unique<Bitmap>(std::make_shared<Canvas>(1, 1)));
}

// Holds are dropped before the context goes, because its own bitmap is among the counted objects
// and dies with it. Objects whose deletion was put off may be freed here.
BOOL DeleteDC(HDC dc) {
    if (dc == nullptr) return false;
    for (auto& s : dc->saved) releaseState(s);
    releaseState(dc->s);
    delete dc;
    return true;
}

int SaveDC(HDC dc) {
    if (dc == nullptr) return 0;
    // The copy shares the selected objects, so it takes its own holds. The result is the new
    // depth, 1 for the first save, and can be passed to RestoreDC.
    dc->saved.push_back(dc->s);
    holdState(dc->saved.back());
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
    if (dc == nullptr || dc->saved.empty()) return false;
    const int depth = static_cast<int>(dc->saved.size());
    // Negative levels count back from the latest save: at depth 3, -1 selects 3 and -3 selects 1.
    // Level 0 gives target 0 and is refused.
    const int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth) return false;
    // The state at `target` becomes current; it and every later one leave the stack.
    OrvexDC::State next = dc->saved[target - 1];
    // The new current state takes its holds before the loop drops those of the stack, which could
    // otherwise free an object waiting for deletion.
    holdState(next);
    releaseState(dc->s);
    dc->s = next;
    while (static_cast<int>(dc->saved.size()) >= target) {
        releaseState(dc->saved.back());
        dc->saved.pop_back();
    }
    return true;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return makeBitmap(std::make_shared<Canvas>(width, height));
}

// name carries a number in its pointer value, the way MAKEINTRESOURCE packs it, so it is not read
// as a string.
HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name) {
    const auto id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    if (reinterpret_cast<std::uintptr_t>(name) > 0xffff) return nullptr;  // only resource numbers exist
    auto canvas = loadBitmapResource(module, id);
    return canvas ? makeBitmap(std::move(canvas)) : nullptr;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    auto* p = new Pen;
    p->style = style;
    p->width = std::max(width, 1);
    p->rgb = colourToPixel(colour);
    return p;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto* b = new Brush;
    b->rgb = colourToPixel(colour);
    return b;
}

HFONT CreateFont(int height, int, int escapement, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD,
                 DWORD, DWORD, DWORD pitchAndFamily, LPCSTR face) {
    return makeFont(height, escapement, weight, italic != 0, face ? face : "",
                    (pitchAndFamily & 0x3) == FIXED_PITCH);
}

HGDIOBJ GetStockObject(int object) {
    if (object >= WHITE_BRUSH && object <= NULL_BRUSH) return stockBrush(object);
    if (object >= WHITE_PEN && object <= NULL_PEN) return stockPen(object);
    if (object == SYSTEM_FONT || object == DEFAULT_GUI_FONT) return stockFont(object);
    return nullptr;
}

namespace {
template <typename T>
T* swapIn(T*& slot, T* next) {
    T* prev = slot;
    // next is held before the old object is let go, so selecting the object already in the slot
    // cannot free it, even when its deletion was requested.
    hold(next->refs);
    slot = next;
    // The previous object stays alive for the caller unless it was deleted meanwhile.
    --prev->refs.holders;
    if (prev->refs.holders <= 0 && prev->refs.deleteRequested && !prev->refs.stock) {
        delete prev;
        return nullptr;
    }
    return prev;
}
}  // namespace

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (dc == nullptr || object == nullptr) return nullptr;
    if (auto* b = dynamic_cast<Bitmap*>(object)) {
        if (dc->kind == OrvexDC::Kind::Display) return nullptr;
        return swapIn(dc->s.bitmap, b);
    }
    if (auto* p = dynamic_cast<Pen*>(object)) return swapIn(dc->s.pen, p);
    if (auto* b = dynamic_cast<Brush*>(object)) return swapIn(dc->s.brush, b);
    if (auto* f = dynamic_cast<Font*>(object)) return swapIn(dc->s.font, f);
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (object == nullptr) return false;
    GdiRefs* refs = nullptr;
    if (auto* b = dynamic_cast<Bitmap*>(object)) refs = &b->refs;
    if (auto* p = dynamic_cast<Pen*>(object)) refs = &p->refs;
    if (auto* b = dynamic_cast<Brush*>(object)) refs = &b->refs;
    if (auto* f = dynamic_cast<Font*>(object)) refs = &f->refs;
    if (refs == nullptr || refs->stock) return false;
    // False here means postponed: release or swapIn frees the object when the last holder goes, so
    // the caller must not delete it again.
    if (refs->holders > 0) {
        refs->deleteRequested = true;  // freed when the last context lets it go
        return false;
    }
    delete object;
    return true;
}

BOOL GetBitmapSize(HBITMAP bitmap, SIZE* size) {
    auto c = bitmapCanvas(bitmap);
    if (!c || size == nullptr) return false;
    size->cx = c->width();
    size->cy = c->height();
    return true;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    if (dc == nullptr) return false;
    if (previous) *previous = dc->s.pos;
    dc->s.pos = POINT{x, y};
    return true;
}

BOOL LineTo(HDC dc, int x, int y) {
    if (dc == nullptr) return false;
    // A thin pen leaves the end pixel to the next segment, so joined lines do not set a shared
    // corner twice; the last point of an open chain stays unset.
    drawLine(dc, dc->s.pos.x, dc->s.pos.y, x, y);
    dc->s.pos = POINT{x, y};
    return true;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (canvasOf(dc) == nullptr) return false;
    drawRectangle(dc, left, top, right, bottom);
    return true;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Canvas* c = canvasOf(dc);
    auto* b = dynamic_cast<Brush*>(static_cast<OrvexGdiObject*>(brush));
    if (c == nullptr || rect == nullptr || b == nullptr) return 0;
    if (!b->hollow) c->fill(rect->left, rect->top, rect->right, rect->bottom, b->rgb);
    return 1;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (canvasOf(dc) == nullptr) return false;
    drawEllipse(dc, left, top, right, bottom);
    return true;
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    Canvas* c = canvasOf(dc);
    if (c == nullptr) return false;
    if (!penDraws(dc->s.pen)) return true;
    const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    const double rx = std::max((r - l) / 2.0, 0.01), ry = std::max((b - t) / 2.0, 0.01);
    // Dividing by the radii maps the ellipse to a unit circle, which is where ellipsePath measures
    // its angles. In a box from 0 to 100, start (100,50) gives a0 = 0 and end (50,0) gives a1 =
    // -PI/2, a quarter from right to top. With the two swapped, a1 = 0 is brought down to -2 PI
    // and the arc covers the other three quarters.
    const double a0 = std::atan2((ys - cy) / ry, (xs - cx) / rx);
    double a1 = std::atan2((ye - cy) / ry, (xe - cx) / rx);
    // Counter-clockwise on the screen (y down) is the negative direction for Cairo.
    while (a1 >= a0) a1 -= 2 * PI;
    const bool whole = xs == xe && ys == ye;
    CairoDraw d(*c);
    if (d.cr == nullptr) return true;
    cairo().cairo_set_antialias(d.cr, CAIRO_ANTIALIAS_NONE);
    ellipsePath(d.cr, l, t, r, b, a0, a1, whole);
    setRgb(d.cr, dc->s.pen->rgb);
    cairo().cairo_set_line_width(d.cr, std::max(dc->s.pen->width, 1));
    cairo().cairo_stroke(d.cr);
    return true;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    Canvas* c = canvasOf(dc);
    // 0xFFFFFFFF is GDI's CLR_INVALID; an ordinary RGB colour has a zero top byte and cannot be
    // mistaken for it.
    if (c == nullptr || !c->contains(x, y)) return 0xFFFFFFFFu;
    c->setPixel(x, y, colourToPixel(colour));
    return colour;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    Canvas* c = canvasOf(dc);
    if (c == nullptr || !c->contains(x, y)) return 0xFFFFFFFFu;
    return pixelToColour(c->pixel(x, y));
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    if (dc == nullptr) return 0xFFFFFFFFu;
    const COLORREF prev = pixelToColour(dc->s.textRgb);
    dc->s.textRgb = colourToPixel(colour);
    return prev;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    if (dc == nullptr) return 0xFFFFFFFFu;
    const COLORREF prev = pixelToColour(dc->s.bkRgb);
    dc->s.bkRgb = colourToPixel(colour);
    return prev;
}

int SetBkMode(HDC dc, int mode) {
    // 0 can report failure because neither mode has that value.
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int prev = dc->s.bkMode;
    dc->s.bkMode = mode;
    return prev;
}

UINT SetTextAlign(HDC dc, UINT align) {
    if (dc == nullptr) return 0xFFFFFFFFu;
    const UINT prev = dc->s.align;
    dc->s.align = align;
    return prev;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length) {
    if (canvasOf(dc) == nullptr || text == nullptr) return false;
    drawText(dc, x, y, text, length);
    return true;
}

BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, SIZE* size) {
    if (dc == nullptr || text == nullptr || size == nullptr) return false;
    *size = textExtent(dc, text, length);
    return true;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
    Canvas* d = canvasOf(dst);
    if (d == nullptr) return false;
    // These two need no source, so they are handled before src is looked at, and src may be null.
    if (rop == BLACKNESS || rop == WHITENESS) {
        d->fill(x, y, x + width, y + height, rop == BLACKNESS ? 0x000000 : 0xffffff);
        return true;
    }
    Canvas* s = canvasOf(src);
    if (s == nullptr) return false;
    d->copyFrom(*s, sx, sy, width, height, x, y);
    return true;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth,
                int sheight, DWORD) {
    Canvas* d = canvasOf(dst);
    Canvas* s = canvasOf(src);
    if (d == nullptr || s == nullptr) return false;
    // HALFTONE is the one stretch mode passed on as true; the other modes give the same result as
    // each other.
    d->stretchFrom(*s, sx, sy, swidth, sheight, x, y, width, height, dst->s.stretchMode == HALFTONE);
    return true;
}

int SetStretchBltMode(HDC dc, int mode) {
    if (dc == nullptr || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    const int prev = dc->s.stretchMode;
    dc->s.stretchMode = mode;
    return prev;
}
