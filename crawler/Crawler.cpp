/*
 * Runs a drivable transporter whose engine subsystem, two cabs of panels and own controls exchange
 * signals over the lines of a shared bundle manager. The constructor builds the parts,
 * clbkSetClassCaps gives them meshes, the scenario fills the members, and clbkPostCreation
 * realizes the parts and connects the ports. The first pre-step then looks up the pads and the
 * carried platform, and keys are refused until that is done. In each pre-step the director goes
 * first, the cabs second and DriveStep last. A LineSnapshot for each phase spares the cabs their
 * full step while no line that has a reader changes.
 */
#include "Crawler.h"

#include <discsignals/BoundedText.h>
#include <orvex/keys.h>
#include <orvex/messages.h>
#include <orvex/scenario_lines.h>
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CrawlerCabPanels.h"
#include "CrawlerEngine.h"
#include "LDS.h"

using namespace crawler;

namespace {

//! Characters of a panel name the cabs look up; a longer one is no panel of theirs.
constexpr std::size_t kMaxPanelNameLength = 29;

// SetView reads shiftForward only where cab is set, so the outside views leave it empty.
struct ViewSetting {
    VECTOR3 offset;
    VECTOR3 direction;
    bool cab;  //!< sets the camera shift range
    VECTOR3 shiftForward;
    WORD exteriorMode;
};

// The index is the cockpit position of clbkLoadVC and also the number key less one: 0 and 1 are
// the two cabs, 2 to 6 stand outside them. A change of order must be made in kVCNeighbours too.
const ViewSetting kViews[7] = {
    {kFwdCabPos + _V(0, 0.456, -0.476), _V(0, 0, 1), true, _V(0, 0.2, 0.3), 3},
    {kRearCabPos + _V(0, 0.456, 0.476), _V(0, 0, -1), true, _V(0, 0.2, -0.3), 3},
    {_V(4.4, 4.1, -1.3), _V(-1, 0, 0), false, {}, 19},
    {_V(21.5, 1.75, 1.0), _V(0, 0, 1), false, {}, 19},
    {_V(0, 4.1, 19.934), _V(0, 0, 1), false, {}, 3},
    {_V(0, 4.1, -19.234), _V(0, 0, -1), false, {}, 3},
    {_V(15.0, 5.7, -11.934), _V(0, 0, -1), false, {}, 3},
};

//! VC neighbours (left, right, top, bottom) of cockpit positions 0..6.
const int kVCNeighbours[7][4] = {
    {1, 1, 2, 3}, {0, 0, 2, 3}, {-1, -1, -1, 4}, {-1, -1, 4, -1}, {5, 6, 2, 0}, {6, 4, 2, 1}, {4, 5, 2, 1},
};

}  // namespace

Crawler::Crawler(OBJHANDLE hVessel, int flightModel) : VESSEL3(hVessel, flightModel) {
    bundleManager_ = std::make_unique<discsignals::DiscreteBundleManager>();
    director_ = std::make_unique<SubsystemDirector<Crawler>>(this);
    // The director owns the engine; engine_ is what AddSubsystem hands back for direct use.
    engine_ = director_->AddSubsystem(std::make_unique<CrawlerEngine>(director_.get()));
    // Each cab's panels: left, centre, right, then its laser docking display.
    cabs_[0].left = pgForward_.AddPanel(std::make_unique<vc::CrawlerLeftPanel>(this, "FWD_CAB_LEFT", 0));
    // Each group takes its panel over by unique_ptr. What it hands back is kept in cabs_, so the
    // steady steps can call single panels without going through the group.
    cabs_[0].center = pgForward_.AddPanel(std::make_unique<vc::CrawlerCenterPanel>(this, "FWD_CAB_CTR", 0));
    cabs_[0].right = pgForward_.AddPanel(std::make_unique<vc::CrawlerRightPanel>(this, "FWD_CAB_RIGHT", 0));
    cabs_[1].left = pgRear_.AddPanel(std::make_unique<vc::CrawlerLeftPanel>(this, "REAR_CAB_LEFT", 1));
    cabs_[1].center = pgRear_.AddPanel(std::make_unique<vc::CrawlerCenterPanel>(this, "REAR_CAB_CTR", 1));
    cabs_[1].right = pgRear_.AddPanel(std::make_unique<vc::CrawlerRightPanel>(this, "REAR_CAB_RIGHT", 1));
    cabs_[0].lds = pgForward_.AddPanel(std::make_unique<vc::LDS>(this, "FWD_LDS", 0));
    cabs_[1].lds = pgRear_.AddPanel(std::make_unique<vc::LDS>(this, "REAR_LDS", 1));

    soundID_ = ConnectToOrbiterSoundDLL(GetHandle());
    SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\OrvexVessel");
    RequestLoadVesselWave3(soundID_, kWaveEngine, "CrawlerEngine.wav", 3);
    RequestLoadVesselWave3(soundID_, kWaveStartup, "CrawlerEngine_startup.wav", 3);
    RequestLoadVesselWave3(soundID_, kWaveShutdown, "CrawlerEngine_shutdown.wav", 3);
}

// The explicit resets fix the order whatever the order of the members: the director and its
// subsystem go while the bundle manager still exists.
Crawler::~Crawler() {
    transforms_.clear();
    director_.reset();
    bundleManager_.reset();
}

MESHHANDLE Crawler::GetCabPanelMesh(int cab) const {
    return cab == 0 ? cabPanelMesh_[0] : cabPanelMesh_[1];
}

// ---- class capabilities ----

void Crawler::clbkSetClassCaps(FILEHANDLE cfg) {
    SetEmptyMass(2721000.0);
    SetSize(40.0);
    SetPMI(_V(133, 189, 89));
    SetSurfaceFrictionCoeff(0.005, 0.5);
    // From here to the null lift function the air forces are taken out: no rotational drag, no
    // drag coefficients, no moment scales and no lift.
    SetRotDrag(_V(0, 0, 0));
    SetCW(0, 0, 0, 0);
    SetPitchMomentScale(0);
    SetBankMomentScale(0);
    SetLiftCoeffFunc(nullptr);
    // Starts from an empty mesh list, so a repeated call does not pile up meshes.
    ClearMeshes();
    ClearExhaustRefs();

    bool use1980Mesh = false;
    // A class file without the item gets the standard body mesh.
    if (!oapiReadItem_bool(cfg, "1980_Mesh", use1980Mesh)) use1980Mesh = false;

    const VECTOR3 zero{0, 0, 0};
    meshBody_ = AddMesh(
        oapiLoadMeshGlobal(use1980Mesh ? "Orvex\\Crawler_mainbody_1980" : "Orvex\\Crawler_mainbody"), &zero);
    SetMeshVisibilityMode(meshBody_, MESHVIS_ALWAYS);

    const char* truckMesh[4] = {"Orvex\\Crawler_drivetrucks_reversed", "Orvex\\Crawler_drivetrucks",
                                "Orvex\\Crawler_drivetrucks_reversed", "Orvex\\Crawler_drivetrucks"};
    // Trucks 0 and 1 stand at the +z end, 2 and 3 at the -z end. Those on the +x side (0 and 2)
    // take the reversed mesh.
    const VECTOR3 truckOfs[4] = {_V(12.3, 3.2, 13.5), _V(-12.3, 3.2, 13.5), _V(12.3, 3.2, -13.75),
                                 _V(-12.3, 3.2, -13.75)};
    for (int k = 0; k < 4; ++k) {
        meshTrucks_[k] = AddMesh(oapiLoadMeshGlobal(truckMesh[k]), &truckOfs[k]);
        SetMeshVisibilityMode(meshTrucks_[k], MESHVIS_ALWAYS);
    }

    // The global handle is kept beside the mesh index because GetCabPanelMesh gives it out; the
    // index serves visibility and animations.
    cabPanelMesh_[0] = oapiLoadMeshGlobal("Orvex\\Crawler_VC_panels_reversed");
    meshCabFwd_ = AddMesh(cabPanelMesh_[0], &kFwdCabPos);
    SetMeshVisibilityMode(meshCabFwd_, MESHVIS_ALWAYS | MESHVIS_VC);
    cabPanelMesh_[1] = oapiLoadMeshGlobal("Orvex\\Crawler_VC_panels");
    meshCabRear_ = AddMesh(cabPanelMesh_[1], &kRearCabPos);
    SetMeshVisibilityMode(meshCabRear_, MESHVIS_ALWAYS | MESHVIS_VC);

    // Comes after the last AddMesh, so every mesh index is set when the animations are built.
    DefineAnimations(use1980Mesh);

    // The first false makes this vessel the parent of the link: the platform hangs on it as a
    // child. InitFirstStep looks for the other end among the platform's attachments to a parent.
    ahXMLP_ = CreateAttachment(false, kMLPAttachPos, kMLPAttachDir, kMLPAttachRot, kMLPAttachId, false);
    SetTouchdownPoints(_V(0, 0.01, 10), _V(-10, 0.01, -10), _V(10, 0.01, -10));

    director_->SetClassCaps(cfg);
    pgForward_.DefineVC();
    pgForward_.DefineVCAnimations(meshCabFwd_);
    pgRear_.DefineVC();
    pgRear_.DefineVCAnimations(meshCabRear_);
}

// ---- scenario ----

std::array<Crawler::NumberKey, 10> Crawler::NumberKeys() {
    using orvex::NumberRange;
    // The table serves clbkSaveState and ParseVesselKey alike, so a key is written and read with
    // the same name, count and order of values. Its rows point into this vessel's members, and
    // none fills the range slots a key does not use.
    const NumberRange none{0, 0};
    const NumberRange jackIndex{0, kJackHeightCount - 1}, view{0, kViewCount - 1}, flag{0, 1};
    // One key a row: name, count, ranges, unit, members (real or integer), flag set when read.
    // clang-format off
    return {{
        {"VELOCITY",           1, {kSpeedRange_ms, none, none},       "m/s", {&speed_},                            nullptr, nullptr},
        {"TGT_VELOCITY",       1, {kTargetSpeedRange_ms, none, none}, "m/s", {&targetSpeed_},                      nullptr, nullptr},
        {"STEERING_ACTUAL",    2, {kSteeringRange, kSteeringRange, none}, "",    {&steerActual_[0], &steerActual_[1]}, nullptr, nullptr},
        {"STEERING_COMMANDED", 2, {kSteeringRange, kSteeringRange, none}, "",    {&steerCommanded_[0], &steerCommanded_[1]}, nullptr, nullptr},
        {"JACK_HEIGHT",        1, {kJackHeightRange_m, none, none},   "m",   {&jackHeight_},                       nullptr, nullptr},
        // The index picks an entry of the jack-height table every step.
        {"TARGET_JACK_INDEX",  1, {jackIndex, none, none},            "",    {},                                   &targetJackIndex_, nullptr},
        {"ANGLE",              2, {kTruckAngleRange_rad, kTruckAngleRange_rad, none}, "rad", {&truckAngleA_, &truckAngleB_}, nullptr, nullptr},
        {"VIEWPOS",            1, {view, none, none},                 "",    {},                                   &viewPos_, nullptr},
        {"STANDALONE",         1, {flag, none, none},                 "",    {},                                   &standalone_, nullptr},
        {"GROUND_POS",         3, {kLatitudeRange_rad, kLongitudeRange_rad, kHeadingRange_rad}, "rad",
                                  {&groundLat_, &groundLng_, &groundHeading_},                                     nullptr, &groundPosKnown_},
    }};
    // clang-format on
}

void Crawler::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    for (const NumberKey& k : NumberKeys()) {
        if (k.integer) {
            oapiWriteScenario_int(scn, k.key, *k.integer);
            continue;
        }
        std::string text;
        // The values of a key are joined by one blank in table order, the order in which
        // ParseVesselKey reads them back.
        for (int i = 0; i < k.count; ++i) {
            if (i > 0) text += ' ';
            text += orvex::FormatScenarioNumber(*k.real[i]);
        }
        oapiWriteScenario_string(scn, k.key, text.c_str());
    }

    director_->SaveState(scn);
    pgForward_.OnSaveState(scn);
    pgRear_.OnSaveState(scn);
}

// True means the line is dealt with, even when its value was refused; false means only that no key
// of the table matches.
bool Crawler::ParseVesselKey(const char* line) {
    for (const NumberKey& k : NumberKeys()) {
        const char* rest = orvex::ScenarioKeyValue(line, k.key);
        if (!rest) continue;
        bool ok = true;
        // Values are read into locals first and reach the members only when the whole line is
        // good. "STEERING_ACTUAL 0 abc" therefore changes neither steering value.
        double v[3] = {0, 0, 0};
        int i = 0;
        if (k.integer) {
            ok = orvex::ReadScenarioInt(rest, i, static_cast<int>(k.range[0].min),
                                        static_cast<int>(k.range[0].max), &rest);
        } else {
            for (int j = 0; j < k.count && ok; ++j)
                ok = orvex::ReadScenarioNumber(rest, v[j], k.range[j], &rest);
        }
        // Anything left after the last value makes the line bad, so a surplus number is refused
        // rather than dropped.
        ok = ok && orvex::IsScenarioLineEnd(rest);
        if (!ok) {
            // A reader of the log finds the refused line and what the key takes.
            std::string ranges;
            // Builds one "min..max" per value, parted by commas. "STANDALONE 2" is logged with
            // "(STANDALONE takes 0..1)"; a key with a unit has it added after a blank.
            for (int j = 0; j < k.count; ++j)
                ranges += fw::BoundedFormat(64, "%s%g..%g", j ? ", " : "", k.range[j].min, k.range[j].max);
            fw::WriteLog(300, "Crawler: bad value ignored: %s (%s takes %s%s%s)", line, k.key, ranges.c_str(),
                         *k.unit ? " " : "", k.unit);
            // The refused line still counts as taken, or clbkLoadStateEx would pass it on to the
            // director and the host.
            return true;
        }
        if (k.integer) {
            *k.integer = i;
        } else {
            for (int j = 0; j < k.count; ++j) *k.real[j] = v[j];
        }
        // Lets the rest of the code tell a position read from the scenario from one that was never
        // given.
        if (k.known) *k.known = true;
        return true;
    }
    return false;
}

// Each line is offered in a fixed order: the vessel's own keys, subsystem blocks, panel blocks,
// the director once more, and at last the host's default parser. The first taker ends the search.
void Crawler::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (ParseVesselKey(line)) continue;
        if (fw::StartsWithNoCase(line, "@SUBSYSTEM")) {
            // The director reads or skips the whole block; its header is not the host's.
            director_->ParseScenarioLine(scn, line);
            continue;
        }
        if (const char* value = orvex::ScenarioKeyValue(line, vc::kPanelKey)) {
            std::string name;
            orvex::ReadScenarioWord(value, name, kMaxPanelNameLength);
            oapiWriteLog(name.c_str());
            if (pgForward_.HasPanel(name)) {
                // Reads on from scn itself, so the loop goes on behind the block.
                pgForward_.ParsePanelBlock(name, scn);
                oapiWriteLog("\tLeave @PANEL block.");
                continue;
            }
            if (pgRear_.HasPanel(name)) {
                pgRear_.ParsePanelBlock(name, scn);
                oapiWriteLog("\tLeave @PANEL block.");
                continue;
            }
            // A block neither cab has is not read as a block: its lines go on like any other.
        }
        if (!director_->ParseScenarioLine(scn, line)) ParseScenarioLineEx(line, status);
    }
    // Waits for the end of the loop, so it sees the loaded state whatever the order of the keys.
    UpdateTouchdownPoints();
}

// ---- post-creation and steps ----

void Crawler::clbkPostCreation() {
    director_->RealizeAll();
    pgForward_.Realize();
    pgRear_.Realize();
    ConnectOwnPorts();
    // The ports have just been connected, so both snapshots must list the read lines anew. It also
    // makes the first step of each phase run the full panels.
    cabPreLines_.Invalidate();
    cabPostLines_.Invalidate();
}

void Crawler::ConnectOwnPorts() {
    discsignals::ConnectPorts(*bundleManager_, Ports());

    // Puts the loaded values on the lines at once, so the panels do not read dead lines before the
    // first DriveStep.
    for (int k = 0; k < 2; ++k) {
        steerCmdOut_[k].SetVoltage(static_cast<float>(steerCommanded_[k]));
        steerActOut_[k].SetVoltage(static_cast<float>(steerActual_[k]));
    }
    keyboardBrakeOut_.ResetLine();
    speedOut_.SetVoltage(static_cast<float>(speed_));
    targetSpeedOut_.SetVoltage(static_cast<float>(targetSpeed_));
    // Half the height difference of the two ramp ends plus the jack height, over the normalising
    // height. Ends at 2 m and 1 m with the jacks at 1 m give 1.5 / kNormalisingHeight_m; equal
    // ends leave the jack height alone.
    jelOut_.SetVoltage(
        static_cast<float>(((rampHeightA_ - rampHeightB_) * 0.5 + jackHeight_) / kNormalisingHeight_m));
}

void Crawler::clbkPreStep(double simT, double simDT, double mjd) {
    if (!firstStepDone_) InitFirstStep();
    // Runs before the snapshot is compared, so a line the subsystems change here reaches the
    // panels in the same step.
    director_->PreStep(simT, simDT, mjd);
    // With no change on the lines, only the left, centre and right panels get their short step. A
    // line that the panels themselves change in the full step is noticed at the next comparison,
    // which brings one more full step.
    if (cabPreLines_.Unchanged(*bundleManager_)) {
        for (Cab& cab : cabs_) {
            cab.left->OnSteadyPreStep(simT, simDT, mjd);
            cab.center->OnSteadyPreStep(simT, simDT, mjd);
            cab.right->OnSteadyPreStep(simT, simDT, mjd);
        }
    } else {
        pgForward_.OnPreStep(simT, simDT, mjd);
        pgRear_.OnPreStep(simT, simDT, mjd);
    }
    // Comes last, so it works with what the subsystems and panels have set in this step.
    DriveStep(simDT);
}

void Crawler::clbkPostStep(double simT, double simDT, double mjd) {
    director_->PostStep(simT, simDT, mjd);
    // This phase has a snapshot of its own because a comparison also stores the new values: with a
    // shared one, a change seen in the pre-step would look steady here.
    if (cabPostLines_.Unchanged(*bundleManager_)) {
        // The lights only follow their lines; the docking displays follow the crawler's place.
        for (Cab& cab : cabs_) cab.lds->OnPostStep(simT, simDT, mjd);
    } else {
        pgForward_.OnPostStep(simT, simDT, mjd);
        pgRear_.OnPostStep(simT, simDT, mjd);
    }
}

// Compares each line that has a reading port with its value at the last call, and stores the new
// one. The list of lines is built only while the snapshot is invalid, so ports connected later go
// unseen until Invalidate is called.
bool LineSnapshot::Unchanged(const discsignals::DiscreteBundleManager& bundles) {
    if (!valid_) {
        runs_.clear();
        for (unsigned int b = 0; b < bundles.CountBundles(); ++b) {
            const discsignals::DiscreteBundle* bundle = bundles.FindBundle(b);
            for (int line = 0; line < bundle->CountLines(); ++line) {
                if (bundle->CountPorts(line, discsignals::PortDirection::kRead) == 0) continue;
                if (!runs_.empty() && runs_.back().bundle == bundle && runs_.back().end == line) {
                    ++runs_.back().end;
                } else {
                    runs_.push_back({bundle, line, line + 1});
                }
            }
        }
        // One stored word per line, in the order of the runs; the loop below walks both in step.
        // The runs [0, 3) and [5, 6) need 4 words.
        std::size_t count = 0;
        for (const Run& r : runs_) count += static_cast<std::size_t>(r.end - r.first);
        bits_.assign(count, 0);
    }
    // Starts false on the first call after a rebuild, so the zeros just assigned can never pass
    // for a steady state.
    bool same = valid_;
    std::uint32_t* bits = bits_.data();
    for (const Run& r : runs_) {
        for (int line = r.first; line < r.end; ++line, ++bits) {
            const float v = r.bundle->GetVoltage(line);
            std::uint32_t now = 0;
            // Compares the bits and not the floats: a NaN then equals itself and does not count as
            // a change at every step.
            std::memcpy(&now, &v, sizeof now);
            if (now != *bits) {
                *bits = now;
                // No early exit here: the remaining lines must be stored too, or they would show
                // up as changes at the next call.
                same = false;
            }
        }
    }
    valid_ = true;
    return same;
}

void Crawler::InitFirstStep() {
    ResetView();
    FindPads();
    gravityRef_ = GetGravityRef();
    // A standalone crawler skips the search and takes up no platform.
    if (standalone_ == 0 && ahXMLP_ != nullptr) {
        mlp_ = GetAttachmentStatus(ahXMLP_);
        ahMLP_ = nullptr;
        // Finds the platform's own handle for the same link: of its attachments to a parent, the
        // one whose partner is this vessel. ahMLP_ stays null when nothing is attached or none
        // matches.
        if (VESSEL* mlp = mlp_ ? oapiGetVesselInterface(mlp_) : nullptr) {
            for (DWORD i = 0; i < mlp->AttachmentCount(true); ++i) {
                ATTACHMENTHANDLE ah = mlp->GetAttachmentHandle(true, i);
                if (mlp->GetAttachmentStatus(ah) == GetHandle()) {
                    ahMLP_ = ah;
                    break;
                }
            }
        }
    }
    firstStepDone_ = true;
}

void Crawler::FindPads() {
    pads_.clear();
    const std::size_t prefix = std::strlen(kPadClassPrefix);
    for (DWORD i = 0; i < oapiGetVesselCount(); ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        VESSEL* v = h ? oapiGetVesselInterface(h) : nullptr;
        const char* cls = v ? v->GetClassNameA() : nullptr;
        // Only the start of the class name counts, in either case of letters, so every class that
        // begins with the prefix is a pad.
        if (cls && strncasecmp(cls, kPadClassPrefix, prefix) == 0) pads_.push_back(h);
    }
    rampInputsKnown_ = false;
    // Room for all pads at once, so filling rampPads_ with up to that many during a step needs no
    // allocation.
    rampPads_.reserve(pads_.size());
}

void Crawler::clbkVisualCreated(VISHANDLE vis, int) {
    visual_ = vis;
}

// The handle is good only between the two visual callbacks, so it is dropped here.
void Crawler::clbkVisualDestroyed(VISHANDLE, int) {
    visual_ = nullptr;
}

// ---- keyboard ----

int Crawler::clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) {
    if (!firstStepDone_) return 0;

    if (KEYMOD_CONTROL(kstate)) {
        // The press is left unconsumed; the action follows on release, so a held key acts once.
        if (down) return 0;  // acts on release
        switch (key) {
            case OAPI_KEY_3:
                pgForward_.ToggleCoordinateDisplayMode();
                pgRear_.ToggleCoordinateDisplayMode();
                oapiWriteLog("Toggling coordinate display mode");
                return 1;
            case OAPI_KEY_J:
                // The index stays within 0 to kJackHeightCount - 1, here and at K, because it
                // picks an entry of the jack-height table.
                if (targetJackIndex_ < kJackHeightCount - 1) ++targetJackIndex_;
                return 1;
            case OAPI_KEY_K:
                if (targetJackIndex_ > 0) --targetJackIndex_;
                return 1;
            default:
                return 0;
        }
    }
    if (KEYMOD_SHIFT(kstate)) return 0;

    switch (key) {
        case OAPI_KEY_ADD:
            // Both the press and the release arrive here. Either one also clears the opposite
            // flag, so the two are never held together.
            speedIncHeld_ = down;
            speedDecHeld_ = false;
            return 1;
        case OAPI_KEY_SUBTRACT:
            speedDecHeld_ = down;
            speedIncHeld_ = false;
            return 1;
        case OAPI_KEY_B:
            if (down) {
                keyboardBrakeOut_.SetLine();
            } else {
                keyboardBrakeOut_.ResetLine();
            }
            return 1;
        default:
            break;
    }
    // The keys above need their release as well; those below act on the press alone.
    if (!down) return 0;
    switch (key) {
        case OAPI_KEY_J:
            if (IsMLPAttached()) {
                DetachMLP();
            } else {
                AttachMLP();
            }
            return 1;
        case OAPI_KEY_1:
        case OAPI_KEY_2:
        case OAPI_KEY_3:
        case OAPI_KEY_4:
        case OAPI_KEY_5:
        case OAPI_KEY_6:
        case OAPI_KEY_7:
            // The number keys choose a view only in the generic cockpit; in the virtual cockpit
            // clbkLoadVC does so.
            if (!genericCockpit_) return 0;
            // The key codes follow one another, so key 3 gives index 2.
            SetView(static_cast<int>(key - OAPI_KEY_1));
            return 1;
        case OAPI_KEY_G:
            // Grapple points are a display aid of the host's 3-D view; this host draws no view and
            // offers no switch for them, so the key is only taken.
            return 1;
        default:
            return 0;
    }
}

// Polls the held steering keys and only sets request flags. Each key is cleared in kstate so the
// host does not act on it too, which is why the return value can stay 0.
int Crawler::clbkConsumeDirectKey(char* kstate) {
    if (!firstStepDone_ || KEYMOD_SHIFT(kstate)) return 0;
    if (KEYDOWN(kstate, OAPI_KEY_NUMPAD1)) {
        steerIncrease_ = true;
        RESETKEY(kstate, OAPI_KEY_NUMPAD1);
    }
    if (KEYDOWN(kstate, OAPI_KEY_NUMPAD3)) {
        steerDecrease_ = true;
        RESETKEY(kstate, OAPI_KEY_NUMPAD3);
    }
    if (KEYDOWN(kstate, OAPI_KEY_NUMPAD2)) {
        steerCentre_ = true;
        RESETKEY(kstate, OAPI_KEY_NUMPAD2);
    }
    if (KEYDOWN(kstate, OAPI_KEY_NUMPAD5)) {
        steerCentre_ = true;
        RESETKEY(kstate, OAPI_KEY_NUMPAD5);
    }
    return 0;
}

// ---- cockpit ----

bool Crawler::clbkLoadGenericCockpit() {
    genericCockpit_ = true;
    ResetView();
    return true;
}

bool Crawler::clbkLoadVC(int id) {
    // Keeps the id inside kVCNeighbours, which has seven rows.
    if (id < 0 || id > 6) return false;
    const int* n = kVCNeighbours[id];
    oapiVCSetNeighbours(n[0], n[1], n[2], n[3]);
    genericCockpit_ = false;
    SetView(id);
    // Only the cab that is being entered registers its panels; the outside positions have none.
    if (id == 0) pgForward_.RegisterVC();
    if (id == 1) pgRear_.RegisterVC();
    return true;
}

bool Crawler::clbkVCMouseEvent(int id, int event, VECTOR3& p) {
    oapiWriteLog("clbkVCMouseEvent called");
    // Both groups get every mouse event, hence two separate calls: joined by || the rear group
    // would miss what the forward one took. A redraw, in contrast, ends with the first taker.
    const bool forward = pgForward_.OnVCMouseEvent(id, event, p);
    const bool rear = pgRear_.OnVCMouseEvent(id, event, p);
    return forward || rear;
}

bool Crawler::clbkVCRedrawEvent(int id, int event, SURFHANDLE surf) {
    if (pgForward_.OnVCRedrawEvent(id, event, surf)) return true;
    return pgRear_.OnVCRedrawEvent(id, event, surf);
}

int Crawler::clbkGeneric(int message, int parameter, void* context) {
    switch (message) {
        case VMSG_WIRING_REPORT:
            return orvex::AnswerText(bundleManager_->Audit().Text(), parameter, context);
        case VMSG_TRACE_COLUMNS:
            return orvex::AnswerText("speed_m_s,jack_height_m,lds_needle,lds_offset_m,lds_ahead_m", parameter,
                                     context);
        case VMSG_TRACE_VALUES: {
            // The docking display's target is the forward cab's; both cabs see the same points.
            const vc::LDS::Target t = cabs_[0].lds->NearestTarget();
            char values[160];
            // This part ends in a comma and two more values follow. Without a target a lone comma
            // is added, so "0.4500,1.2000,0.0000,," still has the five fields of the header. The
            // checks on n keep the second write inside the buffer.
            int n = std::snprintf(values, sizeof values, "%.4f,%.4f,%.4f,", speed_, jackHeight_,
                                  cabs_[0].lds->NeedlePosition());
            if (t.found && n > 0 && static_cast<std::size_t>(n) < sizeof values)
                std::snprintf(values + n, sizeof values - static_cast<std::size_t>(n), "%.4f,%.3f",
                              t.offset_m, t.ahead_m);
            else if (n > 0 && static_cast<std::size_t>(n) < sizeof values)
                std::snprintf(values + n, sizeof values - static_cast<std::size_t>(n), ",");
            return orvex::AnswerText(values, parameter, context);
        }
        default:
            return 0;
    }
}

void Crawler::SetView(int index) {
    viewPos_ = index;
    // An index outside the table is still remembered in viewPos_, but the camera and the meshes
    // keep their settings.
    if (index >= 0 && index < 7) {
        const ViewSetting& v = kViews[index];
        SetCameraOffset(v.offset);
        SetCameraDefaultDirection(v.direction);
        if (v.cab) SetCameraShiftRange(v.shiftForward, _V(0, 0, 0), _V(0, 0, 0));
        SetExteriorMeshVisibility(v.exteriorMode);
    }
    // Turns the look direction back to the view's default, so a turned head does not carry over to
    // the next view.
    oapiCameraSetCockpitDir(0, 0, false);
}

// Covers the body and the trucks only; the cab meshes keep the visibility given in
// clbkSetClassCaps.
void Crawler::SetExteriorMeshVisibility(WORD mode) {
    SetMeshVisibilityMode(meshBody_, mode);
    for (UINT m : meshTrucks_) SetMeshVisibilityMode(m, mode);
}
