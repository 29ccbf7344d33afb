#include "cockpit/canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvex::host::cockpit {

Canvas::Canvas(int width, int height, std::uint32_t fillColour)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    fill(0, 0, width_, height_, fillColour);
}

Canvas::~Canvas() {
    cairo_surface_destroy(surface_);
}

namespace {
struct PngReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->size - r->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

std::shared_ptr<Canvas> fromCairo(cairo_surface_t* img) {
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return nullptr;
    }
    const int w = cairo_image_surface_get_width(img);
    const int h = cairo_image_surface_get_height(img);
    auto canvas = std::make_shared<Canvas>(w, h);
    // Paint onto black so that transparent parts of the image come out black.
    cairo_t* cr = cairo_create(canvas->surface());
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(img);
    return canvas;
}
}  // namespace

std::shared_ptr<Canvas> Canvas::fromPng(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size < 8) return nullptr;
    PngReader reader{data, size};
    return fromCairo(cairo_image_surface_create_from_png_stream(readPng, &reader));
}

std::shared_ptr<Canvas> Canvas::fromPngFile(const std::string& file) {
    return fromCairo(cairo_image_surface_create_from_png(file.c_str()));
}

std::uint32_t* Canvas::row(int y) {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_) +
                                            static_cast<std::ptrdiff_t>(y) *
                                                cairo_image_surface_get_stride(surface_));
}

const std::uint32_t* Canvas::row(int y) const {
    return const_cast<Canvas*>(this)->row(y);
}

std::uint32_t Canvas::pixel(int x, int y) const {
    if (!contains(x, y)) return kNoColourKey;
    cairo_surface_flush(surface_);
    return row(y)[x] & 0x00ffffffu;
}

void Canvas::setPixel(int x, int y, std::uint32_t rgb) {
    if (!contains(x, y)) return;
    cairo_surface_flush(surface_);
    row(y)[x] = rgb & 0x00ffffffu;
    cairo_surface_mark_dirty(surface_);
}

void Canvas::fill(int x0, int y0, int x1, int y1, std::uint32_t rgb) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    if (x0 >= x1 || y0 >= y1) return;
    cairo_surface_flush(surface_);
    for (int y = y0; y < y1; ++y) std::fill(row(y) + x0, row(y) + x1, rgb & 0x00ffffffu);
    cairo_surface_mark_dirty(surface_);
}

void Canvas::copyFrom(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, std::uint32_t key) {
    stretchFrom(src, sx, sy, w, h, dx, dy, w, h, false, key);
}

void Canvas::stretchFrom(const Canvas& src, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                         bool average, std::uint32_t key) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    cairo_surface_flush(src.surface_);
    cairo_surface_flush(surface_);
    // Read the whole source block first, so that a copy within one canvas may overlap.
    std::vector<std::uint32_t> block(static_cast<std::size_t>(sw) * sh, kNoColourKey);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            if (src.contains(sx + x, sy + y))
                block[static_cast<std::size_t>(y) * sw + x] = src.row(sy + y)[sx + x] & 0x00ffffffu;
    auto at = [&](int x, int y) { return block[static_cast<std::size_t>(y) * sw + x]; };
    for (int y = 0; y < dh; ++y) {
        if (dy + y < 0 || dy + y >= height_) continue;
        std::uint32_t* out = row(dy + y);
        for (int x = 0; x < dw; ++x) {
            if (dx + x < 0 || dx + x >= width_) continue;
            std::uint32_t value;
            if (average && (sw != dw || sh != dh)) {
                // Source span [x*sw/dw, (x+1)*sw/dw), at least one pixel.
                const int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
                const int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
                unsigned long r = 0, g = 0, b = 0, n = 0;
                for (int yy = y0; yy < y1; ++yy)
                    for (int xx = x0; xx < x1; ++xx) {
                        const std::uint32_t p = at(xx, yy);
                        if (p == kNoColourKey || p == key) continue;
                        r += (p >> 16) & 0xff;
                        g += (p >> 8) & 0xff;
                        b += p & 0xff;
                        ++n;
                    }
                if (n == 0) continue;
                value = static_cast<std::uint32_t>(((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 |
                                                   ((b + n / 2) / n));
            } else {
                value = at(static_cast<int>(static_cast<long>(x) * sw / dw),
                           static_cast<int>(static_cast<long>(y) * sh / dh));
                if (value == kNoColourKey || value == key) continue;
            }
            out[dx + x] = value;
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void Canvas::dirty() {
    cairo_surface_mark_dirty(surface_);
}

bool Canvas::writePng(const std::string& file) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace orvex::host::cockpit
