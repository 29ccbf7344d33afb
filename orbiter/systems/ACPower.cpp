/*
 * Moves electrical quantities down and power demand up through a chain of elements. Amplitude,
 * phase and frequency are read on demand from the sources, while a draw travels the other way,
 * split among the sources at each stage and recorded in that stage's PhaseLoads. Propagate then
 * closes the step, so a current read during a step rests on the loads of the step before. Source
 * pointers are not owned, so whatever is wired in must outlive its consumers.
 */
#include "systems/ACPower.h"

#include <cmath>

#include "Atlantis.h"

namespace eps {

bool PhaseLoads::Add(int phase, double power) {
    if (!IsPhase(phase)) return false;
    accumulated_[static_cast<std::size_t>(phase)] += power;
    drawn_ = true;
    return true;
}

double PhaseLoads::Current(int phase, double amplitude) const {
    if (amplitude == 0.0 || !IsPhase(phase)) return 0.0;
    return Last(phase) / amplitude;
}

bool DrawThreeThirds(IACElement& element, double power) {
    const double p = power / 3.0;
    // 300 W becomes 100 W per phase. A refusal does not undo the phases already drawn: if phase 1
    // refuses, phase 0 keeps its 100 W.
    for (int phase = 0; phase < 3; ++phase)
        if (!element.DrawPhasePower(phase, p)) return false;
    return true;
}

namespace {
template <class Quantity>
double Mean(const std::vector<IACElement*>& sources, Quantity quantity) {
    if (sources.empty()) return 0.0;
    double sum = 0.0;
    for (const IACElement* s : sources) sum += quantity(*s);
    return sum / static_cast<double>(sources.size());
}
}  // namespace

double ACSources::MeanAmplitude(int phase) const {
    return Mean(sources_, [phase](const IACElement& s) { return s.GetAmplitude(phase); });
}
double ACSources::MeanPhase(int phase) const {
    return Mean(sources_, [phase](const IACElement& s) { return s.GetPhase(phase); });
}
double ACSources::MeanFrequency(int phase) const {
    return Mean(sources_, [phase](const IACElement& s) { return s.GetFrequency(phase); });
}

// Sources of 120 V and 60 V split 90 W into 60 W and 30 W. With absolute set, a source at -60 V
// weighs the same as one at 60 V, so opposite signs cannot cancel in the sum. The result tells
// whether there was a source to ask, not what the sources answered.
bool ACSources::Share(int phase, double power, bool absolute) {
    if (sources_.empty()) return false;
    auto weight = [phase, absolute](const IACElement& s) {
        const double a = s.GetAmplitude(phase);
        return absolute ? std::fabs(a) : a;
    };
    double sum = 0.0;
    for (const IACElement* s : sources_) sum += weight(*s);
    for (IACElement* s : sources_) {
        // Sources that deliver nothing in sum would leave the share undefined; they split it equally.
        const double share =
            sum == 0.0 ? power / static_cast<double>(sources_.size()) : power * weight(*s) / sum;
        s->DrawPhasePower(phase, share);
    }
    return true;
}

// ---- bus and registry ----

bool ACBus::DrawPhasePower(int phase, double power) {
    // Sources come first: a bus without any refuses here, before a load is recorded that nothing
    // supplies.
    if (!sources_.Share(phase, power, false)) return false;
    return loads_.Add(phase, power);
}

bool ACBus::ConnectToSource(IACElement* source) {
    sources_.Append(source);
    return true;
}

ACBusSystem::ACBusSystem(AtlantisSubsystemDirector* director) : AtlantisSubsystem(director, "ACBusSystem") {}

ACBusSystem::~ACBusSystem() = default;

ACBus* ACBusSystem::FindBus(const std::string& name) const {
    for (const auto& bus : buses_)
        if (bus->GetName() == name) return bus.get();
    return nullptr;
}

ACBus* ACBusSystem::CreateBus(const std::string& name) {
    // The vector holds pointers, so a bus stays at its address when the vector grows and pointers
    // handed out earlier remain valid.
    buses_.push_back(std::make_unique<ACBus>(name));
    return buses_.back().get();
}

ACBus* ACBusSystem::GetBus(const std::string& name) {
    ACBus* bus = FindBus(name);
    return bus ? bus : CreateBus(name);
}

void ACBusSystem::OnPropagate(double simT, double simDT, double) {
    for (const auto& bus : buses_) bus->Propagate(simT, simDT);
}

// ---- inverter ----

Inverter::Inverter(AtlantisSubsystemDirector* director, const std::string& name)
    : AtlantisSubsystem(director, name) {}

Inverter::~Inverter() = default;

void Inverter::OnPropagate(double simT, double simDT, double) {
    Propagate(simT, simDT);
}

// ---- motor ----

bool ACMotor::ConnectToSource(IACElement* source) {
    if (source_ != nullptr) return false;
    source_ = source;
    return true;
}

ACMotor::Supply ACMotor::ReadSource() const {
    const double f = source_->GetFrequency(0);
    const double a0 = source_->GetAmplitude(0), a1 = source_->GetAmplitude(1), a2 = source_->GetAmplitude(2);
    // The root of the summed squares ignores sign, so a reversed supply counts as powered too:
    // three phases at -120 V give about 208 V. The frequency and amplitude passed on keep their
    // sign, which is what turns the torque round: 480 at rest for 120 V, -480 for -120 V.
    if (std::sqrt(a0 * a0 + a1 * a1 + a2 * a2) < MIN_SUPPLY_V) return {Supply::Kind::UNPOWERED, 0.0, 0.0};
    return {Supply::Kind::POWERED, f, a0};
}

void ACMotor::SetSpeed(double speed) {
    if (source_ != nullptr) speed_ = speed;
}

// ---- motor controller ----

double ACMotorController::GetDirection() const {
    const bool fwd = forward.IsSet(), rev = reverse.IsSet();
    if (fwd && !rev) return 1.0;
    if (rev && !fwd) return -1.0;
    return 0.0;
}

double ACMotorController::GetCurrent(int phase) const {
    // GetAmplitude already carries the direction; multiplying by it again cancels the sign, so a
    // reversed 120 V gives -120 * -1 = 120 and the current stays positive. With direction 0 the
    // amplitude is 0 and Current returns 0.
    return loads_.Current(phase, GetAmplitude(phase) * GetDirection());
}

bool ACMotorController::DrawPhasePower(int phase, double power) {
    if (!sources_.Share(phase, power, true)) return false;
    return loads_.Add(phase, power);
}

bool ACMotorController::ConnectToSource(IACElement* source) {
    sources_.Append(source);
    ++sourceChanges_;
    return true;
}

}  // namespace eps
