#include "discsignals/DiscreteBundle.h"

#include <orvex/oapi.h>

#include <exception>
#include <new>

#include "discsignals/BoundedText.h"

namespace discsignals {

namespace {
constexpr std::size_t kLogLine = 400;
}

DiscreteBundle::DiscreteBundle(const std::string& name, int lines) : name_(name) {
    if (lines > kMaxLines) {
        oapiWriteLog("ERROR: too many lines in bundle");
        lines = kMaxLines;
    }
    lineCount_ = static_cast<short>(lines < 0 ? 0 : lines);
}

DiscreteBundle::~DiscreteBundle() {
    fw::WriteLog(kLogLine, "(DiscreteBundle::~DiscreteBundle) destructor called for %s:%d", name_.c_str(),
                 static_cast<int>(lineCount_));
}

void DiscreteBundle::SetVoltage(int line, float value) {
    if (line >= 0 && line < lineCount_) lines_[static_cast<std::size_t>(line)] = value;
}

float DiscreteBundle::GetVoltage(int line) const {
    if (line >= 0 && line < lineCount_) return lines_[static_cast<std::size_t>(line)];
    return 0.0f;
}

DiscreteBundleManager::DiscreteBundleManager() = default;

DiscreteBundleManager::~DiscreteBundleManager() {
    for (DiscreteBundle* bundle : bundles_) delete bundle;
}

DiscreteBundle* DiscreteBundleManager::CreateBundle(const std::string& name, unsigned short lines) {
    if (ExistsBundle(name)) return FindBundle(name);

    DiscreteBundle* bundle = new (std::nothrow) DiscreteBundle(name, lines);
    if (!AddBundle(bundle)) {
        oapiWriteLog("(DiscreteBundleManager::CreateBundle) Failed to create new bundle");
        DumpToLog();
        return nullptr;
    }
    return bundle;
}

bool DiscreteBundleManager::AddBundle(DiscreteBundle* bundle) {
    if (bundle == nullptr) {
        oapiWriteLog("(DiscreteBundleManager::AddBundle) Attempt to add NULL pointer.");
        return false;
    }
    try {
        bundles_.push_back(bundle);
    } catch (const std::exception&) {
        delete bundle;
        return false;
    }
    return true;
}

bool DiscreteBundleManager::ExistsBundle(const std::string& name) const {
    for (const DiscreteBundle* bundle : bundles_) {
        if (bundle == nullptr) {
            oapiWriteLog("(DiscreteBundleManager::ExistsBundle) encountered empty bundle.");
            continue;
        }
        if (bundle->GetName() == name) return true;
    }
    return false;
}

DiscreteBundle* DiscreteBundleManager::FindBundle(const std::string& name) const {
    for (DiscreteBundle* bundle : bundles_) {
        if (bundle != nullptr && bundle->GetName() == name) return bundle;
    }
    return nullptr;
}

DiscreteBundle* DiscreteBundleManager::FindBundle(unsigned int index) const {
    if (index >= bundles_.size()) {
        oapiWriteLog("(DiscreteBundleManager::FindBundle) Uncaught exception.");
        return nullptr;
    }
    return bundles_[index];
}

unsigned int DiscreteBundleManager::CountBundles() const {
    return static_cast<unsigned int>(bundles_.size());
}

void DiscreteBundleManager::DumpToLog() const {
    oapiWriteLog("(DiscreteBundleManager) Bundle dump:");
    int position = 1;
    for (const DiscreteBundle* bundle : bundles_) {
        if (bundle != nullptr) {
            fw::WriteLog(kLogLine, "%d\t:\t%s\t:\t%d", position, bundle->GetName().c_str(),
                         bundle->CountLines());
        }
        ++position;
    }
}

}  // namespace discsignals
