// Real programs (dialog, less, nano, and tput emitting one capability at a
// time) on a pseudo-terminal under the terminfo descriptions of the Wyse,
// TeleVideo, ADM and IBM types and of the PC terminal (a description of
// our own, kPcTermSource), compared with tmux. Each case runs the program
// twice with the same key presses: once on our session under TERM=<entry>,
// once in a private tmux server under a reference description (see
// ReferenceSource), and at every checkpoint the two screens (every row's
// text, the cursor) must be equal.
//
// Attributes are not compared: the reference draws for a monochrome xterm,
// whose attributes (SGR) have no one-to-one counterpart on these types
// (the Wyse 50 description sends one string for "dim" and "prot", the
// TeleVideo types mark attributes with a cookie in a cell), so only what a
// user reads, the characters and the cursor, is a common measure.
//
// Where the emulation shows something else than the description by design,
// kIntended names the checkpoint and the reason: the screens there must
// differ, and an entry whose difference has gone fails. Glyphs of the
// terminal's own character set that stand for a line-drawing character
// are in kSameGlyph, mended description strings in kRepairs. Where the
// emulation differs by fault, the case is listed in kKnownFaults and
// skipped with the reason until the fault is mended.
//
// KESTREL_TERMINFO_SHOW=1 prints both screens at every checkpoint;
// KESTREL_TERMINFO_KEEP=<dir> keeps what the program wrote on our side as
// <case>.bytes, to replay with kestrel-replay.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ptyhost.h"
#include "tcs.h"
#include "teheadless.h"

extern char** environ;

namespace {

constexpr int kCols = 80;
constexpr int kStartMs = 6000;  // a program's first screen
constexpr int kWaitMs = 4000;   // a text expected after some keys
constexpr int kQuietMs = 80;    // output pause that ends a step
constexpr int kPollMs = 40;     // tmux screen polling interval
constexpr int kSettleMs = 4000;
constexpr int kExitMs = 4000;

// ---------------------------------------------------------------- terminals

// A terminal description and the emulation a user picks for a host that
// believes it talks to that terminal. vt100 and linux are not the subject
// here: they prove the comparison itself on emulations that are compared
// with another reference elsewhere.
struct Term {
    const char* name;  // TERM, and the test name suffix
    int emode;
    int lines;
    bool utf8;  // the host speaks UTF-8 (the Wyse family is a 7/8-bit world)
    // The tput case draws the description's line-drawing set. Not for
    // linux: in UTF-8 the console does no G0/G1 translation at all, so its
    // smacs/acsc describe only the 8-bit console (curses itself draws
    // lines in UTF-8 there).
    bool tputacs;
    // A description of our own (terminfo source, compiled by tic into the
    // case's directory) for a terminal that has none in ncurses; null for
    // the system's description of `name`.
    const char* source = nullptr;
};

// The PC terminal: a Wyse-style terminal that tells the host it is a Wyse
// 60 but keeps only part of its sequences (no display pages, no second
// character bank, no status line), and whose sequences differ in places
// (insert mode ESC Z, clear-all-tabs ESC 3, no back tab outside protect
// mode). What it does, written as a description: cursor, clears and
// line and character editing, the current attribute of ESC G (no
// attribute cells, so msgr), the graphics set of ESC $ / ESC % (the byte
// with bit 7 set, in the host code page; "%" written as \045, since a
// string without parameters is sent as it is), and the Wyse 60 key
// strings.
const char kPcTermSource[] =
    "kestrel-pcterm|the PC terminal as the emulation draws it,\n"
    "\tam, bw, mir, msgr,\n"
    "\tcols#80, it#8, lines#25,\n"
    "\tbel=^G, cr=\\r, cub1=^H, cud1=\\n, cuf1=^L, cuu1=^K, home=^^,\n"
    "\tcup=\\E=%p1%' '%+%c%p2%' '%+%c,\n"
    "\tclear=\\E*, ed=\\EY, el=\\ET,\n"
    "\til1=\\EE, dl1=\\ER, ich1=\\EQ, dch1=\\EW, smir=\\EZ, rmir=\\Er,\n"
    "\tind=\\n, ri=\\Ej, nel=\\r\\n,\n"
    "\tht=^I, hts=\\E1, tbc=\\E3,\n"
    "\tsmso=\\EG4, rmso=\\EG0, rev=\\EG4, smul=\\EG8, rmul=\\EG0, blink=\\EG2, bold=\\EGp,\n"
    "\tinvis=\\EG1, sgr0=\\EG0,\n"
    "\tsmacs=\\E$, rmacs=\\E\\045,\n"
    "\tacsc=0[a1fxgqjYk?lZm@nEqDtCu4vAwBx3yszr{c~z,\n"
    "\tkbs=^H, kcub1=^H, kcud1=^J, kcuf1=^L, kcuu1=^K, khome=^^,\n"
    "\tkdch1=\\EW, kich1=\\Eq, knp=\\EK, kpp=\\EJ, kend=\\ET,\n"
    "\tkf1=^A@\\r, kf2=^AA\\r, kf3=^AB\\r, kf4=^AC\\r, kf5=^AD\\r, kf6=^AE\\r, kf7=^AF\\r, kf8=^AG\\r,\n"
    "\tkf9=^AH\\r, kf10=^AI\\r, kf11=^AJ\\r, kf12=^AK\\r,\n";

const Term kTerms[] = {
    {"vt100", EM_VT100, 24, true, true},     {"linux", EM_LINUX, 24, true, false},
    {"wy50", EM_WYSE50, 24, false, true},    {"wy60", EM_WYSE60, 24, false, true},
    {"wy60-25", EM_WYSE60_25, 25, false, true}, {"tvi912", EM_TVI912, 24, false, true},
    {"tvi925", EM_TVI925, 24, false, true},  {"tvi950", EM_TVI950, 24, false, true},
    {"adm1", EM_ADM1, 24, false, true},      {"ibm3151", EM_IBM3151, 24, false, true},
    {"ibm3101", EM_IBM3101, 24, false, true}, {"kestrel-pcterm", EM_PCTERM, 25, false, true, kPcTermSource},
};

TeSession* OpenSession(const Term& term, std::string* err)
{
    TesConfig c;
    tes_defaults(&c);
    c.emode = term.emode;
    c.lines = term.lines;
    c.cols = kCols;
    c.mbmode = term.utf8 ? 1 : 0;
    c.cpfile = tes_codepage_file();
    if (term.utf8) c.cptrxin = "STD ISO 8859-1 Latin 1";
    return tes_open(c, err);
}

// ------------------------------------------------------------ child programs

// Runs argv (looked up on PATH) with `env` added to this process's
// environment (TMUX dropped, so that a test run inside tmux reaches only
// its own server) and returns what it wrote to standard output.
std::string RunProgram(const std::vector<std::string>& argv, int* status, const std::vector<std::string>& env = {})
{
    std::vector<std::string> envs;
    for (char** e = environ; *e; e++) {
        std::string v = *e;
        std::string name = v.substr(0, v.find('='));
        bool replaced = name == "TMUX";
        for (const std::string& add : env) replaced |= add.substr(0, add.find('=')) == name;
        if (!replaced) envs.push_back(v);
    }
    for (const std::string& add : env) envs.push_back(add);
    std::vector<char*> ev, av;
    for (std::string& v : envs) ev.push_back(v.data());
    ev.push_back(nullptr);
    std::vector<std::string> args = argv;
    for (std::string& a : args) av.push_back(a.data());
    av.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) {
        *status = -1;
        return "";
    }
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execvpe(av[0], av.data(), ev.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(fds[0]);
    int st = 0;
    if (pid < 0 || waitpid(pid, &st, 0) < 0) *status = -1;
    else *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string ShellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// ------------------------------------------------------- terminal descriptions

// One description as infocmp writes it, the string values left in the
// source form (escapes and all), so that they can be written back.
struct Caps {
    bool found = false;
    std::set<std::string> flags;
    std::map<std::string, std::string> nums, strs;
};

Caps ReadCaps(const std::string& name, const std::string& terminfo = "")
{
    Caps c;
    int status = 0;
    std::string text = RunProgram({"infocmp", "-1", name}, &status, {"TERMINFO=" + terminfo, "TERMINFO_DIRS="});
    if (status != 0) return c;
    c.found = true;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(p, e - p);
        p = e + 1;
        if (line.empty() || line[0] != '\t') continue;  // comments and the names
        line.erase(0, 1);
        if (!line.empty() && line.back() == ',') line.pop_back();
        size_t eq = line.find('=');
        size_t hash = line.find('#');
        if (eq != std::string::npos && (hash == std::string::npos || eq < hash)) {
            c.strs[line.substr(0, eq)] = line.substr(eq + 1);
        } else if (hash != std::string::npos) {
            c.nums[line.substr(0, hash)] = line.substr(hash + 1);
        } else if (line.back() != '@') {
            c.flags.insert(line);
        }
    }
    return c;
}

// The bytes of a description's string in source form (\E, ^X, \, and
// the like); enough for acsc.
std::string Unescape(const std::string& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); i++) {
        char c = v[i];
        if (c == '^' && i + 1 < v.size()) {
            out += static_cast<char>(v[++i] & 0x1F);
        } else if (c == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            switch (n) {
            case 'E': case 'e': out += '\033'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 's': out += ' '; break;
            default:
                if (n >= '0' && n <= '7') {
                    int val = 0, k = 0;
                    for (; k < 3 && i < v.size() && v[i] >= '0' && v[i] <= '7'; k++) val = val * 8 + (v[i++] - '0');
                    i--;
                    out += static_cast<char>(val ? val : 0x80);
                } else {
                    out += n;
                }
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::string EscapeAcsKey(char c)
{
    if (c == ',' || c == '\\' || c == '^' || c == ':') return std::string("\\") + c;
    return std::string(1, c);
}

// The acsc keys (the VT100 names of the line-drawing characters) that a
// description maps.
std::string AcsKeys(const Caps& c)
{
    auto it = c.strs.find("acsc");
    if (it == c.strs.end()) return "";
    std::string pairs = Unescape(it->second);
    std::string keys;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) keys += pairs[i];
    return keys;
}

// The character a description sends for acsc key `key` (the key itself
// when it has none).
char AcsChar(const Caps& c, char key)
{
    auto it = c.strs.find("acsc");
    if (it == c.strs.end()) return key;
    std::string pairs = Unescape(it->second);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == key) return pairs[i + 1];
    }
    return key;
}

// Strings xterm has under another name or not at all.
const std::map<std::string, std::string> kFallback = {
    {"ich1", "\\E[@"},
};

// Strings of the entry that are not screen output a program chooses by
// (initialisation, printer, status line, programmable keys, keys: the
// reference keeps xterm's keys, since tmux types those).
bool Excluded(const std::string& cap)
{
    static const std::set<std::string> names = {"is1", "is2", "is3", "rs1", "rs2", "rs3", "if", "iprog", "pfx",
                                                "pfloc", "pfxl", "pln", "mc0", "mc4", "mc5", "mc5p", "tsl", "fsl",
                                                "dsl", "flash", "smln", "rmln", "acsc", "smacs", "rmacs", "enacs",
                                                "smkx", "rmkx", "dclk", "rmclk", "smam", "rmam"};
    return cap[0] == 'k' || names.count(cap) > 0;
}

// The TeleVideo descriptions have magic cookies (xmc#1): an attribute
// change takes a cell on the terminal and none in tmux, so every
// highlighted word would be one column apart. Programs on these types get
// the description without its attributes (on both sides), which keeps
// everything else (cursor motion, insert/delete, clears) in the comparison.
bool Cookies(const Caps& c) { return c.nums.count("xmc") > 0; }

// Strings of a stock description that make the terminal show what the
// description's author did not mean; our side gets them mended.
struct Repair {
    const char* term;
    const char* cap;
    const char* value;
    const char* reason;
};

const Repair kRepairs[] = {
    {"tvi950", "rmacs", "\\E\\045",
     "rmacs is written \\E%% in the description; curses sends a string without parameters as it is, so the "
     "terminal gets ESC % (graphics off) and then a '%' to show after every line-drawing run"},
};

bool Repaired(const Term& term)
{
    for (const Repair& k : kRepairs) {
        if (term.name == std::string(k.term)) return true;
    }
    return false;
}

// The entry as our side's program gets it, under `name`: mended (see
// kRepairs), when `noattrs` without its attributes, when `nopad` without
// its padding. Padding ($<n>) is time for the hardware, and less sleeps
// for it itself (NCURSES_NO_PADDING does not reach it): a pause in the
// output would end a step before the screen is done. The tput case keeps
// the padding, which curses sends as NULs.
std::string OurSource(const std::string& name, const Term& term, const Caps& c, bool noattrs, bool nopad)
{
    static const std::set<std::string> attrs = {"smso", "rmso", "smul", "rmul", "rev",   "blink", "bold",
                                                "dim",  "invis", "prot", "sgr",  "sgr0", "xmc",   "ul"};
    std::string src = name + "|" + term.name + " for the comparison with tmux,\n";
    for (const std::string& f : c.flags) {
        if (!noattrs || !attrs.count(f)) src += "\t" + f + ",\n";
    }
    for (const auto& [cap, v] : c.nums) {
        if (!noattrs || !attrs.count(cap)) src += "\t" + cap + "#" + v + ",\n";
    }
    for (const auto& [cap, v] : c.strs) {
        if (noattrs && attrs.count(cap)) continue;
        std::string value = v;
        for (size_t p = value.find("$<"); nopad && p != std::string::npos; p = value.find("$<", p)) {
            size_t e = value.find('>', p);
            value.erase(p, e == std::string::npos ? std::string::npos : e - p + 1);
        }
        for (const Repair& k : kRepairs) {
            if (term.name == std::string(k.term) && cap == k.cap) value = k.value;
        }
        src += "\t" + cap + "=" + value + ",\n";
    }
    return src;
}

// The description the program gets inside tmux: a monochrome xterm cut
// down to what the entry offers, so that the program takes the same
// decisions on both sides (line drawing or ASCII, insert/delete line or
// redraw, writing the last cell or not). Each string capability of the
// entry is written in xterm-mono's form (or xterm's when xterm-mono has
// none); the line-drawing set keeps the entry's keys, each drawn as DEC
// graphics; the keys are xterm's, as tmux sends them.
std::string ReferenceSource(const std::string& refname, const Term& term, const Caps& entry, const Caps& mono,
                            const Caps& xterm)
{
    std::string src = refname + "|reference description for " + term.name + ",\n";
    for (const char* flag : {"am", "xenl", "msgr", "mir"}) {
        if (entry.flags.count(flag)) src += std::string("\t") + flag + ",\n";
    }
    src += "\tcols#80,\n\tlines#" + std::to_string(term.lines) + ",\n";
    if (entry.nums.count("it")) src += "\tit#" + entry.nums.at("it") + ",\n";
    // Colour changes what a program draws (dialog adds a shadow), so a
    // colour entry gets xterm's eight colours.
    if (entry.nums.count("colors")) {
        src += "\tcolors#8,\n\tpairs#64,\n";
        for (const char* cap : {"setaf", "setab", "op"}) {
            if (xterm.strs.count(cap)) src += std::string("\t") + cap + "=" + xterm.strs.at(cap) + ",\n";
        }
    }
    for (const auto& [cap, value] : entry.strs) {
        if (Excluded(cap)) continue;
        std::string v;
        // A newline reaches the screen as CR LF (the pseudo-terminal's
        // output processing); a cud1 of another code is a plain move down.
        if (cap == "cud1" && value != "\\n") v = "\\E[B";
        else if (mono.strs.count(cap)) v = mono.strs.at(cap);
        else if (xterm.strs.count(cap)) v = xterm.strs.at(cap);
        else if (kFallback.count(cap)) v = kFallback.at(cap);
        else continue;
        src += "\t" + cap + "=" + v + ",\n";
    }
    std::string keys = AcsKeys(entry);
    if (!keys.empty() && entry.strs.count("smacs")) {
        src += "\tacsc=";
        for (char k : keys) src += EscapeAcsKey(k) + EscapeAcsKey(k);
        src += ",\n\tsmacs=\\E(0,\n\trmacs=\\E(B,\n";
    }
    for (const auto& [cap, value] : mono.strs) {
        if (cap[0] == 'k' || cap == "smkx" || cap == "rmkx") src += "\t" + cap + "=" + value + ",\n";
    }
    return src;
}

// ------------------------------------------------------------------ screens

struct Screen {
    std::vector<std::string> text;  // each row, UTF-8, trailing blanks dropped
    int line = 0, col = 0;
};

bool operator==(const Screen& a, const Screen& b)
{
    return a.text == b.text && a.line == b.line && a.col == b.col;
}

Screen OurScreen(LPTE t)
{
    Screen s;
    for (int line = 0; line < t->vlines; line++) s.text.push_back(tes_line_text(t, line));
    s.line = t->vdestline;
    s.col = t->vdestcol;
    return s;
}

// What each line-drawing key means (the terminfo names: ACS_ULCORNER for
// "l" and so on), as the characters a user reads.
const std::map<char, const char*> kAcsMeaning = {
    {'+', "\u2192"}, {',', "\u2190"}, {'-', "\u2191"}, {'.', "\u2193"}, {'0', "\u2588"}, {'`', "\u25C6"},
    {'a', "\u2592"}, {'f', "\u00B0"}, {'g', "\u00B1"}, {'h', "\u2592"}, {'i', "\u2603"}, {'j', "\u2518"},
    {'k', "\u2510"}, {'l', "\u250C"}, {'m', "\u2514"}, {'n', "\u253C"}, {'o', "\u23BA"}, {'p', "\u23BB"},
    {'q', "\u2500"}, {'r', "\u23BC"}, {'s', "\u23BD"}, {'t', "\u251C"}, {'u', "\u2524"}, {'v', "\u2534"},
    {'w', "\u252C"}, {'x', "\u2502"}, {'y', "\u2264"}, {'z', "\u2265"}, {'{', "\u03C0"}, {'|', "\u2260"},
    {'}', "\u00A3"}, {'~', "\u00B7"},
};

// tmux's pane as capture-pane -e gives it: SGR sequences dropped, the cells
// drawn in the line-drawing set (between SO and SI) read by their terminfo
// meaning, since tmux keeps them as the ASCII key with a flag.
std::vector<std::string> ParseCapture(const std::string& out, int lines)
{
    std::vector<std::string> rows;
    size_t p = 0;
    while (static_cast<int>(rows.size()) < lines && p < out.size()) {
        size_t e = out.find('\n', p);
        if (e == std::string::npos) e = out.size();
        std::string raw = out.substr(p, e - p), row;
        p = e + 1;
        bool acs = false;
        for (size_t i = 0; i < raw.size(); i++) {
            char c = raw[i];
            if (c == '\033') {
                if (i + 1 < raw.size() && raw[i + 1] == '[') {
                    i += 2;
                    while (i < raw.size() && !(raw[i] >= 0x40 && raw[i] <= 0x7E)) i++;
                } else {
                    i++;
                }
            } else if (c == '\016') {
                acs = true;
            } else if (c == '\017') {
                acs = false;
            } else if (acs && kAcsMeaning.count(c)) {
                row += kAcsMeaning.at(c);
            } else if (c != '\0') {
                row += c;
            }
        }
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    while (static_cast<int>(rows.size()) < lines) rows.emplace_back();
    return rows;
}

// Glyphs the terminal draws for a line-drawing character where curses'
// tables name another Unicode character for it: the terminal shows its
// own character set, and the description's author picked the nearest
// character of that set.
struct SameGlyph {
    const char* term;  // "" = every type
    const char* ours;
    const char* peer;
};

const SameGlyph kSameGlyph[] = {
    // The character repertoire has the black diamond suit and the bullet
    // operator where curses names the black diamond and the middle dot.
    {"", "\u2666", "\u25C6"},  // ACS_DIAMOND
    {"", "\u2219", "\u00B7"},  // ACS_BULLET
    // The Wyse 50 graphics set has the light shade (code page 437 176) at
    // ";", the description's checkerboard.
    {"wy50", "\u2591", "\u2592"},
    // The Wyse 60 descriptions draw from the bank of code page 437's upper
    // half (ESC c E): no arrows there, so the description takes the
    // guillemets for them, the dark shade for the checkerboard, Phi for the
    // lantern and the black square for the bullet.
    {"wy60", "\u00BB", "\u2192"},
    {"wy60", "\u00AB", "\u2190"},
    {"wy60", "\u2593", "\u2592"},
    {"wy60", "\u03A6", "\u2603"},
    {"wy60", "\u25A0", "\u00B7"},
    {"wy60-25", "\u00BB", "\u2192"},
    {"wy60-25", "\u00AB", "\u2190"},
    {"wy60-25", "\u2593", "\u2592"},
    {"wy60-25", "\u03A6", "\u2603"},
    {"wy60-25", "\u25A0", "\u00B7"},
};

std::string CommonGlyphs(std::string row, const std::string& term)
{
    for (const SameGlyph& g : kSameGlyph) {
        if (*g.term && term != g.term) continue;
        for (size_t p = row.find(g.ours); p != std::string::npos; p = row.find(g.ours, p)) {
            row.replace(p, strlen(g.ours), g.peer);
            p += strlen(g.peer);
        }
    }
    return row;
}

std::string Differences(const Screen& ours, const Screen& peer, const std::string& term)
{
    std::string d;
    for (size_t row = 0; row < ours.text.size() || row < peer.text.size(); row++) {
        std::string a = row < ours.text.size() ? CommonGlyphs(ours.text[row], term) : "(no row)";
        std::string b = row < peer.text.size() ? peer.text[row] : "(no row)";
        if (a != b) d += "  row " + std::to_string(row) + "\n    ours|" + a + "|\n    tmux|" + b + "|\n";
    }
    if (ours.line != peer.line || ours.col != peer.col) {
        d += "  cursor: ours " + std::to_string(ours.line) + "," + std::to_string(ours.col) + ", tmux " +
             std::to_string(peer.line) + "," + std::to_string(peer.col) + "\n";
    }
    return d;
}

std::string Dump(const Screen& s)
{
    std::string out;
    for (size_t row = 0; row < s.text.size(); row++) {
        char num[24];
        snprintf(num, sizeof num, "%2zu", row);
        out += std::string("    ") + num + "|" + s.text[row] + "\n";
    }
    return out + "    cursor " + std::to_string(s.line) + "," + std::to_string(s.col) + "\n";
}

// ------------------------------------------------------------------- trials

// One program run on both sides: our session and its program, the tmux
// server (private socket, no configuration) with the same program, their
// directory, and the differences found so far.
struct Trial {
    const Term* term = nullptr;
    const char* program = "";
    TeSession* s = nullptr;
    PtyHost* h = nullptr;
    std::string dir;
    std::string sock;
    bool tmux = false;     // the tmux session exists
    std::string failures;  // empty while the screens agree
    std::string notes;     // checkpoints left out, and why
    bool stopped = false;  // a wait failed: the remaining steps are skipped
    bool arrows = true;    // the description names the cursor keys
};

std::string Tmux(Trial* r, const std::vector<std::string>& args, int* status = nullptr)
{
    std::vector<std::string> argv = {"tmux", "-S", r->sock, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    int st = 0;
    std::string out = RunProgram(argv, &st, {"LC_ALL=C.UTF-8"});
    if (status) *status = st;
    return out;
}

Screen TmuxScreen(Trial* r)
{
    std::string out = Tmux(r, {"capture-pane", "-p", "-e", "-t", "kt", ";", "display", "-p", "-t", "kt",
                               "#{cursor_y} #{cursor_x}"});
    Screen s;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    size_t nl = out.rfind('\n');
    std::string cursor = nl == std::string::npos ? out : out.substr(nl + 1);
    s.text = ParseCapture(nl == std::string::npos ? "" : out.substr(0, nl + 1), r->term->lines);
    if (sscanf(cursor.c_str(), "%d %d", &s.line, &s.col) != 2) s.line = s.col = -1;
    return s;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// tmux's screen once it stopped changing.
Screen TmuxSettled(Trial* r)
{
    Screen a = TmuxScreen(r);
    for (int waited = 0; waited < kSettleMs; waited += kPollMs) {
        Sleep(kPollMs);
        Screen b = TmuxScreen(r);
        if (b == a) return b;
        a = b;
    }
    return a;
}

bool TmuxShows(const Screen& s, const std::string& text)
{
    for (const std::string& row : s.text) {
        if (row.find(text) != std::string::npos) return true;
    }
    return false;
}

void Fail(Trial* r, const std::string& what) { r->failures += what + "\n"; }

// A checkpoint the emulation shows otherwise on purpose.
struct Intended {
    const char* program;  // "" = every program
    const char* term;
    const char* checkpoint;
    const char* reason;
};

// smcup/rmcup of the Wyse 60 descriptions select display page 0 and then
// page 1 (ESC w 0, ESC w 1): the program draws on page 0 and the terminal
// shows the blank page 1 afterwards, where the reference's alternate
// screen brings back the screen from before the program. (The tput case
// does not use smcup.)
#define WYSE60_PAGES(program, term) \
    {program, term, "after the program ended", "rmcup shows display page 1 instead of the screen from before"}

#define IBM3151_ONE_SCREEN(program) \
    {program, "ibm3151", "after the program ended", \
     "smcup/rmcup (ESC > B) leave the program's screen, the reference's alternate screen brings back the one " \
     "from before"}

const Intended kIntended[] = {
    WYSE60_PAGES("dialog_menu", "wy60"),    WYSE60_PAGES("dialog_yesno", "wy60"),
    WYSE60_PAGES("less", "wy60"),           WYSE60_PAGES("nano", "wy60"),
    WYSE60_PAGES("dialog_menu", "wy60-25"), WYSE60_PAGES("dialog_yesno", "wy60-25"),
    WYSE60_PAGES("less", "wy60-25"),        WYSE60_PAGES("nano", "wy60-25"),
    {"tput", "tvi950", "after the program ended",
     "the TeleVideo 950 wraps as soon as a character is written in the last column, as the rest of its family "
     "does; the description claims xenl (the wrap waits for the next character), so the newline after a full "
     "row moves one row further here"},
    // nano ends with ESC [ ? 2004 l (bracketed paste off) whatever TERM
    // says. These types have no ESC [ sequence: ESC [ is dropped as unknown
    // and "?2004l" is shown, as on the terminal itself.
    {"nano", "wy50", "after the program ended", "nano writes ESC [ ? 2004 l to every terminal"},
    {"nano", "tvi912", "after the program ended", "nano writes ESC [ ? 2004 l to every terminal"},
    {"nano", "tvi925", "after the program ended", "nano writes ESC [ ? 2004 l to every terminal"},
    {"nano", "tvi950", "after the program ended", "nano writes ESC [ ? 2004 l to every terminal"},
    {"nano", "adm1", "after the program ended", "nano writes ESC [ ? 2004 l to every terminal"},
    {"nano", "ibm3101", "after the program ended", "nano writes ESC [ ? 2004 l to every terminal"},
    // smcup and rmcup of the ibm3151 description only designate the code
    // page as G1 (ESC > B): the terminal has no second screen, so the
    // program's last screen stays where the reference's alternate screen
    // brings back the screen from before. (nano's ESC [ ? 2004 l shows
    // there too.)
    IBM3151_ONE_SCREEN("dialog_menu"),
    IBM3151_ONE_SCREEN("dialog_yesno"),
    IBM3151_ONE_SCREEN("less"),
    IBM3151_ONE_SCREEN("nano"),
    // nano starts with ESC [ ? 2004 h whatever TERM says. On the PC
    // terminal ESC [ asks for a report, answered with NUL and "a", which
    // nano reads as typed: an "a" in the text (and the buffer modified)
    // from the first screen on; at the end the shell's echo shows the
    // answer to the ESC [ of ESC [ ? 2004 l.
    {"nano", "kestrel-pcterm", "file opened", "nano's ESC [ ? 2004 h is a report request here; the answer types \"a\""},
    {"nano", "kestrel-pcterm", "edited", "nano's ESC [ ? 2004 h is a report request here; the answer types \"a\""},
    {"nano", "kestrel-pcterm", "after the program ended",
     "nano writes ESC [ ? 2004 l to every terminal, and the answer to its ESC [ is echoed"},
};

const Intended* FindIntended(const std::string& program, const std::string& term, const std::string& checkpoint)
{
    for (const Intended& k : kIntended) {
        if ((!*k.program || program == k.program) && term == k.term && checkpoint == k.checkpoint) return &k;
    }
    return nullptr;
}

// Compares both screens, tmux's once it is still.
void Check(Trial* r, const std::string& label)
{
    if (r->stopped) return;
    Screen ours = OurScreen(r->s->lpte);
    Screen peer = TmuxSettled(r);
    const char* show = getenv("KESTREL_TERMINFO_SHOW");
    if (show && *show == '1') {
        std::string replies;
        for (unsigned char ch : r->s->replies) {
            char hex[8];
            snprintf(hex, sizeof hex, ch < 0x20 || ch >= 0x7F ? "\\x%02x" : "%c", ch);
            replies += hex;
        }
        printf("--- TERM=%s %s, %s\n  ours (replies so far: %s):\n%s  tmux:\n%s", r->term->name, r->program,
               label.c_str(), replies.c_str(), Dump(ours).c_str(), Dump(peer).c_str());
    }
    std::string d = Differences(ours, peer, r->term->name);
    if (const Intended* k = FindIntended(r->program, r->term->name, label)) {
        if (d.empty()) Fail(r, "checkpoint \"" + label + "\" is listed as differing on purpose (" + k->reason +
                                   ") but the screens agree: remove the entry");
        else r->notes += "checkpoint \"" + label + "\" differs on purpose: " + k->reason + "\n";
        return;
    }
    if (!d.empty()) {
        Fail(r, "checkpoint \"" + label + "\":\n" + d + "  our screen:\n" + Dump(ours) + "  tmux:\n" + Dump(peer));
    }
}

// Waits until both screens show `text`.
void WaitFor(Trial* r, const std::string& text, int timeout_ms = kWaitMs)
{
    if (r->stopped) return;
    bool ours = pty_wait_for(r->h, text, timeout_ms);
    if (ours) pty_settle(r->h, kQuietMs, kSettleMs);
    Screen peer = TmuxScreen(r);
    for (int waited = 0; !TmuxShows(peer, text) && waited < timeout_ms; waited += kPollMs) {
        Sleep(kPollMs);
        peer = TmuxScreen(r);
    }
    if (ours && TmuxShows(peer, text)) return;
    Fail(r, "\"" + text + "\" did not appear within " + std::to_string(timeout_ms) + " ms on " +
                (ours ? "tmux" : "our screen") + "\n  our screen:\n" + Dump(OurScreen(r->s->lpte)) + "  tmux:\n" +
                Dump(peer));
    r->stopped = true;
}

// Types text (as it is) on both sides.
void Type(Trial* r, const std::string& text)
{
    if (r->stopped) return;
    Tmux(r, {"send-keys", "-t", "kt", "-l", text});
    pty_send(r->h, text);
    pty_settle(r->h, kQuietMs, kSettleMs);
}

// A key pressed `times` times: on our side the emulation's keyboard string
// for TCS key `code`, in tmux the key called `name`. The presses go out
// together, as from a typist's auto-repeat, and both sides settle once.
void Key(Trial* r, int code, const char* name, int times = 1)
{
    if (r->stopped) return;
    const char* bytes = TEemkey(r->s->lpte, code);
    if (!bytes || !*bytes) {
        Fail(r, "the emulation sends nothing for key code " + std::to_string(code));
        r->stopped = true;
        return;
    }
    std::vector<std::string> args = {"send-keys", "-t", "kt"};
    std::string all;
    for (int i = 0; i < times; i++) {
        args.push_back(name);
        all += bytes;
    }
    Tmux(r, args);
    pty_send(r->h, all);
    pty_settle(r->h, kQuietMs, kSettleMs);
}

// The Enter key: a carriage return on every type here.
void Enter(Trial* r)
{
    if (r->stopped) return;
    Tmux(r, {"send-keys", "-t", "kt", "Enter"});
    pty_send(r->h, "\r");
    pty_settle(r->h, kQuietMs, kSettleMs);
}

// ---------------------------------------------------------------- programs

void DriveDialogMenu(Trial* r)
{
    WaitFor(r, "Pick a fruit", kStartMs);
    Check(r, "menu shown");
    // Without cursor keys in the description (adm1) the items are picked by
    // their tags; the list scrolls the same way.
    if (r->arrows) Key(r, TCS_DOWN, "Down", 5);  // past the fourth item: the list scrolls
    else Type(r, "f");
    Check(r, "scrolled down");
    if (r->arrows) Key(r, TCS_UP, "Up");
    else Type(r, "e");
    Check(r, "one up");
    Enter(r);
}

void DriveDialogYesno(Trial* r)
{
    WaitFor(r, "Really go on", kStartMs);
    Check(r, "box shown");
    Type(r, "\t");  // the focus moves to "No"
    Check(r, "focus on No");
    Enter(r);
}

void DriveLess(Trial* r)
{
    WaitFor(r, "line 001", kStartMs);
    Check(r, "first page");
    Type(r, " ");
    Check(r, "second page");
    Type(r, "/lazy dog, line 1[0-9]0\r");
    WaitFor(r, "line 100");
    Check(r, "search found");
    Type(r, "kkk");  // back line by line: the screen scrolls down
    Check(r, "scrolled back");
    Type(r, "G");
    Check(r, "end of file");
    Type(r, "q");
}

void DriveNano(Trial* r)
{
    WaitFor(r, "note.txt", kStartMs);
    Check(r, "file opened");
    Type(r, "Hello nano. ");
    // Without cursor keys in the description, nano's own ^N (next line)
    // and ^F (forward).
    auto down = [r](int times) {
        if (r->arrows) Key(r, TCS_DOWN, "Down", times);
        else Type(r, std::string(static_cast<size_t>(times), '\x0e'));
    };
    down(2);
    if (r->arrows) Key(r, TCS_RIGHT, "Right", 4);
    else Type(r, "\x06\x06\x06\x06");
    Type(r, "++");
    Check(r, "edited");
    down(22);  // past the last row: the text scrolls up
    Check(r, "scrolled");
    Type(r, "\x07");  // ^G: the help screen
    WaitFor(r, "Main nano help text");
    Check(r, "help");
    Type(r, "\x18");  // ^X leaves the help
    Type(r, "\x18");  // ^X: quit, asks about saving
    WaitFor(r, "Save modified buffer");
    Check(r, "save prompt");
    Type(r, "n");
}

// The tput script runs by itself up to a full row, which it writes after
// a key.
void DriveTput(Trial* r)
{
    WaitFor(r, "caps done", kStartMs);
    Check(r, "capabilities");
    Enter(r);
    WaitFor(r, "tput done");
}

void LessFiles(const std::string& dir)
{
    std::string text;
    char line[96];
    for (int i = 1; i <= 200; i++) {
        snprintf(line, sizeof line, "%03d  The quick brown fox jumps over the lazy dog, line %03d of 200.\n", i, i);
        text += line;
    }
    pty_write_file(dir + "/text.txt", text);
}

void NanoFiles(const std::string& dir)
{
    std::string text = "First line of the note.\nSecond line, to be kept.\nThird line.\nFourth line.\n"
                       "\tA tabbed line.\n";
    for (int i = 1; i <= 30; i++) text += "Filler line " + std::to_string(i) + " of the note.\n";
    pty_write_file(dir + "/note.txt", text + "Last line.\n");
}

// The capabilities one at a time, each between texts, each only where the
// entry has it. The line-drawing characters are written as the side's
// description maps them (the entry's own characters on our side, the DEC
// graphics keys in tmux).
std::string TputScript(const Term& term, const Caps& entry, const Caps& side)
{
    auto has = [&](const char* cap) { return entry.strs.count(cap) > 0; };
    std::string s = "#!/bin/sh\nstty -echo\n";
    auto line = [&](const std::string& l) { s += l + "\n"; };
    auto tput = [&](const char* cap, const std::string& args = "") {
        if (has(cap)) line(std::string("tput ") + cap + (args.empty() ? "" : " " + args));
    };
    line("printf 'text to be cleared'");
    tput("clear");
    line("i=0; while [ $i -lt 10 ]; do printf 'row %02d: the quick brown fox jumps over the lazy dog\\n' $i; "
         "i=$((i+1)); done");
    tput("cup", "2 10");
    tput("el");
    tput("cup", "3 20");
    line("printf X");
    tput("cub1");
    tput("cub1");
    line("printf Y");
    tput("cuf1");
    line("printf Z");
    tput("cuu1");
    line("printf U");
    tput("cud1");
    line("printf D");
    tput("home");
    line("printf H");
    if (has("il1")) {
        tput("cup", "8 0");
        tput("il1");
        line("printf 'inserted line'");
    }
    if (has("dl1")) {
        tput("cup", "1 0");
        tput("dl1");
    }
    if (has("ich1")) {
        tput("cup", "3 4");
        tput("ich1");
        tput("ich1");
        line("printf '<>'");
    }
    if (has("smir") && has("rmir")) {
        tput("cup", "4 4");
        tput("smir");
        line("printf '[insert mode]'");
        tput("rmir");
    }
    if (has("dch1")) {
        tput("cup", "5 4");
        tput("dch1");
        tput("dch1");
        tput("dch1");
    }
    if (has("ht")) {
        tput("cup", "11 0");
        line("printf a");
        tput("ht");
        line("printf b");
        tput("ht");
        line("printf c");
    }
    if (has("ht") && has("hts") && has("tbc")) {
        tput("cup", "12 0");
        tput("tbc");
        tput("cup", "12 12");
        tput("hts");
        tput("cup", "12 33");
        tput("hts");
        tput("cup", "12 0");
        line("printf x");
        tput("ht");
        line("printf y");
        tput("ht");
        line("printf z");
        if (has("cbt")) {
            tput("cbt");
            tput("cbt");
            line("printf B");
        }
    }
    // Attributes cost a cell on the types with magic cookies, and nothing
    // in tmux: they are written only where they take no cell.
    if (!Cookies(entry)) {
        tput("cup", "14 0");
        for (const char* on : {"smso", "smul", "rev", "dim", "bold", "blink"}) {
            if (!has(on)) continue;
            tput(on);
            line(std::string("printf '") + on + "'");
            if (has("sgr0")) tput("sgr0");
            else if (std::string(on) == "smso" && has("rmso")) tput("rmso");
            else if (std::string(on) == "smul" && has("rmul")) tput("rmul");
            line("printf ' '");
        }
    }
    std::string keys = AcsKeys(entry);
    if (term.tputacs && has("smacs") && has("rmacs") && !keys.empty()) {
        tput("cup", "16 0");
        std::string chars;
        for (char k : keys) chars += AcsChar(side, k);
        tput("smacs");
        line("printf '%s' " + ShellQuote(chars));
        tput("rmacs");
        line("printf ' drawing'");
    }
    if (has("ed")) {
        tput("cup", "18 0");
        line("printf 'erased from column 30 on: xxxxxxxxxxxxxxxxxxxxxxx\\nand the line below\\n'");
        tput("cup", "18 30");
        tput("ed");
    }
    // A full row and a newline: with xenl the wrap waits for the next
    // character, and the newline moves one row. (Without xenl the terminal
    // wraps at once and the newline adds a row; tmux always waits, so it
    // cannot stand for those types here.)
    // The wrap is compared as a checkpoint of its own, after a key.
    tput("cup", "23 5");
    line("printf 'caps done'; read key");
    if (entry.flags.count("am") && entry.flags.count("xenl")) {
        tput("cup", "20 0");
        line("printf '%s\\nafter a full row' " + ShellQuote(std::string(80, '=')));
    }
    tput("cup", "23 5");
    line("printf 'tput done'");
    return s;
}

struct Program {
    const char* name;  // test name part
    std::vector<std::string> argv;
    void (*files)(const std::string& dir);
    void (*drive)(Trial* r);
};

const Program kPrograms[] = {
    {"dialog_menu",
     {"dialog", "--menu", "Pick a fruit", "12", "40", "4", "a", "Apple", "b", "Banana", "c", "Cherry", "d", "Date",
      "e", "Elderberry", "f", "Fig"},
     nullptr, DriveDialogMenu},
    {"dialog_yesno", {"dialog", "--yesno", "Really go on?", "8", "40"}, nullptr, DriveDialogYesno},
    // -d: no warning that the terminal is not fully functional (adm1).
    {"less", {"less", "-d", "text.txt"}, LessFiles, DriveLess},
    {"nano", {"nano", "--ignorercfiles", "note.txt"}, NanoFiles, DriveNano},
    {"tput", {"sh", "caps.sh"}, nullptr, DriveTput},
};

// ------------------------------------------------------ known differences

// A difference from the reference that the emulation shows by fault,
// reported and waiting to be mended. While it shows, the case is skipped
// with this reason; once it is gone the entry must go.
struct KnownFault {
    const char* program;
    const char* term;
    const char* reason;
};

const KnownFault kKnownFaults[] = {
    {"", "", ""},  // none yet
};

const KnownFault* FindFault(const std::string& program, const std::string& term)
{
    for (const KnownFault& k : kKnownFaults) {
        if (program == k.program && term == k.term) return &k;
    }
    return nullptr;
}

// ----------------------------------------------------------------- the cases

// The environment of every program: only the settings of the case, no
// user configuration.
std::vector<std::string> ProgramEnv(const Term& t, const std::string& dir, const std::string& term,
                                    const std::string& terminfo)
{
    const char* locale = t.utf8 ? "C.UTF-8" : "C";
    return {
        "TERM=" + term,
        "TERMINFO=" + terminfo,
        "TERMINFO_DIRS=",
        "HOME=" + dir,
        std::string("LANG=") + locale,
        std::string("LC_ALL=") + locale,
        "LANGUAGE=",
        "LINES=" + std::to_string(t.lines),
        "COLUMNS=80",
        "NCURSES_NO_UTF8_ACS=",
        "COLORTERM=",
        "DISPLAY=",
        "SHELL=/bin/sh",
        "ENV=",
        "LESS=",
        "LESSOPEN=",
        "LESSCLOSE=",
        "LESSHISTFILE=-",
        "DIALOGRC=/dev/null",
        "TMUX=",
        "TMUX_PANE=",
    };
}

struct Case {
    const Program* program;
    const Term* term;
};

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const Term& t : kTerms) {
        for (const Program& p : kPrograms) cases.push_back({&p, &t});
    }
    return cases;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.program->name << " under TERM=" << c.term->name; }

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    std::string t = info.param.term->name;
    for (char& ch : t) {
        if (ch == '-') ch = '_';
    }
    return std::string(info.param.program->name) + "_" + t;
}

// Stops the private tmux server: by its own command, and by its process
// id should it still be there.
void StopTmux(Trial* r)
{
    if (!r->tmux) return;
    int st = 0;
    std::string pid = Tmux(r, {"display", "-p", "#{pid}"}, &st);
    Tmux(r, {"kill-server"});
    long n = st == 0 ? strtol(pid.c_str(), nullptr, 10) : 0;
    for (int i = 0; n > 0 && i < 50 && kill(static_cast<pid_t>(n), 0) == 0; i++) Sleep(20);
    if (n > 0 && kill(static_cast<pid_t>(n), 0) == 0) kill(static_cast<pid_t>(n), SIGKILL);
    r->tmux = false;
}

void KeepOutput(const std::string& name, const std::string& output)
{
    const char* keep = getenv("KESTREL_TERMINFO_KEEP");
    if (keep && *keep) pty_write_file(std::string(keep) + "/" + name + ".bytes", output);
}

class Terminfo : public testing::TestWithParam<Case> {};

TEST_P(Terminfo, ScreenEqualsTmux)
{
    const Case& c = GetParam();
    for (const char* tool : {"tmux", "infocmp", "tic", "tput"}) {
        if (!pty_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    if (!pty_on_path(c.program->argv[0])) GTEST_SKIP() << c.program->argv[0] << " is not installed";
    Caps entry;
    if (!c.term->source) {
        entry = ReadCaps(c.term->name);
        if (!entry.found) GTEST_SKIP() << "no terminfo description " << c.term->name << " (package ncurses-term)";
    }
    Caps mono = ReadCaps("xterm-mono"), xterm = ReadCaps("xterm");
    if (!mono.found || !xterm.found) GTEST_SKIP() << "no terminfo description xterm-mono or xterm";

    Trial r;
    r.term = c.term;
    r.program = c.program->name;
    std::string err;
    r.s = OpenSession(*c.term, &err);
    if (!r.s) GTEST_SKIP() << "no session for TERM=" << c.term->name << ": " << err;

    char templ[] = "/tmp/kestrel-terminfo-XXXXXX";
    if (!mkdtemp(templ)) {
        tes_close(r.s);
        FAIL() << "mkdtemp: " << strerror(errno);
    }
    r.dir = templ;
    r.sock = r.dir + "/tmux.sock";
    std::string refname = std::string("kref-") + c.term->name;
    std::string tidir = r.dir + "/terminfo";
    mkdir(tidir.c_str(), 0700);
    int st = 0;
    if (c.term->source) {
        pty_write_file(r.dir + "/private.src", c.term->source);
        RunProgram({"tic", "-o", tidir, r.dir + "/private.src"}, &st);
        if (st == 0) entry = ReadCaps(c.term->name, tidir);
        if (st != 0 || !entry.found) {
            tes_close(r.s);
            pty_remove_tree(r.dir);
            FAIL() << "tic cannot compile our description " << c.term->name;
        }
    }
    r.arrows = entry.strs.count("kcuu1") && entry.strs.count("kcud1") && entry.strs.count("kcuf1");
    std::string ourterm = c.term->name, ourterminfo;
    bool tput = std::string(c.program->name) == "tput";
    bool noattrs = Cookies(entry) && !tput;
    // Our own description lives in the case's directory: the program on
    // our side always gets the copy there.
    if (!tput || Repaired(*c.term) || c.term->source) {
        ourterm += "-k";
        ourterminfo = tidir;
        pty_write_file(r.dir + "/ours.src", OurSource(ourterm, *c.term, entry, noattrs, !tput));
        RunProgram({"tic", "-o", tidir, r.dir + "/ours.src"}, &st);
        entry = ReadCaps(ourterm, tidir);
        if (st != 0 || !entry.found) {
            tes_close(r.s);
            pty_remove_tree(r.dir);
            FAIL() << "tic cannot compile " << ourterm;
        }
    }
    pty_write_file(r.dir + "/ref.src", ReferenceSource(refname, *c.term, entry, mono, xterm));
    RunProgram({"tic", "-o", tidir, r.dir + "/ref.src"}, &st);
    Caps ref;
    if (st == 0) ref = ReadCaps(refname, tidir);
    if (st != 0 || !ref.found) {
        tes_close(r.s);
        pty_remove_tree(r.dir);
        FAIL() << "tic cannot compile the reference description";
    }
    std::string ourdir = r.dir + "/ours", refdir = r.dir + "/ref";
    mkdir(ourdir.c_str(), 0700);
    mkdir(refdir.c_str(), 0700);
    if (c.program->files) {
        c.program->files(ourdir);
        c.program->files(refdir);
    }
    if (std::string(c.program->name) == "tput") {
        pty_write_file(ourdir + "/caps.sh", TputScript(*c.term, entry, entry));
        pty_write_file(refdir + "/caps.sh", TputScript(*c.term, entry, ref));
    }

    // The program starts below a line of text, as from a shell prompt: what
    // the terminal shows after the program ended then tells whether it
    // came back to the screen from before.
    std::vector<std::string> argv = {"sh", "-c", "printf 'before the program\\n'; exec \"$@\"", "sh"};
    argv.insert(argv.end(), c.program->argv.begin(), c.program->argv.end());

    // tmux: the program in a pane of exactly our screen's size, then a mark
    // that it ended, and the pane kept (as it is) until the server stops.
    std::string wrapper = "cd " + ShellQuote(refdir) + " || exit 1\nenv";
    for (const std::string& e : ProgramEnv(*c.term, refdir, refname, tidir)) wrapper += " " + ShellQuote(e);
    for (const std::string& a : argv) wrapper += " " + ShellQuote(a);
    wrapper += "\n: > " + ShellQuote(r.dir + "/exited") + "\nexec sleep 300\n";
    pty_write_file(r.dir + "/run.sh", wrapper);
    Tmux(&r, {"new-session", "-d", "-x", "80", "-y", std::to_string(c.term->lines), "-s", "kt",
              "sh " + ShellQuote(r.dir + "/run.sh")},
         &st);
    r.tmux = st == 0;
    std::string size = Tmux(&r, {"display", "-p", "-t", "kt", "#{pane_width}x#{pane_height}"});
    if (!r.tmux || size != "80x" + std::to_string(c.term->lines) + "\n") {
        StopTmux(&r);
        tes_close(r.s);
        pty_remove_tree(r.dir);
        FAIL() << "tmux did not give a pane of 80x" << c.term->lines << " (" << size << ")";
    }

    PtyHostOptions o;
    o.argv = argv;
    o.env = ProgramEnv(*c.term, ourdir, ourterm, ourterminfo);
    o.lines = c.term->lines;
    o.cols = kCols;
    o.cwd = ourdir;
    r.h = pty_start(o, r.s, &err);
    if (!r.h) {
        StopTmux(&r);
        tes_close(r.s);
        pty_remove_tree(r.dir);
        FAIL() << err;
    }

    c.program->drive(&r);
    int status = -1;
    if (!r.stopped) {
        pty_settle(r.h, kQuietMs, kExitMs);
        KeepOutput(CaseName({c, 0}), pty_output(r.h));
        status = pty_finish(r.h, kExitMs);
        r.h = nullptr;
        bool ended = false;
        for (int waited = 0; waited < kExitMs && !ended; waited += kPollMs) {
            ended = access((r.dir + "/exited").c_str(), F_OK) == 0;
            if (!ended) Sleep(kPollMs);
        }
        if (!ended) Fail(&r, std::string(c.program->argv[0]) + " did not end in tmux");
        else Check(&r, "after the program ended");
    }
    if (r.h) {
        KeepOutput(CaseName({c, 0}), pty_output(r.h));
        pty_finish(r.h, kExitMs);
    }
    StopTmux(&r);
    tes_close(r.s);
    pty_remove_tree(r.dir);

    if (!r.stopped) {
        EXPECT_GE(status, 0) << c.program->argv[0] << " did not end when told to";
    }
    if (!r.notes.empty()) RecordProperty("notes", r.notes);
    const KnownFault* known = FindFault(c.program->name, c.term->name);
    if (known && !r.failures.empty()) GTEST_SKIP() << "known emulation fault: " << known->reason << "\n" << r.failures;
    if (known) FAIL() << "the known fault \"" << known->reason << "\" no longer shows: remove its entry";
    EXPECT_TRUE(r.failures.empty()) << "TERM=" << c.term->name << " " << c.program->name << "\n" << r.failures;
}

INSTANTIATE_TEST_SUITE_P(Programs, Terminfo, testing::ValuesIn(AllCases()), CaseName);

// The reading of tmux's screen: SGR dropped, the line-drawing set read by
// its terminfo meaning, trailing blanks dropped, missing rows blank.
TEST(TerminfoReference, ReadsTmuxCapture)
{
    std::vector<std::string> rows =
        ParseCapture("ab\033[7mcd\033[0m\033[39m\033[49m  \n\016lqk\017 x+\n\016+.0\017\n", 4);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "abcd");
    EXPECT_EQ(rows[1], "\u250C\u2500\u2510 x+");
    EXPECT_EQ(rows[2], "\u2192\u2193\u2588");
    EXPECT_EQ(rows[3], "");
    Screen a{{"x", ""}, 0, 1}, b{{"x", ""}, 0, 1};
    EXPECT_EQ(Differences(a, b, "wy50"), "");
    b.col = 2;
    EXPECT_NE(Differences(a, b, "wy50"), "");
    b = a;
    b.text[1] = " y";
    EXPECT_NE(Differences(a, b, "wy50"), "");
}

// The reference keeps the entry's choices: only its capabilities, xterm's
// strings for them, its line-drawing keys.
TEST(TerminfoReference, CutsXtermDownToTheEntry)
{
    Caps entry, mono, xterm;
    entry.flags = {"am", "bw"};
    entry.strs = {{"cup", "\\E=%p1%' '%+%c%p2%' '%+%c"}, {"cbt", "\\EI"}, {"acsc", "j5k3\\,x"},
                  {"smacs", "\\EH^B"}, {"is2", "\\E'"}, {"kcuu1", "^K"}};
    mono.strs = {{"cup", "\\E[%i%p1%d;%p2%dH"}, {"csr", "\\E[%i%p1%d;%p2%dr"}, {"kcuu1", "\\EOA"}};
    xterm.strs = {{"cbt", "\\E[Z"}};
    std::string src = ReferenceSource("kref-x", kTerms[2], entry, mono, xterm);
    EXPECT_NE(src.find("\tam,\n"), std::string::npos);
    EXPECT_EQ(src.find("bw"), std::string::npos);
    EXPECT_NE(src.find("cup=\\E[%i%p1%d;%p2%dH,"), std::string::npos);
    EXPECT_NE(src.find("cbt=\\E[Z,"), std::string::npos);
    EXPECT_EQ(src.find("csr"), std::string::npos);
    EXPECT_EQ(src.find("is2"), std::string::npos);
    EXPECT_NE(src.find("kcuu1=\\EOA,"), std::string::npos);
    EXPECT_NE(src.find("acsc=jjkk\\,\\,,"), std::string::npos);
    EXPECT_EQ(AcsChar(entry, ','), 'x');
    EXPECT_EQ(AcsChar(entry, 'k'), '3');
}

// Our side's description: padding out, attributes out on request, the
// mended strings in.
TEST(TerminfoReference, MendsOurDescription)
{
    Caps entry;
    entry.flags = {"am", "xon"};
    entry.nums = {{"cols", "80"}, {"xmc", "1"}};
    entry.strs = {{"clear", "\\E*$<20>"}, {"il1", "\\EE$<33*>"}, {"rmacs", "\\E%%"}, {"smso", "\\EG4"}};
    const Term& tvi950 = kTerms[7];
    ASSERT_STREQ(tvi950.name, "tvi950");
    std::string src = OurSource("x-k", tvi950, entry, true, true);
    EXPECT_NE(src.find("\tclear=\\E*,\n"), std::string::npos);
    EXPECT_NE(src.find("\til1=\\EE,\n"), std::string::npos);
    EXPECT_NE(src.find("\trmacs=\\E\\045,\n"), std::string::npos);
    EXPECT_EQ(src.find("smso"), std::string::npos);
    EXPECT_EQ(src.find("xmc"), std::string::npos);
    EXPECT_NE(src.find("\txon,\n"), std::string::npos);
    src = OurSource("x-k", kTerms[2], entry, false, false);
    EXPECT_NE(src.find("\tclear=\\E*$<20>,\n"), std::string::npos);
    EXPECT_NE(src.find("\trmacs=\\E%%,\n"), std::string::npos);
    EXPECT_NE(src.find("\tsmso=\\EG4,\n"), std::string::npos);
}

}  // namespace
