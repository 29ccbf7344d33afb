// Pieces shared by several kinds of cockpit control: position labels with their scenario text,
// the output rules of two- and three-position controls, and the talkback bitmap cells.
#pragma once

#include <orvex/gdi.h>
#include <orvex/types.h>

#include <string>
#include <vector>

#include "discsignals/DiscPorts.h"

namespace vc {

//! Names of a control's positions. A position's state text is its label, or "[n]" when it has none.
class PositionLabels {
  public:
    explicit PositionLabels(unsigned short positions) : labels_(positions) {}

    unsigned short Count() const { return static_cast<unsigned short>(labels_.size()); }
    //! A position outside 0 … count − 1 changes nothing.
    void SetLabel(unsigned short position, const std::string& label);
    //! The state text of a position into buffer (cut to size − 1 characters); false for a position
    //! outside the list.
    bool StateText(unsigned short position, unsigned long size, char* buffer) const;
    //! The position a state text names: "[n]" with 0 ≤ n < count, or a label matched exactly. Any
    //! other text (empty, unknown label, no digits, n out of range) is refused.
    bool ParseState(const char* text, unsigned short& position) const;

  private:
    std::vector<std::string> labels_;
};

//! Output 1 of a two-position control: set in its output position, reset in the other.
class SingleOutput {
  public:
    void SetOutputPosition(unsigned short position) { position_ = position; }
    //! Port 1 only.
    bool Connect(short port, discsignals::DiscreteBundle* bundle, unsigned short line);
    void Apply(unsigned short position);

  private:
    discsignals::DiscOutPort output_;
    unsigned short position_ = 1;
};

//! Outputs 1 and 2 of a three-position control: each set in its own position (0 and 2 by
//! default), both reset in any other.
class DualOutput {
  public:
    //! false for an output number other than 1 or 2.
    bool SetOutputPosition(unsigned short position, short output);
    //! Ports 1 and 2 only.
    bool Connect(short port, discsignals::DiscreteBundle* bundle, unsigned short line);
    void Apply(unsigned short position);

  private:
    discsignals::DiscOutPort output1_, output2_;
    unsigned short position1_ = 0, position2_ = 2;
};

//! Side of the square talkback bitmap [pixels].
constexpr int kTalkbackBitmapSize = 256;

//! The talkback bitmap of the module (flag cells), shared by every talkback; null draws nothing.
void SetTalkbackSurface(SURFHANDLE surface);
SURFHANDLE GetTalkbackSurface();

//! Source cell of flag f for a whole talkback width × height: 32-wide cells (flags 0–7 at y 0,
//! 8–15 at y 18) drawn unscaled at width 32, 50-wide cells (0–4 at y 35, 5–9 at y 65) at width 50,
//! and 32 × 18 cells scaled for any other width. false when the cell leaves the bitmap.
bool TalkbackCell(int width, int height, unsigned short flag, RECT& cell, bool& scaled);
//! Source cell of flag f for one half of a two-segment talkback: 50 × 31 cells (0–4 from y 35,
//! 5–9 from y 66) at width 50, 32 × 18 cells otherwise; always scaled. false when it leaves the bitmap.
bool TalkbackSegmentCell(int width, unsigned short flag, RECT& cell);

//! Push buttons with lights of which one is selected at a time; owned by a panel.
class PushButtonIndicatorGroup {
  public:
    static constexpr int kMaxEntries = 16;

    PushButtonIndicatorGroup() = default;

    //! Entries from the current count on get consecutive lines first … last (at most 16 entries in
    //! all); nothing when last < first.
    void Connect(discsignals::DiscreteBundle* bundle, unsigned short first, unsigned short last);
    //! Sets entry index's line and resets every other; an index beyond the count is ignored.
    void Select(unsigned short index);
    //! Selects the first entry, in order, whose line is set and which is not selected; at most one
    //! change per call.
    void Update();
    unsigned short Count() const { return count_; }
    bool IsSelected(unsigned short index) const { return index < count_ && selected_[index]; }

  private:
    discsignals::DiscOutPort outputs_[kMaxEntries];
    discsignals::DiscInPort inputs_[kMaxEntries];
    bool selected_[kMaxEntries] = {};
    unsigned short count_ = 0;
    //! The inputs' line values, read from the ports whenever the wiring changed: a step visits these
    //! instead of the port objects.
    const float* inputLines_[kMaxEntries] = {};
    unsigned long wiringSeen_ = ~0ul;  //!< DiscretePort::WiringChanges() when inputLines_ was read
};

}  // namespace vc
