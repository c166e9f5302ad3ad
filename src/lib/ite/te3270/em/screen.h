// The 3270 screen: the presentation space of one terminal drawn into the
// display framework of its window, with the colours and highlighting of
// fields and characters, the caret at the cursor and the status line
// (operator information) in the two cell rows at the bottom.
//
// The framework counts its rows from the bottom; the output layer here
// (move, addch, refresh, standout, standend, clear) hides that: 3270 row y
// is framework row NumberLines - y - 1.
//
// Characters reach the framework as Unicode (the host code page decides
// what an EBCDIC byte shows), so every cell is drawn with ExtTextOutW.
// DUP and FM go as the framework's DUP and FM cells (drawn with a line
// over "*" and ";"); a graphic-escape character the framework has a glyph
// for goes as its code with the graphic-escape attribute, any other as the
// character of the graphic-escape set.
//
// What the application calls:
//   create       TE3270ScreenCreate(record, window) after TE3270Init
//   paint event  TE3270ScreenPaint(screen, rect or null)
//   after every host record and every key: DoTerminalOutput(screen)
//   window resized: TE3270ScreenResized(screen)
//   partition size changed (the record's host.resized hook):
//                TE3270ScreenPartitionChanged(screen)
//   mouse        fws_startselection / fws_updateselection /
//                fws_endselection(screen->fws, x, y)
//   copy         TE3270ScreenSelectionText(screen)
//   colours or code page changed: UpdateDefColors, then InvalidateScreen
//                and RefreshScreen
//   destroy      TE3270ScreenDestroy(screen) before TE3270Destroy
#pragma once

#include <cstdint>
#include <string>

#include "fws.h"
#include "te3270.h"

struct TNPOINT {
    int line, col;
};

// How a cell looks: colours and the framework attribute byte.
struct TnLook {
    COLORREF fg, bg;
    unsigned char attr;
    bool operator==(const TnLook& o) const { return fg == o.fg && bg == o.bg && attr == o.attr; }
};

// The field a position belongs to: its attribute position (-1 on an
// unformatted screen), attribute byte and extended attribute word.
struct TnField {
    int fa;
    unsigned char attr;
    uint32_t word;
};

constexpr int TN_SCREEN_BUF = 140;

struct te3270screen {
    te3270* t;
    fws_s* fws;

    // Characters waiting to be written at the framework caret.
    uint16_t buf[TN_SCREEN_BUF];
    int bufindex;
    int m_redraw;            // suspension count
    bool bOptimized;         // a full repaint holds the context
    bool bCaretShown;
    bool bBoldSet;
    TNFIELD tnfCurFieldType;
    TNPOINT tnpCurFieldStart;
    bool bValidStartPoint;
    bool Highlight;          // the field being coloured is intensified
    unsigned char fFWSattributes;  // highlight set by the last character attribute
    bool screenInitd, screenStopped;
    int terminalCursorAddress;
    PGL_POINT screensz, screenmx;

    // What the status line shows now.
    char shownStatus[100];
    int shownCursor;
    bool statusShown;
};

// ---- Life cycle and the application's entries ------------------------------------------------
// Null when the window or memory is missing.
te3270screen* TE3270ScreenCreate(te3270* t, PGL_HWND hwnd);
void TE3270ScreenDestroy(te3270screen* s);
void TE3270ScreenPaint(te3270screen* s, const PGL_RECT* rect);
void TE3270ScreenResized(te3270screen* s);
void TE3270ScreenPartitionChanged(te3270screen* s);
// The selected cells as UTF-8 text, one line per row, trailing blanks
// trimmed; "" without a selection.
std::string TE3270ScreenSelectionText(const te3270screen* s);

void init_screen(te3270screen* s);
void InitTerminal(te3270screen* s);
void StopScreen(te3270screen* s);
// Reports on the trace channel; screen output goes on.
void ExitString(te3270screen* s, const char* text, int code);

// ---- Repaint -----------------------------------------------------------------------------------
// Paints what changed (or moves the caret); 1 when nothing is left to paint.
int DoTerminalOutput(te3270screen* s);
void RefreshScreen(te3270screen* s);
void InvalidateScreen(te3270screen* s);
void LocalClearScreen(te3270screen* s);
void FastScreen(te3270screen* s);
void BeginOptimizedOutput(te3270screen* s);
void EndOptimizedOutput(te3270screen* s);
void UpdateTerminalCursor(te3270screen* s);
void UpdateDefColors(te3270screen* s);
// Sizes the framework to the partition (NumberColumns x NumberLines);
// with `repaint` the whole screen is painted again.
void initscr(te3270screen* s, int repaint);

// ---- Output layer ---------------------------------------------------------------------------------
void UnsetRedraw(te3270screen* s);
void SetRedraw(te3270screen* s);
void move(te3270screen* s, int row, int col);
void addch(te3270screen* s, uint16_t c, int flush);
void mvaddch(te3270screen* s, int row, int col, uint16_t c);
void addstr(te3270screen* s, const char* text);
void refresh(te3270screen* s);
void standout(te3270screen* s);
void standend(te3270screen* s);
void clear(te3270screen* s);
void ResetAllColorRanges(te3270screen* s);

// ---- Field and character colouring ------------------------------------------------------------
void StartField(te3270screen* s, TNFIELD type, int start);
void EndField(te3270screen* s, int end);
// Colours positions from..to, row by row (painted when written).
void ColorFieldRange(te3270screen* s, int from, int to, COLORREF fg, COLORREF bg);
// The look of a field's positions from its extended attribute word.
TnLook DoExtendedAttributes(const te3270screen* s, uint32_t word, bool intensified);
// The look of a field's positions (plain or extended).
TnLook DoFieldAttribute(const te3270screen* s, const TnField& field);
// The look of a character with its own attribute word in a field.
TnLook DoCharAttribute(const te3270screen* s, uint32_t charword, const TnLook& field, uint32_t fieldword);
// Framework highlight bits of a highlight code (0 for none).
unsigned char SetFieldAttr(int code);
void ResetFWSAttrs(te3270screen* s);
void SetFWSAttrs(te3270screen* s, unsigned char attr);
// The field holding position p.
TnField FieldOf(const te3270* t, int p);
// The character and look of position p in `field`.
uint16_t TE3270ScreenCell(const te3270screen* s, const TnField& field, int p, TnLook* look);

// ---- Status line ------------------------------------------------------------------------------------
// The two texts of the status line: the cursor position ("%03d/%03d") and
// the message ("%-35.35s", "" when there is none).
void StatusTexts(const te3270* t, char pos[24], char msg[40]);
void _paintStatus(te3270screen* s);
// The framework's status painter.
void paintStatus(void* ctx, fws_s* fws, PGL_HDC hdc, const PGL_RECT* area);
