// Base of every cockpit control and indicator: a named part of a panel with a mouse rectangle,
// a reference point and direction for its mesh animation, redraw areas and a one-line state.
//
// What a control goes through, driven by its panel:
//   construction (name, mesh group, labels) -> scenario (OnParseLine, or OnReadState for an
//   object block) -> panel DefineVC (SetMouseRegion, SetReference, SetInitialAnimState,
//   AddRedrawEventArea) -> panel DefineVCAnimations (host animations, MarkAnimationsDefined; both
//   steps may repeat at configuration changes, the flag keeps animations from being made twice)
//   -> panel Realize (ports connected, outputs sent) -> panel RegisterVC -> mouse, redraw and step
//   events -> saving (GetStateString, or OnSaveState inside an object block).
// Until MarkAnimationsDefined a state change moves no mesh; the logical state is kept and applied
// when the animations are made.
#pragma once

#include <orvex/oapi.h>
#include <orvex/vessel.h>

#include <set>
#include <string>

#include "discsignals/BoundedText.h"
#include "subsystems/ISubsystem.h"
#include "subsystems/ScenarioBlocks.h"
#include "vc/VCEvents.h"

namespace vc {

//! A control's mouse rectangle in the normalised coordinates (0..1) of its panel's click area.
struct MouseRect {
    float left, top, right, bottom;
};

template <class TVessel>
class BasicPanel;
template <class TVessel>
class StandardLightT;

template <class TVessel>
class BasicVCComponent : public ISubsystem {
  public:
    using Vessel = TVessel;

    BasicVCComponent(TVessel* vessel, const std::string& name) : vessel_(vessel), name_(name) {}
    ~BasicVCComponent() override = default;

    BasicVCComponent(const BasicVCComponent&) = delete;
    BasicVCComponent& operator=(const BasicVCComponent&) = delete;

    void Realize() override {}
    void OnPreStep(double, double, double) override { this->MarkIdleHook(HOOK_PRE_STEP); }
    void OnPostStep(double, double, double) override { this->MarkIdleHook(HOOK_POST_STEP); }
    void OnPropagate(double, double, double) override { this->MarkIdleHook(HOOK_PROPAGATE); }
    //! The state text after the component's name in its panel block.
    bool OnParseLine(const char*) override { return true; }
    void OnSaveState(FILEHANDLE) const override {}
    //! "<panel>::<name>", or the name alone without a panel.
    const std::string& GetQualifiedIdentifier() const override;
    const std::string& GetIdentifier() const override { return name_; }

    virtual void SetInitialAnimState(double state) { initialAnimState_ = state; }
    virtual void DefineVCAnimations(UINT) { oapiWriteLog("BasicVCComponent:\tDefine VC Animations"); }
    //! A mouse event inside the component's rectangle; u, v in 0 … 1 across it.
    virtual bool OnMouseEvent(int, float, float) { return false; }
    virtual const VECTOR3& GetDirection() const { return direction_; }
    virtual const VECTOR3& GetReference() const { return reference_; }
    //! The one-line state to save (at most size − 1 characters); false: nothing to save.
    virtual bool GetStateString(unsigned long, char*) const { return false; }
    virtual bool UsesObjectBlock() const { return false; }
    virtual void RegisterVC() {}
    virtual bool OnVCRedrawEvent(int, int, SURFHANDLE) { return false; }
    //! One "key value" line of an object block; unknown keys are accepted and ignored.
    virtual bool OnParseKeyValue(const char*, const char*) { return true; }
    //! Reads an object block body up to "@ENDOBJECT" (true); false at "@ENDPANEL" (consumed) or the end
    //! of the vessel's lines.
    virtual bool OnReadState(FILEHANDLE scn);

    TVessel* GetVessel() const { return vessel_; }
    BasicPanel<TVessel>* GetPanel() const { return panel_; }
    //! Called only by the panel's AddComponent and ReplaceComponent.
    void SetPanel(BasicPanel<TVessel>* panel) { panel_ = panel; }
    bool SetMouseRegion(float xmin, float ymin, float xmax, float ymax);
    void SetReference(const VECTOR3& reference, const VECTOR3& direction);
    //! The direction alone; the reference point stays as it is.
    void SetDirection(const VECTOR3& direction);
    void AddRedrawEventArea(int areaId) { redrawAreas_.insert(areaId); }
    bool IsRedrawEventArea(int areaId) const { return redrawAreas_.count(areaId) != 0; }
    //! Asks the host to redraw every redraw area, in ascending id order.
    bool TriggerRedraw();
    //! Inside the rectangle, bounds included; a rectangle of no width or height holds nothing.
    bool IsPointInside(float x, float y) const;
    //! u, v of a point inside the rectangle (0 … 1 across it); false and u, v untouched outside.
    bool ProjectMouse(float x, float y, float& u, float& v) const;
    //! Moves a host animation once the component's animations exist; false (nothing moved) before.
    bool SetAnimation(UINT animation, double state);
    void MarkAnimationsDefined() { animationsDefined_ = true; }
    bool AnimationsDefined() const { return animationsDefined_; }
    bool HasReference() const { return hasReference_; }
    bool HasDirection() const { return hasDirection_; }
    //! The component as a light whose post step is only Poll (null for any other component).
    StandardLightT<TVessel>* PolledLight() const { return polledLight_; }

  protected:
    //! Called only by StandardLightT's constructor.
    void SetPolledLight(StandardLightT<TVessel>* light) { polledLight_ = light; }

    double initialAnimState_ = 0.0;

  private:
    TVessel* vessel_;
    BasicPanel<TVessel>* panel_ = nullptr;
    std::string name_;
    mutable std::string qualifiedName_;
    VECTOR3 reference_;
    VECTOR3 direction_;
    bool hasReference_ = false;
    bool hasDirection_ = false;
    float xmin_ = 0.0f, ymin_ = 0.0f, xmax_ = 0.0f, ymax_ = 0.0f;
    std::set<int> redrawAreas_;
    bool animationsDefined_ = false;
    StandardLightT<TVessel>* polledLight_ = nullptr;
};

}  // namespace vc

#include "vc/BasicPanel.h"

namespace vc {

template <class TVessel>
const std::string& BasicVCComponent<TVessel>::GetQualifiedIdentifier() const {
    qualifiedName_ = panel_ != nullptr ? panel_->GetQualifiedIdentifier() + "::" + name_ : name_;
    return qualifiedName_;
}

template <class TVessel>
bool BasicVCComponent<TVessel>::OnReadState(FILEHANDLE scn) {
    char* line = nullptr;
    std::string key;
    while (oapiReadScenario_nextline(scn, line)) {
        if (fw::StartsWithNoCase(line, "@ENDOBJECT")) return true;
        if (fw::StartsWithNoCase(line, "@ENDPANEL")) return false;
        const char* value = fw::SplitKeyValue(line, key);
        OnParseKeyValue(key.c_str(), value);
    }
    return false;
}

template <class TVessel>
bool BasicVCComponent<TVessel>::SetMouseRegion(float xmin, float ymin, float xmax, float ymax) {
    xmin_ = xmin;
    ymin_ = ymin;
    xmax_ = xmax;
    ymax_ = ymax;
    return true;
}

template <class TVessel>
void BasicVCComponent<TVessel>::SetReference(const VECTOR3& reference, const VECTOR3& direction) {
    reference_ = reference;
    direction_ = direction;
    hasReference_ = true;
    hasDirection_ = true;
}

template <class TVessel>
void BasicVCComponent<TVessel>::SetDirection(const VECTOR3& direction) {
    direction_ = direction;
    hasDirection_ = true;
}

template <class TVessel>
bool BasicVCComponent<TVessel>::TriggerRedraw() {
    for (int areaId : redrawAreas_) oapiVCTriggerRedrawArea(-1, areaId);
    return true;
}

template <class TVessel>
bool BasicVCComponent<TVessel>::IsPointInside(float x, float y) const {
    if (!(xmax_ > xmin_) || !(ymax_ > ymin_)) return false;
    return xmin_ <= x && x <= xmax_ && ymin_ <= y && y <= ymax_;
}

template <class TVessel>
bool BasicVCComponent<TVessel>::ProjectMouse(float x, float y, float& u, float& v) const {
    if (!IsPointInside(x, y)) return false;
    u = (x - xmin_) / (xmax_ - xmin_);
    v = (y - ymin_) / (ymax_ - ymin_);
    return true;
}

template <class TVessel>
bool BasicVCComponent<TVessel>::SetAnimation(UINT animation, double state) {
    if (!animationsDefined_) return false;
    fw::WriteDebugLine("SET ANIMATION");
    vessel_->SetAnimation(animation, state);
    return true;
}

}  // namespace vc
