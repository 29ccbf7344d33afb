// The main-engine controller software: the program each digital computer unit runs, one process per
// engine phase and mode. All of its state lives in the unit's word memory.
#pragma once

namespace mps {

class DigitalComputerUnit;

class SSMEControllerSW {
  public:
    static constexpr int PROCESSES = 26;

    explicit SSMEControllerSW(DigitalComputerUnit* unit) : unit_(unit) {}
    virtual ~SSMEControllerSW() = default;

    SSMEControllerSW(const SSMEControllerSW&) = delete;
    SSMEControllerSW& operator=(const SSMEControllerSW&) = delete;

    virtual void Process01() = 0;
    virtual void Process02() = 0;
    virtual void Process03() = 0;
    virtual void Process04() = 0;
    virtual void Process05() = 0;
    virtual void Process06() = 0;
    virtual void Process07() = 0;
    virtual void Process08() = 0;
    virtual void Process09() = 0;
    virtual void Process10() = 0;
    virtual void Process11() = 0;
    virtual void Process12() = 0;
    virtual void Process13() = 0;
    virtual void Process14() = 0;
    virtual void Process15() = 0;
    virtual void Process16() = 0;
    virtual void Process17() = 0;
    virtual void Process18() = 0;
    virtual void Process19() = 0;
    virtual void Process20() = 0;
    virtual void Process21() = 0;
    virtual void Process22() = 0;
    virtual void Process23() = 0;
    virtual void Process24() = 0;
    virtual void Process25() = 0;
    virtual void Process26() = 0;
    //! Fills the output table; returns its length in words.
    virtual int BuildOutputTable() = 0;
    //! The unit's power supply has just lost power.
    virtual void OnPowerLoss() = 0;

    using ProcessEntry = void (SSMEControllerSW::*)();
    //! Entry point of process number 1..26; nullptr for any other number.
    static ProcessEntry Entry(int process);

  protected:
    DigitalComputerUnit* unit_;
};

}  // namespace mps
