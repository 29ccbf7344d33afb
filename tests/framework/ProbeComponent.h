// A cockpit component for tests that records what its panel hands it and answers as told.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FrameworkTestVessel.h"

class ProbeComponent : public TestComponent {
  public:
    ProbeComponent(const std::string& name, std::vector<std::string>* calls = nullptr)
        : TestComponent(nullptr, name), calls_(calls) {}
    ~ProbeComponent() override {
        if (destroyed != nullptr) *destroyed = true;
        Note("destroyed");
    }

    bool OnMouseEvent(int event, float u, float v) override {
        char text[96];
        std::snprintf(text, sizeof text, "mouse %d %.3f %.3f", event, u, v);
        Note(text);
        return takesMouse;
    }
    bool OnVCRedrawEvent(int area, int, SURFHANDLE) override {
        Note("redraw " + std::to_string(area));
        return draws;
    }
    void Realize() override { Note("Realize"); }
    void OnPreStep(double, double, double) override { Note("OnPreStep"); }
    void OnPostStep(double, double, double) override { Note("OnPostStep"); }
    bool OnParseLine(const char* text) override {
        parsed.emplace_back(text);
        return true;
    }
    bool GetStateString(unsigned long size, char* buffer) const override {
        if (state.empty()) return false;
        std::snprintf(buffer, size, "%s", state.c_str());
        return true;
    }
    bool UsesObjectBlock() const override { return objectBlock; }
    void OnSaveState(FILEHANDLE scn) const override {
        for (const auto& [key, value] : keyValues) oapiWriteLine(scn, (key + value).c_str());
    }
    //! Keeps the value as given (with its leading blank); a missing value is kept as "<null>".
    bool OnParseKeyValue(const char* key, const char* value) override {
        keyValues.emplace_back(key, value != nullptr ? value : "<null>");
        return true;
    }

    bool takesMouse = true;
    bool draws = true;
    bool objectBlock = false;
    std::string state;  //!< saved one-line state; empty: nothing saved
    std::vector<std::string> parsed;
    std::vector<std::pair<std::string, std::string>> keyValues;
    bool* destroyed = nullptr;

  private:
    void Note(const std::string& what) {
        if (calls_ != nullptr) calls_->push_back(GetIdentifier() + " " + what);
    }
    std::vector<std::string>* calls_;
};

//! Destroys a surface made for a test when the test ends.
class SurfaceGuard {
  public:
    explicit SurfaceGuard(SURFHANDLE surface) : surface_(surface) {}
    ~SurfaceGuard() { oapiDestroySurface(surface_); }
    SurfaceGuard(const SurfaceGuard&) = delete;
    SurfaceGuard& operator=(const SurfaceGuard&) = delete;
    SURFHANDLE get() const { return surface_; }

  private:
    SURFHANDLE surface_;
};

//! A panel with nothing to define, for tests that drive it directly.
class PlainPanel : public vc::BasicPanel<FrameworkTestVessel> {
  public:
    PlainPanel(const std::string& name, std::vector<std::string>* calls = nullptr)
        : BasicPanel(nullptr, name), calls_(calls) {}
    ~PlainPanel() override {
        if (calls_ != nullptr) calls_->push_back(GetIdentifier() + " destroyed");
    }
    void DefineVC() override {
        if (calls_ != nullptr) calls_->push_back(GetIdentifier() + " DefineVC");
    }

  private:
    std::vector<std::string>* calls_;
};
