/*
 * Draws the gauges, numeric displays, lights and push buttons of the crawler's cab panels from the
 * voltages on bundle lines. In each step a part compares its inputs with those behind its last
 * picture and asks for a redraw only when they differ enough; the later redraw event then paints
 * the surface it is given. Gauges paint with GDI, while the others copy cells from bitmap sheets.
 * A button drives the same line that lights it and can clear the lines of other buttons, so the
 * line itself holds the button's state. A loaded state is only noted while parsing and reaches the
 * lines at realization.
 */
#include "CrawlerCabComponents.h"

#include <discsignals/BoundedText.h>
#include <orvex/cockpit.h>
#include <orvex/gdi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Crawler.h"

namespace vc {

namespace {

//! Redraw when the scaled input moved by more than 0.01 since the last picture (RedrawsAtEveryStep).
bool InputMoved(float input, float lastDrawn, float scale) {
    // Dividing by the scale puts the threshold in displayed units: with a scale of 100, a change
    // of more than 0.0001 V counts. A negative scale gives a negative threshold, which any finite
    // input exceeds, so the part then redraws at every step. A NaN input compares false and asks
    // for nothing.
    return std::fabs(lastDrawn - input) > 0.01f / scale;
}

// Digit glyphs of bitmap 102: 64 x 64 cells.
constexpr int kGlyph = 64;
// Both tables are indexed by the digit's value: 1 to 8 run left to right in the row at y = 448,
// while 9 and 0 stand in the row at y = 384.
constexpr std::array<int, 10> kDigitX = {64, 0, 64, 128, 192, 256, 320, 384, 448, 0};
constexpr std::array<int, 10> kDigitY = {384, 448, 448, 448, 448, 448, 448, 448, 448, 384};
constexpr int kMinusX = 64, kMinusY = 0;
constexpr int kBlankX = 0, kBlankY = 120;
constexpr int kPointX = 184, kPointY = 56, kPointSize = 8;
//! Longest text a display formats: more counts as overflow whatever its cell count.
constexpr std::size_t kMaxText = 9;

constexpr COLORREF kGaugeBackground = RGB(70, 76, 88);
constexpr COLORREF kGaugeBar = RGB(144, 77, 101);

}  // namespace

// ---- bar gauge ----

CrawlerBarGauge::CrawlerBarGauge(Crawler* crawler, const std::string& name, bool vertical)
    : CrawlerComponent(crawler, name), vertical_(vertical) {}

void CrawlerBarGauge::SetRange(double min, double max) {
    min_ = min;
    max_ = max;
}

void CrawlerBarGauge::SetDimensions(std::uint16_t width, std::uint16_t height, std::uint16_t divisions) {
    width_ = width;
    height_ = height;
    const std::uint16_t length = vertical_ ? height : width;
    // No divisions: a continuous bar without ticks.
    spacing_ = divisions > 0 ? static_cast<std::uint16_t>(length / divisions) : 0;
}

void CrawlerBarGauge::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
}

void CrawlerBarGauge::SetInput(discsignals::DiscreteBundle* bundle, unsigned short line) {
    input_.Connect(bundle, line);
}

void CrawlerBarGauge::OnPreStep(double, double, double) {
    const float v = input_.GetVoltage();
    // The comparison is with the input last drawn, not that of the previous step, so a slow drift
    // still adds up to a redraw.
    if (InputMoved(v, lastDrawn_, scale_)) {
        TriggerRedraw();
        lastDrawn_ = v;
    }
}

bool CrawlerBarGauge::OnVCRedrawEvent(int, int, SURFHANDLE surf) {
    const double v = std::isfinite(input_.GetVoltage()) ? input_.GetVoltage() : 0.0;
    const int length = vertical_ ? height_ : width_;
    const double range = std::fabs(max_ - min_);
    // Bar length in whole divisions (in pixels without divisions); a flat range shows no bar.
    double raw = range > 0.0 ? v * length * scale_ / range : 0.0;
    // The bound also keeps a huge voltage within what the cast to int below can hold.
    raw = std::clamp(raw, -2.0 * length, 2.0 * length);  // beyond the gauge's end it is clipped anyway
    const int step = spacing_ > 0 ? spacing_ : 1;
    // Integer division drops the part division, towards zero for either sign. With length 200,
    // range 2, scale 1 and 10 divisions, 0.57 V gives raw 57, spacing 20 and a bar of 40 pixels.
    const int bar = static_cast<int>(raw) / step * step;
    int zero = 0;
    // Pixel offset of the value zero within the gauge. Vertical gauges count down from the top, so
    // -1..1 over 200 pixels gives 100 either way, but 0..1 gives 200 (the bottom) when vertical
    // and 0 (the left end) when horizontal.
    if (max_ != min_) {
        zero = vertical_ ? static_cast<int>(length * (min_ / (max_ - min_) + 1.0))
                         : static_cast<int>(length * (-min_ / (max_ - min_)));
    }

    RECT bar_{};
    if (vertical_) {
        bar_.left = x_;
        bar_.right = x_ + width_;
        // A negative value also makes bar negative, so zero - bar lies below the zero line. The
        // edges are ordered by sign to keep top above bottom, and the moving edge is held inside
        // the gauge.
        if (v < 0) {
            bar_.top = y_ + zero;
            bar_.bottom = y_ + std::min(zero - bar, static_cast<int>(height_));
        } else {
            bar_.top = y_ + std::max(zero - bar, 0);
            bar_.bottom = y_ + zero;
        }
    } else {
        bar_.top = y_;
        bar_.bottom = y_ + height_;
        if (v < 0) {
            bar_.left = x_ + std::max(zero + bar, 0);
            bar_.right = x_ + zero;
        } else {
            bar_.left = x_ + zero;
            bar_.right = x_ + std::min(zero + bar, static_cast<int>(width_));
        }
    }

    HDC hdc = oapiGetDC(surf);
    // Leaving before the brushes are made means there is nothing to free on this path.
    if (hdc == nullptr) return false;
    HBRUSH background = CreateSolidBrush(kGaugeBackground);
    HBRUSH fill = CreateSolidBrush(kGaugeBar);
    const RECT whole{x_, y_, x_ + width_, y_ + height_};
    FillRect(hdc, &whole, background);
    FillRect(hdc, &bar_, fill);
    // The ticks go over the fill and are counted outwards from zero, not from the gauge's edge, so
    // they line up with the bar's whole-division ends.
    if (spacing_ > 0) {
        const auto tick = [&](int at) {
            if (vertical_) {
                MoveToEx(hdc, x_, y_ + at, nullptr);
                LineTo(hdc, x_ + width_, y_ + at);
            } else {
                MoveToEx(hdc, x_ + at, y_, nullptr);
                LineTo(hdc, x_ + at, y_ + height_);
            }
        };
        for (int at = zero; at < length; at += spacing_) tick(at);
        for (int at = zero - spacing_; at >= 0; at -= spacing_) tick(at);
    }
    DeleteObject(background);
    DeleteObject(fill);
    oapiReleaseDC(surf, hdc);
    return true;
}

// ---- digital display ----

CrawlerDigitalDisplay::CrawlerDigitalDisplay(Crawler* crawler, const std::string& name)
    : CrawlerComponent(crawler, name) {}

void CrawlerDigitalDisplay::SetDimensions(std::uint16_t width, std::uint16_t height, std::uint16_t digits) {
    width_ = width;
    height_ = height;
    digits_ = digits;
    // Whole pixels only: 100 pixels for 6 digits gives cells of 16 and leaves 4 pixels unused at
    // the right.
    cellWidth_ = digits > 0 ? static_cast<std::uint16_t>(width / digits) : 0;
}

void CrawlerDigitalDisplay::SetInput(discsignals::DiscreteBundle* bundle, unsigned short line) {
    input_.Connect(bundle, line);
}

void CrawlerDigitalDisplay::OnPreStep(double, double, double) {
    const float v = input_.GetVoltage();
    if (InputMoved(v, lastDrawn_, scale_)) {
        TriggerRedraw();
        lastDrawn_ = v;
    }
}

bool CrawlerDigitalDisplay::OnVCRedrawEvent(int, int, SURFHANDLE surf) {
    const float value = input_.GetVoltage() * scale_;
    char text[kMaxText + 2] = {};
    const int written =
        std::isfinite(value) ? std::snprintf(text, sizeof text, "%.2f", std::fabs(value)) : -1;
    // The decimal point takes no cell, so m characters fill m - 1 cells.
    const int n = digits_;
    // snprintf returns the length the full text needs, so a truncated number is caught here too.
    // With 5 digits, 12.34 fits and 123.45 is refused. The return comes before any drawing, so a
    // refused value paints nothing.
    if (written < 0 || static_cast<std::size_t>(written) > kMaxText || written > n) {
        oapiWriteLog("ERROR: CrawlerDigitalDisplay overflow");
        return false;
    }
    SURFHANDLE glyphs = crawler::GetModuleSurfaces().digits;
    const int w = cellWidth_, h = height_;
    // Right-aligns the number and leaves at least cell 0 for the sign. With 5 digits, "3.20" has 4
    // characters and starts at cell 2, filling cells 2 to 4.
    const int first = n - written + 1;
    int position = first;
    int point = -1;
    for (int i = 0; i < written && position < n; ++i) {
        const char c = text[i];
        if (c == '.') {
            // Remembers the cell of the next digit without advancing, so the point can be drawn at
            // that cell's left border.
            point = position;
            continue;
        }
        const int d = c - '0';
        RECT src{kDigitX[d], kDigitY[d], kDigitX[d] + kGlyph, kDigitY[d] + kGlyph};
        RECT tgt{position * w, 0, (position + 1) * w, h};
        oapiBlt(surf, glyphs, &tgt, &src);
        ++position;
    }
    if (value < 0) {
        RECT src{kMinusX, kMinusY, kMinusX + kGlyph, kMinusY + kGlyph};
        RECT tgt{0, 0, first * w, h};
        oapiBlt(surf, glyphs, &tgt, &src);
    } else {
        // Covers all cells before the number, wiping a minus sign or digits left by a longer
        // value.
        oapiBlt(surf, glyphs, 0, 0, kBlankX, kBlankY, first * w, h);
    }
    if (point >= 0 && point < 4) {
        // Drawn after the digits because it overlaps the lower right corner of the digit before
        // it.
        RECT src{kPointX, kPointY, kPointX + kPointSize, kPointY + kPointSize};
        RECT tgt{point * w - 3, h - 6, point * w, h - 3};
        oapiBlt(surf, glyphs, &tgt, &src);
    }
    return true;
}

// ---- panel light ----

CrawlerPanelLight::CrawlerPanelLight(Crawler* crawler, const std::string& name)
    : CrawlerComponent(crawler, name) {}

void CrawlerPanelLight::ConnectLight(discsignals::DiscreteBundle* bundle, unsigned short line) {
    lightInput_.Connect(bundle, line);
}

void CrawlerPanelLight::ConnectInput(discsignals::DiscreteBundle* bundle, unsigned short line) {
    input_.Connect(bundle, line);
}

void CrawlerPanelLight::SetSourceImage(SURFHANDLE sheet) {
    sheet_ = sheet;
    hasSheet_ = true;
}

void CrawlerPanelLight::SetDimensions(std::uint16_t width, std::uint16_t height) {
    width_ = width;
    height_ = height;
}

void CrawlerPanelLight::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
}

void CrawlerPanelLight::SetSourceCoordinates(bool lit, int x, int y) {
    (lit ? litX_ : unlitX_) = x;
    (lit ? litY_ : unlitY_) = y;
}

void CrawlerPanelLight::OnPostStep(double, double, double) {
    // Either line alone lights the lamp. The result is kept in a member because the redraw event
    // picks the image from it.
    lit_ = input_.IsSet() || lightInput_.IsSet();
    if (lit_ != lastLit_) {
        lastLit_ = lit_;
        TriggerRedraw();
    }
}

bool CrawlerPanelLight::OnVCRedrawEvent(int, int, SURFHANDLE surf) {
    fw::WriteDebugLine("%s handling redraw event", GetQualifiedIdentifier().c_str());
    if (!hasSheet_) return false;
    oapiBlt(surf, sheet_, x_, y_, lit_ ? litX_ : unlitX_, lit_ ? litY_ : unlitY_, width_, height_);
    return true;
}

// ---- push button ----

CrawlerPBI::CrawlerPBI(Crawler* crawler, const std::string& name) : CrawlerPanelLight(crawler, name) {}

// Reads and drives one line, so a button goes dark and counts as released as soon as another
// button resets that line.
void CrawlerPBI::ConnectInput(discsignals::DiscreteBundle* bundle, unsigned short line) {
    CrawlerPanelLight::ConnectInput(bundle, line);
    output_.Connect(bundle, line);
}

bool CrawlerPBI::ConnectResetLine(discsignals::DiscreteBundle* bundle, unsigned short line) {
    if (resetLineCount_ >= kMaxResetLines) {
        fw::WriteLog(256, "(CrawlerPBI) %s takes at most %d reset lines; line %u not connected",
                     GetQualifiedIdentifier().c_str(), kMaxResetLines, static_cast<unsigned>(line));
        return false;
    }
    resetLines_[static_cast<std::size_t>(resetLineCount_)].Connect(bundle, line);
    ++resetLineCount_;
    return true;
}

// Sets the button's own line first, then clears the others, which makes a group of buttons
// exclusive. The button's own line must not be among its reset lines, or it would be cleared again
// at once.
void CrawlerPBI::Latch() {
    output_.SetLine();
    for (int i = 0; i < resetLineCount_; ++i) resetLines_[static_cast<std::size_t>(i)].ResetLine();
}

void CrawlerPBI::Press() {
    // Only a toggle button can release itself; pressing any other button again leaves its line
    // set. Releasing does not touch the reset lines.
    if (toggle_ && input_.IsSet())
        output_.ResetLine();
    else
        Latch();
}

bool CrawlerPBI::OnMouseEvent(int event, float, float) {
    if (!(event & PANEL_MOUSE_LBDOWN)) return false;
    Press();
    return true;
}

bool CrawlerPBI::GetStateString(unsigned long size, char* text) const {
    // An unset button gives no text, so "SET" is the only state there is to read back.
    if (!input_.IsSet()) return false;
    std::snprintf(text, size, "%s", "SET");
    return true;
}

bool CrawlerPBI::OnParseLine(const char* line) {
    oapiWriteLog(line);
    if (!fw::StartsWithNoCase(line, "SET")) return false;
    // The scenario is read before the parts connect their ports at post-creation, so the state is
    // only noted here and Realize latches it.
    loadedSet_ = true;
    return true;
}

void CrawlerPBI::Realize() {
    // A saved radio group comes back with only its pressed button set.
    if (loadedSet_) Latch();
}

}  // namespace vc
