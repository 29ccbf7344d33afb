// Named bundles of signal lines (volts) and the per-vessel manager that owns them.
//
// A value written to a line is seen at once by every port on it; nothing resets lines between
// steps. Lookups by name are linear and meant for set-up time.
//
// Every connected port is known to its bundle, so the manager can audit a vessel's wiring after
// post-creation (WiringAudit): bundles asked for with another line count, ports refused for a line
// beyond the count, and lines only one side uses. A bundle that goes away disconnects its ports.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace discsignals {

//! Voltage a producer writes for logic 1; a line counts as set only strictly above kSetThreshold.
constexpr float kLineSet = 5.0f;
constexpr float kSetThreshold = 4.7f;
constexpr int kMaxLines = 16;

class DiscretePort;

//! One bundle of a vessel's wiring catalogue: its name and line count.
struct BundleSpec {
    const char* name;
    unsigned short lines;
};

//! Whether a port reads its line (an input) or writes it (an output).
enum class PortDirection : unsigned char { kRead, kWrite };
//! "input" or "output", as the log and the audit name a port.
inline const char* PortDirectionName(PortDirection direction) {
    return direction == PortDirection::kWrite ? "output" : "input";
}

class DiscreteBundle {
  public:
    //! More than kMaxLines lines are logged and cut to kMaxLines.
    DiscreteBundle(const std::string& name, int lines);
    virtual ~DiscreteBundle();

    DiscreteBundle(const DiscreteBundle&) = delete;
    DiscreteBundle& operator=(const DiscreteBundle&) = delete;

    //! Lines outside 0 … count − 1 ignore writes and read 0.
    // Inline: every part reads and writes its lines every frame.
    void SetVoltage(int line, float value) {
        if (line >= 0 && line < lineCount_) lines_[static_cast<std::size_t>(line)] = value;
    }
    float GetVoltage(int line) const {
        return line >= 0 && line < lineCount_ ? lines_[static_cast<std::size_t>(line)] : 0.0f;
    }
    int CountLines() const { return lineCount_; }
    const std::string& GetName() const { return name_; }

    //! Connected ports on a line that read it or write it.
    int CountPorts(int line, PortDirection direction) const;

    //! A port that asked for a line beyond the count (and was left unconnected).
    struct RefusedPort {
        int line;
        PortDirection direction;
    };
    const std::vector<RefusedPort>& GetRefusedPorts() const { return refused_; }

  private:
    friend class DiscretePort;
    void Attach(DiscretePort* port);
    void Detach(DiscretePort* port);
    void Refuse(int line, PortDirection direction);

    std::string name_;
    short lineCount_;
    std::array<float, kMaxLines> lines_{};
    std::vector<DiscretePort*> ports_;
    std::vector<RefusedPort> refused_;
};

//! What a vessel's wiring looks like after post-creation.
struct WiringAudit {
    struct CountConflict {
        std::string bundle;
        int existing;  //!< the line count of the first creation, which stands
        int asked;
    };
    struct PortBeyondCount {
        std::string bundle;
        int line;
        int lines;
        PortDirection direction;
    };
    struct OneSidedLine {
        std::string bundle;
        int line;
        PortDirection side;  //!< kWrite: written, never read; kRead: read, never written
    };
    int bundles = 0;
    int ports = 0;
    std::vector<CountConflict> conflicts;
    std::vector<PortBeyondCount> beyondCount;
    std::vector<OneSidedLine> oneSided;

    //! No conflicting counts and no port beyond a count; one-sided lines are remarks, not faults.
    bool IsSound() const { return conflicts.empty() && beyondCount.empty(); }
    //! The audit as lines of text ending in '\n': a summary line, then one line per finding.
    std::string Text() const;
};

class DiscreteBundleManager {
  public:
    DiscreteBundleManager();
    virtual ~DiscreteBundleManager();

    DiscreteBundleManager(const DiscreteBundleManager&) = delete;
    DiscreteBundleManager& operator=(const DiscreteBundleManager&) = delete;

    //! The bundle of that exact name, whatever line count it was made with (another count is logged
    //! and kept for the audit); else a new one. Null only when a new bundle cannot be made (logged).
    DiscreteBundle* CreateBundle(const std::string& name, unsigned short lines);
    DiscreteBundle* CreateBundle(const BundleSpec& entry) { return CreateBundle(entry.name, entry.lines); }
    bool ExistsBundle(const std::string& name) const;
    DiscreteBundle* FindBundle(const std::string& name) const;
    //! The bundle at a 0-based position in creation order; null (logged) beyond the count.
    DiscreteBundle* FindBundle(unsigned int index) const;
    unsigned int CountBundles() const;
    //! One log line per bundle: position (from 1), name and line count.
    void DumpToLog() const;

    //! The wiring now, bundles in creation order and lines in order.
    WiringAudit Audit() const;

  private:
    //! False (and the bundle gone) for a null bundle or one the list has no room for.
    bool AddBundle(std::unique_ptr<DiscreteBundle> bundle);

    std::vector<std::unique_ptr<DiscreteBundle>> bundles_;
    std::vector<WiringAudit::CountConflict> conflicts_;
};

}  // namespace discsignals
