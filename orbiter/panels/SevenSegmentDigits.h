// The seven-segment digit sheet ("DIGITS_7SEG", 512 x 512): the cells the clock and timer read-outs
// copy their digits from. Digit 0 lies at (64, 384), 9 at (0, 384), 1..8 at (64 (n - 1), 448).
#pragma once

#include <orvex/types.h>

#include <array>
#include <cstddef>
#include <initializer_list>

namespace digits7seg {

//! [pixels] side of one digit cell, and the step between digits in a read-out.
constexpr int kCell = 64;

struct Cell {
    int x, y;  //!< [pixels] top-left corner on the sheet
};

//! The digit at a decimal place (1, 10, 100, ...) of a value: its last digit there, so a value too
//! wide for its read-out shows its last digits. A negative value shows 0.
int DigitAt(int value, int place);
//! The sheet cell of a digit; a value outside 0..9 is first cut to its last decimal digit, so no cell
//! lies outside the sheet.
Cell CellOf(int digit);
//! Copies the digits left to right in kCell steps from (0, 0) of the target, without colour key; a
//! null target or sheet draws nothing.
void Draw(SURFHANDLE target, SURFHANDLE sheet, std::initializer_list<int> digits);

//! The digits a read-out area shows, so that a redraw copies only the cells whose digit changed (a
//! clock redrawn every second mostly changes its last digit).
class Shown {
  public:
    //! The area's pixels are no longer the digits drawn into it (it was registered again).
    void Forget() { target_ = nullptr; }

  private:
    friend void Draw(SURFHANDLE, SURFHANDLE, std::initializer_list<int>, Shown&);
    static constexpr std::size_t kMaxDigits = 8;
    SURFHANDLE target_ = nullptr;
    SURFHANDLE sheet_ = nullptr;
    std::size_t count_ = 0;
    std::array<int, kMaxDigits> digits_{};
};
//! As Draw above, skipping each cell that already shows its digit on this target from this sheet.
void Draw(SURFHANDLE target, SURFHANDLE sheet, std::initializer_list<int> digits, Shown& shown);

}  // namespace digits7seg
