#include "mps/DigitalComputerUnit.h"

#include "mps/SSMEController.h"

namespace mps {

DigitalComputerUnit::DigitalComputerUnit(int channel, SSMEController* controller)
    : channel_(channel), controller_(controller) {}

DigitalComputerUnit::~DigitalComputerUnit() = default;

void DigitalComputerUnit::Step(double simT, double simDT) {
    time_ = simT;
    stepLength_ = simDT;
    if (controller_->IsChannelPowered(channel_))
        Boot();
    else
        Halt();
}

}  // namespace mps
