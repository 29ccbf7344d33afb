// Panel lights, push buttons and push buttons with a built-in light.
//
// Lights keep only what they last drew: a change of their inputs asks the host for a redraw, and
// the redraw copies the lit or unlit image from their source surface to the redraw surface.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "discsignals/DiscPorts.h"
#include "vc/BasicVCComponent.h"

namespace vc {

template <class TVessel>
class BasicLightT : public BasicVCComponent<TVessel> {
  public:
    using BasicVCComponent<TVessel>::BasicVCComponent;
    ~BasicLightT() override = default;

    virtual bool ConnectLight(short, discsignals::DiscreteBundle*, unsigned short) { return false; }
    //! [pixels] where the image goes on the redraw surface.
    void SetBase(unsigned short x, unsigned short y) {
        baseX_ = x;
        baseY_ = y;
    }

  protected:
    unsigned short baseX_ = 0, baseY_ = 0;
};

//! A light lit while either of its inputs is set (the second is the lamp-test input).
template <class TVessel>
class StandardLightT : public BasicLightT<TVessel> {
  public:
    using BasicLightT<TVessel>::BasicLightT;
    ~StandardLightT() override = default;

    // Final: its panel steps it only when its lines change (StepLines).
    void OnPostStep(double, double, double) final { Poll(); }
    bool StepLines(ISubsystem::Hook hook,
                   const float* (&lines)[BasicVCComponent<TVessel>::kStepLines]) const final {
        if (hook != ISubsystem::HOOK_POST_STEP) return false;
        lines[0] = inputs_[0].LineAddress();
        lines[1] = inputs_[1].LineAddress();
        return true;
    }
    //! Reads the inputs and asks for a redraw when the lit state differs from the drawn one.
    void Poll() {
        current_ = inputs_[0].IsSet() || inputs_[1].IsSet();
        if (current_ != drawn_) AskRedraw();
    }
    bool OnVCRedrawEvent(int, int, SURFHANDLE surf) override {
        if (source_ == nullptr || surf == nullptr) return false;
        const int x = current_ ? litX_ : unlitX_, y = current_ ? litY_ : unlitY_;
        oapiBlt(surf, source_, this->baseX_, this->baseY_, x, y, width_, height_);
        return true;
    }
    //! Index 1 connects the second input, any other index the first.
    bool ConnectLight(short index, discsignals::DiscreteBundle* bundle, unsigned short line) override {
        return inputs_[index == 1 ? 1 : 0].Connect(bundle, line);
    }

    //! A null surface draws nothing.
    void SetSourceImage(SURFHANDLE surface) { source_ = surface; }
    void SetSourceCoords(bool lit, unsigned short x, unsigned short y) {
        (lit ? litX_ : unlitX_) = x;
        (lit ? litY_ : unlitY_) = y;
    }
    void SetDimensions(unsigned short width, unsigned short height) {
        width_ = width;
        height_ = height;
    }
    bool IsLit() const { return current_; }

  protected:
    discsignals::DiscInPort inputs_[2];

  private:
    // Out of line: every light runs the step every frame, and a change is rare.
    [[gnu::noinline]] void AskRedraw() {
        this->TriggerRedraw();
        drawn_ = current_;
    }

    SURFHANDLE source_ = nullptr;
    unsigned short litX_ = 0, litY_ = 0, unlitX_ = 0, unlitY_ = 0;
    unsigned short width_ = 1, height_ = 1;
    bool current_ = false;
    bool drawn_ = false;
};

//! Drives its output line while pressed; the press animation moves its mesh group along the
//! component's direction (the direction's length is the travel).
template <class TVessel>
class PushButtonT : public BasicVCComponent<TVessel> {
  public:
    static constexpr UINT kNoMeshGroup = 0xFFFF;

    using BasicVCComponent<TVessel>::BasicVCComponent;
    ~PushButtonT() override = default;

    virtual void OnPress() {
        if (this->AnimationsDefined()) this->SetAnimation(animation_, 1.0);
        output.SetLine();
    }
    virtual void OnRelease() {
        if (this->AnimationsDefined()) this->SetAnimation(animation_, 0.0);
        output.ResetLine();
    }
    //! Down or held presses (again on every held event), up releases.
    bool OnMouseEvent(int event, float, float) override {
        if ((event & (kMouseLeftDown | kMouseLeftPressed)) != 0) {
            OnPress();
            return true;
        }
        if ((event & kMouseLeftUp) != 0) {
            OnRelease();
            return true;
        }
        return false;
    }
    //! Only a button with a direction and a mesh group gets a press animation.
    void DefineVCAnimations(UINT vcMeshIndex) override {
        if (!this->HasDirection() || meshGroup_ == kNoMeshGroup || this->AnimationsDefined()) return;
        fw::WriteLog(400, "PUSH BUTTON[%s]:\tDefine VC Animations()", this->GetQualifiedIdentifier().c_str());
        animation_ = this->GetVessel()->CreateAnimation(this->initialAnimState_);
        translation_ = std::make_unique<MGROUP_TRANSLATE>(vcMeshIndex, &meshGroup_, 1, this->GetDirection());
        this->GetVessel()->AddAnimationComponent(animation_, 0.0, 1.0, translation_.get());
        this->MarkAnimationsDefined();
    }

    void SetMeshGroup(UINT group) { meshGroup_ = group; }
    UINT GetAnimation() const { return animation_; }

    //! The panel connects it directly.
    discsignals::DiscOutPort output;

  private:
    UINT meshGroup_ = kNoMeshGroup;
    std::unique_ptr<MGROUP_TRANSLATE> translation_;
    UINT animation_ = 0;
};

//! A push button with a light on its own line: a press latches the line (or clears it with
//! AllowReset when it is set), and the light shows the line. With the save flag it saves "1" or
//! "0" and re-applies it at Realize.
template <class TVessel>
class PushButtonIndicatorT : public StandardLightT<TVessel> {
  public:
    PushButtonIndicatorT(TVessel* vessel, const std::string& name, bool saveState = false)
        : StandardLightT<TVessel>(vessel, name), saveState_(saveState) {}
    ~PushButtonIndicatorT() override = default;

    virtual void OnPress() {
        if (allowReset_ && this->inputs_[0].IsSet()) {
            output_.ResetLine();
        } else {
            output_.SetLine();
        }
    }
    virtual void OnRelease() {}

    void Realize() override {
        if (!saveState_) return;
        if (savedValue_) {
            output_.SetLine();
        } else {
            output_.ResetLine();
        }
    }
    bool OnParseLine(const char* text) override {
        if (!saveState_) return false;
        savedValue_ = text != nullptr && std::strtol(text, nullptr, 10) != 0;
        return true;
    }
    bool GetStateString(unsigned long size, char* buffer) const override {
        if (!saveState_ || size < 2) return false;
        buffer[0] = this->inputs_[0].IsSet() ? '1' : '0';
        buffer[1] = '\0';
        return true;
    }
    bool OnMouseEvent(int event, float, float) override {
        if ((event & kMouseLeftDown) != 0) {
            OnPress();
            return true;
        }
        if ((event & kMouseLeftUp) != 0) {
            OnRelease();
            return true;
        }
        return false;
    }

    //! The first light input, the output and the second light input on one line.
    void ConnectAll(discsignals::DiscreteBundle* bundle, unsigned short line) {
        this->inputs_[0].Connect(bundle, line);
        output_.Connect(bundle, line);
        this->inputs_[1].Connect(bundle, line);
    }
    void AllowReset(bool allow) { allowReset_ = allow; }

  private:
    discsignals::DiscOutPort output_;
    const bool saveState_;
    bool savedValue_ = false;
    bool allowReset_ = false;
};

}  // namespace vc
