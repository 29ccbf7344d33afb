// Mean of the values that arrived within the last time window.
#pragma once

#include <deque>

class MovingAverageFilter {
  public:
    //! window in the unit of the times passed to NewValue.
    explicit MovingAverageFilter(double window);
    ~MovingAverageFilter();

    //! Adds a value and drops those older than the window, measured from the newest time.
    void NewValue(double value, double time);
    //! Unweighted mean of the queued values; 0 when there are none.
    double GetAverage() const;

  private:
    std::deque<double> values_;
    std::deque<double> times_;
    double sum_ = 0.0;
    double window_;
};
