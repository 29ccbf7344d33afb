/*
 * Owns a vessel's signal bundles and records how ports are wired to them. The manager looks a
 * bundle up by name and makes it on the first request, whose line count then stands. Each bundle
 * lists the ports connected to it, which enter and remove themselves, and the requests it refused.
 * Audit combines these lists with the manager's count conflicts, so its result is complete only
 * after the parts have connected their ports.
 */
#include "discsignals/DiscreteBundle.h"

#include <orvex/oapi.h>

#include <algorithm>
#include <exception>
#include <new>

#include "discsignals/BoundedText.h"
#include "discsignals/DiscPorts.h"

namespace discsignals {

namespace {
constexpr std::size_t kLogLine = 400;
}

DiscreteBundle::DiscreteBundle(const std::string& name, int lines) : name_(name) {
    if (lines > kMaxLines) {
        oapiWriteLog("ERROR: too many lines in bundle");
        lines = kMaxLines;
    }
    // A negative count becomes 0, and Connect then refuses every line of the bundle.
    lineCount_ = static_cast<short>(lines < 0 ? 0 : lines);
}

DiscreteBundle::~DiscreteBundle() {
    // Ports that outlive their bundle read 0 V and drop writes instead of reaching freed lines.
    for (DiscretePort* port : ports_) {
        // Cleared directly: Disconnect would call Detach, which erases from ports_ while this loop
        // is walking it.
        port->bundle_ = nullptr;
        port->value_ = nullptr;
    }
    // Parts that keep line addresses compare this counter; without the step they would go on using
    // addresses inside the destroyed bundle.
    ++DiscretePort::wiringChanges_;
    fw::WriteLog(kLogLine, "(DiscreteBundle::~DiscreteBundle) destructor called for %s:%d", name_.c_str(),
                 static_cast<int>(lineCount_));
}

int DiscreteBundle::CountPorts(int line, PortDirection direction) const {
    int count = 0;
    for (const DiscretePort* port : ports_)
        if (port->GetLine() == line && port->GetDirection() == direction) ++count;
    return count;
}

void DiscreteBundle::Attach(DiscretePort* port) {
    ports_.push_back(port);
}

// Erasing the first match is enough, since a port leaves its old bundle before it attaches again
// and so is listed once at most.
void DiscreteBundle::Detach(DiscretePort* port) {
    const auto it = std::find(ports_.begin(), ports_.end(), port);
    if (it != ports_.end()) ports_.erase(it);
}

void DiscreteBundle::Refuse(int line, PortDirection direction) {
    for (const RefusedPort& r : refused_)
        if (r.line == line && r.direction == direction) return;
    refused_.push_back({line, direction});
}

DiscreteBundleManager::DiscreteBundleManager() = default;

DiscreteBundleManager::~DiscreteBundleManager() = default;

DiscreteBundle* DiscreteBundleManager::CreateBundle(const std::string& name, unsigned short lines) {
    if (DiscreteBundle* existing = FindBundle(name)) {
        if (existing->CountLines() != static_cast<int>(lines)) {
            // The request is capped as the constructor would cap it before it is compared. Asking
            // for 20 lines of a 16-line bundle is therefore no conflict, while asking for 20 of a
            // 12-line bundle is.
            const int asked = lines > kMaxLines ? kMaxLines : lines;
            const bool known = std::any_of(conflicts_.begin(), conflicts_.end(), [&](const auto& c) {
                // Matches the count as asked, before capping, because that is what conflicts_
                // stores.
                return c.bundle == name && c.asked == static_cast<int>(lines);
            });
            // Logged once per count asked for: a part may ask for its bundle more than once.
            if (!known && asked != existing->CountLines()) {
                fw::WriteLog(kLogLine,
                             "(DiscreteBundleManager::CreateBundle) %s exists with %d lines, asked for %d; "
                             "keeping %d",
                             name.c_str(), existing->CountLines(), static_cast<int>(lines),
                             existing->CountLines());
                conflicts_.push_back({name, existing->CountLines(), static_cast<int>(lines)});
            }
        }
        return existing;
    }

    // With nothrow, a failed allocation of the bundle object gives null, which AddBundle rejects.
    std::unique_ptr<DiscreteBundle> bundle(new (std::nothrow) DiscreteBundle(name, lines));
    // Taken before the move empties the unique_ptr; it is returned only once the list owns the
    // bundle.
    DiscreteBundle* created = bundle.get();
    if (!AddBundle(std::move(bundle))) {
        oapiWriteLog("(DiscreteBundleManager::CreateBundle) Failed to create new bundle");
        DumpToLog();
        return nullptr;
    }
    return created;
}

bool DiscreteBundleManager::AddBundle(std::unique_ptr<DiscreteBundle> bundle) {
    if (bundle == nullptr) {
        oapiWriteLog("(DiscreteBundleManager::AddBundle) Attempt to add NULL pointer.");
        return false;
    }
    try {
        // If the list cannot grow, push_back throws before taking the pointer, so the parameter
        // still owns the bundle and frees it on return.
        bundles_.push_back(std::move(bundle));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool DiscreteBundleManager::ExistsBundle(const std::string& name) const {
    for (const auto& bundle : bundles_) {
        if (bundle == nullptr) {
            oapiWriteLog("(DiscreteBundleManager::ExistsBundle) encountered empty bundle.");
            continue;
        }
        if (bundle->GetName() == name) return true;
    }
    return false;
}

DiscreteBundle* DiscreteBundleManager::FindBundle(const std::string& name) const {
    for (const auto& bundle : bundles_) {
        if (bundle != nullptr && bundle->GetName() == name) return bundle.get();
    }
    return nullptr;
}

DiscreteBundle* DiscreteBundleManager::FindBundle(unsigned int index) const {
    if (index >= bundles_.size()) {
        oapiWriteLog("(DiscreteBundleManager::FindBundle) Uncaught exception.");
        return nullptr;
    }
    return bundles_[index].get();
}

unsigned int DiscreteBundleManager::CountBundles() const {
    return static_cast<unsigned int>(bundles_.size());
}

void DiscreteBundleManager::DumpToLog() const {
    oapiWriteLog("(DiscreteBundleManager) Bundle dump:");
    int position = 1;
    for (const auto& bundle : bundles_) {
        if (bundle != nullptr) {
            fw::WriteLog(kLogLine, "%d\t:\t%s\t:\t%d", position, bundle->GetName().c_str(),
                         bundle->CountLines());
        }
        // Advances for an empty entry too, so the printed number stays one above the index that
        // FindBundle takes.
        ++position;
    }
}

// Port counts and one-sided lines show the connections of the moment, while conflicts and refusals
// accumulate: a port refused once stays in the audit even if it is later connected elsewhere.
WiringAudit DiscreteBundleManager::Audit() const {
    WiringAudit audit;
    audit.conflicts = conflicts_;
    for (const auto& bundle : bundles_) {
        if (bundle == nullptr) continue;
        ++audit.bundles;
        for (const DiscreteBundle::RefusedPort& r : bundle->GetRefusedPorts())
            audit.beyondCount.push_back({bundle->GetName(), r.line, bundle->CountLines(), r.direction});
        for (int line = 0; line < bundle->CountLines(); ++line) {
            const int readers = bundle->CountPorts(line, PortDirection::kRead);
            const int writers = bundle->CountPorts(line, PortDirection::kWrite);
            audit.ports += readers + writers;
            // A line with no ports at all is passed over. Two readers and no writer add 2 to ports
            // but give a single kRead entry.
            if (readers > 0 && writers == 0)
                audit.oneSided.push_back({bundle->GetName(), line, PortDirection::kRead});
            else if (writers > 0 && readers == 0)
                audit.oneSided.push_back({bundle->GetName(), line, PortDirection::kWrite});
        }
    }
    return audit;
}

// Each finding is formatted separately, so the limit of 399 characters applies to a line and not
// to the whole text.
std::string WiringAudit::Text() const {
    std::string text =
        fw::BoundedFormat(kLogLine,
                          "wiring: %d bundles, %d connected ports, %d count conflicts, "
                          "%d ports beyond a count, %d one-sided lines\n",
                          bundles, ports, static_cast<int>(conflicts.size()),
                          static_cast<int>(beyondCount.size()), static_cast<int>(oneSided.size()));
    for (const CountConflict& c : conflicts)
        text += fw::BoundedFormat(kLogLine, "count conflict: %s has %d lines, asked for %d\n",
                                  c.bundle.c_str(), c.existing, c.asked);
    for (const PortBeyondCount& p : beyondCount)
        text += fw::BoundedFormat(kLogLine, "beyond count: %s line %d (%d lines), %s\n", p.bundle.c_str(),
                                  p.line, p.lines, PortDirectionName(p.direction));
    for (const OneSidedLine& l : oneSided)
        text +=
            fw::BoundedFormat(kLogLine, "%s: %s line %d\n",
                              l.side == PortDirection::kWrite ? "written, never read" : "read, never written",
                              l.bundle.c_str(), l.line);
    return text;
}

}  // namespace discsignals
