// The external tank as a vessel of its own (module Orvex_Tank). The orbiter carries it on its
// "Orvex_ET" child point, switches it to the scorched texture at booster separation
// (UseBurntTexture) and detaches it at tank separation. Once free, the tank vents in irregular
// pulses from 120 s after its release and deletes itself when it reaches altitude 0.
//
// Host lifecycle as this class takes it:
//   constructor: flight model 1 whatever the host asks for
//   clbkSetClassCaps: "Type" item (mesh and empty mass), shape, vent thruster, "Orvex_ET" point
//   clbkLoadStateEx / clbkSaveState: the host's lines, "BURNT_TEX", "EMPTY_MASS", "ET_TEX_NAME"
//   clbkVisualCreated: re-applies the scorched texture, then the named texture
//   clbkPostStep: self-deletion, vent timing and pulses.
//
// Class configuration: "Type" beginning with "SLWT" (or absent), "LWT" or "SWT", ignoring case;
// any other type is built as the SLWT, with a log line.
#pragma once

#include <interop/IOrvexTank.h>
#include <orvex/host.h>

#include <string>

class Atlantis_Tank : public VESSEL2, public IOrvexTank {
  public:
    enum class TankType { SLWT, LWT, SWT };

    static constexpr double kVentDelay_s = 120.0;  //!< [s] after release the venting starts
    static constexpr double kVentPropellant_kg = 400.0;
    static constexpr double kSilentPulse = 0.75;  //!< pulse values up to this vent nothing
    static constexpr int kPulseSteps = 50;        //!< steps of a pulse of value 0
    static constexpr const char* kBurntTexture = "Orvex/ETburntex.dds";
    static constexpr const char* kTextureError = "(Atlantis_Tank) ERROR: Could not update texture";

    Atlantis_Tank(OBJHANDLE hVessel, int flightmodel);

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    void clbkVisualCreated(VISHANDLE vis, int refcount) override;
    void clbkVisualDestroyed(VISHANDLE vis, int refcount) override;

    //! Called by the orbiter at booster separation: the tank is scorched from now on.
    void UseBurntTexture() override;
    //! Makes the named texture texture 1 of the tank's mesh (logs when the tank has no visual).
    virtual void UpdateTexture(const char* name);

    TankType Type() const { return type_; }
    bool Burnt() const { return burnt_; }
    double SavedEmptyMass() const { return emptyMass_; }
    const std::string& TextureName() const { return textureName_; }
    double VentStartTime() const { return ventStart_; }
    double PulseValue() const { return pulse_; }
    THRUSTER_HANDLE VentThruster() const { return thVent_; }
    PROPELLANT_HANDLE VentPropellant() const { return phVent_; }
    ATTACHMENTHANDLE StackAttachment() const { return ahStack_; }
    int MeshIndex() const { return meshIndex_; }
    VISHANDLE Visual() const { return visual_; }

  private:
    void ReadType(FILEHANDLE cfg);

    TankType type_ = TankType::SLWT;
    MESHHANDLE mesh_ = nullptr;
    int meshIndex_ = -1;
    VISHANDLE visual_ = nullptr;
    DEVMESHHANDLE devMesh_ = nullptr;
    bool burnt_ = false;                  //!< "BURNT_TEX"
    double emptyMass_ = -1.0;             //!< [kg] "EMPTY_MASS"; not saved while not positive
    std::string textureName_;             //!< "ET_TEX_NAME"
    ATTACHMENTHANDLE ahStack_ = nullptr;  //!< parent point "Orvex_ET"
    PROPELLANT_HANDLE phVent_ = nullptr;
    THRUSTER_HANDLE thVent_ = nullptr;
    double ventStart_ = -1.0;         //!< [s] simulation time; negative until the tank is first found free
    short pulseSteps_ = kPulseSteps;  //!< steps since the last pulse change
    double pulse_ = 0.0;              //!< fractional part of 10 x simulation time at the last change
};

//! Module export: applies a host state record to a tank vessel.
DLLCLBK void ovcSetState(VESSEL* vessel, const VESSELSTATUS* status);
