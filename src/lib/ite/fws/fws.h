// The display framework of the 3270 window: a character-cell text window
// with the operations of a small terminal ("stdio") window. It keeps its
// own copy of every visible character and attribute (the cell store), so a
// repaint never needs the 3270 presentation space, and paints it through
// the portable graphics layer.
//
// Coordinates: cells are addressed by column (0 at the left) and row, and
// rows count UPWARD: row 0 is the bottom row of the logical screen, row
// `lscreen.y` its top row; rows above that up to `totrgn.y` are scroll-back.
// The bottom two cell rows of the client area belong to the status line,
// which the client paints through the status painter hook.
//
// Every cell holds one 16-bit character (a BMP code point), drawn with
// PGL_ExtTextOutW: the 3270 host code pages reach beyond Latin-1, so the
// store does not keep bytes. Three values have a meaning of their own: DUP
// (0x1C) and FM (0x1E) are drawn as "*" and ";" with a line over them, and
// a cell with the graphic-escape attribute (0x20) holds a graphic-escape
// code (0x00-0xFF) drawn as a line-drawing shape or an APL character.
#pragma once

#include <cstdint>

#include "pgl.h"

// ---- Attribute byte (screenattrs, fwsattr) ---------------------------------------
enum : unsigned char {
    FWS_UNDERLINE = 0x01,
    FWS_BOLD = 0x02,
    FWS_ITALIC = 0x04,
    FWS_REVERSE = 0x08,
    FWS_GE = 0x20,         // graphic escape: line-drawing or APL glyph
    FWS_RUNSTART = 0x80,   // screenattrs only: a colour range of the row starts here
    FWS_ATTRMASK = 0x7F,
};

// Run flags (EXTATTRIBUTE::ext_attr).
enum : unsigned {
    FWS_EXT_FONT = 0x01,        // the run names a font family
    FWS_EXT_COLOR = 0x1000,     // colour range
};

// The buffer stride: every row holds this many cells whatever the width.
constexpr int FWS_STRIDE = 132;
// Sentinels of the pixel-to-cell conversions: left of / below the visible
// cells, and right of / above them.
constexpr int FWS_BEFORE = -32766;
constexpr int FWS_AFTER = 32766;
// Cell characters with a drawing of their own.
constexpr uint16_t FWS_DUP = 0x1C;
constexpr uint16_t FWS_FM = 0x1E;

// ---- Fonts ----------------------------------------------------------------------------
struct AttrFont {
    PGL_HFONT hfont;
    PGL_POINT charsize;  // cell size of this variant
};

// A font family: eight variants sharing one cell size, indexed
// [bold][underline][italic]. The underline slots hold fonts without the
// underline flag: underlining is drawn as a line.
struct FONTINFO {
    char face[32];
    int height;     // requested lfHeight
    int width;      // requested lfWidth (0: none given)
    int pointsize;
    AttrFont font[2][2][2];
    int ref_count;  // current settings and runs that use the family
    bool fallback;  // the face could not be opened; a fallback face stands in
    FONTINFO* next;
};

// An optional list of allowed cell sizes for automatic sizing.
struct SIZETABLE {
    int height;
    int no_of_widths;
    int width[20];
};

// ---- Attribute runs --------------------------------------------------------------------
// A colour range: `nclrcols` cells from `col` in `fgc` on `bgc`. The ranges
// of a row are kept in column order and never overlap.
struct EXTATTRIBUTE {
    int col;
    unsigned ext_attr;
    FONTINFO* fontptr;  // null: the current family
    int nclrcols;
    COLORREF fgc, bgc;
    EXTATTRIBUTE* next;
};

struct LineAttrPtrs {
    EXTATTRIBUTE* head;
    EXTATTRIBUTE* tail;
};

// Highlight rectangles (cells), shown inverted.
struct HILIGHT {
    PGL_RECT orig;
    PGL_RECT rect[3];
    int numrects;
};

struct fws_s;
// Paints the status line into `area` (pixels) with the held context.
typedef void (*FwsStatusPainter)(void* ctx, fws_s* fws, PGL_HDC hdc, const PGL_RECT* area);
// Called for every attribute run (automatic font sizing tells the client).
typedef void (*FwsEnumProc)(fws_s* fws, int row, EXTATTRIBUTE* run);
// Called when automatic sizing chose a new cell size.
typedef void (*FwsSizeComplete)(PGL_HWND hwnd, int width, int height);

// ---- The framework record -----------------------------------------------------------------
struct fws_s {
    // Window and device context.
    PGL_HWND hwnd;
    PGL_HDC hDCStdio;            // while held, else null
    unsigned setuphdc_count;     // holds beyond the first
    int bInited;                 // bit 0 initialised, bit 1 drawing enabled
    int nopaint;
    int isupdated;               // a paint pass has run

    // Geometry of the store.
    PGL_POINT scrbuffer;         // allocated: x columns (132), y rows
    PGL_POINT wndsize;           // logical screen in columns and rows
    PGL_POINT lscreen;           // wndsize - 1
    PGL_POINT totrgn;            // scrbuffer - 1
    int sblines;                 // scroll-back rows

    // The cell store: scrbuffer.y rows of FWS_STRIDE cells, row 0 first.
    uint16_t* screenchars;
    unsigned char* screenattrs;
    LineAttrPtrs* screen_extattrs;
    EXTATTRIBUTE fws_extattr;    // the current run attribute (font family)
    unsigned char fwsattr;       // attribute of new text
    unsigned char defattr;       // attribute of cleared cells

    // View.
    PGL_POINT caret;
    PGL_RECT dispwdw;            // visible cells: left/right columns, top/bottom rows
    PGL_POINT maxdim, maxwdw;
    int xfix, yfix;
    int xadj, yadj;              // offset of the text area in the client area
    int user_space_vert, user_space_horz;
    PGL_POINT charsize, current_charsize;
    PGL_RECT lscroll;            // scrolling region: top and bottom rows
    int cbaselock;               // 0: the view follows the caret

    // Output modes.
    int newline, linefeed, wrapline, needtowrap, do_interpret, caret_was_moved;

    // Fonts.
    PGL_HFONT current_font, system_font, apl_font;
    PGL_LOGFONT lft, lft_apl;
    int pointsize;
    FONTINFO* fontlist;
    int auto_scale;
    const SIZETABLE* sizeTable;
    int vport;                   // columns to fit
    FwsEnumProc enum_func;
    FwsSizeComplete OnSizeCompleteProc;
    int penfixup;
    int x_adj_flag;

    // Colours.
    COLORREF current_fgc, current_bgc;  // the colours of the stretch being drawn
    COLORREF sys_fgc, sys_bgc, sys_wc, sys_wpc;
    int sys_wpattern;
    int reversemode, color_mode;

    // Caret.
    int iscaret, hide, showing, ucshow, havefocus, blockcaret, caretupd;

    // Selection and highlight.
    PGL_RECT cliprect;           // pixels; ordered once the drag ends
    int clipshown, tracking;
    PGL_POINT selanchor, selmove;  // the drag's anchor and moving cells
    HILIGHT hil;

    // The client's status line.
    FwsStatusPainter statuspaint;
    void* statusctx;
};

// ---- Life cycle (fws.cpp) ------------------------------------------------------------------
// Binds the window: a 24 x 80 framework without scroll-back, initialised
// and laid out. Null when memory ran out.
fws_s* StdInit(PGL_HWND hwnd);
fws_s* newstdio(PGL_HWND hwnd, int cols, int rows, int sblines);
int InitStdio(fws_s* f);
void freestdio(fws_s* f);

// Hold and release the window's device context (nested holds share it).
void fws_prime(fws_s* f);
void fws_release(fws_s* f);
PGL_HDC setuphdc(fws_s* f);
void releasehdc(fws_s* f);

// Drawing on or off; returns the previous state. Turning it on repaints
// the text area at once.
int fws_setredraw(fws_s* f, int on);
int fws_scrsize(fws_s* f, int cols, int rows);
// The store for wndsize.y + rows rows, keeping the bottom rows that fit.
// 0 (and the old store) when memory ran out.
int fws_set_scrollbacklines(fws_s* f, int rows);
void fws_clearscreen(fws_s* f);
int fws_getx(const fws_s* f);
int fws_gety(const fws_s* f);
void fws_setstatuspainter(fws_s* f, FwsStatusPainter paint, void* ctx);

// Cell access for readers (tests, copying): null outside the store.
const uint16_t* fws_cellchar(const fws_s* f, int row, int col);
const unsigned char* fws_cellattr(const fws_s* f, int row, int col);

// ---- Writing (fwsput.cpp) ---------------------------------------------------------------------
// Text at the caret; bit 0 of `update` shows the caret afterwards, bit 1
// stores without painting. Returns 1 + the number of wrapped lines.
int fws_puts(fws_s* f, const char* text, int len, int update);   // Latin-1 bytes
int fws_putws(fws_s* f, const uint16_t* text, int len, int update);
int putStdio(fws_s* f, int len, const uint16_t* text, int update);
void update_line(fws_s* f, int row, int col, const uint16_t* text, int n, int update);
int fws_setwrapline(fws_s* f, int on);
void scrollcheck(fws_s* f, int direction);

// ---- Caret and selection (fwscaret.cpp) ----------------------------------------------------
// Column and row (-1 keeps the current one), clamped to the logical screen.
void fws_caretpos(fws_s* f, int col, int row, int update);
void caretset(fws_s* f, int col, int row, int update);
int fws_showcaret(fws_s* f, int show);
int fws_cbaselock(const fws_s* f);
void caret_hide(fws_s* f);
void caret_show(fws_s* f);
void caret_new(fws_s* f);
void my_create_caret(fws_s* f);

void fws_startselection(fws_s* f, int x, int y, int keep);
void fws_updateselection(fws_s* f, int x, int y);
void fws_endselection(fws_s* f, int x, int y);
void fws_clearselection(fws_s* f);
// The selected cells: left/right columns, top/bottom framework rows (top
// >= bottom). False when nothing is selected.
bool fws_selectioncells(const fws_s* f, PGL_RECT* cells);
void clearHil(fws_s* f);
void paintHil(fws_s* f);

// ---- Painting and geometry (fwspaint.cpp) -----------------------------------------------------
int fws_x_to_cp(const fws_s* f, int x);
int fws_y_to_cp(const fws_s* f, int y);
int fws_cp_to_x(const fws_s* f, int col);
int fws_cp_to_y(const fws_s* f, int row);
// The client rectangle less the status rows, and the status rows.
void fws_textrect(const fws_s* f, PGL_RECT* r);
void fws_statusrect(const fws_s* f, PGL_RECT* r);
// The pixels of the visible cells.
PGL_RECT fws_cellarea(const fws_s* f);
void lineout(fws_s* f, int row, int col, int count, int hidecaret, int validate);
// Paints the cells in `rect` (null: the whole client area) and the status
// line; the entry for the window's paint event.
void stdiopaint(fws_s* f, const PGL_RECT* rect);
void sizewnd(fws_s* f);
void update_screen_now(fws_s* f);
void update_workspace_now(fws_s* f);
void fws_paintstatus(fws_s* f);

// ---- Fonts (fwsfont.cpp) -------------------------------------------------------------------------
void getlft(PGL_LOGFONT* lf, const char* face, int size, int charset);
FONTINFO* newfont(fws_s* f, const char* face, int height, int charset, const PGL_LOGFONT* lf);
void deletefont(fws_s* f, FONTINFO* family);
void free_fontlist(fws_s* f);
int fws_newfontIndirectBasic(fws_s* f, const PGL_LOGFONT* lf, int attr, int update);
int change_to_newfont(fws_s* f, const PGL_LOGFONT* lf, int attr, int update, int autoscale, const SIZETABLE* table,
                      int cols, FwsEnumProc enumf, FwsSizeComplete complete);
int fws_autosize(fws_s* f, int update, int autoscale, const SIZETABLE* table, int cols, FwsEnumProc enumf,
                 FwsSizeComplete complete);
// The cell size (width, height) that fits the logical screen and the two
// status rows into a client area of w x h pixels.
void do_adjust_on_size(fws_s* f, int w, int h, const char* face, int charset, int* width, int* height);
// The window changed size: fit the font again (automatic scaling), lay
// the view out and repaint.
void fws_onsize(fws_s* f);

// ---- Colours and runs (fwscolor.cpp) -------------------------------------------------------------
int fws_setcolormode(fws_s* f, int mode);
void fws_newfgc(fws_s* f, COLORREF c);
void fws_newbgc(fws_s* f, COLORREF c);
void fws_newwc(fws_s* f, COLORREF c);
void fws_newwpc(fws_s* f, COLORREF c);
void fws_newwpattern(fws_s* f, int pattern);
// A colour range over cells of a row (cut at the last column); the range
// added last wins. fws_setcolor repaints the cells, add_colorrange does not.
void fws_setcolor(fws_s* f, int row, int col, int count, COLORREF fg, COLORREF bg);
void add_colorrange(fws_s* f, int row, int col, int count, COLORREF fg, COLORREF bg);
// Colour ranges removed from cells of a row; ranges reaching beyond them
// keep their outer parts. fws_resetcolor repaints, remove_colorrange not.
void fws_resetcolor(fws_s* f, int row, int col, int count);
void remove_colorrange(fws_s* f, int row, int col, int count);
void free_rowruns(fws_s* f, int row);
void fws_freeallruns(fws_s* f);
// The colour range over a cell, or null.
const EXTATTRIBUTE* fws_colorat(const fws_s* f, int row, int col);
int fws_setattr(fws_s* f, int attr);
int fws_addattr(fws_s* f, int attr);
int fws_subattr(fws_s* f, int attr);
void fws_enumextattr(fws_s* f, FwsEnumProc proc);
// Selects the font and colours of a stretch of cells into the context.
void selectattr(fws_s* f, PGL_HDC hdc, int row, unsigned char attr, const EXTATTRIBUTE* range);
void do_newcolor(fws_s* f);

// ---- Special glyphs (fwsglyph.cpp) ---------------------------------------------------------------
// Unicode of an APL graphic-escape code, 0 for none.
uint16_t aplToUnicode(unsigned code);
// Whether a graphic-escape code has a line-drawing program.
bool fws_haslinedraw(unsigned code);
// Draws the line-drawing glyph of `code` in the cell (x, y, w, h): the cell
// filled with `bg`, the lines in `fg`. False when the code has no program.
bool lineDrawCharacter(PGL_HDC hdc, int x, int y, int w, int h, unsigned code, COLORREF fg, COLORREF bg);
