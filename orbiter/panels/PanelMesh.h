// A cockpit panel's own mesh (panels A7/A8 and A8): added once to the vessel, shown only in the
// virtual cockpit, and hidden while the cockpit shows a camera view.
#pragma once

#include <orvex/vessel.h>

namespace vc {

constexpr UINT kNoPanelMesh = static_cast<UINT>(-1);

//! Adds the mesh at the offset unless index already names it, visible in the virtual cockpit only.
inline void AddVCOnlyMesh(VESSEL* vessel, MESHHANDLE mesh, const VECTOR3& offset, UINT& index) {
    if (index != kNoPanelMesh) return;
    index = vessel->AddMesh(mesh, &offset);
    vessel->SetMeshVisibilityMode(index, MESHVIS_VC);
}

//! Visible in the virtual cockpit, or never; nothing before the mesh is added.
inline void SetVCOnlyMeshVisible(VESSEL* vessel, UINT index, bool visible) {
    if (index != kNoPanelMesh) vessel->SetMeshVisibilityMode(index, visible ? MESHVIS_VC : MESHVIS_NEVER);
}

}  // namespace vc
