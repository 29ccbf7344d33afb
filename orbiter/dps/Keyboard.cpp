#include "dps/Keyboard.h"

#include <discsignals/BoundedText.h>
#include <orvex/cockpit.h>

#include "Atlantis.h"
#include "dps/IDP.h"

namespace {

//! [m] corners of a key field relative to the orbiter offset: x of both sides, y and z of both edges.
struct KeyField {
    double xLeft, xRight;
};
constexpr KeyField kKeyFields[2] = {{-0.252, -0.154}, {0.146, 0.245}};
constexpr double kUpperY = 1.937, kUpperZ = 14.525;
constexpr double kLowerY = 1.769, kLowerZ = 14.365;

}  // namespace

Keyboard::Keyboard(Atlantis* vessel, int keyboardID) : vessel_(vessel), keyboardID_(keyboardID) {}

void Keyboard::RegisterVC() {
    if (vessel_ == nullptr || (keyboardID_ != LEFT && keyboardID_ != RIGHT)) return;
    const KeyField& field = kKeyFields[keyboardID_];
    const int area = GetAreaID();
    vessel_->RegisterVCClickArea(area, PANEL_MOUSE_LBDOWN, _V(field.xLeft, kUpperY, kUpperZ),
                                 _V(field.xRight, kUpperY, kUpperZ), _V(field.xLeft, kLowerY, kLowerZ),
                                 _V(field.xRight, kLowerY, kLowerZ));
}

int Keyboard::KeyCodeAt(double x, double y) {
    if (!(x >= 0.0 && x <= 1.0) || !(y >= 0.0 && y <= 1.0)) return NO_KEY;
    const int column = x < 0.75 ? static_cast<int>(x * COLUMNS) : COLUMNS - 1;
    int row = static_cast<int>(y * ROWS);
    if (row == ROWS) {
        // The lower edge belongs to the bottom row, except below the RESUME key.
        if (column == 0) return NO_KEY;
        row = ROWS - 1;
    }
    // The top row and the first keys of the letter rows carry no key.
    if (row == 0 || (column == 0 && row <= 2)) return NO_KEY;
    return COLUMNS * row + column;
}

bool Keyboard::OnVCMouseEvent(int areaID, int event, const VECTOR3& p) {
    if (areaID != GetAreaID()) return false;
    if (!(p.x >= 0.0 && p.x <= 1.0)) {
        fw::WriteDebugLine("KEYBOARD %c| ID %d EVENT %d p %f %f %f", keyboardID_ == LEFT ? 'C' : 'P', areaID,
                           event, p.x, p.y, p.z);
        return false;
    }
    const int code = KeyCodeAt(p.x, p.y);
    if (code != NO_KEY) SendKey(code);
    return false;
}

void Keyboard::SendKey(int keyCode) {
    if (vessel_ == nullptr || (keyboardID_ != LEFT && keyboardID_ != RIGHT)) return;
    const int selection = vessel_->GetCRTSelection(keyboardID_);
    // The selection comes from the CRT-select switches and the scenario; a number of no display
    // processor reaches none.
    if (selection < 0) return;
    dps::IDP* idp = vessel_->GetIDP(static_cast<unsigned short>(selection + 1));
    if (idp) idp->PutKey(static_cast<unsigned short>(keyboardID_), keyCode);
}
