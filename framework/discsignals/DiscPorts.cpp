#include "discsignals/DiscPorts.h"

namespace discsignals {

bool DiscretePort::Connect(DiscreteBundle* bundle, unsigned short line) {
    bundle_ = bundle;
    line_ = line;
    return true;
}

float DiscInPort::GetVoltage() const {
    return bundle_ != nullptr ? bundle_->GetVoltage(line_) : 0.0f;
}

bool DiscInPort::IsSet() const {
    return IsAbove(kSetThreshold);
}

bool DiscInPort::IsAbove(float threshold) const {
    return bundle_ != nullptr && bundle_->GetVoltage(line_) > threshold;
}

void DiscOutPort::ResetLine() {
    SetVoltage(0.0f);
}

void DiscOutPort::SetLine() {
    SetVoltage(kLineSet);
}

void DiscOutPort::SetVoltage(float value) {
    if (bundle_ != nullptr) bundle_->SetVoltage(line_, value);
}

}  // namespace discsignals
