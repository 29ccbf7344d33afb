/*
 * Runs one controller channel's software, one call per Step, and carries its process number and a
 * few memory words through a scenario save. Step looks the current process up in the software's
 * entry table and calls it; without an entry it calls Boot, which votes on the vehicle's command,
 * acts on it, builds a status record in memory and sends it. Boot, the software and the scenario
 * methods share the word memory and the process number. The lookup happens once per Step, so a
 * process chosen by Boot first runs in the next one.
 */
#include "mps/DigitalComputerUnit.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <charconv>
#include <cstring>
#include <string>

#include "mps/ComputerInterfaceElectronics.h"
#include "mps/SSMEController.h"
#include "mps/SSMEControllerSW_AD08.h"

namespace mps {

namespace {

void LogBadLine(const char* line) {
    orvex::LogBadScenarioValue("DigitalComputerUnit", line);
}

//! Rated power level in counts, which a mainstage process restored without its words runs at.
constexpr std::uint16_t kRatedPowerLevelCounts = 2747;

//! The unit's scenario keys ("DCU_chA SW", "DCU_chA MEM").
ChannelKey UnitKey(int channel, std::string_view name) {
    return ChannelKey("DCU", channel, name);
}

}  // namespace

// A zero or negative memorySize gives the full 65536 words. A smaller positive size must still
// reach past M[17], because SaveState and ParseLine index up to there without testing it.
DigitalComputerUnit::DigitalComputerUnit(int channel, SSMEController* controller, int memorySize)
    : channel_(channel),
      controller_(controller),
      memory_(static_cast<std::size_t>(memorySize > 0 ? memorySize : MEMORY_WORDS)) {}

DigitalComputerUnit::~DigitalComputerUnit() {
    // The software points into the memory and back at this unit, so it goes first, while both
    // still exist.
    software_.reset();
}

void DigitalComputerUnit::Step(double simT, double simDT) {
    time_ = simT;
    stepLength_ = simDT;
    if (!controller_->IsChannelPowered(channel_)) {
        // Dropping the process makes the unit boot again when power returns instead of resuming
        // where it stopped.
        process_ = 0;
        Halt();
        return;
    }
    const SSMEControllerSW::ProcessEntry entry = SSMEControllerSW::Entry(process_);
    if (entry == nullptr || software_ == nullptr) {
        Boot();
        return;
    }
    if (!savedWordsLoaded_ && process_ >= 16 && process_ <= 20) {
        // A mainstage process restored without its words: the zero power level would drive the
        // control laws away from their targets.
        memory_[11] = memory_[12] = kRatedPowerLevelCounts;
    }
    // Set whichever process runs, so the preset above can act only in the first process step after
    // construction or after a restored SW line. Later it would overwrite power levels the software
    // has since worked out.
    savedWordsLoaded_ = true;
    (software_.get()->*entry)();
}

void DigitalComputerUnit::OnPowerLoss() {
    if (software_) software_->OnPowerLoss();
}

void DigitalComputerUnit::SetProcess(int process) {
    // A refused number leaves the current process in place.
    if (process < 0 || process > SSMEControllerSW::PROCESSES) return;
    process_ = process;
}

void DigitalComputerUnit::SaveState(FILEHANDLE scn) const {
    oapiWriteScenario_int(scn, UnitKey(channel_, "SW").CStr(), process_);
    if (process_ == 0) return;
    const ChannelKey key = UnitKey(channel_, "MEM");
    std::string value;
    // Nine words of up to five digits, each with a blank, need at most 54 characters. The longest
    // word, 65535, also fits the eight-character buffer below, so to_chars cannot run out of room.
    value.reserve(6 * (SAVED_LAST - SAVED_FIRST + 1));
    for (int n = SAVED_FIRST; n <= SAVED_LAST; ++n) {
        if (n != SAVED_FIRST) value += ' ';
        char word[8];
        const auto end = std::to_chars(word, word + sizeof word, memory_[static_cast<std::size_t>(n)]).ptr;
        value.append(word, end);
    }
    oapiWriteScenario_string(scn, key.CStr(), value.c_str());
}

bool DigitalComputerUnit::ParseLine(const char* line) {
    const char* value = nullptr;
    if ((value = orvex::ScenarioKeyValue(line, UnitKey(channel_, "SW").View()))) {
        int process = 0;
        if (orvex::ReadScenarioInt(value, process, 0, SSMEControllerSW::PROCESSES)) {
            process_ = process;
            // SaveState writes SW before MEM, so the MEM line that follows sets this flag again.
            // In the reverse order the first mainstage step would replace the restored M[11] and
            // M[12].
            savedWordsLoaded_ = false;
        } else {
            LogBadLine(line);
        }
        return true;
    }
    if ((value = orvex::ScenarioKeyValue(line, UnitKey(channel_, "MEM").View()))) {
        constexpr int kWords = SAVED_LAST - SAVED_FIRST + 1;
        // Gathered here first, so a line with too few words or one above 65535 leaves the memory
        // untouched.
        int words[kWords] = {};
        const char* p = value;
        int read = 0;
        while (read < kWords && orvex::ReadScenarioInt(p, words[read], 0, 0xFFFF, &p)) ++read;
        if (read == kWords) {
            for (int k = 0; k < kWords; ++k)
                memory_[static_cast<std::size_t>(SAVED_FIRST + k)] = static_cast<std::uint16_t>(words[k]);
            savedWordsLoaded_ = true;
        } else {
            LogBadLine(line);
        }
        return true;
    }
    return false;
}

// ---- Block II ----

DigitalComputerUnit_BLOCK_II::DigitalComputerUnit_BLOCK_II(int channel, SSMEController* controller)
    : DigitalComputerUnit(channel, controller, MEMORY_WORDS) {
    software_ = std::make_unique<SSMEControllerSW_AD08>(this);
}

DigitalComputerUnit_BLOCK_II::~DigitalComputerUnit_BLOCK_II() = default;

void DigitalComputerUnit_BLOCK_II::Boot() {
    std::uint16_t* M = memory_.data();
    M[3] = 0x1E00;  // phase 7 (boot), mode 1
    DIOReadCommands(M + 6);
    // The vote leaves its result in M[5], which the switch below acts on. A failed vote adds 4 to
    // the status word, 0x1E00 becoming 0x1E04.
    if (!SSMEControllerSW_AD08::Vote(M[6], M[7], M[8], M[5])) M[3] += 4;

    // Shifts the two-word command history. M[10] must take the old M[9] before the new command
    // replaces it; a command voted in two passes running fills both words.
    auto accept = [M] {
        M[10] = M[9];
        M[9] = M[5];
    };
    switch (M[5]) {
        // No command: history and status stay as they are.
        case 0:
            break;
        case 0x1C00:
            accept();
            controller_->GetVehicleInterface().SelectChannelAData();
            break;
        case 0x2000:
            accept();
            controller_->GetVehicleInterface().SelectChannelBData();
            break;
        case 0x4000:
            accept();
            if (cie_) {
                cie_->ResetWatchdog(0);
                cie_->ResetWatchdog(1);
            }
            break;
        case 0x9800:
            accept();
            // The rest of this pass still runs, so a boot record goes out before the new process
            // starts.
            SetProcess(24);  // post-shutdown standby
            break;
        case 0x2800:
        case 0x4400:
        case 0x4800:
        case 0x4C00:
        case 0x5000:
        case 0x5400:
        case 0x5800:
        case 0x5C00:
        case 0x6000:
        case 0x6400:
        case 0x6800:
        case 0x6C00:
        case 0x7000:
        case 0x7400:
        case 0x7800:
        case 0x7C00:
        case 0x8000:
        case 0x8400:
        case 0x8800:
        case 0x8C00:
        case 0x9000:
        case 0x9400:
        case 0x9C00:
        case 0xA000:
            accept();
            break;
        default:
            // An unknown command is flagged in the status word and kept out of the history.
            M[3] += 4;
            break;
    }
    if (cie_) {
        cie_->KickWatchdog(0);
        cie_->KickWatchdog(1);
    }

    // Clears the record area before it is filled. The status in M[3] and the history in M[9] and
    // M[10] lie below word 21 and survive.
    for (int n = 21; n <= 148; ++n) M[n] = 0;
    if (cie_) {
        M[32] = cie_->IsOtherChannelFailed(0) ? 1 : 0;
        M[33] = cie_->IsOtherChannelFailed(1) ? 1 : 0;
        M[30] = cie_->IsWatchdogExpired(0) ? 1 : 0;
        M[31] = cie_->IsWatchdogExpired(1) ? 1 : 0;
    }
    M[26] = M[6];
    M[27] = M[7];
    M[28] = M[8];
    M[29] = M[5];
    // Hundredths of a second; the word wraps every 655.36 s.
    M[21] = static_cast<std::uint16_t>(static_cast<unsigned long long>(time_ > 0.0 ? time_ * 100.0 : 0.0) &
                                       0xFFFFu);
    M[22] = static_cast<std::uint16_t>(channel_);
    M[23] = M[3];
    M[25] = 5;
    M[110] = 90;
    M[118] = M[9];
    M[119] = M[10];
    M[120] = 100;
    M[123] = 103;
    // Sent last, once the words above are in place; at 12.5 s, for example, M[21] holds 1250.
    DMAWriteBoth(21, DATA_RECORD_WORDS);
}

}  // namespace mps
