// kestrel-replay for 3270 sessions: host records in, screen and inbound
// records out, with typed keys after the host's records.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "cp3270.h"
#include "keldict.h"
#include "replay.h"
#include "te/teclip.h"
#include "te3270.h"

namespace {

// Collects everything the 3270 engine sends to the host; --replies writes it out at the end.
struct Wire {
    std::string replies;
};

// Inbound records in wire form: 0xFF doubled, IAC EOR after each.
int sendBytes(void* ctx, const unsigned char* b, int n)
{
    auto* w = static_cast<Wire*>(ctx);
    for (int i = 0; i < n; ++i) {
        w->replies += static_cast<char>(b[i]);
        // For example, the bytes 41 FF 7D are stored as 41 FF FF 7D, so a data byte 0xFF cannot be
        // read as IAC. All n bytes are reported as sent.
        if (b[i] == 0xFF)
            w->replies += static_cast<char>(0xFF);
    }
    return n;
}

void sendEOR(void* ctx) { static_cast<Wire*>(ctx)->replies += "\xFF\xEF"; }

// Always reports a connection, so the engine sends its records into the Wire rather than holding
// them back.
bool isConnected(void*) { return true; }

int ModelFor(int lines, int cols)
{
    // Maps each screen size to a model number, for example 27x132 to 4. Any other size gives 0,
    // which Replay3270 refuses.
    static const int models[][3] = {{24, 80, 1}, {32, 80, 2}, {43, 80, 3}, {27, 132, 4}};
    for (const auto& m : models)
        if (m[0] == lines && m[1] == cols)
            return m[2];
    return 0;
}

void PrintBlock(const te3270* t, long long fed)
{
    printf("--- at %lld\n", fed);
    for (int row = 0; row < t->NumberLines; ++row)
        printf("%s\n", TE3270RowText(t, row).c_str());
    // The cursor address is linear, so it is split into row and column. With 80 columns, address
    // 165 is row 2, column 5.
    printf("cursor %d %d\n", t->CursorAddress / t->NumberColumns, t->CursorAddress % t->NumberColumns);
}

struct KeyName {
    const char* name;
    int key;
};

const KeyName kKeys[] = {
    {"Enter", TK_ENTER},     {"Clear", TK_CLEAR},     {"Tab", TK_TAB},         {"BackTab", TK_BACKTAB},
    {"Home", TK_HOME},       {"NewLine", TK_NEWLINE}, {"EraseEOF", TK_EEOF},   {"EraseInput", TK_EINP},
    {"Insert", TK_INS},      {"Delete", TK_DEL},      {"Reset", TK_RESET},     {"Up", TK_UP},
    {"Down", TK_DOWN},       {"Left", TK_LEFT},       {"Right", TK_RIGHT},     {"BackSpace", TK_BS},
    {"Dup", TK_DUP},         {"FieldMark", TK_FLDMARK},
};

int KeyFor(const std::string& name)
{
    for (const KeyName& k : kKeys)
        if (strcasecmp(k.name, name.c_str()) == 0)
            return k.key;
    int n = 0;
    // Only the exact form is accepted: "PF01" scans as 1 but is not "PF1", and "PF3x" is not
    // "PF3", so both are unknown. PF and PA names are case-sensitive, while the table names above
    // are not.
    if (sscanf(name.c_str(), "PF%d", &n) == 1 && n >= 1 && n <= 24 && name == "PF" + std::to_string(n))
        return TK_PF1 + n - 1;
    if (sscanf(name.c_str(), "PA%d", &n) == 1 && n >= 1 && n <= 3 && name == "PA" + std::to_string(n))
        return TK_PA1 + n - 1;
    return -1;
}

// Types a quoted string; false when it is not one.
bool TypeString(te3270* t, const std::string& line)
{
    if (line.size() < 2 || line.front() != '"' || line.back() != '"')
        return false;
    std::string s;
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        // A backslash takes the next character literally unless that character is the closing
        // quote. "a\"b" gives a"b, while a trailing backslash stays a backslash.
        if (line[i] == '\\' && i + 2 < line.size())
            ++i;
        s += line[i];
    }
    for (size_t i = 0; i < s.size();) {
        unsigned u = 0;
        // Moves ahead by the byte count TeReadUtf8 returns. Each code point is typed and then
        // followed by a send attempt, so replies come out in typing order.
        i += static_cast<size_t>(TeReadUtf8(s.data() + i, s.size() - i, &u));
        if (u == 0xFFFD)
            return false;  // not UTF-8
        tn3270_type_char(t, u);
        TN3270_tx_send_attempt(t);
    }
    return true;
}

void PlayKeys(te3270* t, const std::string& path)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
        Bad(path + ": " + strerror(errno));
    char buf[4096];
    int lineNo = 0;
    while (fgets(buf, sizeof buf, f)) {
        ++lineNo;
        std::string line = buf;
        // Trailing blanks and CR/LF are trimmed, then leading blanks. A line that becomes empty,
        // or that starts with #, is skipped.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line[b] == '#')
            continue;
        line = line.substr(b);
        if (line[0] == '"') {
            // The keys file is closed before Bad, which exits.
            if (!TypeString(t, line)) {
                fclose(f);
                Bad(path + ":" + std::to_string(lineNo) + ": bad string " + line);
            }
            continue;
        }
        int key = KeyFor(line);
        if (key < 0) {
            fclose(f);
            Bad(path + ":" + std::to_string(lineNo) + ": unknown key \"" + line + "\"");
        }
        tn3270_input(t, key);
        // A send attempt after every key lets an AID key such as Enter put its inbound record into
        // the Wire before the next key.
        TN3270_tx_send_attempt(t);
    }
    fclose(f);
}

} // namespace

int Replay3270(const Options& o)
{
    // The 3270 side has no image and no attribute output.
    if (!o.png.empty() || o.attrs)
        Bad("--png and --attrs are not available with --emulation tn3270");
    // 0 means --size was not given, so the screen defaults to 24x80 rather than the session's
    // lines and col.
    int lines = o.lines ? o.lines : 24, cols = o.cols ? o.cols : 80;
    int model = ModelFor(lines, cols);
    if (!model)
        Bad("a 3270 screen is 24x80, 32x80, 43x80 or 27x132, not " + std::to_string(lines) + "x" +
            std::to_string(cols));
    KelDict* d = SessionDict(o);
    std::string page = d->stringValueForKey("cp3270");
    bool bsdel = d->intValueForKey("bsdel") != 0;
    delete d;
    // An empty cp3270 setting selects the default code page; a name Cp3270Find does not know exits
    // through Bad.
    const Cp3270* cp = page.empty() ? Cp3270Default() : Cp3270Find(page.c_str());
    if (!cp)
        Bad("unknown 3270 host code page \"" + page + "\"");

    FILE* in = o.input == "-" ? stdin : fopen(o.input.c_str(), "rb");
    if (!in) {
        fprintf(stderr, "kestrel-replay: %s: %s\n", o.input.c_str(), strerror(errno));
        return 2;
    }
    Wire wire;
    te3270* t = TE3270Init(nullptr);
    if (!t) {
        fprintf(stderr, "kestrel-replay: no memory\n");
        return 2;
    }
    // The host callbacks are set before the model, code page and connection, so anything the
    // engine sends from here on goes into wire.
    t->host.ctx = &wire;
    t->host.send = sendBytes;
    t->host.sendEOR = sendEOR;
    t->host.connected = isConnected;
    t->m_bDesBS = bsdel;
    TE3270SetModel(t, model);
    TE3270SetCodePage(t, cp);
    TE3270Connected(t, false);

    // Kept across calls, so the wire decoding can carry an IAC that ends one read into the next
    // read.
    bool iac = false;
    unsigned char buf[1024];
    long long fed = 0;
    size_t next = 0;
    for (;;) {
        size_t want = sizeof buf;
        // The same clipping as the other replay loop: each read stops at the next --at point, and
        // a want of 0 only prints.
        if (next < o.at.size() && o.at[next] - fed < static_cast<long long>(want))
            want = static_cast<size_t>(o.at[next] - fed);
        size_t n = want ? fread(buf, 1, want, in) : 0;
        TE3270FeedWire(t, buf, n, &iac);
        fed += static_cast<long long>(n);
        while (next < o.at.size() && o.at[next] == fed)
            PrintBlock(t, o.at[next++]);
        if (want && n < want)
            break;
    }
    bool readError = ferror(in);
    if (in != stdin)
        fclose(in);
    if (readError) {
        fprintf(stderr, "kestrel-replay: %s: read error\n", o.input.c_str());
        TE3270Destroy(t);
        return 2;
    }
    if (next < o.at.size())
        fprintf(stderr, "kestrel-replay: --at %lld is past the end of the input (%lld bytes)\n", o.at[next], fed);
    // Keys are typed after all host records and after the --at blocks, so only the final block
    // shows their effect.
    if (!o.keys.empty())
        PlayKeys(t, o.keys);
    PrintBlock(t, fed);
    fflush(stdout);
    int status = 0;
    if (!o.replies.empty() && !WriteReplies(o.replies, wire.replies)) {
        fprintf(stderr, "kestrel-replay: %s: cannot write the replies\n", o.replies.c_str());
        status = 1;
    }
    TE3270Destroy(t);
    return status;
}
