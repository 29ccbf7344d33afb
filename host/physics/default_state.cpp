// The host's default scenario state of a vessel (the keys are listed in docs/default-state.md).
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/host.h"
#include "core/host_vessel.h"
#include "physics/earth.h"
#include "physics/vessel_physics.h"
#include "physics/world.h"

namespace orvex::host::physics {

namespace {

std::string vec(const VECTOR3& v) {
    return FormatScenarioNumbers({v.x, v.y, v.z});
}

//! Case-insensitive key at the start of a line, followed by a blank or the end; returns the rest.
bool key(const char* line, std::string_view k, const char*& rest) {
    // The zero test stops the scan at the end of a line shorter than the key. `rest` is written
    // only on a match, so a caller may pass the same pointer as `line` and `rest` and, after a
    // failed try, test the next word from the same place.
    std::size_t i = 0;
    for (; i < k.size(); ++i) {
        if (!line[i] || std::tolower(static_cast<unsigned char>(line[i])) !=
                            std::tolower(static_cast<unsigned char>(k[i])))
            return false;
    }
    // A longer word that merely begins with the key is refused: "POSX 1 2" does not match POS.
    if (line[i] && line[i] != ' ' && line[i] != '\t') return false;
    rest = line + i;
    return true;
}

//! "within -90..90 deg" for a log line.
std::string rangeText(NumberRange r, const char* unit) {
    // An empty unit also drops the blank before it, so a level range ends right after its upper
    // limit.
    return "within " + FormatScenarioNumber(r.min) + ".." + FormatScenarioNumber(r.max) + (*unit ? " " : "") +
           unit;
}

//! Highest index a PRPLEVEL or THLEVEL entry may name.
constexpr int kMaxListIndex = 100000;

//! "i:level i:level ..." with each level within kLevel; false (list untouched) at the first bad entry.
bool readLevelList(const char* s, std::vector<std::pair<DWORD, double>>& list) {
    // Entries gather in a local list and replace the caller's only once the whole line has been
    // read. A bad third entry therefore doesn't leave the first two behind.
    std::vector<std::pair<DWORD, double>> read;
    while (true) {
        while (*s == ' ' || *s == '\t') ++s;
        // A line with no entries is valid and gives an empty list, which replaces whatever an
        // earlier line of the same key had stored.
        if (!*s) break;
        int idx = 0;
        double level = 0;
        const char* end = nullptr;
        // The colon must follow the index directly, and a blank or the end must follow the level.
        // "0:0.5 2:1" gives (0, 0.5) and (2, 1), while "0:0.5,2:1" fails at the comma. Reading the
        // level also moves `s` past it, which is what advances the loop.
        if (!ReadScenarioInt(s, idx, 0, kMaxListIndex, &end) || *end != ':' ||
            !ReadScenarioNumber(end + 1, level, limits::kLevel, &s) || (*s && *s != ' ' && *s != '\t'))
            return false;
        read.emplace_back(static_cast<DWORD>(idx), level);
    }
    list = std::move(read);
    return true;
}

void appendLevel(std::string& s, std::size_t index, double level) {
    if (!s.empty()) s += ' ';
    s += std::to_string(index) + ":" + FormatScenarioNumber(level);
}

}  // namespace

// Angles, rates and propellant levels are stored in other units than they are written in. Where a
// memo from applyDefaultState still matches the current state, the numbers read from the scenario
// are written again instead of converted ones, so loading and saving an unchanged vessel doesn't
// shift their last digits.
void World::writeDefaultState(HostVessel& vessel, FILEHANDLE scn) {
    VesselPhysics* p = vessel.physics;
    if (!p || !scn) return;
    const bool landed = p->landed();
    oapiWriteScenario_string(scn, "STATUS", landed ? "Landed Earth" : "Orbiting Earth");
    if (p->parent()) {
        // The parent places a carried vessel: only the link (below) is written.
    } else if (p->mode == VesselPhysics::Mode::Landed) {
        VECTOR3 deg{p->lng * DEG, p->lat * DEG, p->hdg * DEG};
        // The comparison is exact on purpose: the memo pairs the stored angles with the degrees
        // they were read from, and any change of longitude, latitude or heading must bring back
        // the converted values.
        if (p->surfMemo.valid && p->surfMemo.state == _V(p->lng, p->lat, p->hdg)) deg = p->surfMemo.text;
        oapiWriteScenario_string(scn, "POS", FormatScenarioNumbers({deg.x, deg.y}).c_str());
        oapiWriteScenario_string(scn, "HEADING", FormatScenarioNumber(deg.z).c_str());
    } else {
        // Position and velocity are kept in the units they are written in, so they need no memo.
        oapiWriteScenario_string(scn, "RPOS", vec(p->pos).c_str());
        oapiWriteScenario_string(scn, "RVEL", vec(p->vel).c_str());
        const VECTOR3 e = eulerAngles(p->R);
        // The Euler angles are derived from the rotation matrix here just as they were when the
        // memo was made, so an unturned vessel gives an exact match.
        const VECTOR3 arot = p->arotMemo.valid && p->arotMemo.state == e ? p->arotMemo.text : e * DEG;
        oapiWriteScenario_string(scn, "AROT", vec(arot).c_str());
        // VROT has the opposite sign to `wStd`. The memo in applyDefaultState is keyed by the
        // negated value too; both places must keep the same sign or the memo would stop matching.
        const VECTOR3 w = -p->wStd;
        const VECTOR3 vrot = p->vrotMemo.valid && p->vrotMemo.state == w ? p->vrotMemo.text : w * DEG;
        oapiWriteScenario_string(scn, "VROT", vec(vrot).c_str());
    }
    if (!p->propellants.empty()) {
        std::string s;
        for (std::size_t i = 0; i < p->propellants.size(); ++i) {
            const OrvexPropellant& r = *p->propellants[i];
            // A resource with no capacity is written as level 0 rather than dividing by zero.
            double level = r.maxMass() > 0 ? r.mass() / r.maxMass() : 0.0;
            // The level as read holds only while the mass is exactly what that level produced;
            // once propellant is used, the quotient above is written.
            if (i < p->prpMemo.size() && p->prpMemo[i].first == r.mass()) level = p->prpMemo[i].second;
            appendLevel(s, i, level);
        }
        oapiWriteScenario_string(scn, "PRPLEVEL", s.c_str());
    }
    {
        // Only running thrusters; with them the levels still waiting for a thruster of their index (a
        // save before the vessel has made it), as they were read.
        std::vector<std::pair<std::size_t, double>> levels;
        for (std::size_t i = 0; i < p->thrusters.size(); ++i)
            if (p->thrusters[i]->level() != 0) levels.emplace_back(i, p->thrusters[i]->level());
        // Pending entries whose index already has a thruster are skipped, so one index isn't
        // written from both sources.
        for (const auto& [idx, level] : p->pendingThrusterLevels)
            if (idx >= p->thrusters.size() && level != 0) levels.emplace_back(idx, level);
        // Pending levels stand in the order they were read, so sorting is what puts the line in
        // rising index order.
        std::sort(levels.begin(), levels.end());
        std::string s;
        for (const auto& [idx, level] : levels) appendLevel(s, idx, level);
        if (!s.empty()) oapiWriteScenario_string(scn, "THLEVEL", s.c_str());
    }
    if (VesselPhysics* par = p->parent()) {
        // Each side of the link is numbered among attachments of its own kind only: those to a
        // parent on this vessel, those to a child on the parent. If this vessel's list is child,
        // to-parent, link, and the parent's is child, child, peer, the result is "1:2," and the
        // parent's name.
        int own = 0, theirs = 0;
        for (auto& a : p->attachments) {
            if (a.get() == p->parentLink) break;
            if (a->toparent) ++own;
        }
        for (auto& a : par->attachments) {
            if (a.get() == p->parentLink->peer) break;
            if (!a->toparent) ++theirs;
        }
        const std::string link = std::to_string(own) + ":" + std::to_string(theirs) + "," + par->vessel.name;
        oapiWriteScenario_string(scn, "ATTACHED", link.c_str());
    }
}

// Returns true when the line's key belongs to the default state, even if its values were refused,
// and false for other keys or a vessel without physics. Values go to `st` in radians and metres;
// the numbers as read, and flags for which lines were present, go to `p->parsed` for
// applyDefaultState.
bool World::parseDefaultStateLine(HostVessel& vessel, const char* line, VESSELSTATUS2& st) {
    VesselPhysics* p = vessel.physics;
    if (!p || !line) return false;
    while (*line == ' ' || *line == '\t') ++line;
    const char* rest = nullptr;
    double v[3];
    // Returning true lets a branch end with `return bad(...)`: the line counts as handled, and its
    // values are not stored.
    auto bad = [&](const char* what, const std::string& accepted = "") {
        // A broken state line fails the load (the runner exits non-zero); the vessel keeps a sane state.
        host_.scenarioError("(Host) " + vessel.name + ": bad " + what + " line \"" + line + "\" ignored" +
                            (accepted.empty() ? "" : " (values " + accepted + ")"));
        return true;
    };
    // n numbers of one range; false when any is missing, non-finite or outside it.
    auto numbers = [&](int n, NumberRange range) { return ReadScenarioNumbers(rest, v, n, range); };
    if (key(line, "STATUS", rest)) {
        while (*rest == ' ' || *rest == '\t') ++rest;
        if (key(rest, "Landed", rest))
            st.status = 1;
        else if (key(rest, "Orbiting", rest))
            st.status = 0;
        else
            return bad("STATUS");
        while (*rest == ' ' || *rest == '\t') ++rest;
        const std::string bodyName(rest);
        // A missing body name is accepted silently. Another name is only logged, not counted as a
        // scenario error, and the reference body is Earth either way.
        if (!bodyName.empty() && strcasecmp(bodyName.c_str(), "Earth") != 0)
            host_.log("(Host) " + vessel.name + ": reference body \"" + bodyName + "\" unknown; Earth used");
        st.rbody = earth_.get();
        return true;
    }
    if (key(line, "RPOS", rest)) {
        if (!numbers(3, limits::kPosition_m)) return bad("RPOS", rangeText(limits::kPosition_m, "m"));
        // Lets applyDefaultState tell a position that was given from one left at its initial
        // value; only a given one is tested for lying inside Earth.
        p->parsed.rpos = true;
        st.rpos = _V(v[0], v[1], v[2]);
        return true;
    }
    if (key(line, "RVEL", rest)) {
        if (!numbers(3, limits::kVelocity_ms)) return bad("RVEL", rangeText(limits::kVelocity_ms, "m/s"));
        st.rvel = _V(v[0], v[1], v[2]);
        return true;
    }
    if (key(line, "AROT", rest)) {
        if (!numbers(3, limits::kAngle_deg)) return bad("AROT", rangeText(limits::kAngle_deg, "deg"));
        p->parsed.arot = true;
        p->parsed.arotDeg = _V(v[0], v[1], v[2]);
        st.arot = p->parsed.arotDeg * RAD;
        return true;
    }
    if (key(line, "VROT", rest)) {
        if (!numbers(3, limits::kRate_degs)) return bad("VROT", rangeText(limits::kRate_degs, "deg/s"));
        p->parsed.vrot = true;
        p->parsed.vrotDeg = _V(v[0], v[1], v[2]);
        st.vrot = p->parsed.vrotDeg * RAD;
        return true;
    }
    if (key(line, "POS", rest)) {
        const char* lat = nullptr;
        // The two numbers have different ranges, so they are read one by one, the latitude from
        // where the longitude ended. Nothing is stored unless both are good.
        if (!ReadScenarioNumber(rest, v[0], limits::kAngle_deg, &lat) ||
            !ReadScenarioNumber(lat, v[1], limits::kLatitude_deg))
            return bad("POS", "longitude " + rangeText(limits::kAngle_deg, "deg") + ", latitude " +
                                  rangeText(limits::kLatitude_deg, "deg"));
        p->parsed.pos = true;
        p->parsed.lngDeg = v[0];
        p->parsed.latDeg = v[1];
        st.surf_lng = v[0] * RAD;
        st.surf_lat = v[1] * RAD;
        return true;
    }
    if (key(line, "HEADING", rest)) {
        if (!numbers(1, limits::kAngle_deg)) return bad("HEADING", rangeText(limits::kAngle_deg, "deg"));
        p->parsed.hdg = true;
        p->parsed.hdgDeg = v[0];
        st.surf_hdg = v[0] * RAD;
        return true;
    }
    auto levelList = [] {
        return "index:level, index 0.." + std::to_string(kMaxListIndex) + ", level " +
               rangeText(limits::kLevel, "");
    };
    if (key(line, "PRPLEVEL", rest)) {
        if (!readLevelList(rest, p->parsed.fuel)) return bad("PRPLEVEL", levelList());
        return true;
    }
    if (key(line, "THLEVEL", rest)) {
        // Kept until the thruster of each index exists: at the end of the block or as it is made.
        if (!readLevelList(rest, p->pendingThrusterLevels)) return bad("THLEVEL", levelList());
        return true;
    }
    if (key(line, "ATTACHED", rest)) {
        char* end = nullptr;
        const long own = std::strtol(rest, &end, 10);
        // `end == rest` means strtol found no digits. For "0:1,Tug 2" this gives own index 0,
        // parent index 1 and the name "Tug 2": blanks inside a name stay and only trailing ones
        // are cut.
        if (end == rest || *end != ':') return bad("ATTACHED");
        const char* s = end + 1;
        const long theirs = std::strtol(s, &end, 10);
        if (end == s || *end != ',' || own < 0 || theirs < 0) return bad("ATTACHED");
        std::string name(end + 1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        if (name.empty()) return bad("ATTACHED");
        // A pending link also makes applyDefaultState leave the vessel's placing to the parent.
        p->pendingLinks.push_back({static_cast<int>(own), static_cast<int>(theirs), name});
        return true;
    }
    return false;
}

namespace {
//! Whether every number stateFault checks is finite and within its limits, in one pass: every
//! vessel is checked after every frame and nearly always is sound, so the checks that name the
//! fault run only when this fails.
bool stateSound(const VesselPhysics& p) {
    auto zero = [](const VECTOR3& a) { return zeroIfFinite(a.x) + zeroIfFinite(a.y) + zeroIfFinite(a.z); };
    const MATRIX3& R = p.R;
    double z = zero(p.pos) + zero(p.vel) + zero(p.wStd) + zero(_V(R.m11, R.m12, R.m13)) +
               zero(_V(R.m21, R.m22, R.m23)) + zero(_V(R.m31, R.m32, R.m33));
    // A NaN sum is caught as well, because NaN compares unequal to 0.
    if (z != 0.0 || !p.propellantsFinite()) return false;
    // A carried vessel gets its place from its parent, so only finiteness is required of it.
    if (p.parent()) return true;
    auto within = [](const VECTOR3& a, NumberRange r) {
        return r.Contains(a.x) && r.Contains(a.y) && r.Contains(a.z);
    };
    // The angles are held in radians but the limits are in degrees, hence the conversion. A landed
    // vessel's position and velocity need only be finite.
    if (p.mode == VesselPhysics::Mode::Landed)
        return limits::kAngle_deg.Contains(p.lng * DEG) && limits::kLatitude_deg.Contains(p.lat * DEG) &&
               limits::kAngle_deg.Contains(p.hdg * DEG);
    return within(p.pos, limits::kPosition_m) && within(p.vel, limits::kVelocity_ms) &&
           within(p.wStd * DEG, limits::kRate_degs);
}
}  // namespace

// Returns an empty string for a sound state, otherwise the first fault found. The checks must stay
// in step with stateSound: one added only here would not run while stateSound passes, and one
// added only there would give an empty text for a failed state.
std::string World::stateFault(const HostVessel& vessel) const {
    const VesselPhysics* p = vessel.physics;
    if (!p || stateSound(*p)) return {};
    auto finite = [](const VECTOR3& a) {
        return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
    };
    auto within = [](const VECTOR3& a, NumberRange r) {
        return r.Contains(a.x) && r.Contains(a.y) && r.Contains(a.z);
    };
    auto text = [](const VECTOR3& a) { return FormatScenarioNumbers({a.x, a.y, a.z}); };
    auto outside = [&](const char* what, const std::string& value, NumberRange r, const char* unit) {
        return std::string(what) + " " + value + " is not " + rangeText(r, unit);
    };
    const MATRIX3& R = p->R;
    const bool attitudeFinite =
        finite(_V(R.m11, R.m12, R.m13)) && finite(_V(R.m21, R.m22, R.m23)) && finite(_V(R.m31, R.m32, R.m33));
    // Finiteness comes before the ranges, and one message shows all three vectors, so the bad
    // component can be seen among the others.
    if (!finite(p->pos) || !finite(p->vel) || !finite(p->wStd) || !attitudeFinite)
        return "position " + text(p->pos) + " m, velocity " + text(p->vel) + " m/s, rotation " +
               text(p->wStd) + " rad/s" + (attitudeFinite ? "" : ", attitude") + " not finite";
    if (!p->parent() && p->mode == VesselPhysics::Mode::Landed) {
        const double lng = p->lng * DEG, lat = p->lat * DEG, hdg = p->hdg * DEG;
        if (!limits::kAngle_deg.Contains(lng))
            return outside("longitude", FormatScenarioNumber(lng), limits::kAngle_deg, "deg");
        if (!limits::kLatitude_deg.Contains(lat))
            return outside("latitude", FormatScenarioNumber(lat), limits::kLatitude_deg, "deg");
        if (!limits::kAngle_deg.Contains(hdg))
            return outside("heading", FormatScenarioNumber(hdg), limits::kAngle_deg, "deg");
    } else if (!p->parent()) {
        if (!within(p->pos, limits::kPosition_m))
            return outside("position", text(p->pos), limits::kPosition_m, "m");
        if (!within(p->vel, limits::kVelocity_ms))
            return outside("velocity", text(p->vel), limits::kVelocity_ms, "m/s");
        if (!within(p->wStd * DEG, limits::kRate_degs))
            return outside("rotation rate", text(p->wStd * DEG), limits::kRate_degs, "deg/s");
    }
    // This stands outside the branches above because propellant is checked for carried vessels
    // too.
    for (std::size_t i = 0; i < p->propellants.size(); ++i) {
        const OrvexPropellant& r = *p->propellants[i];
        if (!std::isfinite(r.mass()) || !std::isfinite(r.maxMass()))
            return "propellant resource " + std::to_string(i) + " mass not finite";
    }
    return {};
}

// Runs once the state lines have been parsed. The vessel is placed first and the memos of angles
// and rates are taken last, since they must record the state that placing really produced.
void World::applyDefaultState(HostVessel& vessel, const VESSELSTATUS2& st) {
    VesselPhysics* p = vessel.physics;
    if (!p) return;
    if (!vessel.module && !p->emptyMassSet) {
        // A plain host vessel: the class values its configuration gave.
        p->emptyMass = vessel.plainMass_kg;
        p->size = vessel.plainSize_m;
        p->pmi = vessel.plainPMI_m2;
    }
    // The parsed values are taken out and the member reset, so flags from this load can't affect a
    // later call.
    const VesselPhysics::Parsed parsed = std::move(p->parsed);
    p->parsed = {};
    // How far below the surface a free vessel's centre may lie while some part of it is still
    // above: its size, or its farthest touchdown point.
    double extent = std::max(p->size, 0.0);
    for (const TOUCHDOWNVTX& t : p->touchdown) extent = std::max(extent, length(t.pos));
    // Positive below the surface. With an extent of 20 m, a centre 15 m down is still accepted as
    // free flight, while one 50 m down is reported and the vessel placed landed.
    const double depth = earth::kRadius - length(st.rpos);
    if (!p->pendingLinks.empty()) {
        // The parent places it once the scenario's vessels all exist.
    } else if (st.status != 1 && parsed.rpos && depth > extent) {
        // Wholly inside Earth: no motion from there means anything.
        host_.scenarioError("(Host) " + vessel.name + ": free-flight position RPOS " + vec(st.rpos) +
                            " lies inside Earth, " + FormatScenarioNumber(depth) +
                            " m below the surface (more than the vessel's size of " +
                            FormatScenarioNumber(extent) + " m); placed landed at 0 0");
        p->setLanded(0, 0, 0);
    } else if (st.status == 1 || length(st.rpos) >= 0.5 * earth::kRadius) {
        setState(*p, st);
    } else {
        // Reached when no RPOS line was read and the position is nearer Earth's centre than half
        // its radius, as a zero vector is. This is only logged, while a given RPOS inside Earth is
        // a scenario error.
        host_.log("(Host) " + vessel.name + ": no valid position in its state; placed landed at 0 0");
        p->setLanded(0, 0, 0);
    }
    // Levels for thrusters that don't exist yet stay pending, and writeDefaultState still saves
    // them.
    for (std::size_t i = 0; i < p->thrusters.size(); ++i) p->takePendingThrusterLevel(i);
    for (const auto& [idx, level] : parsed.fuel) {
        // An unknown resource is logged and skipped; the other entries of the line still apply.
        if (idx >= p->propellants.size()) {
            host_.log("(Host) " + vessel.name + ": PRPLEVEL names resource " + std::to_string(idx) +
                      ", which the vessel does not have");
            continue;
        }
        OrvexPropellant& r = *p->propellants[idx];
        // Level 0.5 of a 200 kg resource sets 100 kg, and the memo below then pairs 100 with 0.5.
        r.setMass(std::clamp(level, 0.0, 1.0) * r.maxMass());
        // The filler mass of -1 keeps resources the line didn't name from matching a memo, as a
        // real mass isn't negative.
        if (p->prpMemo.size() <= idx) p->prpMemo.resize(idx + 1, {-1.0, 0.0});
        p->prpMemo[idx] = {r.mass(), level};
    }
    if (p->mode == VesselPhysics::Mode::Landed && parsed.pos) {
        p->surfMemo = {true, _V(p->lng, p->lat, p->hdg), _V(parsed.lngDeg, parsed.latDeg, parsed.hdgDeg)};
    }
    // Tested on the mode the vessel ended in, not on the status read, because a free-flight state
    // may have been placed landed above.
    if (p->mode == VesselPhysics::Mode::Free) {
        if (parsed.arot) p->arotMemo = {true, eulerAngles(p->R), parsed.arotDeg};
        if (parsed.vrot) p->vrotMemo = {true, -p->wStd, parsed.vrotDeg};
    }
}

}  // namespace orvex::host::physics
