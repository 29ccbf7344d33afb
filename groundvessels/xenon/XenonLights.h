// The xenon floodlight trailer (module "Orvex_Xenon_Lights"): two searchlight heads on pan and
// tilt mounts. Every 60 s it looks for an orbiter within 1000 m, aims both heads at the bottom of
// the orbiter's attachment chain (the pad, platform or crawler it stands on) and switches the
// lights on at night and off by day.
//
// Host lifecycle as this class takes it:
//   clbkSetClassCaps: trailer mesh, head animations, spotlights and glow thrusters (lights off)
//   clbkPreStep: retarget timer; at each expiry (the first in the first step) target, aim and
//                day/night switch; every step the glow thrusters follow the moving head points.
// Nothing is saved beyond the host's default state.
#pragma once

#include <interop/Lookup.h>
#include <orvex/host.h>

#include <array>
#include <memory>
#include <vector>

class XenonLights : public VESSEL3 {
  public:
    static constexpr int kHeads = 2;
    static constexpr double kRetargetPeriod_s = 60.0;    //!< [s] between two aims
    static constexpr double kInitialTimer_s = -0.1;      //!< [s] so the first step aims at once
    static constexpr double kTargetRange_m = 1000.0;     //!< [m] targets this far or farther are not aimed at
    static constexpr double kCrawlerAimHeight_m = 50.0;  //!< [m] above the trailer, for a crawler
    static constexpr double kStackAimHeight_m = 55.0;    //!< [m] above the trailer, for anything else
    static constexpr double kDaySunAngle_deg = 85.0;     //!< day while the sun is this close to local +y
    static constexpr const char* kOrbiterClass = interop::kOrbiterClass;
    static constexpr const char* kCrawlerClass = "Orvex_CT";
    static constexpr const char* kCrawler1980Class = "Orvex_CT_1980";
    static constexpr const char* kMeshName = "Orvex//KSC_xenon_lights_trailer";

    XenonLights(OBJHANDLE hVessel, int flightmodel);
    ~XenonLights() override;

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkPreStep(double simt, double simdt, double mjd) override;

    //! True with no celestial bodies, else while the sun (the first star, or the last body when
    //! there is none) stands no more than 85 degrees from the trailer's +y axis.
    bool IsDaytime() const;

    bool LightsOn() const { return lightsOn_; }
    bool TargetFound() const { return targetFound_; }
    OBJHANDLE Target() const { return target_; }
    double AimHeight() const { return aimHeight_; }
    double RetargetTimer() const { return retargetTimer_; }
    UINT PanAnimation(int head) const { return panAnim_[head]; }
    UINT TiltAnimation(int head) const { return tiltAnim_[head]; }
    const VECTOR3& HeadLightPoint(int head) const { return headLight_[head]; }
    LightEmitter* Spotlight(int head) const { return spotlights_[head]; }
    THRUSTER_HANDLE GlowThruster(int head) const { return glowThrusters_[head]; }
    PROPELLANT_HANDLE LightResource() const { return lightResource_; }
    UINT MeshIndex() const { return meshIndex_; }

  private:
    void DefineAnimations();
    void CreateLights();
    //! Scans the vessels for the first orbiter whose chain top lies within range; true when found.
    bool FindTarget();
    //! Turns both heads, their spotlights and glow thrusters to the unit direction d (trailer frame).
    void AimLights(const VECTOR3& d);
    void SwitchLights(bool on);

    UINT meshIndex_ = 0;
    std::array<UINT, kHeads> panAnim_{};
    std::array<UINT, kHeads> tiltAnim_{};
    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> transforms_;
    //! [m] trailer frame; moved by the head animations, read by the glow thrusters every step.
    std::array<VECTOR3, kHeads> headLight_{{{-2.395, 1.526, 0.488}, {2.395, 1.526, 0.488}}};
    PROPELLANT_HANDLE lightResource_ = nullptr;  //!< feeds both glow thrusters
    std::array<THRUSTER_HANDLE, kHeads> glowThrusters_{};
    std::array<LightEmitter*, kHeads> spotlights_{};
    bool lightsOn_ = false;
    bool targetFound_ = false;
    OBJHANDLE target_ = nullptr;              //!< top of the orbiter's attachment chain
    double aimHeight_ = kStackAimHeight_m;    //!< [m] replaces the target's height when aiming
    double retargetTimer_ = kInitialTimer_s;  //!< [s] counts down; the aim is renewed at each expiry
};
