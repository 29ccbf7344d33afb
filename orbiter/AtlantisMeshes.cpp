// The orbiter's meshes: which templates become vessel meshes, where each sits and when it is visible,
// and the once-per-vessel visual set-up that every stack configuration calls.
//
// Mesh order (the host numbers meshes in the order they are added): cockpit, orbiter, entry, VC,
// KU-band antenna (with the antenna), external airlock, docking system, mid deck, drag chute, cargo.
#include <orvex/oapi.h>

#include "Atlantis.h"
#include "AtlantisGeometry.h"
#include "eva_docking/ODS.h"
#include "mission/Mission.h"
#include "panels/PanelA7A8ODS.h"

namespace {

// Host mesh visibility sets the orbiter uses.
constexpr WORD kVisNever = MESHVIS_NEVER;
constexpr WORD kVisExternal = MESHVIS_EXTERNAL;
constexpr WORD kVisVC = MESHVIS_VC;
constexpr WORD kVisEverywhere = MESHVIS_EXTERNAL | MESHVIS_VC | MESHVIS_EXTPASS;  // 21

const VECTOR3 kVCHUDCentre{-0.671257, 2.523535, 14.969};  //!< HUD glass until a seat is chosen
const VECTOR3 kDockOffset{0.0, 2.3729, 0.0};              //!< z comes from the mission's ODS position
const VECTOR3 kDockDir{0.0, 1.0, 0.0};
const VECTOR3 kDockRot{0.0, 0.0, -1.0};

}  // namespace

void Atlantis::ClearMeshes() {
    VESSEL::ClearMeshes();
    // Every index goes, not only the ones the first configuration adds again: an index kept across the
    // clear would name a mesh the host no longer has.
    meshIdx_ = MeshIndices{};
    vcHUD_.nmesh = NO_MESH;
}

UINT Atlantis::AddVesselMesh(MeshTemplate tmpl, const VECTOR3& offset, WORD visibility) {
    const UINT idx = AddMesh(meshTemplates_[tmpl], &offset);
    SetMeshVisibilityMode(idx, visibility);
    return idx;
}

void Atlantis::AddOrbiterVisual(const VECTOR3& offset) {
    orbiterOffset_ = offset;
    vcHUD_.hudcnt = offset + kVCHUDCentre;
    hasODS_ = mission_->UseODS();
    hasExtAL_ = mission_->HasExtAL();

    // Everything below is built once per vessel; later configurations only move the offset and the HUD.
    if (meshIdx_.orbiter != NO_MESH) return;

    meshIdx_.cockpit = AddVesselMesh(MT_COCKPIT, offset, kVisExternal);
    meshIdx_.orbiter = AddVesselMesh(MT_ORBITER, offset, kVisEverywhere);

    oapiWriteLog("OFSET REENTRY SET");
    const VECTOR3 origin{0.0, 0.0, 0.0};  // the entry mesh never follows the orbiter offset
    meshIdx_.entry = AddMesh(meshTemplates_[MT_ENTRY], &origin);
    oapiWriteLog("REENTRY MESH ADDED");

    if (mission_->WingPaintingEnabled()) {
        wingName_ = mission_->GetOrbiter().substr(0, WING_NAME_LENGTH);
        PaintWingName(oapiGetTextureHandle(meshTemplates_[MT_ORBITER], 2));
    }

    meshIdx_.vc = AddVesselMesh(MT_VC, offset, kVisVC);
    AddKUBandMesh(offset);

    const VECTOR3 odsOffset = offset + _V(ODS_MESH_POS.x, ODS_MESH_POS.y, mission_->GetODSZPos());
    if (meshIdx_.extAL == NO_MESH) meshIdx_.extAL = AddVesselMesh(MT_EXTAL, odsOffset, kVisEverywhere);
    if (meshIdx_.ods == NO_MESH) meshIdx_.ods = AddVesselMesh(MT_ODS, odsOffset, kVisEverywhere);
    if (hasODS_) {
        ShowExtAL();
        ShowODS();
    } else {
        HideODS();
        if (hasExtAL_)
            ShowExtAL();
        else
            HideExtAL();
    }

    meshIdx_.midDeck = AddVesselMesh(MT_MIDDECK, offset, kVisNever);
    midDeckShown_ = false;
    meshIdx_.chute = AddVesselMesh(MT_CHUTE, offset + CHUTE_POS, kVisNever);

    if (panelA7A8ODS_) panelA7A8ODS_->AddMeshes(offset);
    if (vc::AtlantisPanel* a8 = panelGroups_[PG_AFT].FindPanel("A8")) a8->AddMeshes(offset);
    for (PanelGroupIndex group : PANEL_GROUP_DEFINE_VC_ORDER) {
        panelGroups_[group].DefineVC();
        panelGroups_[group].DefineVCAnimations(meshIdx_.vc);
    }
    vcHUD_.nmesh = meshIdx_.vc;

    if (hasCargoMesh_) {
        const VECTOR3 cargoOffset = offset + cargoOffset_;
        if (meshIdx_.cargo == NO_MESH)
            meshIdx_.cargo = AddMesh(cargoMesh_.c_str(), &cargoOffset);
        else
            InsertMesh(cargoMesh_.c_str(), meshIdx_.cargo, &cargoOffset);
        SetMeshVisibilityMode(meshIdx_.cargo, kVisEverywhere);
    }

    SetDockParams(offset + kDockOffset + _V(0.0, 0.0, mission_->GetODSZPos()), kDockDir, kDockRot);
    CreateAttachments(offset);
    SetCameraOffset(offset + EXTERNAL_CAMERA_POS);
    oapiVCRegisterHUD(&vcHUD_);
    DefineAnimations();
    if (ods_) {
        oapiWriteLog("Create External Airlock animations");
        ods_->DefineAnimations(meshIdx_.extAL, meshIdx_.ods, offset);
        oapiWriteLog("\tDONE.");
    }
    // States set before the animations existed show at once.
    ApplyAnimationStates();
}

void Atlantis::AddKUBandMesh(const VECTOR3& offset) {
    if (meshIdx_.kuBand != NO_MESH || !hasKUBand_) return;
    meshIdx_.kuBand = AddVesselMesh(MT_KUBAND, offset, kVisEverywhere);
}

void Atlantis::ShowExtAL() {
    if (meshIdx_.extAL == NO_MESH) return;
    SetMeshVisibilityMode(meshIdx_.extAL, kVisEverywhere);
    oapiWriteLog("Showing ExtAL");
}

void Atlantis::HideExtAL() {
    if (meshIdx_.extAL == NO_MESH) return;
    SetMeshVisibilityMode(meshIdx_.extAL, kVisNever);
    oapiWriteLog("Hiding ExtAL");
}

void Atlantis::ShowODS() {
    if (meshIdx_.ods != NO_MESH) SetMeshVisibilityMode(meshIdx_.ods, kVisEverywhere);
}

void Atlantis::HideODS() {
    if (meshIdx_.ods != NO_MESH) SetMeshVisibilityMode(meshIdx_.ods, kVisNever);
}

void Atlantis::ShowMidDeck() {
    if (meshIdx_.midDeck == NO_MESH) return;
    SetMeshVisibilityMode(meshIdx_.midDeck, kVisVC);
    midDeckShown_ = true;
}

void Atlantis::HideMidDeck() {
    if (meshIdx_.midDeck == NO_MESH) return;
    SetMeshVisibilityMode(meshIdx_.midDeck, kVisNever);
    midDeckShown_ = false;
}
