/*
 * Turns the output of a display processor into pixels and bezel clicks into commands for a host
 * MFD. Each paint empties the page, lets the primary IDP fill it again, then draws glyphs first
 * and the line and ellipse lists over them. Clicks and labels depend on mfd_ instead, which SetMFD
 * sets; at -1 the bezel sends nothing. The screen's mesh and group must be stored before SetMFD,
 * because binding passes the whole description to the host.
 */
#include "panels/MDU.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>

#include <cstring>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "dps/IDP.h"

namespace vc {

namespace {

// Host mouse-event bits the bezel reacts to.
constexpr int kButtonDown = PANEL_MOUSE_LBDOWN;
constexpr int kButtonUp = PANEL_MOUSE_LBUP;
constexpr int kButtonHeld = PANEL_MOUSE_LBPRESSED;

// Texture of the cockpit mesh and first pixel row of each unit's button strip.
struct StripPlace {
    DWORD texture;
    int top;
};
// Indexed by unit id, so the order of the entries is fixed. Tops on one texture must differ by at
// least 41 rows or the strips would overlap: id 1 covers rows 61 to 101 of texture 39, and id 4
// starts at 121.
constexpr StripPlace kStrips[MDU::UNITS] = {
    {39, 0},   {39, 61}, {39, 427}, {44, 0},   {39, 121}, {39, 180},
    {39, 247}, {44, 61}, {39, 308}, {39, 368}, {44, 121},
};

// Edge buttons 1..6 as ranges of s across the band.
constexpr float kEdgeButtons[6][2] = {{0.0f, 0.1f},   {0.18f, 0.28f}, {0.36f, 0.46f},
                                      {0.54f, 0.64f}, {0.72f, 0.82f}, {0.9f, 1.0f}};

constexpr COLORREF kYellowPen = RGB(255, 255, 0);
constexpr COLORREF kGreenPen = RGB(128, 255, 0);
constexpr COLORREF kLabelColour = RGB(0, 255, 216);
constexpr int kLabelY = 23;         //!< [px] top of the labels in the strip
constexpr int kFirstLabelX = 25;    //!< [px] centre of button 1's label
constexpr int kLabelDistance = 40;  //!< [px] between label centres
constexpr int kPageLabelX = 224;    //!< [px] centre of "PG"
constexpr int kEdgeLabels = 5;

// External-MFD layout: five buttons in the left column, none in the right.
constexpr int kMFDButtonsLeft = 5;
constexpr int kMFDButtonYOffset = 42;   //!< [px]
constexpr int kMFDButtonDistance = 36;  //!< [px]

}  // namespace

MDU::MDU(Atlantis* vessel, const std::string& name, std::uint16_t id)
    : AtlantisVCComponent(vessel, name), id_(id) {
    if (vessel) vessel->RegisterMDU(id_, this);
}

MDU::~MDU() = default;

// ---- cockpit component ----

void MDU::DefineVCAnimations(UINT vcMeshIndex) {
    // Only stored here; RegisterMFD passes it to the host, so this has to run before an index is
    // bound.
    mfdSpec_.nmesh = vcMeshIndex;
}

bool MDU::GetStripPlace(std::uint16_t id, DWORD& texture, int& top) {
    if (id >= UNITS) return false;
    texture = kStrips[id].texture;
    top = kStrips[id].top;
    return true;
}

void MDU::RegisterVC() {
    const int area = id_ + 1;
    AddRedrawEventArea(area);
    DWORD texture = 0;
    int top = 0;
    if (!GetStripPlace(id_, texture, top)) {
        fw::WriteLog(256, "(MDU::RegisterVC) Unit %s has id %d, which has no button strip; not registered",
                     GetQualifiedIdentifier().c_str(), id_);
        return;
    }
    SURFHANDLE tex = GetVessel() ? oapiGetTextureHandle(GetVessel()->GetVCMeshTemplate(), texture) : nullptr;
    RECT strip;
    strip.left = 0;
    strip.top = top;
    strip.right = STRIP_WIDTH;
    strip.bottom = top + STRIP_HEIGHT;
    oapiVCRegisterArea(area, strip, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE, PANEL_MAP_BACKGROUND, tex);
}

bool MDU::OnVCRedrawEvent(int areaId, int, SURFHANDLE surf) {
    if (areaId != id_ + 1) return false;
    HDC dc = oapiGetDC(surf);
    if (dc) {
        PaintEdge(dc);
        oapiReleaseDC(surf, dc);
    }
    return true;
}

int MDU::EdgeButtonAt(float s) {
    // Both bounds belong to the button. The ranges do not overlap, so the first match is the only
    // one.
    for (int b = 0; b < 6; ++b)
        if (kEdgeButtons[b][0] <= s && s <= kEdgeButtons[b][1]) return b + 1;
    return 0;
}

bool MDU::OnMouseEvent(int event, float u, float v) {
    const std::string qualified = GetQualifiedIdentifier();
    const char* name = qualified.c_str();
    fw::WriteDebugLine("MDU %s mouse event %d (%f, %f)", name, event, static_cast<double>(u),
                       static_cast<double>(v));
    // The event still counts as taken, but -1 is no MFD to send a key to.
    if (mfd_ == -1) return true;

    if (powerButton_.Holds(u, v)) {
        if (event & kButtonDown) {
            fw::WriteDebugLine("MDU %s POWER ON/OFF", name);
            if (GetVessel()) GetVessel()->SetLastCreatedMFD(id_);
            pending_ = false;
            oapiSendMFDKey(mfd_, KEY_POWER);
        }
    } else if (brightness_.Holds(u, v)) {
        fw::WriteDebugLine("MDU %s BRIGHTNESS", name);
    } else if (edgeButtons_.vMin <= v && v <= edgeButtons_.vMax && edgeButtons_.uMax > edgeButtons_.uMin) {
        // Rescales u to 0..1 across the band; the test above excludes a zero width. With the
        // default area, u = 0.35 gives 0.1263 / 0.5702 = 0.22, which is button 2, sent as index 1.
        // At u = 0.30, s is 0.13, between two buttons, and nothing is sent.
        const float s = (u - edgeButtons_.uMin) / (edgeButtons_.uMax - edgeButtons_.uMin);
        const int button = EdgeButtonAt(s);
        // The page button needs every event, not just the press: its release or its holding time
        // decides what it does.
        if (button == 6) {
            OnPageButton(event);
        } else if (button > 0 && (event & kButtonDown)) {
            fw::WriteDebugLine("MDU %s BUTTON %d", name, button);
            oapiProcessMFDButton(mfd_, button - 1, event);
        }
    }
    return true;
}

// A press only notes the time and sets button6Pressed_; the next release or long enough hold uses
// it up. Pressed at 10.0 s and still held at 11.0 s, it selects the mode and clears the flag, so
// the release that follows does not turn the page as well.
void MDU::OnPageButton(int event) {
    const std::string qualified = GetQualifiedIdentifier();
    const char* name = qualified.c_str();
    if (event & kButtonDown) {
        button6PressTime_ = oapiGetSysTime();
        fw::WriteDebugLine("MDU %s BUTTON 6 (%f)", name, button6PressTime_);
        button6Pressed_ = true;
    } else if ((event & kButtonUp) && button6Pressed_) {
        fw::WriteDebugLine("MDU %s BUTTON 6: SWITCH PAGE", name);
        oapiSendMFDKey(mfd_, KEY_PAGE);
        button6Pressed_ = false;
    } else if ((event & kButtonHeld) && button6Pressed_ &&
               oapiGetSysTime() - button6PressTime_ >= MODE_HOLD_S) {
        fw::WriteDebugLine("MDU %s BUTTON 6: SWITCH MODE", name);
        pending_ = false;
        if (GetVessel()) GetVessel()->SetLastCreatedMFD(id_);
        oapiSendMFDKey(mfd_, KEY_MODE);
        button6Pressed_ = false;
    }
}

// ---- display unit ----

void MDU::RegisterMFD(int mfd) {
    // These fields are the same for every unit; nmesh and ngroup come from DefineVCAnimations and
    // SetScreenMeshGroup and must already be set.
    mfdSpec_.pos = RECT{};
    mfdSpec_.flag = MFD_SHOWMODELABELS;
    mfdSpec_.nbt1 = kMFDButtonsLeft;
    mfdSpec_.nbt2 = 0;
    mfdSpec_.bt_yofs = kMFDButtonYOffset;
    mfdSpec_.bt_ydist = kMFDButtonDistance;
    if (GetVessel()) GetVessel()->SetLastCreatedMFD(id_);
    pending_ = false;
    oapiRegisterMFD(mfd, &mfdSpec_);
}

void MDU::PrintToBuffer(const char* text, int length, int column, int row, char attribute) {
    if (length <= 0 || text == nullptr) return;
    // Text may end exactly at the edge: from column 40, 11 characters fit and 12 are refused.
    if (column < 0 || row < 0 || row >= ROWS || column + length > COLUMNS) {
        const std::string message = fw::BoundedFormat(256, "ERROR: MDU %d text buffer overflow", id_);
        oapiWriteLog(message.c_str());
        fw::WriteDebugLine("%s", message.c_str());
        return;
    }
    for (int i = 0; i < length; ++i) {
        // Going right steps by a whole column of 26 cells: column 2, row 3 is cell 2 * 26 + 3 =
        // 55. Paint and GetCell use the same formula and must change with it.
        Cell& cell = page_[static_cast<std::size_t>((column + i) * ROWS + row)];
        cell.character = text[i];
        cell.attribute = static_cast<std::uint8_t>(attribute);
    }
}

bool MDU::Paint(HDC hDC) {
    // Runs before the null check, so the page is refilled even for a caller without a context.
    RefreshDisplay();
    if (hDC == nullptr) return false;
    const int saved = SaveDC(hDC);
    // Read once, so text and lines of one paint share the blink phase. At 7.9 s the truncated 7 is
    // odd and blinking items show; at 8.0 s they are hidden.
    const bool blinkOn = static_cast<long long>(oapiGetSimTime()) % 2 != 0;

    // Text layer: glyph blocks of the module's sheet on a fresh (black) bitmap.
    HDC textDC = CreateCompatibleDC(hDC);
    // Made from hDC, not textDC: a new memory context holds a monochrome bitmap, and one
    // compatible with that would lose the glyph colours.
    HBITMAP textBitmap = CreateCompatibleBitmap(hDC, PAGE_PIXELS, PAGE_PIXELS);
    HGDIOBJ oldBitmap = SelectObject(textDC, textBitmap);
    HDC glyphs = GetModuleResources().mduFontDC;
    if (glyphs) {
        for (int c = 0; c < COLUMNS; ++c) {
            for (int r = 0; r < ROWS; ++r) {
                const Cell& cell = page_[static_cast<std::size_t>(c * ROWS + r)];
                // As signed values, bytes from 128 up turn negative and are skipped below with
                // blanks, control codes and empty cells, so the sheet index stays within 33..127.
                // 'A' is 65, found in column 1, row 4 of the sheet.
                const int k = static_cast<signed char>(cell.character);
                if (k < 33 || (cell.attribute == ATTR_BLINK && !blinkOn)) continue;
                BitBlt(textDC, c * MDU_GLYPH_WIDTH, r * MDU_GLYPH_HEIGHT, MDU_GLYPH_WIDTH, MDU_GLYPH_HEIGHT,
                       glyphs, MDU_GLYPH_WIDTH * (k % 16), MDU_GLYPH_HEIGHT * (k / 16), SRCCOPY);
            }
        }
    }
    BitBlt(hDC, 0, 0, PAGE_PIXELS, PAGE_PIXELS, textDC, 0, 0, SRCCOPY);

    HPEN yellow = CreatePen(PS_SOLID, 0, kYellowPen);
    HPEN green = CreatePen(PS_SOLID, 0, kGreenPen);
    // A record has a single attribute, so a blinking line uses the green pen.
    auto visible = [blinkOn](const LineRecord& rec) { return rec.attribute != ATTR_BLINK || blinkOn; };
    auto pen = [&](const LineRecord& rec) { return rec.attribute == ATTR_YELLOW ? yellow : green; };
    for (const LineRecord& line : lines) {
        if (!visible(line)) continue;
        SelectObject(hDC, pen(line));
        MoveToEx(hDC, line.x1, line.y1, nullptr);
        LineTo(hDC, line.x2, line.y2);
    }
    for (const LineRecord& e : ellipses) {
        if (!visible(e)) continue;
        SelectObject(hDC, pen(e));
        // Start and end on the same ray: one arc closes the whole outline.
        const int xTop = (e.x1 + e.x2) / 2;
        Arc(hDC, e.x1, e.y1, e.x2, e.y2, xTop, e.y1, xTop, e.y1);
    }

    // GDI objects must not be deleted while selected into a context. Restoring hDC releases the
    // pens, and putting the old bitmap back into textDC releases the page bitmap.
    if (saved > 0) RestoreDC(hDC, saved);
    DeleteObject(yellow);
    DeleteObject(green);
    SelectObject(textDC, oldBitmap);
    DeleteDC(textDC);
    DeleteObject(textBitmap);
    return false;
}

bool MDU::PaintEdge(HDC hDC) {
    if (hDC == nullptr) return false;
    if (mfd_ == -1 || oapiGetMFDMode(mfd_) == MFD_NONE) {
        RECT strip;
        strip.right = STRIP_WIDTH;
        strip.bottom = STRIP_HEIGHT;
        FillRect(hDC, &strip, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return false;
    }
    HFONT font = GetModuleResources().mduLabelFont;
    HGDIOBJ oldFont = font ? SelectObject(hDC, font) : nullptr;
    SetTextColor(hDC, kLabelColour);
    SetTextAlign(hDC, TA_CENTER | TA_TOP);
    SetBkMode(hDC, TRANSPARENT);
    for (int i = 0; i < kEdgeLabels; ++i) {
        const char* label = oapiMFDButtonLabel(mfd_, i);
        // The first missing label ends the row, even if a later button has one; "PG" is drawn in
        // either case.
        if (label == nullptr) break;
        TextOut(hDC, kFirstLabelX + kLabelDistance * i, kLabelY, label, static_cast<int>(std::strlen(label)));
    }
    TextOut(hDC, kPageLabelX, kLabelY, "PG", 2);
    if (oldFont) SelectObject(hDC, oldFont);
    return false;
}

bool MDU::SetMFD(int mfd) {
    // Any negative index means "no MFD", so the bezel never addresses an invalid one.
    mfd_ = mfd < 0 ? -1 : mfd;
    // Unbinding makes no host call; it only stops the bezel and the labels from using the old
    // index.
    if (mfd_ >= 0) RegisterMFD(mfd_);
    return false;
}

bool MDU::DefineRedrawArea(int areaId) {
    AddRedrawEventArea(areaId);
    return true;
}

bool MDU::SetScreenMeshGroup(UINT group) {
    mfdSpec_.ngroup = group;
    return true;
}

bool MDU::SetAuxValueB(int value) {
    auxValueB_ = value;
    return true;
}

void MDU::ClearPage() {
    // Attributes may stay: Paint skips cells with character 0, and PrintToBuffer writes both
    // fields together.
    for (Cell& cell : page_) cell.character = 0;
    lines.clear();
    ellipses.clear();
}

const MDU::Cell& MDU::GetCell(int column, int row) const {
    // Static, so the returned reference stays valid after the call.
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
    // The whole entry or nothing: a pad longer than the row is refused by the overflow check (logged),
    // so the crew never sees a cut entry that reads as another one.
    const std::string pad = primaryIDP_->GetScratchPadLineString();
    // Printed after the page, so the pad wins over whatever the IDP wrote in the same cells. An
    // empty pad writes nothing and logs nothing.
    PrintToBuffer(pad.c_str(), static_cast<int>(pad.size()), 0, ROWS - 1, 0);
}

const std::string& MDU::GetDefaultTitle() const {
    static const std::string kTitle = "MAIN MENU";
    return kTitle;
}

short MDU::GetDrivingIDP() const {
    const dps::IDP* idp = GetDrivingIDPPointer();
    return idp ? static_cast<short>(idp->GetIDPID()) : static_cast<short>(NO_IDP);
}

bool MDU::SetPrimaryIDP(dps::IDP* idp) {
    if (idp == nullptr) return false;
    // The unit does not own the IDP, which must stay alive as long as the unit may be painted.
    primaryIDP_ = idp;
    return true;
}

void MDU::SetPowerButtonArea(float uMin, float vMin, float uMax, float vMax) {
    // The arguments come as two corners, but Area lists both u bounds before both v bounds, so the
    // middle two change places.
    powerButton_ = {uMin, uMax, vMin, vMax};
}

void MDU::SetEdgeButtonArea(float uMin, float vMin, float uMax, float vMax) {
    edgeButtons_ = {uMin, uMax, vMin, vMax};
}

// Works in page pixels at 5 x 9 per cell. Column 10, row 2 gives x = 50, y = 18: a base from 50 to
// 54 at y = 24 and the apex at (52, 18).
void MDU::DrawDelta(int column, int row, char attribute) {
    const std::int32_t x = 5 * column, y = 9 * row;
    const auto a = static_cast<std::uint8_t>(attribute);
    lines.push_back({x, y + 6, x + 4, y + 6, a});
    lines.push_back({x, y + 6, x + 2, y, a});
    lines.push_back({x + 4, y + 6, x + 2, y, a});
}

// For column 10, row 2 the ellipse's box runs from (50, 20) to (54, 26), with the bar at y = 22.
void MDU::DrawTheta(int column, int row, char attribute) {
    const std::int32_t x = 5 * column, y = 9 * row;
    const auto a = static_cast<std::uint8_t>(attribute);
    ellipses.push_back({x, y + 2, x + 4, y + 8, a});
    lines.push_back({x, y + 4, x + 4, y + 4, a});
}

}  // namespace vc
