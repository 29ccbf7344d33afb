/*
 * Sets where a valve is heading or where it stands; the travel itself happens in the inline Step,
 * which moves the position towards the target left here.
 */
#include "mps/Valve.h"

namespace mps {

RateLimitedValve::RateLimitedValve(double initialPosition, double rate_pct_s)
    : position_(initialPosition), rate_(rate_pct_s / 100.0), target_(initialPosition), currentRate_(rate_) {}

bool RateLimitedValve::SetTarget(double target) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(target >= 0.0 && target <= 1.0)) return false;
    ++targetChanges_;
    target_ = target;
    currentRate_ = rate_;
    return true;
}

bool RateLimitedValve::Close() {
    ++targetChanges_;
    target_ = 0.0;
    currentRate_ = rate_;
    return true;
}

void RateLimitedValve::Set(double position) {
    // Both counters advance even when the restored position equals the old one.
    ++moves_;
    ++targetChanges_;
    position_ = position;
    target_ = position;
}

SolenoidValve::SolenoidValve(bool open, double rate_pct_s)
    : valve_(open ? 1.0 : 0.0, rate_pct_s), open_(open) {}

void SolenoidValve::Set(bool open) {
    open_ = open;
    valve_.Set(open ? 1.0 : 0.0);
}

}  // namespace mps
