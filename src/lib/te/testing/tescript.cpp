/*
 * Runs a line-oriented test script against one headless terminal session and counts the checks
 * that fail. kts_run splits the text into lines. Runner::Line tokenizes each line and hands it to
 * one handler per command. A "term" line has to come before any other command, because it opens
 * the session that every other handler works on, and a later "term" replaces that session. Input
 * commands feed bytes or keys to the session. Check commands compare the screen, the cursor, the
 * replies, the scrollback or record fields with the expected values, and each mismatch is appended
 * to the log as "name:line: message". The "set" and "expect" commands reach record members by name
 * through the kFields offset table.
 */
#include "tescript.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "teheadless.h"
#include "tesb.h"
#include "vid/vid.h"

namespace {

// ---------------------------------------------------------------------------
// Record fields a script may set and check

enum FieldKind { kInt32, kByte, kWord };

// A named member of the te record, given as a byte offset from the start of the record and the
// width in which it is read and written.
struct Field {
    const char* name;
    size_t offset;
    FieldKind kind;
};

// The member name is stringized, so the name a script uses is exactly the member's identifier.
#define KTS_I(f) {#f, offsetof(te, f), kInt32}
#define KTS_B(f) {#f, offsetof(te, f), kByte}
// Nested members get summed offsets. G0 to G3 are read as consecutive 4-byte slots from CharSet
// onwards, and kWord entries are unsigned so attribute words print without a sign.
const Field kFields[] = {
    KTS_I(vlines), KTS_I(vcols), KTS_I(Lines), KTS_I(Cols), KTS_I(vdestline), KTS_I(vdestcol),
    KTS_I(vstatus), KTS_B(XNwrap), KTS_B(XN), KTS_B(AM), KTS_B(PT), KTS_I(_AMon), KTS_I(_vnoscroll),
    KTS_I(_vinsmode), KTS_I(_vorigin), KTS_I(_vscregion), KTS_I(_vscregtop), KTS_I(_vscregbot),
    KTS_I(_protect), KTS_I(col132), KTS_I(mode132), KTS_I(teflags), KTS_I(teloaded), KTS_I(emode),
    KTS_I(wrap), KTS_I(noscroll), KTS_I(vtabex), KTS_I(vdestbs), KTS_I(dupmode), KTS_I(maskpar),
    KTS_I(jumpscroll), KTS_I(MBMode), KTS_I(bsdel), KTS_I(_vcurpage), KTS_I(vpages), KTS_I(_kdisable),
    KTS_I(_appcur), KTS_I(_appkey), KTS_I(_bracketpaste), KTS_I(_vemode), KTS_I(_emstate), KTS_I(_vnlmode), KTS_I(_vcharset),
    KTS_I(_prformfd), KTS_I(kbtype), KTS_I(vkbtype), KTS_I(m_bIgnoreHostColor),
    KTS_I(_vt200mode), KTS_I(_vtc18out), KTS_I(_vtfkeyl), KTS_I(_vtdcson), KTS_I(_nrcsmode),
    KTS_I(_prextent), KTS_I(_prauto), KTS_I(_cursmode), KTS_I(_revvideo), KTS_I(_vmaskpar),
    KTS_I(defcset), KTS_I(_modeset), KTS_I(current_printer), KTS_I(auxmode), KTS_I(aux_port),
    KTS_I(m_bAllowScreenRead), KTS_B(_pstate), KTS_I(_ptype),
    KTS_I(m_bRefuseHostKeys), KTS_I(_blokmode), KTS_I(sblockmode), KTS_I(turnchar), KTS_I(_venhanced),
    KTS_I(_vcapslock), KTS_I(_vpribank), KTS_I(_vsecbank), KTS_I(_prtchar), KTS_I(_nostatus), KTS_I(cdelay),
    KTS_I(_ibmode), KTS_I(_vtmpint), KTS_I(_vbufline), KTS_I(_vbufcol), KTS_I(_markx), KTS_I(_marky),
    KTS_I(_idMsgTxt), KTS_I(addlf), KTS_I(_vmonitor), KTS_I(tereload),
    {"_dimattr", offsetof(te, _dimattr), kWord}, {"_protrev", offsetof(te, _protrev), kWord},
    {"GL", offsetof(te, vt) + offsetof(VTCHARSET, GL), kInt32},
    {"GR", offsetof(te, vt) + offsetof(VTCHARSET, GR), kInt32},
    {"SShift", offsetof(te, vt) + offsetof(VTCHARSET, SShift), kInt32},
    {"G0", offsetof(te, vt) + offsetof(VTCHARSET, CharSet), kInt32},
    {"G1", offsetof(te, vt) + offsetof(VTCHARSET, CharSet) + 4, kInt32},
    {"G2", offsetof(te, vt) + offsetof(VTCHARSET, CharSet) + 8, kInt32},
    {"G3", offsetof(te, vt) + offsetof(VTCHARSET, CharSet) + 12, kInt32},
    {"_vcurattr", offsetof(te, _vcurattr), kWord},
    {"sbcurline", offsetof(te, _sb) + offsetof(scrollback, sbcurline), kInt32},
    {"sblastline", offsetof(te, _sb) + offsetof(scrollback, sblastline), kInt32},
    {"sblinemax", offsetof(te, _sb) + offsetof(scrollback, sblinemax), kInt32},
};
#undef KTS_I
#undef KTS_B

// Linear search that returns the first entry whose name matches exactly. It returns null for an
// unknown name, and Set reports that as an unknown field.
const Field* FindField(const std::string& name)
{
    for (const Field& f : kFields) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

// Reads the member with its kind's width. kInt32 is sign-extended, while kByte and kWord are
// zero-extended: a stored int32 -1 reads as -1, but a byte 0xFF reads as 255.
long long GetField(LPTE t, const Field& f)
{
    const char* base = reinterpret_cast<const char*>(t) + f.offset;
    switch (f.kind) {
    case kInt32: return *reinterpret_cast<const int32_t*>(base);
    case kByte: return *reinterpret_cast<const unsigned char*>(base);
    case kWord: return *reinterpret_cast<const uint32_t*>(base);
    }
    // Only reached by a kind outside the three enumerators.
    return 0;
}

// Truncates v to the member's width without any range check. For example, 300 set into a kByte
// field stores 44, and a later expect of 300 then fails.
void SetField(LPTE t, const Field& f, long long v)
{
    char* base = reinterpret_cast<char*>(t) + f.offset;
    switch (f.kind) {
    case kInt32: *reinterpret_cast<int32_t*>(base) = static_cast<int32_t>(v); break;
    case kByte: *reinterpret_cast<unsigned char*>(base) = static_cast<unsigned char>(v); break;
    case kWord: *reinterpret_cast<uint32_t*>(base) = static_cast<uint32_t>(v); break;
    }
}

// ---------------------------------------------------------------------------
// Words of a command line

struct Token {
    // Set for a token written in double quotes. Quoted tokens are never accepted as numbers, push
    // and repeat accept only quoted tokens, and a quoted "none" is compared as literal text.
    bool quoted;
    std::string text;
};

// Returns -1 for any character that is not a hex digit, which ends a \x sequence.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One escape after a backslash at s[*i]; *i is left on its last character.
bool Unescape(const std::string& s, size_t* i, std::string* out)
{
    char c = s[*i];
    switch (c) {
    case 'e': case 'E': *out += '\x1b'; return true;
    case 'a': *out += '\a'; return true;
    case 'b': *out += '\b'; return true;
    case 't': *out += '\t'; return true;
    case 'n': *out += '\n'; return true;
    case 'v': *out += '\v'; return true;
    case 'f': *out += '\f'; return true;
    case 'r': *out += '\r'; return true;
    case '\\': case '"': case '\'': *out += c; return true;
    // Takes at most two hex digits, so "\x1b7" yields ESC followed by '7'.
    case 'x': {
        int v = 0, n = 0;
        while (n < 2 && *i + 1 < s.size() && HexValue(s[*i + 1]) >= 0) {
            v = v * 16 + HexValue(s[++*i]);
            n++;
        }
        // A bare "\x" with no digit after it is rejected as a bad escape.
        if (n == 0) return false;
        *out += static_cast<char>(v);
        return true;
    }
    default:
        // Takes up to three octal digits, the first included. "\0333" yields ESC and then '3', and
        // "\777" (511) is masked to 255.
        if (c >= '0' && c <= '7') {
            int v = c - '0', n = 1;
            while (n < 3 && *i + 1 < s.size() && s[*i + 1] >= '0' && s[*i + 1] <= '7') {
                v = v * 8 + (s[++*i] - '0');
                n++;
            }
            *out += static_cast<char>(v & 0xFF);
            return true;
        }
        // Any other escape letter fails, and with it the whole line.
        return false;
    }
}

// Splits a line into words at spaces, tabs and CRs, so a CRLF line ends cleanly. Unquoted words
// run to the next blank with no escape processing, and a '"' inside them is kept literally. Quoted
// strings may contain blanks and escapes, and "" gives an empty quoted token.
bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* err)
{
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            i++;
            continue;
        }
        Token t{false, ""};
        if (line[i] == '"') {
            t.quoted = true;
            i++;
            bool closed = false;
            for (; i < line.size(); i++) {
                if (line[i] == '"') {
                    closed = true;
                    i++;
                    break;
                }
                if (line[i] == '\\') {
                    // A backslash at the end of the line is a bad escape. Otherwise Unescape
                    // leaves i on the escape's last character, and the loop's i++ steps past it.
                    if (++i >= line.size() || !Unescape(line, &i, &t.text)) {
                        *err = "bad escape in string";
                        return false;
                    }
                } else {
                    t.text += line[i];
                }
            }
            if (!closed) {
                *err = "unterminated string";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
        }
        tokens->push_back(t);
    }
    return true;
}

// strtoll with base 0 accepts "0x1b" as hex, "010" as octal (8) and other digits as decimal. The
// whole string must be consumed, so "12a" fails. An out-of-range value is clamped by strtoll
// rather than rejected.
bool ParseNumber(const std::string& s, long long* v)
{
    if (s.empty()) return false;
    char* end = nullptr;
    *v = strtoll(s.c_str(), &end, 0);
    return end && *end == 0;
}

// Splits at the first 'x' or 'X', so "24x80" gives 24 lines and 80 columns. Both parts must be
// whole numbers within 1..TE_MAXLINES and 1..TE_MAXCOLS, which means "x80" and "0x80" both fail.
bool ParseSize(const std::string& s, int* lines, int* cols)
{
    size_t x = s.find_first_of("xX");
    long long l, c;
    if (x == std::string::npos || !ParseNumber(s.substr(0, x), &l) || !ParseNumber(s.substr(x + 1), &c)) return false;
    if (l < 1 || l > TE_MAXLINES || c < 1 || c > TE_MAXCOLS) return false;
    *lines = static_cast<int>(l);
    *cols = static_cast<int>(c);
    return true;
}

// Removes only trailing spaces, matching the trimming tes_line_text and tes_sb_text apply, so
// expected text may carry trailing blanks.
std::string TrimRight(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Bytes shown in messages: printable ASCII as it is, the rest escaped.
std::string Show(const std::string& s)
{
    // ESC, backslash and quote are escaped, so the bytes ESC [ A show as "\e[A". Other control
    // bytes show as \xNN.
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '\x1b') out += "\\e";
        else if (c == '\\' || c == '"') out += std::string("\\") + static_cast<char>(c);
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else if (c >= 0x80) out += static_cast<char>(c);  // UTF-8 text stays readable
        else {
            char b[8];
            snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        }
    }
    return out + "\"";
}

// ---------------------------------------------------------------------------
// Running a script

class Runner {
public:
    // One Runner serves one script. The log may be null: failures are still counted, but no
    // messages are kept.
    Runner(const std::string& name, const KtsOptions& options, std::string* log)
        : name_(name), options_(options), log_(log)
    {
    }
    ~Runner() { tes_close(session_); }

    void Line(int number, const std::string& line);
    int failures() const { return failures_; }

private:
    void Fail(const std::string& message);
    bool Need(size_t count, const char* usage);
    bool NeedSession();
    bool Number(size_t index, long long* v);
    int Line(size_t index);  // a screen line number argument, -1 when bad

    void Term();
    void Push();
    void Repeat();
    void Reply();
    void Cursor();
    void Row();
    void Attrs();
    void Lattr();
    void Sb();
    void SbCount();
    void Key();
    void FnKey();
    void Set(bool check);
    void Resize();
    void View();
    void PaintCheck();
    int KeyCode(const std::string& word);

    std::string name_;
    KtsOptions options_;
    std::string* log_;
    int failures_ = 0;
    int lineno_ = 0;
    std::vector<Token> args_;
    TeSession* session_ = nullptr;
    int emode_ = 0;
};

// The prefix uses lineno_, which Line sets before any handler runs.
void Runner::Fail(const std::string& message)
{
    failures_++;
    if (log_) *log_ += name_ + ":" + std::to_string(lineno_) + ": " + message + "\n";
}

// count excludes the command word, so Need(2, ...) requires exactly three tokens. Extra arguments
// fail just as missing ones do.
bool Runner::Need(size_t count, const char* usage)
{
    if (args_.size() == count + 1) return true;
    Fail(std::string("usage: ") + usage);
    return false;
}

bool Runner::NeedSession()
{
    if (session_) return true;
    Fail("no terminal: the script must start with \"term\"");
    return false;
}

// Fails when the index is past the last argument, when the token is quoted, or when the text is
// not a whole number.
bool Runner::Number(size_t index, long long* v)
{
    if (index < args_.size() && !args_[index].quoted && ParseNumber(args_[index].text, v)) return true;
    Fail("\"" + (index < args_.size() ? args_[index].text : std::string()) + "\" is not a number");
    return false;
}

// Also accepts the status line when vstatus is set: with 24 lines and a status line, 0..24 are
// valid.
int Runner::Line(size_t index)
{
    long long v;
    if (!Number(index, &v)) return -1;
    LPTE t = session_->lpte;
    if (v < 0 || v >= t->vlines + (t->vstatus ? 1 : 0)) {
        Fail("line " + std::to_string(v) + " is outside the screen");
        return -1;
    }
    return static_cast<int>(v);
}

// Builds the configuration from tes_defaults, the script options' code page file, the emulation
// name and an optional size.
void Runner::Term()
{
    if (args_.size() < 2 || args_.size() > 3) {
        Fail("usage: term NAME [LxC]");
        return;
    }
    TesConfig c;
    tes_defaults(&c);
    c.cpfile = options_.cpfile;
    c.emode = EmModeFromName(args_[1].text.c_str());
    // Names without a table of their own stand for their relatives.
    if (c.emode == EM_VT102) c.emode = EM_VT100;
    if (c.emode == EM_IB3101) c.emode = EM_IBM3101;
    // EmModeFromName returning 0 is treated as an unknown name.
    if (c.emode == 0) {
        Fail("unknown terminal \"" + args_[1].text + "\"");
        return;
    }
    if (args_.size() == 3 && !ParseSize(args_[2].text, &c.lines, &c.cols)) {
        Fail("bad size \"" + args_[2].text + "\"");
        return;
    }
    // The old session is closed before the new one is opened. A failing term therefore leaves no
    // session, and every later command stops at NeedSession until another term succeeds.
    tes_close(session_);
    session_ = nullptr;
    std::string err;
    session_ = tes_open(c, &err);
    if (!session_) Fail("cannot open terminal: " + err);
    emode_ = c.emode;
}

// All quoted arguments are joined into one batch. With the bytewise option, each byte of it goes
// in as a batch of its own instead.
void Runner::Push()
{
    std::string bytes;
    for (size_t i = 1; i < args_.size(); i++) {
        if (!args_[i].quoted) {
            Fail("push takes quoted strings");
            return;
        }
        bytes += args_[i].text;
    }
    if (options_.bytewise) tes_feed_bytewise(session_, bytes.data(), bytes.size());
    else tes_feed(session_, bytes.data(), bytes.size());
}

// The count may be 0 to 1000000. The repetitions are concatenated and fed as one batch, so repeat
// 3 "ab" feeds "ababab" at once.
void Runner::Repeat()
{
    long long n;
    if (args_.size() < 3 || !Number(1, &n)) {
        Fail("usage: repeat N \"bytes\" ...");
        return;
    }
    if (n < 0 || n > 1000000) {
        Fail("repeat count out of range");
        return;
    }
    std::string once;
    for (size_t i = 2; i < args_.size(); i++) {
        if (!args_[i].quoted) {
            Fail("repeat takes quoted strings");
            return;
        }
        once += args_[i].text;
    }
    std::string bytes;
    bytes.reserve(once.size() * static_cast<size_t>(n));
    for (long long i = 0; i < n; i++) bytes += once;
    if (options_.bytewise) tes_feed_bytewise(session_, bytes.data(), bytes.size());
    else tes_feed(session_, bytes.data(), bytes.size());
}

// Compares everything sent towards the host since the session opened or since the previous reply
// check. The buffer is cleared whether or not it matched, so each check sees only newer bytes.
void Runner::Reply()
{
    if (!Need(1, "reply \"bytes\"")) return;
    if (session_->replies != args_[1].text) Fail("reply " + Show(session_->replies) + ", expected " + Show(args_[1].text));
    session_->replies.clear();
}

// Checks the buffer cursor (vdestline, vdestcol), not the display cursor.
void Runner::Cursor()
{
    long long r, c;
    if (!Need(2, "cursor R C") || !Number(1, &r) || !Number(2, &c)) return;
    LPTE t = session_->lpte;
    if (t->vdestline != r || t->vdestcol != c) {
        Fail("cursor " + std::to_string(t->vdestline) + " " + std::to_string(t->vdestcol) + ", expected " +
             std::to_string(r) + " " + std::to_string(c));
    }
}

// The expected text is trimmed so that it matches the trimmed screen text.
void Runner::Row()
{
    if (!Need(2, "row N \"text\"")) return;
    int n = Line(1);
    if (n < 0) return;
    std::string got = tes_line_text(session_->lpte, n);
    std::string want = TrimRight(args_[2].text);
    if (got != want) Fail("row " + std::to_string(n) + " " + Show(got) + ", expected " + Show(want));
}

// An exact comparison with tes_line_attrs' run form, so run counts, letter order and colour digits
// must all match.
void Runner::Attrs()
{
    if (!Need(2, "attrs N \"form\"")) return;
    int n = Line(1);
    if (n < 0) return;
    std::string got = tes_line_attrs(session_->lpte, n);
    if (got != args_[2].text) Fail("attrs " + std::to_string(n) + " \"" + got + "\", expected \"" + args_[2].text + "\"");
}

// Compares the per-line value in vlattr for a line that Line has already range-checked.
void Runner::Lattr()
{
    long long v;
    if (!Need(2, "lattr N V")) return;
    int n = Line(1);
    if (n < 0 || !Number(2, &v)) return;
    int got = session_->lpte->vlattr[n];
    if (got != v) Fail("lattr " + std::to_string(n) + " " + std::to_string(got) + ", expected " + std::to_string(v));
}

// k is checked against the stored count before reading; 1 is the newest line.
void Runner::Sb()
{
    long long k;
    if (!Need(2, "sb K \"text\"") || !Number(1, &k)) return;
    LPTE t = session_->lpte;
    if (k < 1 || k > t->_sb.sblastline) {
        Fail("scrollback line " + std::to_string(k) + " is not stored (" + std::to_string(t->_sb.sblastline) +
             " lines)");
        return;
    }
    std::string got = tes_sb_text(t, static_cast<int>(k));
    std::string want = TrimRight(args_[2].text);
    if (got != want) Fail("sb " + std::to_string(k) + " " + Show(got) + ", expected " + Show(want));
}

// Compares the number of stored scrollback lines.
void Runner::SbCount()
{
    long long n;
    if (!Need(1, "sbcount N") || !Number(1, &n)) return;
    int got = session_->lpte->_sb.sblastline;
    if (got != n) Fail("sbcount " + std::to_string(got) + ", expected " + std::to_string(n));
}

// A numeric code is accepted only within 1..0xFFFF, and anything else gives 0. A word is looked up
// with keyid, and a result of 0 is reported as an unknown key by the callers.
int Runner::KeyCode(const std::string& word)
{
    long long v;
    if (ParseNumber(word, &v)) return v > 0 && v < 0x10000 ? static_cast<int>(v) : 0;
    return keyid(word.c_str());
}

// An unquoted none expects TEemkey to give null. Any other argument must equal the key's byte
// string exactly.
void Runner::Key()
{
    if (!Need(2, "key CODE \"bytes\" | key CODE none")) return;
    int code = KeyCode(args_[1].text);
    if (!code) {
        Fail("unknown key \"" + args_[1].text + "\"");
        return;
    }
    const char* s = TEemkey(session_->lpte, code);
    if (!args_[2].quoted && args_[2].text == "none") {
        if (s) Fail("key " + args_[1].text + " sends " + Show(s) + ", expected nothing");
        return;
    }
    if (!s) Fail("key " + args_[1].text + " sends nothing, expected " + Show(args_[2].text));
    else if (args_[2].text != s) Fail("key " + args_[1].text + " sends " + Show(s) + ", expected " + Show(args_[2].text));
}

// Runs the key's action, then flushes the output and syncs the display so that later checks see
// its effect.
void Runner::FnKey()
{
    if (!Need(1, "fnkey CODE")) return;
    int code = KeyCode(args_[1].text);
    if (!code) {
        Fail("unknown key \"" + args_[1].text + "\"");
        return;
    }
    fnkey(session_->lpte, code);
    ttflush(session_->lpte);
    vidsync(session_->lpte);
}

// Shared by set and expect. The field name is checked before the number. Set writes the value
// truncated to the field's width, and expect reads and compares it.
void Runner::Set(bool check)
{
    long long v;
    if (!Need(2, check ? "expect FIELD V" : "set FIELD V")) return;
    const Field* f = FindField(args_[1].text);
    if (!f) {
        Fail("unknown field \"" + args_[1].text + "\"");
        return;
    }
    if (!Number(2, &v)) return;
    if (!check) {
        SetField(session_->lpte, *f, v);
        return;
    }
    long long got = GetField(session_->lpte, *f);
    if (got != v) Fail(args_[1].text + " " + std::to_string(got) + ", expected " + std::to_string(v));
}

// Resizes both the window and the screen through tes_resize after the size passes ParseSize's
// limits.
void Runner::Resize()
{
    int lines, cols;
    if (!Need(1, "resize LxC")) return;
    if (!ParseSize(args_[1].text, &lines, &cols)) {
        Fail("bad size \"" + args_[1].text + "\"");
        return;
    }
    tes_resize(session_, lines, cols);
}

// Sets the scrollback display offset given by sbdisplay, from 0 to 1000000, then flushes and
// syncs.
void Runner::View()
{
    long long n;
    if (!Need(1, "view N") || !Number(1, &n)) return;
    if (n < 0 || n > 1000000) {
        Fail("view offset out of range");
        return;
    }
    sbdisplay(session_->lpte, static_cast<int>(n));
    ttflush(session_->lpte);
    vidsync(session_->lpte);
}

// Damage in batches must leave exactly the pixels a full repaint of the
// buffer gives; a difference is a cell the incremental path got wrong.
void Runner::PaintCheck()
{
    if (!Need(0, "paintcheck")) return;
    const RasterSurface* s = session_->pgl->psd;
    if (!s) {
        Fail("no surface");
        return;
    }
    // stride is in bytes and is divided by 4 to count pixels per row, so any row padding is copied
    // along with the visible pixels.
    size_t n = static_cast<size_t>(s->stride / 4) * static_cast<size_t>(s->height);
    std::vector<RasterPixel> before(s->pixels, s->pixels + n);
    LPTE t = session_->lpte;
    vredraw(t);
    ttflush(t);
    vidsync(t);
    // The surface is read again after the repaint instead of reusing the earlier pointer.
    s = session_->pgl->psd;
    int diff = 0, firstx = -1, firsty = -1;
    // Only the visible width of each row is compared. The first difference is reported in
    // row-major order.
    for (int y = 0; y < s->height; y++) {
        for (int x = 0; x < s->width; x++) {
            size_t i = static_cast<size_t>(y) * static_cast<size_t>(s->stride / 4) + static_cast<size_t>(x);
            if (before[i] != s->pixels[i]) {
                if (diff++ == 0) {
                    firstx = x;
                    firsty = y;
                }
            }
        }
    }
    if (diff) {
        Fail("paintcheck: " + std::to_string(diff) + " pixels differ from a full repaint, the first at (" +
             std::to_string(firstx) + ", " + std::to_string(firsty) + ")");
    }
}

// Blank lines and lines whose first unquoted word begins with '#' are skipped. An unquoted word is
// never empty, so text[0] exists.
void Runner::Line(int number, const std::string& line)
{
    lineno_ = number;
    args_.clear();
    std::string err;
    if (!Tokenize(line, &args_, &err)) {
        Fail(err);
        return;
    }
    if (args_.empty() || (!args_[0].quoted && args_[0].text[0] == '#')) return;
    const std::string& cmd = args_[0].text;
    // term is handled before the session check because it is the command that creates the session.
    if (cmd == "term") {
        Term();
        return;
    }
    static const char* const kCommands[] = {"push", "repeat", "reply", "cursor", "row", "attrs", "lattr", "sb", "sbcount",
                                            "key",  "fnkey", "set",    "expect", "reset", "resize", "view",
                                            "paintcheck"};
    bool known = false;
    for (const char* c : kCommands) known = known || cmd == c;
    // Unknown commands are reported even when no session exists yet.
    if (!known) {
        Fail("unknown command \"" + cmd + "\"");
        return;
    }
    if (!NeedSession()) return;
    if (cmd == "push") Push();
    else if (cmd == "repeat") Repeat();
    else if (cmd == "reply") Reply();
    else if (cmd == "cursor") Cursor();
    else if (cmd == "row") Row();
    else if (cmd == "attrs") Attrs();
    else if (cmd == "lattr") Lattr();
    else if (cmd == "sb") Sb();
    else if (cmd == "sbcount") SbCount();
    else if (cmd == "key") Key();
    else if (cmd == "fnkey") FnKey();
    else if (cmd == "set") Set(false);
    else if (cmd == "expect") Set(true);
    else if (cmd == "reset") EmReset(session_->lpte, emode_);
    else if (cmd == "resize") Resize();
    else if (cmd == "view") View();
    else if (cmd == "paintcheck") PaintCheck();
}

}  // namespace

// Lines are numbered from 1. getline drops the '\n' but keeps any '\r', which Tokenize treats as a
// blank. The return value is the total number of failed checks and errors.
int kts_run(const std::string& text, const std::string& name, const KtsOptions& options, std::string* log)
{
    Runner runner(name, options, log);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) runner.Line(++number, line);
    return runner.failures();
}

// A file that cannot be opened counts as one failure. The file is read in binary so its bytes
// reach the tokenizer unchanged, and its path names the script in messages.
int kts_run_file(const std::string& path, const KtsOptions& options, std::string* log)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (log) *log += path + ": cannot be read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    return kts_run(text.str(), path, options, log);
}

// Field names separated by single spaces, in table order.
std::string kts_field_names()
{
    std::string out;
    for (const Field& f : kFields) {
        if (!out.empty()) out += ' ';
        out += f.name;
    }
    return out;
}
