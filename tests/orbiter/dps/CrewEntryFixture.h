// An orbiter in a headless host with a probe among its GPC software, and the CRT key field by its
// labels, for tests of the road from a keyboard key to the flight software and back to a display unit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dps/IDP.h"
#include "gpcsw/SimpleGPCSoftware.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {

//! The key field as the crew sees it, top row first; an empty label marks a cell without a key.
// clang-format off
inline constexpr const char* kKeyLayout[8][4] = {
    {"",       "",      "",  ""},
    {"",       "A",     "B", "C"},
    {"",       "D",     "E", "F"},
    {"ITEM",   "1",     "2", "3"},
    {"EXEC",   "4",     "5", "6"},
    {"OPS",    "7",     "8", "9"},
    {"SPEC",   "-",     "0", "+"},
    {"RESUME", "CLEAR", ".", "PRO"},
};
// clang-format on

//! Row and column of a labelled key; false for a label of no key.
inline bool FindKey(const std::string& label, int& row, int& column) {
    for (row = 0; row < 8; ++row)
        for (column = 0; column < 4; ++column)
            if (!label.empty() && label == kKeyLayout[row][column]) return true;
    return false;
}

//! The key codes of blank-separated keys: a word that is a key label ("ITEM", "PRO") is that key, any
//! other word is one key per character ("3+1" is 3, plus, 1).
inline std::vector<int> KeyCodes(const std::string& keys) {
    std::vector<int> codes;
    std::size_t at = 0;
    while (at < keys.size()) {
        const std::size_t end = std::min(keys.find(' ', at), keys.size());
        const std::string word = keys.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        int row = 0, column = 0;
        if (FindKey(word, row, column)) {
            codes.push_back(4 * row + column);
            continue;
        }
        for (char c : word) {
            if (!FindKey(std::string(1, c), row, column)) {
                ADD_FAILURE() << "no key " << c;
                continue;
            }
            codes.push_back(4 * row + column);
        }
    }
    return codes;
}

//! Flight software active in every major mode that records what the display processors hand it and
//! paints a page that names the page number.
class CrewEntryProbe : public dps::SimpleGPCSoftware {
  public:
    CrewEntryProbe(dps::SimpleGPCSystem* system, std::vector<std::string>& calls)
        : SimpleGPCSoftware(system, "CrewEntryProbe"), calls_(calls) {}

    bool OnMajorModeChange(unsigned int) override { return true; }
    bool ItemInput(std::uint16_t spec, int item, const char* value) override {
        calls_.push_back("ITEM " + std::to_string(spec) + " " + std::to_string(item) + " [" + value + "]");
        return true;
    }
    bool ExecPressed(std::uint16_t spec) override {
        calls_.push_back("EXEC " + std::to_string(spec));
        return true;
    }
    bool OnPaint(std::uint16_t spec, vc::MDU* pMDU) override {
        calls_.push_back("PAINT " + std::to_string(spec));
        const std::string text = "PAGE " + std::to_string(spec);
        pMDU->PrintToBuffer(text.c_str(), static_cast<int>(text.size()), 0, 1, 0);
        return true;
    }

  private:
    std::vector<std::string>& calls_;
};

class CrewEntryFixture : public OrbiterFixture {
  protected:
    //! Loads an orbiter in that major mode (further vessel lines may follow) with the probe active.
    Atlantis* LoadInMode(unsigned int mode, const std::string& vesselLines = "") {
        Atlantis* sts = Load("OPS " + std::to_string(mode) + "\n" + vesselLines);
        if (sts == nullptr) return nullptr;
        sts->GetGPCSystem()->AddSoftware(std::make_unique<CrewEntryProbe>(sts->GetGPCSystem(), calls));
        test->step();  // the requested mode takes effect
        return sts;
    }

    static void Type(dps::IDP* idp, const std::string& keys) {
        for (int code : KeyCodes(keys)) idp->PutKey(0, code);
    }

    //! Clicks the centre of a labelled key on a keyboard's area (290 left, 291 right).
    bool ClickKey(int area, const std::string& label) {
        int row = 0, column = 0;
        if (!FindKey(label, row, column)) {
            ADD_FAILURE() << "no key " << label;
            return false;
        }
        test->click("Atlantis", area, PANEL_MOUSE_LBDOWN, (column + 0.5) / 4.0, (row + 0.5) / 8.0);
        return true;
    }
    void ClickKeys(int area, const std::string& keys) {
        for (int code : KeyCodes(keys)) ClickKey(area, kKeyLayout[code / 4][code % 4]);
    }

    std::vector<std::string> calls;
};

}  // namespace orbiter_test
