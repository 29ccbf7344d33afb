// Drives the six main-engine status lights of the forward panel from the main-engine operating
// program's status flags: lines 0-2 of "MPS_STATUS_LIGHTS" are the red lights of engines 1-3 (shutdown
// or post-shutdown phase), lines 3-5 the yellow lights (electrical or hydraulic lockup, data loss or
// status bit 2). With the external tank gone every light is off.
//
// Active in major modes 101, 102, 103 and 601. Outside them it is not stepped, so the lights keep what
// they showed last. No scenario keys, displays or ITEMs.
#pragma once

#include <discsignals/DiscPorts.h>

#include <array>

#include "OrbiterWiring.h"
#include "gpcsw/SimpleGPCSoftware.h"

namespace dps {

class SSME_SOP;

class MPS_Dedicated_Display_Driver : public SimpleGPCSoftware {
  public:
    static constexpr int ENGINES = 3;

    //! The lines it writes, connected by Realize.
    std::array<discsignals::PortSpec, 2 * ENGINES> Ports() {
        const discsignals::BundleSpec lights = wiring::kMPSStatusLights;
        return {{{lights, 0, red_[0]},
                 {lights, 3, yellow_[0]},
                 {lights, 1, red_[1]},
                 {lights, 4, yellow_[1]},
                 {lights, 2, red_[2]},
                 {lights, 5, yellow_[2]}}};
    }

    explicit MPS_Dedicated_Display_Driver(SimpleGPCSystem* system);
    ~MPS_Dedicated_Display_Driver() override;

    void Realize() override;
    bool OnMajorModeChange(unsigned int newMajorMode) override;
    void OnPostStep(double simT, double simDT, double mjd) override;

  private:
    SSME_SOP* sop_ = nullptr;
    std::array<discsignals::DiscOutPort, ENGINES> red_;
    std::array<discsignals::DiscOutPort, ENGINES> yellow_;
};

}  // namespace dps
