#include "mps/ComputerInterfaceElectronics.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>

#include <cstdio>
#include <cstring>

namespace mps {

namespace {

//! [s] slack of the other-channel test for rounding of the step times.
constexpr double kKickSlack_s = 0.00001;

char ChannelLetter(int channel) {
    return channel == 0 ? 'A' : 'B';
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
    const std::string key = fw::BoundedFormat(32, "CIE_ch%c bWDT", ChannelLetter(channel_));
    const std::string value = fw::BoundedFormat(32, "%d %d", expired_[0], expired_[1]);
    oapiWriteScenario_string(scn, key.c_str(), value.c_str());
}

bool ComputerInterfaceElectronics::ParseLine(const char* line) {
    const std::string prefix = fw::BoundedFormat(16, "CIE_ch%c", ChannelLetter(channel_));
    if (!fw::StartsWithNoCase(line, prefix.c_str())) return false;
    const char* name = line + prefix.size();
    if (*name == '\0' || !fw::StartsWithNoCase(name + 1, "bWDT")) return false;
    int first = 0, second = 0;
    if (std::sscanf(name + 1 + std::strlen("bWDT"), "%d %d", &first, &second) == 2) {
        expired_[0] = first != 0;
        expired_[1] = second != 0;
    } else {
        fw::WriteLog(400, "(ComputerInterfaceElectronics) Bad value in scenario line \"%s\"; ignored.", line);
    }
    return true;
}

ComputerInterfaceElectronics_BLOCK_II::ComputerInterfaceElectronics_BLOCK_II(int channel,
                                                                             SSMEController* controller)
    : ComputerInterfaceElectronics(channel, controller) {}

ComputerInterfaceElectronics_BLOCK_II::~ComputerInterfaceElectronics_BLOCK_II() = default;

}  // namespace mps
