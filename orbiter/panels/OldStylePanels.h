// The old-style hand-wired panels (payload-bay operations, A4, CRT select, O3): plain objects outside
// the panel groups, with no components and no "@PANEL" block. The vessel owns them here and hands
// them its host callbacks; each callback reaches them in its own fixed order:
//   creation            payload bay, A4, CRT select (before the concrete panels); O3 (after them)
//   destruction         payload bay, A4, O3, CRT select
//   DefineVCAnimations  payload bay, A4, CRT select, O3 (VC mesh index)
//   UpdateVC            payload bay, A4, CRT select, O3 (after a crew position's display units)
//   post-step           payload bay, A4, CRT select, O3 (after the stack state machine and APU sound)
//   scenario lines      payload bay, A4, CRT select (the first that takes a line ends the search;
//                       then the subsystem director)
//   save                payload bay, CRT select (after the subsystem blocks, before the panel blocks)
//   mouse, by area      100 payload bay, 280 CRT select, 330 O3, 420 A4 (after the panel groups)
//   redraw, by area     420-429 A4, 100-120 payload bay, 280-289 CRT select, 330-349 O3 (before the
//                       panel groups, which get every other id)
//   VC registration     one panel at a time (RegisterVC(slot)), in the order of the cockpit position
// A slot without a panel is skipped, and the areas it owns are answered false.
#pragma once

#include <orvex/types.h>

#include <array>
#include <memory>
#include <optional>

//! One old-style panel. The hooks the vessel calls; a panel overrides those it uses.
class OldStylePanel {
  public:
    virtual ~OldStylePanel() = default;

    virtual void DefineVCAnimations(UINT) {}
    //! The panel's VC areas for a cockpit position that shows it.
    virtual void RegisterVC() {}
    //! Moves the switch animations to the switch positions.
    virtual void UpdateVC() {}
    virtual bool OnVCMouseEvent(int, int, const VECTOR3&) { return false; }
    virtual bool OnVCRedrawEvent(int, int, SURFHANDLE) { return false; }
    virtual void OnPostStep(double, double) {}
    //! A scenario line no vessel key took; true when the panel takes it.
    virtual bool OnParseLine(const char*) { return false; }
    virtual void OnSaveState(FILEHANDLE) const {}
};

class OldStylePanels {
  public:
    //! The panels in creation order.
    enum Slot : int { PAYLOAD_BAY = 0, A4, CRT_SELECT, O3, SLOTS };

    //! An area range [first, last] a panel owns for one kind of event.
    struct AreaRange {
        int first, last;
        Slot slot;
    };
    static constexpr std::array<Slot, SLOTS> DESTRUCTION_ORDER = {PAYLOAD_BAY, A4, O3, CRT_SELECT};
    static constexpr std::array<Slot, SLOTS> ANIMATION_ORDER = {PAYLOAD_BAY, A4, CRT_SELECT, O3};
    static constexpr std::array<Slot, SLOTS> UPDATE_VC_ORDER = ANIMATION_ORDER;
    static constexpr std::array<Slot, SLOTS> POST_STEP_ORDER = ANIMATION_ORDER;
    static constexpr std::array<Slot, 3> PARSE_ORDER = {PAYLOAD_BAY, A4, CRT_SELECT};
    static constexpr std::array<Slot, 2> SAVE_ORDER = {PAYLOAD_BAY, CRT_SELECT};
    static constexpr std::array<AreaRange, SLOTS> MOUSE_AREAS = {
        {{100, 100, PAYLOAD_BAY}, {280, 280, CRT_SELECT}, {330, 330, O3}, {420, 420, A4}}};
    static constexpr std::array<AreaRange, SLOTS> REDRAW_AREAS = {
        {{420, 429, A4}, {100, 120, PAYLOAD_BAY}, {280, 289, CRT_SELECT}, {330, 349, O3}}};

    OldStylePanels() = default;
    //! Deletes the panels in destruction order.
    ~OldStylePanels();
    OldStylePanels(const OldStylePanels&) = delete;
    OldStylePanels& operator=(const OldStylePanels&) = delete;

    //! Puts the panel in its slot (a panel already there is deleted first) and returns it for the
    //! caller's shortcut.
    template <class P>
    P* Add(Slot slot, std::unique_ptr<P> panel) {
        P* added = panel.get();
        panels_[static_cast<std::size_t>(slot)] = std::move(panel);
        return added;
    }
    //! The panel of a slot; null when the slot is empty or out of range.
    OldStylePanel* Get(Slot slot) const;
    //! Deletes every panel in destruction order.
    void Clear();

    void DefineVCAnimations(UINT vcMeshIndex);
    void RegisterVC(Slot slot);
    void UpdateVC();
    void OnPostStep(double simT, double simDT);
    bool OnParseLine(const char* line);
    void OnSaveState(FILEHANDLE scn) const;
    //! The answer of the panel that owns the area; nullopt for an area none of them owns.
    std::optional<bool> OnVCMouseEvent(int id, int event, const VECTOR3& p);
    std::optional<bool> OnVCRedrawEvent(int id, int event, SURFHANDLE surf);

  private:
    std::array<std::unique_ptr<OldStylePanel>, SLOTS> panels_;
};
