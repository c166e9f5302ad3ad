/*
 * Tests of the macro code, driven through a fake session whose hooks collect the keys and cursor
 * placements sent, status messages, notification events and a map of secrets, and whose screen
 * hash, host, user name and store behaviour each test sets. Every test gets a fresh temporary
 * configuration directory, so the macro directory starts empty. Recording tests call the add
 * functions in the order the session would and compare the written file byte for byte. Playback
 * tests install macro text, then feed screen hashes and check what reached the session. The rest
 * cover name checks, header editing, deletion and damaged files.
 */
#include "macro.h"

#include "keldict.h"
#include "macro_testutil.h"
#include "trace.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kHost = "mvs.example.com";
// Three valid screen hashes of 32 hexadecimal digits each, all different, so a wait for one is
// never met by another.
const std::string kHash1 = "0123456789abcdef0123456789abcdef";
const std::string kHash2 = "fedcba9876543210fedcba9876543210";
const std::string kHash3 = "00000000000000000000000000000003";
// Keys without a printable character are written with the label (?), as kLogInText shows for 9, 13
// and 319.
constexpr int kEnter = 13, kTab = 9, kBackspace = 319;

// Turns text into the key codes the fake collects; only ASCII text is passed, so a signed char
// never gives a negative code.
std::vector<int> codes(const std::string& s)
{
    return std::vector<int>(s.begin(), s.end());
}

// Joins two key-code lists; `a` is taken by value and returned as the result.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A session with its configuration directory in a fresh temporary one.
class Macro : public ::testing::Test {
protected:
    // The back-pointer lets key callbacks such as recordEveryKey and stopOnB call the macro
    // functions again while a key is being sent.
    Macro()
    {
        m.hooks = fake.hooks();
        m.configDirectory = tmp.path();
        fake.macro = &m;
    }

    std::string dir() const { return tmp.path() + "/macros"; }
    std::string path(const std::string& name) const { return dir() + "/" + name; }
    // The macro directory is made first, since app_get_macro_directory creates it; an ASSERT
    // failing here returns only from this helper, not from the test.
    void install(const std::string& name, const std::string& text)
    {
        ASSERT_FALSE(app_get_macro_directory(m.configDirectory).empty());
        ASSERT_TRUE(macroWriteFile(path(name), text));
    }
    // begin_recording returns a full path, while the other functions take the file name alone.
    std::string nameOf(const std::string& p) const { return p.substr(p.rfind('/') + 1); }
    bool statusSaid(const std::string& text) const
    {
        for (const std::string& s : fake.statuses)
            if (s.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The cast keeps each code non-negative, as a key code from the session would be.
    void typeHidden(const std::string& text)
    {
        for (char c : text)
            app_macro_add_key(&m, static_cast<unsigned char>(c), true);
    }
    // The dictionary is the caller's to free; "(none)" stands for a refused or missing macro.
    std::string info(const char* name, const char* key)
    {
        std::unique_ptr<KelDict> d(app_macro_get_info(&m, name));
        return d ? d->stringValueForKey(key) : "(none)";
    }

    // Declared in this order, so `m` is destroyed first, before the fake whose hooks it holds and
    // the directory its file is in.
    MacroTempDir tmp;
    FakeMacroSession fake;
    MacroSession m;
};

// The session types what the macro sends through its own key path, which
// would record it again; the macro code must see through that.
void recordEveryKey(FakeMacroSession* s, int code) { app_macro_add_key(s->macro, code, false); }

// A recording of a log-in: a hash before the first input, the user name
// as a reference, the password typed into a non-display field as one "p".
const std::string kLogInText = "T TSO log-in\n"
                               "H mvs.example.com\n"
                               "E IBM-3278-2-E\n"
                               "h " + kHash1 + "\n"
                               "u\n"
                               "k 9 (?)\n"
                               "p\n"
                               "k 13 (?)\n"
                               "e\n"
                               "h " + kHash2 + "\n"
                               "c 10 5\n"
                               "k 65 (A)\n"
                               "k 319 (?)\n"
                               "\n";

TEST_F(Macro, RecordsALogInWithoutThePassword)
{
    // Every key add_username sends comes back through add_key; the file still has only "u", so
    // those keys are not recorded.
    fake.onKey = recordEveryKey;
    // The hash read at the first input after recording starts gives the first "h" record.
    fake.hash = kHash1;
    std::string file = app_macro_begin_recording(&m, "TSO log-in", kHost.c_str(), "IBM-3278-2-E");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.rfind(dir() + "/", 0), 0u);
    EXPECT_TRUE(m.macroRecording);
    app_macro_add_username(&m);
    app_macro_add_key(&m, kTab, false);
    // "hunter3", a hidden Backspace, then "2": the Backspace takes back the 3 inside the run, so
    // the store gets "hunter2" and the file one "p".
    typeHidden("hunter3");
    app_macro_add_key(&m, kBackspace, true);  // corrected while typing
    typeHidden("2");
    app_macro_add_key(&m, kEnter, true);  // Enter acts on the screen, whatever the field
    // After the end of record, the next input (the cursor placement) is preceded by an "h" with
    // the hash current then, kHash2.
    app_macro_add_eor(&m);
    fake.hash = kHash2;
    app_macro_add_cursor(&m, 10, 5);
    app_macro_add_key(&m, 'A', false);
    app_macro_add_key(&m, kBackspace, false);
    app_macro_stop_recording(&m);

    EXPECT_FALSE(m.macroRecording);
    EXPECT_EQ(m.macroFile, nullptr);
    std::string text = macroReadFile(file);
    EXPECT_EQ(text, kLogInText);
    EXPECT_EQ(text.find("hunter"), std::string::npos);
    EXPECT_EQ(text.find("alice"), std::string::npos);
    EXPECT_EQ(macroFileMode(file), 0600u);
    EXPECT_EQ(macroFileMode(dir()), 0700u);
    // Keys passed straight to add_key are not sent by it; only add_username typed, through
    // send_key.
    EXPECT_EQ(fake.keys, codes("alice"));  // typed by add_username, not recorded
    // The password is stored under the H host and the session's user name.
    EXPECT_EQ((fake.secrets[{MACRO_SECRET_PASSWORD, kHost, "alice"}]), "hunter2");
    EXPECT_EQ(fake.events, (std::vector<std::string>{"will-record " + file, "did-record " + file}));
    EXPECT_TRUE(fake.statuses.empty());
}

TEST_F(Macro, TracesNeverHoldThePassword)
{
    MacroTempDir traces;
    std::string trace = traces.path() + "/trace.txt";
    // Trace output, route and mask are set for this test and restored afterwards, so other tests
    // trace as before.
    TE_Trace_SetOutputFile(trace.c_str());
    unsigned oldRoute = TE_Trace_SetRoute(TRACE_ROUTE_FILE);
    unsigned oldMask = TE_Trace_SetMask(TRACE_MACRO | TRACE_ERROR);
    ASSERT_FALSE(app_macro_begin_recording(&m, "t", kHost.c_str(), "").empty());
    app_macro_add_key(&m, 'x', false);
    typeHidden("Sw0rdfish");
    app_macro_add_key(&m, kEnter, false);
    app_macro_stop_recording(&m);
    TE_Trace_SetMask(oldMask);
    TE_Trace_SetRoute(oldRoute);
    TE_Trace_SetOutputFile(nullptr);
    std::string text = macroReadFile(trace);
    // 'x' is 0x78, traced as four hexadecimal digits.
    EXPECT_NE(text.find("adding key 0078"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sw0rdfish"), std::string::npos);
    EXPECT_EQ(text.find("key 0053"), std::string::npos);  // "S" as a key code
}

TEST_F(Macro, PlaysALogInInStepWithTheScreens)
{
    install("login.ksmacro", kLogInText);
    fake.secrets[{MACRO_SECRET_PASSWORD, kHost, "alice"}] = "hunter2";
    fake.host = "MVS.Example.COM";  // host names compare without case
    ASSERT_TRUE(app_macro_playback(&m, "login.ksmacro"));
    EXPECT_TRUE(m.macroPlaying);
    // The macro's first record is an "h", so playback waits before sending any key.
    EXPECT_TRUE(m.macroPaused);
    EXPECT_EQ(m.macroWaitingForHash, kHash1);
    EXPECT_TRUE(fake.keys.empty());

    // Other valid hashes, text that is not a hash, an empty string and null all leave the wait in
    // place.
    for (const std::string& other : {kHash2, kHash3, std::string("not a hash"), std::string()}) {
        app_macro_playback_continue_with_hash(&m, other.c_str());
        EXPECT_TRUE(m.macroPaused);
    }
    app_macro_playback_continue_with_hash(&m, nullptr);
    EXPECT_TRUE(fake.keys.empty());

    // The awaited hash releases "u", Tab, "p" (the stored password), Enter and "e", and playback
    // stops again at the next "h".
    app_macro_playback_continue_with_hash(&m, kHash1.c_str());
    EXPECT_EQ(fake.keys, codes("alice\thunter2\r"));
    EXPECT_TRUE(m.macroPaused);
    EXPECT_EQ(m.macroWaitingForHash, kHash2);

    // kHash1 no longer counts; 14 keys are "alice", Tab, "hunter2" and Enter: 5 + 1 + 7 + 1.
    app_macro_playback_continue_with_hash(&m, kHash1.c_str());
    EXPECT_EQ(fake.keys.size(), 14u);
    // An upper-case copy of kHash2 still matches: hashes compare without case.
    std::string upper = kHash2;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    app_macro_playback_continue_with_hash(&m, upper.c_str());
    EXPECT_EQ(fake.keys, codes("alice\thunter2\rA") + std::vector<int>{kBackspace});
    EXPECT_EQ(fake.cursors, (std::vector<std::pair<int, int>>{{10, 5}}));
    // Reaching the end clears playing, paused and the file name, and sends did-play.
    EXPECT_FALSE(m.macroPlaying);
    EXPECT_FALSE(m.macroPaused);
    EXPECT_TRUE(m.macroFilename.empty());
    std::string p = path("login.ksmacro");
    EXPECT_EQ(fake.events, (std::vector<std::string>{"will-play " + p, "did-play " + p}));
    EXPECT_TRUE(fake.statuses.empty());
}

TEST_F(Macro, RecordingPlaysBackAsTyped)
{
    fake.hash = kHash1;
    // An empty name gives the title "New Macro"; a null emulation is accepted.
    std::string file = app_macro_begin_recording(&m, "", kHost.c_str(), nullptr);
    app_macro_add_key(&m, 'l', false);
    typeHidden("pw");
    app_macro_add_eor(&m);
    fake.hash = kHash2;
    // The second hidden run becomes an "s" record with a new reference; Enter ends the run.
    typeHidden("pin");
    app_macro_add_key(&m, kEnter, false);
    app_macro_stop_recording(&m);
    EXPECT_EQ(info(nameOf(file).c_str(), "title"), "New Macro");

    fake.keys.clear();
    // Playback waits for kHash1 first, then, after the "e", for kHash2, and plays the two runs
    // back as typed.
    ASSERT_TRUE(app_macro_playback(&m, nameOf(file).c_str()));
    app_macro_playback_continue_with_hash(&m, kHash1.c_str());
    app_macro_playback_continue_with_hash(&m, kHash2.c_str());
    EXPECT_EQ(fake.keys, codes("lpwpin\r"));
    EXPECT_FALSE(m.macroPlaying);
}

TEST_F(Macro, AMacroWithoutHashesPlaysAtOnce)
{
    // With no "h" record, playback runs to the end inside app_macro_playback; an "e" alone never
    // waits.
    install("m", "T quick\nk 65 (A)\nk 66 (B)\ne\nk 13 (?)\n\n");
    EXPECT_TRUE(app_macro_playback(&m, "m"));
    EXPECT_EQ(fake.keys, codes("AB\r"));
    EXPECT_FALSE(m.macroPlaying);
    // will-play and did-play, both within the one call.
    EXPECT_EQ(fake.events.size(), 2u);
}

struct HostCase {
    const char* what;
    bool connected;
    std::string host;      // the session's
    std::string header;    // the macro's H line
    bool sent;
};

TEST_F(Macro, SecretsGoOnlyToTheMacrosHost)
{
    // Only a connected host equal to the H record, ignoring case, gets a value; a trailing dot, a
    // longer name, no H record or an empty one all refuse.
    const HostCase cases[] = {
        {"same host", true, kHost, "H " + kHost + "\n", true},
        {"same host in other case", true, "MVS.EXAMPLE.COM", "H " + kHost + "\n", true},
        {"not connected", false, kHost, "H " + kHost + "\n", false},
        {"other host", true, "evil.example.com", "H " + kHost + "\n", false},
        {"host with a trailing dot", true, kHost + ".", "H " + kHost + "\n", false},
        {"host that only starts the same", true, "mvs.example.com.evil", "H " + kHost + "\n", false},
        {"macro without a host", true, kHost, "", false},
        {"empty host record", true, "", "H\n", false},
    };
    for (const char* record : {"u", "p", "s ref1"}) {
        for (const HostCase& c : cases) {
            SCOPED_TRACE(std::string(record) + ": " + c.what);
            // The fake is reset and its hooks copied again, so no keys, statuses or secrets carry
            // over from the case before.
            fake = FakeMacroSession();
            m.hooks = fake.hooks();
            fake.connected = c.connected;
            fake.host = c.host;
            fake.user = "bob";
            fake.secrets[{MACRO_SECRET_PASSWORD, kHost, "bob"}] = "pw";
            fake.secrets[{MACRO_SECRET_SECURE, kHost, "ref1"}] = "pin";
            install("m", "T x\n" + c.header + "k 65 (A)\n" + record + "\nk 66 (B)\n\n");
            EXPECT_TRUE(app_macro_playback(&m, "m"));
            EXPECT_FALSE(m.macroPlaying);
            std::string value = record[0] == 'u' ? "bob" : record[0] == 'p' ? "pw" : "pin";
            if (c.sent) {
                EXPECT_EQ(fake.keys, codes("A" + value + "B"));
                EXPECT_TRUE(fake.statuses.empty());
            } else {
                // A refused secret stops playback: "B" after it is never sent.
                EXPECT_EQ(fake.keys, codes("A"));  // and playback stopped there
                EXPECT_TRUE(statusSaid("not sent")) << (fake.statuses.empty() ? "" : fake.statuses[0]);
            }
        }
    }
}

// A missing user name, password or secure value gives a status and sends nothing, but, unlike a
// host mismatch, playback goes on to "B".
TEST_F(Macro, MissingValuesSendNothing)
{
    fake.user = "";
    install("m", "T x\nH " + kHost + "\nk 65 (A)\nu\np\ns r\nk 66 (B)\n\n");
    EXPECT_TRUE(app_macro_playback(&m, "m"));
    EXPECT_EQ(fake.keys, codes("AB"));
    EXPECT_TRUE(statusSaid("Macro: user name not available"));
    EXPECT_TRUE(statusSaid("Macro: password not available"));
    EXPECT_TRUE(statusSaid("Macro: secure value not available"));
}

TEST_F(Macro, DamagedFilesAreRefusedBeforeAnyKey)
{
    // Each case holds at least one valid key record before the damage, showing the whole file is
    // checked before the first key goes out.
    const std::pair<const char*, std::string> cases[] = {
        {"hash of 31 digits", "T x\nk 65\nh " + kHash1.substr(1) + "\n"},
        {"hash of 33 digits", "T x\nk 65\nh " + kHash1 + "a\n"},
        {"hash not hex", "T x\nk 65\nh " + std::string(32, 'z') + "\n"},
        {"over-long line", "T x\nk 65\nk 66 (" + std::string(10000, 'B') + ")\n"},
        {"binary garbage", std::string("T x\nk 65\n\x00\x01\x02\xff garbage", 20)},
        {"missing header", "k 65 (A)\nk 66 (B)\n"},
        {"unknown record type", "T x\nk 65\nz what\n"},
        {"empty", ""},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        fake.statuses.clear();
        install("bad", text);
        EXPECT_FALSE(app_macro_playback(&m, "bad"));
        EXPECT_FALSE(m.macroPlaying);
        EXPECT_TRUE(fake.keys.empty());
        EXPECT_TRUE(statusSaid("Macro: bad cannot be played: ")) << (fake.statuses.empty() ? "" : fake.statuses[0]);
        EXPECT_EQ(app_macro_get_info(&m, "bad"), nullptr);
        EXPECT_FALSE(app_macro_set_info_for_file(&m, "t", nullptr, nullptr, "bad"));
        // A refused file is left exactly as it was.
        EXPECT_EQ(macroReadFile(path("bad")), text);
    }
}

TEST_F(Macro, OnlyNamesInTheMacroDirectory)
{
    std::string outside = tmp.path() + "/outside.ksmacro";
    ASSERT_TRUE(macroWriteFile(outside, "T x\nk 65 (A)\n"));
    install("m", "T inside\nk 66 (B)\n");
    // Paths, parent and current directory, an empty name, names with a slash and a trailing slash
    // are all refused by every function.
    const std::string refused[] = {outside, "../outside.ksmacro", "..", ".", "", "macros/m", "./m", "m/"};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(app_macro_playback(&m, name.c_str()));
        EXPECT_EQ(app_macro_get_info(&m, name.c_str()), nullptr);
        EXPECT_FALSE(app_macro_set_info_for_file(&m, "t", nullptr, nullptr, name.c_str()));
        EXPECT_FALSE(app_macro_delete(&m, name.c_str()));
    }
    EXPECT_FALSE(app_macro_playback(&m, nullptr));
    EXPECT_TRUE(fake.keys.empty());
    EXPECT_EQ(macroReadFile(outside), "T x\nk 65 (A)\n");
    EXPECT_TRUE(statusSaid("Macro: no macro named .."));

    // A link in the macro directory is not followed either.
    ASSERT_EQ(::symlink(outside.c_str(), path("link").c_str()), 0);
    EXPECT_FALSE(app_macro_playback(&m, "link"));
    EXPECT_EQ(app_macro_get_info(&m, "link"), nullptr);
    EXPECT_TRUE(fake.keys.empty());

    EXPECT_TRUE(app_macro_playback(&m, "m"));
    EXPECT_EQ(fake.keys, codes("B"));

    // A session with no configuration directory has no macro directory, so nothing plays.
    MacroSession none;
    none.hooks = fake.hooks();
    EXPECT_FALSE(app_macro_playback(&none, "m"));  // no configuration directory
}

TEST_F(Macro, GetInfoReadsTheHeader)
{
    // "T  Log in" comes back as "Log in", without the extra leading space.
    install("m", "T  Log in\nH " + kHost + "\nE IBM-3279-2-E\nL F5\nK 1174\nk 65\n\n");
    std::unique_ptr<KelDict> d(app_macro_get_info(&m, "m"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->stringValueForKey("title"), "Log in");
    EXPECT_EQ(d->stringValueForKey("host"), kHost);
    EXPECT_EQ(d->stringValueForKey("emulation"), "IBM-3279-2-E");
    EXPECT_EQ(d->stringValueForKey("keylabel"), "F5");
    EXPECT_EQ(d->stringValueForKey("key"), "1174");
    EXPECT_EQ(d->stringValueForKey("filename"), path("m"));
    EXPECT_EQ(app_macro_get_info(&m, "missing"), nullptr);
}

TEST_F(Macro, SetInfoKeepsExactlyOneTitle)
{
    // Every old T, L and K line goes; the new T, L and K lead the file and all other records keep
    // their order.
    install("m", "T first\nH h\nT second\nL old\nK 3\nk 65 (A)\nT third\n\n");
    ASSERT_TRUE(app_macro_set_info_for_file(&m, "New title", "F5", "1124", "m"));
    EXPECT_EQ(macroReadFile(path("m")), "T New title\nL F5\nK 1124\nH h\nk 65 (A)\n\n");
    EXPECT_EQ(macroFileMode(path("m")), 0600u);
    EXPECT_EQ(info("m", "title"), "New title");

    // Null label and key leave no L or K line at all.
    ASSERT_TRUE(app_macro_set_info_for_file(&m, "Plain", nullptr, nullptr, "m"));
    EXPECT_EQ(macroReadFile(path("m")), "T Plain\nH h\nk 65 (A)\n\n");
    // Exactly one file remains, so the replacement left no temporary file behind.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(Macro, SetInfoRefusesTextThatWouldBecomeRecords)
{
    install("m", "T x\nk 65 (A)\n");
    // A line break, a carriage return or an escape character could start a new record, so each is
    // refused; so is a null title.
    EXPECT_FALSE(app_macro_set_info_for_file(&m, "t\np", nullptr, nullptr, "m"));
    EXPECT_FALSE(app_macro_set_info_for_file(&m, "t", "l\rk 66", nullptr, "m"));
    EXPECT_FALSE(app_macro_set_info_for_file(&m, "t", nullptr, "\x1b", "m"));
    EXPECT_FALSE(app_macro_set_info_for_file(&m, nullptr, nullptr, nullptr, "m"));
    EXPECT_EQ(macroReadFile(path("m")), "T x\nk 65 (A)\n");
}

// Shaped like rename and always failing with EACCES, so the last step of replacing the macro
// fails.
int failingRename(const char*, const char*)
{
    errno = EACCES;
    return -1;
}

TEST_F(Macro, SetInfoWithAFailedRenameKeepsTheMacro)
{
    install("m", "T old\nk 65 (A)\n\n");
    // Restored at once, so later tests use the real rename.
    macro_set_rename_function(failingRename);
    bool done = app_macro_set_info_for_file(&m, "new", nullptr, nullptr, "m");
    macro_set_rename_function(nullptr);
    EXPECT_FALSE(done);
    EXPECT_EQ(macroReadFile(path("m")), "T old\nk 65 (A)\n\n");
    EXPECT_EQ(info("m", "title"), "old");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

// The first hidden run is the password; a later one and add_secure each become an "s" with its own
// reference.
TEST_F(Macro, HiddenRunsAfterThePasswordAreSecureValues)
{
    fake.hash = kHash1;
    std::string file = app_macro_begin_recording(&m, "t", kHost.c_str(), "");
    typeHidden("pw");
    app_macro_add_key(&m, kTab, false);
    typeHidden("xyzzy");
    app_macro_add_key(&m, kTab, false);
    app_macro_add_secure(&m, "answer");
    app_macro_stop_recording(&m);
    MacroText text;
    ASSERT_TRUE(macro_read_file(file, &text)) << text.error;
    std::vector<std::string> refs;
    std::string types;
    for (const MacroRecord& r : text.records) {
        types += r.type;
        if (r.type == 's')
            refs.push_back(r.text);
    }
    // T, H, the first h, then p, Tab, s, Tab, s; an empty emulation writes no E line.
    EXPECT_EQ(types, "THhpksks");
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_NE(refs[0], refs[1]);
    EXPECT_EQ((fake.secrets[{MACRO_SECRET_SECURE, kHost, refs[0]}]), "xyzzy");
    EXPECT_EQ((fake.secrets[{MACRO_SECRET_SECURE, kHost, refs[1]}]), "answer");
    EXPECT_EQ(fake.keys, codes("answer"));  // add_secure types it
    std::string bytes = macroReadFile(file);
    EXPECT_EQ(bytes.find("xyzzy"), std::string::npos);
    EXPECT_EQ(bytes.find("answer"), std::string::npos);

    // Deleting the macro takes its secure values, not the user's password.
    EXPECT_TRUE(app_macro_delete(&m, nameOf(file).c_str()));
    EXPECT_FALSE(std::filesystem::exists(file));
    // Only the password remains; both secure values went with the macro.
    EXPECT_EQ(fake.secrets.size(), 1u);
    EXPECT_EQ((fake.secrets[{MACRO_SECRET_PASSWORD, kHost, "alice"}]), "pw");
}

// When the store fails, "p" is still written, since it names the password by user, but the later
// hidden run and add_secure leave no record and no key.
TEST_F(Macro, WithoutASecretStoreNothingSecretIsWritten)
{
    fake.storeWorks = false;
    std::string file = app_macro_begin_recording(&m, "t", kHost.c_str(), "");
    typeHidden("pw");
    app_macro_add_key(&m, kTab, false);
    typeHidden("pin");
    app_macro_add_key(&m, kEnter, false);
    app_macro_add_secure(&m, "answer");
    app_macro_stop_recording(&m);
    std::string text = macroReadFile(file);
    EXPECT_EQ(text, "T t\nH " + kHost + "\nh " + std::string(32, '0') + "\np\nk 9 (?)\nk 13 (?)\n\n");
    EXPECT_TRUE(statusSaid("Macro: password not stored"));
    EXPECT_TRUE(statusSaid("not part of the macro"));
    EXPECT_TRUE(fake.secrets.empty());
}

// The macro is damaged by its short hash, yet r1 and r2 are removed; r3, not named in it, stays.
TEST_F(Macro, DeleteRemovesSecureValuesOfADamagedMacro)
{
    fake.secrets[{MACRO_SECRET_SECURE, kHost, "r1"}] = "one";
    fake.secrets[{MACRO_SECRET_SECURE, kHost, "r2"}] = "two";
    fake.secrets[{MACRO_SECRET_SECURE, kHost, "r3"}] = "other macro";
    install("m", "T x\nH " + kHost + "\ns r1\nh short\ns r2\n");
    EXPECT_TRUE(app_macro_delete(&m, "m"));
    EXPECT_FALSE(std::filesystem::exists(path("m")));
    EXPECT_EQ(fake.secrets.size(), 1u);
    // The file is gone, so a second delete fails.
    EXPECT_FALSE(app_macro_delete(&m, "m"));
}

// Playback sends "A" and waits for kHash1; Continue ends only a user's pause, and the hash ends
// only the wait, so "B" needs both.
TEST_F(Macro, ContinueDoesNotSkipAWaitForTheScreen)
{
    install("m", "T x\nk 65\nh " + kHash1 + "\nk 66\n");
    ASSERT_TRUE(app_macro_playback(&m, "m"));
    app_macro_playback_pause(&m);
    app_macro_playback_continue(&m);
    EXPECT_TRUE(m.macroPaused);
    EXPECT_EQ(fake.keys, codes("A"));
    app_macro_playback_pause(&m);
    app_macro_playback_continue_with_hash(&m, kHash1.c_str());
    EXPECT_TRUE(m.macroPaused);  // the user's pause holds
    EXPECT_EQ(fake.keys, codes("A"));
    app_macro_playback_continue(&m);
    EXPECT_EQ(fake.keys, codes("AB"));
    EXPECT_FALSE(m.macroPlaying);
}

// Stops playback from inside send_key, while the player's loop is still running.
void stopOnB(FakeMacroSession* s, int code)
{
    if (code == 'B')
        app_macro_stop_playback(s->macro);
}

// "C" is never sent, and did-play is still reported.
TEST_F(Macro, StoppingFromInsideAKeyEndsPlayback)
{
    install("m", "T x\nk 65\nk 66\nk 67\n");
    fake.onKey = stopOnB;
    EXPECT_TRUE(app_macro_playback(&m, "m"));
    EXPECT_EQ(fake.keys, codes("AB"));
    EXPECT_FALSE(m.macroPlaying);
    EXPECT_EQ(fake.events.size(), 2u);
}

// Recording is refused while playing, playback while recording, and editing the header of the file
// being recorded.
TEST_F(Macro, RecordingAndPlaybackDoNotMix)
{
    install("m", "T x\nh " + kHash1 + "\nk 65\n");
    ASSERT_TRUE(app_macro_playback(&m, "m"));
    EXPECT_EQ(app_macro_begin_recording(&m, "t", "", ""), "");
    app_macro_stop_playback(&m);
    std::string file = app_macro_begin_recording(&m, "t", "", "");
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(app_macro_playback(&m, "m"));
    EXPECT_FALSE(app_macro_set_info_for_file(&m, "renamed", nullptr, nullptr, nameOf(file).c_str()));
    // A closed connection ends the recording, writing the closing empty line.
    app_macro_connection_closed(&m);
    EXPECT_FALSE(m.macroRecording);
    // Without a host given, the connected one is the macro's.
    EXPECT_EQ(macroReadFile(file), "T t\nH " + kHost + "\n\n");
}

TEST_F(Macro, RecordingNeedsADirectoryAndOneLineHeaders)
{
    MacroSession none;
    none.hooks = fake.hooks();
    // A session with no configuration directory cannot record.
    EXPECT_EQ(app_macro_begin_recording(&none, "t", "", ""), "");
    EXPECT_TRUE(statusSaid("no macro directory"));
    // A name or host that would be two lines refuses to start.
    EXPECT_EQ(app_macro_begin_recording(&m, "t\nk 13", "", ""), "");
    EXPECT_EQ(app_macro_begin_recording(&m, "t", "host\np", ""), "");
    EXPECT_FALSE(m.macroRecording);
    app_macro_add_key(&m, 'A', false);  // not recording: nothing happens
    app_macro_stop_recording(&m);
    // Stopping a recording that never started sends no notification.
    EXPECT_TRUE(fake.events.empty());
}

TEST_F(Macro, BadScreenHashesAreNotRecorded)
{
    std::string file = app_macro_begin_recording(&m, "t", "h", "");
    // "short" is not a hash, so no "h" goes before the first key.
    fake.hash = "short";
    app_macro_add_key(&m, 'A', false);
    // Too short, 34 digits and null are skipped; the upper-case hash is written in lower case.
    app_macro_add_screenhash(&m, "0123");
    app_macro_add_screenhash(&m, (kHash1 + "00").c_str());
    app_macro_add_screenhash(&m, nullptr);
    app_macro_add_screenhash(&m, "0123456789ABCDEF0123456789ABCDEF");
    app_macro_stop_recording(&m);
    EXPECT_EQ(macroReadFile(file), "T t\nH h\nk 65 (A)\nh " + kHash1 + "\n\n");
}

} // namespace
