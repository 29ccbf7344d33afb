#include "panels/MDU.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>

#include "Atlantis.h"
#include "dps/IDP.h"

namespace vc {

MDU::MDU(Atlantis* vessel, const std::string& name, std::uint16_t id)
    : vessel_(vessel), name_(name), id_(id) {
    if (vessel_) vessel_->RegisterMDU(id_, this);
}

MDU::~MDU() = default;

void MDU::PrintToBuffer(const char* text, int length, int column, int row, char attribute) {
    if (length <= 0 || text == nullptr) return;
    if (column < 0 || row < 0 || row >= ROWS || column + length > COLUMNS) {
        const std::string message = fw::BoundedFormat(256, "ERROR: MDU %d text buffer overflow", id_);
        oapiWriteLog(message.c_str());
        fw::WriteDebugLine("%s", message.c_str());
        return;
    }
    for (int i = 0; i < length; ++i) {
        Cell& cell = page_[static_cast<std::size_t>((column + i) * ROWS + row)];
        cell.character = text[i];
        cell.attribute = static_cast<std::uint8_t>(attribute);
    }
}

void MDU::ClearPage() {
    for (Cell& cell : page_) cell.character = 0;
    lines.clear();
    ellipses.clear();
}

const MDU::Cell& MDU::GetCell(int column, int row) const {
    static const Cell kOffPage{};
    if (column < 0 || column >= COLUMNS || row < 0 || row >= ROWS) return kOffPage;
    return page_[static_cast<std::size_t>(column * ROWS + row)];
}

std::string MDU::GetRowText(int row) const {
    std::string text(COLUMNS, ' ');
    for (int c = 0; c < COLUMNS; ++c) {
        const char ch = GetCell(c, row).character;
        if (ch != 0) text[static_cast<std::size_t>(c)] = ch;
    }
    return text;
}

void MDU::RefreshDisplay() {
    ClearPage();
    if (primaryIDP_ == nullptr) {
        static constexpr char kNotConnected[] = "ERROR: IDP NOT CONNECTED";
        PrintToBuffer(kNotConnected, static_cast<int>(sizeof kNotConnected - 1), 0, 0, 0);
        return;
    }
    primaryIDP_->OnPaint(this);
    std::string pad = primaryIDP_->GetScratchPadLineString();
    // An entry longer than the row shows its newest characters, so what is being typed stays visible.
    if (pad.size() > static_cast<std::size_t>(COLUMNS)) pad.erase(0, pad.size() - COLUMNS);
    PrintToBuffer(pad.c_str(), static_cast<int>(pad.size()), 0, ROWS - 1, 0);
}

bool MDU::SetPrimaryIDP(dps::IDP* idp) {
    if (idp == nullptr) return false;
    primaryIDP_ = idp;
    return true;
}

}  // namespace vc
