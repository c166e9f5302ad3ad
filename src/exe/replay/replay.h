// What the replay tool's front end shares with its 3270 side.
#pragma once

#include <string>
#include <utility>
#include <vector>

class KelDict;

struct Options {
    std::string emulation = "linux";
    int lines = 0, cols = 0;  // 0: from the session (24x80 unless --set lines/col)
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<long long> at;
    std::string replies, png, input, keys;
    bool attrs = false;
};

[[noreturn]] void Bad(const std::string& message);
// The default session with the --set values on top; the caller deletes it.
KelDict* SessionDict(const Options& o);
bool WriteReplies(const std::string& path, const std::string& bytes);
// --emulation tn3270.
int Replay3270(const Options& o);
