// Rotary selector knobs: n positions over a rotation range; a click on one side of the pointer
// turns the knob one position left, on the other side one position right.
//
// The position is unset (equal to the count) until the scenario, the initial animation state or
// Realize sets it. Scenario text sets the position silently; Realize then applies it to the mesh
// and the outputs.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "discsignals/DiscPorts.h"
#include "vc/BasicVCComponent.h"
#include "vc/ControlParts.h"
#include "vc/Switches.h"

namespace vc {

// Clicks, scenario text and an initial animation fraction all end up as one index, position_,
// which the virtual OnPositionChange carries to the mesh and, in the demux subclass, to the output
// lines. The rotate methods store the new index first and then call OnPositionChange, while
// OnParseLine and SetInitialAnimState only store it. Realize therefore has to follow them, as well
// as DefineVCAnimations and the connecting of outputs, for knob and lines to show the stored
// position.
template <class TVessel>
class BasicRotarySwitchT : public BasicVCComponent<TVessel> {
  public:
    BasicRotarySwitchT(TVessel* vessel, unsigned short positions, const std::string& name)
        : BasicVCComponent<TVessel>(vessel, name), labels_(positions), position_(positions) {}
    ~BasicRotarySwitchT() override = default;

    virtual void OnRotateLeft();
    virtual void OnRotateRight();
    // Moves the mesh only and leaves position_ alone, so callers store the index themselves. With
    // 5 positions, index 1 gives animation state 0.25. Overrides must call this version or the
    // knob stays still.
    virtual void OnPositionChange(unsigned short position) {
        if (this->AnimationsDefined() && position < CountPositions()) {
            this->SetAnimation(animation_, PositionState(position, CountPositions()));
        }
    }

    void Realize() override;
    bool OnParseLine(const char* text) override;
    //! While the position is unset, also sets it to (n − 1) · state, truncated.
    void SetInitialAnimState(double state) override;
    void DefineVCAnimations(UINT vcMeshIndex) override;
    bool OnMouseEvent(int event, float u, float v) override;
    bool GetStateString(unsigned long size, char* buffer) const override;

    void SetLabel(unsigned short position, const std::string& label) { labels_.SetLabel(position, label); }
    void SetMeshGroup(UINT group) { meshGroup_ = group; }
    //! [deg] angle from position 0 to the last position.
    void SetRotationRange(float degrees) { rotationRange_ = degrees; }
    //! [deg] angle of position 0 in the knob's mouse geometry.
    void SetOffset(float degrees) { offset_ = degrees; }
    void SetWraparound(bool wrap) { wraparound_ = wrap; }

    unsigned short GetPosition() const { return position_; }
    unsigned short CountPositions() const { return labels_.Count(); }
    bool IsPositionSet() const { return position_ < CountPositions(); }
    UINT GetAnimation() const { return animation_; }

  protected:
    PositionLabels labels_;
    unsigned short position_;

  private:
    bool wraparound_ = false;
    // Enters only the click test in OnMouseEvent; the mesh rotation does not use it.
    float offset_ = 0.0f;
    float rotationRange_ = 0.0f;
    UINT meshGroup_ = 0;
    // Owned here because the vessel's animation component is given just the raw pointer.
    std::unique_ptr<MGROUP_ROTATE> rotation_;
    UINT animation_ = 0;
};

//! A rotary switch with one output per position: exactly the selected position's line is set.
template <class TVessel>
class RotaryDemuxSwitchT : public BasicRotarySwitchT<TVessel> {
  public:
    // Takes the name before the count, the reverse of the base constructor.
    RotaryDemuxSwitchT(TVessel* vessel, const std::string& name, unsigned short positions)
        : BasicRotarySwitchT<TVessel>(vessel, positions, name), outputs_(positions) {}

    void OnPositionChange(unsigned short position) override {
        BasicRotarySwitchT<TVessel>::OnPositionChange(position);
        for (std::size_t i = 0; i < outputs_.size(); ++i) {
            if (i == position) {
                outputs_[i].SetLine();
            } else {
                outputs_[i].ResetLine();
            }
        }
    }
    //! false for a position beyond the count.
    bool ConnectOutputSignal(unsigned short position, discsignals::DiscreteBundle* bundle,
                             unsigned short line) {
        if (position >= outputs_.size()) return false;
        return outputs_[position].Connect(bundle, line);
    }

  private:
    std::vector<discsignals::DiscOutPort> outputs_;
};

template <class TVessel>
void BasicRotarySwitchT<TVessel>::OnRotateLeft() {
    const unsigned short n = CountPositions();
    if (n == 0) return;
    // An unset position equals n, so a left turn from there lands on the last position, n - 1.
    if (position_ > 0) {
        --position_;
        OnPositionChange(position_);
    } else if (position_ == 0 && wraparound_) {
        position_ = static_cast<unsigned short>(n - 1);
        OnPositionChange(position_);
    }
}

template <class TVessel>
void BasicRotarySwitchT<TVessel>::OnRotateRight() {
    const unsigned short n = CountPositions();
    if (n == 0) return;
    // The sum is computed as int and cannot wrap. An unset position matches neither branch, so a
    // right turn leaves it unset.
    if (position_ + 1 < n) {
        ++position_;
        OnPositionChange(position_);
    } else if (position_ + 1 == n && wraparound_) {
        position_ = 0;
        OnPositionChange(position_);
    }
}

template <class TVessel>
void BasicRotarySwitchT<TVessel>::Realize() {
    if (!IsPositionSet()) position_ = 0;
    OnPositionChange(position_);
}

template <class TVessel>
bool BasicRotarySwitchT<TVessel>::OnParseLine(const char* text) {
    unsigned short position = 0;
    // Parsing into a local keeps the current position when the text is refused.
    if (!labels_.ParseState(text, position)) return false;
    position_ = position;
    return true;
}

template <class TVessel>
void BasicRotarySwitchT<TVessel>::SetInitialAnimState(double state) {
    BasicVCComponent<TVessel>::SetInitialAnimState(state);
    const unsigned short n = CountPositions();
    if (!IsPositionSet() && n > 0) {
        const double clamped = state < 0.0 ? 0.0 : (state > 1.0 ? 1.0 : state);
        // Truncation picks the lower neighbour: 4 positions at state 0.5 give 1.5, hence position
        // 1. The clamp keeps the result within 0 to n - 1.
        position_ = static_cast<unsigned short>((n - 1) * clamped);
    }
}

template <class TVessel>
void BasicRotarySwitchT<TVessel>::DefineVCAnimations(UINT vcMeshIndex) {
    if (!this->HasReference() || !this->HasDirection() || this->AnimationsDefined() || rotation_) return;
    fw::WriteLog(400, "BASIC ROTARY SWITCH[%s]:\tDefine VC Animations()",
                 this->GetQualifiedIdentifier().c_str());
    // The range is converted to radians and fixed here, so a later SetRotationRange alters only
    // the click test.
    rotation_ =
        std::make_unique<MGROUP_ROTATE>(vcMeshIndex, &meshGroup_, 1, this->GetReference(),
                                        this->GetDirection(), static_cast<float>(rotationRange_ * RAD));
    animation_ = this->GetVessel()->CreateAnimation(this->initialAnimState_);
    this->GetVessel()->AddAnimationComponent(animation_, 0.0, 1.0, rotation_.get());
    this->MarkAnimationsDefined();
}

template <class TVessel>
bool BasicRotarySwitchT<TVessel>::OnMouseEvent(int event, float u, float v) {
    if ((event & kMouseLeftDown) == 0) return false;
    const unsigned short n = CountPositions();
    // A knob with fewer than two positions has no step, and the test avoids dividing by zero.
    const float step = n < 2 ? 0.0f : rotationRange_ / static_cast<float>(n - 1);
    const float theta = step * static_cast<float>(position_) + offset_;
    const float rad = static_cast<float>(theta * RAD);
    // Projects the click, taken from the rectangle's centre, onto the axis across the pointer;
    // positive means left. With 3 positions, a range of 90 and an offset of -45, position 1 gives
    // theta 0, so a click at u = 0.3 yields cp = 0.2 and turns left.
    const float cp = -std::sin(rad) * (v - 0.5f) - std::cos(rad) * (u - 0.5f);
    fw::WriteDebugLine("Angle: %f cp: %f", theta, cp);
    // Clicks within 0.05 of the pointer line turn nothing and are not taken. Beyond it the click
    // counts as taken even when the knob is at its end stop.
    if (cp > 0.05f) {
        OnRotateLeft();
        return true;
    }
    if (cp < -0.05f) {
        OnRotateRight();
        return true;
    }
    return false;
}

template <class TVessel>
bool BasicRotarySwitchT<TVessel>::GetStateString(unsigned long size, char* buffer) const {
    return labels_.StateText(position_, size, buffer);
}

}  // namespace vc
