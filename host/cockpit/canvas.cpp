#include "cockpit/canvas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "cockpit/cairo_library.h"

namespace orvex::host::cockpit {

std::uint32_t* Canvas::allocatePixels(int width, int height, bool zeroed) {
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    void* p = zeroed ? std::calloc(n, sizeof(std::uint32_t)) : std::malloc(n * sizeof(std::uint32_t));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<std::uint32_t*>(p);
}

Canvas::Canvas(int width, int height, std::uint32_t fillColour)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    const bool black = (fillColour & 0x00ffffffu) == 0;
    pixels_.reset(allocatePixels(width_, height_, black));
    if (!black) fill(0, 0, width_, height_, fillColour);
}

Canvas::Canvas(int width, int height, std::unique_ptr<PendingPng> pending)
    : width_(width), height_(height), pending_(std::move(pending)) {}

Canvas::~Canvas() {
    // The surface goes before the pixels it draws on.
    if (surface_) cairoLibrary()->cairo_surface_destroy(surface_);
}

cairo_surface_t* Canvas::surface() {
    ensureDecoded();
    if (surface_ == nullptr) {
        const CairoLibrary* cairo = cairoLibrary();
        if (cairo == nullptr) return nullptr;
        // RGB24 rows of 4 bytes a pixel need no padding: Cairo's stride for the width is width * 4.
        surface_ = cairo->cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(pixels_.get()), CAIRO_FORMAT_RGB24, width_, height_, width_ * 4);
    }
    return surface_;
}

void Canvas::beginDirectAccess() const {
    ensureDecoded();
    if (surface_) cairoLibrary()->cairo_surface_flush(surface_);
}

void Canvas::endDirectAccess() {
    if (surface_) cairoLibrary()->cairo_surface_mark_dirty(surface_);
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

//! The decoded image, or null (and nothing to free) when it failed.
cairo_surface_t* checked(const CairoLibrary& cairo, cairo_surface_t* img) {
    if (cairo.cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) return img;
    cairo.cairo_surface_destroy(img);
    return nullptr;
}

cairo_surface_t* decodePng(const unsigned char* data, std::size_t size) {
    const CairoLibrary* cairo = cairoLibrary();
    if (cairo == nullptr) return nullptr;
    PngReader reader{data, size};
    return checked(*cairo, cairo->cairo_image_surface_create_from_png_stream(readPng, &reader));
}

// Paints onto the (black) target so that transparent parts of the image come out black; frees img
// (only ever made when Cairo is there).
void paintOnto(cairo_surface_t* target, cairo_surface_t* img) {
    const CairoLibrary& cairo = *cairoLibrary();
    cairo_t* cr = cairo.cairo_create(target);
    cairo.cairo_set_source_surface(cr, img, 0, 0);
    cairo.cairo_paint(cr);
    cairo.cairo_destroy(cr);
    cairo.cairo_surface_destroy(img);
}

std::shared_ptr<Canvas> fromCairo(cairo_surface_t* img) {
    if (img == nullptr) return nullptr;
    const CairoLibrary& cairo = *cairoLibrary();
    auto canvas = std::make_shared<Canvas>(cairo.cairo_image_surface_get_width(img),
                                           cairo.cairo_image_surface_get_height(img));
    paintOnto(canvas->surface(), img);
    return canvas;
}

// ---- the checks made before a PNG is taken for decoding later ----

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

//! CRC-32 of the PNG chunks (ISO 3309, reflected polynomial 0xEDB88320). Every bitmap of a loaded
//! module is checked at load, so eight bytes go per step through eight tables (the same value as
//! byte by byte, in about a quarter of the instructions).
std::uint32_t crc32(const unsigned char* p, std::size_t n) {
    using Tables = std::array<std::array<std::uint32_t, 256>, 8>;
    static const Tables table = [] {
        Tables t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // t[k][i]: byte i followed by k zero bytes.
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
        return t;
    }();
    auto little32 = [](const unsigned char* q) {
        return std::uint32_t{q[0]} | std::uint32_t{q[1]} << 8 | std::uint32_t{q[2]} << 16 |
               std::uint32_t{q[3]} << 24;
    };
    std::uint32_t c = 0xFFFFFFFFu;
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint32_t lo = c ^ little32(p), hi = little32(p + 4);
        c = table[7][lo & 0xff] ^ table[6][(lo >> 8) & 0xff] ^ table[5][(lo >> 16) & 0xff] ^
            table[4][lo >> 24] ^ table[3][hi & 0xff] ^ table[2][(hi >> 8) & 0xff] ^
            table[1][(hi >> 16) & 0xff] ^ table[0][hi >> 24];
    }
    for (; n > 0; ++p, --n) c = table[0][(c ^ *p) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

//! Width and height from a PNG whose signature, header and chunks (lengths and checksums, image data,
//! end) are sound; false otherwise. What is left to fail is the compressed image data itself.
bool soundPng(const unsigned char* data, std::size_t size, int& width, int& height) {
    static constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (data == nullptr || size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
    bool header = false, image = false;
    for (std::size_t at = 8; size - at >= 12;) {
        const std::uint32_t length = bigEndian32(data + at);
        if (length > size - at - 12) return false;
        const unsigned char* type = data + at + 4;
        const unsigned char* body = type + 4;
        if (bigEndian32(body + length) != crc32(type, length + 4)) return false;
        if (!header) {
            // The header comes first: size, a bit depth its colour type allows, no unknown method.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
            const std::uint32_t w = bigEndian32(body), h = bigEndian32(body + 4);
            const unsigned depth = body[8], colour = body[9];
            const bool depthOk = colour == 0
                                     ? depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16
                                 : colour == 3 ? depth == 1 || depth == 2 || depth == 4 || depth == 8
                                 : colour == 2 || colour == 4 || colour == 6 ? depth == 8 || depth == 16
                                                                             : false;
            constexpr std::uint32_t kMaxSide = 32767;  // the largest image surface Cairo makes
            if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || !depthOk || body[10] != 0 ||
                body[11] != 0 || body[12] > 1)
                return false;
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            image = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            return image;
        }
        at += 12 + std::size_t{length};
    }
    return false;
}

//! n pixels of one row into another canvas's row, skipping the colour key. The rows never overlap,
//! which lets the loop work on several pixels at once.
void copyRow(const std::uint32_t* __restrict in, std::uint32_t* __restrict out, int n, std::uint32_t key) {
    if (key > 0x00ffffffu) {
        // No pixel can match the key: two pixels at a time, as one 64-bit word.
        int x = 0;
        for (; x + 2 <= n; x += 2) {
            std::uint64_t pair;
            std::memcpy(&pair, in + x, sizeof pair);
            pair &= 0x00ffffff00ffffffull;
            std::memcpy(out + x, &pair, sizeof pair);
        }
        if (x < n) out[x] = in[x] & 0x00ffffffu;
        return;
    }
    for (int x = 0; x < n; ++x) {
        const std::uint32_t value = in[x] & 0x00ffffffu;
        if (value != key) out[x] = value;
    }
}
}  // namespace

std::shared_ptr<Canvas> Canvas::fromPng(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size < 8) return nullptr;
    return fromCairo(decodePng(data, size));
}

std::shared_ptr<Canvas> Canvas::fromPngWhenUsed(const unsigned char* data, std::size_t size,
                                                std::function<void()> onFailure) {
    int w = 0, h = 0;
    if (!soundPng(data, size, w, h)) return nullptr;
    auto pending = std::make_unique<PendingPng>(PendingPng{{data, data + size}, std::move(onFailure), {}});
    return std::shared_ptr<Canvas>(new Canvas(w, h, std::move(pending)));
}

void Canvas::decodePending() const {
    const std::unique_ptr<PendingPng> png = std::move(pending_);
    // Black first, as a canvas starts, and as it stays if the image data proves bad.
    pixels_.reset(allocatePixels(width_, height_, true));
    if (cairo_surface_t* img = decodePng(png->data.data(), png->data.size())) {
        paintOnto(const_cast<Canvas*>(this)->surface(), img);
    } else if (png->onFailure) {
        png->onFailure();
    }
    auto* self = const_cast<Canvas*>(this);
    for (const SelfStretch& s : png->stretches)
        self->stretchFrom(*self, s.sx, s.sy, s.sw, s.sh, s.dx, s.dy, s.dw, s.dh, s.average, s.colourKey);
}

std::shared_ptr<Canvas> Canvas::fromPngFile(const std::string& file) {
    const CairoLibrary* cairo = cairoLibrary();
    if (cairo == nullptr) return nullptr;
    return fromCairo(checked(*cairo, cairo->cairo_image_surface_create_from_png(file.c_str())));
}

std::uint32_t Canvas::pixel(int x, int y) const {
    if (!contains(x, y)) return kNoColourKey;
    beginDirectAccess();
    return row(y)[x] & 0x00ffffffu;
}

void Canvas::setPixel(int x, int y, std::uint32_t rgb) {
    if (!contains(x, y)) return;
    beginDirectAccess();
    row(y)[x] = rgb & 0x00ffffffu;
    endDirectAccess();
}

void Canvas::fill(int x0, int y0, int x1, int y1, std::uint32_t rgb) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    if (x0 >= x1 || y0 >= y1) return;
    beginDirectAccess();
    for (int y = y0; y < y1; ++y) std::fill(row(y) + x0, row(y) + x1, rgb & 0x00ffffffu);
    endDirectAccess();
}

void Canvas::copyFrom(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, std::uint32_t key) {
    stretchFrom(src, sx, sy, w, h, dx, dy, w, h, false, key);
}

void Canvas::stretchFrom(const Canvas& src, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                         bool average, std::uint32_t key) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    if (&src == this && pending_) {
        // Reads and writes only this canvas's pixels: done when they are first needed.
        pending_->stretches.push_back({sx, sy, sw, sh, dx, dy, dw, dh, average, key});
        return;
    }
    src.beginDirectAccess();
    beginDirectAccess();
    if (sw == dw && sh == dh && &src != this) {
        // A same-size copy from another canvas cannot overlap: rows go straight across, clipped to both
        // canvases at once (a cockpit read-out copies its digits this way every time it changes).
        const int x0 = std::max({0, -sx, -dx}), x1 = std::min({sw, src.width_ - sx, width_ - dx});
        const int y0 = std::max({0, -sy, -dy}), y1 = std::min({sh, src.height_ - sy, height_ - dy});
        if (x0 < x1 && y0 < y1) {
            const std::uint32_t* in = src.row(sy + y0) + (sx + x0);
            std::uint32_t* out = row(dy + y0) + (dx + x0);
            for (int y = y0; y < y1; ++y, in += src.width_, out += width_) copyRow(in, out, x1 - x0, key);
        }
        endDirectAccess();
        return;
    }
    // Read the whole source block first, so that a copy within one canvas may overlap. The buffer is
    // kept: a cockpit read-out redrawn in a steady frame allocates nothing once it has grown.
    static thread_local std::vector<std::uint32_t> block;
    block.assign(static_cast<std::size_t>(sw) * sh, kNoColourKey);
    // The columns inside the source (outside it the block keeps "no colour").
    const int inFirst = std::max(0, -sx), inEnd = std::min(sw, src.width_ - sx);
    for (int y = 0; y < sh; ++y) {
        if (sy + y < 0 || sy + y >= src.height_) continue;
        const std::uint32_t* in = src.row(sy + y);
        std::uint32_t* to = block.data() + static_cast<std::size_t>(y) * sw;
        for (int x = inFirst; x < inEnd; ++x) to[x] = in[sx + x] & 0x00ffffffu;
    }
    auto at = [&](int x, int y) { return block[static_cast<std::size_t>(y) * sw + x]; };
    // A copy at the same size maps each pixel onto itself; the scaled column is worked out otherwise.
    const bool sameWidth = sw == dw;
    const int outFirst = std::max(0, -dx), outEnd = std::min(dw, width_ - dx);
    for (int y = 0; y < dh; ++y) {
        if (dy + y < 0 || dy + y >= height_) continue;
        std::uint32_t* out = row(dy + y);
        const std::uint32_t* from = block.data() + static_cast<std::size_t>(static_cast<long>(y) * sh / dh) *
                                                       static_cast<std::size_t>(sw);
        for (int x = outFirst; x < outEnd; ++x) {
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
                value = from[sameWidth ? x : static_cast<int>(static_cast<long>(x) * sw / dw)];
                if (value == kNoColourKey || value == key) continue;
            }
            out[dx + x] = value;
        }
    }
    endDirectAccess();
}

void Canvas::dirty() {
    endDirectAccess();
}

bool Canvas::writePng(const std::string& file) const {
    cairo_surface_t* target = const_cast<Canvas*>(this)->surface();
    if (target == nullptr) return false;
    const CairoLibrary& cairo = *cairoLibrary();
    cairo.cairo_surface_flush(target);
    return cairo.cairo_surface_write_to_png(target, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace orvex::host::cockpit
