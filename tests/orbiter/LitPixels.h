// Counting what a picture shows: the pixels of a canvas or a PNG file that are not black.
#pragma once

#include <filesystem>

#include "cockpit/canvas.h"

namespace orbiter_test {

inline int LitPixels(const orvex::host::cockpit::Canvas& canvas) {
    int lit = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) lit += canvas.pixel(x, y) != 0;
    return lit;
}

//! -1 for a file that cannot be read as a PNG.
inline int LitPixels(const std::filesystem::path& png) {
    auto canvas = orvex::host::cockpit::Canvas::fromPngFile(png.string());
    return canvas ? LitPixels(*canvas) : -1;
}

}  // namespace orbiter_test
