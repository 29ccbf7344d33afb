// VESSEL identity and core services, and the default callbacks of VESSEL2 and VESSEL3.
#include <orvex/oapi.h>
#include <orvex/vessel.h>

#include "core/host.h"
#include "physics/world.h"

using orvex::host::HostVessel;

// A handle that names no vessel leaves impl_ null. The object can still be called: the methods
// below test impl_ and then do nothing or return an empty result.
VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel) : flightmodel_(fmodel), impl_(HostVessel::fromHandle(hVessel)) {
    if (!impl_) oapiWriteLog("(VESSEL) Constructed with a handle that names no vessel");
}

VESSEL::~VESSEL() = default;

OBJHANDLE VESSEL::GetHandle() const {
    return impl_ ? impl_->handle() : nullptr;
}

// The pointer belongs to the host's record and is valid only while that record lives and its name
// is unchanged.
const char* VESSEL::GetName() const {
    return impl_ ? impl_->name.c_str() : "";
}

const char* VESSEL::GetClassName() const {
    return impl_ ? impl_->className.c_str() : "";
}

void VESSEL::SaveDefaultState(FILEHANDLE scn) const {
    if (impl_ && scn) impl_->host.world().writeDefaultState(*impl_, scn);
}

// A status, if given, must point to a VESSELSTATUS2, as the cast cannot check it. Without one the
// line is parsed into a scratch record that is dropped on return. A line the physics world does
// not recognise is logged and counted as unknown.
void VESSEL::ParseScenarioLineEx(char* line, void* status) const {
    if (!impl_ || !line) return;
    VESSELSTATUS2 scratch;
    VESSELSTATUS2& st = status ? *static_cast<VESSELSTATUS2*>(status) : scratch;
    if (!impl_->host.world().parseDefaultStateLine(*impl_, line, st))
        impl_->host.noteUnknownLine(*impl_, line);
}

void VESSEL::RecordEvent(const char* event_type, const char* event) const {
    if (impl_) impl_->host.recordEvent(*impl_, event_type, event);
}

bool VESSEL::Playback() const {
    return impl_ && impl_->host.inPlayback();
}

// loadScenarioText reads this flag: a vessel that has it off is refused as the scenario's focus
// vessel.
void VESSEL::SetEnableFocus(bool enable) {
    if (impl_) impl_->focusEnabled = enable;
}

bool VESSEL::GetEnableFocus() const {
    return impl_ && impl_->focusEnabled;
}

// ---- VESSEL2 defaults: what a vessel that does not override a callback gets ----

void VESSEL2::clbkSetClassCaps(FILEHANDLE) {}

// saveScenarioText calls this for the body of the vessel's block. An override that still wants the
// default lines must call SaveDefaultState itself.
void VESSEL2::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
}

// Hands every remaining line of the block to the default parser. An override that reads its own
// keys has to pass the other lines to ParseScenarioLineEx, or the default state in them is lost.
void VESSEL2::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) ParseScenarioLineEx(line, status);
}

void VESSEL2::clbkSetStateEx(const void* status) {
    DefSetStateEx(status);
}

// Called at the end of a scenario load, when all vessels of the file have been built, so an
// override can look up the others.
void VESSEL2::clbkPostCreation() {}
void VESSEL2::clbkFocusChanged(bool, OBJHANDLE, OBJHANDLE) {}
void VESSEL2::clbkPreStep(double, double, double) {}
void VESSEL2::clbkPostStep(double, double, double) {}
bool VESSEL2::clbkPlaybackEvent(double, double, const char*, const char*) {
    return false;
}
void VESSEL2::clbkVisualCreated(VISHANDLE, int) {}
void VESSEL2::clbkVisualDestroyed(VISHANDLE, int) {}
void VESSEL2::clbkMFDMode(int, int) {}
void VESSEL2::clbkAnimate(double) {}
// Leaves the key buffer as it is.
int VESSEL2::clbkConsumeDirectKey(char*) {
    return 0;
}
int VESSEL2::clbkConsumeBufferedKey(DWORD, bool, char*) {
    return 0;
}
bool VESSEL2::clbkLoadGenericCockpit() {
    return false;
}
bool VESSEL2::clbkLoadVC(int) {
    return false;
}
bool VESSEL2::clbkVCMouseEvent(int, int, VECTOR3&) {
    return false;
}
bool VESSEL2::clbkVCRedrawEvent(int, int, SURFHANDLE) {
    return false;
}

int VESSEL3::clbkGeneric(int, int, void*) {
    return 0;
}
bool VESSEL3::clbkDrawHUD(int, const HUDPAINTSPEC*, oapi::Sketchpad*) {
    return false;
}
