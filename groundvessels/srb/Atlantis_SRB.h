// One solid rocket booster as a vessel of its own (module Orvex_SRB). The orbiter carries the
// left and the right booster on its "Orvex_SRB" child points and flies the stack with its own
// booster thrusters while they are attached. At separation it detaches each booster and hands it
// the state of the burn through SetPostSeparationParams; from then on the booster burns out along
// the booster thrust curve, fires its separation motors for 1.2 s, fades its trail streams over
// 240 s and deletes itself once it is free and below 250 m.
//
// Host lifecycle as this class takes it:
//   constructor: flight model 1 whatever the host asks for
//   clbkSetClassCaps: "Left" and "Type" items; shape, mass, propellant, thrusters, streams, the
//                     "Orvex_SRB" parent point and the segment meshes
//   clbkLoadStateEx / clbkSaveState: the host's lines and "SECTION_COUNT" (nothing of the burn)
//   clbkPostCreation: main propellant empty (the orbiter holds the stack's), separation motors
//                     full; a booster read from a scenario keeps the propellant it was saved with
//   clbkPostStep: burn, separation motors, trails, self-deletion.
//
// Class configuration: "Left" (TRUE left booster, FALSE right; absent: right, with a log line),
// "Type" ("FWC" ignoring case: the filament-wound-case booster; anything else: standard).
#pragma once

#include <interop/IOrvexSRB.h>
#include <orvex/host.h>

#include <array>

class Atlantis_SRB : public VESSEL3, public IOrvexSRB {
  public:
    static constexpr int kSegmentCount = 5;      //!< aft, aft center, forward center, forward, forward skirt
    static constexpr double kBurnEnd_s = 130.0;  //!< [s] after ignition the main burn stops
    static constexpr double kTrailFade_s = 240.0;     //!< [s] after ignition the trails are gone
    static constexpr double kSepMotorBurn_s = 1.2;    //!< [s] separation motor firing
    static constexpr double kSepMotorDecay = 0.583;   //!< [1/s] separation motor level fall
    static constexpr double kDeleteAltitude_m = 250;  //!< a free booster below this is removed
    //! [kg] the propellant load SetPostSeparationParams scales on the orbiter's side.
    static constexpr double kStandardPropellant_kg = 501673.161;
    static constexpr double kFWCPropellant_kg = 501440.015;
    static constexpr double kSepMotorPropellant_kg = 272.094;

    Atlantis_SRB(OBJHANDLE hVessel, int flightmodel);

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPostCreation() override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    void clbkVisualCreated(VISHANDLE vis, int refcount) override;
    void clbkVisualDestroyed(VISHANDLE vis, int refcount) override;

    //! Called by the orbiter right after it detached this booster: booster ignition time
    //! (simulation time), current thrust level and propellant fraction left.
    void SetPostSeparationParams(double ignitionTime, double thrustLevel, double propellantFraction) override;

    bool IsLeft() const { return left_; }
    bool IsFWC() const { return fwc_; }
    unsigned SectionCount() const { return sectionCount_; }
    bool Burning() const { return burning_; }
    bool SeparationMotorsFiring() const { return sepMotorsFiring_; }
    double TrailLevel(int i) const { return trailLevel_[static_cast<std::size_t>(i)]; }
    THRUSTER_HANDLE MainThruster() const { return thMain_; }
    THRUSTER_HANDLE SeparationMotor(int i) const { return thSep_[static_cast<std::size_t>(i)]; }
    PROPELLANT_HANDLE MainPropellant() const { return phMain_; }
    PROPELLANT_HANDLE SeparationMotorPropellant() const { return phSep_; }
    ATTACHMENTHANDLE StackAttachment() const { return ahStack_; }
    VISHANDLE Visual() const { return visual_; }

  private:
    void ReadClassItems(FILEHANDLE cfg);
    void LoadMeshes();
    void AddSegmentMeshes();
    void CreateThrusters();
    //! Main propellant empty, separation motors full: a booster on the stack.
    void SetStartPropellant();

    std::array<MESHHANDLE, kSegmentCount> segmentMeshes_{};
    VISHANDLE visual_ = nullptr;
    bool left_ = false;
    bool fwc_ = false;
    WORD sectionCount_ = kSegmentCount;  //!< "SECTION_COUNT"
    double ignitionTime_ = 0.0;          //!< [s] simulation time of booster ignition
    double sepMotorStart_ = 0.0;         //!< [s] simulation time of separation
    bool burning_ = false;               //!< main burn after separation
    std::size_t thrustSegment_ = 0;      //!< where the thrust curve was read last
    bool sepMotorsFiring_ = false;
    bool trailsFading_ = false;           //!< separated, trails not yet gone
    bool stateLoaded_ = false;            //!< read from a scenario: its PRPLEVEL stands
    std::array<double, 3> trailLevel_{};  //!< read by the host every frame
    PROPELLANT_HANDLE phMain_ = nullptr;
    PROPELLANT_HANDLE phSep_ = nullptr;
    THRUSTER_HANDLE thMain_ = nullptr;
    std::array<THRUSTER_HANDLE, 2> thSep_{};
    ATTACHMENTHANDLE ahStack_ = nullptr;  //!< parent point "Orvex_SRB"
};
