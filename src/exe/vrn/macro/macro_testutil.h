// A session as the macro code sees it, for the tests and the fuzzer: it
// remembers the keys and cursor placements it got, answers with a screen
// hash, a host and a user, and keeps secrets in memory.
#pragma once

#include "macro.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

// Makes a private temporary directory on construction and removes it with all its contents on
// destruction; copying is deleted so only one object removes it.
class MacroTempDir {
public:
    MacroTempDir()
    {
        // mkdtemp rewrites the trailing X's in place, so the template must be a writable array.
        char tmpl[] = "/tmp/kestrel-macro-XXXXXX";
        const char* p = ::mkdtemp(tmpl);
        // An empty path means no directory was made.
        path_ = p ? p : "";
    }
    ~MacroTempDir()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    MacroTempDir(const MacroTempDir&) = delete;
    MacroTempDir& operator=(const MacroTempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string macroReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool macroWriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Returns the permission bits, including setuid, setgid and sticky, of the entry itself rather
// than a link's target; 0xFFFFFFFF when lstat fails, a value the 07777 mask can never give.
inline unsigned macroFileMode(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFFFFFu;
}

struct FakeMacroSession {
    // What the session answers.
    std::string hash = std::string(32, '0');
    bool connected = true;
    std::string host = "mvs.example.com";
    std::string user = "alice";
    bool storeWorks = true;
    // Keyed by kind, host and name together, so secrets that differ in any one of these are
    // separate entries.
    std::map<std::tuple<int, std::string, std::string>, std::string> secrets;

    // What it was given.
    std::vector<int> keys;
    std::vector<std::pair<int, int>> cursors;
    std::vector<std::string> statuses;
    std::vector<std::string> events;  // notifications, "will-record path" and so on
    // Called on every key sent (tests that act in the middle of playback).
    void (*onKey)(FakeMacroSession* s, int code) = nullptr;
    MacroSession* macro = nullptr;

    // Hooks get the session back through ctx; the cast is only valid while the object hooks() was
    // called on still exists.
    static FakeMacroSession* self(void* ctx) { return static_cast<FakeMacroSession*>(ctx); }
    static auto idKey(const MacroSecretId& id)
    {
        return std::make_tuple(static_cast<int>(id.kind), id.host, id.name);
    }

    // Each hook is a lambda without captures that reaches state only through ctx, so this object
    // must stay at the same address while the hooks are used.
    MacroHooks hooks()
    {
        MacroHooks h;
        h.ctx = this;
        h.send_key = [](void* c, int code) {
            self(c)->keys.push_back(code);
            // onKey runs after the code is appended, so a callback already sees the current key in
            // keys.
            if (self(c)->onKey)
                self(c)->onKey(self(c), code);
        };
        h.place_cursor = [](void* c, int col, int row) { self(c)->cursors.emplace_back(col, row); };
        h.screen_hash = [](void* c) { return self(c)->hash; };
        h.connected_host = [](void* c, std::string* host) {
            *host = self(c)->host;
            // host is written even when connected is false.
            return self(c)->connected;
        };
        h.user_name = [](void* c) { return self(c)->user; };
        h.secret_lookup = [](void* c, const MacroSecretId& id, std::string* value) {
            auto it = self(c)->secrets.find(idKey(id));
            if (it == self(c)->secrets.end())
                return false;
            *value = it->second;
            return true;
        };
        h.secret_store = [](void* c, const MacroSecretId& id, const std::string& value) {
            // With storeWorks false, the store fails and leaves secrets unchanged.
            if (!self(c)->storeWorks)
                return false;
            self(c)->secrets[idKey(id)] = value;
            return true;
        };
        h.secret_delete = [](void* c, const MacroSecretId& id) {
            // Deleting a missing secret still reports success.
            self(c)->secrets.erase(idKey(id));
            return true;
        };
        h.will_start_recording = [](void* c, const char* p) {
            self(c)->events.push_back(std::string("will-record ") + p);
        };
        h.did_finish_recording = [](void* c, const char* p) {
            self(c)->events.push_back(std::string("did-record ") + p);
        };
        h.will_start_playback = [](void* c, const char* p) {
            self(c)->events.push_back(std::string("will-play ") + p);
        };
        h.did_finish_playback = [](void* c, const char* p) {
            self(c)->events.push_back(std::string("did-play ") + p);
        };
        h.status = [](void* c, const char* text) { self(c)->statuses.emplace_back(text); };
        return h;
    }

    // The keys as text, for keys that are characters.
    std::string typed() const
    {
        std::string s;
        // Codes from 0x80 up become '?': keys 72, 105 and 0x100 give "Hi?".
        for (int k : keys)
            s += k < 0x80 ? static_cast<char>(k) : '?';
        return s;
    }
};
