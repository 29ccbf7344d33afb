// A water spray boiler: cools the oil of the auxiliary power unit of the same number, and reports
// ready when its nitrogen supply is on and its controller has power from source A or B.
//
// Bundle "WSB" + the unit number (16 lines, Ports()): 0 out ready (read by the APU of the same number), 1 in
// controller power B, 2 in controller power A, 3 in nitrogen supply on. No scenario state.
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <cstdint>
#include <string>

#include "OrbiterWiring.h"

class WSB : public AtlantisSubsystem {
  public:
    enum Line : unsigned short { LINE_READY = 0, LINE_POWER_B = 1, LINE_POWER_A = 2, LINE_N2_SUPPLY = 3 };
    static constexpr int UNITS = 3;

    //! The lines it reads and writes (units 1 to UNITS), connected by Realize.
    std::array<discsignals::PortSpec, 4> Ports() {
        const discsignals::BundleSpec wsb = wiring::kWSB[unit_ >= 1 && unit_ <= UNITS ? unit_ - 1 : 0];
        return {{{wsb, LINE_READY, ready_},
                 {wsb, LINE_POWER_B, powerB_},
                 {wsb, LINE_POWER_A, powerA_},
                 {wsb, LINE_N2_SUPPLY, nitrogenSupply_}}};
    }

    WSB(AtlantisSubsystemDirector* director, const std::string& name, std::int16_t unit);
    ~WSB() override;

    void Realize() override;
    //! Ready follows the switches within the same step.
    void OnPreStep(double simT, double simDT, double mjd) override;
    //! The boiler keeps no scenario state.
    bool OnParseKeyValue(const char* key, const char* value) override;

    std::int16_t GetUnit() const { return unit_; }

  private:
    std::int16_t unit_;
    discsignals::DiscInPort powerB_, powerA_, nitrogenSupply_;
    discsignals::DiscOutPort ready_;
};
