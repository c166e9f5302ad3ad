// Real curses programs (dialog, less, nano, vim, tmux) on a pseudo-terminal
// under TERM=linux, vt100, vt220 and ansi. Every byte a program writes goes
// to our session and, at each checkpoint, to a fresh libvterm screen; the
// two screens (every row's text, bold/underline/reverse per cell, the
// cursor) must be equal. Where this emulation shows something else by design, the
// case says so and compares what can be compared; where it differs by
// fault, the case is listed in kKnownFaults and skipped with the reason
// until the fault is mended.
//
// KESTREL_CURSES_KEEP=<dir> keeps each case's program output there as
// <case>.bytes, to replay with kestrel-replay or feed another terminal;
// KESTREL_CURSES_SHOW=1 prints both screens at every checkpoint.

#include <gtest/gtest.h>
#include <iconv.h>
#include <vterm.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "ptyhost.h"
#include "tcs.h"
#include "teheadless.h"

namespace {

constexpr int kLines = 24;
constexpr int kCols = 80;
constexpr int kStartMs = 6000;  // a program's first screen
constexpr int kWaitMs = 4000;   // a text expected after some keys
constexpr int kQuietMs = 80;    // output pause that ends a step
constexpr int kSettleMs = 4000;
constexpr int kExitMs = 4000;

// ---------------------------------------------------------------- terminals

// How a user would set up a session for a host that believes it talks to
// TERM=name: the emulation, and whether the host speaks UTF-8. The hosts of
// the ANSI console type send code page 437 bytes.
//
// The ANSI type differs from libvterm by design in one way the programs
// meet: its SGR parameters are read digit by digit, so the alternate
// character set switch SGR 11 of the stock "ansi" description is two bolds,
// and the "10" that every attribute change starts with is a bold undone by
// a reset. Cells drawn while libvterm's alternate font is selected are bold
// here. The programs get the stock description, REP (which ncurses uses for
// every run of equal characters) included; libvterm gets those repeats
// written out (see ExpandRep).
//
// In UTF-8 the character repertoire is the translation character set: a
// character without a TCS code shows as "?". libvterm gets the stream with
// those characters replaced by "?", so that everything else on those rows
// is still compared.
struct Term {
    const char* name;  // TERM, and the test name suffix
    int emode;
    bool utf8;
    bool font1bold;       // cells in libvterm's alternate font 1 are bold here
    bool rep;             // the host sends REP
};

const Term kTerms[] = {
    {"linux", EM_LINUX, true, false, false},
    {"vt100", EM_VT100, true, false, false},
    {"vt220", EM_VT220, true, false, false},
    {"ansi", EM_ANSI, false, true, true},
};

TeSession* OpenSession(const Term& term, std::string* err)
{
    TesConfig c;
    tes_defaults(&c);
    c.emode = term.emode;
    c.lines = kLines;
    c.cols = kCols;
    c.mbmode = term.utf8 ? 1 : 0;
    c.cpfile = tes_codepage_file();
    c.cptrxin = term.utf8 ? "STD ISO 8859-1 Latin 1" : "STD 437 MS-DOS Latin US";
    return tes_open(c, err);
}

// ------------------------------------------------------------------ screens

// One screen as both sides can describe it: each row's text (UTF-8,
// trailing blanks dropped), each cell's bold/underline/reverse as a digit
// (1 bold + 2 underline + 4 reverse), and the cursor.
struct Screen {
    std::vector<std::string> text;
    std::vector<std::string> attrs;
    int line = 0, col = 0;
};

char AttrDigit(bool bold, bool underline, bool reverse)
{
    return static_cast<char>('0' + (bold ? 1 : 0) + (underline ? 2 : 0) + (reverse ? 4 : 0));
}

Screen OurScreen(LPTE t)
{
    Screen s;
    for (int line = 0; line < t->vlines; line++) {
        s.text.push_back(tes_line_text(t, line));
        std::string a;
        const CHATTR* cells = t->_vscreen[line];
        for (int col = 0; col < t->vcols && cells; col++) {
            CHATTR c = cells[col];
            a += AttrDigit(c & CA_BOLD, c & CA_UNDERLINE, c & CA_REVERSE);
        }
        s.attrs.push_back(a);
    }
    s.line = t->vdestline;
    s.col = t->vdestcol;
    return s;
}

void AppendUtf8(std::string* out, uint32_t u)
{
    if (u < 0x80) {
        *out += static_cast<char>(u);
    } else if (u < 0x800) {
        *out += static_cast<char>(0xC0 | (u >> 6));
        *out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        *out += static_cast<char>(0xE0 | (u >> 12));
        *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (u >> 18));
        *out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// The UTF-8 form of each byte 0x80-0xFF of code page 437, from the C
// library's converter; empty when it has no such code page.
const std::vector<std::string>& Cp437High()
{
    static const std::vector<std::string> table = [] {
        std::vector<std::string> t;
        iconv_t cd = iconv_open("UTF-8", "CP437");
        if (cd == reinterpret_cast<iconv_t>(-1)) return t;
        for (int b = 0x80; b <= 0xFF; b++) {
            char in[1] = {static_cast<char>(b)};
            char out[8];
            char* ip = in;
            char* op = out;
            size_t il = 1, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) op = out;
            t.emplace_back(out, static_cast<size_t>(op - out));
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

// libvterm has no code page 437 (outside UTF-8 it strips bit 7 of a
// character byte and treats 0x80-0x9F as C1 controls), while a terminal of
// the ANSI console type shows every byte from 0x80 as a code page 437
// character. The 8-bit stream is therefore handed to libvterm already
// decoded, as the equivalent UTF-8.
std::string Cp437ToUtf8(const std::string& bytes)
{
    const std::vector<std::string>& high = Cp437High();
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char b : bytes) {
        if (b < 0x80) out += static_cast<char>(b);
        else out += high[b - 0x80];
    }
    return out;
}

// The length of the UTF-8 sequence that starts with `lead` and its code
// point, or 0 when the bytes at `p` are no well-formed sequence.
size_t DecodeUtf8(const std::string& s, size_t p, uint32_t* u)
{
    unsigned char lead = static_cast<unsigned char>(s[p]);
    size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (n == 0 || lead > 0xF4 || p + n > s.size()) return 0;
    uint32_t v = lead & (0x7F >> n);
    for (size_t i = 1; i < n; i++) {
        unsigned char c = static_cast<unsigned char>(s[p + i]);
        if ((c & 0xC0) != 0x80) return 0;
        v = v << 6 | (c & 0x3F);
    }
    *u = v;
    return n;
}

// The UTF-8 stream as this emulation's repertoire lets it show (see Term).
std::string AsRepertoire(const std::string& bytes, LPTE t)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t p = 0; p < bytes.size();) {
        uint32_t u = 0;
        size_t n = static_cast<unsigned char>(bytes[p]) < 0x80 ? 0 : DecodeUtf8(bytes, p, &u);
        if (n == 0) {
            out += bytes[p++];
            continue;
        }
        int code = u <= 0xFFFF && t->Unicode2TCS ? t->Unicode2TCS[u] : 0;
        if (!isTCS(code)) out += '?';
        else out.append(bytes, p, n);
        p += n;
    }
    return out;
}

// A single-byte stream with every REP (CSI n b) replaced by the character
// it repeats, written out n times. libvterm ends a REP that fills a line's
// last column with its wrap pending, so the next character lands on the
// line below one column late; tmux and a REP written out agree with each
// other (and with this emulation).
std::string ExpandRep(const std::string& bytes)
{
    std::string out;
    char last = 0;
    for (size_t p = 0; p < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[p]);
        if (c != 0x1B) {
            if (c >= 0x20 && c != 0x7F) last = static_cast<char>(c);
            out += bytes[p++];
            continue;
        }
        size_t end = p + 1;
        if (end < bytes.size() && bytes[end] == '[') {
            end++;
            while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) end++;
        } else {
            while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) end++;
        }
        if (end >= bytes.size()) {
            out.append(bytes, p, std::string::npos);
            break;
        }
        std::string params = bytes.substr(p + 2, end - p - 2);
        if (bytes[p + 1] == '[' && bytes[end] == 'b' && params.find_first_not_of("0123456789") == std::string::npos) {
            int n = params.empty() ? 1 : std::max(1, std::min(atoi(params.c_str()), kLines * kCols));
            if (last) out.append(static_cast<size_t>(n), last);
        } else {
            out.append(bytes, p, end - p + 1);
        }
        p = end + 1;
    }
    return out;
}

Screen PeerScreen(const std::string& output, const Term& term, LPTE t)
{
    std::string bytes = term.utf8 ? AsRepertoire(output, t) : Cp437ToUtf8(term.rep ? ExpandRep(output) : output);
    VTerm* vt = vterm_new(kLines, kCols);
    vterm_set_utf8(vt, 1);
    VTermScreen* vs = vterm_obtain_screen(vt);
    vterm_screen_reset(vs, 1);
    vterm_input_write(vt, bytes.data(), bytes.size());
    vterm_screen_flush_damage(vs);
    Screen s;
    for (int row = 0; row < kLines; row++) {
        std::string text, attrs;
        for (int col = 0; col < kCols; col++) {
            VTermScreenCell cell;
            vterm_screen_get_cell(vs, VTermPos{row, col}, &cell);
            bool bold = cell.attrs.bold || (term.font1bold && cell.attrs.font == 1);
            attrs += AttrDigit(bold, cell.attrs.underline != 0, cell.attrs.reverse);
            if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide character
            if (cell.chars[0] == 0) text += ' ';
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; i++) AppendUtf8(&text, cell.chars[i]);
        }
        text.erase(text.find_last_not_of(' ') + 1);
        s.text.push_back(text);
        s.attrs.push_back(attrs);
    }
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    s.line = pos.row;
    s.col = pos.col;
    vterm_free(vt);
    return s;
}

// Runs of equal attribute digits: "10:0 20:4 50:0" (count:digit).
std::string AttrRuns(const std::string& a)
{
    std::string out;
    for (size_t i = 0; i < a.size();) {
        size_t n = 1;
        while (i + n < a.size() && a[i + n] == a[i]) n++;
        if (!out.empty()) out += ' ';
        out += std::to_string(n) + ":" + a[i];
        i += n;
    }
    return out;
}

// The attribute digits of a row with bold dropped from blank cells: bold
// has no look there, and libvterm lets erased cells take the whole pen
// where this emulation's erase keeps less of it.
std::string VisibleAttrs(const std::string& attrs, const std::string& text)
{
    std::string a = attrs;
    size_t col = 0;
    for (size_t p = 0; col < a.size(); col++) {
        bool blank = p >= text.size() || text[p] == ' ';
        uint32_t u;
        size_t n = p < text.size() && static_cast<unsigned char>(text[p]) >= 0x80 ? DecodeUtf8(text, p, &u) : 1;
        p += n ? n : 1;
        if (blank && a[col] >= '0' && a[col] <= '7') a[col] = static_cast<char>('0' + ((a[col] - '0') & ~1));
    }
    return a;
}

// The differences between our screen and the reference, one line each;
// empty when they agree.
std::string Differences(const Screen& ours, const Screen& peer)
{
    std::string d;
    for (size_t row = 0; row < ours.text.size() && row < peer.text.size(); row++) {
        if (ours.text[row] != peer.text[row]) {
            d += "  row " + std::to_string(row) + " text\n    ours    |" + ours.text[row] + "|\n    libvterm|" +
                 peer.text[row] + "|\n";
        } else if (VisibleAttrs(ours.attrs[row], ours.text[row]) != VisibleAttrs(peer.attrs[row], peer.text[row])) {
            d += "  row " + std::to_string(row) + " attributes (1 bold, 2 underline, 4 reverse) |" + ours.text[row] +
                 "|\n    ours     " + AttrRuns(ours.attrs[row]) + "\n    libvterm " + AttrRuns(peer.attrs[row]) + "\n";
        }
    }
    if (ours.text.size() != peer.text.size()) {
        d += "  rows: ours " + std::to_string(ours.text.size()) + ", libvterm " + std::to_string(peer.text.size()) +
             "\n";
    }
    if (ours.line != peer.line || ours.col != peer.col) {
        d += "  cursor: ours " + std::to_string(ours.line) + "," + std::to_string(ours.col) + ", libvterm " +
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
    return out;
}

// ------------------------------------------------------------- the program

// One program run: the session, the program, its private directory (home
// and working directory) and the differences found so far.
struct Trial {
    const Term* term = nullptr;
    TeSession* s = nullptr;
    PtyHost* h = nullptr;
    std::string dir;
    std::string failures;  // empty while the screens agree
    bool stopped = false;  // a wait failed: the remaining steps are skipped
};

// The environment of every program: only the settings of the case, no
// user configuration, a fixed window size.
std::vector<std::string> ProgramEnv(const Trial& r)
{
    const char* locale = r.term->utf8 ? "C.UTF-8" : "C";
    return {
        std::string("TERM=") + r.term->name,
        "HOME=" + r.dir,
        std::string("LANG=") + locale,
        std::string("LC_ALL=") + locale,
        "LANGUAGE=",
        "LINES=24",
        "COLUMNS=80",
        "TERMINFO=",
        "TERMINFO_DIRS=",
        "NCURSES_NO_UTF8_ACS=",
        "COLORTERM=",
        "DISPLAY=",
        "SHELL=/bin/sh",
        "ENV=",
        "PS1=sh> ",
        "LESS=",
        "LESSOPEN=",
        "LESSCLOSE=",
        "LESSHISTFILE=-",
        // The code page 437 host's less shows its 8-bit text as such.
        std::string("LESSCHARSET=") + (r.term->utf8 ? "" : "dos"),
        "DIALOGRC=/dev/null",
        "VIMINIT=",
        "EXINIT=",
        "MYVIMRC=",
        "TMUX=",
        "TMUX_TMPDIR=" + r.dir,
    };
}

void Fail(Trial* r, const std::string& what) { r->failures += what + "\n"; }

// Compares the whole screen with libvterm's for the bytes so far.
void Check(Trial* r, const std::string& label)
{
    if (r->stopped) return;
    Screen ours = OurScreen(r->s->lpte);
    Screen peer = PeerScreen(pty_output(r->h), *r->term, r->s->lpte);
    std::string d = Differences(ours, peer);
    const char* show = getenv("KESTREL_CURSES_SHOW");
    if (show && *show == '1') {
        printf("--- TERM=%s, %s\n  ours (cursor %d,%d):\n%s  libvterm (cursor %d,%d):\n%s", r->term->name,
               label.c_str(), ours.line, ours.col, Dump(ours).c_str(), peer.line, peer.col, Dump(peer).c_str());
    }
    if (!d.empty()) {
        Fail(r, "checkpoint \"" + label + "\":\n" + d + "  our screen:\n" + Dump(ours) + "  libvterm:\n" + Dump(peer));
    }
}

void WaitFor(Trial* r, const std::string& text, int timeout_ms = kWaitMs)
{
    if (r->stopped) return;
    if (pty_wait_for(r->h, text, timeout_ms)) {
        pty_settle(r->h, kQuietMs, kSettleMs);
        return;
    }
    Screen ours = OurScreen(r->s->lpte);
    Screen peer = PeerScreen(pty_output(r->h), *r->term, r->s->lpte);
    Fail(r, "\"" + text + "\" did not appear within " + std::to_string(timeout_ms) + " ms\n  our screen:\n" +
                Dump(ours) + "  libvterm:\n" + Dump(peer));
    r->stopped = true;
}

// Types bytes and lets the program answer.
void Type(Trial* r, const std::string& bytes)
{
    if (r->stopped) return;
    pty_send(r->h, bytes);
    pty_settle(r->h, kQuietMs, kSettleMs);
}

// A cursor key pressed `times` times, each sent as the emulation's
// keyboard sends it in its current cursor-key mode.
void Arrow(Trial* r, int key, int times = 1)
{
    for (int i = 0; i < times && !r->stopped; i++) {
        const char* bytes = TEemkey(r->s->lpte, key);
        if (!bytes || !*bytes) {
            Fail(r, "the emulation sends nothing for key code " + std::to_string(key));
            r->stopped = true;
            return;
        }
        Type(r, bytes);
    }
}

// ---------------------------------------------------------------- programs

void DriveDialogMenu(Trial* r)
{
    WaitFor(r, "Pick a fruit", kStartMs);
    Check(r, "menu shown");
    Arrow(r, TCS_DOWN, 5);  // past the fourth item: the list scrolls
    Check(r, "scrolled down");
    Arrow(r, TCS_UP);
    Type(r, "\r");
}

void DriveDialogChecklist(Trial* r)
{
    WaitFor(r, "Toppings", kStartMs);
    Type(r, " ");  // the first item off again
    Arrow(r, TCS_DOWN);
    Type(r, " ");
    Arrow(r, TCS_DOWN, 2);
    Type(r, " ");
    Check(r, "items ticked");
    Type(r, "\t");  // the focus leaves the list for the buttons
    Check(r, "button focus");
    Type(r, "\t\r");
}

void DriveLess(Trial* r)
{
    WaitFor(r, "line 001", kStartMs);
    Check(r, "first page");
    Type(r, " ");
    Check(r, "second page");
    Type(r, "/lazy dog, line 1[0-9]0\r");
    WaitFor(r, "line 100");
    Check(r, "search highlighted");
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
    Arrow(r, TCS_DOWN, 2);
    Type(r, "\x0b");  // ^K: cut the line
    Arrow(r, TCS_RIGHT, 4);
    Type(r, "++");
    Check(r, "edited");
    Arrow(r, TCS_DOWN, 22);  // past the last row: the text scrolls up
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

void DriveTmux(Trial* r)
{
    WaitFor(r, "sh>", kStartMs);
    Type(r, "echo left pane\r");
    Type(r, "\x02%");  // prefix %: split into two panes side by side
    WaitFor(r, "sh>");
    Type(r, "seq 1 40\r");  // the right pane scrolls inside its own region
    Type(r, "\x02\"");  // prefix ": split the right pane one above the other
    Type(r, "echo bottom right\r");
    Check(r, "three panes");
    Type(r, "\x02");
    Type(r, "o");  // the next pane
    Type(r, "\x02");
    Type(r, "z");  // zoomed to the whole window
    Type(r, "echo zoomed\r");
    Check(r, "zoomed");
    for (int pane = 0; pane < 3; pane++) Type(r, "exit\r");
}

void DriveVim(Trial* r)
{
    WaitFor(r, "code.txt", kStartMs);
    Check(r, "file opened");
    Type(r, ":set number cursorline hlsearch\r");
    Type(r, "jjdd");
    Type(r, "Oinserted by vim\033");
    Type(r, "5Gwcwchanged\033");
    Check(r, "edited");
    Type(r, ":split\r");
    Type(r, "\x17jG");  // ^W j: the lower window, then its last line
    Check(r, "split");
    Type(r, "\x05\x05\x19");  // ^E ^E ^Y: scroll the window's text
    Type(r, "5Gonew line in the lower window\033");
    Check(r, "lines inserted in a window");
    Type(r, "\x17k:set list\r");  // the upper window: long lines wrap
    Type(r, "gg/value9 \r");
    Check(r, "long line");
    Type(r, ":qa!\r");
}

// Text beyond ASCII in the files the programs show: in UTF-8 for UTF-8
// hosts (including characters outside the emulation's repertoire), in code
// page 437 for the ANSI console host.
const char kWideText[] = "Gr\xC3\xBC\xC3\x9F""e: caf\xC3\xA9 na\xC3\xAFve \xC3\x84\xC3\x96\xC3\x9C \xC2\xBD\xC2\xA3 "
                         "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xE2\x96\x91\xE2\x96\x93 \xCE\xB1\xCE\xA3\xCF\x80";
const char kUtf8Only[] = " \xE2\x82\xAC \xE2\x86\x92 \xE2\x9C\x93 \xD0\x9F\xD1\x80\xD0\xB8 \xC3\xB8";

std::string Utf8ToCp437(const std::string& text)
{
    std::string out;
    iconv_t cd = iconv_open("CP437", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    std::string in = text;
    char buf[256];
    char* ip = in.data();
    size_t il = in.size();
    char* op = buf;
    size_t ol = sizeof buf;
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) out.assign(buf, static_cast<size_t>(op - buf));
    iconv_close(cd);
    return out;
}

std::string WideLine(bool utf8)
{
    return utf8 ? std::string(kWideText) + kUtf8Only : Utf8ToCp437(kWideText);
}

// Text overstruck as manual pages are: each character struck twice shows
// bold, an underscore struck over it underlines it.
std::string Overstrike(const std::string& text, bool underline)
{
    std::string out;
    for (char c : text) out += underline ? std::string("_\b") + c : std::string(1, c) + "\b" + c;
    return out;
}

// The files a program works on, written to its directory.
void LessFiles(const std::string& dir, bool utf8)
{
    std::string text;
    char line[96];
    for (int i = 1; i <= 200; i++) {
        snprintf(line, sizeof line, "%03d  The quick brown fox jumps over the lazy dog, line %03d of 200.\n", i, i);
        text += line;
        if (i == 5) text += Overstrike("NAME", false) + "  " + Overstrike("file", true) + " - a manual page line\n";
        if (i == 30) text += WideLine(utf8) + "\n";
    }
    pty_write_file(dir + "/text.txt", text);
}

void NanoFiles(const std::string& dir, bool utf8)
{
    std::string text = "First line of the note.\nSecond line, to be kept.\nThird line, to be cut.\nFourth line.\n"
                       "\tA tabbed line.\n" + WideLine(utf8) + "\n";
    for (int i = 1; i <= 30; i++) text += "Filler line " + std::to_string(i) + " of the note.\n";
    pty_write_file(dir + "/note.txt", text + "Last line.\n");
}

void VimFiles(const std::string& dir, bool utf8)
{
    std::string text;
    for (int i = 1; i <= 30; i++) {
        text += "int value" + std::to_string(i) + " = " + std::to_string(i * 7) + ";\n";
        if (i == 8) text += "// " + WideLine(utf8) + "\n";
        if (i == 9) text += "// a line longer than the screen is wide: " + std::string(120, '=') + " end\n";
    }
    pty_write_file(dir + "/code.txt", text);
}

struct Program {
    const char* name;  // test name part
    std::vector<std::string> argv;
    void (*files)(const std::string& dir, bool utf8);
    void (*drive)(Trial* r);
};

const Program kPrograms[] = {
    {"dialog_menu",
     {"dialog", "--menu", "Pick a fruit", "12", "40", "4", "a", "Apple", "b", "Banana", "c", "Cherry", "d", "Date",
      "e", "Elderberry", "f", "Fig"},
     nullptr, DriveDialogMenu},
    {"dialog_checklist",
     {"dialog", "--checklist", "Toppings", "14", "44", "5", "1", "Cheese", "on", "2", "Ham", "off", "3", "Olives",
      "off", "4", "Onion", "off", "5", "Pepper", "off"},
     nullptr, DriveDialogChecklist},
    {"less", {"less", "text.txt"}, LessFiles, DriveLess},
    {"tmux", {"tmux", "-f", "/dev/null", "-S", "tmux.sock", "new-session", "sh"}, nullptr, DriveTmux},
    {"nano", {"nano", "--ignorercfiles", "note.txt"}, NanoFiles, DriveNano},
    {"vim",
     {"vim", "-u", "NONE", "-i", "NONE", "-N", "-n", "--cmd", "set ttimeout ttimeoutlen=20", "code.txt"},
     VimFiles, DriveVim},
};

// ------------------------------------------------------ known differences

// A difference from libvterm that this emulation shows by fault, reported
// and waiting to be mended. The case still runs; while the difference shows
// it is skipped with this reason, and once it is gone the entry must go.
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

// A program that cannot run as it should under a terminal type.
struct Unfit {
    const char* program;
    const char* term;
    const char* reason;
};

const Unfit kUnfit[] = {
    {"tmux", "ansi",
     "tmux writes the bottom right cell although the ansi description has no xenl; the ANSI type wraps and "
     "scrolls at once there, as that description says, while libvterm always defers the wrap"},
};

const Unfit* FindUnfit(const std::string& program, const std::string& term)
{
    for (const Unfit& u : kUnfit) {
        if (program == u.program && term == u.term) return &u;
    }
    return nullptr;
}

// --------------------------------------------------------------- the cases

struct Case {
    const Program* program;
    const Term* term;
};

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const Program& p : kPrograms) {
        for (const Term& t : kTerms) cases.push_back({&p, &t});
    }
    return cases;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.program->name << " under TERM=" << c.term->name; }

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.program->name) + "_" + info.param.term->name;
}

void KeepOutput(const std::string& name, const std::string& output)
{
    const char* keep = getenv("KESTREL_CURSES_KEEP");
    if (keep && *keep) pty_write_file(std::string(keep) + "/" + name + ".bytes", output);
}

class Curses : public testing::TestWithParam<Case> {};

TEST_P(Curses, ScreenEqualsLibvterm)
{
    const Case& c = GetParam();
    if (!pty_on_path(c.program->argv[0])) GTEST_SKIP() << c.program->argv[0] << " is not installed";
    if (const Unfit* u = FindUnfit(c.program->name, c.term->name)) GTEST_SKIP() << u->reason;
    if (!c.term->utf8 && Cp437High().size() != 128) GTEST_SKIP() << "the C library has no CP437 converter";
    Trial r;
    r.term = c.term;
    std::string err;
    r.s = OpenSession(*c.term, &err);
    if (!r.s) GTEST_SKIP() << "no session for TERM=" << c.term->name << ": " << err;

    char templ[] = "/tmp/kestrel-curses-XXXXXX";
    if (!mkdtemp(templ)) {
        tes_close(r.s);
        FAIL() << "mkdtemp: " << strerror(errno);
    }
    r.dir = templ;
    if (c.program->files) c.program->files(r.dir, c.term->utf8);
    PtyHostOptions o;
    o.argv = c.program->argv;
    o.env = ProgramEnv(r);
    o.lines = kLines;
    o.cols = kCols;
    o.cwd = r.dir;
    r.h = pty_start(o, r.s, &err);
    if (!r.h) {
        tes_close(r.s);
        pty_remove_tree(r.dir);
        FAIL() << err;
    }

    c.program->drive(&r);
    if (!r.stopped) {
        pty_settle(r.h, kQuietMs, kExitMs);
        Check(&r, "after the program ended");
    }
    std::string name = CaseName({c, 0});
    KeepOutput(name, pty_output(r.h));
    int status = pty_finish(r.h, kExitMs);
    tes_close(r.s);
    pty_remove_tree(r.dir);

    if (!r.stopped) {
        EXPECT_GE(status, 0) << c.program->argv[0] << " did not end when told to";
    }
    const KnownFault* known = FindFault(c.program->name, c.term->name);
    if (known && !r.failures.empty()) GTEST_SKIP() << "known emulation fault: " << known->reason << "\n" << r.failures;
    if (known) FAIL() << "the known fault \"" << known->reason << "\" no longer shows: remove its entry";
    EXPECT_TRUE(r.failures.empty()) << "TERM=" << c.term->name << " " << c.program->name << "\n" << r.failures;
}

INSTANTIATE_TEST_SUITE_P(Programs, Curses, testing::ValuesIn(AllCases()), CaseName);

// The comparison itself: equal bytes give equal screens, and one cell of
// text or attribute, or the cursor, makes a difference.
TEST(CursesReference, SeesEveryKindOfDifference)
{
    const Term& term = kTerms[0];  // TERM=linux
    std::string err;
    TeSession* s = OpenSession(term, &err);
    if (!s) GTEST_SKIP() << "no session for TERM=linux: " << err;
    const std::string bytes = "abc\033[1mX\033[m\r\n\033[7mrev\033[m";
    tes_feed(s, bytes.data(), bytes.size());
    Screen ours = OurScreen(s->lpte);
    EXPECT_EQ(Differences(ours, PeerScreen(bytes, term, s->lpte)), "");
    EXPECT_NE(Differences(ours, PeerScreen("abc\033[1mY\033[m\r\n\033[7mrev\033[m", term, s->lpte)), "");
    EXPECT_NE(Differences(ours, PeerScreen("abc\033[4mX\033[m\r\n\033[7mrev\033[m", term, s->lpte)), "");
    EXPECT_NE(Differences(ours, PeerScreen(bytes + "\b", term, s->lpte)), "");
    tes_close(s);
    // The ANSI console host's file really holds code page 437 text.
    EXPECT_FALSE(WideLine(false).empty());
}

}  // namespace
