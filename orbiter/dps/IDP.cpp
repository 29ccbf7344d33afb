/*
 * Collects key codes in a scratch pad and turns finished entries into crew entries for the GPC
 * software or into a change of SPEC page. PutKey dispatches each key. EXEC and PRO parse the pad's
 * text before their own code is stored, and the pad stays filled until a later key clears it.
 * ITEM, EXEC and OPS entries pass through waitingEntries_, which SendCrewEntries offers for one
 * bus cycle and BusCommand hands over when polled. SPEC entries change spec_ directly, and OnPaint
 * reads spec_ and disp_ to choose the page.
 */
#include "dps/IDP.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "Atlantis.h"
#include "dps/CrewEntryWords.h"
#include "gpcsw/SimpleGPCSystem.h"

namespace dps {

namespace {

//! The scenario key of one of the processor's pages ("IDP2 SPEC").
std::string PageKey(unsigned short id, const char* page) {
    return fw::BoundedFormat(32, "IDP%u %s", static_cast<unsigned>(id), page);
}

//! Scratch-pad text by key code; codes without an entry add nothing.
// clang-format off
constexpr const char* kKeyTexts[32] = {  // one row of the key grid per line
    "",          "",          "",          "ACK",
    "GPC/IDP ",  "A",         "B",         "C",
    "I/O RESET", "D",         "E",         "F",
    "ITEM ",     "1",         "2",         "3",
    " EXEC",     "4",         "5",         "6",
    "OPS ",      "7",         "8",         "9",
    "SPEC ",     "-",         "0",         "+",
    "",          "",          ".",         " PRO",
};
// clang-format on

//! Largest magnitude an entered number reads as: far above every item, mode and page number, and far
//! enough below INT_MAX that counting items on from it cannot overflow.
constexpr long long kEnteredNumberLimit = 1000000000;

//! The integer at the start of text (blanks, an optional sign, digits), 0 when there is none; a longer
//! number saturates at kEnteredNumberLimit instead of overflowing.
long long LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // A sign is consumed even when no digit follows, so "+" alone reads as 0.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // value is at most 1000000000 before this step, so the product stays near ten thousand
        // million and fits; clamping after each digit keeps that true for any length.
        value = value * 10 + (text[i] - '0');
        if (value > kEnteredNumberLimit) value = kEnteredNumberLimit;
    }
    return negative ? -value : value;
}

//! Where the text after the first occurrence of keyword begins; npos when the keyword is absent.
std::size_t After(const std::string& text, const char* keyword) {
    // For "OPS 201" and the keyword "OPS " this gives 4, the index of the "2".
    const std::size_t at = text.find(keyword);
    return at == std::string::npos ? at : at + std::strlen(keyword);
}

}  // namespace

IDP::IDP(AtlantisSubsystemDirector* director, const std::string& name, unsigned short idpID)
    : AtlantisSubsystem(director, name), idpID_(idpID) {
    // Every terminal names this object as its owner, so BusCommand tells them apart by address.
    // The four FC terminals share one id: 11 for processor 2.
    dk_.Init(this, this, "DK", DK_BUS_ID);
    for (int i = 0; i < FC_TERMINALS; ++i)
        fc_[static_cast<std::size_t>(i)].Init(this, this, "FC" + std::to_string(i + 1),
                                              static_cast<std::int16_t>(idpID + 9));
}

IDP::~IDP() = default;

const char* IDP::KeyText(std::uint8_t keyCode) {
    // PutKey accepts codes up to 255 but the table ends at 31, so the higher ones sit in the pad
    // without text.
    return keyCode < std::size(kKeyTexts) ? kKeyTexts[keyCode] : "";
}

bool IDP::IsEntryComplete() const {
    // Without this test the unsigned index below would wrap around on an empty pad.
    if (padLength_ == 0) return false;
    const std::uint8_t last = pad_[padLength_ - 1];
    return last == KEY_EXEC || last == KEY_PRO;
}

void IDP::ClearScratchPad(int) {
    // Old codes stay in the array behind the leading 0; readers must stop at padLength_ or at that
    // 0.
    padLength_ = 0;
    pad_[0] = 0;
}

void IDP::ReservedA() {}
void IDP::ReservedB() {}
void IDP::ReservedC() {}
void IDP::ReservedD() {}

bool IDP::ReservedQuery() const {
    return false;
}

void IDP::RaiseReservedFlag() {
    reservedFlag_ = true;
}

void IDP::AppendKey(std::uint8_t keyCode) {
    // A full pad keeps its length: the newest key takes the last place.
    if (padLength_ == SCRATCH_PAD_KEYS) {
        // An EXEC or PRO pressed on a full pad therefore still completes the entry, and the
        // closing 0 at index 120 is untouched.
        pad_[SCRATCH_PAD_KEYS - 1] = keyCode;
        return;
    }
    pad_[padLength_++] = keyCode;
    pad_[padLength_] = 0;
}

bool IDP::PutKey(unsigned short, int keyCode) {
    // Code 0 ends the pad, so storing it would silently cut the entry.
    if (keyCode <= 0 || keyCode > 255) return true;
    const auto code = static_cast<std::uint8_t>(keyCode);
    switch (code) {
        case KEY_ITEM:
        case KEY_OPS:
        case KEY_SPEC:
            // Only a finished entry is cleared. Pressed in the middle of one, the key is appended
            // to it.
            if (IsEntryComplete()) ClearScratchPad(0);
            AppendKey(code);
            break;
        case KEY_EXEC:
            // Must run before the key is stored: OnExec tests IsEntryComplete, and with EXEC
            // already in the pad each ITEM entry would pass for a finished one and send a bare
            // EXEC.
            OnExec();
            AppendKey(code);
            break;
        case KEY_PRO:
            OnPro();
            AppendKey(code);
            break;
        case KEY_RESUME:
            OnResume();
            break;
        case KEY_CLEAR:
            OnClear();
            break;
        default:
            AppendKey(code);
            break;
    }
    // Ignored codes also give true, so the result does not tell whether a key had an effect.
    return true;
}

void IDP::OnClear() {
    if (IsEntryComplete()) {
        ClearScratchPad(0);
    } else if (padLength_ > 0) {
        // The removed key's place becomes the new closing 0.
        pad_[--padLength_] = 0;
    }
}

void IDP::OnResume() {
    // One press drops one page, so a SPEC beneath a DISP comes back into view first and takes a
    // second press to leave.
    if (disp_ != NO_PAGE) {
        disp_ = NO_PAGE;
    } else if (spec_ != NO_PAGE) {
        spec_ = NO_PAGE;
    }
}

std::string IDP::GetScratchPadLineString() const {
    std::string text;
    for (std::size_t i = 0; i < padLength_; ++i) text += KeyText(pad_[i]);
    // OnExec and OnPro parse this same text, so keys beyond the cut do not take part in an entry.
    if (text.size() > SCRATCH_PAD_TEXT) text.resize(SCRATCH_PAD_TEXT);
    return text;
}

const std::uint8_t* IDP::GetScratchPadKeyCodes() const {
    return pad_.data();
}

Atlantis* IDP::Vessel() const {
    return director_ ? GetVessel() : nullptr;
}

SimpleGPCSystem* IDP::GPCSystem() const {
    Atlantis* vessel = Vessel();
    return vessel ? vessel->GetGPCSystem() : nullptr;
}

void IDP::OnExec() {
    const auto spec = static_cast<std::uint16_t>(spec_);
    // EXEC on an empty pad, or repeated after a finished entry, is sent on its own with item 0.
    if (padLength_ == 0 || IsEntryComplete()) {
        AppendCrewEntry(waitingEntries_, {CrewEntry::EXEC, spec, 0, ""});
        SendCrewEntries();
        return;
    }

    std::string text = GetScratchPadLineString();
    const std::size_t item = text.find("ITEM ");
    if (item == std::string::npos) return;
    text.erase(item, 5);

    // "<item>" alone, or "<item><sign><value>[<sign><value>...]": each further value goes to the next item.
    std::size_t sign = text.find_first_of("+-");
    // "ITEM 5+12-3" is "5+12-3" by now: sign is 1 and the item number 5. Without a sign, substr
    // takes the whole text.
    auto itemNumber = static_cast<std::int32_t>(LeadingInteger(std::string_view(text).substr(0, sign)));
    if (sign == std::string::npos) {
        AppendCrewEntry(waitingEntries_, {CrewEntry::ITEM, spec, itemNumber, ""});
    }
    while (sign != std::string::npos) {
        const std::size_t next = text.find_first_of("+-", sign + 1);
        // The value keeps its sign. In the example item 5 gets "+12" and item 6 gets "-3"; two
        // signs in a row give the first item a value of just the sign.
        const std::string value = text.substr(sign, next == std::string::npos ? next : next - sign);
        AppendCrewEntry(waitingEntries_, {CrewEntry::ITEM, spec, itemNumber++, value});
        sign = next;
    }
    SendCrewEntries();
}

void IDP::SendCrewEntries() {
    // The entries must be queued before this call, because the poll that collects them happens
    // within the cycle. Clearing afterwards keeps an entry nobody took from going out with a later
    // one.
    if (ShuttleBus* bus = dk_.GetBus()) bus->RunCycle();
    waitingEntries_.clear();
}

void IDP::OnPro() {
    const std::string text = GetScratchPadLineString();
    if (const std::size_t ops = After(text, "OPS "); ops != std::string::npos) {
        // The GPCs check the transition when the request reaches them.
        const auto mode = static_cast<std::int32_t>(LeadingInteger(std::string_view(text).substr(ops)));
        AppendCrewEntry(waitingEntries_, {CrewEntry::OPS, static_cast<std::uint16_t>(spec_), mode, ""});
        SendCrewEntries();
    } else if (const std::size_t specAt = After(text, "SPEC "); specAt != std::string::npos) {
        Atlantis* vessel = Vessel();
        const long long spec = LeadingInteger(std::string_view(text).substr(specAt));
        // The range is tested before narrowing to 16 bits, so a large number cannot wrap into a
        // valid page and NO_PAGE cannot be typed. A refused number leaves the shown SPEC as it
        // was.
        if (vessel && spec >= 0 && spec <= INT16_MAX && vessel->IsValidSPEC(0, static_cast<int>(spec)))
            spec_ = static_cast<std::int16_t>(spec);
    }
}

bool IDP::OnPaint(vc::MDU* pMDU) {
    SimpleGPCSystem* gpc = GPCSystem();
    if (gpc == nullptr) return false;
    const std::int16_t page = disp_ != NO_PAGE ? disp_ : spec_;
    return gpc->OnPaint(static_cast<std::uint16_t>(page), pMDU);
}

BusTerminal* IDP::GetFCTerminal(int index) {
    return index >= 0 && index < FC_TERMINALS ? &fc_[static_cast<std::size_t>(index)] : nullptr;
}

std::optional<BusReply> IDP::BusCommand(BusTerminal* terminal, const BusCommandRecord& command) {
    // Commands on the FC terminals, and other modes on "DK", leave the queue alone and are only
    // echoed.
    if (terminal == &dk_ && command.mode == CREW_ENTRY_POLL_MODE) {
        std::size_t at = 0;
        while (at < waitingEntries_.size()) {
            const auto count = static_cast<std::uint16_t>(
                std::min<std::size_t>(waitingEntries_.size() - at, BusTerminal::MAX_WRITE_WORDS));
            const std::uint16_t taken = dk_.WriteData(count, waitingEntries_.data() + at);
            // A terminal that takes no more words ends the loop, which would otherwise never
            // finish.
            if (taken == 0) break;
            at += taken;
        }
        // Only the words taken are removed; the rest stay in order for another poll in the same
        // cycle.
        waitingEntries_.erase(waitingEntries_.begin(),
                              waitingEntries_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return EchoReply(command);
}

bool IDP::OnParseLine(const char* line) {
    const std::string specKey = PageKey(idpID_, "SPEC");
    const std::string dispKey = PageKey(idpID_, "DISP");
    std::int16_t* page = nullptr;
    const char* valueText = nullptr;
    if ((valueText = orvex::ScenarioKeyValue(line, specKey)))
        page = &spec_;
    else if ((valueText = orvex::ScenarioKeyValue(line, dispKey)))
        page = &disp_;
    else
        return false;

    int value = 0;
    // The limits match the 16-bit page, so the cast below loses nothing. A bad value still counts
    // as handled, and the page keeps its value.
    if (!orvex::ReadScenarioInt(valueText, value, NO_PAGE, INT16_MAX)) {
        fw::WriteLog(400, "(IDP::OnParseLine) Bad page number in scenario line \"%s\"; ignored.", line);
        return true;
    }
    *page = static_cast<std::int16_t>(value);
    return true;
}

void IDP::OnSaveState(FILEHANDLE scn) const {
    const std::string specKey = PageKey(idpID_, "SPEC");
    const std::string dispKey = PageKey(idpID_, "DISP");
    // Both lines are written even for NO_PAGE, which the parser accepts as -1. The pad and waiting
    // entries are not saved.
    oapiWriteScenario_int(scn, specKey.c_str(), spec_);
    oapiWriteScenario_int(scn, dispKey.c_str(), disp_);
}

}  // namespace dps
