// Wyse-family fuzz target: host bytes of any kind, key presses, resets,
// resizes and block-procedure calls under each of the seven Wyse and
// TeleVideo types (wyse50, tvi912, tvi925, tvi950, adm1, wyse60,
// wyse60-25). Whatever arrives, the engine must not crash, hang, overrun a
// buffer or leak, and after every chunk:
//   - the cursor is on the screen (its status line included);
//   - the key-text pointer is inside its buffer;
//   - with host-programmed keys refused, no programmable key is set.
// At the end of the input, and after a chunk when its action says so, a
// terminator ends whatever sequence the host left open: the parser is back
// in its ground state (unless the print controller is running). A chunk's
// action may also send a request for screen text in conversation mode
// while the session does not allow reading the screen: nothing may go to
// the host and the cursor must stay. Every input runs twice, once as the
// data pump feeds it and once byte by byte, and both must leave the same
// screen, cursor, parser state and replies.
//
// Input: byte 0 picks the type (low 3 bits, modulo the types this build
// has) and the session settings: bit 3 screen read-back allowed, bit 4
// host-programmed keys refused, bit 5 local echo, bit 6 start in block
// mode. Byte 1: the chunk length (low 7 bits, plus one) and whether the
// byte-by-byte session paints after every byte (bit 7). The rest is fed
// chunk by chunk; after each chunk its first byte, mixed with the chunk
// number, may trigger one action, its last byte is the action's argument.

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
#include "wyse50/wyse50.h"

namespace {

const int kTypes[] = {EM_WYSE50, EM_TVI912, EM_TVI925, EM_TVI950, EM_ADM1, EM_WYSE60, EM_WYSE60_25};

struct Pair {
    int emode;
    TeSession* bulk;    // fed as the data pump feeds
    TeSession* single;  // fed one byte at a time
};

std::vector<Pair>& Setup()
{
    static std::vector<Pair>* pairs = nullptr;
    if (pairs) return *pairs;
    pairs = new std::vector<Pair>;
    std::string cpfile = tes_codepage_file();
    for (int emode : kTypes) {
        if (!EmFindProcs(emode)) continue;
        pairs->push_back(
            {emode, tes_open_fuzz(emode, cpfile, "fuzz_te_wyse"), tes_open_fuzz(emode, cpfile, "fuzz_te_wyse")});
    }
    if (pairs->empty()) fprintf(stderr, "fuzz_te_wyse: this build has none of the Wyse-family emulations\n");
    return *pairs;
}

struct Settings {
    int allowRead, refuseKeys, echo, blockStart;
};

// Every input starts from the same terminal: default size, live view,
// the input's settings, reset emulation, blank screen.
void Restart(TeSession* s, int emode, const Settings& set)
{
    LPTE t = s->lpte;
    sbdisplay(t, 0);
    t->m_bAllowScreenRead = set.allowRead;
    t->m_bRefuseHostKeys = set.refuseKeys;
    t->dupmode = set.echo;
    t->sblockmode = set.blockStart;
    EmReset(t, emode);
    t->m_bAllowScreenRead = set.allowRead;
    t->m_bRefuseHostKeys = set.refuseKeys;
    t->dupmode = set.echo;
    tes_resize(s, 24, 80);
    vclear2(t, 0);
    ttflush(t);
    vidsync(t);
    s->replies.clear();
}

[[noreturn]] void Fail(LPTE t, const char* what)
{
    fprintf(stderr,
            "fuzz_te_wyse: %s: %s (cursor %d,%d, screen %dx%d + %d status, state %d, protect %d, block %d)\n",
            EmTerminalName(t->emode), what, t->vdestline, t->vdestcol, t->vlines, t->vcols, t->vstatus,
            t->_emstate, t->_protect, t->_blokmode);
    abort();
}

void CheckRecord(LPTE t)
{
    if (t->vdestline < 0 || t->vdestline >= t->vlines + t->vstatus || t->vdestcol < 0 || t->vdestcol >= t->vcols)
        Fail(t, "the cursor is off the screen");
    if (t->_vtptr < t->_vtbuf || t->_vtptr >= t->_vtbuf + TE_VTBUFSIZE) Fail(t, "_vtptr is outside _vtbuf");
    if (t->m_bRefuseHostKeys)
        for (const char* key : t->_prgkeys)
            if (key) Fail(t, "a programmable key was set while host-programmed keys are refused");
}

// A key press: a function, cursor or editing key (codes 256-440), a
// character, or a TCS character code (the lower-case letters among them,
// which caps lock turns into capitals). Its string goes to the host, and
// to the screen too with local echo.
void Key(LPTE t, unsigned code)
{
    if (const char* s = TEemkey(t, static_cast<int>(code))) {
        if (strnlen(s, 4096) == 4096) Fail(t, "a key string without an end");
    }
    fnkey(t, static_cast<int>(code));
}

// Ends any sequence the host left open, whatever state it left the parser
// in: EM ends the dropped text of ESC c A and is one byte of every
// argument sequence (and text to the others); DEL ends a key's text and
// the text after ESC z; CR ends ESC F, ESC f and status-line text; ESC X
// ends monitor mode and is a sequence that does nothing otherwise. Sent
// twice: the longest argument sequences (four bytes) may take the first
// EM, DEL, CR and ESC as their arguments.
const uint8_t kTerminator[] = {0x19, 0x7F, '\r', 0x1B, 'X', 0x19, 0x7F, '\r', 0x1B, 'X'};

// Feeds the terminator to both sessions; the parser must be at rest. Not
// while the print controller runs: it takes every byte first, withholds
// ESC while it waits for its own end sequence, and in transparent printing
// keeps the bytes from the parser altogether.
void Terminate(const Pair& p)
{
    if (wy_printing(p.bulk->lpte) || wy_printing(p.single->lpte)) return;
    tes_feed(p.bulk, kTerminator, sizeof kTerminator);
    tes_feed_bytewise(p.single, kTerminator, sizeof kTerminator);
    if (p.bulk->lpte->_emstate != 0) Fail(p.bulk->lpte, "the terminator left a sequence open");
    if (p.single->lpte->_emstate != 0) Fail(p.single->lpte, "the terminator left a sequence open (byte by byte)");
}

// The host's requests for screen text, refused in conversation mode unless
// the session allows reading the screen: nothing is sent, nothing moves.
void ProbeScreenRead(const Pair& p, unsigned arg)
{
    static const char kRequests[] = "4567SsM";
    LPTE t = p.bulk->lpte;
    if (t->m_bAllowScreenRead || t->_blokmode != 0 || t->_emstate != 0 || wy_printing(t)) return;
    // On the status line, or while status text is dropped, ESC and its
    // byte would be text.
    if (t->vdestline >= t->vlines || t->_nostatus || t->_termtmps[4] != 0) return;
    const uint8_t request[] = {0x1B, static_cast<uint8_t>(kRequests[arg % (sizeof kRequests - 1)])};
    size_t replies = p.bulk->replies.size();
    int line = t->vdestline, col = t->vdestcol;
    tes_feed(p.bulk, request, sizeof request);
    tes_feed_bytewise(p.single, request, sizeof request);
    if (p.bulk->replies.size() != replies) Fail(t, "a refused screen read sent text to the host");
    if (t->vdestline != line || t->vdestcol != col) Fail(t, "a refused screen read moved the cursor");
}

void Act(const Pair& p, TeSession* s, unsigned sel, unsigned arg)
{
    LPTE t = s->lpte;
    switch (sel % 20) {
    case 0: tes_resize(s, 1 + static_cast<int>(arg % 60), 1 + static_cast<int>((arg * 7) % 132)); break;
    case 1: tes_resize(s, 1 + static_cast<int>(arg % 3), 1 + static_cast<int>(arg % 5)); break;
    case 2: {
        // The Wyse 60's own screen lengths, in 80 or 132 columns.
        static const int kLines[] = {24, 25, 42, 43};
        tes_resize(s, kLines[arg % 4], (arg & 4) ? 132 : 80);
        break;
    }
    case 3: EmReset(t, p.emode); break;
    case 4:
    case 5: Key(t, 256 + arg % 185); break;
    case 6: Key(t, arg); break;
    case 7: Key(t, 512 + arg); break;
    // The block procedure: SI sends the line, DLE the message, CR the
    // page or the line; anything else is shown.
    case 8: TEemblk(t, static_cast<int>(arg)); break;
    case 9: vredraw(t); break;
    case 10:
        sbdisplay(t, static_cast<int>(arg % 64));
        ttflush(t);
        vidsync(t);
        break;
    case 11: sbdisplay(t, 0); break;
    default: break;
    }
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
    const Pair& p = pairs[(data[0] & 7) % pairs.size()];
    Settings set{(data[0] >> 3) & 1, (data[0] >> 4) & 1, (data[0] >> 5) & 1, (data[0] >> 6) & 1};
    Restart(p.bulk, p.emode, set);
    Restart(p.single, p.emode, set);

    size_t chunk = 1 + (data[1] & 0x7F);
    bool paintEach = (data[1] & 0x80) != 0;
    data += 2;
    size -= 2;
    for (size_t off = 0, n = 0; off < size; off += chunk, n++) {
        size_t len = size - off < chunk ? size - off : chunk;
        tes_feed_pair(p.bulk, p.single, data + off, len, paintEach);
        unsigned sel = data[off] ^ static_cast<unsigned>(n * 37);
        unsigned arg = data[off + len - 1];
        Act(p, p.bulk, sel, arg);
        Act(p, p.single, sel, arg);
        if (sel % 20 == 12) Terminate(p);
        if (sel % 20 == 13) ProbeScreenRead(p, arg);
        CheckRecord(p.bulk->lpte);
        CheckRecord(p.single->lpte);
    }
    tes_expect_same(p.bulk, p.single, "fuzz_te_wyse");
    Terminate(p);
    CheckRecord(p.bulk->lpte);
    tes_expect_same(p.bulk, p.single, "fuzz_te_wyse");
    return 0;
}
