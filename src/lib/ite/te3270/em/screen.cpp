// The 3270 screen over the display framework: the output layer, field and
// character colouring, full and incremental repaint, the caret and the
// status line.
#include "screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "cp3270.h"
#include "trace.h"

namespace {

// Turns the terminal record's presentation space into cells of the display framework and keeps
// that picture, the caret and the status line up to date. TE3270ScreenCell gives each cell its
// character and look, layering the field attribute (DoFieldAttribute), the field's extended word
// and the character's own word (DoCharAttribute). FastScreen takes the change range the record
// keeps in Lowest and Highest and paints it through paintPositions. paintPositions groups equal
// looks into runs, colours each run with ColorFieldRange and writes it through the buffered output
// layer (move, addch, refresh); FastScreen then empties the range and moves the caret. Redraw
// suspension nests through the m_redraw count, and the status painter records what it drew so that
// statusChanged can skip a repaint when nothing shown has changed.
constexpr unsigned kTraceScreen = 0x8000;

// Framework rows count from the bottom: on 24 lines, 3270 row 0 is framework row 23 and row 23 is
// framework row 0.
int frameworkRow(const te3270* t, int row) { return t->NumberLines - row - 1; }

// The display bits are compared as one masked value, so each helper matches exactly one display
// setting.
bool intensified(unsigned char attr) { return (attr & FA_DISPLAY_MASK) == FA_INTENSIFIED; }
bool nondisplay(unsigned char attr) { return (attr & FA_DISPLAY_MASK) == FA_NONDISPLAY; }

// The colour and highlight codes sit in separate bit ranges of the extended attribute word; the
// background needs no shift because its mask starts at bit 0.
int fgCode(uint32_t word) { return static_cast<int>((word & HA_FG_MASK) >> HA_FG_SHIFT); }
int bgCode(uint32_t word) { return static_cast<int>(word & HA_BG_MASK); }
int hlCode(uint32_t word) { return static_cast<int>((word & HA_HL_MASK) >> HA_HL_SHIFT); }
// Both codes mean "no colour of its own": callers then keep the field's colour or the screen
// default.
bool defaultColour(int code) { return code == CC_NONE || code == CC_DEFAULT; }

// An explicit background shows in the colour it names (the foreground
// colour of that class: the background entries are the screen's); the
// default class keeps the screen background.
COLORREF backgroundOf(const te3270* t, int code)
{
    TNFIELD c = GetAttributeColor(code);
    return c == TNF_DEFAULT ? t->bgcolor[TNF_DEFAULT] : t->fgcolor[c];
}

// The Usable Area query reply tells the host the cell size of the window.
void noteCellSize(te3270screen* s)
{
    // Called after creation, after a window resize and after a partition change, each of which can
    // change the framework's character size.
    s->t->cellWidth = s->fws->charsize.x;
    s->t->cellHeight = s->fws->charsize.y;
}

bool statusChanged(const te3270screen* s)
{
    // True before the first status paint, when the cursor has moved from the position shown, or
    // when the message differs from the copy in shownStatus; paintStatus sets all three, so a
    // status repaint follows only a visible change.
    return !s->statusShown || s->shownCursor != s->t->CursorAddress ||
           std::strcmp(s->shownStatus, s->t->status_msg) != 0;
}

void paintStatusIfChanged(te3270screen* s)
{
    // _paintStatus asks the framework to paint its status area, which calls back into paintStatus.
    if (statusChanged(s))
        _paintStatus(s);
}

// A character of the host code page as the framework takes it: controls
// would act on the caret, so they show as blanks.
uint16_t printableOf(uint32_t u)
{
    // Framework cells hold 16 bits, so code points beyond 0xFFFF blank out too. C0 controls, DEL,
    // the C1 range and the no-break space also become blanks; 0x41 passes through unchanged.
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xA0 || u > 0xFFFF)
        return ' ';
    return static_cast<uint16_t>(u);
}

void appendUtf8(std::string* s, uint32_t u)
{
    // One code point as one to three UTF-8 bytes; there is no four-byte form. Example: 0x20AC
    // gives 0xE2 (0xE0 | 2), 0x82 (0x80 | 0x02) and 0xAC (0x80 | 0x2C).
    if (u < 0x80) {
        *s += static_cast<char>(u);
    } else if (u < 0x800) {
        *s += static_cast<char>(0xC0 | (u >> 6));
        *s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *s += static_cast<char>(0xE0 | (u >> 12));
        *s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *s += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Writes positions from..to as one run: each run of equal looks is
// coloured first and then written, so every cell is painted once, in its
// final colours.
void paintPositions(te3270screen* s, int from, int to)
{
    te3270* t = s->t;
    int cols = t->NumberColumns;
    // `from` may lie inside a field whose attribute position comes earlier, so the field is looked
    // up rather than taken from `from`. On an unformatted screen the field class is the default
    // and its start is `from` itself.
    TnField field = FieldOf(t, from);
    StartField(s, field.fa < 0 ? TNF_DEFAULT : field.word ? TNF_EXTENDED : FieldClass(field.attr),
               field.fa < 0 ? from : field.fa);
    // Highlight follows the intensified bit of whichever field is being painted and is updated at
    // every attribute position below.
    s->Highlight = field.fa >= 0 && intensified(field.attr);
    move(s, from / cols, from % cols);
    // runEnd starts at -1 so that the first position always opens a run.
    int runEnd = -1;
    TnLook runLook{};
    // Works out the look of q in the current field without writing anything; it is used to find
    // how far the current run reaches.
    auto sameLook = [&](int q) {
        TnLook next;
        TE3270ScreenCell(s, field, q, &next);
        return next == runLook;
    };
    for (int p = from; p <= to; ++p) {
        if (IsFA(t, p)) {
            // An attribute position opens a new field; StartField closes the previous one first,
            // dropping its bold.
            field = TnField{p, t->Host[p], t->HostAttrs[p]};
            StartField(s, field.word ? TNF_EXTENDED : FieldClass(field.attr), p);
            s->Highlight = intensified(field.attr);
        }
        TnLook look;
        uint16_t c = TE3270ScreenCell(s, field, p, &look);
        // A new run flushes the characters of the previous run while their attributes still apply.
        // The run then extends while the look stays the same, stopping at `to` or before the next
        // attribute position, because looks past that point belong to another field. Its colours
        // and attributes are set before any of its characters are written, so each cell is painted
        // once.
        if (p > runEnd || !(look == runLook)) {
            refresh(s);
            runLook = look;
            runEnd = p;
            while (runEnd < to && !IsFA(t, runEnd + 1) && sameLook(runEnd + 1))
                ++runEnd;
            ColorFieldRange(s, p, runEnd, look.fg, look.bg);
            SetFWSAttrs(s, look.attr);
        }
        addch(s, c, 0);
        // At the last column of a row, with more to paint, the caret moves to column 0 of the next
        // 3270 row (one framework row lower). Example with 80 columns: p = 79 moves the caret to
        // row 1, column 0.
        if (p % cols == cols - 1 && p < to) {
            refresh(s);
            move(s, p / cols + 1, 0);
        }
    }
    // Flushes the last run and closes the field, which drops any bold left set.
    refresh(s);
    EndField(s, to);
}

} // namespace

// ---- Cells ---------------------------------------------------------------------------------------

TnField FieldOf(const te3270* t, int p)
{
    int fa = FieldStart(t, p);
    // An unformatted screen has no attribute position; the field then reads as -1 with a zero
    // attribute byte and word.
    if (fa < 0)
        return TnField{-1, 0, 0};
    return TnField{fa, t->Host[fa], t->HostAttrs[fa]};
}

unsigned char SetFieldAttr(int code)
{
    // Blink has no framework attribute of its own and shows as italic; the default code and any
    // other code map to no highlight.
    switch (code) {
    case HL_REVERSE: return FWS_REVERSE;
    case HL_UNDERSCORE: return FWS_UNDERLINE;
    case HL_BLINK: return FWS_ITALIC;
    default: return 0;
    }
}

TnLook DoExtendedAttributes(const te3270screen* s, uint32_t word, bool bright)
{
    const te3270* t = s->t;
    int fg = fgCode(word), bg = bgCode(word);
    // The foreground always comes from the class GetAttributeColor picks. A default background
    // keeps the screen's background, and any other background goes through backgroundOf.
    TnLook look{t->fgcolor[GetAttributeColor(fg)], defaultColour(bg) ? t->bgcolor[TNF_DEFAULT] : backgroundOf(t, bg),
                SetFieldAttr(hlCode(word))};
    if (bright)
        look.attr |= FWS_BOLD;
    return look;
}

TnLook DoFieldAttribute(const te3270screen* s, const TnField& field)
{
    const te3270* t = s->t;
    // An unformatted screen is one field in the default colours.
    if (field.fa < 0)
        return TnLook{t->fgcolor[TNF_DEFAULT], t->bgcolor[TNF_DEFAULT], 0};
    // A field with an extended word takes all its looks from that word, and the attribute byte
    // contributes only intensity.
    if (field.word)
        return DoExtendedAttributes(s, field.word, intensified(field.attr));
    TNFIELD c = FieldClass(field.attr);
    // Plain field: both colours are the class's own table entries, and intensified adds bold.
    return TnLook{t->fgcolor[c], t->bgcolor[c], static_cast<unsigned char>(intensified(field.attr) ? FWS_BOLD : 0)};
}

TnLook DoCharAttribute(const te3270screen* s, uint32_t charword, const TnLook& field, uint32_t fieldword)
{
    const te3270* t = s->t;
    TnLook look = field;
    // A character colour of 0 or "default" leaves the field's colour.
    int fg = fgCode(charword), bg = bgCode(charword);
    if (!defaultColour(fg))
        look.fg = t->fgcolor[GetAttributeColor(fg)];
    if (!defaultColour(bg))
        look.bg = backgroundOf(t, bg);
    // The character's highlight replaces the field's highlight instead of adding to it, while the
    // field's bold is kept either way. Example: an underscored field with a reverse character
    // gives reverse plus the field's bold, not reverse plus underline.
    unsigned char hl = SetFieldAttr(hlCode(charword));
    if (hl)
        look.attr = static_cast<unsigned char>((field.attr & FWS_BOLD) | hl);
    else
        look.attr = static_cast<unsigned char>((field.attr & FWS_BOLD) | SetFieldAttr(hlCode(fieldword)));
    return look;
}

uint16_t TE3270ScreenCell(const te3270screen* s, const TnField& field, int p, TnLook* look)
{
    const te3270* t = s->t;
    // The look is worked out before the character, so a blanked cell (null byte or non-display
    // field) still shows the field's colours and highlight.
    TnLook base = DoFieldAttribute(s, field);
    if (IsFA(t, p)) {
        // The attribute position is a blank in the field's colours.
        *look = TnLook{base.fg, base.bg, static_cast<unsigned char>(base.attr & FWS_BOLD)};
        return ' ';
    }
    uint32_t word = t->HostAttrs[p];
    *look = word ? DoCharAttribute(s, word, base, field.word) : base;
    unsigned char c = t->Host[p];
    // Non-display hides only the character; the cell keeps its colours.
    if (c == DC_NULL || (field.fa >= 0 && nondisplay(field.attr)))
        return ' ';
    if (t->FA[p] & FA_IS_GE) {
        // A graphic-escape byte the framework can draw itself goes through as the raw code,
        // flagged FWS_GE; any other becomes the set's Unicode character.
        if (fws_haslinedraw(c) || aplToUnicode(c)) {
            look->attr |= FWS_GE;
            return c;
        }
        return printableOf(GraphicEscapeChar(c));
    }
    if (c == DC_DUP)
        return FWS_DUP;
    if (c == DC_FM)
        return FWS_FM;
    // Without a code page on the record, the default page decodes the byte.
    const Cp3270* cp = t->codepage ? t->codepage : Cp3270Default();
    return printableOf(cp->toUnicode[DisplayToEbcdic(c)]);
}

// ---- Output layer -----------------------------------------------------------------------------

void UnsetRedraw(te3270screen* s)
{
    // Only the first suspension turns redraw off. Example: two UnsetRedraw calls and one SetRedraw
    // leave the count at 1 with redraw still off.
    if (s->m_redraw++ == 0)
        fws_setredraw(s->fws, 0);
}

void SetRedraw(te3270screen* s)
{
    // Redraw resumes when the count reaches zero; an unmatched call stays at zero instead of going
    // negative.
    if (--s->m_redraw <= 0) {
        s->m_redraw = 0;
        fws_setredraw(s->fws, 1);
    }
}

void refresh(te3270screen* s)
{
    // Writes every buffered character at the framework caret in one call, then empties the buffer;
    // with nothing buffered it does nothing.
    if (s->bufindex > 0)
        fws_putws(s->fws, s->buf, s->bufindex, 0);
    s->bufindex = 0;
}

void move(te3270screen* s, int row, int col)
{
    // Pending characters must land at the old caret position before the caret moves.
    refresh(s);
    // The view follows the caret only at the cursor (UpdateTerminalCursor):
    // a repaint moves the caret over every row.
    fws_caretpos(s->fws, col, frameworkRow(s->t, row), 0);
}

void addch(te3270screen* s, uint16_t c, int flush)
{
    // A full buffer is flushed before it would overflow. The row-length check below flushes first
    // whenever a row has at most TN_SCREEN_BUF columns: at 132 columns the flush comes at 132
    // characters.
    if (s->bufindex >= TN_SCREEN_BUF)
        refresh(s);
    s->buf[s->bufindex++] = c;
    if (flush || s->bufindex >= s->t->NumberColumns)
        refresh(s);
}

void mvaddch(te3270screen* s, int row, int col, uint16_t c)
{
    move(s, row, col);
    addch(s, c, 1);
}

void addstr(te3270screen* s, const char* text)
{
    // Bytes go to the framework unconverted, with no code-page lookup. A null text writes nothing
    // but still flushes.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        addch(s, *p, 0);
    refresh(s);
}

void standout(te3270screen* s)
{
    // Flushes first so that buffered characters keep the attribute they were queued under;
    // bBoldSet lets EndField know whether bold must be dropped.
    refresh(s);
    fws_addattr(s->fws, FWS_BOLD);
    s->bBoldSet = true;
}

void standend(te3270screen* s)
{
    refresh(s);
    fws_subattr(s->fws, FWS_BOLD);
    s->bBoldSet = false;
}

void ResetFWSAttrs(te3270screen* s)
{
    refresh(s);
    fws_setattr(s->fws, 0);
    s->fFWSattributes = 0;
    s->bBoldSet = false;
}

void SetFWSAttrs(te3270screen* s, unsigned char attr)
{
    // Unlike standout this does not flush, so the caller must refresh first, as paintPositions
    // does. Bold is recorded in bBoldSet, and only the highlight and graphic-escape bits go into
    // fFWSattributes.
    fws_setattr(s->fws, attr);
    s->fFWSattributes = attr & (FWS_REVERSE | FWS_UNDERLINE | FWS_ITALIC | FWS_GE);
    s->bBoldSet = (attr & FWS_BOLD) != 0;
}

void ResetAllColorRanges(te3270screen* s)
{
    // Redraw stays suspended while every colour run is freed.
    UnsetRedraw(s);
    fws_freeallruns(s->fws);
    SetRedraw(s);
}

void clear(te3270screen* s)
{
    const te3270* t = s->t;
    // The whole reset runs under suspended redraw and between prime and release, with the caret
    // hidden. The colour runs are freed so that no earlier field colour survives the clear, and
    // EndField drops the open field and its bold.
    UnsetRedraw(s);
    fws_prime(s->fws);
    caret_hide(s->fws);
    fws_clearscreen(s->fws);
    fws_newfgc(s->fws, t->fgcolor[TNF_DEFAULT]);
    fws_newbgc(s->fws, t->bgcolor[TNF_DEFAULT]);
    fws_newwc(s->fws, t->bgcolor[TNF_DEFAULT]);
    fws_newwpc(s->fws, t->bgcolor[TNF_DEFAULT]);
    fws_freeallruns(s->fws);
    caret_show(s->fws);
    EndField(s, 0);
    fws_release(s->fws);
    SetRedraw(s);
}

// ---- Field colouring --------------------------------------------------------------------------------

void StartField(te3270screen* s, TNFIELD type, int start)
{
    if (s->bValidStartPoint)
        EndField(s, start);
    s->tnfCurFieldType = type;
    int cols = s->t->NumberColumns;
    s->tnpCurFieldStart = TNPOINT{start / cols, start % cols};
    s->bValidStartPoint = true;
}

void EndField(te3270screen* s, int)
{
    // The end position is not used.
    s->bValidStartPoint = false;
    if (s->bBoldSet)
        standend(s);
}

void ColorFieldRange(te3270screen* s, int from, int to, COLORREF fg, COLORREF bg)
{
    const te3270* t = s->t;
    int cols = t->NumberColumns;
    // Framework rows run bottom-up, so a range is given as one piece per row. Example with 80
    // columns, 75..165: row 0 from column 75 for 5 cells, row 1 for 80 cells, row 2 for 6 cells,
    // 91 in all.
    for (int p = from; p <= to;) {
        int row = p / cols, col = p % cols;
        int n = std::min(to - p + 1, cols - col);
        add_colorrange(s->fws, frameworkRow(t, row), col, n, fg, bg);
        p += n;
    }
}

// ---- Repaint ----------------------------------------------------------------------------------------

void BeginOptimizedOutput(te3270screen* s)
{
    // Only a full repaint holds the framework this way, with the caret hidden for the whole paint.
    fws_prime(s->fws);
    caret_hide(s->fws);
    s->bOptimized = true;
}

void EndOptimizedOutput(te3270screen* s)
{
    caret_show(s->fws);
    fws_release(s->fws);
    s->bOptimized = false;
    PGL_RECT r;
    // The whole text rectangle is invalidated and updated at once, so the full picture appears in
    // one step.
    fws_textrect(s->fws, &r);
    if (s->fws->hwnd) {
        PGL_InvalidateRect(s->fws->hwnd, &r);
        PGL_UpdateWindow(s->fws->hwnd);
    }
}

void FastScreen(te3270screen* s)
{
    te3270* t = s->t;
    // An empty change range (the state reset below) returns before any painting, caret move or
    // attribute reset.
    if (t->Highest < 0 && t->Lowest >= t->ScreenSize)
        return;
    TE_Trace(kTraceScreen, "%s: lowest = %d highest= %d\n", "FastScreen", t->Lowest, t->Highest);
    int last = t->ScreenSize - 1;
    // The range is clamped to the screen. Example on 1920 positions: Lowest -5 and Highest 3000
    // become 0..1919, a full repaint. If from still lies past to, nothing is painted but the range
    // is reset all the same.
    int from = std::clamp(t->Lowest, 0, last);
    int to = std::clamp(t->Highest, 0, last);
    bool full = from == 0 && to == last;
    if (from <= to) {
        if (full)
            BeginOptimizedOutput(s);
        paintPositions(s, from, to);
        if (full)
            EndOptimizedOutput(s);
    }
    // Empties the change range, so a later call paints only new changes. The caret moves to the
    // cursor only after the cells are painted, and the attributes are reset so the next writer
    // starts plain.
    t->Lowest = t->ScreenSize;
    t->Highest = -1;
    std::memset(t->linemark, 0, sizeof t->linemark);
    UpdateTerminalCursor(s);
    ResetFWSAttrs(s);
}

void RefreshScreen(te3270screen* s) { FastScreen(s); }

// Marks every position as changed, so the next RefreshScreen or DoTerminalOutput repaints the
// whole screen.
void InvalidateScreen(te3270screen* s) { MarkAllChanged(s->t); }

int DoTerminalOutput(te3270screen* s)
{
    // Returns 0 with no screen or before InitTerminal. Otherwise it returns 1 and checks the
    // status line even when no cell changed.
    if (!s || !s->screenInitd)
        return 0;
    te3270* t = s->t;
    bool changed = t->Highest >= 0 || t->Lowest < t->ScreenSize;
    if (changed || s->terminalCursorAddress != t->CursorAddress)
        FastScreen(s);
    paintStatusIfChanged(s);
    return 1;
}

void UpdateTerminalCursor(te3270screen* s)
{
    te3270* t = s->t;
    refresh(s);
    int cols = t->NumberColumns;
    // The cursor is clamped to the screen for the caret, but terminalCursorAddress keeps the
    // unclamped value, so DoTerminalOutput compares like with like.
    int p = std::clamp(t->CursorAddress, 0, t->ScreenSize - 1);
    fws_caretpos(s->fws, p % cols, frameworkRow(t, p / cols), 1);
    s->terminalCursorAddress = t->CursorAddress;
    paintStatusIfChanged(s);
}

void LocalClearScreen(te3270screen* s)
{
    // The framework is cleared first, then the presentation space; repainting the now blank space
    // leaves both in agreement.
    clear(s);
    Clear3270(s->t);
    InvalidateScreen(s);
    RefreshScreen(s);
}

void UpdateDefColors(te3270screen* s)
{
    const te3270* t = s->t;
    // Default colours and both window colours follow the record's default class, set under
    // suspended redraw.
    UnsetRedraw(s);
    fws_newfgc(s->fws, t->fgcolor[TNF_DEFAULT]);
    fws_newbgc(s->fws, t->bgcolor[TNF_DEFAULT]);
    fws_newwc(s->fws, t->bgcolor[TNF_DEFAULT]);
    fws_newwpc(s->fws, t->bgcolor[TNF_DEFAULT]);
    fws_newwpattern(s->fws, 103);
    SetRedraw(s);
}

void initscr(te3270screen* s, int repaint)
{
    const te3270* t = s->t;
    fws_s* f = s->fws;
    int cols = t->NumberColumns, lines = t->NumberLines;
    // The store holds exactly the partition's rows: size the screen to the
    // base 24 rows, give it the rest as scroll-back, then take them all
    // into the screen. The font is fitted once, at the end.
    int base = std::min(24, lines);
    // Auto-scaling is off for the first sizing so that the font is fitted only at the final one.
    // Example with 27 lines: 24 screen rows and 3 scroll-back rows, then all 27 as screen. With 24
    // lines or fewer, nothing goes to scroll-back.
    int scale = f->auto_scale;
    f->auto_scale = 0;
    fws_scrsize(f, cols, base);
    fws_set_scrollbacklines(f, lines - base);
    f->auto_scale = scale;
    fws_scrsize(f, cols, lines);
    s->screensz = PGL_POINT{cols, lines};
    s->screenmx = PGL_POINT{cols - 1, lines - 1};
    if (repaint) {
        stdiopaint(f, nullptr);
        InvalidateScreen(s);
        RefreshScreen(s);
    }
}

// ---- Life cycle ------------------------------------------------------------------------------------

void init_screen(te3270screen* s)
{
    clear(s);
    initscr(s, 0);
}

void InitTerminal(te3270screen* s)
{
    // The framework is sized only once; later calls only clear the stopped flag set by StopScreen.
    if (!s->screenInitd) {
        initscr(s, 0);
        refresh(s);
        s->screenInitd = true;
    }
    s->screenStopped = false;
}

void StopScreen(te3270screen* s)
{
    // Does nothing before InitTerminal, and a second call does nothing.
    if (!s->screenInitd || s->screenStopped)
        return;
    move(s, s->t->NumberLines - 1, 0);
    EndField(s, 0);
    refresh(s);
    s->screenStopped = true;
}

void ExitString(te3270screen*, const char* text, int code)
{
    TE_Trace(kTraceScreen, "%s: (%d) %s\n", "ExitString", code, text ? text : "");
}

te3270screen* TE3270ScreenCreate(te3270* t, PGL_HWND hwnd)
{
    // Both a record and a window are required; on either missing, or on allocation failure, the
    // result is null.
    if (!t || !hwnd)
        return nullptr;
    te3270screen* s = new (std::nothrow) te3270screen{};
    if (!s)
        return nullptr;
    // t and fws must be set before any step below, since every one of them reads them.
    s->t = t;
    s->fws = StdInit(hwnd);
    if (!s->fws) {
        // StdInit failing leaves nothing to free but the screen record itself.
        delete s;
        return nullptr;
    }
    s->bCaretShown = true;
    // -1 matches no cursor address until UpdateTerminalCursor records the real one.
    s->terminalCursorAddress = -1;
    // The screen itself is the painter's context, so paintStatus receives it as ctx.
    fws_setstatuspainter(s->fws, paintStatus, s);
    fws_setcolormode(s->fws, 1);
    UpdateDefColors(s);
    fws_autosize(s->fws, 0, 1, nullptr, t->NumberColumns, nullptr, nullptr);
    fws_setwrapline(s->fws, 1);
    fws_showcaret(s->fws, 1);
    // Sizing comes before the cell size is read and before the first full paint.
    InitTerminal(s);
    clear(s);
    noteCellSize(s);
    stdiopaint(s->fws, nullptr);
    InvalidateScreen(s);
    RefreshScreen(s);
    return s;
}

void TE3270ScreenDestroy(te3270screen* s)
{
    if (!s)
        return;
    freestdio(s->fws);
    delete s;
}

void TE3270ScreenPaint(te3270screen* s, const PGL_RECT* rect)
{
    // A null rect goes to stdiopaint unchanged.
    if (s)
        stdiopaint(s->fws, rect);
}

void TE3270ScreenResized(te3270screen* s)
{
    if (!s)
        return;
    // The framework refits first, so the cell size and the caret position use the new geometry.
    fws_onsize(s->fws);
    noteCellSize(s);
    UpdateTerminalCursor(s);
}

void TE3270ScreenPartitionChanged(te3270screen* s)
{
    if (!s)
        return;
    // Resizes without painting and marks everything changed, so the next DoTerminalOutput repaints
    // the new partition.
    initscr(s, 0);
    noteCellSize(s);
    fws_clearscreen(s->fws);
    InvalidateScreen(s);
}

std::string TE3270ScreenSelectionText(const te3270screen* s)
{
    PGL_RECT cells;
    std::string out;
    // Without a selection the result is the empty string.
    if (!s || !fws_selectioncells(s->fws, &cells))
        return out;
    const te3270* t = s->t;
    // The selection is given in framework rows, so walking from top down to bottom visits 3270
    // rows from top to bottom.
    for (int frow = cells.top; frow >= cells.bottom; --frow) {
        int row = t->NumberLines - frow - 1;
        if (row < 0 || row >= t->NumberLines)
            continue;
        std::string line;
        size_t keep = 0;
        int first = row * t->NumberColumns + cells.left;
        // Each cell is decoded with the same field tracking as paintPositions, so copied text
        // matches what is painted; non-display cells copy as blanks.
        TnField field = FieldOf(t, first);
        for (int col = cells.left; col <= cells.right && col < t->NumberColumns; ++col) {
            int p = row * t->NumberColumns + col;
            if (IsFA(t, p))
                field = TnField{p, t->Host[p], t->HostAttrs[p]};
            TnLook look;
            uint16_t c = TE3270ScreenCell(s, field, p, &look);
            uint32_t u = c;
            // Graphic-escape cells hold the raw code and go back through the set; DUP and FM copy
            // as '*' and ';'.
            if (look.attr & FWS_GE)
                u = GraphicEscapeChar(static_cast<unsigned char>(c));
            else if (c == FWS_DUP)
                u = '*';
            else if (c == FWS_FM)
                u = ';';
            appendUtf8(&line, u);
            if (u != ' ')
                keep = line.size();
        }
        // Keeps text up to the last non-blank: "second *   " becomes "second *".
        line.resize(keep);
        // Every row but the first starts with a newline, even after an empty row: a blank first
        // row followed by "x" gives "\nx".
        if (!out.empty() || frow != cells.top)
            out += '\n';
        out += line;
    }
    return out;
}

// ---- Status line ---------------------------------------------------------------------------------------

void StatusTexts(const te3270* t, char pos[24], char msg[40])
{
    // A zero column count falls back to 80, and a negative cursor counts as 0. Positions are
    // 1-based with three digits: cursor 330 on 80 columns gives "005/011".
    int cols = t->NumberColumns > 0 ? t->NumberColumns : 80;
    int p = std::max(t->CursorAddress, 0);
    std::snprintf(pos, 24, "%03d/%03d", p / cols + 1, p % cols + 1);
    if (t->status_msg[0])
        std::snprintf(msg, 40, "%-35.35s", t->status_msg);
    else
        msg[0] = 0;
}

void _paintStatus(te3270screen* s) { fws_paintstatus(s->fws); }

void paintStatus(void* ctx, fws_s* f, PGL_HDC hdc, const PGL_RECT* area)
{
    te3270screen* s = static_cast<te3270screen*>(ctx);
    const te3270* t = s->t;
    // Without a device context nothing is drawn, and the shown state stays as it was, so the next
    // check still repaints.
    if (!hdc)
        return;
    int cx = f->charsize.x, cy = f->charsize.y;
    PGL_FastFill(hdc, area->left, area->top, area->right - area->left, area->bottom - area->top, f->sys_bgc);
    COLORREF ink = t->fgcolor[TNF_UNPROTHIGH];
    // The rule runs across the area half a cell below its top; the texts sit one cell above the
    // bottom, with the position starting 9 cells from the right edge and the message 8 cells from
    // the left.
    int lineY = area->top + cy / 2;
    PGL_FastFill(hdc, area->left, lineY, area->right - area->left, 1, ink);
    char pos[24], msg[40];
    StatusTexts(t, pos, msg);
    PGL_SelectObject(hdc, f->system_font ? f->system_font : f->current_font);
    PGL_SetTextColor(hdc, ink);
    PGL_SetBkColor(hdc, t->bgcolor[TNF_PROTHIGH]);
    int y = area->bottom - cy - 1;
    PGL_ExtTextOutA(hdc, area->right - 9 * cx, y, 0, nullptr, pos, static_cast<int>(std::strlen(pos)), nullptr);
    if (msg[0])
        PGL_ExtTextOutA(hdc, area->left + 8 * cx, y, 0, nullptr, msg, static_cast<int>(std::strlen(msg)), nullptr);
    // Records what was drawn, which is what statusChanged compares against.
    std::snprintf(s->shownStatus, sizeof s->shownStatus, "%s", t->status_msg);
    s->shownCursor = t->CursorAddress;
    s->statusShown = true;
}
