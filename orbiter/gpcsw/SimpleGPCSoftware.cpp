/*
 * Supplies the do-nothing behaviour that flight software inherits, access to the vessel and to
 * sibling software through the container, and the header row shared by the CRT displays.
 * PrintCommonHeader gathers mode, display numbers and mission time, and FormatCommonHeader turns
 * them into fixed-width text without touching any object.
 */
#include "gpcsw/SimpleGPCSoftware.h"

#include <cstdio>
#include <cstring>

#include "Atlantis.h"
#include "dps/IDP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"

namespace dps {

namespace {

//! A three-character display-number field: blanks for none, else the number with leading zeros.
std::string DisplayField(std::uint16_t number) {
    if (number == SimpleGPCSoftware::NO_DISPLAY) return "   ";
    char text[8];
    std::snprintf(text, sizeof text, "%03u", static_cast<unsigned>(number));
    // The field keeps its width for larger numbers by dropping trailing digits: 1234 becomes
    // "123".
    return std::string(text, 3);
}

}  // namespace

SimpleGPCSoftware::SimpleGPCSoftware(SimpleGPCSystem* system, const std::string& name)
    : system_(system), name_(name) {}

SimpleGPCSoftware::~SimpleGPCSoftware() = default;

void SimpleGPCSoftware::Realize() {}
void SimpleGPCSoftware::OnPreStep(double, double, double) {}
void SimpleGPCSoftware::OnPostStep(double, double, double) {}
void SimpleGPCSoftware::OnPropagate(double, double, double) {}
// A subclass that does not override this is never made active by a mode switch, so its step, input
// and paint operations are not dispatched.
bool SimpleGPCSoftware::OnMajorModeChange(unsigned int) {
    return false;
}
bool SimpleGPCSoftware::OnParseKeyValue(const char*, const char*) {
    return false;
}
void SimpleGPCSoftware::OnSaveState(FILEHANDLE) const {}
bool SimpleGPCSoftware::ItemInput(std::uint16_t, int, const char*) {
    return false;
}
bool SimpleGPCSoftware::ExecPressed(std::uint16_t) {
    return false;
}
bool SimpleGPCSoftware::OnPaint(std::uint16_t, vc::MDU*) {
    return false;
}
bool SimpleGPCSoftware::OnDrawHUD(const HUDPAINTSPEC*, oapi::Sketchpad*) {
    return false;
}

Atlantis* SimpleGPCSoftware::STS() const {
    return system_ ? system_->GetVessel() : nullptr;
}

SimpleGPCSoftware* SimpleGPCSoftware::FindSoftware(const std::string& name) const {
    return system_ ? system_->FindSoftware(name) : nullptr;
}

// With a three-digit mode and day the row is exactly 50 characters: 12 up to the DISP field, 18 to
// the end of the title, 8 to the single digit and 12 for the time. The literal 1 follows the mode,
// so 101 prints as "1011". A null title leaves its field blank.
std::string SimpleGPCSoftware::FormatCommonHeader(unsigned int majorMode, std::uint16_t spec,
                                                  std::uint16_t disp, const char* title, int day, int hour,
                                                  int minute, int second) {
    std::string cutTitle(title ? title : "");
    if (cutTitle.size() > TITLE_LENGTH) cutTitle.resize(TITLE_LENGTH);
    char row[128];
    std::snprintf(row, sizeof row, "%03u1/%s/%s  %16s  %2s  %1d %03d/%02d:%02d:%02d", majorMode,
                  DisplayField(spec).c_str(), DisplayField(disp).c_str(), cutTitle.c_str(), "", 0, day, hour,
                  minute, second);
    std::string text(row);
    if (text.size() > HEADER_LENGTH) text.resize(HEADER_LENGTH);
    return text;
}

void SimpleGPCSoftware::PrintCommonHeader(const char* title, vc::MDU* pMDU) const {
    if (pMDU == nullptr) return;
    // The SPEC and DISP numbers come from the display processor that drives the unit; a unit without
    // one shows both fields blank.
    const dps::IDP* idp = pMDU->GetDrivingIDPPointer();
    const std::uint16_t spec = idp ? static_cast<std::uint16_t>(idp->GetSpec()) : NO_DISPLAY;
    const std::uint16_t disp = idp ? static_cast<std::uint16_t>(idp->GetDisp()) : NO_DISPLAY;
    // These zeros are what the row shows when there is no vessel to supply the mission time.
    short day = 0, hour = 0, minute = 0, second = 0;
    if (Atlantis* sts = STS()) sts->GetMETComponents(0, day, hour, minute, second);
    const unsigned int mode = system_ ? system_->GetMajorMode() : 0u;
    const std::string row = FormatCommonHeader(mode, spec, disp, title, day, hour, minute, second);
    pMDU->PrintToBuffer(row.c_str(), static_cast<int>(row.size()), 0, 0, 0);
}

}  // namespace dps
