/*
 * Keeps a running sum beside paired queues of values and times, so the average needs no pass over
 * the queue.
 */
#include "math/MovingAverageFilter.h"

MovingAverageFilter::MovingAverageFilter(double window) : window_(window) {}

MovingAverageFilter::~MovingAverageFilter() = default;

void MovingAverageFilter::NewValue(double value, double time) {
    sum_ += value;
    values_.push_back(value);
    times_.push_back(time);
    // An entry exactly window_ old stays.
    while (!times_.empty() && times_.back() - times_.front() > window_) {
        sum_ -= values_.front();
        values_.pop_front();
        times_.pop_front();
    }
}

double MovingAverageFilter::GetAverage() const {
    if (values_.empty()) return 0.0;
    return sum_ / static_cast<double>(values_.size());
}
