// The crawler's two driving cabs, forward (cab 0) and rear (cab 1), each with a left, a centre and a
// right panel. The panels only read and write bundle lines: the left panel's push buttons choose the
// brake and the drive direction, the centre panel shows the speed and turns the steering wheel, the
// right panel chooses the steering mode and shows the steering angles and the jacking height. Both
// cabs' buttons share their lines, so each cab shows what the other selected; the rear cab mirrors
// what "forward" means and its VC area ids are offset by 50.
#pragma once

#include <vc/BasicPanel.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "Crawler.h"
#include "CrawlerCabComponents.h"

class Crawler;

namespace vc {

//! Common base of the cab panels and the laser docking display.
class CrawlerPanel : public BasicPanel<Crawler> {
  public:
    static constexpr int kRearAreaOffset = 50;

    CrawlerPanel(Crawler* crawler, const std::string& name, int cab);

    int Cab() const { return cab_; }
    //! The cab's reference position in the crawler's frame; the click regions are offsets from it.
    VECTOR3 CabReference() const;
    //! A click-region corner given for the rear cab, mirrored (x and z negated) for the forward cab.
    VECTOR3 CabOffset(const VECTOR3& rearOffset) const;
    //! VC area id `base` of this cab.
    int Area(int base) const { return base + kRearAreaOffset * cab_; }
    //! The pre-step of a step whose lines are all as in the step before: every part would do what it
    //! did then, which is nothing but for the read-outs that redraw at every step; those are stepped.
    void OnSteadyPreStep(double simT, double simDT, double mjd);

  protected:
    //! A light's sprites: drawn at (0, 0) of its area, width x height from the sheet.
    static void InitSprites(CrawlerPanelLight* light, SURFHANDLE sheet, std::uint16_t width,
                            std::uint16_t height, const POINT& unlit, const POINT& lit);
    //! 60 x 30 sprites from bitmap 101: unlit (0, 93), lit (0, 62).
    static void InitStandardPBI(CrawlerPBI* pbi);
    //! Registers a mouse area with a quadrilateral click region from rear-cab corner offsets.
    void RegisterMouseArea(int id, int redrawMode, const std::array<VECTOR3, 4>& rearCorners) const;
    //! Registers a display area on texture `texture` (1 or 2) of the cab's panel mesh.
    void RegisterDisplayArea(int id, int texture, const RECT& rect) const;
    //! The panel's read-outs, once their scales are set: those that redraw at every step are kept
    //! for OnSteadyPreStep.
    template <class... Readouts>
    void NoteReadouts(Readouts*... readouts) {
        everyStep_.clear();
        ((readouts->RedrawsEveryStep() ? everyStep_.push_back(readouts) : void()), ...);
    }

  private:
    int cab_;
    std::vector<CrawlerComponent*> everyStep_;
};

//! Brake and drive-direction push buttons, brake light, engine command display and speed lever.
class CrawlerLeftPanel : public CrawlerPanel {
  public:
    CrawlerLeftPanel(Crawler* crawler, const std::string& name, int cab);
    ~CrawlerLeftPanel() override;

    void DefineVCAnimations(UINT vcMeshIndex) override;
    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;

    double SpeedLeverState() const { return leverState_; }
    //! The lever's animation, once the virtual cockpit defined it.
    std::optional<UINT> SpeedLeverAnimation() const {
        return leverDefined_ ? std::optional<UINT>(leverAnimation_) : std::nullopt;
    }

  private:
    CrawlerPBI* brake_;
    CrawlerPBI* forward_;
    CrawlerPBI* reverse_;
    CrawlerPBI* neutral_;
    CrawlerPanelLight* brakeLight_;
    CrawlerDigitalDisplay* commandVoltage_;
    discsignals::DiscInPort targetSpeed_;
    std::unique_ptr<MGROUP_ROTATE> leverRotation_;
    UINT leverAnimation_ = 0;
    bool leverDefined_ = false;
    double leverState_ = 0.0;
    Crawler::Applied leverApplied_;  //!< the lever state last set on the animation
};

//! Speed gauge and display, and the steering wheel.
class CrawlerCenterPanel : public CrawlerPanel {
  public:
    CrawlerCenterPanel(Crawler* crawler, const std::string& name, int cab);
    ~CrawlerCenterPanel() override;

    void DefineVCAnimations(UINT vcMeshIndex) override;
    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;

    double SteeringWheelState() const { return wheelState_; }
    //! The wheel's animation, once the virtual cockpit defined it.
    std::optional<UINT> SteeringWheelAnimation() const {
        return wheelDefined_ ? std::optional<UINT>(wheelAnimation_) : std::nullopt;
    }

  private:
    CrawlerBarGauge* speedGauge_;
    CrawlerDigitalDisplay* speedDisplay_;
    discsignals::DiscInPort steeringCommand_, reducedRange_;
    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> transforms_;
    UINT wheelAnimation_ = 0;
    bool wheelDefined_ = false;
    double wheelState_ = 0.5;
    Crawler::Applied wheelApplied_;  //!< the wheel state last set on the animation
};

//! Steering-mode push buttons, commanded and actual steering gauges and displays, average height.
class CrawlerRightPanel : public CrawlerPanel {
  public:
    CrawlerRightPanel(Crawler* crawler, const std::string& name, int cab);

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;

  private:
    //! Scale 6 (a steering fraction in degrees), range -7..7, 481 x 28, 37 divisions.
    static void InitSteeringGauge(CrawlerBarGauge* gauge);
    //! Scale 6, 150 x 42, 5 digits.
    static void InitSteeringDisplay(CrawlerDigitalDisplay* display);

    CrawlerPBI* independent_;
    CrawlerPBI* crab_;
    CrawlerPBI* greatCircle_;
    CrawlerPBI* mode_;
    CrawlerDigitalDisplay* desiredValue_;
    CrawlerBarGauge* desiredGauge_;
    CrawlerDigitalDisplay* leftValue_;
    CrawlerBarGauge* leftGauge_;
    CrawlerDigitalDisplay* rightValue_;
    CrawlerBarGauge* rightGauge_;
    CrawlerDigitalDisplay* heightValue_;
    CrawlerBarGauge* heightGauge_;
};

}  // namespace vc
