#include "runner/trace.h"

#include <orvex/physics.h>
#include <orvex/vessel.h>

#include <cstdio>

#include "core/host.h"

namespace orvex::runner {

bool TraceWriter::open(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    out_.open(file, std::ios::out | std::ios::trunc);
    if (!out_) return false;
    out_ << "simt_s,met_s,mjd,vessel,altitude_m,airspeed_m_s,groundspeed_m_s,inertial_speed_m_s,mass_kg,"
            "propellant_kg,pitch_deg,bank_deg,heading_deg,status\n";
    return true;
}

void TraceWriter::row(host::Host& host) {
    host::HostVessel* hv = host.focus();
    const VESSEL* v = hv ? hv->iface : nullptr;
    char buf[512];
    if (!v) {
        std::snprintf(buf, sizeof buf, "%.3f,%.3f,%.8f,,,,,,,,,,,\n", host.simT(), host.simT(), host.mjd());
        out_ << buf;
        ++rows_;
        return;
    }
    VECTOR3 vel;
    v->GetRelativeVel(v->GetSurfaceRef(), vel);
    const bool landed = (v->GetFlightStatus() & FLIGHTSTATUS_LANDED) != 0;
    // Mission elapsed time belongs to the vessel; the host's trace counts from the start of the run.
    std::snprintf(buf, sizeof buf, "%.3f,%.3f,%.8f,%s,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%s\n",
                  host.simT(), host.simT(), host.mjd(), hv->name.c_str(), v->GetAltitude(), v->GetAirspeed(),
                  v->GetGroundspeed(), length(vel), v->GetMass(), v->GetTotalPropellantMass(),
                  v->GetPitch() * DEG, v->GetBank() * DEG, v->GetYaw() * DEG, landed ? "landed" : "flight");
    out_ << buf;
    ++rows_;
}

}  // namespace orvex::runner
