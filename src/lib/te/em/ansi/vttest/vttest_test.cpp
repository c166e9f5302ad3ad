// vttest, the VT100/VT220/VT320 test program, runs on a pseudo-terminal
// and drives a headless session; whatever the emulation answers (device
// attributes, cursor reports, mode reports) goes straight back to it, as a
// terminal's answers would. A step file per menu (steps/*.steps) types the
// menu choices and names every screen vttest asks the user to judge; each
// such checkpoint is compared with its reviewed copy in screens/.
//
// Step files, one command per line, "#" starts a comment:
//   term NAME           a fresh session of emulation NAME (a name of the
//                       emulation table: vt100, vt220, vt320, vt420) and
//                       vttest 24x80.132 under TERM=name, LANG=C; ends the
//                       run before it
//   type "text"         bytes typed to vttest (\r \n \t \e \\ \" \xHH)
//   press KEY           the bytes the emulation sends for key KEY
//                       (a key name of the translation tables: enter, up...)
//   wait "text" [MS]    vttest has written the text since the last type or
//                       press (default 5000 ms), then its output settles
//   nudge "text" MS     during the next wait, types the text whenever
//                       vttest has been silent for MS ms: the key a user
//                       presses when vttest waits for a report this
//                       terminal does not send
//   check NAME [attrs]  the screen equals screens/NAME.txt; attrs adds the
//                       cell attributes of every row
//   known-bug "what"    the next check shows an emulation fault: the
//                       reviewed screen is the correct one, a difference is
//                       printed as a note instead of failing
// Lines starting "# By design:" say where this terminal deliberately
// differs from a real DEC terminal, so that the reviewed screen follows it.
//
// KESTREL_UPDATE_GOLDEN=1 rewrites screens/*.txt from this run (never those
// of known bugs); review the diff before keeping it. KESTREL_VTTEST_OUT=dir
// writes every checkpoint's screen and the bytes vttest sent up to it
// there, for review and for replay in another terminal emulator (and the
// bytes of a run whose wait timed out as timed-out.bytes).
// KESTREL_VTTEST_STEPS=file runs that one step file (Vttest.StepFile*).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "em.h"
#include "paths.h"
#include "ptyhost.h"
#include "tcs.h"
#include "teheadless.h"
#include "vid/vid.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 24;
constexpr int kCols = 80;
constexpr const char* kGeometry = "24x80.132";
constexpr int kDefaultWaitMs = 5000;
// vttest flushes its output before it reads a key; once the awaited text is
// there, a short quiet spell means the screen is complete.
constexpr int kQuietMs = 60;
// Each run ends by killing vttest: its own exit path only restores the
// terminal, and waiting for it would cost every run its time.
constexpr int kFinishMs = 0;

// RDROOT's tree, or the source tree of the build tree the test runs from.
std::string SourceRoot()
{
    return kestrel_dev_root();
}

fs::path HarnessDir() { return fs::path(SourceRoot()) / "src/lib/te/em/ansi/vttest"; }

bool UpdateMode()
{
    const char* v = getenv("KESTREL_UPDATE_GOLDEN");
    return v && strcmp(v, "1") == 0;
}

std::string OutDir()
{
    const char* v = getenv("KESTREL_VTTEST_OUT");
    return v && v[0] == '/' ? v : "";
}

// vttest on PATH, as the pseudo-terminal host will look it up.
bool VttestInstalled()
{
    const char* path = getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty() && access((dir + "/vttest").c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool ReadFile(const fs::path& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

bool WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// ---------------------------------------------------------------------------
// Step files

struct Word {
    std::string text;
    bool quoted = false;
};

struct Step {
    int line = 0;
    std::vector<Word> words;
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One line into words; false with a message on a bad quote or escape.
bool SplitLine(const std::string& line, std::vector<Word>* words, std::string* err)
{
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
            continue;
        }
        if (c == '#') break;
        Word w;
        if (c != '"') {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w.text += line[i++];
            words->push_back(w);
            continue;
        }
        w.quoted = true;
        i++;
        for (;;) {
            if (i >= line.size()) {
                *err = "unterminated string";
                return false;
            }
            c = line[i++];
            if (c == '"') break;
            if (c != '\\') {
                w.text += c;
                continue;
            }
            if (i >= line.size()) {
                *err = "backslash at the end of the line";
                return false;
            }
            c = line[i++];
            switch (c) {
            case 'r': w.text += '\r'; break;
            case 'n': w.text += '\n'; break;
            case 't': w.text += '\t'; break;
            case 'e': w.text += '\x1b'; break;
            case '\\': w.text += '\\'; break;
            case '"': w.text += '"'; break;
            case 'x': {
                int hi = i < line.size() ? HexDigit(line[i]) : -1;
                int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                if (hi < 0 || lo < 0) {
                    *err = "\\x needs two hexadecimal digits";
                    return false;
                }
                w.text += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                *err = std::string("unknown escape \\") + c;
                return false;
            }
        }
        words->push_back(w);
    }
    return true;
}

bool LoadSteps(const fs::path& path, std::vector<Step>* steps, std::string* err)
{
    std::string text;
    if (!ReadFile(path, &text)) {
        *err = "cannot read " + path.string();
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        Step s;
        s.line = number;
        std::string why;
        if (!SplitLine(line, &s.words, &why)) {
            *err = path.filename().string() + ":" + std::to_string(number) + ": " + why;
            return false;
        }
        if (!s.words.empty()) steps->push_back(s);
    }
    return true;
}

fs::path StepsDir() { return HarnessDir() / "steps"; }
fs::path ScreensDir() { return HarnessDir() / "screens"; }

// ---------------------------------------------------------------------------
// Screen dumps

// The characters of a UTF-8 string: its bytes that start one.
int CharCount(const std::string& s)
{
    int n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) n++;
    }
    return n;
}

// The attribute runs without their colour numbers: the menus compared here
// test renditions, and the colours are those the session was given.
std::string RunsWithoutColours(const std::string& runs)
{
    std::string out;
    for (size_t i = 0; i < runs.size(); i++) {
        if (runs[i] == '/' && i + 2 < runs.size() && isxdigit(static_cast<unsigned char>(runs[i + 1])) &&
            isxdigit(static_cast<unsigned char>(runs[i + 2]))) {
            i += 2;
            continue;
        }
        out += runs[i];
    }
    return out;
}

const char* LineAttrName(unsigned char la)
{
    switch (la & 0x3F) {
    case LA_DOUBLEWIDE: return "double-width";
    case LA_DOUBLETOP: return "double-height top";
    case LA_DOUBLEBOTTOM: return "double-height bottom";
    default: return nullptr;
    }
}

// The whole screen in the reviewed form: size, cursor (counted from 1),
// screen-wide modes, every row between bars with its trailing blanks, then
// the cell attributes when asked for and the rows of double size.
std::string ScreenDump(LPTE t, bool attrs)
{
    std::ostringstream out;
    int rows = t->vlines + (t->vstatus ? 1 : 0);
    int cols = t->vcols;
    out << "size " << t->vlines << "x" << cols << (t->vstatus ? " status-line" : "") << "\n";
    out << "cursor " << t->vdestline + 1 << " " << t->vdestcol + 1 << (t->tCaret == VID_CARET_HIDDEN ? " hidden" : "") << "\n";
    if (t->_revvideo) out << "screen reverse-video\n";
    char num[16];
    for (int row = 0; row < rows; row++) {
        std::string text = tes_line_text(t, row);
        int pad = cols - CharCount(text);
        if (pad > 0) text.append(static_cast<size_t>(pad), ' ');
        snprintf(num, sizeof num, "%2d", row + 1);
        out << num << "|" << text << "|\n";
    }
    if (attrs) {
        out << "attrs\n";
        for (int row = 0; row < rows; row++) {
            snprintf(num, sizeof num, "%2d", row + 1);
            out << num << " " << RunsWithoutColours(tes_line_attrs(t, row)) << "\n";
        }
    }
    bool header = false;
    for (int row = 0; row < rows && row < TE_MAXLINES; row++) {
        const char* name = LineAttrName(t->vlattr[row]);
        if (!name) continue;
        if (!header) out << "lines\n";
        header = true;
        snprintf(num, sizeof num, "%2d", row + 1);
        out << num << " " << name << "\n";
    }
    return out.str();
}

std::vector<std::string> SplitRows(const std::string& s)
{
    std::vector<std::string> rows;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) rows.push_back(line);
    return rows;
}

// The lines that differ, numbered as in the files.
std::string DiffText(const std::string& expected, const std::string& actual)
{
    std::vector<std::string> e = SplitRows(expected), a = SplitRows(actual);
    std::ostringstream out;
    size_t n = std::max(e.size(), a.size());
    for (size_t i = 0; i < n; i++) {
        const std::string* el = i < e.size() ? &e[i] : nullptr;
        const std::string* al = i < a.size() ? &a[i] : nullptr;
        if (el && al && *el == *al) continue;
        out << "line " << i + 1 << "\n";
        out << "  reviewed: " << (el ? *el : "(none)") << "\n";
        out << "  this run: " << (al ? *al : "(none)") << "\n";
    }
    return out.str();
}

// ---------------------------------------------------------------------------
// One step file against vttest

using Clock = std::chrono::steady_clock;

class StepRunner {
public:
    explicit StepRunner(std::string file) : file_(std::move(file)) {}
    ~StepRunner() { EndRun(); }

    void Run(const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            step_ = &s;
            const std::string& cmd = s.words[0].text;
            if (cmd == "term") Term();
            else if (!host_ && !broken_) Fail("\"" + cmd + "\" before the first term");
            else if (broken_) continue;  // the rest of this run follows a failed wait
            else if (cmd == "type") Type();
            else if (cmd == "press") Press();
            else if (cmd == "wait") Wait();
            else if (cmd == "check") Check();
            else if (cmd == "known-bug") KnownBug();
            else if (cmd == "nudge") Nudge();
            else Fail("unknown command \"" + cmd + "\"");
        }
        EndRun();
        if (!known_.empty()) Fail("known-bug without a check after it");
    }

    std::vector<std::string> notes;

private:
    void Fail(const std::string& message) { ADD_FAILURE_AT(file_.c_str(), step_ ? step_->line : 0) << message; }

    bool Need(size_t n, const char* usage)
    {
        if (step_->words.size() >= n + 1) return true;
        Fail(std::string("usage: ") + usage);
        return false;
    }

    void EndRun()
    {
        if (host_) pty_finish(host_, kFinishMs);
        host_ = nullptr;
        if (session_) tes_close(session_);
        session_ = nullptr;
    }

    void Term()
    {
        EndRun();
        broken_ = false;
        if (!Need(1, "term NAME")) return;
        std::string name = step_->words[1].text;
        int emode = EmModeFromName(name.c_str());
        if (!emode || !EmFindProcs(emode)) {
            Fail("no emulation \"" + name + "\" in this build");
            broken_ = true;
            return;
        }
        TesConfig c;
        tes_defaults(&c);
        c.emode = emode;
        c.lines = kLines;
        c.cols = kCols;
        // vttest writes single bytes, 8-bit controls and DEC multinational
        // characters included: the user of a VT session has UTF-8 off.
        c.mbmode = 0;
        c.cpfile = tes_codepage_file();
        std::string err;
        session_ = tes_open(c, &err);
        if (!session_) {
            Fail("no session: " + err);
            broken_ = true;
            return;
        }
        std::string term = name;
        for (char& ch : term) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        if (size_t dash = term.find('-'); dash != std::string::npos) term.resize(dash);
        PtyHostOptions o;
        o.argv = {"vttest", kGeometry};
        o.env = {"TERM=" + term, "LANG=C", "LC_ALL=C"};
        o.lines = kLines;
        o.cols = kCols;
        host_ = pty_start(o, session_, &err);
        if (!host_) {
            Fail("vttest does not start: " + err);
            broken_ = true;
            return;
        }
        runname_ = term;
        mark_ = 0;
    }

    void Send(const std::string& bytes)
    {
        // Only what vttest writes after this answers the next wait.
        mark_ = pty_output(host_).size();
        pty_send(host_, bytes);
    }

    void Type()
    {
        if (Need(1, "type \"text\"")) Send(step_->words[1].text);
    }

    void Press()
    {
        if (!Need(1, "press KEY")) return;
        int code = keyid(step_->words[1].text.c_str());
        if (!code) {
            Fail("unknown key \"" + step_->words[1].text + "\"");
            return;
        }
        const char* s = TEemkey(session_->lpte, code);
        if (!s || !*s) {
            Fail("key " + step_->words[1].text + " sends nothing in this emulation");
            broken_ = true;
            return;
        }
        Send(s);
    }

    void Wait()
    {
        if (!Need(1, "wait \"text\" [MS]")) return;
        const std::string& text = step_->words[1].text;
        int limit = kDefaultWaitMs;
        if (step_->words.size() > 2) limit = atoi(step_->words[2].text.c_str());
        auto start = Clock::now();
        auto heard = start;
        size_t seen = pty_output(host_).size();
        std::string nudge;
        nudge.swap(nudge_);
        while (pty_output(host_).find(text, mark_) == std::string::npos) {
            auto now = Clock::now();
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
            if (pty_output(host_).size() != seen) {
                seen = pty_output(host_).size();
                heard = now;
            } else if (!nudge.empty() &&
                       std::chrono::duration_cast<std::chrono::milliseconds>(now - heard).count() >= nudgems_) {
                // vttest still waits for a report this terminal does not
                // send: the user's key ends the wait, as at a real terminal.
                pty_send(host_, nudge);
                heard = now;
            }
            if (ms >= limit) {
                if (std::string dir = OutDir(); !dir.empty())
                    WriteFile(fs::path(dir) / "timed-out.bytes", pty_output(host_));
                Fail("vttest did not write \"" + text + "\" within " + std::to_string(limit) +
                     " ms; the screen:\n" + ScreenDump(session_->lpte, false));
                broken_ = true;
                return;
            }
            pty_settle(host_, 20, 20);
        }
        pty_settle(host_, kQuietMs, 2000);
    }

    void Nudge()
    {
        if (!Need(2, "nudge \"text\" MS")) return;
        nudge_ = step_->words[1].text;
        nudgems_ = atoi(step_->words[2].text.c_str());
        if (nudge_.empty() || nudgems_ <= 0) Fail("nudge needs bytes and a time");
    }

    void KnownBug()
    {
        if (!Need(1, "known-bug \"what\"")) return;
        known_ = step_->words[1].text;
    }

    void Check()
    {
        if (!Need(1, "check NAME [attrs]")) return;
        std::string name = step_->words[1].text;
        bool attrs = step_->words.size() > 2 && step_->words[2].text == "attrs";
        std::string known;
        known.swap(known_);
        std::string actual = ScreenDump(session_->lpte, attrs);
        if (std::string dir = OutDir(); !dir.empty()) {
            WriteFile(fs::path(dir) / (name + ".txt"), actual);
            WriteFile(fs::path(dir) / (name + ".bytes"), pty_output(host_));
        }
        fs::path golden = ScreensDir() / (name + ".txt");
        if (UpdateMode() && known.empty()) {
            if (!WriteFile(golden, actual)) Fail("cannot write " + golden.string());
            return;
        }
        std::string expected;
        if (!ReadFile(golden, &expected)) {
            if (known.empty()) Fail("no reviewed screen " + golden.filename().string() + "; this run:\n" + actual);
            else notes.push_back(name + ": known bug (" + known + "), no reviewed screen; this run:\n" + actual);
            return;
        }
        if (expected == actual) {
            if (!known.empty()) notes.push_back(name + ": marked as a known bug (" + known + ") but now matches: remove the mark");
            return;
        }
        std::string diff = DiffText(expected, actual);
        if (!known.empty()) {
            notes.push_back(name + ": known bug (" + known + "):\n" + diff);
            return;
        }
        Fail("screen " + name + " (" + runname_ + ") differs from screens/" + golden.filename().string() + ":\n" +
             diff + "this run:\n" + actual);
    }

    std::string file_;
    const Step* step_ = nullptr;
    TeSession* session_ = nullptr;
    PtyHost* host_ = nullptr;
    std::string runname_;
    size_t mark_ = 0;
    bool broken_ = false;
    std::string known_;
    std::string nudge_;
    int nudgems_ = 0;
};

void RunSteps(const fs::path& path)
{
    std::vector<Step> steps;
    std::string err;
    ASSERT_TRUE(LoadSteps(path, &steps, &err)) << err;
    StepRunner runner(path.string());
    runner.Run(steps);
    for (const std::string& n : runner.notes) std::cout << "[ NOTE     ] " << n << "\n";
}

#define VTTEST_MENU(test, file)                                                        \
    TEST(Vttest, test)                                                                 \
    {                                                                                  \
        if (SourceRoot().empty()) GTEST_SKIP() << "RDROOT is not set";                 \
        if (!VttestInstalled()) GTEST_SKIP() << "vttest is not installed (Debian package vttest)"; \
        RunSteps(StepsDir() / (std::string(file) + ".steps"));                         \
    }

VTTEST_MENU(Menu1CursorMovements, "menu1-cursor")
VTTEST_MENU(Menu2ScreenFeatures, "menu2-screen")
VTTEST_MENU(Menu3CharacterSets, "menu3-charsets")
VTTEST_MENU(Menu4DoubleSize, "menu4-doublesize")
VTTEST_MENU(Menu6Reports, "menu6-reports")
VTTEST_MENU(Menu7Vt52, "menu7-vt52")
VTTEST_MENU(Menu8InsertDelete, "menu8-insdel")
VTTEST_MENU(Menu11Vt220, "menu11-vt220")
VTTEST_MENU(Menu11Vt320, "menu11-vt320")
VTTEST_MENU(Menu11Vt320Reports, "menu11-vt320-reports")

// KESTREL_VTTEST_STEPS=file runs that step file: handy while writing a new
// one (with KESTREL_VTTEST_OUT to see the screens).
TEST(Vttest, StepFileFromEnvironment)
{
    const char* file = getenv("KESTREL_VTTEST_STEPS");
    if (!file || !*file) GTEST_SKIP() << "KESTREL_VTTEST_STEPS is not set";
    if (!VttestInstalled()) GTEST_SKIP() << "vttest is not installed";
    RunSteps(file);
}

// ---------------------------------------------------------------------------
// The step files themselves (no vttest needed)

TEST(VttestSteps, CheckpointNamesAreUniqueAndEveryScreenHasOne)
{
    if (SourceRoot().empty()) GTEST_SKIP() << "RDROOT is not set";
    std::map<std::string, std::string> checks;  // name -> where
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(StepsDir(), ec)) {
        if (e.path().extension() == ".steps") files.push_back(e.path());
    }
    ASSERT_FALSE(files.empty()) << "no step files in " << StepsDir();
    for (const fs::path& f : files) {
        std::vector<Step> steps;
        std::string err;
        ASSERT_TRUE(LoadSteps(f, &steps, &err)) << err;
        for (const Step& s : steps) {
            std::string where = f.filename().string() + ":" + std::to_string(s.line);
            if (s.words[0].text != "check" || s.words.size() < 2) continue;
            auto [it, fresh] = checks.emplace(s.words[1].text, where);
            EXPECT_TRUE(fresh) << "checkpoint " << s.words[1].text << " at " << where << " and " << it->second;
        }
    }
    std::set<std::string> screens;
    for (const auto& e : fs::directory_iterator(ScreensDir(), ec)) {
        if (e.path().extension() == ".txt") screens.insert(e.path().stem().string());
    }
    for (const std::string& s : screens) EXPECT_TRUE(checks.count(s)) << "screens/" << s << ".txt has no checkpoint";
}

// The reviewed screens depend on this form: every cell of every row, wide
// characters as one cell, screen-wide modes, attributes without colours,
// the double-size rows.
TEST(VttestSteps, ScreenDumpKeepsEveryCellAndTheLineSizes)
{
    if (SourceRoot().empty()) GTEST_SKIP() << "RDROOT is not set";
    if (!EmFindProcs(EM_VT100)) GTEST_SKIP() << "no VT100 emulation in this build";
    TesConfig c;
    tes_defaults(&c);
    c.emode = EM_VT100;
    c.mbmode = 0;
    c.cpfile = tes_codepage_file();
    std::string err;
    TeSession* s = tes_open(c, &err);
    ASSERT_NE(s, nullptr) << err;
    const char bytes[] = "\x1b[?5h\x1b#6AB\r\n\x1b(0q\x1b(B\x1b[1mX\x1b[m  \x1b[3;80HZ";
    tes_feed(s, bytes, sizeof bytes - 1);
    std::vector<std::string> rows = SplitRows(ScreenDump(s->lpte, true));
    tes_close(s);
    ASSERT_GE(rows.size(), 30u);
    EXPECT_EQ(rows[0], "size 24x80");
    EXPECT_EQ(rows[1], "cursor 3 80");
    EXPECT_EQ(rows[2], "screen reverse-video");
    EXPECT_EQ(rows[3], " 1|AB" + std::string(78, ' ') + "|");
    EXPECT_EQ(rows[4], " 2|\u2500X" + std::string(78, ' ') + "|");
    EXPECT_EQ(rows[5], " 3|" + std::string(79, ' ') + "Z|");
    EXPECT_EQ(rows[27], "attrs");
    EXPECT_EQ(rows[29], " 2 1- 1b 78-");
    EXPECT_EQ(rows[rows.size() - 2], "lines");
    EXPECT_EQ(rows.back(), " 1 double-width");
}

TEST(VttestSteps, StepLinesSplitIntoWords)
{
    std::vector<Word> w;
    std::string err;
    ASSERT_TRUE(SplitLine("type \"1\\r\\e[\\x9b\\\"\" # note", &w, &err)) << err;
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1].text, std::string("1\r\x1b[\x9b\""));
    EXPECT_TRUE(w[1].quoted);
    w.clear();
    EXPECT_FALSE(SplitLine("type \"open", &w, &err));
    w.clear();
    EXPECT_FALSE(SplitLine("type \"\\x4\"", &w, &err));
    w.clear();
    EXPECT_FALSE(SplitLine("type \"\\q\"", &w, &err));
}

}  // namespace
