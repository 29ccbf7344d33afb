// The runner program's end: memory that the process gives back as it exits need not be freed
// block by block first.
#pragma once

namespace orvex::runner {

//! From here on, operator delete leaves its memory to the end of the process: the destructors
//! still run (and write what they write), only the blocks stay taken. For the runner program
//! alone, once the run's work is done; it does nothing under a sanitizer or Valgrind, whose leak
//! checks see the whole teardown.
void KeepHeapToExit() noexcept;

}  // namespace orvex::runner
