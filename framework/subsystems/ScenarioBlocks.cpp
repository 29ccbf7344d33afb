/*
 * Splits block lines into key and value, and reads past blocks that no part claims.
 */
#include "subsystems/ScenarioBlocks.h"

#include <orvex/oapi.h>

#include "discsignals/BoundedText.h"

namespace fw {

const char* SplitKeyValue(const char* line, std::string& key) {
    key.clear();
    const char* p = line;
    for (; *p != '\0' && *p != ' '; ++p) {
        // The scan goes on past a full key, so the value still starts at the real space.
        if (key.size() < kMaxKeyLength) key.push_back(*p);
    }
    return *p == ' ' ? p : nullptr;
}

bool SkipBlock(FILEHANDLE scn, const char* endKeyword, const char* stopKeyword) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (StartsWithNoCase(line, endKeyword)) return true;
        // The stop line is already consumed here, so the caller cannot read it again.
        if (stopKeyword != nullptr && StartsWithNoCase(line, stopKeyword)) return false;
    }
    return false;
}

}  // namespace fw
