// An integrated display processor: collects the keys of a CRT keyboard in a scratch pad, acts on
// completed entries (ITEM ... EXEC, OPS ... PRO, SPEC ... PRO), keeps the SPEC and DISP page it shows and
// paints that page into a display unit through the GPC software system.
//
// Keys arrive only through PutKey, as codes 4 x row + column of the 8 x 4 keyboard grid. An entry is
// complete once its last key is EXEC or PRO; the next ITEM, OPS or SPEC key then starts a new one.
//
// Page numbers are signed here (NO_PAGE for none) and go to the GPC software as unsigned 16-bit
// values, so "none" arrives there as 65535.
//
// Scenario lines (the processor parses whole lines, inside its block or loose in the vessel's lines):
//   IDP<n> SPEC <page>
//   IDP<n> DISP <page>
// with <n> this processor's number; a page outside -1..32767 or without a number is logged and ignored.
//
// Bus terminals: "DK" (bus id DK_BUS_ID) on the processor's keyboard bus, "FC1".."FC4" (bus id IDP number
// + 9) on the flight-critical buses. ITEM, EXEC and OPS entries reach the GPC software only over the
// keyboard bus: the processor queues them and runs a cycle of that bus, in which the GPCs poll the "DK"
// terminal and read the entries back (CrewEntryWords.h). A processor whose "DK" terminal is on no bus
// reaches no software.
#pragma once

#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dps/ShuttleBus.h"

namespace vc {
class MDU;
}

namespace dps {

class SimpleGPCSystem;

class IDP : public AtlantisSubsystem, public IConnectedToBus {
  public:
    //! Key codes that the processor acts on.
    enum KeyCode : std::uint8_t {
        KEY_ITEM = 12,
        KEY_EXEC = 16,
        KEY_OPS = 20,
        KEY_SPEC = 24,
        KEY_RESUME = 28,
        KEY_CLEAR = 29,
        KEY_PRO = 31,
    };
    static constexpr std::size_t SCRATCH_PAD_KEYS = 120;
    //! Longest scratch-pad text; the rest of a longer entry is cut.
    static constexpr std::size_t SCRATCH_PAD_TEXT = 249;
    static constexpr std::int16_t NO_PAGE = -1;
    static constexpr std::int16_t DK_BUS_ID = 10;
    static constexpr int FC_TERMINALS = 4;

    IDP(AtlantisSubsystemDirector* director, const std::string& name, unsigned short idpID);
    ~IDP() override;

    unsigned short GetIDPID() const { return idpID_; }
    std::int16_t GetSpec() const { return spec_; }
    std::int16_t GetDisp() const { return disp_; }
    void SetSpec(std::int16_t spec) { spec_ = spec; }
    void SetDisp(std::int16_t disp) { disp_ = disp; }

    //! Empties the pad (the argument is not used).
    virtual void ClearScratchPad(int unused);
    virtual void ReservedA();
    virtual void ReservedB();
    virtual void ReservedC();
    virtual void ReservedD();
    //! After a complete entry empties the pad, else removes its last key.
    virtual void OnClear();
    //! Sends EXEC for the current SPEC, or the values of an ITEM entry, to the GPC software.
    virtual void OnExec();
    //! Requests the OPS or SPEC of the entry when it is allowed.
    virtual void OnPro();
    //! Drops the DISP, or else the SPEC, that is shown.
    virtual void OnResume();
    virtual bool ReservedQuery() const;
    //! The pad as text, at most SCRATCH_PAD_TEXT characters.
    virtual std::string GetScratchPadLineString() const;
    //! The pad's key codes, ended by a code 0.
    virtual const std::uint8_t* GetScratchPadKeyCodes() const;
    virtual void RaiseReservedFlag();
    //! The one entry point for keys (the keyboard id is not used); codes outside 1..255 are ignored.
    virtual bool PutKey(unsigned short keyboard, int keyCode);
    //! Paints the DISP page when one is shown, else the SPEC page; the GPC software's answer.
    virtual bool OnPaint(vc::MDU* pMDU);

    bool OnParseLine(const char* line) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool ParsesWholeLines() const override { return true; }

    //! The scratch-pad text of one key code; empty for codes without text.
    static const char* KeyText(std::uint8_t keyCode);
    //! Number of keys in the pad.
    std::size_t GetScratchPadLength() const { return padLength_; }
    //! True when the last key in the pad is EXEC or PRO.
    bool IsEntryComplete() const;

    //! A keyboard poll on "DK" is answered with the waiting crew entries, written into that terminal;
    //! every command is answered with its own words.
    std::optional<BusReply> BusCommand(BusTerminal* terminal, const BusCommandRecord& command) override;
    BusTerminal& GetDKTerminal() { return dk_; }
    //! "FC1".."FC4" by index 0..3; null for another index.
    BusTerminal* GetFCTerminal(int index);

  private:
    void AppendKey(std::uint8_t keyCode);
    //! Runs a cycle of the keyboard bus for the waiting entries; they are dropped when no GPC took them.
    void SendCrewEntries();
    //! The owning vessel; null for a processor outside a vessel.
    Atlantis* Vessel() const;
    //! The vessel's GPC software system, or null (no vessel or no system).
    SimpleGPCSystem* GPCSystem() const;

    unsigned short idpID_;
    std::array<std::uint8_t, SCRATCH_PAD_KEYS + 1> pad_{};  //!< keys in the order typed, then 0
    std::size_t padLength_ = 0;
    std::int16_t spec_ = NO_PAGE;
    std::int16_t disp_ = NO_PAGE;  //!< painted in preference to the SPEC
    bool reservedFlag_ = false;
    BusTerminal dk_;
    std::array<BusTerminal, FC_TERMINALS> fc_;
    std::vector<std::uint16_t> waitingEntries_;  //!< CrewEntryWords, until a GPC polls
};

}  // namespace dps
