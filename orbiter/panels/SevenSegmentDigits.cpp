/*
 * Copies seven-segment digits from the sheet to a read-out surface: reduce a number to one decimal
 * digit, find its cell, blit it. The plain Draw copies each digit given; the overload taking a
 * Shown compares with the digits recorded there and copies the changed ones.
 */
#include "panels/SevenSegmentDigits.h"

#include <orvex/cockpit.h>

namespace digits7seg {

int DigitAt(int value, int place) {
    if (value < 0 || place <= 0) return 0;
    // For value 372 and place 10 this is 37 % 10 = 7.
    return value / place % 10;
}

Cell CellOf(int digit) {
    const int d = DigitAt(digit, 1);
    if (d == 0) return {kCell, 6 * kCell};
    if (d == 9) return {0, 6 * kCell};
    return {kCell * (d - 1), 7 * kCell};
}

void Draw(SURFHANDLE target, SURFHANDLE sheet, std::initializer_list<int> digits) {
    if (target == nullptr || sheet == nullptr) return;
    int x = 0;
    for (int digit : digits) {
        const Cell c = CellOf(digit);
        oapiBlt(target, sheet, x, 0, c.x, c.y, kCell, kCell);
        x += kCell;
    }
}

void Draw(SURFHANDLE target, SURFHANDLE sheet, std::initializer_list<int> digits, Shown& shown) {
    if (target == nullptr || sheet == nullptr) return;
    const bool known = shown.target_ == target && shown.sheet_ == sheet && shown.count_ == digits.size();
    if (digits.size() > Shown::kMaxDigits) {
        // digits_ has no room for this many, so the record is dropped and the next draw that fits
        // copies each cell anew.
        shown.Forget();
        Draw(target, sheet, digits);
        return;
    }
    std::size_t i = 0;
    for (int digit : digits) {
        const int d = DigitAt(digit, 1);
        if (!known || shown.digits_[i] != d) {
            const Cell c = CellOf(d);
            oapiBlt(target, sheet, static_cast<int>(i) * kCell, 0, c.x, c.y, kCell, kCell);
            shown.digits_[i] = d;
        }
        ++i;
    }
    shown.target_ = target;
    shown.sheet_ = sheet;
    shown.count_ = digits.size();
}

}  // namespace digits7seg
