// Engine fuzz target: host bytes of any kind into a headless engine under
// every emulation this build has, with resizes, scrollback views, resets,
// key presses, mouse selections, copies and pastes mixed in. Whatever the
// host sends, the engine must not crash, hang, overrun a buffer or leak.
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
#include "teclip.h"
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

Fuzz* Setup()
{
    static Fuzz* fuzz = nullptr;
    if (fuzz) return fuzz;
    fuzz = new Fuzz;
    std::string cpfile = tes_codepage_file();
    for (const TELIST* l = telist; l->tenum; l++) {
        fuzz->sessions.push_back(tes_open_fuzz(l->tenum, cpfile, "fuzz_te_engine"));
        fuzz->singles.push_back(tes_open_fuzz(l->tenum, cpfile, "fuzz_te_engine"));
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

// Copied text is UTF-8 through and through.
void CheckUtf8(const std::string& text, const char* what)
{
    for (size_t i = 0; i < text.size();) {
        unsigned c = 0;
        int n = TeReadUtf8(text.data() + i, text.size() - i, &c);
        if (c == 0xFFFD && n == 1) {
            fprintf(stderr, "fuzz_te_engine: %s is not UTF-8 at byte %zu\n", what, i);
            abort();
        }
        i += static_cast<size_t>(n);
    }
}

// Pasted bytes are data: no control but TAB and CR, and when bracketed one
// bracket around them that nothing inside ends.
void CheckPaste(LPTE t, const uint8_t* data, size_t len)
{
    std::string out = TePasteBytes(t, reinterpret_cast<const char*>(data), len);
    std::string body = out;
    const std::string open = "\x1b[200~", close = "\x1b[201~";
    if (t->_bracketpaste && !out.empty()) {
        if (out.compare(0, open.size(), open) != 0 || out.size() < open.size() + close.size() ||
            out.compare(out.size() - close.size(), close.size(), close) != 0)
            abort();
        body = out.substr(open.size(), out.size() - open.size() - close.size());
        if (body.find(close) != std::string::npos || (!t->MBMode && body.find("\x9b" "201~") != std::string::npos))
            abort();
    }
    for (unsigned char b : body)
        if ((b < 0x20 && b != '\t' && b != '\r') || b == 0x7F) abort();
    if (t->MBMode) CheckUtf8(body, "pasted text");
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
    // A drag over the window, inside it or beyond its edges.
    case 10:
        StartSelection(t, static_cast<int>(arg * 3 % 1100) - 50, static_cast<int>(arg * 5 % 900) - 50,
                       static_cast<int>(arg & 1));
        UpdateSelection(t, static_cast<int>(arg * 11 % 1200) - 100, static_cast<int>(arg * 13 % 1000) - 100);
        break;
    case 11:
        EndSelection(t, static_cast<int>(arg * 7 % 1100), static_cast<int>(arg * 3 % 900));
        CheckUtf8(TeSelectionText(t), "copied text");
        break;
    default: break;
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
        tes_feed_pair(s, single, data + off, len, paintEach);
        unsigned sel = data[off] ^ static_cast<unsigned>(n * 37);
        unsigned arg = data[off + len - 1];
        Act(s, emode, sel, arg);
        Act(single, emode, sel, arg);
        if (sel % 24 == 12) CheckPaste(s->lpte, data + off, len);
    }
    tes_expect_same(s, single, "fuzz_te_engine");
    // Whatever sequence the host left unfinished, CAN ends it: the ANSI/VT
    // parser is back in its ground state (unless the print controller,
    // which takes every byte for the printer, is running).
    // Both sessions take it, so that they start the next input alike (the
    // scrollback, which no restart clears, included).
    LPTE t = s->lpte;
    if (t->pfnEmProcs == &ansiproc && (prcurstate(t) & 0x6) != 0x4) {
        const uint8_t can = 0x18;
        tes_feed(s, &can, 1);
        tes_feed_bytewise(single, &can, 1);
        if (t->_emstate != 0 || t->_vtdcson != 0) abort();
        tes_expect_same(s, single, "fuzz_te_engine");
    }
    return 0;
}
