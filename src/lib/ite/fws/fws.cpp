// The framework record: creation, the cell store and its scroll-back rows,
// the logical size, clearing, drawing on and off, and the device context
// that nested drawing operations share.
#include <cstdlib>
#include <cstring>

#include "fwsint.h"

namespace {

constexpr int kDefaultPoints = 10;  // the first font, before automatic sizing
constexpr int kDpi = 96;
// Row numbers stay below the pixel conversions' sentinels.
constexpr int kMaxRows = FWS_AFTER - 1;

// One store of `rows` rows: characters, attribute bytes and run lists, all
// three or none. Blocks come from ordinary allocation and are freed as they
// are; nothing is kept in front of them.
struct Store {
    uint16_t* chars = nullptr;
    unsigned char* attrs = nullptr;
    LineAttrPtrs* runs = nullptr;
};

// fws_cell(rows, 0) is the index just past the last row, so it counts the cells of all rows. The
// run heads come from calloc, so each row starts without ranges. On any failure all three blocks
// are freed and the Store is left empty.
bool allocStore(int rows, Store* s)
{
    size_t cells = fws_cell(rows, 0);
    s->chars = static_cast<uint16_t*>(malloc(cells * sizeof(uint16_t)));
    s->attrs = static_cast<unsigned char*>(malloc(cells));
    s->runs = static_cast<LineAttrPtrs*>(calloc(static_cast<size_t>(rows), sizeof(LineAttrPtrs)));
    if (s->chars && s->attrs && s->runs)
        return true;
    free(s->chars);
    free(s->attrs);
    free(s->runs);
    *s = Store{};
    return false;
}

// Characters are 16-bit, so they are set one at a time, while the one-byte attributes take a
// single memset.
void blankRows(uint16_t* chars, unsigned char* attrs, int first, int count, unsigned char attr)
{
    if (count <= 0)
        return;
    for (size_t i = fws_cell(first, 0), end = fws_cell(first + count, 0); i < end; ++i)
        chars[i] = ' ';
    memset(attrs + fws_cell(first, 0), attr, fws_cell(count, 0));
}

void freeRuns(EXTATTRIBUTE* r)
{
    while (r) {
        EXTATTRIBUTE* next = r->next;
        free(r);
        r = next;
    }
}

// Logical size and the values derived from it.
void setLogicalSize(fws_s* f, int cols, int rows)
{
    // scrbuffer and charsize must be set beforehand. sblines is what the store holds beyond the
    // screen: 124 stored rows with 24 shown gives 100. fws_computemaxwdw divides by charsize.
    f->wndsize = PGL_POINT{cols, rows};
    f->lscreen = PGL_POINT{cols - 1, rows - 1};
    f->sblines = f->scrbuffer.y - rows;
    f->lscroll = PGL_RECT{f->lscreen.y, 0, 0, f->lscreen.x};
    f->vport = cols;
    f->caret.x = std::clamp(f->caret.x, 0, f->lscreen.x);
    f->caret.y = std::clamp(f->caret.y, 0, f->lscreen.y);
    fws_computemaxwdw(f);
}

} // namespace

void fws_computemaxwdw(fws_s* f)
{
    // The most cells a window can show on a screen of the system's size.
    int cx = std::max(1, f->charsize.x), cy = std::max(1, f->charsize.y);
    // Example: a metric of 1920 with 8-pixel cells gives 1920 / 8 - 1 = 239, which is then capped
    // at lscreen.x, 79 on an 80-column screen.
    f->maxwdw.x = std::min(f->lscreen.x, PGL_GetSystemMetrics(0) / cx - 1);
    f->maxwdw.y = std::min(f->lscreen.y, PGL_GetSystemMetrics(1) / cy - 1);
    f->maxwdw.x = std::max(f->maxwdw.x, 0);
    f->maxwdw.y = std::max(f->maxwdw.y, 0);
}

fws_s* newstdio(PGL_HWND hwnd, int cols, int rows, int sblines)
{
    // Rows plus scroll-back stay within kMaxRows; for example, 24 rows leave at most kMaxRows - 24
    // scroll-back rows.
    cols = std::clamp(cols, 1, FWS_STRIDE);
    rows = std::clamp(rows, 1, kMaxRows);
    sblines = std::clamp(sblines, 0, kMaxRows - rows);
    // calloc zeroes every field, so bInited is 0 for InitStdio and defattr is 0 when the store is
    // blanked.
    fws_s* f = static_cast<fws_s*>(calloc(1, sizeof(fws_s)));
    if (!f)
        return nullptr;
    Store s;
    if (!allocStore(rows + sblines, &s)) {
        free(f);
        return nullptr;
    }
    f->hwnd = hwnd;
    f->screenchars = s.chars;
    f->screenattrs = s.attrs;
    f->screen_extattrs = s.runs;
    // The store geometry must be in place before setLogicalSize, which derives sblines from
    // scrbuffer.y.
    f->scrbuffer = PGL_POINT{FWS_STRIDE, rows + sblines};
    f->totrgn = PGL_POINT{FWS_STRIDE - 1, rows + sblines - 1};
    blankRows(f->screenchars, f->screenattrs, 0, f->scrbuffer.y, f->defattr);
    f->charsize = PGL_POINT{8, 16};
    setLogicalSize(f, cols, rows);
    return f;
}

int InitStdio(fws_s* f)
{
    // Bit 0 of bInited marks an initialised record, so a second call returns 0 and changes
    // nothing.
    if (!f || (f->bInited & 1))
        return 0;
    f->do_interpret = 1;
    f->havefocus = 1;
    f->ucshow = 1;
    f->sys_fgc = 0xFFFFFFu;
    f->sys_bgc = 0;
    f->sys_wc = 0;
    f->sys_wpc = 0;
    f->sys_wpattern = 103;
    f->color_mode = 1;
    do_newcolor(f);
    PGL_LOGFONT lf;
    // 10 * 96 / 72 is 13 after integer division.
    getlft(&lf, "lucon", kDefaultPoints * kDpi / 72, 0);
    f->pointsize = kDefaultPoints;
    // The value 3 sets both the initialised bit and the drawing-enabled bit before the first font
    // is built.
    f->bInited = 3;
    f->caret = PGL_POINT{0, 0};
    fws_newfontIndirectBasic(f, &lf, 0, 0);
    return 1;
}

fws_s* StdInit(PGL_HWND hwnd)
{
    fws_s* f = newstdio(hwnd, 80, 24, 0);
    if (!f)
        return nullptr;
    InitStdio(f);
    sizewnd(f);
    return f;
}

void freestdio(fws_s* f)
{
    if (!f)
        return;
    // The selection and the caret are removed while the window is still bound. The run lists are
    // freed before the array that holds their heads.
    fws_clearselection(f);
    if (f->showing && f->hwnd)
        PGL_HideCaret(f->hwnd);
    fws_freeallruns(f);
    free_fontlist(f);
    free(f->screenchars);
    free(f->screenattrs);
    free(f->screen_extattrs);
    free(f);
}

// ---- Device context ---------------------------------------------------------------------

PGL_HDC setuphdc(fws_s* f)
{
    // With nested holds, only the first call gets the context and selects the font and colours;
    // later calls only count. For example, two holds followed by two releases move the count 0, 1,
    // then 0, and the second release frees the context.
    if (f->hDCStdio || !f->hwnd) {
        ++f->setuphdc_count;
        return f->hDCStdio;
    }
    f->hDCStdio = PGL_GetDC(f->hwnd);
    PGL_SetBkMode(f->hDCStdio, 2);
    if (PGL_HFONT font = f->current_font ? f->current_font : fws_regularfont(f))
        PGL_SelectObject(f->hDCStdio, font);
    PGL_SetTextColor(f->hDCStdio, f->current_fgc);
    PGL_SetBkColor(f->hDCStdio, f->current_bgc);
    return f->hDCStdio;
}

void releasehdc(fws_s* f)
{
    if (f->setuphdc_count > 0) {
        --f->setuphdc_count;
        return;
    }
    if (f->hDCStdio)
        PGL_ReleaseDC(f->hwnd, f->hDCStdio);
    f->hDCStdio = nullptr;
}

void fws_prime(fws_s* f) { setuphdc(f); }
void fws_release(fws_s* f) { releasehdc(f); }

// ---- Drawing on and off, size, store ------------------------------------------------------

int fws_setredraw(fws_s* f, int on)
{
    // Bit 1 of bInited is set before update_screen_now and cleared only after caret_hide. An
    // unchanged state returns at once, without repainting.
    int was = (f->bInited & 2) ? 1 : 0;
    if ((on != 0) == (was != 0))
        return was;
    if (on) {
        f->bInited |= 2;
        update_screen_now(f);
        caret_show(f);
    } else {
        caret_hide(f);
        f->bInited &= ~2;
    }
    return was;
}

int fws_scrsize(fws_s* f, int cols, int rows)
{
    cols = std::clamp(cols, 1, FWS_STRIDE);
    // Rows are capped at the store size, so a smaller screen just turns rows into scroll-back
    // without reallocating: 124 stored rows shown as 30 leave 94.
    rows = std::clamp(rows, 1, f->scrbuffer.y);
    caret_hide(f);
    setLogicalSize(f, cols, rows);
    // The font is refitted to the new column count, and the low byte of the run attribute is
    // passed as the attribute.
    if (f->auto_scale)
        change_to_newfont(f, &f->lft, static_cast<int>(f->fws_extattr.ext_attr & 0xFF), 0, 1, f->sizeTable, cols,
                          f->enum_func, f->OnSizeCompleteProc);
    sizewnd(f);
    caret_show(f);
    return 1;
}

int fws_set_scrollbacklines(fws_s* f, int rows)
{
    rows = std::clamp(rows, 0, kMaxRows - f->wndsize.y);
    int total = f->wndsize.y + rows;
    // When the total is unchanged, only the count is updated and the store is kept.
    if (total == f->scrbuffer.y) {
        f->sblines = rows;
        return 1;
    }
    Store s;
    // On failure the old store is left as it was.
    if (!allocStore(total, &s))
        return 0;
    // Rows count upward from the bottom of the screen: the bottom rows are
    // the ones kept, the topmost scroll-back rows the ones dropped.
    int keep = std::min(total, f->scrbuffer.y);
    // Example: 24 screen rows with 100 scroll-back cut to 50 gives a total of 74; rows 0 to 73 are
    // copied and the ranges of rows 74 to 123 are freed. The run lists of kept rows move by
    // pointer, so freeing the old array leaves them intact.
    memcpy(s.chars, f->screenchars, fws_cell(keep, 0) * sizeof(uint16_t));
    memcpy(s.attrs, f->screenattrs, fws_cell(keep, 0));
    memcpy(s.runs, f->screen_extattrs, static_cast<size_t>(keep) * sizeof(LineAttrPtrs));
    for (int r = keep; r < f->scrbuffer.y; ++r)
        freeRuns(f->screen_extattrs[r].head);
    blankRows(s.chars, s.attrs, keep, total - keep, f->defattr);
    free(f->screenchars);
    free(f->screenattrs);
    free(f->screen_extattrs);
    f->screenchars = s.chars;
    f->screenattrs = s.attrs;
    f->screen_extattrs = s.runs;
    f->scrbuffer.y = total;
    f->totrgn.y = total - 1;
    f->sblines = rows;
    return 1;
}

void fws_clearscreen(fws_s* f)
{
    caret_hide(f);
    fws_clearselection(f);
    // Only the logical screen rows are cleared; scroll-back rows keep their cells and ranges.
    blankRows(f->screenchars, f->screenattrs, 0, f->wndsize.y, f->defattr);
    for (int r = 0; r < f->wndsize.y; ++r)
        free_rowruns(f, r);
    f->needtowrap = 0;
    update_screen_now(f);
    caret_show(f);
}

int fws_getx(const fws_s* f) { return f->caret.x; }
int fws_gety(const fws_s* f) { return f->caret.y; }

void fws_setstatuspainter(fws_s* f, FwsStatusPainter paint, void* ctx)
{
    f->statuspaint = paint;
    f->statusctx = ctx;
}

const uint16_t* fws_cellchar(const fws_s* f, int row, int col)
{
    // The column is checked against the stride, not the logical width, so cells to the right of
    // the screen but inside the row can still be read.
    if (!fws_rowinstore(f, row) || col < 0 || col >= FWS_STRIDE)
        return nullptr;
    return f->screenchars + fws_cell(row, col);
}

const unsigned char* fws_cellattr(const fws_s* f, int row, int col)
{
    if (!fws_rowinstore(f, row) || col < 0 || col >= FWS_STRIDE)
        return nullptr;
    return f->screenattrs + fws_cell(row, col);
}
