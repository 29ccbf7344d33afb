/*
 * Turns a control's position into saved text, output lines and bitmap rectangles, and keeps a row
 * of lit buttons exclusive. Labels write a position as text and read it back, while the output
 * rules set or reset discrete lines for a given position. The talkback functions compute source
 * rectangles in one shared bitmap, whose handle lives in a file-level variable. The button group
 * must be connected before selecting or updating has any effect, since both work only on the
 * connected entries.
 */
#include "vc/ControlParts.h"

#include <cstdio>
#include <cstring>

namespace vc {

namespace {
SURFHANDLE talkbackSurface = nullptr;

RECT Cell(int x, int y, int width, int height) {
    return RECT{x, y, x + width, y + height};
}

bool InsideBitmap(const RECT& r) {
    // The right and bottom edges are exclusive, so a cell ending exactly at 256 still fits.
    return r.left >= 0 && r.top >= 0 && r.right <= kTalkbackBitmapSize && r.bottom <= kTalkbackBitmapSize &&
           r.right > r.left && r.bottom > r.top;
}
}  // namespace

void PositionLabels::SetLabel(unsigned short position, const std::string& label) {
    if (position < labels_.size()) labels_[position] = label;
}

bool PositionLabels::StateText(unsigned short position, unsigned long size, char* buffer) const {
    if (position >= labels_.size() || size == 0) return false;
    if (labels_[position].empty()) {
        std::snprintf(buffer, size, "[%d]", static_cast<int>(position));
    } else {
        std::snprintf(buffer, size, "%s", labels_[position].c_str());
    }
    return true;
}

// Position is written only on success, so a refused text leaves the caller's value alone.
bool PositionLabels::ParseState(const char* text, unsigned short& position) const {
    if (text == nullptr || *text == '\0') return false;
    if (*text == '[') {
        unsigned long value = 0;
        const char* p = text + 1;
        if (*p < '0' || *p > '9') return false;
        for (; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + static_cast<unsigned long>(*p - '0');
            // Testing after every digit also keeps the value from overflowing on long input: with
            // 3 positions, "[12]" passes at 1 and is refused at 12.
            if (value >= labels_.size()) return false;
        }
        position = static_cast<unsigned short>(value);
        return true;
    }
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        if (!labels_[i].empty() && labels_[i] == text) {
            position = static_cast<unsigned short>(i);
            return true;
        }
    }
    return false;
}

bool SingleOutput::Connect(short port, discsignals::DiscreteBundle* bundle, unsigned short line) {
    if (port != 1) return false;
    return output_.Connect(bundle, line);
}

void SingleOutput::Apply(unsigned short position) {
    if (position == position_) {
        output_.SetLine();
    } else {
        output_.ResetLine();
    }
}

bool DualOutput::SetOutputPosition(unsigned short position, short output) {
    if (output == 1) {
        position1_ = position;
    } else if (output == 2) {
        position2_ = position;
    } else {
        return false;
    }
    return true;
}

bool DualOutput::Connect(short port, discsignals::DiscreteBundle* bundle, unsigned short line) {
    if (port == 1) return output1_.Connect(bundle, line);
    if (port == 2) return output2_.Connect(bundle, line);
    return false;
}

// Position 1 is tested first, so if both outputs share a position only output 1 is set there.
void DualOutput::Apply(unsigned short position) {
    if (position == position1_) {
        output1_.SetLine();
        output2_.ResetLine();
    } else if (position == position2_) {
        output1_.ResetLine();
        output2_.SetLine();
    } else {
        output1_.ResetLine();
        output2_.ResetLine();
    }
}

void SetTalkbackSurface(SURFHANDLE surface) {
    talkbackSurface = surface;
}

SURFHANDLE GetTalkbackSurface() {
    return talkbackSurface;
}

// At width 50, flag 7 gives x 100, y 65; at width 40, flag 9 gives x 32, y 18 with scaling. Flag
// 10 at width 50 would span 250 to 300 and returns false, with cell and scaled already written.
bool TalkbackCell(int width, int height, unsigned short flag, RECT& cell, bool& scaled) {
    const int f = flag;
    scaled = false;
    if (width == 50) {
        cell = f < 5 ? Cell(50 * f, 35, 50, height) : Cell(50 * (f - 5), 65, 50, height);
    } else {
        scaled = width != 32;
        cell = f < 8 ? Cell(32 * f, 0, 32, scaled ? 18 : height)
                     : Cell(32 * (f - 8), 18, 32, scaled ? 18 : height);
    }
    return InsideBitmap(cell);
}

bool TalkbackSegmentCell(int width, unsigned short flag, RECT& cell) {
    const int f = flag;
    if (width == 50) {
        cell = f < 5 ? RECT{50 * f, 35, 50 * f + 50, 66} : RECT{50 * (f - 5), 66, 50 * (f - 4), 97};
    } else {
        cell = f < 8 ? RECT{32 * f, 0, 32 * f + 32, 18} : RECT{32 * (f - 8), 18, 32 * (f - 7), 36};
    }
    return InsideBitmap(cell);
}

void PushButtonIndicatorGroup::Connect(discsignals::DiscreteBundle* bundle, unsigned short first,
                                       unsigned short last) {
    if (last < first) return;
    int entry = count_;
    for (int line = first; line <= last && entry < kMaxEntries; ++line, ++entry) {
        outputs_[entry].Connect(bundle, static_cast<unsigned short>(line));
        inputs_[entry].Connect(bundle, static_cast<unsigned short>(line));
    }
    count_ = static_cast<unsigned short>(entry);
}

void PushButtonIndicatorGroup::Select(unsigned short index) {
    if (index >= count_) return;
    for (unsigned short i = 0; i < count_; ++i) {
        if (i == index) continue;
        outputs_[i].ResetLine();
        selected_[i] = false;
    }
    outputs_[index].SetLine();
    selected_[index] = true;
}

void PushButtonIndicatorGroup::Update() {
    // Line addresses are cached, so they must be fetched again once the wiring count differs from
    // the one last seen.
    if (wiringSeen_ != discsignals::DiscretePort::WiringChanges()) {
        for (unsigned short i = 0; i < count_; ++i) inputLines_[i] = inputs_[i].LineAddress();
        wiringSeen_ = discsignals::DiscretePort::WiringChanges();
    }
    for (unsigned short i = 0; i < count_; ++i) {
        if (!selected_[i] && discsignals::LineIsSet(inputLines_[i])) {
            Select(i);
            return;
        }
    }
}

}  // namespace vc
