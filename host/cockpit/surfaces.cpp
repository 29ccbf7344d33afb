// Drawing surfaces: creation, raster copies, device contexts and sketchpads.
#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <set>

#include "cockpit/gdi_objects.h"
#include "cockpit/vessel_cockpit.h"

using orvex::host::cockpit::Canvas;

namespace {

// Surfaces outlive hosts (modules create them once per process), so they are tracked process-wide;
// the set lets every entry point refuse a handle that is no live surface.
std::set<const OrvexSurface*>& liveSurfaces() {
    // The set is built on the first call, so a module that creates a surface during static
    // initialisation still finds it ready.
    static std::set<const OrvexSurface*> s;
    return s;
}

OrvexSurface* live(SURFHANDLE s) {
    // The handle is looked up by address and not read, so a pointer to a freed surface is refused
    // without touching its memory.
    if (s == nullptr || liveSurfaces().count(s) == 0) return nullptr;
    return s;
}

SURFHANDLE track(OrvexSurface* s) {
    liveSurfaces().insert(s);
    return s;
}

}  // namespace

Canvas& OrvexSurface::pixels() {
    // Pixels are made on the first request, at the current size, so width and height must be set
    // before this runs.
    if (!canvas) canvas = std::make_shared<Canvas>(width, height);
    return *canvas;
}

namespace orvex::host::cockpit {
//! Registers a surface made by another part of the cockpit services (textures, VC areas).
void trackSurface(OrvexSurface* s) {
    track(s);
}
void untrackSurface(OrvexSurface* s) {
    liveSurfaces().erase(s);
}
bool isSurface(const void* s) {
    return s != nullptr && liveSurfaces().count(static_cast<const OrvexSurface*>(s));
}
void SurfaceDeleter::operator()(OrvexSurface* s) const {
    if (s == nullptr) return;
    // The open context goes first, while the surface still holds it; then the handle leaves the
    // live set and the memory is freed.
    if (s->dc) destroySurfaceDC(s->dc);
    untrackSurface(s);
    delete s;
}
}  // namespace orvex::host::cockpit

SURFHANDLE oapiCreateSurface(HBITMAP hBmp, bool release_bmp) {
    auto canvas = orvex::host::cockpit::bitmapCanvas(hBmp);
    if (!canvas) return nullptr;
    auto* s = new OrvexSurface;
    s->width = canvas->width();
    s->height = canvas->height();
    // With release_bmp the surface shares the bitmap's canvas, and its shared pointer keeps the
    // pixels alive past DeleteObject. Otherwise it gets a copy, so later drawing on the bitmap
    // does not show here.
    if (release_bmp) {
        s->canvas = canvas;
        DeleteObject(hBmp);
    } else {
        s->canvas = std::make_shared<Canvas>(s->width, s->height);
        s->canvas->copyFrom(*canvas, 0, 0, s->width, s->height, 0, 0);
    }
    return track(s);
}

SURFHANDLE oapiCreateSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* s = new OrvexSurface;
    s->width = width;
    s->height = height;
    return track(s);
}

void oapiDestroySurface(SURFHANDLE surf) {
    OrvexSurface* s = live(surf);
    // A cockpit area's surface is held by a SurfacePtr; deleting it here would free it twice.
    if (s == nullptr || s->hostOwned) return;
    if (s->dc) orvex::host::cockpit::destroySurfaceDC(s->dc);
    liveSurfaces().erase(s);
    delete s;
}

void oapiBlt(SURFHANDLE tgt, SURFHANDLE src, int tgtx, int tgty, int srcx, int srcy, int w, int h, DWORD ck) {
    OrvexSurface* t = live(tgt);
    OrvexSurface* s = live(src);
    if (t == nullptr || s == nullptr) return;
    t->pixels().copyFrom(s->pixels(), srcx, srcy, w, h, tgtx, tgty, ck);
}

void oapiBlt(SURFHANDLE tgt, SURFHANDLE src, RECT* tgtr, RECT* srcr, DWORD ck, DWORD) {
    OrvexSurface* t = live(tgt);
    OrvexSurface* s = live(src);
    if (t == nullptr || s == nullptr) return;
    // A null rectangle means the whole surface. RECT holds edges, so {10, 20, 74, 52} is passed on
    // as position 10, 20 and size 64 by 32.
    const RECT tr = tgtr ? *tgtr : RECT{0, 0, t->width, t->height};
    const RECT sr = srcr ? *srcr : RECT{0, 0, s->width, s->height};
    t->pixels().stretchFrom(s->pixels(), sr.left, sr.top, sr.right - sr.left, sr.bottom - sr.top, tr.left,
                            tr.top, tr.right - tr.left, tr.bottom - tr.top, false, ck);
}

bool oapiColourFill(SURFHANDLE tgt, DWORD fillcolor, int tgtx, int tgty, int w, int h) {
    OrvexSurface* t = live(tgt);
    if (t == nullptr) return false;
    // A zero width or height selects the whole surface and drops the position: w = 0, h = 5 at
    // (10, 10) on a 256 by 128 surface fills all of it.
    if (w == 0 || h == 0) {
        tgtx = tgty = 0;
        w = t->width;
        h = t->height;
    }
    // The fill takes edges, not a size, and the mask drops the top byte: 0xFF123456 is drawn as
    // 0x123456.
    t->pixels().fill(tgtx, tgty, tgtx + w, tgty + h, fillcolor & 0xffffff);
    return true;
}

HDC oapiGetDC(SURFHANDLE surf) {
    OrvexSurface* s = live(surf);
    if (s == nullptr) return nullptr;
    if (s->dc == nullptr) {
        // Called for its side effect: canvas may still be null, and the context must be made on
        // real pixels.
        s->pixels();
        s->dc = orvex::host::cockpit::createSurfaceDC(s->canvas);
    }
    // Nested calls share one context and are counted, so each successful call needs its own
    // oapiReleaseDC.
    ++s->dcUsers;
    return s->dc;
}

void oapiReleaseDC(SURFHANDLE surf, HDC hDC) {
    OrvexSurface* s = live(surf);
    // A context that is not this surface's open one is ignored and leaves the count alone.
    if (s == nullptr || hDC == nullptr || s->dc != hDC) return;
    // After two gets, the first release takes the count from 2 to 1 and the context stays open for
    // the other user.
    if (--s->dcUsers > 0) return;
    orvex::host::cockpit::destroySurfaceDC(s->dc);
    s->dc = nullptr;
    s->dcUsers = 0;
}

namespace {
// Remembers the surface, so that releasing the sketchpad can give back the context use it took.
struct SurfaceSketchpad final : oapi::Sketchpad {
    SurfaceSketchpad(SURFHANDLE s, HDC dc) : oapi::Sketchpad(dc), surf(s) {}
    SURFHANDLE surf;
};
}  // namespace

oapi::Sketchpad* oapiGetSketchpad(SURFHANDLE surf) {
    HDC dc = oapiGetDC(surf);
    return dc ? new SurfaceSketchpad(surf, dc) : nullptr;
}

void oapiReleaseSketchpad(oapi::Sketchpad* skp) {
    // The cast yields null for a null pointer or another kind of sketchpad, which is then left
    // undeleted.
    auto* s = dynamic_cast<SurfaceSketchpad*>(skp);
    if (s == nullptr) return;
    // Both handles are read before the delete, and the context is released after the sketchpad
    // that draws through it is gone.
    const SURFHANDLE surf = s->surf;
    HDC dc = s->GetDC();
    delete s;
    oapiReleaseDC(surf, dc);
}

bool oapiGetSurfaceSize(SURFHANDLE surf, int* w, int* h) {
    OrvexSurface* s = live(surf);
    if (s == nullptr) return false;
    if (w) *w = s->width;
    if (h) *h = s->height;
    return true;
}

oapi::Font* oapiCreateFont(int height, bool prop, const char* face, oapi::FontStyle style, int orientation) {
    return new oapi::Font(height, prop, face, style, orientation);
}
void oapiReleaseFont(oapi::Font* font) {
    delete font;
}
oapi::Pen* oapiCreatePen(int style, int width, DWORD col) {
    return new oapi::Pen(style, width, col);
}
void oapiReleasePen(oapi::Pen* pen) {
    delete pen;
}
oapi::Brush* oapiCreateBrush(DWORD col) {
    return new oapi::Brush(col);
}
void oapiReleaseBrush(oapi::Brush* brush) {
    delete brush;
}
