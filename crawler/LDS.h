// The laser docking system display of a cab: a needle that shows the crawler's sideways offset from
// the nearest platform point ("XMLP...") of a pad or the assembly building, at one of three
// sensitivities chosen by range switches. Both cabs' displays take both cabs' clicks, so the switches
// move together. The switches are not saved: after a load they are off and the needle is centred.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "CrawlerCabPanels.h"

namespace vc {

class LDS : public CrawlerPanel {
  public:
    static constexpr int kSwitches = 3;
    static constexpr int kForwardArea = 40;
    static constexpr int kRearArea = 90;

    LDS(Crawler* crawler, const std::string& name, int cab);
    ~LDS() override;

    void DefineVCAnimations(UINT vcMeshIndex) override;
    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override {}
    bool OnVCMouseEvent(int areaId, int event, const VECTOR3& p) override;
    void OnPostStep(double simT, double simDT, double mjd) override;

    //! The nearest platform point of a pad or the assembly building, from the crawler's own point.
    struct Target {
        bool found = false;
        double offset_m = 0.0;    //!< sideways, positive to the crawler's left
        double ahead_m = 0.0;     //!< along the crawler's heading, positive ahead
        double distance_m = 0.0;  //!< straight-line
    };
    Target NearestTarget() const;
    //! [m] the crawler's sideways offset from the nearest platform point (written to the debug line);
    //! 0 without one.
    double FindTarget() const;
    //! Needle position 0..1 (0.5 centred) for an offset at a range's full scale.
    static double CalcNeedlePos(double range, double offset);

    bool SwitchOn(int k) const { return switchOn_[static_cast<std::size_t>(k)]; }
    double NeedlePosition() const { return needle_; }

  private:
    std::array<bool, kSwitches> switchOn_ = {false, false, false};
    std::array<UINT, kSwitches> switchAnimation_ = {0, 0, 0};
    UINT needleAnimation_ = 0;
    bool animationsDefined_ = false;
    double needle_ = 0.5;
    std::vector<std::unique_ptr<MGROUP_ROTATE>> switchTransforms_;
    std::vector<std::unique_ptr<MGROUP_TRANSLATE>> needleTransforms_;
};

}  // namespace vc
