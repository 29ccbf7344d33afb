// The cab panels' four kinds of component: a bar gauge drawn with GDI, a numeric display built from
// digit glyphs, a panel light and a latching push button with its own light. Each reads or drives
// crawler bundle lines and draws into a redraw area of a cab panel texture, from the module's
// surfaces of bitmaps 101 (buttons and lights), 102 (digits) and 103 (brake light).
#pragma once

#include <discsignals/DiscPorts.h>
#include <vc/BasicVCComponent.h>

#include <array>
#include <cstdint>

class Crawler;

namespace vc {

using CrawlerComponent = BasicVCComponent<Crawler>;

//! A gauge or display redraws when its scaled input moved by more than 0.01; below a zero scale that
//! threshold is negative, so every step passes it (kept: a mirrored read-out never misses a change).
//! Unsure (a scale that is no number) counts as every step, which is always safe to assume.
inline bool RedrawsAtEveryStep(float scale) {
    return !(0.01f / scale >= 0.0f);
}

//! A horizontal or vertical bar from a zero line, with a tick line at every division.
class CrawlerBarGauge : public CrawlerComponent {
  public:
    CrawlerBarGauge(Crawler* crawler, const std::string& name, bool vertical);

    void OnPreStep(double simT, double simDT, double mjd) override;
    bool OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) override;

    void SetScale(float scale) { scale_ = scale; }
    //! A gauge with a negative scale redraws at every step, whatever its input did.
    bool RedrawsEveryStep() const { return RedrawsAtEveryStep(scale_); }
    void SetRange(double min, double max);
    //! The gauge's size in pixels; the tick spacing is its length along the axis over the divisions.
    void SetDimensions(std::uint16_t width, std::uint16_t height, std::uint16_t divisions);
    void SetPosition(int x, int y);
    void SetInput(discsignals::DiscreteBundle* bundle, unsigned short line);

  private:
    bool vertical_;
    discsignals::DiscInPort input_;
    double min_ = 0.0, max_ = 1.0;
    float scale_ = 1.0f;
    float lastDrawn_ = -2.0f;
    int x_ = 0, y_ = 0;
    std::uint16_t width_ = 0, height_ = 0, spacing_ = 0;
};

//! A row of digit cells showing |input x scale| with two decimals; a minus glyph fills the cells left of
//! the digits when the value is negative.
class CrawlerDigitalDisplay : public CrawlerComponent {
  public:
    CrawlerDigitalDisplay(Crawler* crawler, const std::string& name);

    void OnPreStep(double simT, double simDT, double mjd) override;
    bool OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) override;

    void SetScale(float scale) { scale_ = scale; }
    //! A display with a negative scale redraws at every step, whatever its input did.
    bool RedrawsEveryStep() const { return RedrawsAtEveryStep(scale_); }
    void SetDimensions(std::uint16_t width, std::uint16_t height, std::uint16_t digits);
    void SetInput(discsignals::DiscreteBundle* bundle, unsigned short line);

  private:
    discsignals::DiscInPort input_;
    float scale_ = 1.0f;
    float lastDrawn_ = -2.0f;
    std::uint16_t width_ = 0, height_ = 0, digits_ = 0, cellWidth_ = 0;
};

//! A sprite from a sheet, lit while its light input or its second input is set.
class CrawlerPanelLight : public CrawlerComponent {
  public:
    CrawlerPanelLight(Crawler* crawler, const std::string& name);

    void OnPostStep(double simT, double simDT, double mjd) override;
    bool OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) override;

    virtual void ConnectLight(discsignals::DiscreteBundle* bundle, unsigned short line);
    virtual void ConnectInput(discsignals::DiscreteBundle* bundle, unsigned short line);

    void SetSourceImage(SURFHANDLE sheet);
    void SetDimensions(std::uint16_t width, std::uint16_t height);
    void SetPosition(int x, int y);
    void SetSourceCoordinates(bool lit, int x, int y);

    bool IsLit() const { return lit_; }

  protected:
    discsignals::DiscInPort lightInput_, input_;

  private:
    SURFHANDLE sheet_ = nullptr;
    bool hasSheet_ = false;
    int litX_ = 0, litY_ = 0, unlitX_ = 0, unlitY_ = 0, x_ = 0, y_ = 0;
    std::uint16_t width_ = 0, height_ = 0;
    bool lastLit_ = false, lit_ = false;
};

//! A push button that latches its own line and resets up to kMaxResetLines others (a radio group), or
//! with the toggle flag switches its line on and off; its light shows the line.
class CrawlerPBI : public CrawlerPanelLight {
  public:
    static constexpr int kMaxResetLines = 5;

    CrawlerPBI(Crawler* crawler, const std::string& name);

    void Realize() override;
    bool OnParseLine(const char* line) override;
    bool OnMouseEvent(int event, float u, float v) override;
    bool GetStateString(unsigned long size, char* text) const override;
    //! Connects the light's second input and the button's own output to the same line.
    void ConnectInput(discsignals::DiscreteBundle* bundle, unsigned short line) override;
    //! One more line the button resets when pressed; false (with a log line) past kMaxResetLines.
    bool ConnectResetLine(discsignals::DiscreteBundle* bundle, unsigned short line);

    void SetToggle(bool toggle) { toggle_ = toggle; }
    void Press();

  private:
    //! Sets the own line and resets the group's other lines.
    void Latch();

    discsignals::DiscOutPort output_;
    std::array<discsignals::DiscOutPort, kMaxResetLines> resetLines_;
    int resetLineCount_ = 0;
    bool toggle_ = false;
    bool loadedSet_ = false;
};

}  // namespace vc
