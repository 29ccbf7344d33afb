// The generic messages of the host: the orbiter's trace columns, its report of the flight, its wiring
// audit, and its methods on a new script object (AtlantisLua.cpp).
#include <orvex/messages.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Atlantis.h"

namespace {

//! The host's message for a new script object of the vessel (the interpreter in context).
constexpr int kLuaObjectMessage = 2;

//! The orbiter's trace columns, in their order (VMSG_TRACE_COLUMNS).
//!   met_s         mission elapsed time (negative before lift-off), empty while unknown
//!   major_mode    the GPC major mode
//!   stack_status  0 on the pad, 1 boosters burning, 2 tank attached, 3 orbiter alone
//!   ssmeN_pct     main engine N's thrust level [% of rated power level]
//!   srb_pct       the boosters' thrust level [% of their maximum], empty without boosters
constexpr const char* kColumns = "met_s,major_mode,stack_status,ssme1_pct,ssme2_pct,ssme3_pct,srb_pct";

}  // namespace

int Atlantis::clbkGeneric(int message, int parameter, void* context) {
    switch (message) {
        case VMSG_TRACE_COLUMNS:
            return orvex::AnswerText(kColumns, parameter, context);
        case VMSG_TRACE_VALUES: {
            std::string values;
            char cell[48];
            if (const std::optional<double> met = timeline_.GetMET()) {
                std::snprintf(cell, sizeof cell, "%.3f", *met);
                values = cell;
            }
            std::snprintf(cell, sizeof cell, ",%d,%d", GetGPCMajorMode(), stackStatus_);
            values += cell;
            for (unsigned short engine = 1; engine <= 3; ++engine) {
                std::snprintf(cell, sizeof cell, ",%.3f", GetSSMEThrustLevel(engine));
                values += cell;
            }
            values += ',';
            if (THRUSTER_HANDLE srb = GetSRBThruster(0)) {
                std::snprintf(cell, sizeof cell, "%.3f", GetThrusterLevel(srb) * 100.0);
                values += cell;
            }
            return orvex::AnswerText(values, parameter, context);
        }
        case VMSG_REPORT: {
            OBJHANDLE body = GetSurfaceRef();
            const double radius = body ? oapiGetSize(body) : 0.0;
            const double mu = body ? oapiGetMass(body) * GGRAV : 0.0;
            return orvex::AnswerText(timeline_.Report(mission_, radius, mu), parameter, context);
        }
        case VMSG_WIRING_REPORT:
            return orvex::AnswerText(bundleManager_->Audit().Text(), parameter, context);
        case kLuaObjectMessage:
            return context ? InstallLuaMethods(static_cast<lua_State*>(context)) : 0;
        default:
            return 0;
    }
}
