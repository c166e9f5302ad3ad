// IBM 3101/3151 and PC terminal fuzz target: host bytes of any kind, key
// presses, resets, resizes and block-procedure calls under ibm3101,
// ibm3151, ibm3151-25 and pcterm, in character or block mode, with screen
// read-back allowed or not. Whatever arrives, the engine must not crash,
// hang, overrun a buffer or leak, and after every chunk:
//   - the cursor is on the screen (its message or status line included);
//   - the buffer address (IBM) is "none" or on the screen, unless the
//     screen shrank under it since the emulation last set it;
//   - the key-text pointer is inside its buffer.
// At the end of the input, and after a chunk when its action says so, a
// terminator ends whatever sequence the host left open: the parser is back
// in its ground state (unless the print controller is running). A chunk's
// action may also send a request for screen text in character mode while
// the session does not allow reading the screen: nothing may go to the
// host and the cursor must stay. Every input runs twice, once as the data
// pump feeds it and once byte by byte, and both must leave the same
// screen, cursor, parser state and replies.
//
// Input: byte 0 picks the type (low 2 bits) and the session settings:
// bit 2 turnaround character EOT instead of CR, bit 3 screen read-back
// allowed, bit 4 7-bit reception, bit 5 local echo, bit 6 start in block
// mode, bit 7 a line feed after every received CR. Byte 1: the chunk
// length (low 7 bits, plus one) and whether the byte-by-byte session
// paints after every byte (bit 7). The rest is fed chunk by chunk; after
// each chunk its first byte, mixed with the chunk number, may trigger one
// action, its last byte is the action's argument.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "teedit.h"
#include "teheadless.h"
#include "teout.h"
#include "teprint.h"
#include "tesb.h"
#include "vid/vid.h"

namespace {

struct Type {
    int emode;
    bool ibm;
    bool is3101;
};
const Type kTypes[] = {
    {EM_IBM3101, true, true},
    {EM_IBM3151, true, false},
    {EM_IBM3151_25, true, false},
    {EM_PCTERM, false, false},
};

struct Pair {
    const Type* type;
    TeSession* bulk;    // fed as the data pump feeds
    TeSession* single;  // fed one byte at a time
};

std::vector<Pair>& Setup()
{
    static std::vector<Pair>* pairs = nullptr;
    if (pairs) return *pairs;
    pairs = new std::vector<Pair>;
    std::string cpfile = tes_codepage_file();
    for (const Type& type : kTypes) {
        if (!EmFindProcs(type.emode)) continue;
        pairs->push_back(
            {&type, tes_open_fuzz(type.emode, cpfile, "fuzz_te_ibm"), tes_open_fuzz(type.emode, cpfile, "fuzz_te_ibm")});
    }
    if (pairs->empty()) fprintf(stderr, "fuzz_te_ibm: this build has neither the IBM nor the PC terminal emulation\n");
    return *pairs;
}

struct Settings {
    int turnchar, allowRead, maskpar, echo, blockStart, addlf;
};

void Apply(LPTE t, const Settings& set)
{
    t->turnchar = set.turnchar;
    t->m_bAllowScreenRead = set.allowRead;
    t->_vmaskpar = set.maskpar;
    t->dupmode = set.echo;
    t->addlf = set.addlf;
}

// Every input starts from the same terminal: default size, live view,
// the input's settings, reset emulation, blank screen.
void Restart(TeSession* s, int emode, const Settings& set)
{
    LPTE t = s->lpte;
    sbdisplay(t, 0);
    Apply(t, set);
    t->sblockmode = set.blockStart;
    EmReset(t, emode);
    Apply(t, set);
    tes_resize(s, 24, 80);
    vclear2(t, 0);
    ttflush(t);
    vidsync(t);
    s->replies.clear();
}

[[noreturn]] void Fail(LPTE t, const char* what)
{
    fprintf(stderr,
            "fuzz_te_ibm: %s: %s (cursor %d,%d, buffer address %d,%d (mode %d), screen %dx%d + %d status, state %d, "
            "field %d, protect %d, block %d)\n",
            EmTerminalName(t->emode), what, t->vdestline, t->vdestcol, t->_vbufline, t->_vbufcol, t->_vtmpint,
            t->vlines, t->vcols, t->vstatus, t->_emstate, t->_ibmode, t->_protect, t->_blokmode);
    abort();
}

// The buffer address as the emulation last left it, and whether a resize
// has since taken the screen from under it (then it may lie outside until
// the emulation sets it again; using it must still keep the cursor on the
// screen, which the cursor check sees).
struct BufferWatch {
    int line = -1, col = 0;
    bool stale = false;
};

void CheckRecord(LPTE t, BufferWatch* w)
{
    if (t->vdestline < 0 || t->vdestline >= t->vlines + t->vstatus || t->vdestcol < 0 || t->vdestcol >= t->vcols)
        Fail(t, "the cursor is off the screen");
    if (t->_vtptr < t->_vtbuf || t->_vtptr >= t->_vtbuf + TE_VTBUFSIZE) Fail(t, "_vtptr is outside _vtbuf");
    if (t->_vbufline != w->line || t->_vbufcol != w->col) {
        w->line = t->_vbufline;
        w->col = t->_vbufcol;
        w->stale = false;
    }
    if (w->stale || t->_vbufline == -1) return;
    if (t->_vbufline < 0 || t->_vbufline >= t->vlines + t->vstatus || t->_vbufcol < 0 || t->_vbufcol >= t->vcols)
        Fail(t, "the buffer address is off the screen");
}

// After a resize or a reset the old buffer address may be outside.
void MarkStale(LPTE t, BufferWatch* w)
{
    w->line = t->_vbufline;
    w->col = t->_vbufcol;
    w->stale = true;
}

// A key press: a function, cursor or editing key (codes 256-486), a
// character, or a TCS character code. Its string goes to the host, and to
// the screen too with local echo.
void Key(LPTE t, unsigned code)
{
    if (const char* s = TEemkey(t, static_cast<int>(code))) {
        if (strnlen(s, 4096) == 4096) Fail(t, "a key string without an end");
    }
    fnkey(t, static_cast<int>(code));
}

// Ends any sequence the host left open, whatever state it left the parser
// in. IBM: DLE ETX ends transparent display and is a DLE sequence that
// does nothing otherwise; three times, since the long addresses take four
// bytes. PC terminal: CR ends the ignored text of ESC ] and ESC f, ESC X
// ends monitor mode and does nothing otherwise; twice, since the address
// with a page byte takes three.
const uint8_t kIbmTerminator[] = {0x10, 0x03, 0x10, 0x03, 0x10, 0x03};
const uint8_t kPcTerminator[] = {'\r', 0x1B, 'X', '\r', 0x1B, 'X'};

// The print controller takes every byte first and keeps them from the
// parser until its own end sequence.
bool Printing(LPTE t) { return (prcurstate(t) & (PR_PRINTING | 2)) != 0; }

void Terminate(const Pair& p)
{
    if (Printing(p.bulk->lpte) || Printing(p.single->lpte)) return;
    const uint8_t* bytes = p.type->ibm ? kIbmTerminator : kPcTerminator;
    size_t n = p.type->ibm ? sizeof kIbmTerminator : sizeof kPcTerminator;
    tes_feed(p.bulk, bytes, n);
    tes_feed_bytewise(p.single, bytes, n);
    if (p.bulk->lpte->_emstate != 0) Fail(p.bulk->lpte, "the terminator left a sequence open");
    if (p.single->lpte->_emstate != 0) Fail(p.single->lpte, "the terminator left a sequence open (byte by byte)");
}

// The host's requests for screen text, refused in character mode unless
// the session allows reading the screen (the 3101 refuses even then):
// nothing is sent, nothing moves.
void ProbeScreenRead(const Pair& p, unsigned arg)
{
    // IBM: page (ESC 8), line (ESC SP 8), message (ESC ! 8, not the 3101's:
    // there ESC ! is a command of its own). PC terminal: line and page,
    // all cells or unprotected only, and the message.
    static const char* const kIbm[] = {"8", " 8", "!8"};
    static const char* const kPc[] = {"4", "5", "6", "7", "S", "s"};
    LPTE t = p.bulk->lpte;
    bool refused = !t->m_bAllowScreenRead || p.type->is3101;
    if (!refused || t->_blokmode != 0 || t->_emstate != 0 || Printing(t)) return;
    // In monitor mode ESC and its byte are shown.
    if (!p.type->ibm && t->_vmonitor) return;
    std::string request = "\x1b";
    if (p.type->ibm) request += kIbm[arg % (p.type->is3101 ? 2 : 3)];
    else request += kPc[arg % 6];
    size_t replies = p.bulk->replies.size();
    int line = t->vdestline, col = t->vdestcol;
    tes_feed(p.bulk, request.data(), request.size());
    tes_feed_bytewise(p.single, request.data(), request.size());
    if (p.bulk->replies.size() != replies) Fail(t, "a refused screen read sent text to the host");
    if (t->vdestline != line || t->vdestcol != col) Fail(t, "a refused screen read moved the cursor");
}

// Returns whether the action may have moved the screen from under the
// buffer address.
bool Act(const Pair& p, TeSession* s, unsigned sel, unsigned arg, const Settings& set)
{
    LPTE t = s->lpte;
    switch (sel % 20) {
    case 0: tes_resize(s, 1 + static_cast<int>(arg % 60), 1 + static_cast<int>((arg * 7) % 132)); return true;
    case 1: tes_resize(s, 1 + static_cast<int>(arg % 3), 1 + static_cast<int>(arg % 5)); return true;
    case 2: {
        // The terminals' own screens, in 80 or 132 columns.
        static const int kLines[] = {24, 25};
        tes_resize(s, kLines[arg % 2], (arg & 4) ? 132 : 80);
        return true;
    }
    case 3: EmReset(t, p.type->emode); Apply(t, set); return true;
    case 4:
    case 5: Key(t, 256 + arg % 231); break;
    case 6: Key(t, arg); break;
    case 7: Key(t, 512 + arg); break;
    // The block procedure: a byte shown or sent, or a key (the send keys
    // of the 3151 among them).
    case 8: TEemblk(t, static_cast<int>(arg)); break;
    case 9: TEemblk(t, 256 + static_cast<int>(arg % 231)); break;
    case 10:
        sbdisplay(t, static_cast<int>(arg % 64));
        ttflush(t);
        vidsync(t);
        break;
    case 11: sbdisplay(t, 0); break;
    // Reading the screen allowed or not, changed between two reads.
    case 14: t->m_bAllowScreenRead = !t->m_bAllowScreenRead; break;
    // Block mode comes from the configuration at a reset.
    case 15:
        t->sblockmode = !t->_blokmode;
        EmReset(t, p.type->emode);
        Apply(t, set);
        t->sblockmode = set.blockStart;
        return true;
    case 16: vredraw(t); break;
    default: break;
    }
    return false;
}

}  // namespace

// The sessions are built before the first input, so that their set-up
// never counts against one input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    std::vector<Pair>& pairs = Setup();
    if (pairs.empty()) return 0;
    const Pair& p = pairs[(data[0] & 3) % pairs.size()];
    Settings set{(data[0] & 4) ? 0x04 : '\r',     (data[0] >> 3) & 1, (data[0] >> 4) & 1,
                 (data[0] >> 5) & 1,              (data[0] >> 6) & 1, (data[0] >> 7) & 1};
    Restart(p.bulk, p.type->emode, set);
    Restart(p.single, p.type->emode, set);
    BufferWatch wb, ws;
    MarkStale(p.bulk->lpte, &wb);
    MarkStale(p.single->lpte, &ws);

    size_t chunk = 1 + (data[1] & 0x7F);
    bool paintEach = (data[1] & 0x80) != 0;
    data += 2;
    size -= 2;
    for (size_t off = 0, n = 0; off < size; off += chunk, n++) {
        size_t len = size - off < chunk ? size - off : chunk;
        tes_feed_pair(p.bulk, p.single, data + off, len, paintEach);
        CheckRecord(p.bulk->lpte, &wb);
        CheckRecord(p.single->lpte, &ws);
        unsigned sel = data[off] ^ static_cast<unsigned>(n * 37);
        unsigned arg = data[off + len - 1];
        if (Act(p, p.bulk, sel, arg, set)) MarkStale(p.bulk->lpte, &wb);
        if (Act(p, p.single, sel, arg, set)) MarkStale(p.single->lpte, &ws);
        if (sel % 20 == 12) Terminate(p);
        if (sel % 20 == 13) ProbeScreenRead(p, arg);
        CheckRecord(p.bulk->lpte, &wb);
        CheckRecord(p.single->lpte, &ws);
    }
    tes_expect_same(p.bulk, p.single, "fuzz_te_ibm");
    Terminate(p);
    CheckRecord(p.bulk->lpte, &wb);
    tes_expect_same(p.bulk, p.single, "fuzz_te_ibm");
    return 0;
}
