// Line-level helpers of the scenario block readers (subsystem blocks and object blocks).
#pragma once

#include <orvex/types.h>

#include <string>

namespace fw {

//! Longest key a block body line can carry; further characters are dropped.
constexpr std::size_t kMaxKeyLength = 255;

//! Splits a block body line: the key runs to the first space (a tab does not end it) or the end of
//! the line, cut at kMaxKeyLength characters. Returns the value, which starts at that space (the
//! space included), or null when the key ends the line.
const char* SplitKeyValue(const char* line, std::string& key);

//! Reads and drops scenario lines up to and including one that starts with endKeyword (any letter
//! case), or to the end of the vessel's lines, or up to and including one that starts with
//! stopKeyword when one is given. True only when the end line was found.
bool SkipBlock(FILEHANDLE scn, const char* endKeyword, const char* stopKeyword = nullptr);

}  // namespace fw
