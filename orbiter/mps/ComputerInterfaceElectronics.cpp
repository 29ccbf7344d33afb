/*
 * Carries 16-bit words between a computer unit's memory and the electronics around it, and keeps
 * the flags and kick times of the channel's watchdogs. Discrete transfers decode an address and go
 * through the controller; block reads copy straight from the input electronics into unit memory,
 * and block writes send a fixed-length record to the vehicle side. Connect has to come before
 * block transfers, which do nothing without a unit. SetTime supplies the clock against which kicks
 * are judged, so it must run before a step's kicks and tests. Only the expiry flags go into the
 * scenario.
 */
#include "mps/ComputerInterfaceElectronics.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cstring>

#include "mps/DigitalComputerUnit.h"
#include "mps/SSMEController.h"

namespace mps {

namespace {

//! The scenario key of the channel's two watchdog states ("CIE_chA bWDT").
ChannelKey WatchdogKey(int channel) {
    return ChannelKey("CIE", channel, "bWDT");
}

}  // namespace

// Both watchdogs start expired, and a kick alone does not clear that: it takes ResetWatchdog or a
// scenario line.
ComputerInterfaceElectronics::ComputerInterfaceElectronics(int channel, SSMEController* controller)
    : channel_(channel), controller_(controller) {}

ComputerInterfaceElectronics::~ComputerInterfaceElectronics() = default;

// Stores bare pointers without taking ownership, so the connected objects must outlive their use
// here.
void ComputerInterfaceElectronics::Connect(DigitalComputerUnit* unit, InputElectronics* inputA,
                                           InputElectronics* inputB, ComputerInterfaceElectronics* other) {
    unit_ = unit;
    inputA_ = inputA;
    inputB_ = inputB;
    other_ = other;
}

// Moving now_ on is what makes an earlier kick stale, because IsWatchdogExpired compares the two
// times for equality. A second call with a new time within a step would expire a watchdog already
// kicked.
void ComputerInterfaceElectronics::SetTime(double simT, double simDT) {
    now_ = simT;
    stepLength_ = simDT;
}

std::uint16_t ComputerInterfaceElectronics::DIO(std::uint16_t address, std::uint16_t word) {
    // Bit 15 gives the direction, bits 14 to 12 the device and bits 11 to 8 the register; the low
    // byte is not decoded. 0x9000 is thus an output to device 1, and 0x2100 an input from device
    // 2, register 1.
    const unsigned device = (address >> 12) & 0x7u;
    const unsigned reg = (address >> 8) & 0xFu;
    if ((address & 0x8000u) != 0) {
        // An output selects only the device; the register bits play no part, and the answer is 0
        // either way.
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
        // Registers count from 0 but the controller's command channels from 1, so 0x2100 reads
        // channel 2.
        if (reg < VehicleInterfaceElectronics::COMMAND_CHANNELS)
            return controller_->VIE_ReadCommand(static_cast<int>(reg) + 1);
        fw::WriteLog(256, " ComputerInterfaceElectronics::DIO || DIO_DEV_VIE || %d %d", address, word);
        return 0;
    }
    fw::WriteLog(256, " ComputerInterfaceElectronics::DIO || DIO_DEV_INPUT || %d %d", address, word);
    return 0;
}

void ComputerInterfaceElectronics::ReadCommands(std::uint16_t* words) {
    controller_->VIE_ReadCommands(words);
}

void ComputerInterfaceElectronics::WriteOutputs(const std::uint16_t* words, int count) {
    controller_->OE_WriteStorageRegisters(words, count, channel_);
}

void ComputerInterfaceElectronics::DMARead(std::uint16_t source, std::uint16_t memoryAddress, int count) {
    if (unit_ == nullptr) return;
    const int inRow = source & 0xFF;
    const InputElectronics* input = source < 0x2000 ? inputA_ : source < 0x4000 ? inputB_ : nullptr;
    // The sums are done in int and so cannot wrap at 16 bits. From source 0x20F0, 16 words end
    // exactly at the row's end (240 + 16 = 256) and are copied here; 17 words go to DMAReadRows. A
    // count of 0 goes there too and copies nothing.
    if (input != nullptr && count > 0 && inRow + count <= 0x100 &&
        memoryAddress + count <= unit_->GetMemorySize()) {
        // The usual transfer, inside one row and inside memory, without the general loop's set-up.
        std::copy_n(input->GetDataRow(source) + inRow, count, unit_->GetMemory() + memoryAddress);
        return;
    }
    DMAReadRows(source, memoryAddress, count);
}

unsigned ComputerInterfaceElectronics::GetInputGeneration() const {
    // Both counts only grow, so their sum changes whenever either does.
    return (inputA_ ? inputA_->GetDataGeneration() : 0u) + (inputB_ ? inputB_->GetDataGeneration() : 0u);
}

// Relies on the caller having checked unit_. A transfer that runs out of memory or pages stops
// there, and the words already copied remain.
void ComputerInterfaceElectronics::DMAReadRows(std::uint16_t source, std::uint16_t memoryAddress, int count) {
    std::uint16_t* memory = unit_->GetMemory();
    const int size = unit_->GetMemorySize();
    // One row of an input's words at a time: a row never spans the two pages.
    for (int k = 0; k < count;) {
        const int address = memoryAddress + k;
        const int from = source + k;
        if (address >= size) return;
        const InputElectronics* input = from < 0x2000 ? inputA_ : from < 0x4000 ? inputB_ : nullptr;
        if (input == nullptr) return;  // only the two input electronics pages exist
        const int inRow = from & 0xFF;
        // The run ends at the nearest of three limits: the count, the memory, the row. For 32
        // words from 0x1FF0 the first run is 16 words from input A, and the next starts at 0x2000
        // in input B. Each limit is at least 1 at this point, so the loop always advances.
        const int run = std::min(std::min(count - k, size - address), 0x100 - inRow);
        std::copy_n(input->GetDataRow(static_cast<std::uint16_t>(from)) + inRow, run, memory + address);
        k += run;
    }
}

// The result points either into unit memory or into buffer, so it is valid only as long as both
// are. The buffer must hold DATA_RECORD_WORDS words. A larger count still sends one record, and a
// count of 0 gives a record of zeros.
const std::uint16_t* ComputerInterfaceElectronics::Record(std::uint16_t memoryAddress, int count,
                                                          std::uint16_t* buffer) const {
    const std::uint16_t* memory = unit_->GetMemory();
    const int size = unit_->GetMemorySize();
    // A whole record inside memory goes out as it lies; the transfer buffer is needed only for a short
    // one, whose words beyond the count or beyond the memory are not sent (they read 0).
    if (count >= DATA_RECORD_WORDS && memoryAddress + DATA_RECORD_WORDS <= size)
        return memory + memoryAddress;
    std::fill_n(buffer, DATA_RECORD_WORDS, std::uint16_t{0});
    for (int k = 0; k < count && k < DATA_RECORD_WORDS && memoryAddress + k < size; ++k)
        buffer[k] = memory[memoryAddress + k];
    return buffer;
}

void ComputerInterfaceElectronics::DMAWrite(int port, std::uint16_t memoryAddress, int count) {
    if (unit_ == nullptr) return;
    // Left uninitialised on purpose: Record clears it when it uses it, and a full record never
    // touches it.
    std::array<std::uint16_t, DATA_RECORD_WORDS> buffer;
    const std::uint16_t* record = Record(memoryAddress, count, buffer.data());
    if (port == 1)
        controller_->VIE_SendPrimaryData(record, channel_);
    else
        controller_->VIE_SendSecondaryData(record, channel_);
}

void ComputerInterfaceElectronics::DMAWriteBoth(std::uint16_t memoryAddress, int count) {
    if (unit_ == nullptr) return;
    std::array<std::uint16_t, DATA_RECORD_WORDS> buffer;
    // The record is built once for both ports. It may lie in the local buffer, so the pointer must
    // not be kept after the call.
    controller_->VIE_SendData(Record(memoryAddress, count, buffer.data()), channel_);
}

// Clears the latch and also counts as a kick. Without the new kick time, the next expiry test
// could find the old one and latch the watchdog again at once.
void ComputerInterfaceElectronics::ResetWatchdog(int watchdog) {
    if (watchdog < 0 || watchdog >= WATCHDOGS) return;
    expired_[static_cast<std::size_t>(watchdog)] = false;
    lastKick_[static_cast<std::size_t>(watchdog)] = now_;
}

// Kick times are not saved, so after a resume a watchdog saved as unexpired still has to be kicked
// or reset in the step that judges it.
void ComputerInterfaceElectronics::SaveState(FILEHANDLE scn) const {
    const std::string value = fw::BoundedFormat(32, "%d %d", expired_[0], expired_[1]);
    oapiWriteScenario_string(scn, WatchdogKey(channel_).CStr(), value.c_str());
}

// True means the key belongs to this channel, even when its value is bad; false leaves the line to
// others.
bool ComputerInterfaceElectronics::ParseLine(const char* line) {
    const char* value = orvex::ScenarioKeyValue(line, WatchdogKey(channel_).View());
    if (!value) return false;
    // Both flags are read into locals first, so a line with only one good flag, such as "1 x",
    // changes neither watchdog.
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

// Only passes its arguments on; the behaviour is that of the base class.
ComputerInterfaceElectronics_BLOCK_II::ComputerInterfaceElectronics_BLOCK_II(int channel,
                                                                             SSMEController* controller)
    : ComputerInterfaceElectronics(channel, controller) {}

ComputerInterfaceElectronics_BLOCK_II::~ComputerInterfaceElectronics_BLOCK_II() = default;

}  // namespace mps
