/*
 * Carries commands from controllers to terminals and on to the devices behind them. Transmit hands
 * a command to the controller's bus, Deliver picks the terminals by bus id, and each terminal asks
 * its listener for the answer. Words for reading back take a separate path through the terminal's
 * buffer, which RunCycle empties at its end. Units need Init for their device and id, and Connect
 * for their bus, before traffic reaches a device.
 */
#include "dps/ShuttleBus.h"

#include <discsignals/BoundedText.h>

#include <algorithm>

namespace dps {

namespace {

template <class T>
void AddOnce(std::vector<T*>& set, T* unit) {
    // Appending keeps connection order, which the phases and Deliver follow.
    if (std::find(set.begin(), set.end(), unit) == set.end()) set.push_back(unit);
}

}  // namespace

void IConnectedToBus::BusCommandPhase(BusController*) {}
void IConnectedToBus::BusReadPhase(BusController*) {}

BIU::~BIU() = default;

void BIU::Init(AtlantisSubsystem* owner, IConnectedToBus* listener, const std::string& name,
               std::int16_t busID) {
    // The bus pointer is not touched, so Init and Connect may come in either order.
    owner_ = owner;
    listener_ = listener;
    name_ = name;
    busID_ = busID;
}

void BusController::BusCommandPhase() {
    if (listener_) listener_->BusCommandPhase(this);
}

void BusController::BusReadPhase() {
    if (listener_) listener_->BusReadPhase(this);
}

std::optional<BusReply> BusController::Transmit(std::int16_t terminalID,
                                                const BusCommandRecord& command) const {
    if (bus_ == nullptr) return std::nullopt;
    return bus_->Deliver(terminalID, command);
}

std::optional<BusReply> BusTerminal::BusCommand(const BusCommandRecord& command) {
    if (bus_ == nullptr) return std::nullopt;
    if (listener_ == nullptr) return EchoReply(command);
    return listener_->BusCommand(this, command);
}

std::uint16_t BusTerminal::WriteData(std::uint16_t count, const std::uint16_t* words) {
    if (words == nullptr || count < 1 || count > MAX_WRITE_WORDS) return 0;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint16_t[]>(BUFFER_WORDS);
    std::uint16_t taken = 0;
    while (taken < count && writeCount_ < BUFFER_WORDS) buffer_[writeCount_++] = words[taken++];
    return taken;
}

std::uint16_t BusTerminal::ReadData(std::uint16_t count, std::uint16_t* destination) {
    if (destination == nullptr) return 0;
    // Before the first write both counters are 0, so the null buffer is never touched.
    std::uint16_t copied = 0;
    while (readIndex_ < writeCount_ && copied < count) destination[copied++] = buffer_[readIndex_++];
    return copied;
}

bool BusTerminal::ClearBuffer() {
    writeCount_ = 0;
    readIndex_ = 0;
    return true;
}

void ShuttleBus::Connect(BIU* unit) {
    if (unit == nullptr) return;
    unit->SetBus(this);
    AddOnce(units_, unit);
    // The cast relies on IsBusController being true only in classes derived from BusController;
    // the terminal cast below needs the same.
    if (unit->IsBusController()) AddOnce(controllers_, static_cast<BusController*>(unit));
    if (unit->IsBusTerminal()) AddOnce(terminals_, static_cast<BusTerminal*>(unit));
}

void ShuttleBus::ClearTerminalBuffers() {
    for (BusTerminal* terminal : terminals_) terminal->ClearBuffer();
}

void ShuttleBus::CommandPhase() {
    for (BusController* controller : controllers_) controller->BusCommandPhase();
}

void ShuttleBus::ReadPhase() {
    for (BusController* controller : controllers_) controller->BusReadPhase();
}

void ShuttleBus::RunCycle() {
    CommandPhase();
    ReadPhase();
    // Comes last so that the read phase can still fetch words written during the command phase;
    // unread words are dropped.
    ClearTerminalBuffers();
}

std::optional<BusReply> ShuttleBus::Deliver(std::int16_t terminalID, const BusCommandRecord& command) const {
    std::optional<BusReply> first;
    for (BusTerminal* terminal : terminals_) {
        if (terminal->GetBusID() != terminalID) continue;
        std::optional<BusReply> reply = terminal->BusCommand(command);
        // The loop goes on after an answer, so every matching terminal acts on the command; an
        // empty reply leaves the place to a later one.
        if (!first) first = reply;
    }
    return first;
}

ShuttleBus* ShuttleBusManager::FindBus(const std::string& name) const {
    for (const auto& bus : buses_)
        if (bus->GetName() == name) return bus.get();
    return nullptr;
}

ShuttleBus* ShuttleBusManager::CreateBus(const std::string& name) {
    // The bus is held by pointer, so addresses given out stay valid when the vector grows.
    // Existing names are not checked here; GetBus does that.
    buses_.push_back(std::make_unique<ShuttleBus>(name));
    fw::WriteLog(300, "(ShuttleBusManager::CreateBus) Create bus \"%s\"", name.c_str());
    return buses_.back().get();
}

ShuttleBus* ShuttleBusManager::GetBus(const std::string& name) {
    if (ShuttleBus* bus = FindBus(name)) return bus;
    return CreateBus(name);
}

}  // namespace dps
