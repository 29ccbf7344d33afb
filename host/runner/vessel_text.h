// What a vessel says of itself through the text messages of orvex/messages.h: its trace columns and
// their values, and its report for the summary. Each answer is asked for with a buffer that grows to
// fit (up to kMaxAnswer) and made safe for where it goes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvex::host {
class Host;
class HostVessel;
}  // namespace orvex::host

namespace orvex::runner {

//! [bytes] longest answer taken; a longer one is cut here.
inline constexpr std::size_t kMaxAnswer = std::size_t{1} << 20;

//! Splits text at commas: "a,,b" has an empty middle part, "" one empty part. A trace row and the
//! column and value answers have no quoting.
std::vector<std::string> SplitCommas(const std::string& text);

//! The vessel's answer to one of the text messages; empty when it has none.
std::string VesselText(host::HostVessel& vessel, int message);

//! The vessel's own trace columns (VMSG_TRACE_COLUMNS), each name made of [a-z0-9_] only.
std::vector<std::string> VesselColumns(host::HostVessel& vessel);
//! The values of those columns now (VMSG_TRACE_VALUES), one per column, each safe for one CSV cell;
//! missing values are empty.
std::vector<std::string> VesselValues(host::HostVessel& vessel, std::size_t columns);
//! The value of one named column; nullopt when the vessel has no column of that name.
std::optional<std::string> VesselValue(host::HostVessel& vessel, const std::string& column);
//! The vessel's report (VMSG_REPORT): lines ending in '\n', control characters other than line
//! breaks and tabs dropped.
std::string VesselReport(host::HostVessel& vessel);
//! The vessel's wiring audit (VMSG_WIRING_REPORT), made safe as the report is.
std::string VesselWiringReport(host::HostVessel& vessel);

//! Adds the script method vessel:get_value(name) to the host's vessel objects: the value of the
//! vessel's column of that name, as a number when it reads as one, else as text; nil without it.
void RegisterValueMethod(host::Host& host);

}  // namespace orvex::runner
