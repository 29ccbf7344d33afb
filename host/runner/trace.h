// CSV trace of the focus vessel's state for plotting and for comparing runs.
//
// The host's own columns come first (times, altitude, speeds, flight-path angle, acceleration,
// dynamic pressure, mass, attitude, status); then the columns the focus vessel names for itself at the
// time the trace is opened (VMSG_TRACE_COLUMNS). Each row fills a vessel column by name from whichever
// vessel has the focus then, and leaves it empty when that vessel has no such column.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvex::host {
class Host;
}

namespace orvex::runner {

class TraceWriter {
  public:
    //! The host's own columns, in their order.
    static const std::vector<std::string>& HostColumns();

    //! Opens the file and writes the header with the focus vessel's columns; false when it cannot be
    //! written.
    bool open(const std::filesystem::path& file, host::Host& host);
    //! One row for the current state of the focus vessel.
    void row(host::Host& host);
    int rows() const { return rows_; }
    //! The vessel columns of the header.
    const std::vector<std::string>& vesselColumns() const { return vesselColumns_; }

  private:
    std::ofstream out_;
    std::vector<std::string> vesselColumns_;
    std::vector<std::string> vesselNames_;  //!< the names the vessel gave them, matched in each row
    int rows_ = 0;
};

}  // namespace orvex::runner
