// A headless host with the orbiter module linked in, and helpers to load, save and reach an orbiter.
#pragma once

#include <string>

#include "Atlantis.h"
#include "OrbiterTestHost.h"
#include "OrvexVessel.h"
#include "core/host_vessel.h"

namespace orbiter_test {

class OrbiterFixture : public OrbiterTestHost {
  protected:
    void SetUp() override {
        OrbiterTestHost::SetUp();
        host = &Host();
        orvex::host::ModuleExports exports;
        exports.ovcInit = ovcInit;
        exports.ovcExit = ovcExit;
        exports.instance = orvexInstance;
        host->registerLinkedModule("OrvexVessel", exports);
    }

    //! A scenario with one orbiter "Atlantis" whose block holds the given lines.
    static std::string Scenario(const std::string& vesselLines) {
        return "BEGIN_VESSELS\nAtlantis:OrvexVessel\n" + vesselLines + "END\nEND_VESSELS\n";
    }

    //! Loads the scenario; the orbiter, or null.
    Atlantis* Load(const std::string& vesselLines = "") {
        host->loadScenarioText(Scenario(vesselLines));
        return Orbiter();
    }

    //! Loads the orbiter with a mission file of its own written from the keys (the module keeps missions
    //! for the whole process by name, so each call names a new one); the orbiter, or null.
    Atlantis* LoadWithMission(const std::string& missionKeys) {
        static int missions = 0;
        const std::string name = "FIXTURE_" + std::to_string(++missions);
        WriteRunFile("Missions/Orvex/" + name + ".cfg", missionKeys);
        return Load("MISSION " + name + "\n");
    }

    Atlantis* Orbiter(const std::string& name = "Atlantis") const {
        orvex::host::HostVessel* hv = host->vesselByName(name);
        return hv ? dynamic_cast<Atlantis*>(hv->iface) : nullptr;
    }

    //! A fresh host (and run directory) in place of the current one.
    void Restart() {
        TearDown();
        SetUp();
    }

    //! The lines of the saved scenario between the orbiter's header and its END.
    std::string SavedVesselBlock() {
        const std::string text = host->saveScenarioText();
        const std::string header = "Atlantis:OrvexVessel\n";
        const auto begin = text.find(header);
        if (begin == std::string::npos) return {};
        const auto end = text.find("\nEND\n", begin);
        return text.substr(begin + header.size(), end - begin - header.size() + 1);
    }

    orvex::host::Host* host = nullptr;
};

}  // namespace orbiter_test
