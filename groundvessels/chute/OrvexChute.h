// The landing drag chute after the orbiter has jettisoned it (module OrvexChute, vessel class
// "Orvex_Chute"; the orbiter names it after itself with "-Chute"). It starts fully inflated and
// collapses within 2.5 s; its drag follows the inflation.
//
// Host lifecycle as this class takes it:
//   constructor: mass, mesh, inflation animation, the drag element it drives, touchdown points
//   clbkLoadStateEx / clbkSaveState: the host's lines and "CHUTE_INFLATION"
//   clbkPreStep: deflation.
// It sets no class capabilities of its own.
#pragma once

#include <orvex/host.h>

#include <memory>

class OrvexChute : public VESSEL2 {
  public:
    static constexpr double kDeflationRate = 0.4;  //!< [1/s] inflation lost per second
    static constexpr double kDragFactor = 45.0;    //!< [m^2] drag area at full inflation
    static constexpr double kGroundClearance = 0.3;  //!< [m] origin above the ground it lies on

    OrvexChute(OBJHANDLE hVessel, int flightmodel);

    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPreStep(double simt, double simdt, double mjd) override;

    double Inflation() const { return inflation_; }
    UINT InflationAnimation() const { return anim_; }
    UINT MeshIndex() const { return meshIndex_; }

  private:
    void DefineAnimations();

    MESHHANDLE mesh_ = nullptr;
    UINT meshIndex_ = 0;
    UINT anim_ = 0;
    double inflation_ = 1.0;  //!< 0..1, "CHUTE_INFLATION"; the drag element reads it every step
    std::unique_ptr<MGROUP_SCALE> inflationScale_;
};
