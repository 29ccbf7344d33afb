#include "mps/ComputerInterfaceElectronics.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <cstring>

#include "mps/DigitalComputerUnit.h"
#include "mps/SSMEController.h"

namespace mps {

namespace {

//! [s] slack of the other-channel test for rounding of the step times.
constexpr double kKickSlack_s = 0.00001;

//! The scenario key of the channel's two watchdog states ("CIE_chA bWDT").
std::string WatchdogKey(char channel) {
    return fw::BoundedFormat(32, "CIE_ch%c bWDT", channel);
}

}  // namespace

ComputerInterfaceElectronics::ComputerInterfaceElectronics(int channel, SSMEController* controller)
    : channel_(channel), controller_(controller) {}

ComputerInterfaceElectronics::~ComputerInterfaceElectronics() = default;

void ComputerInterfaceElectronics::Connect(DigitalComputerUnit* unit, InputElectronics* inputA,
                                           InputElectronics* inputB, ComputerInterfaceElectronics* other) {
    unit_ = unit;
    inputA_ = inputA;
    inputB_ = inputB;
    other_ = other;
}

void ComputerInterfaceElectronics::SetTime(double simT, double simDT) {
    now_ = simT;
    stepLength_ = simDT;
}

std::uint16_t ComputerInterfaceElectronics::DIO(std::uint16_t address, std::uint16_t word) {
    const unsigned device = (address >> 12) & 0x7u;
    const unsigned reg = (address >> 8) & 0xFu;
    if ((address & 0x8000u) != 0) {
        if (device <= 1) {
            controller_->OE_WriteStorageRegister(static_cast<int>(device), word, channel_);
            return 0;
        }
        fw::WriteLog(256, " ComputerInterfaceElectronics::DIO || DIO_DEV_OUTPUT || %d %d", address, word);
        return 0;
    }
    if (device <= 1) {
        if (reg <= OutputElectronics::ONOFF_2)
            return controller_->OE_ReadRegister(static_cast<int>(device), static_cast<int>(reg));
        fw::WriteLog(256,
                     device == 0 ? " ComputerInterfaceElectronics::DIO || DIO_DEV_OEchA || %d %d"
                                 : " ComputerInterfaceElectronics::DIO || DIO_DEV_OEchB || %d %d",
                     address, word);
        return 0;
    }
    if (device == 2) {
        if (reg < VehicleInterfaceElectronics::COMMAND_CHANNELS)
            return controller_->VIE_ReadCommand(static_cast<int>(reg) + 1);
        fw::WriteLog(256, " ComputerInterfaceElectronics::DIO || DIO_DEV_VIE || %d %d", address, word);
        return 0;
    }
    fw::WriteLog(256, " ComputerInterfaceElectronics::DIO || DIO_DEV_INPUT || %d %d", address, word);
    return 0;
}

void ComputerInterfaceElectronics::DMARead(std::uint16_t source, std::uint16_t memoryAddress, int count) {
    if (unit_ == nullptr) return;
    std::uint16_t* memory = unit_->GetMemory();
    const int size = unit_->GetMemorySize();
    for (int k = 0; k < count; ++k) {
        const int address = memoryAddress + k;
        const int from = source + k;
        if (address >= size) return;
        const InputElectronics* input = from < 0x2000 ? inputA_ : from < 0x4000 ? inputB_ : nullptr;
        if (input == nullptr) return;  // only the two input electronics pages exist
        memory[address] = input->GetData(static_cast<std::uint16_t>(from));
    }
}

void ComputerInterfaceElectronics::DMAWrite(int port, std::uint16_t memoryAddress, int count) {
    if (unit_ == nullptr) return;
    // The transfer buffer holds one record; words beyond it or beyond the memory are not sent.
    std::array<std::uint16_t, DATA_RECORD_WORDS> record{};
    const std::uint16_t* memory = unit_->GetMemory();
    const int size = unit_->GetMemorySize();
    for (int k = 0; k < count && k < DATA_RECORD_WORDS && memoryAddress + k < size; ++k)
        record[static_cast<std::size_t>(k)] = memory[memoryAddress + k];
    if (port == 1)
        controller_->VIE_SendPrimaryData(record.data(), channel_);
    else
        controller_->VIE_SendSecondaryData(record.data(), channel_);
}

void ComputerInterfaceElectronics::KickWatchdog(int watchdog) {
    if (watchdog < 0 || watchdog >= WATCHDOGS) return;
    lastKick_[static_cast<std::size_t>(watchdog)] = now_;
}

void ComputerInterfaceElectronics::ResetWatchdog(int watchdog) {
    if (watchdog < 0 || watchdog >= WATCHDOGS) return;
    expired_[static_cast<std::size_t>(watchdog)] = false;
    lastKick_[static_cast<std::size_t>(watchdog)] = now_;
}

bool ComputerInterfaceElectronics::IsWatchdogExpired(int watchdog) {
    if (watchdog < 0 || watchdog >= WATCHDOGS) return true;
    const auto n = static_cast<std::size_t>(watchdog);
    if (expired_[n]) return true;
    if (lastKick_[n] == now_) return false;
    expired_[n] = true;
    return true;
}

bool ComputerInterfaceElectronics::IsOtherChannelFailed(int watchdog) {
    if (other_ == nullptr || watchdog < 0 || watchdog >= WATCHDOGS) return true;
    const auto n = static_cast<std::size_t>(watchdog);
    if (other_->expired_[n]) return true;
    // Channel A runs first and sees B's kick of the previous step; B sees A's kick of this step.
    const double allowed = channel_ == 0 ? stepLength_ + kKickSlack_s : kKickSlack_s;
    if (now_ - other_->lastKick_[n] > allowed) {
        other_->expired_[n] = true;
        return true;
    }
    return false;
}

void ComputerInterfaceElectronics::SaveState(FILEHANDLE scn) const {
    const std::string key = WatchdogKey(ChannelLetter(channel_));
    const std::string value = fw::BoundedFormat(32, "%d %d", expired_[0], expired_[1]);
    oapiWriteScenario_string(scn, key.c_str(), value.c_str());
}

bool ComputerInterfaceElectronics::ParseLine(const char* line) {
    const char* value = orvex::ScenarioKeyValue(line, WatchdogKey(ChannelLetter(channel_)));
    if (!value) return false;
    bool first = false, second = false;
    const char* rest = nullptr;
    if (orvex::ReadScenarioFlag(value, first, &rest) && orvex::ReadScenarioFlag(rest, second)) {
        expired_[0] = first;
        expired_[1] = second;
    } else {
        orvex::LogBadScenarioValue("ComputerInterfaceElectronics", line);
    }
    return true;
}

ComputerInterfaceElectronics_BLOCK_II::ComputerInterfaceElectronics_BLOCK_II(int channel,
                                                                             SSMEController* controller)
    : ComputerInterfaceElectronics(channel, controller) {}

ComputerInterfaceElectronics_BLOCK_II::~ComputerInterfaceElectronics_BLOCK_II() = default;

}  // namespace mps
