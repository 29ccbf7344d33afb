// The host's default scenario state of a vessel (the keys are listed in docs/default-state.md).
#include <orvex/oapi.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/host_vessel.h"
#include "physics/earth.h"
#include "physics/vessel_physics.h"
#include "physics/world.h"

namespace orvex::host::physics {

namespace {

//! Shortest text that reads back to exactly the same double.
std::string num(double v) {
    if (v == 0) return "0";  // also turns -0 into 0
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string vec(const VECTOR3& v) {
    return num(v.x) + " " + num(v.y) + " " + num(v.z);
}

//! Case-insensitive key at the start of a line, followed by a blank or the end; returns the rest.
bool key(const char* line, std::string_view k, const char*& rest) {
    std::size_t i = 0;
    for (; i < k.size(); ++i) {
        if (!line[i] || std::tolower(static_cast<unsigned char>(line[i])) !=
                            std::tolower(static_cast<unsigned char>(k[i])))
            return false;
    }
    if (line[i] && line[i] != ' ' && line[i] != '\t') return false;
    rest = line + i;
    return true;
}

//! Reads n doubles; false (nothing stored) unless all n are there and finite.
bool numbers(const char* s, double* out, int n) {
    double tmp[3];
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        tmp[i] = std::strtod(s, &end);
        if (end == s || !std::isfinite(tmp[i])) return false;
        s = end;
    }
    for (int i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

}  // namespace

void World::writeDefaultState(HostVessel& vessel, FILEHANDLE scn) {
    VesselPhysics* p = vessel.physics;
    if (!p || !scn) return;
    const bool landed = p->landed();
    oapiWriteScenario_string(scn, "STATUS", landed ? "Landed Earth" : "Orbiting Earth");
    if (p->parent()) {
        // The parent places a carried vessel: only the link (below) is written.
    } else if (p->mode == VesselPhysics::Mode::Landed) {
        VECTOR3 deg{p->lng * DEG, p->lat * DEG, p->hdg * DEG};
        if (p->surfMemo.valid && p->surfMemo.state == _V(p->lng, p->lat, p->hdg)) deg = p->surfMemo.text;
        oapiWriteScenario_string(scn, "POS", (num(deg.x) + " " + num(deg.y)).c_str());
        oapiWriteScenario_string(scn, "HEADING", num(deg.z).c_str());
    } else {
        oapiWriteScenario_string(scn, "RPOS", vec(p->pos).c_str());
        oapiWriteScenario_string(scn, "RVEL", vec(p->vel).c_str());
        const VECTOR3 e = eulerAngles(p->R);
        const VECTOR3 arot = p->arotMemo.valid && p->arotMemo.state == e ? p->arotMemo.text : e * DEG;
        oapiWriteScenario_string(scn, "AROT", vec(arot).c_str());
        const VECTOR3 w = -p->wStd;
        const VECTOR3 vrot = p->vrotMemo.valid && p->vrotMemo.state == w ? p->vrotMemo.text : w * DEG;
        oapiWriteScenario_string(scn, "VROT", vec(vrot).c_str());
    }
    if (!p->propellants.empty()) {
        std::string s;
        for (std::size_t i = 0; i < p->propellants.size(); ++i) {
            const OrvexPropellant& r = *p->propellants[i];
            double level = r.maxMass > 0 ? r.mass / r.maxMass : 0.0;
            if (i < p->prpMemo.size() && p->prpMemo[i].first == r.mass) level = p->prpMemo[i].second;
            if (!s.empty()) s += ' ';
            s += std::to_string(i) + ":" + num(level);
        }
        oapiWriteScenario_string(scn, "PRPLEVEL", s.c_str());
    }
    if (VesselPhysics* par = p->parent()) {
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

bool World::parseDefaultStateLine(HostVessel& vessel, const char* line, VESSELSTATUS2& st) {
    VesselPhysics* p = vessel.physics;
    if (!p || !line) return false;
    while (*line == ' ' || *line == '\t') ++line;
    const char* rest = nullptr;
    double v[3];
    auto bad = [&](const char* what) {
        // A broken state line fails the load (the runner exits non-zero); the vessel keeps a sane state.
        host_.scenarioError("(Host) " + vessel.name + ": bad " + what + " line \"" + line + "\" ignored");
        return true;
    };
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
        if (!bodyName.empty() && strcasecmp(bodyName.c_str(), "Earth") != 0)
            host_.log("(Host) " + vessel.name + ": reference body \"" + bodyName + "\" unknown; Earth used");
        st.rbody = earth_.get();
        return true;
    }
    if (key(line, "RPOS", rest)) {
        if (!numbers(rest, v, 3)) return bad("RPOS");
        st.rpos = _V(v[0], v[1], v[2]);
        return true;
    }
    if (key(line, "RVEL", rest)) {
        if (!numbers(rest, v, 3)) return bad("RVEL");
        st.rvel = _V(v[0], v[1], v[2]);
        return true;
    }
    if (key(line, "AROT", rest)) {
        if (!numbers(rest, v, 3)) return bad("AROT");
        p->parsed.arot = true;
        p->parsed.arotDeg = _V(v[0], v[1], v[2]);
        st.arot = p->parsed.arotDeg * RAD;
        return true;
    }
    if (key(line, "VROT", rest)) {
        if (!numbers(rest, v, 3)) return bad("VROT");
        p->parsed.vrot = true;
        p->parsed.vrotDeg = _V(v[0], v[1], v[2]);
        st.vrot = p->parsed.vrotDeg * RAD;
        return true;
    }
    if (key(line, "POS", rest)) {
        if (!numbers(rest, v, 2) || std::abs(v[1]) > 90.0) return bad("POS");
        p->parsed.pos = true;
        p->parsed.lngDeg = v[0];
        p->parsed.latDeg = v[1];
        st.surf_lng = v[0] * RAD;
        st.surf_lat = v[1] * RAD;
        return true;
    }
    if (key(line, "HEADING", rest)) {
        if (!numbers(rest, v, 1)) return bad("HEADING");
        p->parsed.hdg = true;
        p->parsed.hdgDeg = v[0];
        st.surf_hdg = v[0] * RAD;
        return true;
    }
    if (key(line, "PRPLEVEL", rest)) {
        std::vector<std::pair<DWORD, double>> list;
        const char* s = rest;
        while (true) {
            while (*s == ' ' || *s == '\t') ++s;
            if (!*s) break;
            char* end = nullptr;
            const long idx = std::strtol(s, &end, 10);
            if (end == s || *end != ':' || idx < 0 || idx > 100000) return bad("PRPLEVEL");
            s = end + 1;
            const double level = std::strtod(s, &end);
            if (end == s || !std::isfinite(level)) return bad("PRPLEVEL");
            s = end;
            list.emplace_back(static_cast<DWORD>(idx), level);
        }
        p->parsed.fuel = std::move(list);
        return true;
    }
    if (key(line, "ATTACHED", rest)) {
        char* end = nullptr;
        const long own = std::strtol(rest, &end, 10);
        if (end == rest || *end != ':') return bad("ATTACHED");
        const char* s = end + 1;
        const long theirs = std::strtol(s, &end, 10);
        if (end == s || *end != ',' || own < 0 || theirs < 0) return bad("ATTACHED");
        std::string name(end + 1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        if (name.empty()) return bad("ATTACHED");
        p->pendingLinks.push_back({static_cast<int>(own), static_cast<int>(theirs), name});
        return true;
    }
    return false;
}

void World::applyDefaultState(HostVessel& vessel, const VESSELSTATUS2& st) {
    VesselPhysics* p = vessel.physics;
    if (!p) return;
    if (!vessel.module && !p->emptyMassSet) {
        // A plain host vessel: the class values its configuration gave.
        p->emptyMass = vessel.plainMass_kg;
        p->size = vessel.plainSize_m;
        p->pmi = vessel.plainPMI_m2;
    }
    const VesselPhysics::Parsed parsed = std::move(p->parsed);
    p->parsed = {};
    if (!p->pendingLinks.empty()) {
        // The parent places it once the scenario's vessels all exist.
    } else if (st.status == 1 || length(st.rpos) >= 0.5 * earth::kRadius) {
        setState(*p, st);
    } else {
        host_.log("(Host) " + vessel.name + ": no valid position in its state; placed landed at 0 0");
        p->setLanded(0, 0, 0);
    }
    for (const auto& [idx, level] : parsed.fuel) {
        if (idx >= p->propellants.size()) {
            host_.log("(Host) " + vessel.name + ": PRPLEVEL names resource " + std::to_string(idx) +
                      ", which the vessel does not have");
            continue;
        }
        OrvexPropellant& r = *p->propellants[idx];
        r.mass = std::clamp(level, 0.0, 1.0) * r.maxMass;
        if (p->prpMemo.size() <= idx) p->prpMemo.resize(idx + 1, {-1.0, 0.0});
        p->prpMemo[idx] = {r.mass, level};
    }
    if (p->mode == VesselPhysics::Mode::Landed && parsed.pos) {
        p->surfMemo = {true, _V(p->lng, p->lat, p->hdg), _V(parsed.lngDeg, parsed.latDeg, parsed.hdgDeg)};
    }
    if (p->mode == VesselPhysics::Mode::Free) {
        if (parsed.arot) p->arotMemo = {true, eulerAngles(p->R), parsed.arotDeg};
        if (parsed.vrot) p->vrotMemo = {true, -p->wStd, parsed.vrotDeg};
    }
}

}  // namespace orvex::host::physics
