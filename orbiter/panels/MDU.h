// A display unit of the orbiter's cockpit: a page of 51 x 26 character cells with attributes, plus the
// lines and ellipses of the current page, into which the GPC software prints.
//
// Life: a panel builds the unit, which registers itself with the vessel under its id; the vessel gives it
// its primary display processor; the page is emptied and refilled each time it is painted. The cockpit
// component, host MFD and drawing roles of the unit are added on this class.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Atlantis;

namespace dps {
class IDP;
}

namespace vc {

class MDU {
  public:
    static constexpr int COLUMNS = 51;
    static constexpr int ROWS = 26;
    static constexpr int PAGE_PIXELS = 256;       //!< a cell (c, r) covers pixels x 5c..5c+4, y 9r..9r+8
    static constexpr std::uint16_t NO_IDP = 100;  //!< GetDrivingIDP when the driving IDP is not set

    //! One line (its two ends) or one ellipse (the corners of its bounding box), in page pixels.
    struct LineRecord {
        std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::uint8_t attribute = 0;  //!< 1 yellow pen, 2 blinking, else the normal pen
    };
    struct Cell {
        char character = 0;          //!< 0: empty, never drawn
        std::uint8_t attribute = 0;  //!< 2 blinking, else steady
    };

    //! Registers the unit with the vessel under its id; a refused registration leaves it out of the table.
    MDU(Atlantis* vessel, const std::string& name, std::uint16_t id);
    virtual ~MDU();

    MDU(const MDU&) = delete;
    MDU& operator=(const MDU&) = delete;

    const std::string& GetIdentifier() const { return name_; }
    std::uint16_t GetMDUID() const { return id_; }
    Atlantis* GetVessel() const { return vessel_; }

    //! Writes length characters at (column, row) going right; text that would pass column 50, or a
    //! position off the page, is logged as an overflow and nothing is written.
    void PrintToBuffer(const char* text, int length, int column, int row, char attribute);
    //! Empties the page (characters only) and both lists.
    void ClearPage();
    const Cell& GetCell(int column, int row) const;
    //! The characters of one row, an empty cell read as a blank.
    std::string GetRowText(int row) const;
    //! Empties the page and lets the primary IDP paint it, with the IDP's scratch-pad line in the bottom
    //! row; without a primary IDP the page says so. The unit's paint operation calls this.
    void RefreshDisplay();

    std::vector<LineRecord> lines;     //!< appended by page painters, emptied before each paint
    std::vector<LineRecord> ellipses;  //!< the same for ellipses

    //! Null is refused (false, the old IDP stays).
    bool SetPrimaryIDP(dps::IDP* idp);
    dps::IDP* GetPrimaryIDP() const { return primaryIDP_; }
    dps::IDP* GetSecondaryIDP() const { return secondaryIDP_; }
    bool UsesSecondaryIDP() const { return secondarySelected_; }
    //! The IDP that paints this unit: the secondary one when selected, else the primary (may be null).
    dps::IDP* GetDrivingIDPPointer() const { return secondarySelected_ ? secondaryIDP_ : primaryIDP_; }

  private:
    Atlantis* vessel_;
    std::string name_;
    std::uint16_t id_;
    std::array<Cell, COLUMNS * ROWS> page_{};  //!< column-major: the 26 rows of column 0 first
    dps::IDP* primaryIDP_ = nullptr;
    dps::IDP* secondaryIDP_ = nullptr;
    bool secondarySelected_ = false;
};

}  // namespace vc
