// Surfaces for drawing tests: a source whose every pixel tells where it is, and pixel reads.
#pragma once

#include <orvex/cockpit.h>
#include <orvex/gdi.h>

//! A width x height surface whose pixel (x, y) has red x and green y (both below 256), blue 1.
inline SURFHANDLE CodedSurface(int width, int height) {
    SURFHANDLE s = oapiCreateSurface(width, height);
    HDC dc = oapiGetDC(s);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixel(dc, x, y, RGB(x, y, 1));
    oapiReleaseDC(s, dc);
    return s;
}

inline COLORREF PixelAt(SURFHANDLE s, int x, int y) {
    HDC dc = oapiGetDC(s);
    const COLORREF c = GetPixel(dc, x, y);
    oapiReleaseDC(s, dc);
    return c;
}

//! The source position a pixel of a coded surface came from; (-1, -1) for a pixel not copied from one.
struct SourcePoint {
    int x, y;
};
inline SourcePoint SourceOf(SURFHANDLE s, int x, int y) {
    const COLORREF c = PixelAt(s, x, y);
    if (GetBValue(c) != 1) return {-1, -1};
    return {GetRValue(c), GetGValue(c)};
}
