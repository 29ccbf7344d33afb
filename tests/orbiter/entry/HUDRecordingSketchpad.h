// A sketchpad that records every drawing call as text ("line 1 2 3 4", "text 10 20 ALT:100", ...) and
// still draws, so that a test can compare what a HUD drew.
#pragma once

#include <orvex/gdi.h>
#include <orvex/sketchpad.h>

#include <algorithm>
#include <string>
#include <vector>

namespace entry_test {

//! The context the recorder draws into; a base before the sketchpad, so it outlives it.
struct HUDRecordingContext {
    HDC dc = CreateCompatibleDC(nullptr);
    ~HUDRecordingContext() { DeleteDC(dc); }
};

class HUDRecordingSketchpad : private HUDRecordingContext, public oapi::Sketchpad {
  public:
    // The base list, not this initialiser list, fixes the order: the context is built first, so dc
    // already exists when the sketchpad takes it.
    HUDRecordingSketchpad() : HUDRecordingContext(), oapi::Sketchpad(HUDRecordingContext::dc) {}

    // A null font is logged as "font restore", any other as "font set"; which font it was is not
    // kept.
    oapi::Font* SetFont(oapi::Font* font) override {
        calls.push_back(font ? "font set" : "font restore");
        return oapi::Sketchpad::SetFont(font);
    }
    // Takes exactly len characters, so str needs no terminator. Text(10, 20, "ALT:100", 3) logs
    // "text 10 20 ALT" and adds "ALT" to texts.
    bool Text(int x, int y, const char* str, int len) override {
        calls.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + std::string(str, len));
        texts.emplace_back(str, len);
        return oapi::Sketchpad::Text(x, y, str, len);
    }
    // From here down the drawing calls are only logged; SetFont and Text also go on to the base.
    void MoveTo(int x, int y) override { calls.push_back("move " + Pair(x, y)); }
    void LineTo(int x, int y) override { calls.push_back("lineto " + Pair(x, y)); }
    void Line(int x0, int y0, int x1, int y1) override {
        calls.push_back("line " + Pair(x0, y0) + " " + Pair(x1, y1));
        lines.push_back({x0, y0, x1, y1});
    }
    void Rectangle(int x0, int y0, int x1, int y1) override {
        calls.push_back("rectangle " + Pair(x0, y0) + " " + Pair(x1, y1));
    }
    void Ellipse(int x0, int y0, int x1, int y1) override {
        calls.push_back("ellipse " + Pair(x0, y0) + " " + Pair(x1, y1));
    }

    bool Has(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Matches at position 0 only. "line" also counts "lineto 3 4"; "line " with the space counts
    // Line calls alone.
    int CountStarting(const std::string& prefix) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    // Needs the whole string to match, wherever it was drawn; Has must be given the coordinates
    // too.
    bool HasText(const std::string& t) const {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }

    struct LineCall {
        int x0, y0, x1, y1;
    };
    // Holds every kind of call in drawing order; texts and lines repeat parts of it.
    std::vector<std::string> calls;
    std::vector<std::string> texts;
    std::vector<LineCall> lines;

  private:
    static std::string Pair(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
};

}  // namespace entry_test
