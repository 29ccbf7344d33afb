// A mission file: read by the orbiter module that names it, then a few frames and a save.
//
// The module keeps every mission it read for the life of the process (and this process keeps the
// module), so each text gets a name of its own: a text read before is the same mission again.
#include "core/host.h"
#include "fuzz_host.h"
#include "mission/Mission.h"

namespace {

using MissionByName = mission::Mission* (*)(const std::string&);

//! Every getter, so that a value the file broke is read at least once.
double ReadAll(const mission::Mission& m) {
    double sum = m.GetLaunchTime() + m.GetTargetInc() + m.GetMECOAlt() + m.GetMECOVel() + m.GetMECOFPA() +
                 m.GetMaxSSMEThrust() + m.GetODSZPos() + m.GetThrottleDown() + m.GetThrottleUp();
    for (int i = -1; i <= mission::Mission::PAYLOAD_SLOTS; ++i) sum += m.GetPayloadZPos(i);
    if (m.UseOMSAssist()) sum += m.GetOMSAssistStart() + m.GetOMSAssistEnd();
    sum += m.WingPaintingEnabled() + m.UseRMS() + m.UseSTBDMPM() + m.UseODS() + m.HasExtAL() +
           m.HasBulkheadFloodlights() + m.PerformRollToHeadsUp() + m.UseKUBand();
    sum += static_cast<double>(m.GetOrbiter().size() + m.GetMissionName().size() +
                               m.GetOrbiterTextureName().size() + m.GetMissionFileName().size());
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = orvex::fuzz::Text(data, size);
    const std::string name = orvex::fuzz::NameFor("Fuzz_", text);
    const std::string scenario =
        "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
        "BEGIN_FOCUS\n  VESSEL Atlantis\nEND_FOCUS\n"
        "BEGIN_VESSELS\n"
        "Atlantis:OrvexVessel\n  STATUS Landed Earth\n  POS -80.6040 28.6083\n"
        "  HEADING 0\n  MISSION " +
        name + "\nEND\nEND_VESSELS\n";
    const auto writeMission = [&](orvex::testing::TestHost& host) {
        host.writeFile("Missions/Orvex/" + name + ".cfg", text);
    };
    const auto readMission = [&](orvex::testing::TestHost& host) {
        orvex::host::Module* module = host.host().findModule("OrvexVessel");
        auto get = module ? reinterpret_cast<MissionByName>(module->symbol("orvexGetMission")) : nullptr;
        if (const mission::Mission* m = get ? get(name) : nullptr) {
            volatile double sink = ReadAll(*m);
            (void)sink;
        }
    };
    orvex::fuzz::Run(scenario, text, writeMission, readMission);
    return 0;
}
