/*
 * Drives the elevons, rudder and speed brake through a checkout cycle and paints its page.
 * ItemInput loads the three Surface records and sets the run flags; while the test runs with
 * pressure, OnPreStep moves each record by DriveStep and sends it to the vessel. A stop only
 * changes the phases, and the run flag falls later, when AtRest finds the vessel's own surfaces in
 * place. OnPaint shows the records as commands beside the positions read back. Realize has to
 * connect the ports before the elevon lines carry anything.
 */
#include "gpcsw/MM801.h"

#include <discsignals/BoundedText.h>
#include <discsignals/DiscreteBundle.h>

#include <cmath>
#include <string>

#include "Atlantis.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"

namespace dps {

namespace {

//! Positions this close to a target count as on it.
constexpr double kTargetTolerance = 0.00001;
//! Characters of a value field on the page.
constexpr std::size_t kField = 5;

void Print(vc::MDU* mdu, const std::string& text, int column, int row) {
    mdu->PrintToBuffer(text.c_str(), static_cast<int>(text.size()), column, row, 0);
}

//! A signed value with its direction letter; cut to the field so a wild value stays in its column.
std::string Signed(double value, char positive, char negative) {
    // Sign letter plus four characters: 7.5 gives "D07.5" when the positive letter is D. 123.4
    // would give "D123.4" and is cut to "D123.".
    const std::string text =
        fw::BoundedFormat(16, "%c%04.1f", value >= 0.0 ? positive : negative, std::fabs(value));
    return text.substr(0, kField);
}

std::string Percent(double value) {
    // Zero-padded to the field width: 10.14 becomes "010.1" and 100 becomes "100.0".
    return fw::BoundedFormat(16, "%05.1f", value).substr(0, kField);
}

}  // namespace

MM801::MM801(SimpleGPCSystem* system) : SimpleGPCSoftware(system, "MM801") {}

MM801::~MM801() = default;

void MM801::Realize() {
    Atlantis* sts = STS();
    // Without a vessel there is no bundle manager to connect to, so the ports are left as they
    // are.
    if (sts == nullptr) return;
    discsignals::ConnectPorts(*sts->GetBundleManager(), Ports());
}

bool MM801::OnMajorModeChange(unsigned int newMajorMode) {
    return newMajorMode == 801;
}

// Moves at the fixed rate and never past the target; the rest of a long step is dropped. An elevon
// at 17.5 in phase 0 with dt 0.1 would reach 18.08, so it returns 18 and turns to phase 1, and the
// next step heads for -33.
double MM801::DriveStep(double position, double dt, int& phase, const Drive& drive) {
    const double target = drive.targets[static_cast<std::size_t>(phase)];
    // A surface exactly on its target counts as moving up; the step then passes the target and is
    // brought back, so a resting surface stays put.
    const double direction = target - position >= 0.0 ? 1.0 : -1.0;
    const double next = position + direction * drive.rate * dt;
    const double remaining = target - next;
    // Passed (or reached) the target: end on it.
    if (direction > 0.0 ? remaining < kTargetTolerance : remaining > -kTargetTolerance) {
        // The rest phase must be left alone: 1 - 2 would give -1, outside the target array.
        if (phase != PHASE_REST) phase = 1 - phase;
        return target;
    }
    return next;
}

bool MM801::ItemInput(std::uint16_t, int item, const char*) {
    if (item == ITEM_START) {
        // A refused start returns false and leaves a test in progress unchanged.
        if (!HasHydraulicPressure()) return false;
        running_ = true;
        stopRequested_ = false;
        // Each record starts from the present value, so the first command continues from there
        // without a jump. The elevon value is read from the command line that this class also
        // writes: 0.5 there means 16.5 deg. Phase 0 selects the first target, and a start during a
        // run begins the cycle again.
        elevon_ = {elevonCmdIn_.GetVoltage() * ELEVON_RANGE_deg, 0};
        rudder_ = {GetRudderLevel() * RUDDER_RANGE_deg, 0};
        speedbrake_ = {GetVesselSpeedbrake() * 100.0, 0};
        return true;
    }
    if (item == ITEM_STOP) {
        // The surfaces still have to travel to rest at their normal rates, so running_ stays set.
        // No pressure is needed to accept the stop, but the motion waits for it in OnPreStep.
        elevon_.phase = rudder_.phase = speedbrake_.phase = PHASE_REST;
        stopRequested_ = true;
        return true;
    }
    return false;
}

// Looks at the vessel's surfaces and not at the commanded records, which can arrive earlier.
// Levels are scaled to the units of the targets first, so the tolerances are in degrees and
// percent.
bool MM801::AtRest() const {
    return std::fabs(GetLeftElevon() - ELEVON.targets[PHASE_REST]) < ELEVON_REST_TOLERANCE &&
           std::fabs(GetRudderLevel() * RUDDER_RANGE_deg - RUDDER.targets[PHASE_REST]) <
               RUDDER_REST_TOLERANCE &&
           std::fabs(GetVesselSpeedbrake() * 100.0 - SPEEDBRAKE.targets[PHASE_REST]) <
               SPEEDBRAKE_REST_TOLERANCE;
}

void MM801::OnPreStep(double, double simDT, double) {
    // Returning before DriveStep freezes the records, so after a loss of pressure the drive
    // resumes from the same position and phase.
    if (!running_ || !HasHydraulicPressure()) return;
    elevon_.position = DriveStep(elevon_.position, simDT, elevon_.phase, ELEVON);
    // Back from degrees to a fraction of the range: -33 deg goes out as -1, and 18 deg as about
    // 0.545.
    elevonCmd_.SetVoltage(static_cast<float>(elevon_.position / ELEVON_RANGE_deg));
    rudder_.position = DriveStep(rudder_.position, simDT, rudder_.phase, RUDDER);
    SetRudderLevel(rudder_.position / RUDDER_RANGE_deg);
    speedbrake_.position = DriveStep(speedbrake_.position, simDT, speedbrake_.phase, SPEEDBRAKE);
    SetVesselSpeedbrake(speedbrake_.position / 100.0);
    aileronCmd_.SetVoltage(0.0f);
    // The stop flag is tested as well because the drive itself sweeps through the rest positions,
    // such as 0 for the rudder. Commands for this step are already out when the test ends, so the
    // last ones sent stay in effect.
    if (stopRequested_ && AtRest()) {
        running_ = false;
        stopRequested_ = false;
    }
}

bool MM801::OnPaint(std::uint16_t, vc::MDU* pMDU) {
    // The page belongs to this mode alone; false is returned before anything is printed.
    if (pMDU == nullptr || GetSystem()->GetMajorMode() != 801) return false;
    PrintCommonHeader("FCS/DED DIS C/O", pMDU);

    struct Label {
        int column, row;
        const char* text;
    };
    static const Label kLabels[] = {
        {2, 4, "DED DIS"},
        {1, 5, "FWD 1"},
        {1, 6, "AFT 2"},
        {9, 5, "HIGH 3"},
        {9, 6, "LOW  4"},
        {9, 7, "FLAG 5"},
        {9, 8, "OFF  6"},
        {2, 10, "BODY FLP DES"},
        {1, 11, "VLV"},
        {5, 11, "1"},
        {5, 12, "2"},
        {5, 13, "3"},
        {11, 11, "12"},
        {11, 12, "13"},
        {11, 13, "14"},
        {2, 15, "SEC ACT CK"},
        {1, 16, "CH 1  15"},
        {1, 17, "CH 2  16"},
        {1, 18, "CH 3  17"},
        {1, 19, "CH 4  18"},
        {1, 20, "STOP  19"},
        {1, 21, "POS STIM"},
        {3, 22, "ENA 20"},
        {21, 4, "MODE LT"},
        {20, 5, "ON   7"},
        {20, 6, "OFF  8"},
        {36, 4, "AVG G  ON  9"},
        {21, 9, "SURF DR"},
        {30, 9, "START 10"},
        {41, 9, "STOP 11"},
        {18, 12, "SURF"},
        {29, 12, "CMD"},
        {36, 12, "POS"},
        {42, 12, "1 2 3 4"},
        {17, 13, "ELEV L OB"},
        {24, 14, "IB"},
        {22, 15, "R IB"},
        {24, 16, "OB"},
        {17, 17, "RUD"},
        {17, 18, "SPD BRK"},
        {17, 19, "BDY FLP"},
        {36, 21, "SEC ACT"},
        {36, 22, "21 BYPASS"},
        {36, 23, "22 RESET"},
    };
    // Fixed text goes into the buffer first, and the values are printed after it.
    for (const Label& l : kLabels) Print(pMDU, l.text, l.column, l.row);

    // Placeholders first; the surfaces with values overwrite theirs.
    for (int row = 13; row <= 19; ++row) {
        // Row 19, the body flap, has no value below and keeps these placeholders.
        Print(pMDU, "000.0", 28, row);
        Print(pMDU, "     ", 35, row);
    }
    // The star lands just after "START 10" (30 + 8 = 38) or "STOP 11" (41 + 7 = 48). The elevon
    // phase can stand for all three, since start and stop set them together.
    if (running_) Print(pMDU, "*", elevon_.phase == PHASE_REST ? 48 : 38, 9);

    // One command serves all four elevon rows. Before the first start the record is 0 and reads
    // "D00.0".
    const std::string elevonCmd = Signed(elevon_.position, 'D', 'U');
    for (int row = 13; row <= 16; ++row) Print(pMDU, elevonCmd, 28, row);
    Print(pMDU, Signed(rudder_.position, 'R', 'L'), 28, 17);
    Print(pMDU, Percent(speedbrake_.position), 28, 18);

    const std::string left = Signed(GetLeftElevon(), 'D', 'U');
    const std::string right = Signed(GetRightElevon(), 'D', 'U');
    // The vessel gives one position per side, so the outboard and inboard rows show the same
    // value.
    Print(pMDU, left, 35, 13);
    Print(pMDU, left, 35, 14);
    Print(pMDU, right, 35, 15);
    Print(pMDU, right, 35, 16);
    Print(pMDU, Signed(GetRudderLevel() * RUDDER_RANGE_deg, 'R', 'L'), 35, 17);
    Print(pMDU, Percent(GetVesselSpeedbrake() * 100.0), 35, 18);
    return true;
}

// ---- vessel services ----

bool MM801::HasHydraulicPressure() const {
    Atlantis* sts = STS();
    // No vessel counts as no pressure, which keeps the test from starting or moving.
    return sts && sts->HasHydraulicPressure();
}
double MM801::GetLeftElevon() const {
    Atlantis* sts = STS();
    return sts ? sts->GetAerosurfaces().leftElevon_deg : 0.0;
}
double MM801::GetRightElevon() const {
    Atlantis* sts = STS();
    return sts ? sts->GetAerosurfaces().rightElevon_deg : 0.0;
}
double MM801::GetRudderLevel() const {
    Atlantis* sts = STS();
    // The level is a fraction of full deflection; callers multiply it by RUDDER_RANGE_deg to get
    // degrees.
    return sts ? sts->GetControlSurfaceLevel(AIRCTRL_RUDDER) : 0.0;
}
void MM801::SetRudderLevel(double level) {
    if (Atlantis* sts = STS()) sts->SetControlSurfaceLevel(AIRCTRL_RUDDER, level);
}
double MM801::GetVesselSpeedbrake() const {
    Atlantis* sts = STS();
    return sts ? sts->GetSpeedbrakePosition() : 0.0;
}
void MM801::SetVesselSpeedbrake(double position) {
    // Takes 0..1, so OnPreStep divides its percentage by 100 first; without a vessel the command
    // is dropped.
    if (Atlantis* sts = STS()) sts->SetSpeedbrake(position);
}

}  // namespace dps
