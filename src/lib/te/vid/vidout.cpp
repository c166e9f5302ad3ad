// The display side of received bytes: the run buffer, jump scrolling, the
// display cursor and the caret, and the physical attribute in force.
//
// The per-byte path (VidOutChar for a printable character) only chooses
// the font and appends one byte; everything that draws happens in ttflush,
// once per run.
#include <cstring>

#include "em.h"
#include "te/teout.h"
#include "vid.h"
#include "vidint.h"

namespace {

// The run buffer's fill level; a write pointer that is not inside the
// buffer (a record not yet initialised) counts as empty.
size_t ttused(LPTE lpte)
{
    const unsigned char* p = lpte->ttptr;
    if (!p || p < lpte->ttbuf || p > lpte->ttbuf + sizeof lpte->ttbuf) {
        lpte->ttptr = lpte->ttbuf;
        return 0;
    }
    return static_cast<size_t>(p - lpte->ttbuf);
}

void ensureCurloc(LPTE lpte)
{
    if (lpte->recalc) {
        lpte->curloc.left = lpte->xPOS * lpte->xChar;
        lpte->curloc.top = lpte->yPOS * lpte->yChar;
        lpte->recalc = 0;
    }
}

// Appends one byte and draws the buffer as soon as it is full, whatever the
// byte (text, tab, carriage return or batched line feed). While the buffer
// holds bytes `curloc` is where its first byte goes.
void ttappend(LPTE lpte, unsigned char byte)
{
    size_t used = ttused(lpte);
    if (used >= sizeof lpte->ttbuf) {
        ttflush(lpte);
        used = 0;
    }
    if (used == 0)
        ensureCurloc(lpte);
    *lpte->ttptr++ = byte;
    if (used + 1 >= sizeof lpte->ttbuf)
        ttflush(lpte);
}

// Records inside a jump batch. A batch at the bottom line scrolls the
// display once when it is drawn; an attribute or font change or a cursor
// move along the line in the middle of it is kept in the buffer as a
// record, so the batch goes on instead of being drawn (and scrolled) early.
// A record starts with byte 0, which no drawn character uses.
enum : unsigned char {
    MARK = 0,
    MARK_ATTR = 'A',    // old and new PHATTR word, 4 bytes each
    MARK_FONT = 'F',    // old slot and boldness, new slot and boldness
    MARK_COLUMN = 'C',  // display column on the same line
};
constexpr size_t kAttrMark = 10, kFontMark = 6, kColumnMark = 3;

size_t markLength(unsigned char kind)
{
    switch (kind) {
    case MARK_ATTR:
        return kAttrMark;
    case MARK_FONT:
        return kFontMark;
    case MARK_COLUMN:
        return kColumnMark;
    }
    return 0;
}

int lastColumn(LPTE lpte)
{
    int cols = lpte->Cols < TE_MAXCOLS ? lpte->Cols : TE_MAXCOLS;
    return cols > 1 ? cols - 1 : 0;
}

int nextTab(LPTE lpte, int x)
{
    int t = (x / 8 + 1) * 8;
    int last = lastColumn(lpte);
    return t < last ? t : last;
}

// Line feeds and carriage returns at the bottom line are batched while
// jump scrolling is on, so a burst of output scrolls the pixels once.
bool jumping(LPTE lpte)
{
    return lpte->jumpscroll > 0 && lpte->yPOS == lpte->vlines - 1;
}

// The buffer holds a jump batch: drawing it will scroll the display.
bool inJumpBatch(LPTE lpte)
{
    return ttused(lpte) > 0 && jumping(lpte) && (lpte->jumplines > 0 || lpte->jumpsawcr);
}

// Appends a whole record, or nothing when it does not fit (the caller then
// draws the batch first).
bool ttrecord(LPTE lpte, const unsigned char* rec, size_t len)
{
    size_t used = ttused(lpte);
    if (used + len > sizeof lpte->ttbuf)
        return false;
    memcpy(lpte->ttptr, rec, len);
    lpte->ttptr += len;
    if (used + len >= sizeof lpte->ttbuf)
        ttflush(lpte);
    return true;
}

void putWord(unsigned char* p, PHATTR w)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(w >> (8 * i));
}

PHATTR getWord(const unsigned char* p)
{
    return static_cast<PHATTR>(p[0]) | static_cast<PHATTR>(p[1]) << 8 | static_cast<PHATTR>(p[2]) << 16 |
           static_cast<PHATTR>(p[3]) << 24;
}

unsigned char slotByte(int slot)
{
    return static_cast<unsigned char>(slot < 0 ? 255 : slot);
}

int byteSlot(unsigned char b)
{
    return b == 255 ? static_cast<int>(VID_NO_FONT) : static_cast<int>(b);
}

void outTab(LPTE lpte)
{
    if (jumping(lpte) && ttused(lpte) > 0) {
        ttappend(lpte, 9);
        lpte->xPOS = nextTab(lpte, lpte->xPOS);
        lpte->jumpsawcr = 1;
        return;
    }
    ttflush(lpte);
    lpte->xPOS = nextTab(lpte, lpte->xPOS);
    lpte->recalc = 1;
}

// A column record keeps a jump batch going across a move along the line.
bool recordColumn(LPTE lpte, int column)
{
    const unsigned char rec[kColumnMark] = {MARK, MARK_COLUMN, static_cast<unsigned char>(column)};
    if (!inJumpBatch(lpte) || !ttrecord(lpte, rec, sizeof rec))
        return false;
    lpte->xnwrap = 0;
    lpte->xPOS = column;
    return true;
}

void outBackspace(LPTE lpte)
{
    lpte->xnwrap = 0;
    if (lpte->xPOS > 0 && recordColumn(lpte, lpte->xPOS - 1))
        return;
    ttflush(lpte);
    if (lpte->xPOS > 0) {
        --lpte->xPOS;
        lpte->recalc = 1;
    }
}

void outLineFeed(LPTE lpte)
{
    lpte->xnwrap = 0;
    if (jumping(lpte) && lpte->jumplines < lpte->jumpscroll) {
        ++lpte->jumplines;
        ttappend(lpte, 10);
        return;
    }
    ttflush(lpte);
    vidNewLine(lpte);
}

void outReturn(LPTE lpte)
{
    lpte->xnwrap = 0;
    if (jumping(lpte) && ttused(lpte) > 0) {
        ttappend(lpte, 13);
        lpte->xPOS = 0;
        lpte->jumpsawcr = 1;
        return;
    }
    ttflush(lpte);
    lpte->xPOS = 0;
    lpte->recalc = 1;
}

// Draws bytes [from, to) of the run buffer as one run at `curloc`, unless
// the line has scrolled off the top during the batch.
void replayRun(LPTE lpte, const unsigned char* from, const unsigned char* to)
{
    if (to > from && lpte->yPOS >= 0)
        ttflush2(lpte, from, static_cast<int>(to - from));
}

// The drawing state a batch's records change while it is replayed.
struct DrawState {
    PHATTR physattr;
    uint32_t fColor, bColor;
    int32_t nCurFont, nCurBold;
    PGL_HFONT hCurFont;
};

DrawState currentState(LPTE lpte)
{
    return DrawState{lpte->physattr, lpte->fColor, lpte->bColor, lpte->nCurFont, lpte->nCurBold, lpte->hCurFont};
}

void setState(LPTE lpte, const DrawState& s)
{
    lpte->physattr = s.physattr;
    lpte->fColor = s.fColor;
    lpte->bColor = s.bColor;
    lpte->nCurFont = s.nCurFont;
    lpte->nCurBold = s.nCurBold;
    lpte->hCurFont = s.hCurFont;
}

void applyAttr(LPTE lpte, PHATTR w)
{
    lpte->physattr = w & CA_ATTRMASK;
    lpte->fColor = RGBMap[(w >> 24) & 15];
    lpte->bColor = RGBMap[(w >> 28) & 15];
}

void applyFont(LPTE lpte, int slot, int bold)
{
    lpte->nCurFont = slot;
    lpte->nCurBold = bold;
    if (slot < 0 || slot >= VID_FONT_SLOTS)
        lpte->hCurFont = nullptr;
    else
        lpte->hCurFont = vidSlotFont(lpte, slot, vidLineSize(vidLineAttrAt(lpte, lpte->yPOS)), bold);
}

// The state the batch's first run is drawn in: what the first attribute
// and font records changed from.
void applyInitialState(LPTE lpte, const unsigned char* p, const unsigned char* end)
{
    bool attr = false, font = false;
    while (p < end && !(attr && font)) {
        if (*p != MARK) {
            ++p;
            continue;
        }
        size_t len = p + 1 < end ? markLength(p[1]) : 0;
        if (!len || p + len > end)
            return;
        if (p[1] == MARK_ATTR && !attr) {
            applyAttr(lpte, getWord(p + 2));
            attr = true;
        } else if (p[1] == MARK_FONT && !font) {
            applyFont(lpte, byteSlot(p[2]), p[3]);
            font = true;
        }
        p += len;
    }
}

// Applies the record at p; the length used, 0 for a damaged record (the
// rest of the batch is then dropped).
size_t replayRecord(LPTE lpte, const unsigned char* p, const unsigned char* end)
{
    size_t len = p + 1 < end ? markLength(p[1]) : 0;
    if (!len || p + len > end)
        return 0;
    switch (p[1]) {
    case MARK_ATTR:
        applyAttr(lpte, getWord(p + 6));
        break;
    case MARK_FONT:
        applyFont(lpte, byteSlot(p[4]), p[5]);
        break;
    case MARK_COLUMN:
        lpte->xPOS = p[2] < lastColumn(lpte) ? p[2] : lastColumn(lpte);
        break;
    }
    return len;
}

// Replays a batch that holds line feeds, carriage returns or tabs: the
// display was first scrolled by all the line feeds at once, so the text
// starts that many lines higher and walks back down.
void ttflushJump(LPTE lpte, const unsigned char* buf, size_t used)
{
    int jumped = lpte->jumplines;
    lpte->jumplines = 0;
    lpte->jumpsawcr = 0;
    if (lpte->xChar < 1)
        lpte->xChar = 1;
    if (jumped > 0) {
        vidScrollUp(lpte, jumped);
        lpte->yPOS -= jumped;
        lpte->curloc.top = lpte->yPOS * lpte->yChar;
    }
    lpte->xPOS = lpte->curloc.left / lpte->xChar;
    const unsigned char* run = buf;
    const unsigned char* end = buf + used;
    const DrawState current = currentState(lpte);
    applyInitialState(lpte, buf, end);
    int last = lastColumn(lpte);
    for (const unsigned char* p = run; p < end; ++p) {
        if (*p != 9 && *p != 10 && *p != 13 && *p != MARK) {
            if (lpte->xPOS < last)
                ++lpte->xPOS;
            continue;
        }
        replayRun(lpte, run, p);
        run = p + 1;
        if (*p == 10) {
            ++lpte->yPOS;
        } else if (*p == 13) {
            lpte->xPOS = 0;
        } else if (*p == 9) {
            lpte->xPOS = nextTab(lpte, lpte->xPOS);
        } else {
            size_t len = replayRecord(lpte, p, end);
            if (!len) {
                run = end;
                break;
            }
            p += len - 1;
            run = p + 1;
        }
        lpte->curloc.left = lpte->xPOS * lpte->xChar;
        lpte->curloc.top = lpte->yPOS * lpte->yChar;
    }
    replayRun(lpte, run, end);
    setState(lpte, current);
}

COLORREF palette(int index)
{
    return RGBMap[index & 15];
}

} // namespace

bool vidBatchAttr(LPTE lpte, PHATTR from, PHATTR to)
{
    if (from == 0xFFFFFFFFu || !inJumpBatch(lpte))
        return false;
    unsigned char rec[kAttrMark] = {MARK, MARK_ATTR};
    putWord(rec + 2, from);
    putWord(rec + 6, to);
    return ttrecord(lpte, rec, sizeof rec);
}

bool vidBatchFont(LPTE lpte, int fromSlot, int fromBold, int toSlot, int toBold)
{
    if (!inJumpBatch(lpte))
        return false;
    const unsigned char rec[kFontMark] = {MARK, MARK_FONT, slotByte(fromSlot), static_cast<unsigned char>(fromBold ? 1 : 0),
                                          slotByte(toSlot), static_cast<unsigned char>(toBold ? 1 : 0)};
    return ttrecord(lpte, rec, sizeof rec);
}

void VidInit(LPTE lpte, PGL_HWND hwnd)
{
    if (!lpte)
        return;
    lpte->hwnd = hwnd;
    lpte->hDC = nullptr;
    if (hwnd)
        lpte->pgl = hwnd->pgl;
    lpte->fColor = palette(0);
    lpte->bColor = palette(7);
    if (lpte->hbr)
        PGL_DeleteObject(lpte->hbr);
    if (lpte->hpen)
        PGL_DeleteObject(lpte->hpen);
    lpte->hbr = PGL_CreateSolidBrush(lpte->bColor);
    lpte->hpen = PGL_CreatePen(0, 1, lpte->fColor);
    if (!lpte->keyq.q_buf)
        qinit(&lpte->keyq, TE_KEYQSIZE);
    if (lpte->offset.left == 0 && lpte->offset.right == 0 && lpte->offset.top == 0 && lpte->offset.bottom == 0)
        lpte->offset = PGL_RECT{2, 5, 2, 5};
    lpte->nCurLineAttr = 0;
    lpte->nLastLineAttr = -1;
    lpte->nCurFont = VID_NO_FONT;
    lpte->hCurFont = nullptr;
    lpte->lastattr = 0xFFFFFFFFu;
    lpte->physcolor = 0;
    lpte->physattr = 0;
    lpte->xCharOrg = 8;
    lpte->xChar = 8;
    lpte->yChar = 13;
    lpte->recalc = 1;
    lpte->tCaret = VID_CARET_UNDERLINE_BLINK;
    lpte->lCaret = VID_CARET_UNDERLINE_BLINK;
    lpte->vCaret = 1;
    lpte->bCaret = VID_BLINK_MS;
    lpte->cursoron = 0;
    lpte->jumpscroll = 10;
    lpte->jumplines = 0;
    lpte->jumpsawcr = 0;
    lpte->ttptr = lpte->ttbuf;
    for (int32_t& s : lpte->nSpacing)
        s = lpte->xChar;
    int w = 0, h = 0;
    vidTextArea(lpte, &w, &h);
    lpte->WndRect = PGL_RECT{0, 0, h, w};
    lpte->vdrect = lpte->WndRect;
    lpte->outflag = 1;
}

void VidOutChar(LPTE lpte, int code)
{
    if (!(code & 0xFFFF) || !lpte->outflag)
        return;
    int c = code & 0x7FF;
    switch (c) {
    case 7:
        ttflush(lpte);
        PGL_MessageBeep(0);
        return;
    case 8:
        outBackspace(lpte);
        return;
    case 9:
        outTab(lpte);
        return;
    case 10:
        outLineFeed(lpte);
        return;
    case 13:
        outReturn(lpte);
        return;
    case 127:
        return;
    case 32:
        c = TCS_SPACE;
        break;
    }
    // A wrap the display still owes is carried out before the font is
    // chosen, so the character is drawn in the font of the line it lands on.
    if (lpte->xnwrap) {
        lpte->xnwrap = 0;
        ttflush(lpte);
        lpte->xPOS = 0;
        vidNewLine(lpte);
    }
    int byte = vidSetInuseFont(lpte, c);
    ensureCurloc(lpte);
    ttappend(lpte, static_cast<unsigned char>(byte));
    if (++lpte->xPOS >= lpte->Cols) {
        lpte->xPOS = lastColumn(lpte);
        lpte->xnwrap = 1;
    }
}

bool vidRepeatChar(LPTE lpte)
{
    size_t used = ttused(lpte);
    if (!lpte->outflag || used == 0 || used + 1 >= sizeof lpte->ttbuf || lpte->xnwrap || lpte->xPOS + 1 >= lpte->Cols)
        return false;
    unsigned char last = lpte->ttptr[-1];
    if (last == MARK || last == 9 || last == 10 || last == 13)
        return false;
    *lpte->ttptr++ = last;
    ++lpte->xPOS;
    return true;
}

void VidBell(LPTE lpte)
{
    VidOutChar(lpte, 7);
}

void vbell(LPTE lpte)
{
    VidBell(lpte);
}

void VidPos(LPTE lpte, int line, int column)
{
    if (!lpte->outflag)
        return;
    line = teclamp(line, 0, vidScreenLines(lpte) - 1);
    column = teclamp(column, 0, lastColumn(lpte));
    // Text wrapping at the bottom line moves to the start of the same line
    // after each batched line feed: that is a carriage return, and the
    // batch (with its one scroll) goes on.
    if (line == lpte->yPOS && jumping(lpte) && ttused(lpte) > 0 &&
        vidLineAttrAt(lpte, line) == lpte->nLastLineAttr) {
        if (column == 0) {
            outReturn(lpte);
            return;
        }
        // Along the bottom line inside a jump batch: a record of the
        // column keeps the batch (and its single scroll) going.
        if (recordColumn(lpte, column))
            return;
    }
    ttflush(lpte);
    lpte->xnwrap = 0;
    lpte->yPOS = line;
    lpte->xPOS = column;
    VidLineAttr(lpte, vidLineAttrAt(lpte, lpte->yPOS));
    lpte->recalc = 1;
}

void vidNewLine(LPTE lpte)
{
    if (lpte->yPOS < lpte->vlines - 1) {
        lpte->yPOS = lpte->yPOS < 0 ? 0 : lpte->yPOS + 1;
        VidLineAttr(lpte, vidLineAttrAt(lpte, lpte->yPOS));
    } else {
        // On the status line (or beyond) a line feed scrolls the screen
        // lines above it, never the status line itself.
        if (lpte->yPOS != lpte->vlines - 1) {
            lpte->yPOS = lpte->vlines - 1 > 0 ? lpte->vlines - 1 : 0;
            VidLineAttr(lpte, vidLineAttrAt(lpte, lpte->yPOS));
        }
        vidScrollUp(lpte, 1);
    }
    lpte->curloc.left = lpte->xPOS * lpte->xChar;
    lpte->curloc.top = lpte->yPOS * lpte->yChar;
    lpte->recalc = 0;
}

void ttflush(LPTE lpte)
{
    size_t used = ttused(lpte);
    if (used == 0)
        return;
    // The buffer is emptied before anything is drawn: drawing (a scroll,
    // a font change) flushes again and must find nothing left to draw.
    unsigned char run[sizeof lpte->ttbuf];
    memcpy(run, lpte->ttbuf, used);
    lpte->ttptr = lpte->ttbuf;
    if (lpte->clipshown && !lpte->inpaint)
        vidClearSelection(lpte);
    cursoroff(lpte);
    if (lpte->jumplines > 0 || lpte->jumpsawcr)
        ttflushJump(lpte, run, used);
    else
        ttflush2(lpte, run, static_cast<int>(used));
    lpte->recalc = 1;
}

void vidsync(LPTE lpte)
{
    if (!lpte->outflag)
        return;
    ttflush(lpte);
    vidRealise(lpte);
    if (lpte->cursoron && !lpte->recalc && lpte->cursor.left == lpte->curloc.left &&
        lpte->cursor.top == lpte->curloc.top + lpte->yChar - 2)
        return;
    lpte->curloc.left = lpte->xPOS * lpte->xChar;
    lpte->curloc.top = lpte->yPOS * lpte->yChar;
    lpte->recalc = 0;
    int x = lpte->curloc.left + lpte->offset.left;
    int y = lpte->curloc.top + lpte->offset.top;
    if (lpte->yCaret == 2)
        y = (lpte->yPOS + 1) * lpte->yChar - 2 + lpte->offset.top;
    if (lpte->hwnd)
        PGL_SetCaretPosEx(lpte->hwnd, x, y);
    lpte->cursor = lpte->curloc;
    lpte->cursor.top = lpte->curloc.top + lpte->yChar - 2;
    lpte->cursor.right = lpte->curloc.left + lpte->xChar;
    lpte->cursor.bottom = lpte->curloc.top + lpte->yChar;
    if (!lpte->cursoron && lpte->vCaret && vidHasFocus(lpte))
        PGL_ShowCaret(lpte->hwnd);
    lpte->cursoron = 1;
}

void cursoroff(LPTE lpte)
{
    if (!lpte->cursoron)
        return;
    if (lpte->vCaret && vidHasFocus(lpte))
        PGL_HideCaret(lpte->hwnd);
    lpte->cursoron = 0;
}

void vidcurtype(LPTE lpte, int type, int)
{
    if (!lpte->outflag)
        return;
    cursoroff(lpte);
    if (type == -1 || type == VID_CARET_SHOW) {
        int t = lpte->vCaret ? lpte->tCaret : lpte->lCaret;
        if (t < VID_CARET_BLOCK_BLINK || t > VID_CARET_UNDERLINE)
            t = lpte->lCaret;
        if (t < VID_CARET_BLOCK_BLINK || t > VID_CARET_UNDERLINE)
            t = VID_CARET_UNDERLINE_BLINK;
        type = t;
    }
    if (type == VID_CARET_HIDDEN) {
        if (lpte->vCaret) {
            bool block = lpte->yCaret > 2;
            bool blinks = lpte->bCaret != VID_CARET_STEADY;
            lpte->lCaret = static_cast<uint16_t>((block ? 1 : 3) + (blinks ? 0 : 1));
        }
        lpte->tCaret = VID_CARET_HIDDEN;
        lpte->vCaret = 0;
        return;
    }
    if (type < VID_CARET_BLOCK_BLINK || type > VID_CARET_UNDERLINE)
        return;
    bool block = type <= VID_CARET_BLOCK;
    bool blinks = type == VID_CARET_BLOCK_BLINK || type == VID_CARET_UNDERLINE_BLINK;
    lpte->xCaret = static_cast<uint16_t>(teclamp(lpte->xChar, 1, 0xFFFF));
    lpte->yCaret = static_cast<uint16_t>(block ? teclamp(lpte->yChar, 1, 0xFFFF) : 2);
    lpte->bCaret = blinks ? VID_BLINK_MS : VID_CARET_STEADY;
    lpte->tCaret = lpte->lCaret = static_cast<uint16_t>(type);
    lpte->vCaret = 1;
    if (vidHasFocus(lpte)) {
        PGL_SetCaretBlinkTime(lpte->bCaret);
        PGL_CreateCaret(lpte->hwnd, nullptr, lpte->xCaret, lpte->yCaret);
    }
}

void VidSetAttr(LPTE lpte, PHATTR attr)
{
    if (!lpte->outflag || attr == lpte->lastattr)
        return;
    if (!vidBatchAttr(lpte, lpte->lastattr, attr))
        ttflush(lpte);
    PHATTR colour = attr & CA_COLOR;
    if (colour != lpte->physcolor || lpte->lastattr == 0xFFFFFFFFu) {
        PhysSetColor(lpte, attr);
        lpte->physcolor = colour;
    }
    lpte->physattr = attr & CA_ATTRMASK;
    lpte->lastattr = attr;
}

void PhysSetColor(LPTE lpte, PHATTR attr)
{
    lpte->fColor = palette(static_cast<int>(attr >> 24));
    lpte->bColor = palette(static_cast<int>(attr >> 28));
    if (lpte->hpen)
        PGL_DeleteObject(lpte->hpen);
    lpte->hpen = PGL_CreatePen(0, 1, lpte->fColor);
}

void vidset_physcolor(LPTE, int index, COLORREF colour)
{
    RGBMap[index & 15] = colour | 0xFF000000u;
}

// ---- Double-byte characters ---------------------------------------------------

namespace {

int32_t* dbcsFlag(LPTE lpte, int stream)
{
    return &lpte->DBCSFlag[static_cast<unsigned>(stream) % 8];
}

// A lead byte toggles the stream's flag: the next byte is its second half.
int dbcsToggle(LPTE lpte, int byte, int stream, int limit, bool leadOnly)
{
    int32_t* flag = dbcsFlag(lpte, stream);
    if ((byte & 0xFF) <= limit && (leadOnly || !*flag))
        return 0;
    *flag = !*flag;
    return 1;
}

} // namespace

int vidIsGB2312(LPTE lpte, int byte, int stream)
{
    return dbcsToggle(lpte, byte, stream, 160, true);
}

int vidIsBig5(LPTE lpte, int byte, int stream)
{
    return dbcsToggle(lpte, byte, stream, 160, false);
}

int vidIsSJIS(LPTE lpte, int byte, int stream)
{
    return dbcsToggle(lpte, byte, stream, 128, false);
}

int vidIsDBCS(LPTE lpte, int byte, int stream)
{
    switch (lpte->MBMode) {
    case 2:
        return vidIsGB2312(lpte, byte, stream);
    case 3:
        return vidIsBig5(lpte, byte, stream);
    case 4:
        return vidIsSJIS(lpte, byte, stream);
    }
    return 0;
}

void vidCancelDBCS(LPTE lpte, int stream)
{
    *dbcsFlag(lpte, stream) = 0;
}

void vidClearSelection(LPTE lpte)
{
    if (!lpte->clipshown)
        return;
    PGL_RECT r = lpte->cliprect;
    int h = r.bottom - r.top;
    if (h < lpte->yChar)
        h = lpte->yChar;
    vidScrollPending(lpte);
    if (PGL_HDC hdc = vidDC(lpte))
        PGL_PatBlt(hdc, r.left, r.top, r.right - r.left, h, 0);
    lpte->clipshown = 0;
    lpte->mousedn = 0;
    EmStartBlink(lpte);
}
