// A small raster-drawing layer in the style of a desktop GDI: device contexts, bitmaps,
// pens, brushes, fonts, lines, rectangles, ellipses, arcs, text and raster copies.
//
// Every bitmap is real pixels (an xRGB image), so anything drawn can be read back or
// written to a PNG. Coordinates are integer pixels, y down. Rectangles and ellipses take
// (left, top, right, bottom) with right and bottom excluded; LineTo excludes its end point.
// Only the operations the modules use exist; constant values are this host's own.
#pragma once

#include <orvex/types.h>

#include <cstdint>

using COLORREF = DWORD;  //!< 0x00BBGGRR
using LPCSTR = const char*;

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xff);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xff);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xff);
}

struct POINT {
    LONG x = 0, y = 0;
};
struct SIZE {
    LONG cx = 0, cy = 0;
};
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

// ---- handles ----
struct OrvexDC;
struct OrvexGdiObject {
    virtual ~OrvexGdiObject() = default;
};
struct OrvexBitmapObject : OrvexGdiObject {};
struct OrvexPenObject : OrvexGdiObject {};
struct OrvexBrushObject : OrvexGdiObject {};
struct OrvexFontObject : OrvexGdiObject {};

using HDC = OrvexDC*;
using HGDIOBJ = OrvexGdiObject*;
using HBITMAP = OrvexBitmapObject*;
using HPEN = OrvexPenObject*;
using HBRUSH = OrvexBrushObject*;
using HFONT = OrvexFontObject*;

//! A resource number passed where a resource name is expected.
inline LPCSTR MAKEINTRESOURCE(int id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id & 0xffff));
}

// ---- constants (this host's values) ----
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = NULL_BRUSH,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
};
enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : UINT {
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
enum : DWORD { SRCCOPY = 0x00CC0020, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062 };
enum : int {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_BOLD = 700
};
enum : DWORD {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    OUT_DEFAULT_PRECIS = 0,
    CLIP_DEFAULT_PRECIS = 0,
    DEFAULT_QUALITY = 0,
    ANTIALIASED_QUALITY = 4,
    DEFAULT_PITCH = 0,
    FIXED_PITCH = 1,
    VARIABLE_PITCH = 2,
    FF_DONTCARE = 0,
    FF_ROMAN = 16,
    FF_SWISS = 32,
    FF_MODERN = 48,
};

// ---- device contexts ----
//! "DISPLAY" gives a context of the (headless) screen; any other driver gives null.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
inline HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
    return CreateDC(driver, device, output, initData);
}
//! A memory context holding a 1 x 1 bitmap until another is selected.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
//! Pushes the context's objects, colours, modes and position; returns the new depth (0 on failure).
int SaveDC(HDC hdc);
//! Restores a saved state: a positive level is absolute, a negative one relative to the top.
BOOL RestoreDC(HDC hdc, int savedDC);

// ---- objects ----
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
//! Loads bitmap resource `name` (a MAKEINTRESOURCE number) of a module; null when missing.
HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name);
inline HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
    return LoadBitmap(module, name);
}
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
//! A font; a negative height is the character height, a positive one the cell height.
//! escapement and orientation are in tenths of a degree, counter-clockwise.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face);
inline HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    return CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                      outPrecision, clipPrecision, quality, pitchAndFamily, face);
}
HGDIOBJ GetStockObject(int object);
//! Selects a bitmap, pen, brush or font; returns the previously selected one of that kind.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
//! Frees an object; stock objects and objects selected into a context are refused (false).
BOOL DeleteObject(HGDIOBJ object);
//! Width and height of a bitmap; false for a null handle.
BOOL GetBitmapSize(HBITMAP bitmap, SIZE* size);

// ---- drawing ----
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
//! Counter-clockwise arc of the ellipse in the box, from the ray through (xs, ys) to the ray through (xe,
//! ye); equal rays draw the whole outline.
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour);
//! The pixel's colour; 0xFFFFFFFF outside the bitmap.
COLORREF GetPixel(HDC hdc, int x, int y);

// ---- text ----
COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
int SetBkMode(HDC hdc, int mode);
UINT SetTextAlign(HDC hdc, UINT align);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length);
inline BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
    return TextOut(hdc, x, y, text, length);
}
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, SIZE* size);

// ---- raster copies ----
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth,
                int sheight, DWORD rop);
//! HALFTONE averages the source pixels under each target pixel; the other modes pick the nearest one.
int SetStretchBltMode(HDC hdc, int mode);
