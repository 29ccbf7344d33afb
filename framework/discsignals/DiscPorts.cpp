/*
 * Binds ports to bundle lines by keeping the address of the line's value, so later reads and
 * writes bypass the bundle. Connect, copying and assignment register the port with its bundle and
 * Disconnect removes it, so the bundle's list holds no dead pointers. Each of these also moves the
 * shared wiringChanges_ counter.
 */
#include "discsignals/DiscPorts.h"

#include "discsignals/BoundedText.h"

namespace discsignals {

namespace {
constexpr std::size_t kLogLine = 400;
}  // namespace

DiscretePort::~DiscretePort() {
    Disconnect();
}

DiscretePort::DiscretePort(const DiscretePort& other)
    : bundle_(other.bundle_), value_(other.value_), line_(other.line_), direction_(other.direction_) {
    ++wiringChanges_;
    if (bundle_ != nullptr) bundle_->Attach(this);
}

DiscretePort& DiscretePort::operator=(const DiscretePort& other) {
    if (this == &other) return *this;
    // Must come before bundle_ is overwritten, or the old bundle would keep listing this port.
    Disconnect();
    bundle_ = other.bundle_;
    value_ = other.value_;
    line_ = other.line_;
    direction_ = other.direction_;
    ++wiringChanges_;
    if (bundle_ != nullptr) bundle_->Attach(this);
    return *this;
}

void DiscretePort::Disconnect() {
    ++wiringChanges_;
    if (bundle_ != nullptr) bundle_->Detach(this);
    bundle_ = nullptr;
    value_ = nullptr;
}

bool DiscretePort::Connect(DiscreteBundle* bundle, unsigned short line) {
    // Runs before the checks, so a refused Connect also ends the port's earlier connection.
    Disconnect();
    line_ = line;
    if (bundle == nullptr) {
        fw::WriteLog(kLogLine, "(DiscretePort::Connect) no bundle for an %s on line %d; not connected",
                     PortDirectionName(direction_), static_cast<int>(line));
        return false;
    }
    if (line >= bundle->CountLines()) {
        fw::WriteLog(kLogLine, "(DiscretePort::Connect) %s has %d lines, no line %d for an %s; not connected",
                     bundle->GetName().c_str(), bundle->CountLines(), static_cast<int>(line),
                     PortDirectionName(direction_));
        bundle->Refuse(line, direction_);
        return false;
    }
    bundle_ = bundle;
    value_ = &bundle->lines_[line];
    bundle_->Attach(this);
    return true;
}

bool ConnectPorts(DiscreteBundleManager& bundles, std::span<const PortSpec> ports) {
    bool all = true;
    for (const PortSpec& p : ports) {
        if (p.port == nullptr) continue;
        // Connect stands left of && so that one failure does not keep the remaining ports from
        // being connected.
        all = p.port->Connect(bundles.CreateBundle(p.bundle), p.line) && all;
    }
    return all;
}

}  // namespace discsignals
