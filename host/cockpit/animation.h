// Animations of one vessel: states, components with parents and state ranges, and the
// transforms they apply to the point lists modules hand over.
//
// A component moves its points by its own transform, then by its parent's, its
// grandparent's and so on, each by the part of its range between its animation's initial
// state (where the mesh is as modelled) and the current one. The transform records are
// read at every application, so a module may move a rotation's centre at any time; the point
// list a component moves is the one its transform named when the component was added.
// Rotations follow v cos a + (k x v) sin a + k (k.v)(1 - cos a) with k the unit axis.
//
// Setting a state allocates nothing: the components are grouped by point list when one comes or
// goes, not at every application.
#pragma once

#include <orvex/cockpit.h>
#include <orvex/types.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

struct OrvexAnimationComponent {
    UINT animation = 0;
    double s0 = 0, s1 = 1;
    MGROUP_TRANSFORM* transform = nullptr;  //!< owned by the module
    OrvexAnimationComponent* parent = nullptr;
    std::vector<OrvexAnimationComponent*> children;
    std::vector<VECTOR3> modelled;  //!< a point list as it was when the component was added
    UINT* points = nullptr;         //!< that point list (LOCALVERTEXLIST), or null for mesh groups
    unsigned order = 0;             //!< creation order

    //! What the component does to a point at the current states, worked out once per application.
    struct Motion {
        enum class Kind { None, Rotate, Translate, Scale } kind = Kind::None;
        VECTOR3 ref, axis, shift;  //!< rotation or scale centre; unit rotation axis; translation
        double cs = 1, sn = 0;     //!< cos and sin of the rotation angle
        double ratio[3] = {1, 1, 1};
        bool scaled[3] = {};  //!< per axis: the scale at the initial state is not 0
    } motion;
    unsigned long motionEpoch = 0;  //!< the application motion was worked out for
};

namespace orvex::host::cockpit {

class AnimationSet {
  public:
    AnimationSet() = default;
    // The id index points into the map's entries, which a copy would not carry over.
    AnimationSet(const AnimationSet&) = delete;
    AnimationSet& operator=(const AnimationSet&) = delete;
    AnimationSet(AnimationSet&&) = default;
    AnimationSet& operator=(AnimationSet&&) = default;

    struct Animation {
        double initial = 0;
        std::vector<OrvexAnimationComponent*> components;
    };

    //! A new animation at its initial state; ids count from 0 and are not reused.
    UINT create(double initialState);
    //! Null (with the reason in error) for an unknown animation or parent, or a null transform.
    ANIMATIONCOMPONENT_HANDLE addComponent(UINT anim, double s0, double s1, MGROUP_TRANSFORM* transform,
                                           ANIMATIONCOMPONENT_HANDLE parent, const char*& error);
    //! Removes a component and, with it, its children; false for an unknown one.
    bool removeComponent(UINT anim, ANIMATIONCOMPONENT_HANDLE component);
    //! Sets the state and moves every point list; false for an unknown animation.
    bool set(UINT anim, double state);
    //! State of an animation; -1 for an unknown one. Inline: modules read the states many times a frame.
    double get(UINT anim) const {
        const Slot* s = slot(anim);
        return s == nullptr ? -1.0 : s->state;
    }
    bool remove(UINT anim);
    void clear();
    //! A value that differs from every earlier one of this set (and of every other set) once a state
    //! changed or an animation came or went, so a module may keep it and know its states still stand.
    unsigned long long changes() const { return changes_.value; }
    bool exists(UINT anim) const;
    const Animation* find(UINT anim) const;
    std::size_t count() const { return animations_.size(); }
    bool isComponent(const void* c) const;

    //! Where a point of the component's groups (vessel frame, as modelled) is at the current states.
    VECTOR3 transformPoint(const OrvexAnimationComponent* component, const VECTOR3& modelled) const;
    //! Recomputes the point lists an animation moves (every list without one) from their modelled points.
    void applyPointLists(std::optional<UINT> only = std::nullopt);

  private:
    using Motion = OrvexAnimationComponent::Motion;
    //! The components that move one point list, one after the other in creation order, and the
    //! animations that move any of them (their own or an ancestor's).
    struct PointList {
        UINT* points = nullptr;
        std::vector<OrvexAnimationComponent*> components;
        std::vector<UINT> movers;
    };

    //! An id's entry in animations_ (null once removed) and its state, side by side in one array, as
    //! the states are read and set many times a frame.
    struct Slot {
        Animation* animation = nullptr;
        double state = 0;
    };
    //! The animation of an id, or null for an unknown or removed one.
    Animation* lookup(UINT anim) const { return anim < byId_.size() ? byId_[anim].animation : nullptr; }
    //! The slot of a known animation, or null.
    const Slot* slot(UINT anim) const {
        return anim < byId_.size() && byId_[anim].animation != nullptr ? &byId_[anim] : nullptr;
    }
    double fraction(const OrvexAnimationComponent& c, double state) const;
    Motion motionOf(const OrvexAnimationComponent& c) const;
    static VECTOR3 move(const Motion& m, const VECTOR3& p);
    void erase(OrvexAnimationComponent* c);
    void regroup();

    //! Taken from one count for all sets: a set made later, or the one a set was moved from, never
    //! shows a value a module kept from another.
    struct Changes {
        unsigned long long value = next();
        Changes() = default;
        Changes(Changes&& o) noexcept : value(o.value) { o.value = next(); }
        Changes& operator=(Changes&& o) noexcept {
            value = o.value;
            o.value = next();
            return *this;
        }
        void bump() { value = next(); }
        static unsigned long long next();
    };

    std::map<UINT, Animation> animations_;
    //! Every id made so far (slot()): its entry in animations_ and its state.
    std::vector<Slot> byId_;
    std::vector<std::unique_ptr<OrvexAnimationComponent>> components_;  //!< creation order
    std::vector<PointList> pointLists_;                                 //!< in the order of their addresses
    bool grouped_ = true;      //!< pointLists_ holds every component's list
    unsigned long epoch_ = 0;  //!< counts the applications
    UINT nextId_ = 0;
    unsigned nextOrder_ = 0;
    Changes changes_;
};

}  // namespace orvex::host::cockpit
