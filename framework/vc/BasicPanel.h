// A cockpit panel: the owner of its components, which routes the host's VC mouse and redraw events
// to them, steps them and saves them as one "@PANEL" block.
//
// Calls from the vessel over its life: AddPanel (constructor, through its group), ParsePanelBlock
// while the scenario is read, DefineVC then DefineVCAnimations when a stack configuration is
// applied (again at later changes), Realize at post-creation (after the subsystems), RegisterVC and
// Hide/ShowAll when a cockpit position loads, mouse and redraw events, OnPreStep/OnPostStep per
// frame, OnSaveState after the subsystem blocks. Component list order is the order of every
// broadcast, of mouse hit testing and of the saved lines; a component whose step hook is the base's
// empty one is left out of that hook from its second frame on (subsystems/HookList.h).
#pragma once

#include <orvex/oapi.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "discsignals/BoundedText.h"
#include "discsignals/DiscPorts.h"
#include "subsystems/HookList.h"
#include "subsystems/ScenarioBlocks.h"
#include "vc/BasicVCComponent.h"
#include "vc/VCEvents.h"

namespace vc {

//! A panel's pre- or post-step walk, in list order, leaving out idle parts as fw::HookList does.
//! Most parts stepped here are lights and talkbacks, whose step depends only on whether each of a
//! few lines is set and on what they last drew (BasicVCComponent::StepLines): the walk reads those
//! lines from a compact array of their addresses and calls such a part only when a line's set state
//! differs from its last step, when that step left something to do or when its drawn state changed
//! in between (Unsettle), so a part with nothing to do costs no call and no visit to its own heap
//! object. The addresses are read again whenever any port's wiring changes, even in the middle of
//! the walk, and every part is then stepped again. A walk keeps kLines addresses a part, as each
//! costs every part a few instructions a frame; a part that reads more lines is stepped every time.
template <class TVessel, int kLines>
class PolledWalk {
  public:
    using Component = BasicVCComponent<TVessel>;

    explicit PolledWalk(ISubsystem::Hook hook) : hook_(hook) {}

    void Reset() { built_ = false; }
    //! Every polled part is stepped at its next turn.
    void Unsettle() { unsettled_ = true; }

    template <class Parts>
    void Run(const Parts& parts, double simT, double simDT, double mjd);

  private:
    // A step's lines as bits (line k set: bit k); the other states never equal a set of bits.
    static constexpr unsigned char kUnsettled = 0x40;  //!< a polled part to step at its next turn
    static constexpr unsigned char kNotPolled = 0x80;  //!< a part stepped every time
    static_assert(kLines >= 1 && kLines <= Component::kStepLines);
    struct Lines {
        const float* line[kLines];
    };

    static unsigned char SetBits(const Lines& lines) {
        // No short cut: every address is a line or a line at 0 V, and one flow of tests is cheaper.
        unsigned bits = 0;
        for (int k = 0; k < kLines; ++k)
            bits |= static_cast<unsigned>(*lines.line[k] > discsignals::kSetThreshold) << k;
        return static_cast<unsigned char>(bits);
    }
    //! Steps the part at i, whose lines differ from its last step or which is not polled.
    [[gnu::noinline]] void Step(std::size_t i, unsigned char bits, double simT, double simDT, double mjd);
    void ReadLines();
    void UnsettleAll();

    ISubsystem::Hook hook_;
    std::vector<Component*> parts_;
    std::vector<Lines> lines_;
    std::vector<unsigned char> states_;
    unsigned long wiring_ = 0;
    bool built_ = false;
    bool unsettled_ = false;
};

template <class TVessel>
class BasicPanel {
  public:
    using Component = BasicVCComponent<TVessel>;

    BasicPanel(TVessel* vessel, const std::string& name) : vessel_(vessel), name_(name) {}
    virtual ~BasicPanel();

    BasicPanel(const BasicPanel&) = delete;
    BasicPanel& operator=(const BasicPanel&) = delete;

    virtual void DefineVCAnimations(UINT vcMeshIndex);
    virtual void RegisterVC();
    //! Mouse areas, then per component rectangle, reference, initial state and redraw areas.
    virtual void DefineVC() = 0;
    //! The mesh the panel's animations live on; panels without a mesh of their own have none (−1).
    virtual UINT GetVCMeshIndex() const { return static_cast<UINT>(-1); }
    //! Puts the component in place of the one at index, which is deleted; false (the caller keeps the
    //! component) for an index beyond the list or a null component.
    template <class C>
    bool ReplaceComponent(unsigned long index, std::unique_ptr<C>& component);
    //! Sets the component's panel, appends it and returns it for the caller's shortcut; null is
    //! refused (null).
    template <class C>
    C* AddComponent(std::unique_ptr<C> component);
    virtual void AddMeshes(const VECTOR3&) {}
    virtual void SetMeshVisibility(bool) {}
    virtual Component* FindComponent(const std::string& name) const;
    virtual void Realize();
    virtual bool OnVCMouseEvent(int areaId, int event, const VECTOR3& p);
    virtual bool OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf);
    virtual void OnPreStep(double simT, double simDT, double mjd);
    virtual void OnPostStep(double simT, double simDT, double mjd);
    virtual void OnPropagate(double simT, double simDT, double mjd);
    //! Reads the lines after the panel's "@PANEL" line up to "@ENDPANEL"; false at the end of the
    //! vessel's lines or when an object block runs into the panel's end.
    virtual bool OnReadState(FILEHANDLE scn);
    virtual void OnSaveState(FILEHANDLE scn) const;
    virtual const std::string& GetIdentifier() const { return name_; }
    virtual const std::string& GetQualifiedIdentifier() const { return name_; }
    virtual bool HasComponent(const std::string& name) const { return FindComponent(name) != nullptr; }

    TVessel* GetVessel() const { return vessel_; }
    void AddMouseEventArea(int areaId) { mouseAreas_.insert(areaId); }
    //! The event goes to the components whose rectangle holds the point, in list order, until one
    //! takes it.
    bool DispatchMouseEvent(int event, const VECTOR3& p);
    //! The first component whose rectangle holds the point.
    bool FindComponentAt(const VECTOR3& p, Component** component) const;
    void ToggleCoordinateDisplayMode() { coordinateDisplay_ = !coordinateDisplay_; }
    bool CoordinateDisplayMode() const { return coordinateDisplay_; }
    std::size_t CountComponents() const { return components_.size(); }
    //! A component's drawn state changed outside its steps: every polled component is stepped at its
    //! next turn (PolledWalk).
    void NoteDrawnChange() {
        preStep_.Unsettle();
        postStep_.Unsettle();
    }

  private:
    TVessel* vessel_;
    std::string name_;
    std::set<int> mouseAreas_;
    std::vector<std::unique_ptr<Component>> components_;
    // Talkbacks read up to three lines before the step, lights two after it.
    PolledWalk<TVessel, 3> preStep_{ISubsystem::HOOK_PRE_STEP};
    PolledWalk<TVessel, 2> postStep_{ISubsystem::HOOK_POST_STEP};
    fw::HookList<Component> propagate_;
    bool coordinateDisplay_ = false;

    void ResetHooks() {
        preStep_.Reset();
        postStep_.Reset();
        propagate_.Reset();
    }
};

template <class TVessel, int kLines>
template <class Parts>
void PolledWalk<TVessel, kLines>::Run(const Parts& parts, double simT, double simDT, double mjd) {
    bool sweep = !built_;
    if (!built_) {
        parts_.clear();
        for (const auto& part : parts) parts_.push_back(part.get());
        built_ = true;
        ReadLines();
    } else if (wiring_ != discsignals::DiscretePort::WiringChanges()) {
        ReadLines();
    }
    if (unsettled_) UnsettleAll();
    const unsigned long marks = ISubsystem::IdleMarks();
    const std::size_t count = parts_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char bits = SetBits(lines_[i]);
        if (bits != states_[i]) Step(i, bits, simT, simDT, mjd);
    }
    sweep = sweep || ISubsystem::IdleMarks() != marks;
    if (!sweep) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i]->IdleHook(hook_)) continue;
        parts_[kept] = parts_[i];
        lines_[kept] = lines_[i];
        states_[kept] = states_[i];
        ++kept;
    }
    parts_.resize(kept);
    lines_.resize(kept);
    states_.resize(kept);
}

template <class TVessel, int kLines>
void PolledWalk<TVessel, kLines>::Step(std::size_t i, unsigned char bits, double simT, double simDT,
                                       double mjd) {
    Component* part = parts_[i];
    if (hook_ == ISubsystem::HOOK_PRE_STEP) {
        part->OnPreStep(simT, simDT, mjd);
    } else {
        part->OnPostStep(simT, simDT, mjd);
    }
    if (states_[i] != kNotPolled) states_[i] = part->StepSettled() ? bits : kUnsettled;
    // A step that rewires ports may have moved or freed a line a later part reads, and one that
    // has a part redraw changes what that part last drew.
    if (wiring_ != discsignals::DiscretePort::WiringChanges()) ReadLines();
    if (unsettled_) UnsettleAll();
}

template <class TVessel, int kLines>
void PolledWalk<TVessel, kLines>::ReadLines() {
    // A line a part does not read is one at 0 V, which is never set.
    static constexpr float kNoLine = 0.0f;
    wiring_ = discsignals::DiscretePort::WiringChanges();
    lines_.resize(parts_.size());
    states_.resize(parts_.size());
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const float* given[Component::kStepLines] = {};
        bool polled = parts_[i]->StepLines(hook_, given);
        for (int k = kLines; k < Component::kStepLines; ++k) polled = polled && given[k] == nullptr;
        states_[i] = polled ? kUnsettled : kNotPolled;
        for (int k = 0; k < kLines; ++k)
            lines_[i].line[k] = polled && given[k] != nullptr ? given[k] : &kNoLine;
    }
}

template <class TVessel, int kLines>
void PolledWalk<TVessel, kLines>::UnsettleAll() {
    unsettled_ = false;
    for (unsigned char& state : states_) {
        if (state != kNotPolled) state = kUnsettled;
    }
}

template <class TVessel>
BasicPanel<TVessel>::~BasicPanel() = default;

template <class TVessel>
void BasicPanel<TVessel>::DefineVCAnimations(UINT vcMeshIndex) {
    fw::WriteLog(400, "BasicPanel[%s]:\tDefine VC Animations. %d components",
                 GetQualifiedIdentifier().c_str(), static_cast<int>(components_.size()));
    for (const auto& component : components_) component->DefineVCAnimations(vcMeshIndex);
}

template <class TVessel>
void BasicPanel<TVessel>::RegisterVC() {
    for (const auto& component : components_) component->RegisterVC();
}

template <class TVessel>
template <class C>
bool BasicPanel<TVessel>::ReplaceComponent(unsigned long index, std::unique_ptr<C>& component) {
    if (component == nullptr || index >= components_.size()) return false;
    component->SetPanel(this);
    components_[index] = std::move(component);
    ResetHooks();
    return true;
}

template <class TVessel>
template <class C>
C* BasicPanel<TVessel>::AddComponent(std::unique_ptr<C> component) {
    if (component == nullptr) return nullptr;
    C* added = component.get();
    added->SetPanel(this);
    components_.push_back(std::move(component));
    ResetHooks();
    return added;
}

template <class TVessel>
typename BasicPanel<TVessel>::Component* BasicPanel<TVessel>::FindComponent(const std::string& name) const {
    for (const auto& component : components_) {
        if (component->GetIdentifier() == name) return component.get();
    }
    return nullptr;
}

template <class TVessel>
void BasicPanel<TVessel>::Realize() {
    for (const auto& component : components_) component->Realize();
}

template <class TVessel>
bool BasicPanel<TVessel>::OnVCMouseEvent(int areaId, int event, const VECTOR3& p) {
    if (mouseAreas_.count(areaId) == 0) return false;
    if (coordinateDisplay_) {
        Component* component = nullptr;
        if (FindComponentAt(p, &component)) {
            fw::WriteDebugLine("PANEL %s MOUSEEVENT (%d, %f, %f, %f) FOR %s", name_.c_str(), event, p.x, p.y,
                               p.z, component->GetQualifiedIdentifier().c_str());
        } else {
            fw::WriteDebugLine("PANEL %s MOUSEEVENT (%d, %f, %f, %f)", name_.c_str(), event, p.x, p.y, p.z);
        }
    }
    return DispatchMouseEvent(event, p);
}

template <class TVessel>
bool BasicPanel<TVessel>::DispatchMouseEvent(int event, const VECTOR3& p) {
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    for (const auto& component : components_) {
        float u = 0.0f, v = 0.0f;
        if (component->ProjectMouse(x, y, u, v) && component->OnMouseEvent(event, u, v)) return true;
    }
    return false;
}

template <class TVessel>
bool BasicPanel<TVessel>::FindComponentAt(const VECTOR3& p, Component** component) const {
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    for (const auto& candidate : components_) {
        if (candidate->IsPointInside(x, y)) {
            *component = candidate.get();
            return true;
        }
    }
    return false;
}

template <class TVessel>
bool BasicPanel<TVessel>::OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) {
    bool drawn = false;
    for (const auto& component : components_) {
        if (component->IsRedrawEventArea(areaId) && component->OnVCRedrawEvent(areaId, event, surf))
            drawn = true;
    }
    return drawn;
}

template <class TVessel>
void BasicPanel<TVessel>::OnPreStep(double simT, double simDT, double mjd) {
    preStep_.Run(components_, simT, simDT, mjd);
}

template <class TVessel>
void BasicPanel<TVessel>::OnPostStep(double simT, double simDT, double mjd) {
    postStep_.Run(components_, simT, simDT, mjd);
}

template <class TVessel>
void BasicPanel<TVessel>::OnPropagate(double simT, double simDT, double mjd) {
    propagate_.Run(components_, ISubsystem::HOOK_PROPAGATE,
                   [&](Component& c) { c.OnPropagate(simT, simDT, mjd); });
}

template <class TVessel>
void BasicPanel<TVessel>::OnSaveState(FILEHANDLE scn) const {
    if (components_.empty()) return;
    oapiWriteScenario_string(scn, kPanelKey, name_.c_str());
    for (const auto& component : components_) {
        const std::string quotedName = "\"" + component->GetIdentifier() + "\"";
        if (component->UsesObjectBlock()) {
            oapiWriteScenario_string(scn, kObjectKey, quotedName.c_str());
            component->OnSaveState(scn);
            oapiWriteLine(scn, kEndObjectKey);
            continue;
        }
        char state[kStateStringSize] = {};
        if (component->GetStateString(kStateStringSize, state)) {
            state[kStateStringSize - 1] = '\0';
            oapiWriteScenario_string(scn, quotedName.c_str(), state);
        }
    }
    oapiWriteScenario_string(scn, kEndPanelKey, "");
}

template <class TVessel>
bool BasicPanel<TVessel>::OnReadState(FILEHANDLE scn) {
    fw::WriteLog(400, "\t\tParse panel block for panel \"%s\"...", GetQualifiedIdentifier().c_str());
    char* line = nullptr;
    std::string name;
    const auto nextLine = [&]() {
        if (oapiReadScenario_nextline(scn, line)) return true;
        oapiWriteLog("\t\tParsing error.");
        return false;
    };
    if (!nextLine()) return false;

    while (!fw::StartsWithNoCase(line, kEndPanelKey)) {
        if (fw::StartsWithNoCase(line, kObjectKey)) {
            // The name follows "@OBJECT" and one separator character.
            name.clear();
            if (std::strlen(line) > 8) fw::ReadQuotedName(line + 8, kMaxNameLength, name);
            fw::WriteLog(400, "\tLook up switch \"%s\"...", name.c_str());
            Component* component = FindComponent(name);
            // An object block without its end line would otherwise swallow the panel's end and
            // every block after it.
            const bool closed = component != nullptr ? component->OnReadState(scn)
                                                     : fw::SkipBlock(scn, kEndObjectKey, kEndPanelKey);
            if (!closed) {
                oapiWriteLog("\t\tParsing error.");
                return false;
            }
        } else {
            const char* rest = fw::ReadQuotedName(line, kMaxNameLength, name);
            const char* state = *rest == ' ' ? rest + 1 : rest;
            fw::WriteLog(400, "\tLook up switch \"%s\"...\t\t(%s)", name.c_str(), state);
            if (Component* component = FindComponent(name)) {
                oapiWriteLog("\tFound switch.");
                if (!component->UsesObjectBlock()) {
                    oapiWriteLog("\tRead switch state.");
                    component->OnParseLine(state);
                }
            }
        }
        if (!nextLine()) return false;
    }
    oapiWriteLog("\t\tDone.");
    return true;
}

}  // namespace vc

// Last: Lights.h needs the panel's component base first.
#include "vc/Lights.h"
