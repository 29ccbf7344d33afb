/*
 * Links a computer's bus controllers to the flight software and keeps its memory image in the
 * scenario. In a bus cycle the command phase polls the keyboard buses; the read phase then drains
 * the terminals' words, decodes them and passes each entry to Deliver. RAM32 turns memory into
 * scenario lines and back using only the virtual word accesses and NextNonZeroWord. RAM32S holds
 * the cells and a map of written blocks that lets a save skip untouched memory, so a write that
 * bypasses CellForWrite could be lost from the scenario.
 */
#include "dps/GPC.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Atlantis.h"
#include "dps/CrewEntryWords.h"
#include "dps/IDP.h"
#include "gpcsw/SimpleGPCSystem.h"

namespace dps {

namespace {

constexpr const char* kICCNames[GPC::ICC_TERMINALS] = {"ICCA", "ICCB", "ICCC", "ICCD"};
// The format string in OnSaveState spells out eight words, so it must change together with this.
constexpr std::uint32_t kWordsPerMemoryLine = 8;

//! The GPC software system of the vessel the subsystem belongs to; null outside a vessel.
SimpleGPCSystem* GPCSystemOf(const AtlantisSubsystem& subsystem) {
    Atlantis* vessel = subsystem.GetVessel();
    return vessel ? vessel->GetGPCSystem() : nullptr;
}

//! Hands one crew entry to the software, as the display processor once did by direct calls.
void Deliver(SimpleGPCSystem& gpc, const CrewEntry& entry) {
    // No default is needed for entries off the bus, since ReadCrewEntries stops at any kind other
    // than these three.
    switch (entry.kind) {
        case CrewEntry::ITEM:
            gpc.ItemInput(entry.spec, entry.number, entry.text.c_str());
            break;
        case CrewEntry::EXEC:
            gpc.ExecPressed(entry.spec);
            break;
        case CrewEntry::OPS:
            // A negative number would wrap to a large unsigned mode.
            if (entry.number > 0 && gpc.IsValidMajorModeTransition(static_cast<unsigned int>(entry.number)))
                gpc.SetMajorMode(static_cast<unsigned int>(entry.number));
            break;
    }
}

//! A hexadecimal number of at most 32 bits at text; false (and end unchanged) when there is none.
bool ReadHex(const char*& text, std::uint32_t& value) {
    while (*text == ' ' || *text == '\t') ++text;
    // Refuses a sign, which strtoull would accept: "-1" would come back as a huge wrapped value.
    if (!std::isxdigit(static_cast<unsigned char>(*text))) return false;
    // strtoull sets errno on overflow but never clears it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 16);
    if (errno != 0 || v > std::numeric_limits<std::uint32_t>::max()) return false;
    value = static_cast<std::uint32_t>(v);
    text = end;
    return true;
}

}  // namespace

// ---- GPC ----

GPC::GPC(AtlantisSubsystemDirector* director, const std::string& name, unsigned short gpcNumber)
    : AtlantisSubsystem(director, name), gpcNumber_(gpcNumber) {
    for (int i = 0; i < BOUND_CONTROLLERS; ++i)
        controllers_[static_cast<std::size_t>(i)].Init(this, this, "MIA" + std::to_string(i + 1),
                                                       static_cast<std::int16_t>(gpcNumber));
    // The last four controllers stay unbound, but the GPC still hears their bus events.
    for (int i = BOUND_CONTROLLERS; i < BUS_CONTROLLERS; ++i)
        controllers_[static_cast<std::size_t>(i)].Init(this, this, "", BIU::UNBOUND);
    // For GPC 1 the four ids come out as 3, 4, 5 and 1; the modulo keeps them within 1 to 5.
    for (int k = 0; k < ICC_TERMINALS; ++k)
        icc_[static_cast<std::size_t>(k)].Init(this, this, kICCNames[k],
                                               static_cast<std::int16_t>((gpcNumber + k + 1) % 5 + 1));
}

GPC::~GPC() = default;

void GPC::OnPropagate(double simT, double simDT, double mjd) {
    bool wired = false;
    for (auto& word : inputWords_) {
        // Propagated before the connection test, so the short circuit below skips only the test
        // and never a word's propagation.
        word.Propagate(simT, simDT, mjd);
        wired = wired || word.AnyInputConnected();
    }
    outputWord_.Propagate(simT, simDT, mjd);
    // Wiring is done by post-creation, and words of unconnected inputs stay 0 (the output word drives
    // nothing): a GPC none of whose word inputs is connected has nothing to propagate, ever.
    if (!wired) MarkIdleHook(HOOK_PROPAGATE);
}

BusController* GPC::GetController(int number) {
    return number >= 1 && number <= BUS_CONTROLLERS ? &controllers_[static_cast<std::size_t>(number - 1)]
                                                    : nullptr;
}

BusTerminal* GPC::GetICCTerminal(int index) {
    return index >= 0 && index < ICC_TERMINALS ? &icc_[static_cast<std::size_t>(index)] : nullptr;
}

// Tells controllers apart by address, not by name or bus id. Controller 6 is element 5 of the
// array and gives bus 0; controller 9 gives bus 3.
int GPC::KeyboardBus(const BusController* controller) const {
    for (int k = 0; k < KEYBOARD_BUSES; ++k)
        if (controller == &controllers_[static_cast<std::size_t>(FIRST_KEYBOARD_CONTROLLER - 1 + k)])
            return k;
    return -1;
}

void GPC::BusCommandPhase(BusController* controller) {
    // The GPC listens to all its controllers, so this is called for others than the keyboard ones
    // too.
    if (KeyboardBus(controller) < 0) return;
    BusCommandRecord poll;
    poll.mode = CREW_ENTRY_POLL_MODE;
    // The direct reply is not used; the entries are picked up from the terminal's buffer in
    // BusReadPhase.
    controller->Transmit(IDP::DK_BUS_ID, poll);
}

void GPC::BusReadPhase(BusController* controller) {
    if (KeyboardBus(controller) < 0 || controller->GetBus() == nullptr) return;
    // The first GPC to read takes the words, so each entry reaches the software once.
    std::vector<std::uint16_t> words;
    for (BusTerminal* terminal : controller->GetBus()->Terminals()) {
        if (terminal->GetBusID() != IDP::DK_BUS_ID) continue;
        std::array<std::uint16_t, BusTerminal::MAX_WRITE_WORDS> chunk{};
        // Reads until the terminal returns 0 words. Chunks are joined before decoding, so an entry
        // that straddles two of them is still read whole.
        while (const std::uint16_t n =
                   terminal->ReadData(static_cast<std::uint16_t>(chunk.size()), chunk.data()))
            words.insert(words.end(), chunk.begin(), chunk.begin() + n);
    }
    if (words.empty()) return;
    SimpleGPCSystem* gpc = GPCSystemOf(*this);
    // The words have already been taken from the terminal here, so without a software system the
    // entries are dropped.
    if (gpc == nullptr) return;
    for (const CrewEntry& entry : ReadCrewEntries(words)) Deliver(*gpc, entry);
}

std::optional<BusReply> GPC::BusCommand(BusTerminal*, const BusCommandRecord& command) {
    return EchoReply(command);
}

std::optional<BusReply> GPC::Transmit(int controller, std::int16_t terminalID,
                                      const BusCommandRecord& command) {
    BusController* unit = GetController(controller);
    return unit ? unit->Transmit(terminalID, command) : std::nullopt;
}

// ---- memory images ----

bool RAM32::OnParseLine(const char* line) {
    const char* text = orvex::ScenarioKeyValue(line, "MEMORY");
    if (text == nullptr) return false;
    std::uint32_t first = 0;
    std::array<std::uint32_t, kWordsPerMemoryLine> words{};
    // The address counts words, not bytes, and must start a group of eight: 8 and 10 (hexadecimal)
    // pass, C does not.
    bool ok = ReadHex(text, first) && first < GetSize() && first % kWordsPerMemoryLine == 0;
    for (std::size_t i = 0; ok && i < words.size(); ++i) ok = ReadHex(text, words[i]);
    // Nothing has been stored up to this point, so a line with one bad word or trailing text
    // leaves the memory as it was.
    if (!ok || !orvex::IsScenarioLineEnd(text)) {
        orvex::LogBadScenarioValue("RAM32::OnParseLine", line);
        return true;
    }
    // Zero words are stored as well, replacing what the cells held. The size test matters for a
    // memory whose size is no multiple of eight.
    for (std::uint32_t i = 0; i < kWordsPerMemoryLine && first + i < GetSize(); ++i)
        Write32((first + i) * 4u, words[i]);
    return true;
}

void RAM32::OnSaveState(FILEHANDLE scn) const {
    // Only groups that hold something: a memory of zeros (as every GPC starts) writes nothing.
    for (std::uint32_t first = 0; first < GetSize(); first += kWordsPerMemoryLine) {
        const std::uint32_t next = NextNonZeroWord(first);
        if (next >= GetSize()) break;
        // Rounds down to the start of the group: word 13 gives 8. As the search began on a group
        // boundary, this cannot fall back into a group already written.
        first = next - next % kWordsPerMemoryLine;
        // A last group cut short by the end of memory is padded with the zeros of the array.
        const std::uint32_t count = std::min(kWordsPerMemoryLine, GetSize() - first);
        std::array<std::uint32_t, kWordsPerMemoryLine> words{};
        for (std::uint32_t i = 0; i < count; ++i) words[i] = Read32((first + i) * 4u);
        const std::string value =
            fw::BoundedFormat(128, "%5X %8X %8X %8X %8X %8X %8X %8X %8X", first, words[0], words[1], words[2],
                              words[3], words[4], words[5], words[6], words[7]);
        oapiWriteScenario_string(scn, "MEMORY", value.c_str());
    }
}

std::uint32_t RAM32::NextNonZeroWord(std::uint32_t from) const {
    while (from < GetSize() && Read32(from * 4u) == 0) ++from;
    // A start beyond the end also answers GetSize().
    return std::min(from, GetSize());
}

void RAM32::ReadImage(const char*) {
    oapiWriteLog("(RAM32::ReadImage) Unsupported function used.");
}

void RAM32::WriteImage(const char*) {
    oapiWriteLog("(RAM32::WriteImage) Unsupported function used.");
}

RAM32S::RAM32S() : cells_(WORDS) {}

// The word must be below WORDS; callers check that, not this method. Word 70000 lies in block 68,
// which is bit 4 of written_[1].
std::uint32_t& RAM32S::CellForWrite(std::uint32_t word) {
    const std::uint32_t block = word / BLOCK_WORDS;
    written_[block / 64] |= std::uint64_t{1} << (block % 64);
    return cells_[word];
}

std::uint32_t RAM32S::NextNonZeroWord(std::uint32_t from) const {
    while (from < WORDS) {
        const std::uint32_t block = from / BLOCK_WORDS;
        const std::uint32_t blockEnd = (block + 1) * BLOCK_WORDS;
        // A marked block may still hold only zeros, as writing 0 marks it too, so its cells are
        // searched and the loop moves on if none is set.
        if ((written_[block / 64] >> (block % 64) & 1u) != 0) {
            while (from < blockEnd && cells_[from] == 0) ++from;
            if (from < blockEnd) return from;
        }
        from = blockEnd;
    }
    return WORDS;
}

std::uint32_t RAM32S::Read32(std::uint32_t address) const {
    const std::uint32_t word = address / 4;
    // The low two address bits are dropped, so addresses 4 to 7 all read word 1.
    return word < WORDS ? cells_[word] : OUT_OF_RANGE;
}

std::uint16_t RAM32S::Read16(std::uint32_t address) const {
    const std::uint32_t value = Read32(address);
    return static_cast<std::uint16_t>((address & 2u) ? value >> 16 : value & 0xFFFFu);
}

float RAM32S::ReadFloat(std::uint32_t address) const {
    // Tested here rather than through Read32, whose OUT_OF_RANGE pattern would read as an ordinary
    // small negative float.
    if (address / 4 >= WORDS) return std::numeric_limits<float>::quiet_NaN();
    const std::uint32_t bits = cells_[address / 4];
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void RAM32S::Write32(std::uint32_t address, std::uint32_t value) {
    if (address / 4 < WORDS) CellForWrite(address / 4) = value;
}

void RAM32S::Write16(std::uint32_t address, std::uint16_t value) {
    if (address / 4 >= WORDS) return;
    std::uint32_t& cell = CellForWrite(address / 4);
    // Replaces one half and keeps the other: with 11112222 in the cell, writing ABCD gives
    // ABCD2222 at address 2 and 1111ABCD at address 0.
    cell = (address & 2u) ? (cell & 0x0000FFFFu) | (static_cast<std::uint32_t>(value) << 16)
                          : (cell & 0xFFFF0000u) | value;
}

void RAM32S::WriteFloat(std::uint32_t address, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Write32 supplies the range check and marks the block; a write outside the memory is ignored.
    Write32(address, bits);
}

AP101S::AP101S(AtlantisSubsystemDirector* director, const std::string& name, unsigned short gpcNumber)
    : GPC(director, name, gpcNumber) {}

AP101S::~AP101S() = default;

}  // namespace dps
