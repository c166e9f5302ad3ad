/*
 * A terminal record is built as the application builds it, but drawn into a headless window
 * surface, and is then fed bytes and read back as text, attribute runs or scrollback lines.
 * Answers the emulation sends back are collected in the session's replies through a process-wide
 * hook, which finds its session through the record's m_pThis. tes_open performs the steps in a set
 * order: window, record and emulation, optional scrollback ring, settings, then a clear screen;
 * tes_close undoes them. For fuzzing, tes_feed_pair gives one session the bytes in a single call
 * and another byte by byte, and tes_expect_same aborts when their screens, cursors, states or
 * replies differ.
 */
#include "teheadless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "paths.h"
#include "teedit.h"
#include "teout.h"
#include "tesb.h"
#include "vid/vid.h"

namespace {

// 1 MiB cap on collected replies; tes_open_fuzz lowers it to 64 KiB.
constexpr size_t kDefaultReplyLimit = 1 << 20;

// Pixels around the text area: 5 left and right, 2 top and bottom.
int WindowWidth(const TesConfig& c, int cols) { return cols * c.cellw + 10; }
// For the default 24 x 80 with 8 x 16 cells: 80 * 8 + 10 = 650 by 24 * 16 + 4 = 388 pixels.
int WindowHeight(const TesConfig& c, int lines) { return lines * c.cellh + 4; }

// Appends only as much as fits under replylimit but always reports len as taken, so the emulation
// never sees a short write. For example, with a limit of 10 and 8 bytes held, a 5-byte reply keeps
// 2 bytes and returns 5.
int Reply(LPTE lpte, const char* buf, int len)
{
    TeSession* s = static_cast<TeSession*>(lpte->m_pThis);
    if (!s) return 0;
    size_t room = s->replies.size() < s->replylimit ? s->replylimit - s->replies.size() : 0;
    size_t n = static_cast<size_t>(len) < room ? static_cast<size_t>(len) : room;
    s->replies.append(buf, n);
    return len;
}

// What the application does when its window changes size.
void OnResize(TeSession* s, int w, int h)
{
    // The surface is resized before the record is told, so that when the record reacts, the window
    // it draws into already has the new size.
    winsetsize(s->pgl, w, h);
    TEWindowResized(s->lpte, w, h);
}

void SetRowsCols(LPTE t, int lines, int cols)
{
    // The scrollback is reset even when the size is unchanged; only the resize and redraw are
    // skipped.
    sbreset(t);
    if (t->vlines == lines && t->vcols == cols) return;
    vsetsize(t, lines, cols, 1);
    vredraw(t);
    vidsync(t);
}

// Construction as the application's: the record with its defaults, the
// display, the emulation with its screen, the three terminal fonts.
LPTE Construct(TeSession* s, const TesConfig& c, std::string* err)
{
    LPTE t = TEInit(nullptr, s->pgl->hwnd);
    if (!t) {
        *err = "no memory for the terminal record";
        return nullptr;
    }
    t->pgl = s->pgl;
    t->m_pThis = s;
    if (!TEStartEmulation(t, c.emode, c.cpfile.c_str())) {
        *err = EmFindProcs(c.emode) ? "the screen could not be built"
                                    : std::string("emulation \"") + EmTerminalName(c.emode) + "\" is not available";
        TEDestroy(t);
        return nullptr;
    }
    return t;
}

// The settings that are safe while connected, in the application's order.
void ApplySettings(TeSession* s, const TesConfig& c)
{
    LPTE t = s->lpte;
    OnResize(s, WindowWidth(c, c.cols), WindowHeight(c, c.lines));
    EmReset(t, c.emode);
    vidcalc(t, static_cast<uint32_t>(t->_lastsize));
    TESetSessionColors(t, c.colorfg0, c.colorbg0, c.colorfg4);
    SetRowsCols(t, c.lines, c.cols);
    t->MBMode = c.mbmode != 0;
    TESetHostCodePage(t, c.cpfile.c_str(), c.cptrxin.c_str());
    t->bsdel = c.bsdel != 0;
    vidcurtype(t, t->tCaret, 0);
    vidsync(t);
    vredraw(t);
}

}  // namespace

std::string tes_codepage_file()
{
    return kestrel_codepage_file();
}

TeSession* tes_open_emulation(int emode, int lines, int cols, std::string* err)
{
    TesConfig c;
    tes_defaults(&c);
    c.emode = emode;
    c.lines = lines;
    c.cols = cols;
    // Unlike tes_defaults, which leaves cpfile empty, this names the code page file.
    c.cpfile = tes_codepage_file();
    return tes_open(c, err);
}

void tes_defaults(TesConfig* c)
{
    c->emode = EM_TTY;
    c->lines = 24;
    c->cols = 80;
    c->colorfg0 = 1;
    c->colorbg0 = 16;
    c->colorfg4 = 15;
    c->mbmode = 1;
    c->bsdel = 0;
    c->cellw = 8;
    c->cellh = 16;
    c->scrollback = 0;
    c->cpfile.clear();
    c->cptrxin = "STD 437 MS-DOS Latin US";
}

TeSession* tes_open(const TesConfig& c, std::string* err)
{
    // err may be null; messages then go into a local string.
    std::string dummy;
    if (!err) err = &dummy;
    if (c.lines < 1 || c.lines > TE_MAXLINES || c.cols < 1 || c.cols > TE_MAXCOLS) {
        *err = "screen size out of range";
        return nullptr;
    }
    // The hook is global; Reply tells sessions apart through m_pThis, which Construct sets.
    EmSetReplyHook(Reply);
    TeSession* s = new TeSession{};
    s->replylimit = kDefaultReplyLimit;
    s->pgl = pglheadless_open(WindowWidth(c, c.cols), WindowHeight(c, c.lines));
    if (!s->pgl) {
        *err = "no memory for the window surface";
        delete s;
        return nullptr;
    }
    s->lpte = Construct(s, c, err);
    if (!s->lpte) {
        pglheadless_close(s->pgl);
        delete s;
        return nullptr;
    }
    // Before the first resize joins the screen to the ring, the ring can
    // still be replaced on its own.
    if (c.scrollback > 0 && c.scrollback != s->lpte->_sb.sblinemax) {
        sbrelease(s->lpte);
        sbinit(s->lpte, c.scrollback);
    }
    ApplySettings(s, c);
    // A fresh terminal: blank, the cursor home, nothing in the scrollback.
    vclear2(s->lpte, 0);
    ttflush(s->lpte);
    vidsync(s->lpte);
    return s;
}

void tes_close(TeSession* s)
{
    if (!s) return;
    TEDestroy(s->lpte);
    pglheadless_close(s->pgl);
    delete s;
}

// The whole buffer goes through one write, then one flush and one draw.
void tes_feed(TeSession* s, const void* bytes, size_t count)
{
    LPTE t = s->lpte;
    ttywrite(t, static_cast<const unsigned char*>(bytes), count);
    ttflush(t);
    vidsync(t);
}

// Flushes and draws after every byte, so each partial sequence is drawn before the next byte
// arrives.
void tes_feed_bytewise(TeSession* s, const void* bytes, size_t count)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    LPTE t = s->lpte;
    for (size_t i = 0; i < count; i++) {
        ttyout(t, p[i]);
        ttflush(t);
        vidsync(t);
    }
}

void tes_resize(TeSession* s, int lines, int cols)
{
    LPTE t = s->lpte;
    // Cell size comes from the record, falling back to 8 x 16 when it is not set; out-of-range
    // sizes are clamped, so 0 lines becomes 1.
    int cw = t->xCharOrg > 0 ? t->xCharOrg : 8;
    int ch = t->yChar > 0 ? t->yChar : 16;
    if (lines < 1) lines = 1;
    if (cols < 1) cols = 1;
    if (lines > TE_MAXLINES) lines = TE_MAXLINES;
    if (cols > TE_MAXCOLS) cols = TE_MAXCOLS;
    OnResize(s, cols * cw + 10, lines * ch + 4);
    SetRowsCols(t, lines, cols);
}

// One letter for each attribute bit that is set, or "-" for none, e.g. bold with reverse gives
// "br". When a colour is present, '/' follows with the hex digit of bits 24-27 and then that of
// bits 28-31.
std::string tes_attr_flags(CHATTR a)
{
    static const struct {
        CHATTR bit;
        char letter;
    } kFlags[] = {
        {CA_BOLD, 'b'},    {CA_UNDERLINE, 'u'}, {CA_BLINK, 'k'},  {CA_REVERSE, 'r'},
        {CA_INVISIBLE, 'i'}, {CA_PROTECT, 'p'}, {CA_SELPROT, 's'}, {CA_EMBEDDED, 'e'},
    };
    std::string out;
    for (const auto& f : kFlags) {
        if (a & f.bit) out += f.letter;
    }
    if (out.empty()) out = "-";
    if ((a & CA_COLOR) != CA_NOCOLOR) {
        static const char hex[] = "0123456789abcdef";
        out += '/';
        out += hex[(a >> 24) & 0xF];
        out += hex[(a >> 28) & 0xF];
    }
    return out;
}

std::string tes_line_attrs(LPTE t, int line)
{
    // The status line, when present, counts as one more line.
    int lines = t->vlines + (t->vstatus ? 1 : 0);
    if (line < 0 || line >= lines || line >= TE_MAXLINES || !t->_vscreen[line]) return "";
    const CHATTR* cells = t->_vscreen[line];
    int cols = t->vcols < t->_vcolmax ? t->vcols : t->_vcolmax;
    std::string out;
    int col = 0;
    // Run-length encodes the line: each run of equal attributes gives its length and flags, e.g.
    // "3b 77-" for three bold cells followed by 77 plain ones.
    while (col < cols) {
        CHATTR a = cells[col] & CA_ATTRMASK;
        int n = 1;
        while (col + n < cols && (cells[col + n] & CA_ATTRMASK) == a) n++;
        if (!out.empty()) out += ' ';
        out += std::to_string(n) + tes_attr_flags(a);
        col += n;
    }
    return out;
}

std::string tes_line_text(LPTE t, int line)
{
    // Four bytes per column leave room for the longest UTF-8 sequence, plus the terminator.
    char buf[TE_MAXCOLS * 4 + 1];
    if (EmLineText(t, line, buf, sizeof buf) < 0) return "";
    return buf;
}

std::string tes_sb_text(LPTE t, int k)
{
    const scrollback& sb = t->_sb;
    if (k < 1 || k > sb.sblastline || sb.sblinemax <= 0 || !sb.sbscreen) return "";
    // k = 1 is the slot at sbfirstline; older lines lie behind it, wrapping round the ring. For
    // example, with 200 slots and sbfirstline 1, k = 3 gives slot -1, which becomes 199.
    int slot = sb.sbfirstline - (k - 1);
    while (slot < 0) slot += sb.sblinemax;
    const CHATTR* cells = sb.sbscreen[slot % sb.sblinemax];
    if (!cells) return "";
    int cols = sb.sbcols < sb.sbcolmax ? sb.sbcols : sb.sbcolmax;
    char buf[TE_MAXCOLS * 4 + 1];
    if (EmCellsText(t, cells, cols, buf, sizeof buf) < 0) return "";
    return buf;
}

std::string tes_differences(const TeSession* a, const TeSession* b)
{
    LPTE x = a->lpte, y = b->lpte;
    bool sameSize = x->vlines == y->vlines && x->vcols == y->vcols && x->vstatus == y->vstatus;
    // Besides the cells, two sessions match only when cursor, display position, pending wrap,
    // current attribute, parser state, protection, block mode and replies all agree.
    bool same = sameSize && x->vdestline == y->vdestline && x->vdestcol == y->vdestcol && x->XNwrap == y->XNwrap &&
                x->yPOS == y->yPOS && x->xPOS == y->xPOS && x->_vcurattr == y->_vcurattr &&
                x->_emstate == y->_emstate && x->_protect == y->_protect && x->_blokmode == y->_blokmode &&
                a->replies == b->replies;
    std::string cells;
    char line[160];
    // Cells are compared only when the sizes match, because the line and column counts index both
    // screens.
    for (int l = 0; sameSize && l < x->vlines + x->vstatus && l < TE_MAXLINES; l++) {
        if (x->vlattr[l] != y->vlattr[l]) {
            snprintf(line, sizeof line, "  line %d attribute %02x / %02x\n", l, x->vlattr[l], y->vlattr[l]);
            cells += line;
        }
        for (int col = 0; col < x->vcols; col++) {
            if (x->_vscreen[l][col] == y->_vscreen[l][col]) continue;
            snprintf(line, sizeof line, "  line %d col %d: %08x / %08x\n", l, col, x->_vscreen[l][col],
                     y->_vscreen[l][col]);
            cells += line;
        }
    }
    // Empty means identical; otherwise a header with both sides of every compared field comes
    // first, followed by each differing line attribute and cell.
    if (same && cells.empty()) return "";
    char head[512];
    snprintf(head, sizeof head,
             "cursor %d,%d / %d,%d, display %d,%d / %d,%d, wrap %d / %d, attr %x / %x, state %d / %d, protect %d / "
             "%d, block %d / %d, size %dx%d+%d / %dx%d+%d, replies %zu / %zu bytes\n",
             x->vdestline, x->vdestcol, y->vdestline, y->vdestcol, x->yPOS, x->xPOS, y->yPOS, y->xPOS, x->XNwrap,
             y->XNwrap, x->_vcurattr, y->_vcurattr, x->_emstate, y->_emstate, x->_protect, y->_protect, x->_blokmode,
             y->_blokmode, x->vlines, x->vcols, x->vstatus, y->vlines, y->vcols, y->vstatus, a->replies.size(),
             b->replies.size());
    return head + cells;
}

TeSession* tes_open_fuzz(int emode, const std::string& cpfile, const char* who)
{
    TesConfig c;
    tes_defaults(&c);
    c.emode = emode;
    c.cpfile = cpfile;
    // Scrollback of 200 lines and a 64 KiB reply cap keep the paths that use them within reach and
    // the memory small; on failure the program aborts instead of returning null.
    c.scrollback = 200;
    std::string err;
    TeSession* s = tes_open(c, &err);
    if (!s) {
        fprintf(stderr, "%s: %s: %s\n", who, EmTerminalName(emode), err.c_str());
        abort();
    }
    s->replylimit = 1 << 16;
    return s;
}

void tes_feed_pair(TeSession* bulk, TeSession* single, const uint8_t* bytes, size_t count, bool paint_each)
{
    // Both sessions get the same bytes: bulk in one call, single one byte at a time, drawn after
    // each byte only when paint_each is set and otherwise once at the end.
    tes_feed(bulk, bytes, count);
    if (paint_each) {
        tes_feed_bytewise(single, bytes, count);
        return;
    }
    for (size_t i = 0; i < count; i++) ttyout(single->lpte, bytes[i]);
    ttflush(single->lpte);
    vidsync(single->lpte);
}

void tes_expect_same(TeSession* a, TeSession* b, const char* who)
{
    std::string d = tes_differences(a, b);
    if (d.empty()) return;
    fprintf(stderr, "%s: %s: bulk and byte-by-byte output differ: %s", who, EmTerminalName(a->lpte->emode), d.c_str());
    // Aborts so the fuzzer records the input as a crash.
    abort();
}
