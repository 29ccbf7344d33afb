// An orbiter whose first engine's controller runs its own computer units and software, with helpers
// to send command words and read the units' memories.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "EngineFixture.h"
#include "mps/DigitalComputerUnit.h"

namespace mps_test {

class ControllerFixture : public EngineFixture {
  protected:
    //! Loads the orbiter with the lines and powers both controller channels of engine 1.
    void LoadPowered(const std::string& lines = "") {
        ASSERT_NE(LoadOrbiter(lines), nullptr);
        Power(true, true);
    }
    //! A controller whose watchdogs are healthy, both units in a process.
    void LoadInProcess(int process) {
        const std::string p = std::to_string(process);
        LoadPowered("CIE_chA bWDT 0 0\nCIE_chB bWDT 0 0\nDCU_chA SW " + p + "\nDCU_chB SW " + p + "\n");
    }
    void Power(bool a, bool b) {
        SetLine("SSMEC_R2_SWITCHES", 0, a);
        SetLine("SSMEC_R2_SWITCHES", 1, b);
    }

    mps::DigitalComputerUnit& Unit(int channel) const { return *Controller().GetComputerUnit(channel); }
    std::uint16_t& Mem(int channel, int word) const { return Unit(channel).GetMemory()[word]; }
    int Process(int channel) const { return Unit(channel).GetProcess(); }

    //! Puts a word on the three command channels for the next controller step.
    void Put(std::uint16_t word) {
        for (int c = 1; c <= 3; ++c) Controller().VIE_WriteCommand(c, word);
    }
    //! Sends a word and runs one frame.
    void Send(std::uint16_t word) {
        Put(word);
        test->step();
    }
    void SendAll(std::initializer_list<std::uint16_t> words) {
        for (std::uint16_t w : words) Send(w);
    }
    //! Frames until the condition holds, at most a limit; true when it held.
    template <typename F>
    bool StepUntil(F condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            test->step();
        }
        return condition();
    }
};

}  // namespace mps_test
