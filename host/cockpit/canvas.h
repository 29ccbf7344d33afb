// Pixels behind every bitmap, surface and device context of the cockpit services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace orvex::host::cockpit {

//! A colour key that matches no pixel.
constexpr std::uint32_t kNoColourKey = 0xFFFFFFFFu;

//! An xRGB image (0x00RRGGBB per pixel, rows without padding, as a Cairo RGB24 image surface lays
//! them out). The canvas owns its pixels; Cairo draws on them through a surface made on first need.
class Canvas {
  public:
    Canvas(int width, int height, std::uint32_t fill = 0);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    //! Decodes a PNG; null when the data is no PNG.
    static std::shared_ptr<Canvas> fromPng(const unsigned char* data, std::size_t size);
    static std::shared_ptr<Canvas> fromPngFile(const std::string& file);
    //! A PNG decoded when its pixels are first needed (its size comes from its header): a headless
    //! run may never draw most of the bitmaps it loads. Null when the data is no sound PNG (bad
    //! signature, header, chunk structure or checksum). Should the decode itself fail, the canvas
    //! stays black and onFailure is called.
    static std::shared_ptr<Canvas> fromPngWhenUsed(const unsigned char* data, std::size_t size,
                                                   std::function<void()> onFailure);
    //! Whether the pixels exist yet (false while a PNG waits for its first use).
    bool decoded() const { return pending_ == nullptr; }

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    //! 0x00RRGGBB, or kNoColourKey outside the image.
    std::uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, std::uint32_t rgb);
    //! Fills [x0, x1) x [y0, y1), clipped.
    void fill(int x0, int y0, int x1, int y1, std::uint32_t rgb);

    //! Unscaled copy; source pixels equal to the colour key are skipped. src may be this canvas.
    void copyFrom(const Canvas& src, int sx, int sy, int width, int height, int dx, int dy,
                  std::uint32_t colourKey = kNoColourKey);
    //! Copies a source rectangle into a target rectangle of another size. With average, each target pixel
    //! is the mean of the source pixels it covers (box filter); otherwise the nearest source pixel.
    void stretchFrom(const Canvas& src, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                     bool average, std::uint32_t colourKey = kNoColourKey);

    //! Cairo surface for vector drawing (null when Cairo cannot be loaded); call dirty() after
    //! drawing through it.
    cairo_surface_t* surface();
    void dirty();

    bool writePng(const std::string& file) const;

  private:
    //! A stretch of a canvas onto itself, kept until its pixels exist.
    struct SelfStretch {
        int sx, sy, sw, sh, dx, dy, dw, dh;
        bool average;
        std::uint32_t colourKey;
    };
    struct PendingPng {
        std::vector<unsigned char> data;
        std::function<void()> onFailure;
        //! Applied in order right after the decode: a bitmap shrunk in place as it loads (a font
        //! sheet) needs no pixels until it is drawn from.
        std::vector<SelfStretch> stretches;
    };
    Canvas(int width, int height, std::unique_ptr<PendingPng> pending);

    struct FreePixels {
        void operator()(std::uint32_t* p) const { std::free(p); }
    };
    //! width x height pixels, zeroed when asked (calloc's zero pages cost nothing until touched).
    static std::uint32_t* allocatePixels(int width, int height, bool zeroed);

    //! Decodes the pixels first if they wait for it.
    void ensureDecoded() const {
        if (pending_) decodePending();
    }
    void decodePending() const;
    //! Before and after the pixels are read or written directly, Cairo is told (when it draws here).
    void beginDirectAccess() const;
    void endDirectAccess();
    std::uint32_t* row(int y) {
        ensureDecoded();
        return pixels_.get() + static_cast<std::ptrdiff_t>(y) * width_;
    }
    const std::uint32_t* row(int y) const { return const_cast<Canvas*>(this)->row(y); }

    int width_;
    int height_;
    mutable std::unique_ptr<std::uint32_t, FreePixels> pixels_;
    mutable cairo_surface_t* surface_ = nullptr;  //!< over pixels_, once Cairo has needed one
    mutable std::unique_ptr<PendingPng> pending_;
};

//! 0x00BBGGRR (a COLORREF) to 0x00RRGGBB and back.
constexpr std::uint32_t colourToPixel(std::uint32_t c) {
    return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
}
constexpr std::uint32_t pixelToColour(std::uint32_t p) {
    return colourToPixel(p);
}

}  // namespace orvex::host::cockpit
