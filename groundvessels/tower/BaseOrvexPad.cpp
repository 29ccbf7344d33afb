/*
 * Runs a launch pad's moving parts, night lighting and control dialog. Tower operations merely
 * record a wanted action in a mechanism's state; the motion follows in clbkPreStep, which advances
 * the states at their rates and holds the vent hood and vent arm to their interlock. The light
 * set-up fills lists that ActivateLights later switches together, by day or night. Dialog messages
 * reach the pad through the context stored when the dialog opens, and the destructor closes a
 * dialog that still refers to it.
 */
#include "BaseOrvexPad.h"

#include "SunAngle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kLightRange_m = 100.0;
constexpr double kLightUmbra_rad = 45.0 * RAD;
constexpr double kLightPenumbra_rad = 180.0 * RAD;
constexpr double kLightResourceMass_kg = 1.0;
constexpr double kGlowExhaustLength = 0.0;
constexpr double kGlowExhaustWidth = 1.5;
constexpr std::size_t kDebugLineSize = 256;

// Strict test on either side of the end: 0.9995 counts as 1.0, being 0.0005 away, while 0.998 does
// not.
bool AtEnd(double pos, double end) {
    return std::fabs(pos - end) < BaseOrvexPad::kEndTolerance;
}

}  // namespace

BaseOrvexPad::BaseOrvexPad(OBJHANDLE hVessel, int flightmodel) : VESSEL3(hVessel, flightmodel) {}

// The handle alone is not proof enough, since the system may reuse it; the context must still be
// this pad before the window is closed.
BaseOrvexPad::~BaseOrvexPad() {
    // The dialog calls back into this pad; it must not outlive it.
    if (dialog_ && oapiGetDialogContext(dialog_) == this) oapiCloseDialog(dialog_);
}

// ---- tower operations ----
void BaseOrvexPad::ExtendOAA() {
    accessArmState.action = AnimState::OPENING;
}
void BaseOrvexPad::RetractOAA() {
    accessArmState.action = AnimState::CLOSING;
}
void BaseOrvexPad::HaltOAA() {
    accessArmState.action = AnimState::STOPPED;
}
void BaseOrvexPad::ExtendVentArm() {
    ventArmState.action = AnimState::OPENING;
}
void BaseOrvexPad::RetractVentArm() {
    ventArmState.action = AnimState::CLOSING;
}
void BaseOrvexPad::HaltVentArm() {
    ventArmState.action = AnimState::STOPPED;
}
void BaseOrvexPad::AttachGH2Ventline() {
    gh2VentlineState.action = AnimState::CLOSING;
}
void BaseOrvexPad::DetachGH2Ventline() {
    gh2VentlineState.action = AnimState::OPENING;
}
// Raised is position 0, the end the vent arm waits for in clbkPreStep; lowering runs towards 1.
void BaseOrvexPad::RaiseVentHood() {
    ventHoodState.action = AnimState::CLOSING;
}
void BaseOrvexPad::LowerVentHood() {
    ventHoodState.action = AnimState::OPENING;
}
void BaseOrvexPad::HaltVentHood() {
    ventHoodState.action = AnimState::STOPPED;
}
void BaseOrvexPad::DeployIAA() {
    iaaState.action = AnimState::OPENING;
}
void BaseOrvexPad::HaltIAA() {
    iaaState.action = AnimState::STOPPED;
}
void BaseOrvexPad::RetractIAA() {
    iaaState.action = AnimState::CLOSING;
}

// The combined operations call the virtual parts, so a pad's override of a part is honoured.
void BaseOrvexPad::DeployGVA() {
    // The order of these two calls does not matter, because clbkPreStep sequences the motion. From
    // arm 0 and hood 0 the arm travels first, and the hood starts once the arm is within 0.001 of
    // 1.
    ExtendVentArm();
    LowerVentHood();
}

void BaseOrvexPad::RetractGVA() {
    // From arm 1 and hood 1 the hood goes up first; the arm follows when the hood is near 0 and no
    // longer moving.
    RetractVentArm();
    RaiseVentHood();
}

void BaseOrvexPad::HaltGVA() {
    HaltVentArm();
    HaltVentHood();
}

// ---- lights ----
void BaseOrvexPad::CreateLights(const VECTOR3* positions, const VECTOR3* directions, unsigned int count) {
    if (!lightResource_) {
        lightResource_ = CreatePropellantResource(kLightResourceMass_kg, kLightResourceMass_kg, 1.0);
    }
    const COLOUR4 diffuse{0.95f, 1.0f, 0.95f, 1.0f};
    const COLOUR4 specular{0.0f, 0.0f, 0.0f, 0.0f};
    const COLOUR4 ambient{0.1f, 0.125f, 0.1f, 0.0f};
    spotlights_.reserve(spotlights_.size() + count);
    glowThrusters_.reserve(glowThrusters_.size() + count);
    for (unsigned int i = 0; i < count; ++i) {
        spotlights_.push_back(AddSpotLight(positions[i], directions[i], kLightRange_m, 0.001, 0, 0.001,
                                           kLightUmbra_rad, kLightPenumbra_rad, diffuse, specular, ambient));
        // Maximum thrust is 0, so the thruster exerts no force; it exists for its exhaust glow,
        // which follows the thruster level.
        THRUSTER_HANDLE th =
            CreateThruster(positions[i], directions[i], 0.0, lightResource_, 1.0, 1.0, ISP_REF_PRESSURE);
        AddExhaust(th, kGlowExhaustLength, kGlowExhaustWidth);
        glowThrusters_.push_back(th);
    }
    // New lights take the current state, so adding some at night does not leave them dark until
    // the next change.
    ActivateLights(lightsOn_);
}

void BaseOrvexPad::CreateBeacons(const VECTOR3* positions, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
        // Own heap block per beacon: when beacons_ grows, just the owning pointers move, and the
        // spec address given to the host and the pointers inside it stay valid.
        auto b = std::make_unique<Beacon>();
        b->pos = positions[i];
        b->col = _V(1, 1, 1);
        b->spec.shape = BEACONSHAPE_STAR;
        b->spec.pos = &b->pos;
        b->spec.col = &b->col;
        b->spec.size = 1.0;
        b->spec.falloff = 0.4;
        b->spec.period = 2.0;
        b->spec.duration = 0.5;
        b->spec.tofs = 0.0;
        b->spec.active = false;
        AddBeacon(&b->spec);
        beacons_.push_back(std::move(b));
    }
    ActivateLights(lightsOn_);
}

void BaseOrvexPad::ActivateLights(bool on) {
    lightsOn_ = on;
    for (auto& b : beacons_) b->spec.active = on;
    for (LightEmitter* le : spotlights_) {
        if (le) le->Activate(on);
    }
    for (THRUSTER_HANDLE th : glowThrusters_) SetThrusterLevel(th, on ? 1.0 : 0.0);
}

bool BaseOrvexPad::IsNight() const {
    // Without a sun angle the result is false, so the pad counts as in daylight; exactly 80
    // degrees is also day.
    const std::optional<double> angle_deg = groundvessels::SunAngleFromUp_deg(*this);
    return angle_deg && *angle_deg > kNightSunAngle_deg;
}

// ---- transforms ----
MGROUP_ROTATE* BaseOrvexPad::DefineRotation(UINT mesh, UINT* groups, UINT groupCount,
                                            const VECTOR3& reference, const VECTOR3& axis, float angle_rad) {
    auto* t = new MGROUP_ROTATE(mesh, groups, groupCount, reference, axis, angle_rad);
    // transforms_ owns the object from here on, so the caller must not delete the returned
    // pointer.
    transforms_.emplace_back(t);
    return t;
}

MGROUP_SCALE* BaseOrvexPad::DefineScale(UINT mesh, UINT* groups, UINT groupCount, const VECTOR3& reference,
                                        const VECTOR3& scale) {
    auto* t = new MGROUP_SCALE(mesh, groups, groupCount, reference, scale);
    transforms_.emplace_back(t);
    return t;
}

MGROUP_TRANSLATE* BaseOrvexPad::DefineTranslation(UINT mesh, UINT* groups, UINT groupCount,
                                                  const VECTOR3& shift) {
    auto* t = new MGROUP_TRANSLATE(mesh, groups, groupCount, shift);
    transforms_.emplace_back(t);
    return t;
}

// ---- control dialog ----
void BaseOrvexPad::OpenControlDialog(HINSTANCE module, int resource, DLGPROC proc) {
    HWND h = oapiOpenDialogEx(module, resource, proc, DLG_CAPTIONCLOSE, this);
    if (h) {
        dialog_ = h;
        // Both pads write this line; a reader of the log looks for it.
        oapiWriteLog("Orvex Pad: Dialog opened");
    } else if (module) {
        std::snprintf(oapiDebugString(), kDebugLineSize, "Error: %d", static_cast<int>(GetLastError()));
    }
}

INT_PTR BaseOrvexPad::ControlDialogMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* pad = static_cast<BaseOrvexPad*>(oapiGetDialogContext(hDlg));
    switch (uMsg) {
        case WM_SHOWWINDOW:
            if (pad) pad->OnDialogShown(hDlg);
            break;
        case WM_DESTROY:
            if (pad && pad->dialog_ == hDlg) pad->dialog_ = nullptr;
            break;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDCANCEL) {
                oapiCloseDialog(hDlg);
                return 1;
            }
            // Tower commands go through the tower interface, as every other caller's do.
            if (pad && pad->OnDialogCommand(id)) return 1;
            break;
        }
        default:
            break;
    }
    return oapiDefDialogProc(hDlg, uMsg, wParam, lParam);
}

// ---- steps ----
void BaseOrvexPad::MoveMechanism(AnimState& state, UINT anim, double rate, double simdt) {
    // A mechanism at rest gets no SetAnimation, so code that sets a position directly must update
    // the animation itself. With rate 0.05 and simdt 0.2 a moving one advances by 0.01.
    if (!state.Moving()) return;
    state.Move(rate * simdt);
    SetAnimation(anim, state.pos);
}

void BaseOrvexPad::clbkPreStep(double simt, double simdt, double mjd) {
    VESSEL3::clbkPreStep(simt, simdt, mjd);

    // A test at simt 12 puts the next one after 312; the lights are switched only when the result
    // differs from their state.
    if (simt > nextLightCheck_s_) {
        nextLightCheck_s_ = simt + kLightCheckInterval_s;
        const bool night = IsNight();
        if (lightsOn_ && !night) {
            ActivateLights(false);
        } else if (!lightsOn_ && night) {
            ActivateLights(true);
        }
    }

    MoveMechanism(accessArmState, accessArmAnim, oaaRate_, simdt);

    // The hood has priority, and the else keeps both from moving in one step. An arm halted
    // halfway, say at 0.5, also frees the hood, but the arm cannot resume until the hood is back
    // within 0.001 of 0.
    if (ventHoodState.Moving() && (AtEnd(ventArmState.pos, 1.0) || !ventArmState.Moving())) {
        MoveMechanism(ventHoodState, ventHoodAnim, ventHoodRate_, simdt);
        UpdateGOXVents();
    } else if (ventArmState.Moving() && AtEnd(ventHoodState.pos, 0.0)) {
        MoveMechanism(ventArmState, ventArmAnim, ventArmRate_, simdt);
        UpdateGOXVents();
    }

    MoveMechanism(gh2VentlineState, gh2VentlineAnim, gh2VentlineRate_, simdt);
    MoveMechanism(iaaState, iaaAnim, iaaRate_, simdt);
}

int BaseOrvexPad::clbkConsumeBufferedKey(DWORD key, bool down, char*) {
    if (!down) return 0;
    switch (key) {
        case OAPI_KEY_A:
            // While the mechanism is still OPENING this deploys again rather than reversing,
            // unlike the K key.
            if (iaaState.action == AnimState::OPEN) {
                RetractIAA();
            } else {
                DeployIAA();
            }
            return 1;
        case OAPI_KEY_G:
            // Decided by the hood alone: OPENING or STOPPED leads to a retract, so a second press
            // during a deploy turns it back.
            if (ventHoodState.action == AnimState::CLOSED) {
                DeployGVA();
            } else {
                RetractGVA();
            }
            return 1;
        case OAPI_KEY_K:
            if (accessArmState.action == AnimState::OPEN || accessArmState.action == AnimState::OPENING) {
                RetractOAA();
            } else {
                ExtendOAA();
            }
            return 1;
        case OAPI_KEY_V:
            DetachGH2Ventline();
            return 1;
        default:
            return 0;
    }
}
