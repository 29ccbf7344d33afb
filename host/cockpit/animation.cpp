/*
 * Keeps a vessel's animation states and moves the point lists that depend on them. Components hang
 * below animations and, optionally, below parent components; components_ owns them, while all
 * other links are plain pointers that erase must undo. A state change stores the value, then
 * rebuilds each affected list from its modelled points, running it through each component and that
 * component's ancestors. Grouping by list is put off: adding or erasing a point component clears
 * grouped_, and the next application regroups.
 */
#include "cockpit/animation.h"

#include <algorithm>
#include <cmath>

namespace orvex::host::cockpit {

unsigned long long AnimationSet::Changes::next() {
    static unsigned long long last = 0;
    return ++last;
}

UINT AnimationSet::create(double initialState) {
    changes_.bump();
    const UINT id = nextId_++;
    Animation& a = animations_[id];
    a = Animation{initialState, {}};
    // The pointer stays valid because map entries do not move when others come or go. One slot is
    // pushed per id and none is ever dropped, even by clear, so an id is also its index here.
    byId_.push_back({&a, initialState});
    return id;
}

ANIMATIONCOMPONENT_HANDLE AnimationSet::addComponent(UINT anim, double s0, double s1,
                                                     MGROUP_TRANSFORM* transform,
                                                     ANIMATIONCOMPONENT_HANDLE parent, const char*& error) {
    Animation* animation = lookup(anim);
    if (animation == nullptr) {
        error = "unknown animation";
        return nullptr;
    }
    if (transform == nullptr) {
        error = "no transform";
        return nullptr;
    }
    if (parent != nullptr && !isComponent(parent)) {
        error = "unknown parent component";
        return nullptr;
    }
    auto c = std::make_unique<OrvexAnimationComponent>();
    c->animation = anim;
    // Reversed limits are swapped and both are held to 0..1: (0.8, 0.2) becomes 0.2..0.8, and the
    // motion still runs forward with rising state.
    c->s0 = std::clamp(std::min(s0, s1), 0.0, 1.0);
    c->s1 = std::clamp(std::max(s0, s1), 0.0, 1.0);
    c->transform = transform;
    c->parent = parent;
    c->order = nextOrder_++;
    // For LOCALVERTEXLIST, grp is really an array of ngrp VECTOR3 points, not group numbers. Their
    // present values are saved as the modelled ones; the points themselves do not move until the
    // next application.
    if (transform->mesh == LOCALVERTEXLIST && transform->grp != nullptr) {
        c->points = transform->grp;
        const auto* points = reinterpret_cast<const VECTOR3*>(transform->grp);
        c->modelled.assign(points, points + transform->ngrp);
        grouped_ = false;
    }
    if (parent) parent->children.push_back(c.get());
    animation->components.push_back(c.get());
    components_.push_back(std::move(c));
    return components_.back().get();
}

// Compares addresses only and never reads through c, so a handle already removed can be tested.
bool AnimationSet::isComponent(const void* c) const {
    return std::any_of(components_.begin(), components_.end(), [c](const auto& p) { return p.get() == c; });
}

// Children go first, each taking itself off c->children, which ends the loop. They may belong to
// other animations, so each is unlinked from the list of its own.
void AnimationSet::erase(OrvexAnimationComponent* c) {
    while (!c->children.empty()) erase(c->children.back());
    if (c->parent) {
        auto& sib = c->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), c), sib.end());
    }
    if (Animation* a = lookup(c->animation)) {
        auto& list = a->components;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
    }
    if (c->points) grouped_ = false;
    // Destroys c, so all unlinking that reads its fields has to come before.
    components_.erase(
        std::remove_if(components_.begin(), components_.end(), [c](const auto& p) { return p.get() == c; }),
        components_.end());
}

bool AnimationSet::removeComponent(UINT anim, ANIMATIONCOMPONENT_HANDLE component) {
    if (!isComponent(component) || component->animation != anim) return false;
    erase(component);
    return true;
}

bool AnimationSet::set(UINT anim, double state) {
    if (lookup(anim) == nullptr) return false;
    // Only a new value is a change: what a module compares with stays the same otherwise. NaN is
    // never equal, so it counts as one.
    if (!(byId_[anim].state == state)) changes_.bump();
    byId_[anim].state = state;
    // Runs even when the state is unchanged, since the module may have altered a transform record
    // in the meantime.
    applyPointLists(anim);
    return true;
}

bool AnimationSet::remove(UINT anim) {
    auto it = animations_.find(anim);
    if (it == animations_.end()) return false;
    changes_.bump();
    // Back to the modelled points before the components go.
    byId_[anim].state = it->second.initial;
    applyPointLists();
    while (!it->second.components.empty()) erase(it->second.components.back());
    // Only now may the slot be cleared: erase finds the component list through it, and without it
    // the loop above would never shrink that list.
    byId_[anim].animation = nullptr;
    animations_.erase(it);
    return true;
}

void AnimationSet::clear() {
    changes_.bump();
    for (auto& [id, a] : animations_) byId_[id].state = a.initial;
    applyPointLists();
    components_.clear();
    animations_.clear();
    for (Slot& s : byId_) s.animation = nullptr;
    pointLists_.clear();
    // With no components left, the empty list is already a complete grouping.
    grouped_ = true;
}

bool AnimationSet::exists(UINT anim) const {
    return lookup(anim) != nullptr;
}

const AnimationSet::Animation* AnimationSet::find(UINT anim) const {
    return lookup(anim);
}

double AnimationSet::fraction(const OrvexAnimationComponent& c, double state) const {
    // An empty range acts as a step: with s0 = s1 = 0.5 the fraction is 0 below 0.5 and 1 from
    // there on.
    if (c.s1 <= c.s0) return state >= c.s1 ? 1.0 : 0.0;
    return std::clamp((state - c.s0) / (c.s1 - c.s0), 0.0, 1.0);
}

// Works out the motion from the initial state to the current one, not from state 0. A 360 degree
// rotation over 0..1 that starts at 0.5 and now stands at 0.25 turns by -90 degrees.
AnimationSet::Motion AnimationSet::motionOf(const OrvexAnimationComponent& c) const {
    Motion m;
    const Animation* a = lookup(c.animation);
    if (a == nullptr) return m;
    const double f = fraction(c, byId_[c.animation].state);
    const double f0 = fraction(c, a->initial);
    if (f == f0) return m;
    switch (c.transform->Type()) {
        case MGROUP_TRANSFORM::ROTATE: {
            const auto* r = static_cast<const MGROUP_ROTATE*>(c.transform);
            const VECTOR3 k = unit(r->axis);
            if (length(k) == 0.0) return m;
            const double ang = static_cast<double>(r->angle) * (f - f0);
            m.kind = Motion::Kind::Rotate;
            m.ref = r->ref;
            m.axis = k;
            m.cs = std::cos(ang);
            m.sn = std::sin(ang);
            return m;
        }
        case MGROUP_TRANSFORM::TRANSLATE: {
            const auto* t = static_cast<const MGROUP_TRANSLATE*>(c.transform);
            m.kind = Motion::Kind::Translate;
            m.shift = t->shift * (f - f0);
            return m;
        }
        case MGROUP_TRANSFORM::SCALE: {
            const auto* s = static_cast<const MGROUP_SCALE*>(c.transform);
            m.kind = Motion::Kind::Scale;
            m.ref = s->ref;
            for (int i = 0; i < 3; ++i) {
                // The scale runs from 1 at fraction 0 to its full value at 1, and the ratio undoes
                // what the initial state already holds. Scale 3 with f0 = 1 and f = 0.5 gives 2 /
                // 3. If the initial scale is 0 there is no ratio, and that axis stays as it is.
                const double at = 1.0 + (s->scale[i] - 1.0) * f;
                const double at0 = 1.0 + (s->scale[i] - 1.0) * f0;
                m.scaled[i] = at0 != 0.0;
                if (m.scaled[i]) m.ratio[i] = at / at0;
            }
            return m;
        }
        default:
            return m;
    }
}

VECTOR3 AnimationSet::move(const Motion& m, const VECTOR3& p) {
    switch (m.kind) {
        case Motion::Kind::Rotate: {
            const VECTOR3& k = m.axis;
            const VECTOR3 v = p - m.ref;
            // A quarter turn about +y (cs = 0, sn = 1) takes v = (0, 0, 1) to k x v = (1, 0, 0).
            return m.ref + v * m.cs + crossp(k, v) * m.sn + k * (dotp(k, v) * (1.0 - m.cs));
        }
        case Motion::Kind::Translate:
            return p + m.shift;
        case Motion::Kind::Scale: {
            VECTOR3 out = p;
            for (int i = 0; i < 3; ++i)
                if (m.scaled[i]) out[i] = m.ref[i] + (p[i] - m.ref[i]) * m.ratio[i];
            return out;
        }
        default:
            return p;
    }
}

VECTOR3 AnimationSet::transformPoint(const OrvexAnimationComponent* component,
                                     const VECTOR3& modelled) const {
    VECTOR3 p = modelled;
    // Motions are worked out afresh rather than read from the components' cached ones, so the
    // result fits the current states. A null component returns the point unchanged.
    for (const OrvexAnimationComponent* c = component; c != nullptr; c = c->parent) p = move(motionOf(*c), p);
    return p;
}

void AnimationSet::regroup() {
    pointLists_.clear();
    for (const auto& c : components_) {
        if (!c->points) continue;
        auto list = std::find_if(pointLists_.begin(), pointLists_.end(),
                                 [&](const PointList& l) { return l.points == c->points; });
        if (list == pointLists_.end())
            list = pointLists_.insert(pointLists_.end(), PointList{c->points, {}, {}});
        list->components.push_back(c.get());
        // Ancestors' animations count as movers too: a point below a tilt component whose parent
        // is a pan component must be redone when either state is set.
        for (const OrvexAnimationComponent* a = c.get(); a != nullptr; a = a->parent)
            if (std::find(list->movers.begin(), list->movers.end(), a->animation) == list->movers.end())
                list->movers.push_back(a->animation);
    }
    // std::less orders pointers into unrelated arrays consistently, which a plain < does not
    // promise.
    std::sort(pointLists_.begin(), pointLists_.end(), [](const PointList& a, const PointList& b) {
        return std::less<const UINT*>()(a.points, b.points);
    });
    grouped_ = true;
}

void AnimationSet::applyPointLists(std::optional<UINT> only) {
    if (!grouped_) regroup();
    // Makes every cached motion stale at once. Components start at epoch 0 and the first
    // application is 1, so a new one is always worked out.
    ++epoch_;
    for (PointList& list : pointLists_) {
        if (only && std::find(list.movers.begin(), list.movers.end(), *only) == list.movers.end()) continue;
        // Every point moves on its own, so the list is worked on where it lies: from the modelled
        // points, through each component that shares it, in creation order.
        const OrvexAnimationComponent& first = *list.components.front();
        // The module may have changed ngrp since the component was added; the smaller count stays
        // within both the saved points and the current list.
        const std::size_t n = std::min<std::size_t>(first.modelled.size(), first.transform->ngrp);
        auto* out = reinterpret_cast<VECTOR3*>(list.points);
        // Starting from the modelled points each time keeps rounding from building up. Only the
        // first component's copy is used; later ones sharing the list continue from its result.
        std::copy(first.modelled.begin(), first.modelled.begin() + static_cast<std::ptrdiff_t>(n), out);
        for (OrvexAnimationComponent* c : list.components) {
            for (OrvexAnimationComponent* a = c; a != nullptr; a = a->parent) {
                // A parent shared by several components is worked out once per application.
                if (a->motionEpoch == epoch_) continue;
                a->motion = motionOf(*a);
                a->motionEpoch = epoch_;
            }
            for (std::size_t i = 0; i < n; ++i)
                for (const OrvexAnimationComponent* a = c; a != nullptr; a = a->parent)
                    out[i] = move(a->motion, out[i]);
        }
    }
}

}  // namespace orvex::host::cockpit
