/*
 * Mission parameters start from built-in defaults, are overwritten by the keys found in a text
 * file, and are then only handed out through getters. A request enters through one of the two
 * exported functions at the end, goes to the module's single cache, and constructs a mission only
 * when the name has not been asked for before. Construction runs the load, so a caller gets an
 * object whose values are already settled. Neither a refused name nor a file that can't be opened
 * gives the caller a null pointer: defaults are used instead.
 */
#include "Mission.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>

#include <cstdio>
#include <limits>

#include "OrvexVessel.h"

namespace mission {

namespace {

constexpr int ITEM_LEN = 256;

// Leaves value untouched when the key is not found, so a field passed in keeps its default.
bool ReadString(FILEHANDLE f, const char* key, std::string& value) {
    char buf[ITEM_LEN] = {};
    if (!oapiReadItem_string(f, key, buf, ITEM_LEN)) return false;
    value = buf;
    return true;
}

}  // namespace

// The test is on characters, not on the file system: "v1.2" passes, while "a/b", "C:x" and even
// "v1..2" are refused, because ".." is rejected wherever it stands.
bool IsValidMissionName(const std::string& name) {
    if (name.find_first_of("/\\:") != std::string::npos) return false;
    return name.find("..") == std::string::npos;
}

// The two angles are written in degrees and held in radians, so 28.5 becomes about 0.497. An empty
// name stops here without touching a file. Called from a constructor, LoadMission is this class's
// own version, even when a derived class overrides it.
Mission::Mission(const std::string& name) : mecoFPA_rad_(0.747083 * RAD), targetInc_rad_(28.5 * RAD) {
    if (name.empty()) return;
    if (!LoadMission(name)) oapiWriteLog("(Mission) failed creating mission from loaded file.");
}

Mission::~Mission() = default;

// The name is stored before any check, so GetMissionFileName answers the requested name even after
// a failed load. Only a refused name or an unopened file gives false; missing keys do not.
bool Mission::LoadMission(const std::string& name) {
    fileName_ = name;
    if (!IsValidMissionName(name)) {
        // The flight would run on default parameters: the user must see that, not only the log.
        oapiWriteWarning(fw::BoundedFormat(400,
                                           "(Mission) ERROR: Refused mission name \"%s\": not a file name "
                                           "inside Missions\\Orvex\\.",
                                           name.c_str())
                             .c_str());
        return false;
    }
    // The name goes into the path unchanged, which is why the check above must come first. "Demo"
    // gives "Missions\Orvex\Demo.cfg".
    const std::string path = "Missions\\Orvex\\" + name + ".cfg";
    fw::WriteLog(400, "(Mission) Loading mission %s from file %s", name.c_str(), path.c_str());

    FILEHANDLE f = oapiOpenFile(path.c_str(), FILE_IN, ROOT);
    if (!f) {
        oapiWriteLog("(Mission) ERROR: Can't open file.");
        return false;
    }

    ReadString(f, "Name", missionName_);
    ReadString(f, "Orbiter", orbiterName_);
    oapiReadItem_bool(f, "EnableWingPainting", wingPainting_);
    std::string texture;
    // A local string takes the bare name, so orbiterTexture_ stays empty without the key; "abc"
    // becomes "Orvex\abc.dds".
    if (ReadString(f, "OrbiterTexture", texture)) {
        orbiterTexture_ = "Orvex\\" + texture + ".dds";
        oapiWriteLog(orbiterTexture_.c_str());
    }
    oapiReadItem_float(f, "LTime", launchTime_);
    oapiReadItem_float(f, "FirstReturnOpport", firstReturnOpportunity_);
    double value = 0.0;
    // The file gives degrees. The field is set only after a successful read, since its default is
    // already in radians and must not be converted or replaced by the scratch value. 51.6 is
    // stored as about 0.9006.
    if (oapiReadItem_float(f, "TargetInc", value)) targetInc_rad_ = value * RAD;
    oapiReadItem_float(f, "MECOAlt", mecoAlt_m_);
    oapiReadItem_float(f, "MECOVel", mecoVel_m_s_);
    if (oapiReadItem_float(f, "MECOFPA", value)) mecoFPA_rad_ = value * RAD;
    // Must be read before the start velocity below, which can switch the flag on but never off: a
    // file with FALSE here and a start velocity still gets the roll.
    oapiReadItem_bool(f, "PerformRollToHeadsUp", rollToHeadsUp_);
    // The start velocity itself is the ascent guidance's own; its presence asks for the roll.
    if (oapiReadItem_float(f, "RollToHeadsUpStartVelocity", value)) rollToHeadsUp_ = true;
    // The assist needs both ends of its interval. With a start alone, the start is stored but
    // omsAssist_ stays false.
    if (oapiReadItem_float(f, "OMSAssistStart", omsAssistStart_)) {
        if (oapiReadItem_float(f, "OMSAssistEnd", omsAssistEnd_)) omsAssist_ = true;
    }
    oapiReadItem_float(f, "MaxSSMEThrust", maxSSMEThrust_pct_);
    oapiReadItem_float(f, "ThrottleDown", throttleDown_ft_s_);
    oapiReadItem_float(f, "ThrottleUp", throttleUp_ft_s_);
    oapiReadItem_bool(f, "UseRMS", useRMS_);
    oapiReadItem_bool(f, "UseKUBand", useKUBand_);
    oapiReadItem_bool(f, "UseSTBDMPM", useSTBDMPM_);
    oapiReadItem_bool(f, "UseODS", useODS_);
    oapiReadItem_bool(f, "UseExtAL", useExtAL_);
    oapiReadItem_bool(f, "HasBulkheadFloodlights", bulkheadFloodlights_);
    for (int i = 0; i < PAYLOAD_SLOTS; ++i) {
        char key[16];
        // Keys run from PayloadZPos0 to PayloadZPos15; the longest takes 13 characters and its
        // terminator, which fits the 16 of key.
        std::snprintf(key, sizeof key, "PayloadZPos%d", i);
        oapiReadItem_float(f, key, payloadZPos_m_[i]);
    }
    oapiReadItem_float(f, "ODSZPos", odsZPos_m_);

    // Nothing between the successful open and this line returns, so the file is closed on each
    // path; an early return added above would have to close it too.
    oapiCloseFile(f, FILE_IN);
    return true;
}

// Passes on the name read from the file's "Name" key, not the file name. The answer is false
// unless a derived class overrides WriteMission.
bool Mission::SaveMission() {
    return WriteMission(missionName_);
}

bool Mission::WriteMission(const std::string&) {
    return false;
}

double Mission::ReservedInfinity() const {
    return std::numeric_limits<double>::infinity();
}
double Mission::ReservedRightAngle() const {
    return PI05;
}
double Mission::GetLaunchTime() const {
    return launchTime_;
}
double Mission::ReservedZeroA() const {
    return 0.0;
}
double Mission::GetTargetInc() const {
    return targetInc_rad_;
}
double Mission::GetMECOAlt() const {
    return mecoAlt_m_;
}
double Mission::GetMECOVel() const {
    return mecoVel_m_s_;
}
double Mission::GetMECOFPA() const {
    return mecoFPA_rad_;
}
double Mission::GetMaxSSMEThrust() const {
    return maxSSMEThrust_pct_;
}
double Mission::ReservedZeroB() const {
    return 0.0;
}
const std::string& Mission::GetOrbiter() const {
    return orbiterName_;
}
const std::string& Mission::GetMissionName() const {
    return missionName_;
}
const std::string& Mission::GetMissionFileName() const {
    return fileName_;
}
const std::string& Mission::GetOrbiterTextureName() const {
    return orbiterTexture_;
}
bool Mission::WingPaintingEnabled() const {
    return wingPainting_;
}
// A 0 does not prove a bad index: slots 1, 14 and 15 have 0 as their default.
double Mission::GetPayloadZPos(int index) const {
    return index >= 0 && index < PAYLOAD_SLOTS ? payloadZPos_m_[index] : 0.0;
}
double Mission::GetODSZPos() const {
    return odsZPos_m_;
}
bool Mission::UseRMS() const {
    return useRMS_;
}
bool Mission::UseSTBDMPM() const {
    return useSTBDMPM_;
}
bool Mission::UseODS() const {
    return useODS_;
}
bool Mission::HasExtAL() const {
    return useExtAL_ || useODS_;
}
bool Mission::HasBulkheadFloodlights() const {
    return bulkheadFloodlights_;
}
bool Mission::ReservedTrue() const {
    return true;
}
bool Mission::UseOMSAssist() const {
    return omsAssist_;
}
double Mission::GetOMSAssistStart() const {
    return omsAssistStart_;
}
double Mission::GetOMSAssistEnd() const {
    return omsAssistEnd_;
}
bool Mission::PerformRollToHeadsUp() const {
    return rollToHeadsUp_;
}
double Mission::GetThrottleDown() const {
    return throttleDown_ft_s_;
}
double Mission::GetThrottleUp() const {
    return throttleUp_ft_s_;
}
bool Mission::UseKUBand() const {
    return useKUBand_;
}

// The name is checked before the lookup, so a refused one never becomes a key. The fallback comes
// back here with the empty name, which passes the check, so the call nests only once.
Mission* MissionCache::Get(const std::string& name) {
    if (!IsValidMissionName(name)) {
        oapiWriteWarning(fw::BoundedFormat(400,
                                           "(Mission File Management) ERROR: Refused mission name \"%s\"; "
                                           "using the default mission.",
                                           name.c_str())
                             .c_str());
        return GetDefault();
    }
    if (auto it = missions_.find(name); it != missions_.end()) {
        oapiWriteLog("(Mission File Management) Found loaded mission file.");
        return it->second.get();
    }
    oapiWriteLog("(Mission File Management) Load mission file into shared memory.");
    auto loaded = std::make_unique<Mission>(name);
    // The plain pointer is taken before the move, which leaves loaded empty. It stays valid as the
    // map grows, because the map holds the mission through a unique_ptr.
    Mission* result = loaded.get();
    // Stored whether or not the load succeeded, so a file corrected later is not read again under
    // this name while the cache lives.
    missions_.emplace(name, std::move(loaded));
    return result;
}

Mission* MissionCache::GetDefault() {
    return Get(std::string());
}

// The cache is built on the first call, and the pointers it gave out end with it when the module's
// statics are destroyed.
MissionCache& ModuleMissionCache() {
    static MissionCache cache;
    return cache;
}

}  // namespace mission

// The caller borrows the mission and must not delete it; other callers with the same name hold the
// same pointer.
DLLCLBK mission::Mission* orvexGetMission(const std::string& name) {
    return mission::ModuleMissionCache().Get(name);
}

DLLCLBK mission::Mission* orvexGetDefaultMission() {
    return mission::ModuleMissionCache().GetDefault();
}
