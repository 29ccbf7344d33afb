// One per-frame hook broadcast over a list of parts (subsystems, cockpit components) that leaves
// out, from the frame after, every part whose hook turned out to be the base's empty one
// (ISubsystem::IdleHook): most parts take one or two of the hooks, and a virtual call per part,
// hook and frame to do nothing is most of what a broadcast costs.
//
// The parts that stay are called in list order, as the full list would call them. The list is
// built at the first broadcast after Reset (the owner resets it whenever its list of parts
// changes) and only shrinks after that, so a steady frame allocates nothing.
#pragma once

#include <vector>

#include "subsystems/ISubsystem.h"

namespace fw {

template <class T>
class HookList {
  public:
    void Reset() { built_ = false; }

    //! call(part) for every part of parts (a range of owning pointers) whose hook may do something.
    template <class Parts, class Call>
    void Run(const Parts& parts, ISubsystem::Hook hook, Call&& call) {
        // A part marked idle before the list was built is left out after the first broadcast too.
        bool sweep = !built_;
        if (!built_) {
            active_.clear();
            for (const auto& part : parts) active_.push_back(part.get());
            built_ = true;
        }
        // Asking each part after its call would cost more than the call of most parts.
        const unsigned long marks = ISubsystem::IdleMarks();
        for (T* part : active_) call(*part);
        sweep = sweep || ISubsystem::IdleMarks() != marks;
        if (sweep) std::erase_if(active_, [hook](const T* part) { return part->IdleHook(hook); });
    }

  private:
    std::vector<T*> active_;
    bool built_ = false;
};

}  // namespace fw
