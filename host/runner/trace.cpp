#include "runner/trace.h"

#include <orvex/oapi.h>
#include <orvex/physics.h>
#include <orvex/vessel.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/host.h"
#include "core/output_file.h"
#include "runner/vessel_text.h"

namespace orvex::runner {

namespace {

constexpr double kStandardGravity_m_s2 = 9.80665;

//! [deg] angle of the velocity above the local horizontal; 0 without motion or position.
double FlightPathAngle(const VECTOR3& pos, const VECTOR3& vel) {
    const double rv = length(pos) * length(vel);
    if (!(rv > 0.0)) return 0.0;
    return std::asin(std::clamp(dotp(pos, vel) / rv, -1.0, 1.0)) * DEG;
}

//! The vessel that carries v: its parent's parent ... up to the one that hangs on nothing.
const VESSEL& Carrier(const VESSEL& v) {
    const VESSEL* at = &v;
    // A chain of attachments is short; the bound keeps a loop of them from hanging the trace.
    for (int depth = 0; depth < 16; ++depth) {
        const VESSEL* parent = nullptr;
        for (DWORD i = 0; i < at->AttachmentCount(true) && !parent; ++i)
            if (OBJHANDLE h = at->GetAttachmentStatus(at->GetAttachmentHandle(true, i)))
                parent = oapiGetVesselInterface(h);
        if (!parent) break;
        at = parent;
    }
    return *at;
}

//! [g] what an accelerometer on board reads: every force but gravity over the mass, of the vessel that
//! carries it (an attached vessel moves with its carrier). A vessel held on the ground reads 1 g.
double SensedAcceleration(const VESSEL& attached) {
    const VESSEL& v = Carrier(attached);
    VECTOR3 total{0, 0, 0}, weight{0, 0, 0};
    v.GetForceVector(total);
    v.GetWeightVector(weight);
    const double mass = v.GetMass();
    if (!(mass > 0.0)) return 0.0;
    const double a = length(total - weight) / mass / kStandardGravity_m_s2;
    return std::isfinite(a) ? a : 0.0;
}

}  // namespace

const std::vector<std::string>& TraceWriter::HostColumns() {
    static const std::vector<std::string> columns = {"simt_s",
                                                     "mjd",
                                                     "vessel",
                                                     "altitude_m",
                                                     "airspeed_m_s",
                                                     "relative_speed_m_s",
                                                     "inertial_speed_m_s",
                                                     "flight_path_angle_deg",
                                                     "acceleration_g",
                                                     "dynamic_pressure_pa",
                                                     "mass_kg",
                                                     "propellant_kg",
                                                     "pitch_deg",
                                                     "bank_deg",
                                                     "heading_deg",
                                                     "status"};
    return columns;
}

bool TraceWriter::open(const std::filesystem::path& file, host::Host& host) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    host::clearForNewFile(file);
    out_.open(file, std::ios::out | std::ios::trunc);
    if (!out_) return false;
    const std::vector<std::string>& hostColumns = HostColumns();
    vesselColumns_.clear();
    vesselNames_.clear();
    if (host::HostVessel* hv = host.focus()) {
        for (const std::string& given : VesselColumns(*hv)) {
            std::string name = given;
            // A vessel column never hides a host column, nor an earlier one of its own.
            while (name.empty() || std::count(hostColumns.begin(), hostColumns.end(), name) ||
                   std::count(vesselColumns_.begin(), vesselColumns_.end(), name))
                name = "vessel_" + name;
            vesselColumns_.push_back(name);
            vesselNames_.push_back(given);
        }
    }
    std::string header;
    for (const std::string& c : hostColumns) header += (header.empty() ? "" : ",") + c;
    for (const std::string& c : vesselColumns_) header += "," + c;
    out_ << header << "\n";
    return true;
}

void TraceWriter::row(host::Host& host) {
    host::HostVessel* hv = host.focus();
    const VESSEL* v = hv ? hv->iface : nullptr;
    char buf[640];
    if (!v) {
        std::snprintf(buf, sizeof buf, "%.3f,%.8f", host.simT(), host.mjd());
        out_ << buf << std::string(HostColumns().size() - 2 + vesselColumns_.size(), ',') << "\n";
        ++rows_;
        return;
    }
    VECTOR3 pos{0, 0, 0}, vel{0, 0, 0};
    v->GetRelativePos(v->GetSurfaceRef(), pos);
    v->GetRelativeVel(v->GetSurfaceRef(), vel);
    const bool landed = (v->GetFlightStatus() & FLIGHTSTATUS_LANDED) != 0;
    // A vessel name is the user's text: it never splits the row.
    std::string name = hv->name.substr(0, 128);
    std::replace(name.begin(), name.end(), ',', ' ');
    std::snprintf(buf, sizeof buf,
                  "%.3f,%.8f,%s,%.3f,%.3f,%.3f,%.3f,%.4f,%.4f,%.2f,%.3f,%.3f,%.4f,%.4f,%.4f,%s", host.simT(),
                  host.mjd(), name.c_str(), v->GetAltitude(), v->GetAirspeed(), v->GetGroundspeed(),
                  length(vel), FlightPathAngle(pos, vel), SensedAcceleration(*v), v->GetDynPressure(),
                  v->GetMass(), v->GetTotalPropellantMass(), v->GetPitch() * DEG, v->GetBank() * DEG,
                  v->GetYaw() * DEG, landed ? "landed" : "flight");
    std::string line = buf;
    if (!vesselColumns_.empty()) {
        // The focus may have changed since the header: its columns are matched by name.
        const std::vector<std::string> names = VesselColumns(*hv);
        const std::vector<std::string> values = VesselValues(*hv, names.size());
        for (const std::string& column : vesselNames_) {
            line += ',';
            const auto at = std::find(names.begin(), names.end(), column);
            if (at != names.end()) line += values[static_cast<std::size_t>(at - names.begin())];
        }
    }
    out_ << line << "\n";
    ++rows_;
}

}  // namespace orvex::runner
