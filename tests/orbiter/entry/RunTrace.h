// The end of a runner trace: its header, its last row and how many rows it has, and one named value of
// a row.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace entry_test {

struct TraceTail {
    std::string header, last;
    int rows = 0;
};

inline TraceTail ReadTraceTail(const std::filesystem::path& csv) {
    std::ifstream trace(csv);
    TraceTail t;
    std::getline(trace, t.header);
    for (std::string line; std::getline(trace, line); ++t.rows) t.last = line;
    return t;
}

//! The value of the named column of a trace row; NaN when the header has no such column.
inline double Column(const std::string& header, const std::string& row, const std::string& name) {
    std::istringstream names(header), values(row);
    std::string n, v;
    while (std::getline(names, n, ',') && std::getline(values, v, ','))
        if (n == name) return std::stod(v);
    return std::nan("");
}

}  // namespace entry_test
