// The GPC software container: owns the flight-software objects, keeps the current and the pending
// major mode, steps and offers crew entries only to the software active in the current mode, and nests
// the software's scenario state in its own subsystem block.
//
// A requested major mode (SetMajorMode) takes effect at the container's next pre-step: every software
// object is told the new mode in creation order and those that accept it form the active list, in
// creation order. Until the first request nothing is active, although the current mode reads 101.
//
// Scenario block body:
//   @BEGINSOFTWARE <name>
//   <key> <value>        one line per key of that software
//   @ENDSOFTWARE
// Active software writes its block, and so does inactive software that keeps state through the mode
// (KeepsStateWhileInactive); the reader accepts a block for any software. Until the first mode is
// entered (a save before the first frame after a load), the software whose blocks were read stands in
// for the active list, so the save keeps the blocks the scenario had.
#pragma once

#include <subsystems/AtlantisSubsystem.h>

#include <memory>
#include <string>
#include <vector>

#include "gpcsw/SimpleGPCSoftware.h"

namespace dps {

class SimpleGPCSystem : public AtlantisSubsystem {
  public:
    static constexpr unsigned int INITIAL_MAJOR_MODE = 101;
    static constexpr unsigned int NO_PENDING_MODE = 0;
    //! The GPC whose bus controllers carry the software's commands onto the data buses.
    static constexpr unsigned short COMMANDING_GPC = 1;

    //! The container with its ten software objects in dispatch order.
    explicit SimpleGPCSystem(AtlantisSubsystemDirector* director);
    //! An empty container, for software brought with AddSoftware (the container's own tests).
    static std::unique_ptr<SimpleGPCSystem> WithoutSoftware(AtlantisSubsystemDirector* director);
    ~SimpleGPCSystem() override;

    //! Requests a major mode for the next pre-step; 0 requests nothing.
    void SetMajorMode(unsigned int newMajorMode);
    //! Whether a crew OPS request for that mode is allowed from the current mode.
    bool IsValidMajorModeTransition(unsigned int newMajorMode) const;
    static bool IsValidMajorModeTransition(unsigned int currentMajorMode, unsigned int newMajorMode);
    unsigned int GetMajorMode() const { return majorMode_; }
    unsigned int GetPendingMajorMode() const { return pendingMajorMode_; }

    //! The first software of exactly that name; null (logged) when none has it.
    SimpleGPCSoftware* FindSoftware(const std::string& name) const;

    // Offered to the active software in list order; the first that accepts ends the offer.
    bool ItemInput(std::uint16_t spec, int item, const char* value);
    bool ExecPressed(std::uint16_t spec);
    bool OnPaint(std::uint16_t spec, vc::MDU* pMDU);
    bool OnDrawHUD(const HUDPAINTSPEC* hps, oapi::Sketchpad* skp);

    //! Takes ownership and appends to the creation (dispatch) order; for the container's own set-up.
    void AddSoftware(std::unique_ptr<SimpleGPCSoftware> software);
    const std::vector<std::unique_ptr<SimpleGPCSoftware>>& GetAllSoftware() const { return software_; }
    const std::vector<SimpleGPCSoftware*>& GetActiveSoftware() const { return active_; }
    //! The software whose blocks a save writes, in creation order: once a mode has been entered the
    //! active software and the inactive software that keeps state, before that the software read.
    std::vector<const SimpleGPCSoftware*> GetSavedSoftware() const;

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    void OnPropagate(double simT, double simDT, double mjd) override;
    void OnPostStep(double simT, double simDT, double mjd) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool OnReadState(FILEHANDLE scn) override;

  private:
    SimpleGPCSystem(AtlantisSubsystemDirector* director, bool withSoftware);
    //! Creates the flight software in its fixed order.
    void CreateSoftware();
    //! Adds the software to the read list, once, in creation order.
    void NoteBlockRead(SimpleGPCSoftware* software);

    std::vector<std::unique_ptr<SimpleGPCSoftware>> software_;  //!< creation order
    std::vector<SimpleGPCSoftware*> active_;                    //!< subset of software_, same order
    std::vector<SimpleGPCSoftware*> read_;  //!< software with a block in the scenario, same order
    bool modeEntered_ = false;              //!< a pre-step has entered a requested mode
    unsigned int majorMode_ = INITIAL_MAJOR_MODE;
    unsigned int pendingMajorMode_ = NO_PENDING_MODE;
};

}  // namespace dps
