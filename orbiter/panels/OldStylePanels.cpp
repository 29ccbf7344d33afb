/*
 * Passes each vessel callback to the panels that exist, in the order a constant table gives for
 * that callback. Mouse and redraw events go to a single panel instead, found by its area range.
 * Ownership stays in panels_, and empty slots are passed over.
 */
#include "panels/OldStylePanels.h"

namespace {

//! The slot whose range holds the id; nullopt when none does.
template <std::size_t N>
std::optional<OldStylePanels::Slot> OwnerOf(const std::array<OldStylePanels::AreaRange, N>& ranges, int id) {
    for (const OldStylePanels::AreaRange& r : ranges)
        if (id >= r.first && id <= r.last) return r.slot;
    return std::nullopt;
}

}  // namespace

OldStylePanels::~OldStylePanels() {
    Clear();
}

OldStylePanel* OldStylePanels::Get(Slot slot) const {
    if (slot < 0 || slot >= SLOTS) return nullptr;
    return panels_[static_cast<std::size_t>(slot)].get();
}

void OldStylePanels::Clear() {
    // Left to itself, the array would destroy its elements from the last slot to the first. Reset
    // slots become null, so clearing twice does no harm.
    for (Slot slot : DESTRUCTION_ORDER) panels_[static_cast<std::size_t>(slot)].reset();
}

void OldStylePanels::DefineVCAnimations(UINT vcMeshIndex) {
    for (Slot slot : ANIMATION_ORDER)
        if (OldStylePanel* panel = Get(slot)) panel->DefineVCAnimations(vcMeshIndex);
}

void OldStylePanels::RegisterVC(Slot slot) {
    if (OldStylePanel* panel = Get(slot)) panel->RegisterVC();
}

void OldStylePanels::UpdateVC() {
    for (Slot slot : UPDATE_VC_ORDER)
        if (OldStylePanel* panel = Get(slot)) panel->UpdateVC();
}

void OldStylePanels::OnPostStep(double simT, double simDT) {
    for (Slot slot : POST_STEP_ORDER)
        if (OldStylePanel* panel = Get(slot)) panel->OnPostStep(simT, simDT);
}

bool OldStylePanels::OnParseLine(const char* line) {
    for (Slot slot : PARSE_ORDER)
        if (OldStylePanel* panel = Get(slot); panel && panel->OnParseLine(line)) return true;
    return false;
}

void OldStylePanels::OnSaveState(FILEHANDLE scn) const {
    // A panel whose slot is not in SAVE_ORDER is never asked to save, even if it overrides the
    // hook.
    for (Slot slot : SAVE_ORDER)
        if (const OldStylePanel* panel = Get(slot)) panel->OnSaveState(scn);
}

std::optional<bool> OldStylePanels::OnVCMouseEvent(int id, int event, const VECTOR3& p) {
    const std::optional<Slot> owner = OwnerOf(MOUSE_AREAS, id);
    // No owner differs from an owner that answers false: nullopt lets the caller look elsewhere.
    // Area 425 belongs to A4 for redraws but has no owner for the mouse.
    if (!owner) return std::nullopt;
    OldStylePanel* panel = Get(*owner);
    return panel != nullptr && panel->OnVCMouseEvent(id, event, p);
}

std::optional<bool> OldStylePanels::OnVCRedrawEvent(int id, int event, SURFHANDLE surf) {
    const std::optional<Slot> owner = OwnerOf(REDRAW_AREAS, id);
    if (!owner) return std::nullopt;
    OldStylePanel* panel = Get(*owner);
    return panel != nullptr && panel->OnVCRedrawEvent(id, event, surf);
}
