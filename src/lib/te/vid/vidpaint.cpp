// Painting the damage: the one place where the video layer draws.
//
// At the end of a batch the pixels a pending scroll still owes are moved
// once, the margins are painted when their colour changed, and every stale
// line is painted from its cells, leaving out the cells that still show
// what they show now: cells of one look (physical attribute and
// font) make one run, drawn with one background fill and glyphs from the
// font's cache. What a cell looks like depends only on the cell and the
// tables, so a line painted now, later or by a full repaint gives the same
// pixels.
#include <cstring>
#include <tuple>

#include "em.h"
#include "te/teout.h"
#include "vid.h"
#include "vidint.h"

namespace {

// How one cell value is drawn. A line holds few distinct cells (blanks
// above all), so the looks of one paint are kept by cell value: most cells
// cost one table probe.
struct Look {
    CHATTR cell;
    PHATTR phys;     // colour byte and drawing bits
    int16_t slot;    // font slot, VID_LINEDRAW_FONT for strokes
    uint8_t byte;    // byte drawn in that slot's font
    uint8_t valid;
};

constexpr int kLooks = 256;

// The display state the painter changes while it draws; put back after.
auto displayState(LPTE t)
{
    return std::tie(t->yPOS, t->xPOS, t->xChar, t->xnwrap, t->recalc, t->curloc, t->physattr, t->fColor, t->bColor,
                    t->nCurFont, t->nCurBold, t->nCurLineAttr, t->hCurFont);
}

// A copy of the values a tuple of references refers to.
template <typename... T>
std::tuple<T...> values(const std::tuple<T&...>& refs)
{
    return refs;
}

// FNV-1a over the things a cell's pixels depend on besides the cell: the
// geometry and surface, the colour tables' drawing bits (and their colours
// where cells take their colours from them), the palette, the character
// and font tables. When it changes the whole screen is painted again.
struct Fingerprint {
    uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 0x100000001b3ull;
    }
    template <typename T>
    void add(const T& v)
    {
        add(&v, sizeof v);
    }
};

uint64_t lookKey(LPTE t, const RasterSurface* s)
{
    Fingerprint f;
    f.add(s);
    f.add(s->pixels);
    f.add(s->width);
    f.add(s->height);
    f.add(t->offset);
    f.add(t->xCharOrg);
    f.add(t->yChar);
    f.add(t->vcols);
    f.add(t->teflags);
    for (int l = 0; l < 16; ++l) {
        f.add(t->inuseCAT[l].pattr);
        f.add(t->userCAT[l].pattr);
        // In colour mode the cells carry their own colours (those that carry
        // none are never taken as painted, below).
        if (!(t->teflags & TF_COLOR)) {
            f.add(t->inuseCAT[l].color);
            f.add(t->userCAT[l].color);
        }
    }
    f.add(RGBMap);
    f.add(t->_protrev);
    f.add(t->_revvideo);
    f.add(t->debug);
    f.add(t->fWinLookFeel);
    f.add(t->bLineDraw);
    f.add(t->bChiseled);
    f.add(t->MBMode);
    f.add(t->BlinkAttr);
    f.add(t->GetTCSChar);
    f.add(t->EmCPtoTCS);
    f.add(t->Alt1CPtoTCS);
    f.add(t->Alt2CPtoTCS);
    f.add(t->pVT100SG);
    f.add(t->pVT200DSG);
    f.add(t->pVT200DMN);
    f.add(t->nFonts);
    for (int i = 0; i < VID_FONT_SLOTS; ++i) {
        if (i >= t->nFonts && i != VID_FALLBACK_FONT)
            continue;
        const VIDFONT& v = t->vidFonts[i];
        f.add(v.vfTCSMap);
        f.add(v.vfWidth);
        f.add(v.vfHeight);
        f.add(v.vfFaceName, sizeof v.vfFaceName);
    }
    return f.h;
}

class Painter {
public:
    Painter(LPTE t, RasterSurface* s) : t_(t), s_(s)
    {
        dbcs_ = t->MBMode >= 2 && t->MBMode <= 4;
        colourMode_ = (t->teflags & TF_COLOR) != 0;
        cycle_ = t->_blmode && t->blinking ? t->cycle : 0;
        memset(looks_, 0, sizeof looks_);
        cols_ = t->vcols < t->_vcolmax ? t->vcols : t->_vcolmax;
        if (cols_ > TE_MAXCOLS)
            cols_ = TE_MAXCOLS;
        margin_ = marginColour();
    }

    COLORREF margin() const { return margin_; }

    // The margin strips of one line: left of the cells and right of them up
    // to the window edge.
    void lineMargins(int line)
    {
        int y = lineTop(line);
        fill(0, y, t_->offset.left, t_->yChar, margin_);
        int right = t_->offset.left + cellCount(line) * cellWidth(line);
        fill(right, y, s_->width - right, t_->yChar, margin_);
    }

    // Above the first line and below the last one.
    void outerMargins(int lines)
    {
        fill(0, 0, s_->width, t_->offset.top, margin_);
        int bottom = lineTop(lines);
        fill(0, bottom, s_->width, s_->height - bottom, margin_);
    }

    void line(int line);

    // The cell as it shows in the current blink phase.
    CHATTR shown(CHATTR cell) const
    {
        if ((cycle_ & 1) && (t_->inuseCAT[CA_CATINDEX(cell)].pattr & PA_BLINK) && !(cell & CA_EMBEDDED))
            return EmGetBlinkAttr(t_, cell, cycle_);
        return cell;
    }

private:
    int lineTop(int line) const { return t_->offset.top + line * t_->yChar; }

    int cellCount(int line) const
    {
        int n = cols_;
        if (LA_ISDOUBLE(static_cast<unsigned char>(vidLineAttrAt(t_, line))))
            n /= 2;
        return n > 0 ? n : 0;
    }

    int cellWidth(int line) const
    {
        int w = vidLineSize(vidLineAttrAt(t_, line)) != LA_NORMAL ? 2 * t_->xCharOrg : t_->xCharOrg;
        return w > 0 ? w : 1;
    }

    void fill(int x, int y, int w, int h, COLORREF c)
    {
        if (w <= 0 || h <= 0)
            return;
        PGL_RECT r{y, x, y + h, x + w};
        vidFillColour(t_, &r, c);
    }

    // The look of a cell as shown (blink applied), by the display rule: an
    // embedded field attribute is a blank in the default attribute.
    Look compute(CHATTR cell) const
    {
        CHATTR attr = (cell & CA_EMBEDDED) ? EmGetDefaultAttr(t_) : (cell & CA_ATTRMASK);
        Look look{};
        look.cell = cell;
        look.phys = EmPhysAttr(t_, attr);
        int slot = VID_FALLBACK_FONT;
        look.byte = static_cast<uint8_t>(vidGlyphFor(t_, EmCellToTCS(t_, cell), &slot));
        look.slot = static_cast<int16_t>(slot);
        look.valid = 1;
        return look;
    }

    const Look& lookup(CHATTR cell)
    {
        Look& e = looks_[(cell * 0x9E3779B1u) >> 24];
        if (!e.valid || e.cell != cell)
            e = compute(cell);
        return e;
    }

    // A double-byte pair is drawn as one character over its two cells, in
    // the first slot that shows double-byte characters; the pairing rule is
    // the one the output side uses, run from the start of the line.
    bool dbcsHalf(CHATTR cell, int32_t* lead) const
    {
        if (cell & (CA_INVISIBLE | CA_EMBEDDED | CA_TCS)) {
            *lead = 0;
            return false;
        }
        return vidDbcsStep(t_->MBMode, static_cast<int>(cell & 0xFF), lead) != 0;
    }

    void drawRun(int line, int col, const unsigned char* bytes, int count, PHATTR phys, int slot);

    LPTE t_;
    RasterSurface* s_;
    Look looks_[kLooks];
    COLORREF margin_ = 0;
    int cycle_ = 0;
    int cols_ = 0;
    bool dbcs_ = false;
    bool colourMode_ = false;

    COLORREF marginColour()
    {
        // What the screen looks like where it was last cleared: the
        // background of the bottom-right cell.
        CHATTR cell = EmGetDefaultAttr(t_) | 0x20;
        int line = t_->vlines - 1, col = cols_ - 1;
        if (line >= 0 && line < TE_MAXLINES && col >= 0 && t_->_vscreen[line])
            cell = t_->_vscreen[line][col];
        PHATTR p = compute(shown(cell)).phys;
        return RGBMap[((t_->_revvideo ? p >> 24 : p >> 28)) & 15];
    }
};

void Painter::drawRun(int line, int col, const unsigned char* bytes, int count, PHATTR phys, int slot)
{
    t_->physattr = phys & CA_ATTRMASK;
    t_->fColor = RGBMap[(phys >> 24) & 15];
    t_->bColor = RGBMap[(phys >> 28) & 15];
    int bold = (phys & PA_BOLD) ? 1 : 0;
    t_->nCurFont = slot;
    t_->nCurBold = bold;
    t_->hCurFont = slot == VID_LINEDRAW_FONT ? nullptr
                                             : vidSlotFont(t_, slot, vidLineSize(vidLineAttrAt(t_, line)), bold);
    t_->curloc.left = col * t_->xChar;
    t_->curloc.top = line * t_->yChar;
    ttflush2(t_, bytes, count);
}

void Painter::line(int line)
{
    const CHATTR* cells = line < TE_MAXLINES && t_->_vcolmax > 0 ? t_->_vscreen[line] : nullptr;
    int count = cellCount(line);
    int width = cellWidth(line);
    int lattr = vidLineAttrAt(t_, line);
    t_->yPOS = line;
    t_->nCurLineAttr = lattr;
    t_->xChar = width;
    lineMargins(line);
    CHATTR* painted = t_->vshadow ? t_->vshadow + static_cast<size_t>(line) * TE_MAXCOLS : nullptr;
    // Cells still showing what they show now are left alone (not in the
    // double-byte modes, where a cell's look depends on its neighbours).
    bool known = painted && t_->vshadowok[line] && t_->vshadowlattr[line] == lattr && !dbcs_;
    if (painted) {
        t_->vshadowok[line] = cells ? 1 : 0;
        t_->vshadowlattr[line] = static_cast<unsigned char>(lattr);
    }
    if (!cells) {
        fill(t_->offset.left, lineTop(line), count * width, t_->yChar, margin_);
        return;
    }
    // Writing the bottom-right cell would have scrolled a terminal with
    // automatic margins and no deferred wrap: that cell is never drawn.
    int drawn = count;
    if (t_->AM && !t_->XN && line == t_->vlines - 1 && count == t_->vcols)
        --drawn;
    unsigned char run[TE_MAXCOLS];
    int start = 0, n = 0;
    PHATTR phys = 0;
    int slot = 0;
    int32_t lead = 0;
    int dslot = dbcs_ ? vidUnicodeSlot(t_) : -1;
    for (int col = 0; col < drawn; ++col) {
        CHATTR cell = shown(cells[col]);
        if (painted) {
            if (known && painted[col] == cell && !(colourMode_ && (cell & CA_COLOR) == CA_NOCOLOR)) {
                if (n > 0)
                    drawRun(line, start, run, n, phys, slot);
                n = 0;
                continue;
            }
            painted[col] = cell;
        }
        Look look = lookup(cell);
        if (dbcs_ && dbcsHalf(cells[col], &lead)) {
            look.slot = static_cast<int16_t>(dslot >= 0 ? dslot : VID_FALLBACK_FONT);
            look.byte = dslot >= 0 ? static_cast<uint8_t>(cells[col] & 0xFF) : '?';
        }
        if (n > 0 && (look.phys != phys || look.slot != slot)) {
            drawRun(line, start, run, n, phys, slot);
            n = 0;
        }
        if (n == 0) {
            start = col;
            phys = look.phys;
            slot = look.slot;
        }
        run[n++] = look.byte;
    }
    if (n > 0)
        drawRun(line, start, run, n, phys, slot);
    if (drawn < count)
        fill(t_->offset.left + drawn * width, lineTop(line), (count - drawn) * width, t_->yChar, margin_);
}

// Moves the pixels a pending scroll owes, unless every line of the block is
// painted anyway. True when pixels moved.
bool movePending(LPTE t, RasterSurface* s)
{
    int n = t->vpendscroll < 0 ? -t->vpendscroll : t->vpendscroll;
    bool up = t->vpendscroll > 0;
    t->vpendscroll = 0;
    int lo = t->vpendtop, hi = t->vpendbot;
    if (lo < 0 || hi >= TE_MAXLINES || hi < lo || n <= 0 || n > hi - lo)
        return false;
    bool clean = false;
    for (int line = lo; line <= hi && !clean; ++line)
        clean = !t->vdirty[line];
    if (!clean)
        return false;
    int h = (hi - lo + 1 - n) * t->yChar;
    int from = t->offset.top + (up ? lo + n : lo) * t->yChar;
    int to = t->offset.top + (up ? lo : lo + n) * t->yChar;
    raster_blit(s, 0, to, 0, from, s->width, h, RASTER_ROP_COPY);
    // The record of what the lines show moves with their pixels.
    size_t rows = static_cast<size_t>(hi - lo + 1 - n);
    int src = up ? lo + n : lo, dst = up ? lo : lo + n;
    if (t->vshadow)
        memmove(t->vshadow + static_cast<size_t>(dst) * TE_MAXCOLS, t->vshadow + static_cast<size_t>(src) * TE_MAXCOLS,
                rows * TE_MAXCOLS * sizeof(CHATTR));
    memmove(t->vshadowok + dst, t->vshadowok + src, rows);
    memmove(t->vshadowlattr + dst, t->vshadowlattr + src, rows);
    return true;
}

} // namespace

void vidRealise(LPTE t)
{
    if (!t->outflag || !vidHasDamage(t))
        return;
    pgl_t* pgl = vidPgl(t);
    RasterSurface* s = pgl ? pgl->psd : nullptr;
    if (!s || !vidDC(t) || t->yChar < 1) {
        vidClearDamage(t);
        return;
    }
    // A window not on the screen yet is painted when it shows.
    if (!winisshown(pgl))
        return;
    // The first paint after the fonts changed fixes the cell size.
    if (t->nCurFont == VID_NO_FONT)
        vidDetermineFont(t, 0);
    // A selection is shown inverted over the pixels it covers: it goes
    // before they move or change.
    if (t->clipshown && !t->inpaint)
        vidClearSelection(t);
    cursoroff(t);
    const auto saved = values(displayState(t));
    raster_set_clip(s, nullptr);
    int lines = vidScreenLines(t);
    if (!t->vshadow)
        t->vshadow = static_cast<CHATTR*>(EmAlloc(sizeof(CHATTR) * TE_MAXLINES * TE_MAXCOLS));
    uint64_t key = lookKey(t, s);
    if (key != t->vshadowkey) {
        vidMarkAllPixels(t);
        t->vshadowkey = key;
    }
    int first = lines, last = -1;
    if (t->vpendscroll != 0 && movePending(t, s)) {
        first = t->vpendtop;
        last = t->vpendbot;
    }
    Painter painter(t, s);
    // Every line paints its own margins; margins of another colour repaint
    // every line, cells included (the bottom-right cell of a terminal that
    // never draws it shows the margin colour).
    if (painter.margin() != t->vmargincolour) {
        memset(t->vshadowok, 0, sizeof t->vshadowok);
        vidMarkLines(t, 0, lines - 1);
        t->vmargins = 1;
    }
    bool margins = t->vmargins;
    for (int line = 0; line < lines; ++line) {
        if (t->vdirty[line]) {
            painter.line(line);
            first = line < first ? line : first;
            last = line > last ? line : last;
        }
    }
    if (margins) {
        painter.outerMargins(lines);
        t->vmargincolour = painter.margin();
    }
    displayState(t) = saved;
    vidClearDamage(t);
    if (margins) {
        winsetrepaint(pgl, nullptr);
    } else if (last >= first) {
        PGL_RECT r{t->offset.top + first * t->yChar, 0, t->offset.top + (last + 1) * t->yChar, s->width};
        winsetrepaint(pgl, &r);
    }
}
