// The main-engine operating program: the flight software's only road to the three main engines.
//
// Pre-step: reads each engine interface unit's primary and secondary records, checks each data path by
// its time stamp (the controller's time of the previous frame), decodes the engine status word into
// status flags and the percent chamber pressure; from major mode 102 on it also confirms MECO, runs the
// two post-MECO timers and the low-level cutoff. Post-step: turns the command requests of the launch
// sequencer and ascent guidance into at most one command word per engine.
//
// Active in major modes 101 to 105 (on a vessel). No scenario keys and no displays. Engine numbers are 1..3;
// any other number is refused (requests ignored, flags false, pressure 0).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "gpcsw/SimpleGPCSoftware.h"

namespace mps {
class EIU;
}

namespace dps {

class SSME_SOP : public SimpleGPCSoftware {
  public:
    static constexpr int ENGINES = 3;
    //! Chamber-pressure counts per percent of rated power level.
    static constexpr double PC_COUNTS_PER_PERCENT = 27.46789;
    static constexpr double STAMP_TOLERANCE_s = 0.0001;
    static constexpr double MECO_CONFIRM_PC = 30.0;      //!< [%] every engine below this
    static constexpr double POST_MECO_DELAY_s = 120.0;   //!< before each post-MECO command
    static constexpr double LOW_LEVEL_CUTOFF_PCT = 0.2;  //!< [%] of the ET load
    static constexpr int DATA_LOSS_STEPS = 4;

    explicit SSME_SOP(SimpleGPCSystem* system);
    ~SSME_SOP() override;

    bool OnMajorModeChange(unsigned int newMajorMode) override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    void OnPostStep(double simT, double simDT, double mjd) override;

    // Requests; the words go out in the next post-step.
    void SetStartEnableCommand(int engine);
    void SetStartCommand(int engine);
    void SetShutdownEnableCommand(int engine);
    void SetShutdownCommand(int engine);
    //! [%] of rated power level, for all three engines.
    void SetThrottleCommand(double level_pct);
    //! Shutdown enable and shutdown of all three engines.
    void SetMECOCommand();

    bool GetEngineReadyFlag(int engine) const;
    bool GetShutdownPhaseFlag(int engine) const;
    bool GetPostShutdownPhaseFlag(int engine) const;
    bool GetHydraulicLockupFlag(int engine) const;
    bool GetElectricalLockupFlag(int engine) const;
    bool GetMajorComponentFailureFlag(int engine) const;
    bool GetStatusBit2Flag(int engine) const;
    bool GetDataPathFailureFlag(int engine) const;
    bool GetDataLossFlag(int engine) const;
    //! [%] of rated power level from the last decoded record; 0 for an invalid engine.
    double GetPercentChamberPress(int engine) const;
    bool GetMECOCommandFlag() const { return mecoCommand_; }
    bool GetMECOConfirmedFlag() const { return mecoConfirmed_; }
    //! The last word sent to an engine (0 before the first).
    std::uint16_t GetLastCommand(int engine) const;

    //! The throttle word for a level [%]: 0xD400 plus the 10-bit count, the count held to 0..1023.
    static std::uint16_t ThrottleWord(double level_pct);

  protected:
    // The vessel services the program uses.
    virtual mps::EIU* GetEIU(int engine) const;
    virtual double GetETPropellantLevel() const;
    //! Sends the word to the engine's interface unit over the flight-critical buses FC5, FC6 and FC7
    //! (one command channel each) through the commanding GPC; true when the unit answered on any.
    virtual bool SendCommandWord(int engine, std::uint16_t word);

  private:
    struct Engine {
        // Requests.
        bool startEnable = false, start = false, shutdownEnable = false, shutdown = false;
        bool throttle = false, dump = false, terminate = false;
        std::uint16_t lastCommand = 0;
        // Data and its paths.
        std::array<std::uint16_t, 32> primary{};
        std::array<std::uint16_t, 6> secondary{};
        std::uint16_t primaryErrors = 0, secondaryErrors = 0, bothInvalid = 0;
        bool primaryInvalid = false, secondaryInvalid = false;
        // Decoded.
        bool decoded = false;  //!< a record of the engine has been decoded
        double pc_pct = 0.0;
        int phase = 0, mode = 0;
        bool bit15 = false;
        // Status flags.
        bool ready = false, shutdownPhase = false, postShutdownPhase = false;
        bool hydraulicLockup = false, electricalLockup = false, mcf = false, statusBit2 = false;
        bool dataPathFailure = false, dataLoss = false;
    };

    static bool Valid(int engine) { return engine >= 1 && engine <= ENGINES; }
    Engine& E(int engine) { return engines_[static_cast<std::size_t>(engine - 1)]; }
    const Engine& E(int engine) const { return engines_[static_cast<std::size_t>(engine - 1)]; }
    //! Time test of one path; true when it passed. errors/invalid are that path's counters.
    static bool CheckPath(const std::uint16_t* record, double t0, std::uint16_t& errors, bool& invalid,
                          bool& dataPathFailure);
    static void Decode(Engine& e, const std::uint16_t* record);
    static void UpdateStatusFlags(Engine& e);
    void ReadEngine(int engine, double t0, bool padMode);
    void ConfirmMECO(double simT);
    //! The word this post-step sends to the engine, if any; the requests it answers are cleared only
    //! when the unit took the word.
    void SendCommand(int engine);

    std::array<Engine, ENGINES> engines_{};
    double throttleLevel_pct_ = 0.0;
    bool mecoCommand_ = false;
    bool mecoConfirmed_ = false;
    std::optional<double> mecoConfirmTime_;  //!< [s] armed at MECO confirmation, until 0xA400
    std::optional<double> dumpTime_;         //!< [s] armed at 0xA400, until 0xD000
};

}  // namespace dps
