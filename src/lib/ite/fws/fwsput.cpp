// Writing text at the caret: runs of printable characters stored into the
// cell store and painted, the line-end characters, deferred wrapping, and
// scrolling at the edge of the scrolling region.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fwsint.h"

namespace {

constexpr uint16_t kBel = 0x07, kBs = 0x08, kTab = 0x09, kLf = 0x0A, kCr = 0x0D;

bool isControl(uint16_t c) { return c == kBel || c == kBs || c == kTab || c == kLf || c == kCr; }

// The caret one row down, scrolling at the bottom of the region.
void rowDown(fws_s* f)
{
    if (f->caret.y == f->lscroll.bottom)
        scrollcheck(f, 1);
    else if (f->caret.y > 0)
        --f->caret.y;
}

struct Writer {
    Writer(fws_s* fws, int upd) : f(fws), update(upd) {}
    fws_s* f;
    int update;
    int lines = 0;
    std::vector<uint16_t> run;
    int runcol = 0;

    void flush()
    {
        if (run.empty())
            return;
        update_line(f, f->caret.y, runcol, run.data(), static_cast<int>(run.size()), update);
        run.clear();
    }

    void lineEnd()
    {
        flush();
        f->needtowrap = 0;
        rowDown(f);
        ++lines;
    }

    void printable(uint16_t c)
    {
        if (f->needtowrap) {
            // Wrapping waits for the character after the last column, so
            // text that ends exactly there leaves the caret on its row.
            flush();
            f->needtowrap = 0;
            if (f->wrapline) {
                f->caret.x = 0;
                rowDown(f);
                ++lines;
            }
        }
        if (run.empty())
            runcol = f->caret.x;
        run.push_back(c);
        if (runcol + static_cast<int>(run.size()) > f->lscreen.x)
            flush();  // reached the last column: the wrap is now pending
    }

    void control(uint16_t c)
    {
        switch (c) {
        case kLf:
            lineEnd();
            break;
        case kCr:
            flush();
            f->caret.x = 0;
            f->needtowrap = 0;
            break;
        case kBel:
            flush();
            PGL_MessageBeep(0);
            break;
        case kBs:
            flush();
            f->needtowrap = 0;
            if (f->caret.x > 0)
                --f->caret.x;
            break;
        case kTab: {
            int col = f->needtowrap ? f->lscreen.x + 1 : (run.empty() ? f->caret.x : runcol + static_cast<int>(run.size()));
            int to = std::min((col / 8 + 1) * 8, f->lscreen.x + 1);
            for (int i = col; i < to; ++i)
                printable(' ');
            break;
        }
        }
    }
};

} // namespace

void update_line(fws_s* f, int row, int col, const uint16_t* text, int n, int update)
{
    if (!fws_rowinstore(f, row) || col < 0 || n <= 0 || col > f->lscreen.x)
        return;
    n = std::min(n, f->lscreen.x + 1 - col);
    size_t at = fws_cell(row, col);
    memcpy(f->screenchars + at, text, static_cast<size_t>(n) * sizeof(uint16_t));
    unsigned char attr = f->fwsattr & FWS_ATTRMASK;
    for (int i = 0; i < n; ++i)
        f->screenattrs[at + i] = static_cast<unsigned char>(attr | (f->screenattrs[at + i] & FWS_RUNSTART));
    if (!(update & 2))
        lineout(f, row, col, n, 0, 1);
    int end = col + n;
    if (end > f->lscreen.x) {
        f->caret.x = f->lscreen.x;
        f->needtowrap = 1;
    } else {
        f->caret.x = end;
    }
}

int putStdio(fws_s* f, int len, const uint16_t* text, int update)
{
    if (!f || !text || len <= 0)
        return 1;
    fws_clearselection(f);
    clearHil(f);
    caret_hide(f);
    if (f->caret_was_moved) {
        f->needtowrap = 0;
        f->caret_was_moved = 0;
    }
    Writer w(f, update);
    w.run.reserve(static_cast<size_t>(std::min(len, FWS_STRIDE)));
    for (int i = 0; i < len; ++i) {
        if (isControl(text[i]))
            w.control(text[i]);
        else
            w.printable(text[i]);
    }
    w.flush();
    caretset(f, f->caret.x, f->caret.y, update & 1);
    caret_show(f);
    return 1 + w.lines;
}

int fws_putws(fws_s* f, const uint16_t* text, int len, int update) { return putStdio(f, len, text, update); }

int fws_puts(fws_s* f, const char* text, int len, int update)
{
    if (!text || len <= 0)
        return 1;
    std::vector<uint16_t> wide(static_cast<size_t>(len));
    for (int i = 0; i < len; ++i)
        wide[static_cast<size_t>(i)] = static_cast<unsigned char>(text[i]);
    return putStdio(f, len, wide.data(), update);
}

int fws_setwrapline(fws_s* f, int on)
{
    int was = f->wrapline;
    f->wrapline = on ? 1 : 0;
    return was;
}

// Moves the rows of the scrolling region one row up (direction > 0, a
// line feed at its bottom) or down (direction < 0), characters, attribute
// bytes and colour ranges together; the row that comes free is blank.
void scrollcheck(fws_s* f, int direction)
{
    int top = f->lscroll.top, bottom = f->lscroll.bottom;
    // A whole-screen region with scroll-back rows pushes its top row into
    // the scroll-back: the whole buffer moves and its topmost row is dropped.
    if (direction > 0 && top == f->lscreen.y && bottom == 0 && f->sblines > 0)
        top = f->totrgn.y;
    if (top <= bottom) {
        free_rowruns(f, bottom);
        memset(f->screenattrs + fws_cell(bottom, 0), f->defattr, FWS_STRIDE);
        for (int c = 0; c < FWS_STRIDE; ++c)
            f->screenchars[fws_cell(bottom, c)] = ' ';
        update_screen_now(f);
        return;
    }
    int drop = direction > 0 ? top : bottom;
    int fresh = direction > 0 ? bottom : top;
    free_rowruns(f, drop);
    int step = direction > 0 ? -1 : 1;
    for (int r = drop; r != fresh; r += step) {
        int from = r + step;
        memcpy(f->screenchars + fws_cell(r, 0), f->screenchars + fws_cell(from, 0), FWS_STRIDE * sizeof(uint16_t));
        memcpy(f->screenattrs + fws_cell(r, 0), f->screenattrs + fws_cell(from, 0), FWS_STRIDE);
        f->screen_extattrs[r] = f->screen_extattrs[from];
    }
    f->screen_extattrs[fresh] = LineAttrPtrs{nullptr, nullptr};
    memset(f->screenattrs + fws_cell(fresh, 0), f->defattr, FWS_STRIDE);
    for (int c = 0; c < FWS_STRIDE; ++c)
        f->screenchars[fws_cell(fresh, c)] = ' ';
    update_screen_now(f);
}
