// Named bundles of signal lines (volts) and the per-vessel manager that owns them.
//
// A value written to a line is seen at once by every port on it; nothing resets lines between
// steps. Lookups by name are linear and meant for set-up time.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace discsignals {

//! Voltage a producer writes for logic 1; a line counts as set only strictly above kSetThreshold.
constexpr float kLineSet = 5.0f;
constexpr float kSetThreshold = 4.7f;
constexpr int kMaxLines = 16;

class DiscreteBundle {
  public:
    //! More than kMaxLines lines are logged and cut to kMaxLines.
    DiscreteBundle(const std::string& name, int lines);
    virtual ~DiscreteBundle();

    DiscreteBundle(const DiscreteBundle&) = delete;
    DiscreteBundle& operator=(const DiscreteBundle&) = delete;

    //! Lines outside 0 … count − 1 ignore writes and read 0.
    void SetVoltage(int line, float value);
    float GetVoltage(int line) const;
    int CountLines() const { return lineCount_; }
    const std::string& GetName() const { return name_; }

  private:
    std::string name_;
    short lineCount_;
    std::array<float, kMaxLines> lines_{};
};

class DiscreteBundleManager {
  public:
    DiscreteBundleManager();
    virtual ~DiscreteBundleManager();

    DiscreteBundleManager(const DiscreteBundleManager&) = delete;
    DiscreteBundleManager& operator=(const DiscreteBundleManager&) = delete;

    //! The bundle of that exact name, whatever line count it was made with; else a new one.
    //! Null only when a new bundle cannot be made (logged).
    DiscreteBundle* CreateBundle(const std::string& name, unsigned short lines);
    bool ExistsBundle(const std::string& name) const;
    DiscreteBundle* FindBundle(const std::string& name) const;
    //! The bundle at a 0-based position in creation order; null (logged) beyond the count.
    DiscreteBundle* FindBundle(unsigned int index) const;
    unsigned int CountBundles() const;
    //! One log line per bundle: position (from 1), name and line count.
    void DumpToLog() const;

  private:
    bool AddBundle(DiscreteBundle* bundle);

    std::vector<DiscreteBundle*> bundles_;
};

}  // namespace discsignals
