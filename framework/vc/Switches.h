// Toggle switches, lockable levers and switch covers.
//
// A switch moves one position per click on the upper (v < 0.4, up) or lower (v > 0.6, down)
// part of its rectangle (u for horizontal switches); position 0 is the lowest. Spring-loaded
// positions return on release and are never saved. Outputs follow the position on every change
// and are re-sent at Realize, after the panel connected them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "discsignals/DiscreteBundle.h"
#include "vc/BasicVCComponent.h"
#include "vc/ControlParts.h"

namespace vc {

//! Animation state of position p of an n-position control: 0 for the first, 1 for the last.
inline double PositionState(unsigned short p, unsigned short n) {
    return n < 2 ? 0.0 : static_cast<double>(p) / static_cast<double>(n - 1);
}

template <class TVessel>
class BasicSwitchT : public BasicVCComponent<TVessel> {
  public:
    BasicSwitchT(TVessel* vessel, unsigned short positions, const std::string& name)
        : BasicVCComponent<TVessel>(vessel, name), labels_(positions), springs_(positions, false) {}
    ~BasicSwitchT() override = default;

    virtual void OnPositionUp();
    virtual void OnPositionDown();
    virtual void OnPositionChange(unsigned short) {}

    bool OnParseLine(const char* text) override;
    bool OnMouseEvent(int event, float u, float v) override;
    bool GetStateString(unsigned long size, char* buffer) const override;
    void DefineVCAnimations(UINT) override {}

    void SetLabel(unsigned short position, const std::string& label) { labels_.SetLabel(position, label); }
    //! Stores the position without moving anything; a position beyond the count is ignored.
    void SetInitialPosition(unsigned short position) {
        if (position < labels_.Count()) position_ = position;
    }
    void SetOrientation(bool horizontal) { horizontal_ = horizontal; }
    void SetSpringLoaded(bool value, unsigned short position);
    //! Every position but the centre ((n − 1) / 2) springs back.
    void SetSpringLoadedToCenter(bool value);
    void SetMeshGroup(UINT group) { meshGroup_ = group; }

    unsigned short GetPosition() const { return position_; }
    unsigned short CountPositions() const { return labels_.Count(); }
    bool IsSpringLoaded() const { return springLoaded_; }

  protected:
    PositionLabels labels_;
    std::vector<bool> springs_;
    bool springLoaded_ = false;
    bool horizontal_ = false;
    unsigned short position_ = 0;
    UINT meshGroup_ = 0;
};

//! A switch whose mesh group turns by 90° from the first to the last position.
template <class TVessel>
class StandardSwitchT : public BasicSwitchT<TVessel> {
  public:
    using BasicSwitchT<TVessel>::BasicSwitchT;
    ~StandardSwitchT() override = default;

    void Realize() override { this->OnPositionChange(this->position_); }
    void DefineVCAnimations(UINT vcMeshIndex) override;
    void OnPositionChange(unsigned short position) override {
        if (this->AnimationsDefined())
            this->SetAnimation(animation_, PositionState(position, this->CountPositions()));
    }
    virtual bool ConnectPort(short, discsignals::DiscreteBundle*, unsigned short) { return false; }

    UINT GetAnimation() const { return animation_; }

  private:
    std::unique_ptr<MGROUP_ROTATE> rotation_;
    UINT animation_ = 0;
};

//! A lever that must be pulled out (button held) before it moves, and is moved by dragging: every
//! 0.2 of the rectangle dragged moves it one position; dragging to within 0.01 of an edge lets go.
template <class TVessel>
class LockableLeverT : public BasicSwitchT<TVessel> {
  public:
    using BasicSwitchT<TVessel>::BasicSwitchT;
    ~LockableLeverT() override = default;

    void Realize() override { this->OnPositionChange(this->position_); }
    void DefineVCAnimations(UINT vcMeshIndex) override;
    bool OnMouseEvent(int event, float u, float v) override;
    void OnPositionChange(unsigned short position) override {
        if (this->AnimationsDefined()) {
            this->SetAnimation(rotationAnimation_, PositionState(position, this->CountPositions()));
        }
    }
    virtual bool ConnectPort(short, discsignals::DiscreteBundle*, unsigned short) { return false; }
    virtual void OnPull() {
        if (this->AnimationsDefined()) this->SetAnimation(pullAnimation_, 1.0);
    }
    virtual void OnRelease() {
        if (this->AnimationsDefined()) this->SetAnimation(pullAnimation_, 0.0);
    }

    void SetPullDirection(const VECTOR3& direction) {
        pullDirection_ = direction;
        hasPullDirection_ = true;
    }
    bool IsPulled() const { return pulled_; }
    UINT GetRotationAnimation() const { return rotationAnimation_; }
    UINT GetPullAnimation() const { return pullAnimation_; }

    //! [fraction of the rectangle] drag that moves the lever one position.
    static constexpr double kDragStep = 0.2;
    //! [m] how far the lever comes out when pulled, along the pull direction.
    static constexpr double kPullTravel = 0.005;

  private:
    VECTOR3 pullDirection_;
    bool hasPullDirection_ = false;
    bool pulled_ = false;
    double dragStart_ = 0.0;
    //! The rotation moves this point, not a mesh group; the pulled mesh group follows it as a child.
    VECTOR3 pivotPoint_;
    std::unique_ptr<MGROUP_ROTATE> rotation_;
    std::unique_ptr<MGROUP_TRANSLATE> pull_;
    UINT rotationAnimation_ = 0;
    UINT pullAnimation_ = 0;
};

//! A two-position control (starting at 0) whose output 1 is set in one position (1 by default)
//! and reset in the other.
template <class Control>
class SingleOutputControl : public Control {
  public:
    SingleOutputControl(typename Control::Vessel* vessel, const std::string& name)
        : Control(vessel, 2, name) {}

    void OnPositionChange(unsigned short position) override {
        Control::OnPositionChange(position);
        output_.Apply(position);
    }
    bool ConnectPort(short port, discsignals::DiscreteBundle* bundle, unsigned short line) override {
        return output_.Connect(port, bundle, line);
    }
    void SetOutputPosition(unsigned short position) { output_.SetOutputPosition(position); }

  private:
    SingleOutput output_;
};

//! A three-position control (starting at the centre) whose outputs 1 and 2 are set in their own
//! positions (0 and 2 by default) and reset in the others.
template <class Control>
class DualOutputControl : public Control {
  public:
    DualOutputControl(typename Control::Vessel* vessel, const std::string& name) : Control(vessel, 3, name) {
        this->position_ = 1;
    }

    void OnPositionChange(unsigned short position) override {
        Control::OnPositionChange(position);
        outputs_.Apply(position);
    }
    bool ConnectPort(short port, discsignals::DiscreteBundle* bundle, unsigned short line) override {
        return outputs_.Connect(port, bundle, line);
    }
    bool SetOutputPosition(unsigned short position, short output) {
        return outputs_.SetOutputPosition(position, output);
    }

  private:
    DualOutput outputs_;
};

template <class TVessel>
using StdSwitch2T = SingleOutputControl<StandardSwitchT<TVessel>>;
template <class TVessel>
using StdSwitch3T = DualOutputControl<StandardSwitchT<TVessel>>;
template <class TVessel>
using LockableLever2T = SingleOutputControl<LockableLeverT<TVessel>>;
template <class TVessel>
using LockableLever3T = DualOutputControl<LockableLeverT<TVessel>>;

//! A guard over a switch: each click flips it open or closed, and its clickable rectangle changes
//! with its position.
template <class TVessel>
class StandardSwitchCoverT : public BasicSwitchT<TVessel> {
  public:
    StandardSwitchCoverT(TVessel* vessel, const std::string& name) : BasicSwitchT<TVessel>(vessel, 2, name) {}

    void DefineVCAnimations(UINT vcMeshIndex) override;
    bool OnMouseEvent(int event, float u, float v) override;
    void OnPositionChange(unsigned short position) override;

    using BasicVCComponent<TVessel>::SetMouseRegion;
    //! The rectangle used while the cover is in position 0 or 1; other positions are ignored.
    void SetMouseRegion(unsigned short position, float xmin, float ymin, float xmax, float ymax);
    UINT GetAnimation() const { return animation_; }

  private:
    struct Region {
        float xmin = 0.0f, ymin = 0.0f, xmax = 0.0f, ymax = 0.0f;
    };
    Region regions_[2];
    std::unique_ptr<MGROUP_ROTATE> rotation_;
    UINT animation_ = 0;
};

// ---- BasicSwitchT ----

template <class TVessel>
void BasicSwitchT<TVessel>::OnPositionUp() {
    if (position_ + 1 < CountPositions()) {
        ++position_;
        OnPositionChange(position_);
    }
}

template <class TVessel>
void BasicSwitchT<TVessel>::OnPositionDown() {
    if (position_ > 0) {
        --position_;
        OnPositionChange(position_);
    }
}

template <class TVessel>
void BasicSwitchT<TVessel>::SetSpringLoaded(bool value, unsigned short position) {
    if (position >= springs_.size()) return;
    springs_[position] = value;
    if (value) springLoaded_ = true;
}

template <class TVessel>
void BasicSwitchT<TVessel>::SetSpringLoadedToCenter(bool value) {
    const unsigned short n = CountPositions();
    if (n == 0) return;
    const unsigned short centre = static_cast<unsigned short>((n - 1) / 2);
    for (unsigned short i = 0; i < n; ++i) SetSpringLoaded(value && i != centre, i);
}

template <class TVessel>
bool BasicSwitchT<TVessel>::OnMouseEvent(int event, float u, float v) {
    const bool down = (event & kMouseLeftDown) != 0;
    const bool up = !down && springLoaded_ && (event & kMouseLeftUp) != 0;
    if (!down && !up) return false;

    const float c = horizontal_ ? u : v;
    const bool springs = position_ < springs_.size() && springs_[position_];
    if (c > 0.6f) {
        if (down) {
            OnPositionDown();
        } else if (springs) {
            OnPositionUp();
            fw::WriteDebugLine("Moving %s up", this->GetIdentifier().c_str());
        }
        return true;
    }
    if (c < 0.4f) {
        if (down) {
            OnPositionUp();
        } else if (springs) {
            OnPositionDown();
            fw::WriteDebugLine("Moving %s down", this->GetIdentifier().c_str());
        }
        return true;
    }
    return false;
}

template <class TVessel>
bool BasicSwitchT<TVessel>::GetStateString(unsigned long size, char* buffer) const {
    // A spring-loaded switch always starts from its resting position.
    if (springLoaded_) return false;
    return labels_.StateText(position_, size, buffer);
}

template <class TVessel>
bool BasicSwitchT<TVessel>::OnParseLine(const char* text) {
    unsigned short position = 0;
    if (!labels_.ParseState(text, position)) return false;
    position_ = position;
    OnPositionChange(position_);
    return true;
}

// ---- StandardSwitchT ----

template <class TVessel>
void StandardSwitchT<TVessel>::DefineVCAnimations(UINT vcMeshIndex) {
    if (this->HasReference() && this->HasDirection() && !this->AnimationsDefined()) {
        fw::WriteLog(400, "STANDARD SWITCH[%s]:\tDefine VC Animations()",
                     this->GetQualifiedIdentifier().c_str());
        rotation_ = std::make_unique<MGROUP_ROTATE>(vcMeshIndex, &this->meshGroup_, 1, this->GetReference(),
                                                    this->GetDirection(), static_cast<float>(90.0 * RAD));
        animation_ = this->GetVessel()->CreateAnimation(this->initialAnimState_);
        this->GetVessel()->AddAnimationComponent(animation_, 0.0, 1.0, rotation_.get());
        this->MarkAnimationsDefined();
    }
    this->OnPositionChange(this->position_);
}

// ---- LockableLeverT ----

template <class TVessel>
void LockableLeverT<TVessel>::DefineVCAnimations(UINT vcMeshIndex) {
    if (this->HasReference() && this->HasDirection() && hasPullDirection_ && !this->AnimationsDefined()) {
        fw::WriteLog(400, "Lockable Lever[%s]:\tDefine VC Animations()",
                     this->GetQualifiedIdentifier().c_str());
        pivotPoint_ = this->GetReference();
        rotation_ = std::make_unique<MGROUP_ROTATE>(LOCALVERTEXLIST, MAKEGROUPARRAY(&pivotPoint_), 1,
                                                    this->GetReference(), this->GetDirection(),
                                                    static_cast<float>(90.0 * RAD));
        rotationAnimation_ = this->GetVessel()->CreateAnimation(this->initialAnimState_);
        ANIMATIONCOMPONENT_HANDLE parent =
            this->GetVessel()->AddAnimationComponent(rotationAnimation_, 0.0, 1.0, rotation_.get());
        pull_ = std::make_unique<MGROUP_TRANSLATE>(vcMeshIndex, &this->meshGroup_, 1,
                                                   pullDirection_ * kPullTravel);
        pullAnimation_ = this->GetVessel()->CreateAnimation(0.0);
        this->GetVessel()->AddAnimationComponent(pullAnimation_, 0.0, 1.0, pull_.get(), parent);
        this->MarkAnimationsDefined();
    }
    this->OnPositionChange(this->position_);
}

template <class TVessel>
bool LockableLeverT<TVessel>::OnMouseEvent(int event, float u, float v) {
    const double c = this->horizontal_ ? u : v;
    if ((event & kMouseLeftUp) != 0 && pulled_) {
        pulled_ = false;
        OnRelease();
        return true;
    }
    if ((event & kMouseLeftPressed) != 0 && pulled_) {
        if (c - dragStart_ > kDragStep) {
            this->OnPositionDown();
            dragStart_ = c;
        } else if (c - dragStart_ < -kDragStep) {
            this->OnPositionUp();
            dragStart_ = c;
        }
        // Dragged to the edge of the rectangle: the hand slips off the lever.
        if (c > 0.99 || c < 0.01) {
            pulled_ = false;
            OnRelease();
        }
        return true;
    }
    if ((event & kMouseLeftDown) != 0 && !pulled_) {
        pulled_ = true;
        dragStart_ = c;
        OnPull();
        return true;
    }
    return false;
}

// ---- StandardSwitchCoverT ----

template <class TVessel>
void StandardSwitchCoverT<TVessel>::SetMouseRegion(unsigned short position, float xmin, float ymin,
                                                   float xmax, float ymax) {
    if (position > 1) return;
    regions_[position] = Region{xmin, ymin, xmax, ymax};
}

template <class TVessel>
void StandardSwitchCoverT<TVessel>::DefineVCAnimations(UINT vcMeshIndex) {
    if (this->HasReference() && this->HasDirection() && !this->AnimationsDefined()) {
        rotation_ = std::make_unique<MGROUP_ROTATE>(vcMeshIndex, &this->meshGroup_, 1, this->GetReference(),
                                                    this->GetDirection(), static_cast<float>(90.0 * RAD));
        animation_ = this->GetVessel()->CreateAnimation(this->initialAnimState_);
        this->GetVessel()->AddAnimationComponent(animation_, 0.0, 1.0, rotation_.get());
        this->MarkAnimationsDefined();
    }
    OnPositionChange(this->position_);
}

template <class TVessel>
bool StandardSwitchCoverT<TVessel>::OnMouseEvent(int event, float, float) {
    if ((event & kMouseLeftDown) == 0) return false;
    this->position_ = this->position_ == 0 ? 1 : 0;
    OnPositionChange(this->position_);
    return true;
}

template <class TVessel>
void StandardSwitchCoverT<TVessel>::OnPositionChange(unsigned short position) {
    if (position > 1) return;
    if (this->AnimationsDefined()) this->SetAnimation(animation_, position);
    const Region& r = regions_[position];
    BasicVCComponent<TVessel>::SetMouseRegion(r.xmin, r.ymin, r.xmax, r.ymax);
}

}  // namespace vc
