// A display unit of the orbiter's cockpit. It plays three roles:
//   - a page of 51 x 26 character cells with attributes, plus the lines and ellipses of the current
//     page, into which the GPC software prints; Paint turns the page into pixels in any device context
//     a caller gives it (the host's MFD modes do; nothing in the orbiter does);
//   - the owner of one host MFD: SetMFD binds the unit to an MFD index and registers an external MFD
//     on the unit's screen mesh group; bezel clicks go to that MFD, and its button labels are painted on
//     a 256 x 41 strip of a cockpit texture (redraw area id + 1);
//   - a cockpit component of its panel, with a mouse rectangle on the panel's area.
//
// Life: a panel builds the unit, which registers itself with the vessel under its id; the vessel gives it
// its primary display processor; on each cockpit load the vessel binds or unbinds its MFD and triggers the
// strip's redraw; the page is emptied and refilled each time it is painted. It saves no state.
//
// Before every call through which the host may create a new MFD mode instance (registration, power key,
// mode selection) the unit tells the vessel its id (Atlantis::SetLastCreatedMFD), so such a mode can ask
// which unit it belongs to.
#pragma once

#include <orvex/cockpit.h>
#include <orvex/gdi.h>
#include <vc/AtlantisVC.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Atlantis;

namespace dps {
class IDP;
}

namespace vc {

class MDU : public AtlantisVCComponent {
  public:
    static constexpr int COLUMNS = 51;
    static constexpr int ROWS = 26;
    static constexpr int PAGE_PIXELS = 256;       //!< a cell (c, r) covers pixels x 5c..5c+4, y 9r..9r+8
    static constexpr std::uint16_t NO_IDP = 100;  //!< GetDrivingIDP when the driving IDP is not set
    static constexpr int UNITS = 11;              //!< ids 0..10
    static constexpr int STRIP_WIDTH = 256;       //!< [px] button-label strip on the cockpit texture
    static constexpr int STRIP_HEIGHT = 41;
    static constexpr char ATTR_YELLOW = 1;  //!< line pen: yellow
    static constexpr char ATTR_BLINK = 2;   //!< text and lines: shown in odd simulation seconds only
    //! MFD keys the bezel sends.
    static constexpr DWORD KEY_POWER = 1, KEY_MODE = 59, KEY_PAGE = 60;
    static constexpr double MODE_HOLD_S = 1.0;  //!< [s] page button held this long selects the next mode

    //! One line (its two ends) or one ellipse (the corners of its bounding box), in page pixels.
    struct LineRecord {
        std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::uint8_t attribute = 0;  //!< 1 yellow pen, 2 blinking, else the normal pen
    };
    struct Cell {
        char character = 0;          //!< 0: empty, never drawn
        std::uint8_t attribute = 0;  //!< 2 blinking, else steady
    };
    //! A bezel rectangle in the unit's mouse rectangle, normalised (u right, v down), bounds included.
    struct Area {
        float uMin, uMax, vMin, vMax;
        bool Holds(float u, float v) const { return uMin <= u && u <= uMax && vMin <= v && v <= vMax; }
    };

    //! Registers the unit with the vessel under its id; a refused registration leaves it out of the table.
    MDU(Atlantis* vessel, const std::string& name, std::uint16_t id);
    ~MDU() override;

    // ---- cockpit component ----
    //! Stores the VC mesh index as the mesh of the MFD screen; the unit has no animations.
    void DefineVCAnimations(UINT vcMeshIndex) override;
    //! The bezel: power, brightness and the six edge buttons; every event is taken (true).
    bool OnMouseEvent(int event, float u, float v) override;
    //! Registers the button strip as redraw area id + 1 on its cockpit texture.
    void RegisterVC() override;
    //! Paints the strip for area id + 1; false for any other area.
    bool OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) override;

    // ---- display unit (virtual slots in this order: host MFD modes call through them) ----
    //! Completes the external-MFD description and registers it with the host under that index.
    virtual void RegisterMFD(int mfd);
    virtual void ReservedA() {}
    //! Writes length characters at (column, row) going right; text that would pass column 50, or a
    //! position off the page, is logged as an overflow and nothing is written.
    virtual void PrintToBuffer(const char* text, int length, int column, int row, char attribute);
    virtual int ReservedB(int) { return 0; }
    //! Rebuilds the page and draws it into the caller's context: glyphs, then lines, then ellipses in the
    //! top-left 256 x 256 pixels. The context's state is restored. Returns false.
    virtual bool Paint(HDC hDC);
    //! Draws the MFD's button labels into the strip's context, or a black strip without an MFD mode.
    virtual bool PaintEdge(HDC hDC);
    //! Binds the unit to a host MFD index and registers it; a negative index unbinds (-1). Returns false.
    virtual bool SetMFD(int mfd);
    virtual bool DefineRedrawArea(int areaId);
    virtual bool SetScreenMeshGroup(UINT group);
    virtual bool SetAuxValueB(int value);
    virtual bool ReservedC() { return false; }
    //! Empties the page and lets the primary IDP paint it, with the IDP's scratch-pad line in the bottom
    //! row (a line longer than the row is logged as an overflow and not shown); without a primary IDP
    //! the page says so. Paint calls this.
    virtual void RefreshDisplay();
    virtual std::uint8_t GetStatusFlag() const { return statusFlag_; }
    virtual const std::string& GetDefaultTitle() const;
    virtual int ReservedD() const { return 0; }
    virtual bool UsesSecondaryIDP() const { return secondarySelected_; }
    //! The driving IDP's number; NO_IDP when the chosen IDP is not set (no fall-back to the primary).
    virtual short GetDrivingIDP() const;
    virtual void SetPendingFlag() { pending_ = true; }

    //! Null is refused (false, the old IDP stays).
    bool SetPrimaryIDP(dps::IDP* idp);
    //! Both minima first, then both maxima.
    void SetPowerButtonArea(float uMin, float vMin, float uMax, float vMax);
    void SetEdgeButtonArea(float uMin, float vMin, float uMax, float vMax);
    //! A triangle in text cell (column, row).
    void DrawDelta(int column, int row, char attribute);
    //! An ellipse with a bar across it in text cell (column, row).
    void DrawTheta(int column, int row, char attribute);

    std::uint16_t GetMDUID() const { return id_; }
    int GetMFD() const { return mfd_; }
    const EXTMFDSPEC& GetMFDSpec() const { return mfdSpec_; }
    bool IsPending() const { return pending_; }
    int GetAuxValueB() const { return auxValueB_; }
    const Area& GetPowerButtonArea() const { return powerButton_; }
    const Area& GetEdgeButtonArea() const { return edgeButtons_; }
    //! Empties the page (characters only) and both lists.
    void ClearPage();
    const Cell& GetCell(int column, int row) const;
    //! The characters of one row, an empty cell read as a blank.
    std::string GetRowText(int row) const;
    dps::IDP* GetPrimaryIDP() const { return primaryIDP_; }
    dps::IDP* GetSecondaryIDP() const { return secondaryIDP_; }
    //! The IDP that paints this unit: the secondary one when selected, else the primary (may be null).
    dps::IDP* GetDrivingIDPPointer() const { return secondarySelected_ ? secondaryIDP_ : primaryIDP_; }
    //! Texture of the cockpit mesh (counted from 1) and first pixel row of a unit's strip; false for an id
    //! outside 0..10.
    static bool GetStripPlace(std::uint16_t id, DWORD& texture, int& top);

    std::vector<LineRecord> lines;     //!< appended by page painters, emptied before each paint
    std::vector<LineRecord> ellipses;  //!< the same for ellipses

  private:
    //! The edge button (1..6) at s across the band; 0 between buttons.
    static int EdgeButtonAt(float s);
    void OnPageButton(int event);

    double button6PressTime_ = 0.0;  //!< [s] host system time of the last page-button press
    bool button6Pressed_ = false;    //!< a press waits for its release or hold
    std::uint16_t id_;
    int mfd_ = -1;  //!< host MFD index; -1 none
    int auxValueB_ = 0;
    std::array<Cell, COLUMNS * ROWS> page_{};  //!< column-major: the 26 rows of column 0 first
    dps::IDP* primaryIDP_ = nullptr;
    dps::IDP* secondaryIDP_ = nullptr;  //!< no unit is given a secondary processor: always null
    std::uint8_t statusFlag_ = 0;
    bool secondarySelected_ = false;
    EXTMFDSPEC mfdSpec_;
    bool pending_ = false;
    Area powerButton_ = {0.038f, 0.099f, 0.835f, 0.9144f};
    Area brightness_ = {0.9257f, 0.9929f, 0.835f, 0.9144f};
    Area edgeButtons_ = {0.2237f, 0.7939f, 0.9185f, 0.9601f};
};

}  // namespace vc
