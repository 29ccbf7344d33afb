/*
 * Runs a two-channel engine controller: it turns engine sensor values into data words for the
 * computers and their command words into igniter flags and valve targets. Each step goes from
 * power supplies through input electronics and computer units to output electronics, and
 * SSMEController owns these parts and passes calls between them. Input and output electronics
 * avoid repeated work by comparing change stamps, so a write that affects positions or targets has
 * to move a stamp. Channel health, taken from the watchdogs of the computer interfaces, decides
 * whose command words are stored and whose records go to the vehicle. Parts must exist and be
 * wired before stepping, and only the computer units may be absent.
 */
#include "mps/SSMEController.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Atlantis.h"
#include "OrbiterWiring.h"
#include "mps/EIU.h"

namespace mps {

namespace {

//! Full-open valve position in command counts.
constexpr double kPositionCounts = 4095.0;

//! The 16-bit word of a value, with out-of-range values held at the word's ends (a missing thruster
//! reports a negative level).
std::uint16_t ToWord(double value) {
    // Written as a negated test so that NaN also gives 0. Converting a double outside the range of
    // the 16-bit type would be undefined, hence both guards before the cast.
    if (!(value > 0.0)) return 0;
    if (value >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(value);
}

//! An output electronics register's scenario key ("OE_chA SH").
ChannelKey OutputKey(int channel, std::string_view name) {
    return ChannelKey("OE", channel, name);
}

}  // namespace

// ---- power supply ----

PowerSupplyElectronics::PowerSupplyElectronics(int channel, SSMEController* controller)
    : channel_(channel), controller_(controller) {}

PowerSupplyElectronics::~PowerSupplyElectronics() = default;

// Reports only the change from powered to unpowered, so a long outage gives one call. The report
// goes out before powered_ changes, so during OnPowerLoss the channel still reads as powered.
void PowerSupplyElectronics::Step() {
    const bool powered = power_.IsSet();
    if (powered_ && !powered) controller_->OnPowerLoss(channel_);
    powered_ = powered;
}

// ---- vehicle interface ----

VehicleInterfaceElectronics::VehicleInterfaceElectronics(SSMEController* controller)
    : controller_(controller) {}

VehicleInterfaceElectronics::~VehicleInterfaceElectronics() = default;

// Runs after the computer units in the controller step. A word written after this clear stays
// readable for the units of the next step; clearing earlier would wipe it before they read it.
void VehicleInterfaceElectronics::Step() {
    commands_.fill(0);
}

void VehicleInterfaceElectronics::WriteCommand(int commandChannel, std::uint16_t word) {
    if (commandChannel < 1 || commandChannel > COMMAND_CHANNELS) return;
    if (controller_->IsChannelPowered(commandChannel))
        commands_[static_cast<std::size_t>(commandChannel - 1)] = word;
}

bool VehicleInterfaceElectronics::SendPrimaryData(const std::uint16_t* record, int computerChannel) {
    return SendOnPort(1, CHANNEL_A, record, computerChannel);
}

bool VehicleInterfaceElectronics::SendSecondaryData(const std::uint16_t* record, int computerChannel) {
    return SendOnPort(2, CHANNEL_B, record, computerChannel);
}

// Without either supply this returns before SelectsChannel, so the watchdog status last seen stays
// unchanged, just as it would after the two separate sends.
void VehicleInterfaceElectronics::SendData(const std::uint16_t* record, int computerChannel) {
    const bool primary = controller_->IsChannelPowered(CHANNEL_A);
    const bool secondary = controller_->IsChannelPowered(CHANNEL_B);
    if (!(primary || secondary) || !SelectsChannel(computerChannel)) return;
    if (primary) controller_->EIU_ReceiveData(1, record);
    if (secondary) controller_->EIU_ReceiveData(2, record);
}

bool VehicleInterfaceElectronics::SendOnPort(int port, int supply, const std::uint16_t* record,
                                             int computerChannel) {
    // The power test comes first: an unpowered port does not update the channel selection. A true
    // result means the record was handed to the controller, which drops it when no EIU is set.
    if (!controller_->IsChannelPowered(supply) || !SelectsChannel(computerChannel)) return false;
    controller_->EIU_ReceiveData(port, record);
    return true;
}

// The selection follows channel A's health only when that health changes. When A fails, B's
// records are selected; when it recovers, A's are. A choice made through SelectChannelAData or
// SelectChannelBData therefore stands until the next change. From the initial values, the first
// call that finds A healthy switches to A.
bool VehicleInterfaceElectronics::SelectsChannel(int computerChannel) {
    const bool failed = controller_->IsChannelFailed(CHANNEL_A);
    if (failed != watchdogFailed_) {
        watchdogFailed_ = failed;
        vehicleDataChannelA_ = !failed;
    }
    return computerChannel == (vehicleDataChannelA_ ? CHANNEL_A : CHANNEL_B);
}

void VehicleInterfaceElectronics::SaveState(FILEHANDLE scn) const {
    oapiWriteScenario_int(scn, "VIE_WDTstate", watchdogFailed_ ? 1 : 0);
    oapiWriteScenario_int(scn, "VIE_VehicleDataSwitch", vehicleDataChannelA_ ? 1 : 0);
}

bool VehicleInterfaceElectronics::ParseLine(const char* line) {
    for (auto [key, flag] : {std::pair<const char*, bool*>{"VIE_WDTstate", &watchdogFailed_},
                             std::pair<const char*, bool*>{"VIE_VehicleDataSwitch", &vehicleDataChannelA_}}) {
        const char* value = orvex::ScenarioKeyValue(line, key);
        if (!value) continue;
        // A bad value is logged, yet the line still counts as taken, so no other part is offered
        // it.
        if (!orvex::ReadScenarioFlag(value, *flag))
            orvex::LogBadScenarioValue("VehicleInterfaceElectronics", line);
        return true;
    }
    return false;
}

// ---- input electronics ----

InputElectronics::InputElectronics(int channel, SSME* engine, SSMEController* controller)
    : channel_(channel), engine_(engine), controller_(controller) {}

InputElectronics::~InputElectronics() = default;

void InputElectronics::Step(double) {
    // An unpowered channel keeps its old words and stamps. Changes made meanwhile are picked up in
    // the first powered step, because the stamps then differ.
    if (!controller_->IsChannelPowered(channel_)) return;
    // Words are converted again only when a value changed; compared bit for bit, so the words always
    // match what a conversion of this step's values would give.
    bool changed = false;
    const auto channel = static_cast<std::size_t>(channel_);
    const unsigned sensorStamp = engine_->GetSensorStamp();
    const unsigned positionStamp = controller_->GetPositionStamp(channel_);
    // An equal stamp counts only after a first step has recorded one; until then stampsSeen_
    // forces a full look at sensors and positions.
    const bool sensorsSeen = stampsSeen_ && sensorStamp == seenSensorStamp_;
    const bool positionsSeen = stampsSeen_ && positionStamp == seenPositionStamp_;
    stampsSeen_ = true;
    seenSensorStamp_ = sensorStamp;
    seenPositionStamp_ = positionStamp;
    for (int a = 0; a < SSME::SENSOR_ARRAYS && !sensorsSeen; ++a) {
        const std::vector<double>& sensors = engine_->GetSensorArray(a);
        std::vector<double>& seen = seenSensors_[static_cast<std::size_t>(a)];
        // The stamp covers all arrays together, so each array is still compared by itself. The
        // empty test keeps memcmp away from the possibly null data pointer of an empty vector.
        if (seen.size() == sensors.size() &&
            (sensors.empty() ||
             std::memcmp(seen.data(), sensors.data(), sensors.size() * sizeof(double)) == 0))
            continue;
        seen = sensors;
        changed = true;
        std::vector<double>& samples = samples_[static_cast<std::size_t>(a)];
        // Array 1's leading elements go to both channels; the rest alternate between the channels.
        const std::size_t shared = a == 0 ? static_cast<std::size_t>(sharedLeadingPc_) : 0u;
        std::size_t out = 0;
        for (; out < shared && out < sensors.size() && out < samples.size(); ++out)
            samples[out] = sensors[out];
        // The channel number is the offset into the alternating part. With two shared elements,
        // channel A copies elements 0, 1, 2, 4, 6 and so on, and channel B 0, 1, 3, 5, 7. For the
        // other arrays shared is 0, so A takes the even and B the odd elements. Copying ends when
        // either side runs out, and samples not reached keep their earlier values.
        for (std::size_t in = shared + channel; in < sensors.size() && out < samples.size(); in += 2, ++out)
            samples[out] = sensors[in];
    }
    auto take = [&changed](double& stored, double value) {
        if (SameBits(stored, value)) return;
        stored = value;
        changed = true;
    };
    // One stamp covers both sets, since it adds the register changes of this channel's output
    // electronics to the valve moves. The held positions are those commanded up to the previous
    // step, because the output electronics run later in the step.
    if (!positionsSeen) {
        std::array<double, VALVE_COUNT> positions{};
        controller_->GetCommandedPositions(channel_, positions.data());
        for (std::size_t v = 0; v < positions.size(); ++v) take(held_[v], positions[v]);
        controller_->GetMeasuredPositions(channel_, positions.data());
        for (std::size_t v = 0; v < positions.size(); ++v) take(measured_[v], positions[v]);
    }
    // The generation count moves only when a value really changed, so readers that compare it can
    // skip their copy.
    if (changed) UpdateDataWords();
}

double InputElectronics::Sample(int array, std::size_t k) const {
    const std::vector<double>& samples = samples_[static_cast<std::size_t>(array)];
    return k < samples.size() ? samples[k] : 0.0;
}

// Raises the generation with every rebuild and must run after any change to samples_, measured_ or
// held_, because GetData serves only these converted words. Positions are scaled to 0..4095 and
// rounded down: 0.5 gives 2047.5 and is stored as 2047.
void InputElectronics::UpdateDataWords() {
    ++generation_;
    // Codes 0x_F00..0x_F0E array 1, 0x_F0F..0x_F16 array 2, 0x_F17..0x_F1B measured and 0x_F1C..0x_F20
    // held positions; other codes 0..3 array 4, 4..6 array 3. Everything else reads 0.
    for (std::size_t k = 0; k <= 14; ++k) sensorWords_[k] = ToWord(std::floor(Sample(0, k)));
    for (std::size_t k = 15; k <= 22; ++k) sensorWords_[k] = ToWord(std::floor(Sample(1, k - 15)));
    for (std::size_t k = 23; k <= 27; ++k)
        sensorWords_[k] = ToWord(std::floor(measured_[k - 23] * kPositionCounts));
    for (std::size_t k = 28; k <= 32; ++k)
        sensorWords_[k] = ToWord(std::floor(held_[k - 28] * kPositionCounts));
    for (std::size_t k = 0; k <= 3; ++k) otherWords_[k] = ToWord(std::trunc(Sample(3, k)));
    for (std::size_t k = 4; k <= 6; ++k) otherWords_[k] = ToWord(std::trunc(Sample(2, k - 4)));
}

InputElectronics_BLOCK_II::InputElectronics_BLOCK_II(int channel, SSME* engine, SSMEController* controller)
    : InputElectronics(channel, engine, controller) {
    // These sizes limit how many elements Step copies and match the code ranges in
    // UpdateDataWords: 15, 8, 3 and 4. They have to be set before the first conversion, and a
    // longer array would need more codes there.
    samples_[0].assign(15, 0.0);
    samples_[1].assign(8, 0.0);
    samples_[2].assign(3, 0.0);
    samples_[3].assign(4, 0.0);
    sharedLeadingPc_ = 2;
    UpdateDataWords();
}

// ---- output electronics ----

OutputElectronics::OutputElectronics(int channel, SSMEController* controller, SSME* engine)
    : channel_(channel), controller_(controller), engine_(engine) {}

OutputElectronics::~OutputElectronics() = default;

std::uint16_t OutputElectronics::ReadRegister(int index) const {
    switch (index) {
        case STORAGE:
            return storage_;
        case ONOFF_1:
            return onOff_[0];
        case ONOFF_2:
            return onOff_[1];
        default:
            return 0;
    }
}

void OutputElectronics::GetCommandedPositions(double* positions) const {
    for (int v = 0; v < VALVE_COUNT; ++v) positions[v] = commanded_[static_cast<std::size_t>(v)];
}

void OutputElectronics::ReadValvePositions() {
    for (int v = 0; v < VALVE_COUNT; ++v)
        measured_[static_cast<std::size_t>(v)] = engine_->GetValve(v).GetPosition();
}

// Reads the valves at the time of the call instead of returning values kept from the last step,
// and refreshes measured_ on the way.
void OutputElectronics::GetMeasuredPositions(double* positions) {
    ReadValvePositions();
    for (int v = 0; v < VALVE_COUNT; ++v) positions[v] = measured_[static_cast<std::size_t>(v)];
}

// Stores a group of words in both output electronics, skipping a side that would only repeat its
// last idle group. The caller must already have checked that the writing channel is accepted.
void OutputElectronics::TakeStorageWords(OutputElectronics& a, OutputElectronics& b,
                                         const std::uint16_t* words, int count) {
    // Repeated words would store what the registers hold, the last of them in the storage register.
    const bool takeA = !a.Repeats(words, count);
    const bool takeB = !b.Repeats(words, count);
    if (!takeA && !takeB) return;
    // Groups longer than IDLE_WORDS do not fit the memory and are decoded every time.
    bool idleA = count <= IDLE_WORDS;
    bool idleB = idleA;
    // Word by word, as single writes store them: unknown words are logged in the same order.
    for (int k = 0; k < count; ++k) {
        // Take stands on the left of && so that it runs for every word. The other way round, the
        // first word that changed something would stop all later ones from being stored.
        if (takeA) idleA = a.Take(words[k]) && idleA;
        if (takeB) idleB = b.Take(words[k]) && idleB;
    }
    auto remember = [words, count](OutputElectronics& part, bool idle) {
        // A group that changed something or held an unknown code sets the count to 0, so its next
        // arrival is decoded in full.
        part.idleWordCount_ = idle ? count : 0;
        if (idle) std::copy_n(words, count, part.idleWords_.begin());
    };
    if (takeA) remember(a, idleA);
    if (takeB) remember(b, idleB);
}

// When the channel is unpowered or both channels have failed, igniters and valve targets stay as
// they were last set. Otherwise both output electronics drive the same five valves, but each
// drives its own three igniters.
void OutputElectronics::Step(double simT) {
    if (!controller_->IsChannelPowered(channel_)) return;
    if (controller_->IsChannelFailed(CHANNEL_A) && controller_->IsChannelFailed(CHANNEL_B)) return;
    time_ = simT;
    // On/off register 1 bits 4..6: the channel's three igniters.
    for (int k = 0; k < 3; ++k) engine_->SetIgniter(2 * k + channel_, (onOff_[0] >> (4 + k)) & 1u);
    // A commanded position outside 0..1 leaves that valve's target as it was; a target that is already
    // the command needs no new setting.
    if (targetsSeen_ && commandWrites_ + engine_->GetValveTargetChanges() == seenTargetStamp_) return;
    for (int v = 0; v < VALVE_COUNT; ++v) {
        RateLimitedValve& valve = engine_->GetValve(v);
        const double command = commanded_[static_cast<std::size_t>(v)];
        if (!SameBits(valve.GetTarget(), command)) valve.SetTarget(command);
    }
    targetsSeen_ = true;
    // Taken after the loop so that it includes the target changes the loop itself made; an earlier
    // reading would make the next step repeat the work.
    seenTargetStamp_ = commandWrites_ + engine_->GetValveTargetChanges();
}

void OutputElectronics::SaveState(FILEHANDLE scn) const {
    oapiWriteScenario_int(scn, OutputKey(channel_, "StorageRegister").CStr(), storage_);
    std::string value = fw::BoundedFormat(64, "%d %d", onOff_[0], onOff_[1]);
    oapiWriteScenario_string(scn, OutputKey(channel_, "ONOFFCommandRegister").CStr(), value.c_str());
    // Six decimals do not keep the exact bits: 2047/4095 is saved as 0.499878. After a load, a
    // command word for the same position can therefore count as a change once.
    value = fw::BoundedFormat(256, "%lf %lf %lf %lf %lf", commanded_[0], commanded_[1], commanded_[2],
                              commanded_[3], commanded_[4]);
    oapiWriteScenario_string(scn, OutputKey(channel_, "SH").CStr(), value.c_str());
}

bool OutputElectronics::ParseLine(const char* line) {
    const char* value = nullptr;
    idleWordCount_ = 0;  // a restored register is a write the remembered words did not see
    // Registers are 16-bit words; other values are refused.
    if ((value = orvex::ScenarioKeyValue(line, OutputKey(channel_, "StorageRegister").View()))) {
        int word = 0;
        if (orvex::ReadScenarioInt(value, word, 0, 0xFFFF))
            storage_ = static_cast<std::uint16_t>(word);
        else
            orvex::LogBadScenarioValue("OutputElectronics", line);
        return true;
    }
    if ((value = orvex::ScenarioKeyValue(line, OutputKey(channel_, "ONOFFCommandRegister").View()))) {
        int first = 0, second = 0;
        const char* rest = nullptr;
        if (orvex::ReadScenarioInt(value, first, 0, 0xFFFF, &rest) &&
            orvex::ReadScenarioInt(rest, second, 0, 0xFFFF))
            onOff_ = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second)};
        else
            orvex::LogBadScenarioValue("OutputElectronics", line);
        return true;
    }
    if ((value = orvex::ScenarioKeyValue(line, OutputKey(channel_, "SH").View()))) {
        // Commanded positions run from closed (0) to fully open (1), like the valves they drive.
        double p[VALVE_COUNT] = {};
        if (orvex::ReadScenarioNumbers(value, p, VALVE_COUNT, {0.0, 1.0})) {
            for (int v = 0; v < VALVE_COUNT; ++v) commanded_[static_cast<std::size_t>(v)] = p[v];
            // Restored positions bypass Take, so the count is raised here. Otherwise Step could
            // keep the old valve targets and the input electronics the old held positions.
            ++commandWrites_;
        } else {
            orvex::LogBadScenarioValue("OutputElectronics", line);
        }
        return true;
    }
    return false;
}

// The low four bits choose the register and the upper twelve carry the data. On/off words keep
// their data in bits 4 to 15, which is why Step shifts from 4. Worked example: 0x8003 has code 3
// and data 2048, so CCV is commanded to 2048/4095, about 0.5001; 0xFFF7 commands OPOV to exactly
// 1.
OutputElectronics::Decoded OutputElectronics_BLOCK_II::CommandDecoder() {
    const unsigned code = storage_ & 0xFu;
    if (code == 1 || code == 2) {
        const auto onOff = static_cast<std::uint16_t>(storage_ & 0xFFF0u);
        if (onOff_[code - 1] == onOff) return Decoded::UNCHANGED;
        onOff_[code - 1] = onOff;
        return Decoded::CHANGED;
    }
    if (code >= 3 && code <= 7) {
        const double position = static_cast<double>(storage_ >> 4) / kPositionCounts;
        if (SameBits(commanded_[code - 3], position)) return Decoded::UNCHANGED;
        commanded_[code - 3] = position;
        return Decoded::CHANGED;
    }
    // Codes 0 and 8 to 15 change no on/off or position register. Since UNKNOWN also keeps a group
    // from being remembered, a repeated unknown word is logged again.
    fw::WriteLog(256, " OutputElectronics_BLOCK_II::CommandDecoder || %d", storage_);
    return Decoded::UNKNOWN;
}

// ---- controller ----

SSMEController::SSMEController(SSME* engine, const std::string& softwareVersion)
    : engine_(engine), softwareVersion_(softwareVersion) {}

// Fixes the order of destruction. By default the members would go in reverse order of declaration,
// interfaces first, while units wired to them still existed; here the interfaces go last.
SSMEController::~SSMEController() {
    vie_.reset();
    for (auto& part : supplies_) part.reset();
    for (auto& part : inputs_) part.reset();
    for (auto& part : outputs_) part.reset();
    for (auto& part : units_) part.reset();
    for (auto& part : interfaces_) part.reset();
}

void SSMEController::Realize() {
    const unsigned short engine = engine_->GetEngineNumber();
    // Engine numbers index the wiring table from 1, so any other number leaves the supplies
    // unconnected and powerSwitches_ null.
    if (engine < 1 || engine > 3) return;
    powerSwitches_ = engine_->GetBundleManager()->CreateBundle(wiring::kSSMER2Switches[engine - 1u]);
    supplies_[0]->ConnectPower(powerSwitches_, 0);
    supplies_[1]->ConnectPower(powerSwitches_, 1);
}

void SSMEController::OnPowerLoss(int channel) {
    if (DigitalComputerUnit* unit = units_[Index(channel)].get()) unit->OnPowerLoss();
}

// Acts on the valves directly and leaves the commanded positions in the output electronics as they
// are.
void SSMEController::CloseAllValves() {
    for (int v = 0; v < VALVE_COUNT; ++v) engine_->GetValve(v).Close();
}

void SSMEController::EIU_ReceiveData(int port, const std::uint16_t* record) {
    if (eiu_) eiu_->ReceiveData(port, record);
}

// Replacing the unit destroys the previous one, so the interfaces must be wired again at once or
// they would keep a pointer to it. A null unit leaves the channel without a computer.
void SSMEController::SetComputerUnit(int channel, std::unique_ptr<DigitalComputerUnit> unit) {
    units_[Index(channel)] = std::move(unit);
    ConnectComputerInterfaces();
}

// Needs the input electronics and both interfaces to exist already. With two channels, 1 - c is
// the other one, so each interface also learns its partner.
void SSMEController::ConnectComputerInterfaces() {
    for (std::size_t c = 0; c < CHANNELS; ++c) {
        if (units_[c]) units_[c]->SetComputerInterface(interfaces_[c].get());
        interfaces_[c]->Connect(units_[c].get(), inputs_[0].get(), inputs_[1].get(),
                                interfaces_[1 - c].get());
    }
}

void SSMEController::SaveState(FILEHANDLE scn) const {
    vie_->SaveState(scn);
    for (const auto& part : supplies_) part->SaveState(scn);
    for (const auto& part : inputs_) part->SaveState(scn);
    for (const auto& part : outputs_) part->SaveState(scn);
    for (const auto& part : units_)
        if (part) part->SaveState(scn);
    for (const auto& part : interfaces_) part->SaveState(scn);
}

// Offers the line to the parts in the order SaveState writes them and stops at the first that
// takes it. False means that no part knew the key.
bool SSMEController::ParseLine(const char* line) {
    if (vie_->ParseLine(line)) return true;
    for (const auto& part : supplies_)
        if (part->ParseLine(line)) return true;
    for (const auto& part : inputs_)
        if (part->ParseLine(line)) return true;
    for (const auto& part : outputs_)
        if (part->ParseLine(line)) return true;
    for (const auto& part : units_)
        if (part && part->ParseLine(line)) return true;
    for (const auto& part : interfaces_)
        if (part->ParseLine(line)) return true;
    return false;
}

SSMEController_BLOCK_II::SSMEController_BLOCK_II(SSME* engine, const std::string& softwareVersion)
    : SSMEController(engine, softwareVersion) {
    vie_ = std::make_unique<VehicleInterfaceElectronics_BLOCK_II>(this);
    for (int c = 0; c < CHANNELS; ++c)
        supplies_[Index(c)] = std::make_unique<PowerSupplyElectronics_BLOCK_II>(c, this);
    for (int c = 0; c < CHANNELS; ++c)
        inputs_[Index(c)] = std::make_unique<InputElectronics_BLOCK_II>(c, engine, this);
    for (int c = 0; c < CHANNELS; ++c)
        outputs_[Index(c)] = std::make_unique<OutputElectronics_BLOCK_II>(c, this, engine);
    // The computer units always run controller software AD08.
    for (int c = 0; c < CHANNELS; ++c)
        units_[Index(c)] = std::make_unique<DigitalComputerUnit_BLOCK_II>(c, this);
    for (int c = 0; c < CHANNELS; ++c)
        interfaces_[Index(c)] = std::make_unique<ComputerInterfaceElectronics_BLOCK_II>(c, this);
    // Comes last because it dereferences interfaces and passes on pointers to units and inputs,
    // which must all have been created by then.
    ConnectComputerInterfaces();
}

SSMEController_BLOCK_II::~SSMEController_BLOCK_II() = default;

// The order carries data through one step: supplies first, so later parts see the present power
// state; inputs before units, so these read fresh words; outputs last, so commands the units issue
// now reach the valve targets in the same step.
void SSMEController_BLOCK_II::Step(double simT, double simDT) {
    for (auto& part : supplies_) part->Step();
    for (auto& part : inputs_) part->Step(simT);
    for (auto& part : interfaces_) part->SetTime(simT, simDT);
    for (auto& part : units_)
        if (part) part->Step(simT, simDT);
    vie_->Step();
    for (auto& part : outputs_) part->Step(simT);
}

}  // namespace mps
