// The sound kit stand-in: records every call with the simulation time.
#include <orvex/sound.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "cockpit/cockpit_host.h"
#include "core/host.h"
#include "core/host_vessel.h"

using orvex::host::cockpit::CockpitHost;
using orvex::host::cockpit::SoundCall;

namespace {

// Adds the call to the history and passes the same values on as a line of text. The vessel name is
// filled in only when the id has a connection. The result refers to the stored entry, so that
// callers can mark it accepted once their checks pass; the text line is already written by then
// and does not show the outcome.
SoundCall& record(CockpitHost& c, const char* call, int id, int slot = 0, const char* text = nullptr,
                  int a = 0, int b = 0, int d = 0) {
    SoundCall s;
    s.simt = c.host().simT();
    s.call = call;
    s.id = id;
    s.slot = slot;
    s.text = text ? text : "";
    s.a = a;
    s.b = b;
    s.c = d;
    if (auto* conn = c.soundConnection(id); conn && conn->vessel) s.vessel = conn->vessel->name;
    c.soundCalls().push_back(s);
    // A longer line is cut to 511 characters; the history entry keeps the full text.
    char line[512];
    std::snprintf(line, sizeof line, "sound %.3f %s id=%d slot=%d %s %d %d %d", s.simt, call, id, slot,
                  s.text.c_str(), a, b, d);
    c.host().recordCall(line);
    return c.soundCalls().back();
}

//! Whether a slot still plays at simulation time t (a single play ends after the wave's length).
bool playing(CockpitHost::SoundSlot& s, double t) {
    // The end of a single play is noticed only here, when someone asks, so the flag must be read
    // through this function. A looped wave ignores its end time.
    if (s.playing && !s.looped && t >= s.until) s.playing = false;
    return s.playing;
}

}  // namespace

namespace orvex::host::cockpit {

int CockpitHost::soundConnect(OBJHANDLE vessel) {
    HostVessel* v = host_.vesselByHandle(vessel);
    int id = -1;
    // An unknown vessel or disabled sound leaves the id at -1, and no connection is made.
    if (v != nullptr && host_.settings.soundEnabled) {
        id = nextSoundId_++;
        sound_[id].vessel = v;
    }
    SoundCall& s = record(*this, "connect", id);
    // Names the vessel for refused calls too, which record cannot do without a connection.
    if (v) s.vessel = v->name;
    s.accepted = id != -1;
    return id;
}

CockpitHost::SoundConnection* CockpitHost::soundConnection(int id) {
    auto it = sound_.find(id);
    return it == sound_.end() ? nullptr : &it->second;
}

double CockpitHost::waveLength(const std::string& directory, const std::string& file) {
    // The length of a PCM wave file from its header, or the default when it cannot be read.
    std::string path = directory;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += file;
    auto real = host_.resolveRead(path);
    if (!real) return settings.defaultWaveLength_s;
    std::ifstream in(*real, std::ios::binary);
    char hdr[44];
    // Files shorter than the 44 header bytes, or without both tags, get the default length.
    if (!in.read(hdr, sizeof hdr) || std::memcmp(hdr, "RIFF", 4) != 0 || std::memcmp(hdr + 8, "WAVE", 4) != 0)
        return settings.defaultWaveLength_s;
    auto u32 = [&](int at) {
        // Little-endian; going through unsigned char stops bytes from 0x80 up being sign-extended.
        // The bytes 44 AC 00 00 give 44100.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(hdr[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(hdr[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(hdr[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(hdr[at + 3])) << 24;
    };
    const std::uint32_t byteRate = u32(28), dataSize = u32(40);
    // Data size over bytes per second: 88200 bytes at 44100 per second last 2 s. A zero rate would
    // divide by zero, hence the default.
    return byteRate > 0 ? static_cast<double>(dataSize) / byteRate : settings.defaultWaveLength_s;
}

}  // namespace orvex::host::cockpit

int ConnectToOrbiterSoundDLL(OBJHANDLE hVessel) {
    CockpitHost* c = CockpitHost::current();
    return c ? c->soundConnect(hVessel) : -1;
}

BOOL SetMyDefaultWaveDirectory(const char* dir) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr) return false;
    // The directory belongs to the connection most recently made (the kit's own rule: one per module).
    SoundCall& s = record(*c, "directory", -1, 0, dir);
    // Searches backwards for the newest connect that got an id, passing over refused ones. The
    // history therefore decides which connection is meant.
    for (auto it = c->soundCalls().rbegin(); it != c->soundCalls().rend(); ++it)
        if (it->call == "connect" && it->id != -1) {
            if (auto* conn = c->soundConnection(it->id)) conn->directory = dir ? dir : "";
            s.id = it->id;
            s.accepted = true;
            break;
        }
    return s.accepted;
}

BOOL RequestLoadVesselWave3(int id, int slot, const char* file, int type) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr) return false;
    // Recorded before the checks, so refused loads show up in the history as well.
    SoundCall& s = record(*c, "load", id, slot, file, type);
    auto* conn = c->soundConnection(id);
    if (conn == nullptr || file == nullptr) return false;
    auto& w = conn->slots[slot];
    // Starts the slot afresh: loading over a playing wave ends it.
    w = CockpitHost::SoundSlot{};
    w.file = file;
    w.type = type;
    // Uses the directory as it is now, so the directory has to be set before loading; a later
    // change does not alter this length.
    w.length_s = c->waveLength(conn->directory, file);
    s.accepted = true;
    return true;
}

// Needs a loaded slot. With a 2 s wave, a play at time 10 ends at 12; another at 11 keeps that
// end, while one at 13 starts over and ends at 15. The frequency is only recorded.
BOOL PlayVesselWave3(int id, int slot, int loop, int volume, int frequency) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr) return false;
    SoundCall& s = record(*c, "play", id, slot, nullptr, loop, volume, frequency);
    auto* conn = c->soundConnection(id);
    if (conn == nullptr) return false;
    auto it = conn->slots.find(slot);
    if (it == conn->slots.end()) return false;
    auto& w = it->second;
    const double t = c->host().simT();
    // A play while the wave plays changes its volume and loop mode but does not restart it.
    if (!playing(w, t)) w.until = t + w.length_s;
    w.playing = true;
    w.looped = loop != NOLOOP;
    w.volume = volume;
    s.accepted = true;
    return true;
}

BOOL StopVesselWave3(int id, int slot) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr) return false;
    SoundCall& s = record(*c, "stop", id, slot);
    auto* conn = c->soundConnection(id);
    if (conn == nullptr) return false;
    auto it = conn->slots.find(slot);
    if (it == conn->slots.end()) return false;
    // With the flag cleared, the next play sets a new end time and so starts from the beginning.
    it->second.playing = false;
    s.accepted = true;
    return true;
}

// Leaves no entry in the history, unlike the other calls on a slot, and gives false for an unknown
// id or slot.
BOOL IsPlayingVesselWave3(int id, int slot) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr) return false;
    auto* conn = c->soundConnection(id);
    if (conn == nullptr) return false;
    auto it = conn->slots.find(slot);
    return it != conn->slots.end() && playing(it->second, c->host().simT());
}

BOOL SoundOptionOnOff3(int id, int option, BOOL on) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr) return false;
    SoundCall& s = record(*c, "option", id, 0, nullptr, option, on);
    auto* conn = c->soundConnection(id);
    if (conn == nullptr) return false;
    // Any non-zero value counts as on, and the last setting of an option wins.
    conn->options[option] = on != 0;
    s.accepted = true;
    return true;
}
