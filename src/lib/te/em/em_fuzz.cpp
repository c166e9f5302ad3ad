// Engine fuzz target: host bytes of any kind into a headless engine under
// every emulation this build has, with resizes, scrollback views, resets
// and key presses mixed in. Whatever the host sends, the engine must not
// crash, hang, overrun a buffer or leak.
//
// Input: byte 0 picks the emulation, byte 1 the chunk length (low 7 bits,
// plus one) and whether the second session paints after every byte (bit
// 7). The rest is fed chunk by chunk; after each chunk its first byte,
// mixed with the chunk number, may trigger one action.
//
// Every input runs twice: once as the data pump feeds it (whole chunks,
// runs of text in bulk) and once byte by byte through ttyout. Both must
// end with the same screen, cursor and replies.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ansi/ansi.h"
#include "teedit.h"
#include "teprint.h"
#include "teheadless.h"
#include "teout.h"
#include "tesb.h"
#include "vid/vid.h"

namespace {

struct Fuzz {
    std::vector<TeSession*> sessions;  // one per emulation, reused across inputs
    std::vector<TeSession*> singles;   // the same, fed byte by byte
    std::vector<int> emodes;
};

TeSession* OpenSession(int emode, const std::string& cpfile)
{
    TesConfig c;
    tes_defaults(&c);
    c.emode = emode;
    c.cpfile = cpfile;
    // A short ring keeps resizes (which re-wrap the whole ring) cheap
    // enough for many runs a second; wrap-around is reached sooner too.
    c.scrollback = 200;
    std::string err;
    TeSession* s = tes_open(c, &err);
    if (!s) {
        fprintf(stderr, "fuzz_te_engine: %s: %s\n", EmTerminalName(emode), err.c_str());
        abort();
    }
    s->replylimit = 1 << 16;
    return s;
}

Fuzz* Setup()
{
    static Fuzz* fuzz = nullptr;
    if (fuzz) return fuzz;
    fuzz = new Fuzz;
    std::string cpfile = tes_codepage_file();
    for (const TELIST* l = telist; l->tenum; l++) {
        fuzz->sessions.push_back(OpenSession(l->tenum, cpfile));
        fuzz->singles.push_back(OpenSession(l->tenum, cpfile));
        fuzz->emodes.push_back(l->tenum);
    }
    return fuzz;
}

// Every input starts from the same terminal state: default size, live
// view, reset emulation, blank screen.
void Restart(TeSession* s, int emode)
{
    LPTE t = s->lpte;
    sbdisplay(t, 0);
    EmReset(t, emode);
    tes_resize(s, 24, 80);
    vclear2(t, 0);
    ttflush(t);
    vidsync(t);
    s->replies.clear();
}

void Act(TeSession* s, int emode, unsigned sel, unsigned arg)
{
    LPTE t = s->lpte;
    switch (sel % 24) {
    case 0: tes_resize(s, 1 + static_cast<int>(arg % 60), 1 + static_cast<int>((arg * 7) % 132)); break;
    case 1: tes_resize(s, 1 + static_cast<int>(arg % 3), 1 + static_cast<int>(arg % 5)); break;
    case 2: tes_resize(s, 24, (arg & 1) ? 132 : 80); break;
    case 3:
        sbdisplay(t, static_cast<int>(arg % 64));
        ttflush(t);
        vidsync(t);
        break;
    case 4:
        sbdisplay(t, static_cast<int>(arg % 2) + t->_sb.sbcurline);
        break;
    case 5: sbdisplay(t, 0); break;
    case 6: EmReset(t, emode); break;
    case 7: fnkey(t, 256 + static_cast<int>(arg % 200)); break;
    case 8: vredraw(t); break;
    case 9: TimerCB(t); break;
    default: break;
    }
}

// The two roads of received bytes left the same terminal behind.
void Compare(TeSession* a, TeSession* b)
{
    LPTE x = a->lpte, y = b->lpte;
    bool same = x->vdestline == y->vdestline && x->vdestcol == y->vdestcol && x->XNwrap == y->XNwrap &&
                x->yPOS == y->yPOS && x->xPOS == y->xPOS && x->_vcurattr == y->_vcurattr &&
                x->_emstate == y->_emstate && x->vlines == y->vlines && x->vcols == y->vcols &&
                x->vstatus == y->vstatus && a->replies == b->replies;
    for (int line = 0; same && line < x->vlines + x->vstatus && line < TE_MAXLINES; line++)
        same = x->vlattr[line] == y->vlattr[line] &&
               memcmp(x->_vscreen[line], y->_vscreen[line], sizeof(CHATTR) * static_cast<size_t>(x->vcols)) == 0;
    if (!same) {
        fprintf(stderr, "fuzz_te_engine: %s: bulk and byte-by-byte output differ\n", EmTerminalName(x->emode));
        abort();
    }
}

}  // namespace

// The sessions are built before the first input, so their set-up (code
// pages for every emulation, slow under the sanitizers) never counts
// against one input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    Fuzz* fuzz = Setup();
    size_t which = data[0] % fuzz->sessions.size();
    TeSession* s = fuzz->sessions[which];
    TeSession* single = fuzz->singles[which];
    int emode = fuzz->emodes[which];
    Restart(s, emode);
    Restart(single, emode);

    size_t chunk = 1 + (data[1] & 0x7F);
    bool paintEach = (data[1] & 0x80) != 0;
    data += 2;
    size -= 2;
    for (size_t off = 0, n = 0; off < size; off += chunk, n++) {
        size_t len = size - off < chunk ? size - off : chunk;
        tes_feed(s, data + off, len);
        if (paintEach) {
            tes_feed_bytewise(single, data + off, len);
        } else {
            for (size_t i = 0; i < len; i++) ttyout(single->lpte, data[off + i]);
            ttflush(single->lpte);
            vidsync(single->lpte);
        }
        unsigned sel = data[off] ^ static_cast<unsigned>(n * 37);
        unsigned arg = data[off + len - 1];
        Act(s, emode, sel, arg);
        Act(single, emode, sel, arg);
    }
    Compare(s, single);
    // Whatever sequence the host left unfinished, CAN ends it: the ANSI/VT
    // parser is back in its ground state (unless the print controller,
    // which takes every byte for the printer, is running).
    LPTE t = s->lpte;
    if (t->pfnEmProcs == &ansiproc && (prcurstate(t) & 0x6) != 0x4) {
        const uint8_t can = 0x18;
        tes_feed(s, &can, 1);
        if (t->_emstate != 0 || t->_vtdcson != 0) abort();
    }
    ttflush(t);
    vidsync(t);
    return 0;
}
