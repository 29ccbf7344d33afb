/*
 * Owns the flight-software objects and dispatches steps, keyboard input, painting and scenario
 * lines to them. software_ holds every object in creation order, and active_ points to those that
 * accepted the current major mode. A mode request is only noted, then carried out at the start of
 * the next pre-step, where active_ is rebuilt. Until the first such switch, read_ remembers which
 * objects had a block in the scenario, so that a save made that early still writes them.
 */
#include "gpcsw/SimpleGPCSystem.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "gpcsw/AerojetDAP.h"
#include "gpcsw/AscentGuidance.h"
#include "gpcsw/MM801.h"
#include "gpcsw/MPS_Dedicated_Display_Driver.h"
#include "gpcsw/OMSBurnSoftware.h"
#include "gpcsw/OrbitDAP.h"
#include "gpcsw/OrbitTgtSoftware.h"
#include "gpcsw/RSLS_old.h"
#include "gpcsw/SSME_SOP.h"
#include "gpcsw/StateVectorSoftware.h"

namespace dps {

namespace {

//! Longest software block key; longer keys are cut.
constexpr std::size_t kMaxSoftwareKey = 255;

// Each requested mode has a single row, because the lookup stops at the first match.
struct Transition {
    unsigned int requested;
    std::initializer_list<unsigned int> from;
};

// Crew OPS requests: the mode asked for and the modes it may be entered from. Modes not listed here
// (101, 102, 103, 601 among them) are entered only by the vessel and the flight software.
const Transition kTransitions[] = {
    {104, {103}}, {105, {104}},
    {106, {105}}, {201, {106, 202, 301, 801}},
    {202, {201}}, {301, {104, 105, 106, 201, 302}},
    {302, {301}}, {303, {302}},
    {304, {303}}, {305, {304}},
    {801, {201}},
};

}  // namespace

SimpleGPCSystem::SimpleGPCSystem(AtlantisSubsystemDirector* director) : SimpleGPCSystem(director, true) {}

SimpleGPCSystem::SimpleGPCSystem(AtlantisSubsystemDirector* director, bool withSoftware)
    : AtlantisSubsystem(director, "SimpleGPCSystem") {
    if (withSoftware) CreateSoftware();
}

std::unique_ptr<SimpleGPCSystem> SimpleGPCSystem::WithoutSoftware(AtlantisSubsystemDirector* director) {
    return std::unique_ptr<SimpleGPCSystem>(new SimpleGPCSystem(director, false));
}

SimpleGPCSystem::~SimpleGPCSystem() = default;

// The order matters: SSME_SOP sends its words before RSLS_old runs in the same post-step, so a
// request raised there goes out one step later. It also decides who is offered input and painting
// first.
void SimpleGPCSystem::CreateSoftware() {
    // The flight software in dispatch order.
    AddSoftware(std::make_unique<MPS_Dedicated_Display_Driver>(this));
    AddSoftware(std::make_unique<SSME_SOP>(this));
    AddSoftware(std::make_unique<RSLS_old>(this));
    AddSoftware(std::make_unique<AscentGuidance>(this));
    AddSoftware(std::make_unique<OrbitDAP>(this));
    AddSoftware(std::make_unique<StateVectorSoftware>(this));
    AddSoftware(std::make_unique<OMSBurnSoftware>(this));
    AddSoftware(std::make_unique<OrbitTgtSoftware>(this));
    AddSoftware(std::make_unique<AerojetDAP>(this));
    AddSoftware(std::make_unique<MM801>(this));
}

// software_ keeps ownership; active_ and read_ hold bare pointers into it, so an object must stay
// here as long as either list may name it.
void SimpleGPCSystem::AddSoftware(std::unique_ptr<SimpleGPCSoftware> software) {
    if (software) software_.push_back(std::move(software));
}

// No transition check is made here, so callers that need one must ask IsValidMajorModeTransition
// first. A second request before the next pre-step replaces the first.
void SimpleGPCSystem::SetMajorMode(unsigned int newMajorMode) {
    pendingMajorMode_ = newMajorMode;
}

bool SimpleGPCSystem::IsValidMajorModeTransition(unsigned int newMajorMode) const {
    return IsValidMajorModeTransition(majorMode_, newMajorMode);
}

// From 103 a request for 104 is accepted, but 105 is refused because its row lists only 104. A
// mode without a row, such as 101, is refused from everywhere.
bool SimpleGPCSystem::IsValidMajorModeTransition(unsigned int currentMajorMode, unsigned int newMajorMode) {
    for (const Transition& t : kTransitions) {
        if (t.requested != newMajorMode) continue;
        return std::find(t.from.begin(), t.from.end(), currentMajorMode) != t.from.end();
    }
    return false;
}

// The match is case-sensitive and the returned pointer remains owned by the container. A miss is
// logged and gives null, which callers must test.
SimpleGPCSoftware* SimpleGPCSystem::FindSoftware(const std::string& name) const {
    for (const auto& software : software_) {
        if (software->GetIdentifier() == name) return software.get();
    }
    oapiWriteLog("ERROR: Could not find GPC software");
    fw::WriteLog(256, "%s", name.c_str());
    return nullptr;
}

// The first active object that returns true consumes the input, and later ones do not see it.
bool SimpleGPCSystem::ItemInput(std::uint16_t spec, int item, const char* value) {
    for (SimpleGPCSoftware* software : active_) {
        if (software->ItemInput(spec, item, value)) return true;
    }
    return false;
}

bool SimpleGPCSystem::ExecPressed(std::uint16_t spec) {
    for (SimpleGPCSoftware* software : active_) {
        if (software->ExecPressed(spec)) return true;
    }
    return false;
}

bool SimpleGPCSystem::OnPaint(std::uint16_t spec, vc::MDU* pMDU) {
    for (SimpleGPCSoftware* software : active_) {
        if (software->OnPaint(spec, pMDU)) return true;
    }
    return false;
}

bool SimpleGPCSystem::OnDrawHUD(const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    for (SimpleGPCSoftware* software : active_) {
        if (software->OnDrawHUD(hps, skp)) return true;
    }
    return false;
}

void SimpleGPCSystem::Realize() {
    for (const auto& software : software_) software->Realize();
}

void SimpleGPCSystem::OnPreStep(double simT, double simDT, double mjd) {
    if (pendingMajorMode_ != NO_PENDING_MODE) {
        const unsigned int newMode = pendingMajorMode_;
        // active_ is rebuilt before this step's dispatch, so newly active software gets its first
        // OnPreStep in the same frame. Deferring the switch to this point keeps the list unchanged
        // while input, paint and post-step loops walk it.
        active_.clear();
        // Every software object hears of the switch, so one that stays inactive may still reset itself.
        for (const auto& software : software_) {
            if (software->OnMajorModeChange(newMode)) active_.push_back(software.get());
        }
        majorMode_ = newMode;
        pendingMajorMode_ = NO_PENDING_MODE;
        modeEntered_ = true;
        // From here on saving goes by activity, so the record of blocks read is no longer needed.
        read_.clear();
    }
    for (SimpleGPCSoftware* software : active_) software->OnPreStep(simT, simDT, mjd);
}

void SimpleGPCSystem::OnPropagate(double simT, double simDT, double mjd) {
    for (SimpleGPCSoftware* software : active_) software->OnPropagate(simT, simDT, mjd);
}

void SimpleGPCSystem::OnPostStep(double simT, double simDT, double mjd) {
    for (SimpleGPCSoftware* software : active_) software->OnPostStep(simT, simDT, mjd);
}

std::vector<const SimpleGPCSoftware*> SimpleGPCSystem::GetSavedSoftware() const {
    // Before the first switch active_ is still empty, and going by it would drop the blocks just
    // loaded.
    if (!modeEntered_) return {read_.begin(), read_.end()};
    std::vector<const SimpleGPCSoftware*> saved;
    for (const auto& software : software_) {
        const bool active = std::find(active_.begin(), active_.end(), software.get()) != active_.end();
        if (active || software->KeepsStateWhileInactive()) saved.push_back(software.get());
    }
    return saved;
}

void SimpleGPCSystem::OnSaveState(FILEHANDLE scn) const {
    for (const SimpleGPCSoftware* software : GetSavedSoftware()) {
        oapiWriteScenario_string(scn, "@BEGINSOFTWARE", software->GetIdentifier().c_str());
        software->OnSaveState(scn);
        oapiWriteScenario_string(scn, "@ENDSOFTWARE", "");
    }
}

// A block that appears twice for one object is noted once, so it is not saved twice.
void SimpleGPCSystem::NoteBlockRead(SimpleGPCSoftware* software) {
    if (std::find(read_.begin(), read_.end(), software) != read_.end()) return;
    // Kept in creation order, as the active list is.
    auto rank = [this](const SimpleGPCSoftware* s) {
        return std::find_if(software_.begin(), software_.end(), [s](const auto& p) { return p.get() == s; });
    };
    // Inserts ahead of the first entry created later: if RSLS_old was read first and SSME_SOP
    // second, SSME_SOP still ends up in front.
    const auto at = std::find_if(read_.begin(), read_.end(),
                                 [&](const SimpleGPCSoftware* s) { return rank(s) > rank(software); });
    read_.insert(at, software);
}

// Lines inside a software block go to that object, and others to the system's own OnParseKeyValue.
// True means the closing @ENDSUBSYSTEM was found; false means the lines ran out before it.
bool SimpleGPCSystem::OnReadState(FILEHANDLE scn) {
    SimpleGPCSoftware* current = nullptr;
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (fw::StartsWithNoCase(line, "@ENDSUBSYSTEM")) return true;
        if (fw::StartsWithNoCase(line, "@ENDSOFTWARE")) {
            current = nullptr;
            continue;
        }
        // The key runs to the first blank; exactly one blank separates it from the value.
        const char* blank = std::strchr(line, ' ');
        // For "T 12.5" the key is "T" and the value "12.5"; a second blank would stay at the front
        // of the value.
        const std::size_t keyLength = blank ? static_cast<std::size_t>(blank - line) : std::strlen(line);
        const std::string key(line, std::min(keyLength, kMaxSoftwareKey));
        const char* value = blank ? blank + 1 : "";
        if (fw::StartsWithNoCase(key.c_str(), "@BEGINSOFTWARE")) {
            // An unknown name leaves current null, so the lines of that block are handed to the
            // system itself.
            current = FindSoftware(value);
            if (current) NoteBlockRead(current);
        } else if (current) {
            current->OnParseKeyValue(key.c_str(), *value ? value : nullptr);
        } else {
            OnParseKeyValue(key.c_str(), *value ? value : nullptr);
        }
    }
    return false;
}

}  // namespace dps
