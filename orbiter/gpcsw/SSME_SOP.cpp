/*
 * Carries data up from the three engine controllers and commands back down to them, with one
 * Engine record per engine as the shared state. In the pre-step ReadEngine tests time stamps,
 * decodes a record and refreshes the flags; in ascent modes MECO confirmation, its two timers and
 * the low-level cutoff follow. Nothing is transmitted there: setters and timers raise request
 * flags, which SendCommand turns into words in the post-step. It uses lastCommand to keep each
 * enable ahead of its command, and clears a request only after a bus has answered.
 */
#include "gpcsw/SSME_SOP.h"

#include <orvex/oapi.h>

#include <cmath>

#include "Atlantis.h"
#include "dps/GPC.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mps/EIU.h"

namespace dps {

namespace {

constexpr unsigned int kPadMajorMode = 101;
constexpr unsigned int kFirstAscentMode = 102;
constexpr int kMaxThrottleCount = 1023;

// Engine status word: phase in bits 9-11, mode in bits 12-14.
int PhaseOf(std::uint16_t status) {
    // A status of 0x5400 shifts to 42, whose low three bits give phase 2; ModeOf gives 5 for the
    // same word, and the pair means ready.
    return (status >> 9) & 7;
}
int ModeOf(std::uint16_t status) {
    return (status >> 12) & 7;
}

enum EnginePhase : int {
    PHASE_START_PREP = 2,
    PHASE_MAINSTAGE = 4,
    PHASE_SHUTDOWN = 5,
    PHASE_POST_SHUTDOWN = 6
};
// A mode number has meaning only within its phase: 5 is ready in start preparation but electrical
// lockup in mainstage.
constexpr int kModeReady = 5;
constexpr int kModeHydraulicLockup = 4;
constexpr int kModeElectricalLockup = 5;

}  // namespace

SSME_SOP::SSME_SOP(SimpleGPCSystem* system) : SimpleGPCSoftware(system, "SSME_SOP") {}

SSME_SOP::~SSME_SOP() = default;

bool SSME_SOP::OnMajorModeChange(unsigned int newMajorMode) {
    // Without a vessel there are no engine interface units to serve.
    return STS() != nullptr && newMajorMode >= 101 && newMajorMode <= 105;
}

mps::EIU* SSME_SOP::GetEIU(int engine) const {
    Atlantis* sts = STS();
    return sts ? sts->GetEIU(static_cast<unsigned short>(engine)) : nullptr;
}

// Goes on to the remaining buses after one has answered, so the word is tried on every channel.
// Without a vessel, unit or GPC it returns false, which leaves the caller's request standing.
bool SSME_SOP::SendCommandWord(int engine, std::uint16_t word) {
    Atlantis* sts = STS();
    mps::EIU* eiu = GetEIU(engine);
    GPC* gpc = sts ? sts->GetGPC(SimpleGPCSystem::COMMANDING_GPC) : nullptr;
    if (eiu == nullptr || gpc == nullptr) return false;
    BusCommandRecord command;
    command.mode = mps::EIU::ENGINE_COMMAND_MODE;
    command.data = &word;
    command.dataCount = 1;
    bool answered = false;
    for (int c = 0; c < GPC::ENGINE_COMMAND_BUSES; ++c)
        if (gpc->Transmit(GPC::FIRST_ENGINE_CONTROLLER + c, static_cast<std::int16_t>(eiu->GetBusAddress()),
                          command))
            answered = true;
    return answered;
}

double SSME_SOP::GetETPropellantLevel() const {
    Atlantis* sts = STS();
    return sts ? sts->GetETPropellantLevel() : -1.0;
}

// ---- requests ----

void SSME_SOP::SetStartEnableCommand(int engine) {
    if (Valid(engine)) E(engine).startEnable = true;
}

void SSME_SOP::SetStartCommand(int engine) {
    if (Valid(engine)) E(engine).start = true;
}

void SSME_SOP::SetShutdownEnableCommand(int engine) {
    if (Valid(engine)) E(engine).shutdownEnable = true;
}

// Waits until a shutdown enable has been sent, so callers must request that too; the order of the
// two requests does not matter.
void SSME_SOP::SetShutdownCommand(int engine) {
    if (Valid(engine)) E(engine).shutdown = true;
}

void SSME_SOP::SetThrottleCommand(double level_pct) {
    throttleLevel_pct_ = level_pct;
    for (Engine& e : engines_) e.throttle = true;
}

// The pair takes two post-steps, enable first and shutdown in the next. mecoCommand_ also keeps
// OnPreStep from raising the low-level cutoff again.
void SSME_SOP::SetMECOCommand() {
    for (Engine& e : engines_) e.shutdownEnable = e.shutdown = true;
    mecoCommand_ = true;
}

std::uint16_t SSME_SOP::ThrottleWord(double level_pct) {
    // Adding 0.5 before floor rounds to the nearest count: 100 % gives 938.53, hence 939 (0x3AB)
    // and the word 0xD7AB.
    const double count = std::floor(level_pct * kMaxThrottleCount / 109.0 + 0.5);
    // A level outside 0..109 % (or NaN) would otherwise spill into the command bits.
    int n = 0;
    // The limits are tested while the count is still a double, because converting an out-of-range
    // double to int is undefined. NaN fails both tests and leaves 0.
    if (count >= kMaxThrottleCount)
        n = kMaxThrottleCount;
    else if (count > 0.0)
        n = static_cast<int>(count);
    return static_cast<std::uint16_t>(mps::EIU::THROTTLE + n);
}

// ---- status ----

bool SSME_SOP::GetEngineReadyFlag(int engine) const {
    return Valid(engine) && E(engine).ready;
}
bool SSME_SOP::GetShutdownPhaseFlag(int engine) const {
    return Valid(engine) && E(engine).shutdownPhase;
}
bool SSME_SOP::GetPostShutdownPhaseFlag(int engine) const {
    return Valid(engine) && E(engine).postShutdownPhase;
}
bool SSME_SOP::GetHydraulicLockupFlag(int engine) const {
    return Valid(engine) && E(engine).hydraulicLockup;
}
bool SSME_SOP::GetElectricalLockupFlag(int engine) const {
    return Valid(engine) && E(engine).electricalLockup;
}
bool SSME_SOP::GetMajorComponentFailureFlag(int engine) const {
    return Valid(engine) && E(engine).mcf;
}
bool SSME_SOP::GetStatusBit2Flag(int engine) const {
    return Valid(engine) && E(engine).statusBit2;
}
bool SSME_SOP::GetDataPathFailureFlag(int engine) const {
    return Valid(engine) && E(engine).dataPathFailure;
}
bool SSME_SOP::GetDataLossFlag(int engine) const {
    return Valid(engine) && E(engine).dataLoss;
}
double SSME_SOP::GetPercentChamberPress(int engine) const {
    return Valid(engine) ? E(engine).pc_pct : 0.0;
}
std::uint16_t SSME_SOP::GetLastCommand(int engine) const {
    return Valid(engine) ? E(engine).lastCommand : 0;
}

// ---- pre-step: data, status, MECO ----

void SSME_SOP::OnPreStep(double simT, double simDT, double) {
    // The records carry the controller's time of the previous frame.
    const double t0 = simT - simDT;
    const unsigned int majorMode = GetSystem() ? GetSystem()->GetMajorMode() : 0u;
    for (int n = 1; n <= ENGINES; ++n) ReadEngine(n, t0, majorMode == kPadMajorMode);
    if (majorMode < kFirstAscentMode) return;

    ConfirmMECO(simT);
    // The reset disarms the timer, so the dump is requested once. dumpTime_ starts at this step's
    // time, so the terminate request comes more than 240 s after confirmation.
    if (mecoConfirmTime_ && simT - *mecoConfirmTime_ > POST_MECO_DELAY_s) {
        mecoConfirmTime_.reset();
        for (Engine& e : engines_) e.dump = true;
        dumpTime_ = simT;
    }
    if (dumpTime_ && simT - *dumpTime_ > POST_MECO_DELAY_s) {
        dumpTime_.reset();
        for (Engine& e : engines_) e.terminate = true;
    }
    // Without a tank the vessel reports -1, which also cuts off.
    if (GetETPropellantLevel() <= LOW_LEVEL_CUTOFF_PCT && !mecoCommand_) {
        SetMECOCommand();
        oapiWriteLog("MECO Low Level Cutoff");
    }
}

// A first miss marks the path invalid; a second in a row also raises the path failure, with the
// invalid mark still set. One good stamp clears both the count and the mark.
bool SSME_SOP::CheckPath(const std::uint16_t* record, double t0, std::uint16_t& errors, bool& invalid,
                         bool& dataPathFailure) {
    // Word 0 counts whole seconds and word 1 ten-thousandths: 12 and 3456 give 12.3456 s.
    const double stamp = record[0] + record[1] / 10000.0;
    if (std::fabs(stamp - t0) > STAMP_TOLERANCE_s) {
        ++errors;
        if (errors >= 2)
            dataPathFailure = true;
        else
            invalid = true;
        return false;
    }
    errors = 0;
    invalid = false;
    return true;
}

void SSME_SOP::ReadEngine(int engine, double t0, bool padMode) {
    Engine& e = E(engine);
    if (mps::EIU* eiu = GetEIU(engine)) {
        // An unpowered unit leaves the previous copy, whose time stamp then fails.
        eiu->GetPrimaryData(e.primary.data());
        eiu->GetSecondaryData(e.secondary.data());
    }
    // Both paths share this flag, so it is cleared once, before either check; clearing it between
    // them would lose a primary failure.
    e.dataPathFailure = false;
    CheckPath(e.primary.data(), t0, e.primaryErrors, e.primaryInvalid, e.dataPathFailure);
    if (e.primaryInvalid || padMode) {
        // On the pad both paths are watched.
        const bool secondaryPassed =
            CheckPath(e.secondary.data(), t0, e.secondaryErrors, e.secondaryInvalid, e.dataPathFailure);
        // When neither path passes, nothing is decoded and the last pressure, phase and mode
        // stand.
        if (!e.primaryInvalid) {
            Decode(e, e.primary.data());
        } else if (secondaryPassed) {
            Decode(e, e.secondary.data());
        } else if (!e.dataLoss) {
            // A good step does not reset this count, so the four steps need not be consecutive,
            // and dataLoss stays set once reached.
            ++e.bothInvalid;
            if (e.bothInvalid >= DATA_LOSS_STEPS) e.dataLoss = true;
        }
    } else {
        Decode(e, e.primary.data());
    }
    UpdateStatusFlags(e);
}

// The highest index read is 5, the last word of the six-word secondary record, so this serves both
// record sizes.
void SSME_SOP::Decode(Engine& e, const std::uint16_t* record) {
    const std::uint16_t status = record[3];
    if (record[0] != 0 || record[1] != 0) e.decoded = true;  // the controller's first step is after t = 0
    e.pc_pct = record[5] / PC_COUNTS_PER_PERCENT;
    e.phase = PhaseOf(status);
    e.mode = ModeOf(status);
    e.bit15 = (status & 0x8000) != 0;
    // Latched: a later record with the bit clear does not lower the flag, whereas bit15 follows
    // the latest decoded record.
    if (status & 0x0004) e.statusBit2 = true;
}

// Lockups are rebuilt on each call, while the phase flags persist: ready holds its last
// start-preparation result, shutdownPhase lasts from phase 5 until phase 6, and postShutdownPhase
// is not lowered again.
void SSME_SOP::UpdateStatusFlags(Engine& e) {
    e.hydraulicLockup = false;
    e.electricalLockup = false;
    switch (e.phase) {
        case PHASE_START_PREP:
            e.ready = e.mode == kModeReady;
            break;
        case PHASE_MAINSTAGE:
            if (e.mode == kModeHydraulicLockup) e.hydraulicLockup = true;
            if (e.mode == kModeElectricalLockup) e.electricalLockup = true;
            break;
        case PHASE_SHUTDOWN:
            e.shutdownPhase = true;
            break;
        case PHASE_POST_SHUTDOWN:
            e.shutdownPhase = false;
            e.postShutdownPhase = true;
            break;
        default:
            break;
    }
    e.mcf = e.bit15;
}

void SSME_SOP::ConfirmMECO(double simT) {
    if (mecoConfirmed_) return;
    // An engine counts as low only once a record its controller sent has been decoded: before that the
    // pressure reads 0, and so does the empty record a unit holds after a load (whose zero time stamp
    // passes the test in the first frame), which would confirm MECO in the first ascent step.
    auto low = [this](int n) { return E(n).decoded && E(n).pc_pct < MECO_CONFIRM_PC; };
    auto lost = [this](int n) { return E(n).dataLoss; };
    // One engine without data is excused if the other two are low. A lost engine whose last
    // decoded pressure was low still counts as low.
    const bool confirmed = (low(1) && low(2) && low(3)) || (lost(1) && low(2) && low(3)) ||
                           (lost(2) && low(1) && low(3)) || (lost(3) && low(1) && low(2));
    if (!confirmed) return;
    mecoConfirmed_ = true;
    oapiWriteLog("MECO Confirmed");
    mecoConfirmTime_ = simT;
}

// ---- post-step: command words ----

void SSME_SOP::OnPostStep(double, double, double) {
    for (int n = 1; n <= ENGINES; ++n) SendCommand(n);
}

void SSME_SOP::SendCommand(int engine) {
    Engine& e = E(engine);
    // A word the unit did not take (no power) stays requested, so a lost shutdown enable is never
    // followed by a shutdown the controller would refuse.
    auto send = [this, engine](std::uint16_t word) { return SendCommandWord(engine, word); };

    // Once START_ENABLE is out, only START may follow; a throttle or shutdown request waits behind
    // it.
    if (e.lastCommand == mps::EIU::START_ENABLE) {
        if (e.start && send(mps::EIU::START)) {
            e.lastCommand = mps::EIU::START;
            // A repeated enable request is dropped along with the start, or it would go out after
            // the engine was told to start.
            e.start = e.startEnable = false;
        }
        return;
    }
    if (e.lastCommand == mps::EIU::SHUTDOWN_ENABLE) {
        if (e.shutdown && send(mps::EIU::SHUTDOWN)) {
            e.lastCommand = mps::EIU::SHUTDOWN;
            e.shutdown = false;
        }
        return;
    }
    // The order of this chain is the priority, one word per step: a pending dump, for example,
    // waits until the throttle word has been taken.
    if (e.shutdownEnable) {
        if (send(mps::EIU::SHUTDOWN_ENABLE)) {
            e.lastCommand = mps::EIU::SHUTDOWN_ENABLE;
            e.shutdownEnable = false;
        }
    } else if (e.throttle) {
        // lastCommand is left alone here, so GetLastCommand does not report throttle words.
        if (send(ThrottleWord(throttleLevel_pct_))) e.throttle = false;
    } else if (e.startEnable) {
        if (send(mps::EIU::START_ENABLE)) {
            e.lastCommand = mps::EIU::START_ENABLE;
            e.startEnable = false;
        }
    } else if (e.dump) {
        if (send(mps::EIU::OXIDIZER_DUMP)) {
            e.lastCommand = mps::EIU::OXIDIZER_DUMP;
            e.dump = false;
        }
    } else if (e.terminate) {
        if (send(mps::EIU::TERMINATE_SEQUENCE)) {
            e.lastCommand = mps::EIU::TERMINATE_SEQUENCE;
            e.terminate = false;
        }
    }
}

}  // namespace dps
