// The host's drawing interface for HUDs and display surfaces (oapi::Sketchpad) and the HUD
// paint record. Coordinates are integer pixels, y down.
#pragma once

#include <orvex/gdi.h>
#include <orvex/types.h>

//! What the host tells a vessel about the HUD it is drawing.
struct HUDPAINTSPEC {
    int W = 0, H = 0;    //!< [px] size of the HUD area
    int CX = 0, CY = 0;  //!< [px] centre (boresight)
    double Scale = 1.0;  //!< [px/deg] pixels per degree
    int Markersize = 8;  //!< [px] size of the host's own markers
};

//! HUD modes passed to clbkDrawHUD.
enum : int { HUD_NONE = 0, HUD_ORBIT = 1, HUD_SURFACE = 2, HUD_DOCKING = 3 };

namespace oapi {

enum FontStyle { FONT_NORMAL = 0, FONT_BOLD = 1, FONT_ITALIC = 2, FONT_UNDERLINE = 4 };

//! A drawing font (oapiCreateFont).
class Font {
  public:
    Font(int height, bool proportional, const char* face, FontStyle style, int orientation);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    HFONT hfont() const { return hfont_; }

  private:
    HFONT hfont_;
};

//! A drawing pen (oapiCreatePen): style 0 invisible, 1 solid, 2 dashed.
class Pen {
  public:
    Pen(int style, int width, DWORD colour);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    HPEN hpen() const { return hpen_; }

  private:
    HPEN hpen_;
};

//! A fill brush (oapiCreateBrush).
class Brush {
  public:
    explicit Brush(DWORD colour);
    ~Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    HBRUSH hbrush() const { return hbrush_; }

  private:
    HBRUSH hbrush_;
};

//! Draws on a surface through a device context. Colours are 0x00BBGGRR.
class Sketchpad {
  public:
    enum TAlign_horizontal { LEFT, CENTER, RIGHT };
    enum TAlign_vertical { TOP, BASELINE, BOTTOM };
    enum BkgMode { BK_TRANSPARENT, BK_OPAQUE };

    explicit Sketchpad(HDC dc);
    virtual ~Sketchpad();
    Sketchpad(const Sketchpad&) = delete;
    Sketchpad& operator=(const Sketchpad&) = delete;

    //! Selects a font; returns the previous one (null for the host's default).
    virtual Font* SetFont(Font* font);
    virtual Pen* SetPen(Pen* pen);
    virtual Brush* SetBrush(Brush* brush);
    virtual DWORD SetTextColor(DWORD colour);
    virtual DWORD SetBackgroundColor(DWORD colour);
    virtual void SetBackgroundMode(BkgMode mode);
    virtual void SetTextAlign(TAlign_horizontal h = LEFT, TAlign_vertical v = TOP);
    //! Height (low 16 bits) and average width (high 16 bits) of a character of the current font.
    virtual DWORD GetCharSize();
    //! Width of the first len characters (all when len is 0).
    virtual DWORD GetTextWidth(const char* str, int len = 0);
    virtual bool Text(int x, int y, const char* str, int len);
    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y);
    virtual void Line(int x0, int y0, int x1, int y1);
    virtual void Rectangle(int x0, int y0, int x1, int y1);
    virtual void Ellipse(int x0, int y0, int x1, int y1);
    virtual void Pixel(int x, int y, DWORD colour);
    virtual HDC GetDC() { return dc_; }

  private:
    HDC dc_;
    HPEN defaultPen_;
    Font* font_ = nullptr;
    Pen* pen_ = nullptr;
    Brush* brush_ = nullptr;
    int saved_ = 0;
};

}  // namespace oapi
