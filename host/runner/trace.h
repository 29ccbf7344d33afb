// CSV trace of the focus vessel's state for plotting.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace orvex::host {
class Host;
}

namespace orvex::runner {

class TraceWriter {
  public:
    //! Opens the file and writes the header; false when it cannot be written.
    bool open(const std::filesystem::path& file);
    //! One row for the current state of the focus vessel.
    void row(host::Host& host);
    int rows() const { return rows_; }

  private:
    std::ofstream out_;
    int rows_ = 0;
};

}  // namespace orvex::runner
