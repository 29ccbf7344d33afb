// Counts heap allocations: the executable that links orvex_alloc_counter gets a global operator new
// and delete of its own (over malloc and free) that count every allocation, its modules' included.
//
//   orvex::testing::AllocationScope frame;
//   host.step();
//   EXPECT_EQ(frame.allocations(), 0u);
//
// Link it only into executables that ask for it (tests, benchmarks): it replaces operator new for
// the whole process.
#pragma once

#include <cstdint>

namespace orvex::testing {

//! Allocations made through operator new since the process started, in all threads.
std::uint64_t AllocationCount();

//! The allocations made while it lives (or since its last restart()).
class AllocationScope {
  public:
    AllocationScope() : start_(AllocationCount()) {}
    std::uint64_t allocations() const { return AllocationCount() - start_; }
    void restart() { start_ = AllocationCount(); }

  private:
    std::uint64_t start_;
};

}  // namespace orvex::testing
