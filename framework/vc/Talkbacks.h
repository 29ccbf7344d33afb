// Talkbacks: flag indicators that show the flag image of the first set input, drawn from the
// module's talkback bitmap (SetTalkbackSurface), whole or split into two halves.
//
// A talkback keeps only the flag it last drew, so the first step after creation always asks for
// one redraw. Flags whose cell would lie outside the bitmap are refused when an input is set up.
#pragma once

#include <string>

#include "discsignals/DiscPorts.h"
#include "vc/BasicVCComponent.h"
#include "vc/ControlParts.h"

namespace vc {

constexpr unsigned short kNoFlagDrawn = 0xFFFF;

template <class TVessel>
class BasicTalkbackT : public BasicVCComponent<TVessel> {
  public:
    using BasicVCComponent<TVessel>::BasicVCComponent;
    ~BasicTalkbackT() override = default;

    //! [pixels] where the flag goes on the redraw surface.
    void SetBase(unsigned short x, unsigned short y) {
        x_ = x;
        y_ = y;
    }
    //! [pixels]
    void SetDimensions(unsigned short width, unsigned short height) {
        width_ = width;
        height_ = height;
    }

  protected:
    unsigned short x_ = 0, y_ = 0;
    unsigned short width_ = 0, height_ = 0;
};

//! Up to two inputs; shows the flag of the first set input, flag 0 when none is.
template <class TVessel>
class StandardTalkbackT : public BasicTalkbackT<TVessel> {
  public:
    static constexpr unsigned short kMaxInputs = 2;

    StandardTalkbackT(TVessel* vessel, const std::string& name, unsigned short inputs)
        : BasicTalkbackT<TVessel>(vessel, name), inputCount_(inputs < kMaxInputs ? inputs : kMaxInputs) {}
    ~StandardTalkbackT() override = default;

    //! Connects an input and gives it its flag; false for an index beyond the input count or a flag
    //! whose cell leaves the bitmap at the talkback's size.
    bool SetInput(unsigned short index, discsignals::DiscreteBundle* bundle, unsigned short line,
                  unsigned short flag) {
        RECT cell;
        bool scaled = false;
        if (index >= kMaxInputs || index >= inputCount_ ||
            !TalkbackCell(this->width_, this->height_, flag, cell, scaled))
            return false;
        inputs_[index].Connect(bundle, line);
        flags_[index] = flag;
        return true;
    }
    unsigned short ShownFlag() const {
        for (unsigned short i = 0; i < inputCount_; ++i) {
            if (inputs_[i].IsSet()) return flags_[i];
        }
        return 0;
    }
    unsigned short DrawnFlag() const { return drawn_; }

    void OnPreStep(double, double, double) override {
        // A flag asked for is asked again only once the request is answered or a cockpit position
        // registers the talkback: the host drops a request for an area the loaded position lacks.
        const unsigned short flag = ShownFlag();
        if (flag != drawn_ && flag != asked_) AskRedraw(flag);
    }
    bool StepLines(ISubsystem::Hook hook,
                   const float* (&lines)[BasicVCComponent<TVessel>::kStepLines]) const final {
        if (hook != ISubsystem::HOOK_PRE_STEP) return false;
        for (unsigned short i = 0; i < kMaxInputs; ++i) lines[i] = inputs_[i].LineAddress();
        return true;
    }
    void RegisterVC() override {
        asked_ = kNoFlagDrawn;
        this->NoteDrawnChange();
    }
    bool OnVCRedrawEvent(int, int, SURFHANDLE surf) override {
        asked_ = kNoFlagDrawn;
        this->NoteDrawnChange();
        const unsigned short flag = ShownFlag();
        if (flag == drawn_) return false;
        const SURFHANDLE source = GetTalkbackSurface();
        RECT cell;
        bool scaled = false;
        if (source == nullptr || surf == nullptr ||
            !TalkbackCell(this->width_, this->height_, flag, cell, scaled))
            return false;
        drawn_ = flag;
        if (scaled) {
            RECT target{this->x_, this->y_, this->x_ + this->width_, this->y_ + this->height_};
            oapiBlt(surf, source, &target, &cell);
        } else {
            oapiBlt(surf, source, this->x_, this->y_, cell.left, cell.top, cell.right - cell.left,
                    cell.bottom - cell.top);
        }
        return true;
    }

  private:
    // Out of line: every talkback runs the step every frame, and a new flag is rare.
    [[gnu::noinline]] void AskRedraw(unsigned short flag) {
        this->TriggerRedraw();
        asked_ = flag;
    }

    unsigned short inputCount_;
    discsignals::DiscInPort inputs_[kMaxInputs];
    unsigned short flags_[kMaxInputs] = {};
    unsigned short drawn_ = kNoFlagDrawn;
    unsigned short asked_ = kNoFlagDrawn;  //!< the flag of a redraw request not yet answered
};

//! Up to three inputs; one half shows a fixed flag, the other the flag of the first set input (0
//! when none is). With segment selector 0 the upper half is the fixed one.
template <class TVessel>
class Std2SegTalkbackT : public BasicTalkbackT<TVessel> {
  public:
    static constexpr unsigned short kMaxInputs = 3;
    static_assert(kMaxInputs <= BasicVCComponent<TVessel>::kStepLines);

    Std2SegTalkbackT(TVessel* vessel, const std::string& name, unsigned short inputs)
        : BasicTalkbackT<TVessel>(vessel, name), inputCount_(inputs < kMaxInputs ? inputs : kMaxInputs) {}
    ~Std2SegTalkbackT() override = default;

    //! false for an index beyond the input count or a flag whose cell leaves the bitmap.
    bool SetInput(unsigned short index, discsignals::DiscreteBundle* bundle, unsigned short line,
                  unsigned short flag) {
        RECT cell;
        if (index >= kMaxInputs || index >= inputCount_ || !TalkbackSegmentCell(this->width_, flag, cell))
            return false;
        inputs_[index].Connect(bundle, line);
        flags_[index] = flag;
        return true;
    }
    //! Which half is fixed (0 upper, other values lower) and its flag; false (nothing changed) for a
    //! flag whose cell leaves the bitmap.
    bool SetInactiveSegment(unsigned short segment, unsigned short flag) {
        RECT cell;
        if (!TalkbackSegmentCell(this->width_, flag, cell)) return false;
        segment_ = segment;
        fixedFlag_ = flag;
        this->NoteDrawnChange();
        return true;
    }
    unsigned short VaryingFlag() const {
        for (unsigned short i = 0; i < inputCount_; ++i) {
            if (inputs_[i].IsSet()) return flags_[i];
        }
        return 0;
    }
    unsigned short UpperFlag() const { return segment_ == 0 ? fixedFlag_ : VaryingFlag(); }
    unsigned short LowerFlag() const { return segment_ == 0 ? VaryingFlag() : fixedFlag_; }
    unsigned short DrawnUpperFlag() const { return drawnUpper_; }
    unsigned short DrawnLowerFlag() const { return drawnLower_; }

    void OnPreStep(double, double, double) override {
        if (VaryingFlag() != DrawnVaryingFlag()) AskRedraw();
    }
    bool StepLines(ISubsystem::Hook hook,
                   const float* (&lines)[BasicVCComponent<TVessel>::kStepLines]) const final {
        if (hook != ISubsystem::HOOK_PRE_STEP) return false;
        for (unsigned short i = 0; i < kMaxInputs; ++i) lines[i] = inputs_[i].LineAddress();
        return true;
    }
    // A flag not yet drawn is asked for at every step.
    bool StepSettled() const final { return VaryingFlag() == DrawnVaryingFlag(); }
    bool OnVCRedrawEvent(int, int, SURFHANDLE surf) override {
        this->NoteDrawnChange();
        const unsigned short upper = UpperFlag(), lower = LowerFlag();
        if (upper == drawnUpper_ && lower == drawnLower_) return false;
        const SURFHANDLE source = GetTalkbackSurface();
        RECT upperCell, lowerCell;
        if (source == nullptr || surf == nullptr || !TalkbackSegmentCell(this->width_, upper, upperCell) ||
            !TalkbackSegmentCell(this->width_, lower, lowerCell))
            return false;
        drawnUpper_ = upper;
        drawnLower_ = lower;
        const int half = this->height_ / 2;
        RECT upperTarget{0, 0, this->width_, half};
        RECT lowerTarget{0, half, this->width_, this->height_};
        oapiBlt(surf, source, &upperTarget, &upperCell);
        oapiBlt(surf, source, &lowerTarget, &lowerCell);
        return true;
    }

  private:
    unsigned short DrawnVaryingFlag() const { return segment_ == 0 ? drawnLower_ : drawnUpper_; }
    // Out of line, as for the one-flag talkback.
    [[gnu::noinline]] void AskRedraw() { this->TriggerRedraw(); }

    unsigned short inputCount_;
    discsignals::DiscInPort inputs_[kMaxInputs];
    unsigned short flags_[kMaxInputs] = {};
    unsigned short segment_ = 0;
    unsigned short fixedFlag_ = 8;
    unsigned short drawnUpper_ = kNoFlagDrawn, drawnLower_ = kNoFlagDrawn;
};

}  // namespace vc
