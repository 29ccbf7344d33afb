// The valve models of a main engine: a rate-limited valve that travels towards its target at a
// fixed rate, and an open/closed solenoid valve built on one.
//
// Positions are fractions of full travel: 0 closed, 1 fully open. Neither valve has scenario keys of
// its own; the engine saves and restores their positions and states.
#pragma once

#include <math/SameBits.h>

namespace mps {

class RateLimitedValve {
  public:
    //! rate_pct_s: [%/s] of full travel.
    RateLimitedValve(double initialPosition, double rate_pct_s);

    double GetPosition() const { return position_; }
    double GetTarget() const { return target_; }
    //! Refuses (false, target kept) a target outside 0..1.
    bool SetTarget(double target);
    //! Targets the closed position; always true.
    bool Close();
    //! Position and target at once, unchecked: restores a saved position.
    void Set(double position);
    //! Moves by the rate over dt towards the target; a step that would pass the target stops on it.
    void Step(double dt);
    //! Counts the steps and restores that moved the valve: readers of the position compare it to
    //! learn whether the position may have changed since they last looked.
    unsigned GetMoves() const { return moves_; }
    //! Counts the changes of the target (new targets, closes and restores), as GetMoves the moves.
    unsigned GetTargetChanges() const { return targetChanges_; }

  private:
    double position_;
    unsigned moves_ = 0;
    unsigned targetChanges_ = 0;
    double rate_;  //!< [1/s] fraction of full travel per second
    double target_;
    double currentRate_;  //!< [1/s] reset to rate_ by every new target
};

class SolenoidValve {
  public:
    SolenoidValve(bool open, double rate_pct_s);

    bool IsOpen() const { return open_; }
    double GetPosition() const { return valve_.GetPosition(); }
    //! Opens or closes at once, with no travel time.
    void Set(bool open);
    //! The state follows the valve only when it reaches an end stop.
    void Step(double dt);

  private:
    RateLimitedValve valve_;
    bool open_;
};

// The steps are inline: the engine steps every valve every frame.

inline void RateLimitedValve::Step(double dt) {
    if (position_ < target_) {
        ++moves_;
        position_ += currentRate_ * dt;
        if (position_ > target_) position_ = target_;
    } else if (position_ > target_) {
        ++moves_;
        position_ -= currentRate_ * dt;
        if (position_ < target_) position_ = target_;
    }
}

inline void SolenoidValve::Step(double dt) {
    valve_.Step(dt);
    if (open_ && valve_.GetPosition() == 0.0)
        open_ = false;
    else if (!open_ && valve_.GetPosition() == 1.0)
        open_ = true;
}

}  // namespace mps
