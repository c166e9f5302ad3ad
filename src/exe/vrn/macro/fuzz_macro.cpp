// Macro files are text anyone can edit or hand over: whatever the bytes,
// reading and playing one must neither crash nor run away, a refused file
// must send nothing, and rewriting its header must leave exactly one title.
#include "keldict.h"
#include "macro.h"
#include "macro_testutil.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const kName = "fuzz.ksmacro";

// One configuration directory per fuzzing process, removed when it exits.
const MacroTempDir& configDir()
{
    static MacroTempDir dir;
    return dir;
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_macro: %s\n", what);
        std::abort();
    }
}

bool writeInput(const std::string& path, const uint8_t* data, size_t size)
{
    return macroWriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
}

// Plays the file, answering every wait with a wrong screen and then the
// awaited one. Each answer consumes at least one record, so this ends.
void play(MacroSession* m, FakeMacroSession* fake)
{
    bool started = app_macro_playback(m, kName);
    check(started || fake->keys.empty(), "a refused macro sent keys");
    for (size_t guard = 0; m->macroPlaying; ++guard) {
        check(guard <= m->records.size(), "playback did not end");
        check(m->macroPaused && m->macroWaitingForHash.size() == MACRO_HASH_DIGITS,
              "playing but not waiting for a screen");
        app_macro_playback_continue_with_hash(m, "ffffffffffffffffffffffffffffffff");
        if (m->macroWaitingForHash == "ffffffffffffffffffffffffffffffff")
            continue;
        std::string wanted = m->macroWaitingForHash;
        app_macro_playback_continue_with_hash(m, wanted.c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& config = configDir().path();
    std::string dir = app_get_macro_directory(config);
    if (dir.empty())
        return 0;
    std::string path = dir + "/" + kName;
    if (!writeInput(path, data, size))
        return 0;

    FakeMacroSession fake;
    fake.host = "fuzz.example";
    fake.secrets[{MACRO_SECRET_PASSWORD, "fuzz.example", "alice"}] = "pw";
    fake.secrets[{MACRO_SECRET_SECURE, "fuzz.example", "r1"}] = "\xc3\xa9t\xc3";  // not UTF-8 at its end
    MacroSession m;
    m.hooks = fake.hooks();
    m.configDirectory = config;

    std::unique_ptr<KelDict> info(app_macro_get_info(&m, kName));
    play(&m, &fake);
    check(info || fake.keys.empty(), "keys from a file get_info refused");

    if (app_macro_set_info_for_file(&m, "Fuzzed", "F1", nullptr, kName)) {
        check(info != nullptr, "rewrote a file get_info refused");
        std::unique_ptr<KelDict> again(app_macro_get_info(&m, kName));
        check(again && again->stringValueForKey("title") == "Fuzzed", "new title not read back");
        MacroText text;
        check(macro_read_file(path, &text), "rewritten file unreadable");
        int titles = 0;
        for (const MacroRecord& r : text.records)
            titles += r.type == 'T';
        check(titles == 1, "not exactly one title after a rewrite");
    }
    check(app_macro_delete(&m, kName), "delete failed");
    return 0;
}
