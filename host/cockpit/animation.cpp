#include "cockpit/animation.h"

#include <algorithm>
#include <cmath>

namespace orvex::host::cockpit {

UINT AnimationSet::create(double initialState) {
    const UINT id = nextId_++;
    animations_[id] = Animation{initialState, initialState, {}};
    return id;
}

ANIMATIONCOMPONENT_HANDLE AnimationSet::addComponent(UINT anim, double s0, double s1,
                                                     MGROUP_TRANSFORM* transform,
                                                     ANIMATIONCOMPONENT_HANDLE parent, const char*& error) {
    auto it = animations_.find(anim);
    if (it == animations_.end()) {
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
    c->s0 = std::clamp(std::min(s0, s1), 0.0, 1.0);
    c->s1 = std::clamp(std::max(s0, s1), 0.0, 1.0);
    c->transform = transform;
    c->parent = parent;
    c->order = nextOrder_++;
    if (transform->mesh == LOCALVERTEXLIST && transform->grp != nullptr) {
        const auto* points = reinterpret_cast<const VECTOR3*>(transform->grp);
        c->modelled.assign(points, points + transform->ngrp);
    }
    if (parent) parent->children.push_back(c.get());
    it->second.components.push_back(c.get());
    components_.push_back(std::move(c));
    return components_.back().get();
}

bool AnimationSet::isComponent(const void* c) const {
    return std::any_of(components_.begin(), components_.end(), [c](const auto& p) { return p.get() == c; });
}

void AnimationSet::erase(OrvexAnimationComponent* c) {
    while (!c->children.empty()) erase(c->children.back());
    if (c->parent) {
        auto& sib = c->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), c), sib.end());
    }
    auto a = animations_.find(c->animation);
    if (a != animations_.end()) {
        auto& list = a->second.components;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
    }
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
    auto it = animations_.find(anim);
    if (it == animations_.end()) return false;
    it->second.state = state;
    applyPointLists(anim);
    return true;
}

double AnimationSet::get(UINT anim) const {
    auto it = animations_.find(anim);
    return it == animations_.end() ? -1.0 : it->second.state;
}

bool AnimationSet::remove(UINT anim) {
    auto it = animations_.find(anim);
    if (it == animations_.end()) return false;
    // Back to the modelled points before the components go.
    it->second.state = it->second.initial;
    applyPointLists();
    while (!it->second.components.empty()) erase(it->second.components.back());
    animations_.erase(it);
    return true;
}

void AnimationSet::clear() {
    for (auto& [id, a] : animations_) a.state = a.initial;
    applyPointLists();
    components_.clear();
    animations_.clear();
}

bool AnimationSet::exists(UINT anim) const {
    return animations_.count(anim) != 0;
}

const AnimationSet::Animation* AnimationSet::find(UINT anim) const {
    auto it = animations_.find(anim);
    return it == animations_.end() ? nullptr : &it->second;
}

double AnimationSet::fraction(const OrvexAnimationComponent& c, double state) const {
    if (c.s1 <= c.s0) return state >= c.s1 ? 1.0 : 0.0;
    return std::clamp((state - c.s0) / (c.s1 - c.s0), 0.0, 1.0);
}

VECTOR3 AnimationSet::applyOne(const OrvexAnimationComponent& c, const VECTOR3& p) const {
    auto a = animations_.find(c.animation);
    if (a == animations_.end()) return p;
    const double f = fraction(c, a->second.state);
    const double f0 = fraction(c, a->second.initial);
    if (f == f0) return p;
    switch (c.transform->Type()) {
        case MGROUP_TRANSFORM::ROTATE: {
            const auto* r = static_cast<const MGROUP_ROTATE*>(c.transform);
            const VECTOR3 k = unit(r->axis);
            if (length(k) == 0.0) return p;
            const double ang = static_cast<double>(r->angle) * (f - f0);
            const VECTOR3 v = p - r->ref;
            const double cs = std::cos(ang), sn = std::sin(ang);
            return r->ref + v * cs + crossp(k, v) * sn + k * (dotp(k, v) * (1.0 - cs));
        }
        case MGROUP_TRANSFORM::TRANSLATE: {
            const auto* t = static_cast<const MGROUP_TRANSLATE*>(c.transform);
            return p + t->shift * (f - f0);
        }
        case MGROUP_TRANSFORM::SCALE: {
            const auto* s = static_cast<const MGROUP_SCALE*>(c.transform);
            VECTOR3 out = p;
            for (int i = 0; i < 3; ++i) {
                const double at = 1.0 + (s->scale[i] - 1.0) * f;
                const double at0 = 1.0 + (s->scale[i] - 1.0) * f0;
                if (at0 != 0.0) out[i] = s->ref[i] + (p[i] - s->ref[i]) * (at / at0);
            }
            return out;
        }
        default:
            return p;
    }
}

VECTOR3 AnimationSet::transformPoint(const OrvexAnimationComponent* component,
                                     const VECTOR3& modelled) const {
    VECTOR3 p = modelled;
    for (const OrvexAnimationComponent* c = component; c != nullptr; c = c->parent) p = applyOne(*c, p);
    return p;
}

bool AnimationSet::movedBy(const OrvexAnimationComponent& c, UINT anim) const {
    for (const OrvexAnimationComponent* p = &c; p != nullptr; p = p->parent)
        if (p->animation == anim) return true;
    return false;
}

void AnimationSet::applyPointLists(std::optional<UINT> only) {
    // Components that share one point list move it one after the other, in creation order.
    std::map<const UINT*, std::vector<const OrvexAnimationComponent*>> lists;
    for (const auto& c : components_)
        if (c->transform->mesh == LOCALVERTEXLIST && c->transform->grp != nullptr)
            lists[c->transform->grp].push_back(c.get());
    for (auto& [grp, comps] : lists) {
        if (only &&
            std::none_of(comps.begin(), comps.end(), [&](const auto* c) { return movedBy(*c, *only); }))
            continue;
        std::vector<VECTOR3> pts = comps.front()->modelled;
        for (const auto* c : comps)
            for (auto& p : pts) p = transformPoint(c, p);
        auto* out = reinterpret_cast<VECTOR3*>(const_cast<UINT*>(grp));
        const std::size_t n = std::min<std::size_t>(pts.size(), comps.front()->transform->ngrp);
        std::copy(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(n), out);
    }
}

}  // namespace orvex::host::cockpit
