// The panels of one cockpit area. The vessel owns its groups and forwards every cockpit callback to
// them; a group hands each call to all of its panels in the order they were added.
#pragma once

#include <orvex/oapi.h>

#include <memory>
#include <string>
#include <vector>

#include "discsignals/BoundedText.h"
#include "vc/BasicPanel.h"

namespace vc {

template <class TVessel>
class PanelGroup {
  public:
    PanelGroup() = default;
    //! Deletes the panels from the last to the first.
    virtual ~PanelGroup();

    PanelGroup(const PanelGroup&) = delete;
    PanelGroup& operator=(const PanelGroup&) = delete;

    //! Appends the panel and returns it for the caller's shortcut; null is refused (null).
    template <class P>
    P* AddPanel(std::unique_ptr<P> panel);

    void RegisterVC();
    void DefineVC();
    void DefineVCAnimations(UINT vcMeshIndex);
    void Realize();
    void OnPreStep(double simT, double simDT, double mjd);
    void OnPostStep(double simT, double simDT, double mjd);
    //! Every panel gets the event (no stop at the first taker); true when any took it.
    bool OnVCMouseEvent(int areaId, int event, const VECTOR3& p);
    //! Every panel gets the event; true when any drew.
    bool OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf);
    void HideAll();
    void ShowAll();
    bool ToggleCoordinateDisplayMode();
    void OnSaveState(FILEHANDLE scn) const;
    bool HasPanel(const std::string& name) const;
    //! The first panel of that name; null when the group holds none.
    BasicPanel<TVessel>* FindPanel(const std::string& name) const;
    //! Reads a "@PANEL" block into the first panel of that name.
    bool ParsePanelBlock(const std::string& name, FILEHANDLE scn);

  private:
    std::vector<std::unique_ptr<BasicPanel<TVessel>>> panels_;
};

template <class TVessel>
PanelGroup<TVessel>::~PanelGroup() {
    while (!panels_.empty()) panels_.pop_back();
}

template <class TVessel>
template <class P>
P* PanelGroup<TVessel>::AddPanel(std::unique_ptr<P> panel) {
    if (panel == nullptr) return nullptr;
    P* added = panel.get();
    panels_.push_back(std::move(panel));
    return added;
}

template <class TVessel>
void PanelGroup<TVessel>::RegisterVC() {
    for (const auto& panel : panels_) panel->RegisterVC();
}

template <class TVessel>
void PanelGroup<TVessel>::DefineVC() {
    for (const auto& panel : panels_) panel->DefineVC();
}

template <class TVessel>
void PanelGroup<TVessel>::DefineVCAnimations(UINT vcMeshIndex) {
    for (const auto& panel : panels_) panel->DefineVCAnimations(vcMeshIndex);
}

template <class TVessel>
void PanelGroup<TVessel>::Realize() {
    for (const auto& panel : panels_) panel->Realize();
}

template <class TVessel>
void PanelGroup<TVessel>::OnPreStep(double simT, double simDT, double mjd) {
    for (const auto& panel : panels_) panel->OnPreStep(simT, simDT, mjd);
}

template <class TVessel>
void PanelGroup<TVessel>::OnPostStep(double simT, double simDT, double mjd) {
    for (const auto& panel : panels_) panel->OnPostStep(simT, simDT, mjd);
}

template <class TVessel>
bool PanelGroup<TVessel>::OnVCMouseEvent(int areaId, int event, const VECTOR3& p) {
    bool taken = false;
    for (const auto& panel : panels_) {
        if (panel->OnVCMouseEvent(areaId, event, p)) taken = true;
    }
    return taken;
}

template <class TVessel>
bool PanelGroup<TVessel>::OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) {
    bool drawn = false;
    for (const auto& panel : panels_) {
        if (panel->OnVCRedrawEvent(areaId, event, surf)) drawn = true;
    }
    return drawn;
}

template <class TVessel>
void PanelGroup<TVessel>::HideAll() {
    for (const auto& panel : panels_) panel->SetMeshVisibility(false);
}

template <class TVessel>
void PanelGroup<TVessel>::ShowAll() {
    for (const auto& panel : panels_) panel->SetMeshVisibility(true);
}

template <class TVessel>
bool PanelGroup<TVessel>::ToggleCoordinateDisplayMode() {
    for (const auto& panel : panels_) panel->ToggleCoordinateDisplayMode();
    return true;
}

template <class TVessel>
void PanelGroup<TVessel>::OnSaveState(FILEHANDLE scn) const {
    if (panels_.empty()) {
        oapiWriteLog("\tNo panels to be saved here...");
        return;
    }
    for (const auto& panel : panels_) {
        fw::WriteLog(400, "\tSave panel \"%s\" ...", panel->GetQualifiedIdentifier().c_str());
        panel->OnSaveState(scn);
    }
}

template <class TVessel>
bool PanelGroup<TVessel>::HasPanel(const std::string& name) const {
    return FindPanel(name) != nullptr;
}

template <class TVessel>
BasicPanel<TVessel>* PanelGroup<TVessel>::FindPanel(const std::string& name) const {
    for (const auto& panel : panels_) {
        if (panel->GetIdentifier() == name) return panel.get();
    }
    return nullptr;
}

template <class TVessel>
bool PanelGroup<TVessel>::ParsePanelBlock(const std::string& name, FILEHANDLE scn) {
    for (const auto& panel : panels_) {
        if (panel->GetIdentifier() == name) return panel->OnReadState(scn);
    }
    oapiWriteLog("\tNo Panel found here!");
    return false;
}

}  // namespace vc
