// Video layer of the character-cell engine: draws the emulated screen into
// the window's off-screen surface through the device-context API.
//
// Two cursors exist: the buffer cursor (`vdestline`, `vdestcol`) that the
// emulations own, and the display cursor (`yPOS`, `xPOS`, pixel position
// `curloc`) where the caret is shown. Output draws nothing: characters,
// erases and scrolls only move the display cursor and record which lines
// are stale (and, for a run of scrolls of one block, by how much its pixels
// must move). The caller ends a batch with `ttflush` and `vidsync`, which
// paint the stale lines from their cells once, so the screen shows exactly
// what a full repaint of the buffer shows, at the cost of one paint per
// batch however much output it held.
//
// Cells are drawn from the fonts' glyph caches, each glyph clipped to its
// own cell, so a cell looks the same whether it was drawn alone, in a run,
// or by a repaint of the whole screen.
//
// Every drawing entry point does nothing while `outflag` is 0.
#pragma once

#include <cstdint>

#include "pgl.h"
#include "te/te.h"

// ---------------------------------------------------------------------------
// Geometry, limits and constants of the layer

enum : int {
    VID_FONT_SLOTS = 21,     // vidFonts[0..20]
    VID_FALLBACK_FONT = 20,  // slot used when no slot has a character
    VID_LINEDRAW_FONT = 100, // nCurFont: line-drawing characters drawn as strokes
    VID_NO_FONT = -1,
    VID_TTBUF_SIZE = 1024,
    VID_BLINK_MS = 530,      // caret and text blink period of the window tick
    VID_CARET_STEADY = 0xFFFF,
};

// Caret shapes (`tCaret`).
enum : int {
    VID_CARET_HIDDEN = 0,
    VID_CARET_BLOCK_BLINK = 1,
    VID_CARET_BLOCK = 2,
    VID_CARET_UNDERLINE_BLINK = 3,
    VID_CARET_UNDERLINE = 4,
    VID_CARET_SHOW = 5,  // visible again, in the last shape (`lCaret`)
};

// vidTextOut / vidGraphicsOut styles.
enum : int {
    VID_TRANSPARENT = 1,
    VID_OPAQUE = 2,
};

// Stroke programs of the line-drawing glyphs: `T2toGraphics` maps a code of
// the second terminal font ("STD TERM TCS2") to a glyph number 1-15 (0: not a
// line-drawing character); `GraphMap` holds each glyph's zero-terminated
// program (null for glyph 0: the whole cell is filled).
extern const unsigned char (&T2toGraphics)[256];
extern const unsigned char* const GraphMap[16];

// The line-drawing glyph number (1-15) of a TCS character, or 0.
int vidLineDrawGlyph(int tc);

// ---------------------------------------------------------------------------
// Display initialisation and fonts

// Display defaults on a record: colours `RGBMap` 0 on 7, brush and pen, key
// queue, line attribute 0, `outflag` = 1. `hwnd` becomes the window drawn
// into (may be null: a record without a window draws nothing).
void VidInit(LPTE lpte, PGL_HWND hwnd);

// Fills font slot `slot` (-1: the next free one) with a face and the
// TCS-to-code-page table `codepage` of the code-page data file `cpfile`
// ("Unicode Font.cpo" marks a double-byte slot). An empty face leaves the
// slot unused. Slots above 20 are ignored. Result: the slot, or -1.
int VidLoadFont(LPTE lpte, const char* face, const char* cpfile, const char* codepage, int slot, int style,
                int scalable);
void vidDeleteFont(LPTE lpte, int slot);
void vidUnloadFonts(LPTE lpte);
void vidResizeFonts(LPTE lpte, int width, int height);
// Selects (building it when needed) the font of `slot` for the display
// cursor's line size and the current boldness.
void vidDetermineFont(LPTE lpte, int slot);
// Chooses the slot that can show TCS character `tc`; result: the byte to
// draw in that slot's font (63 "?" when no slot has the character).
int vidSetInuseFont(LPTE lpte, int tc);
// Adapts the cell width and the caret to a line attribute (LA_*).
void VidLineAttr(LPTE lpte, int attr);

// ---------------------------------------------------------------------------
// Caret

// Sets the caret shape (VID_CARET_*; -1 = visible again in the last shape).
// The third argument is accepted for callers that pass one and ignored.
void vidcurtype(LPTE lpte, int type, int unused = 0);
// Hides the caret when it is on (`cursoron` = 0).
void cursoroff(LPTE lpte);

// ---------------------------------------------------------------------------
// Character output (the display side of received bytes)

// One character (a TCS code, or a host byte 32-255) or control (7, 8, 9, 10,
// 13) at the display cursor: a character's cell (stored by the caller) is
// stale, the display cursor moves on.
void VidOutChar(LPTE lpte, int code);
// `count` characters at once: what as many VidOutChar calls for characters
// do.
void vidOutCells(LPTE lpte, int count);
void VidBell(LPTE lpte);
void vbell(LPTE lpte);
// Moves the display cursor to (line, column).
void VidPos(LPTE lpte, int line, int column);
// Display-side line feed: down one line, or scroll the display at the bottom.
void vidNewLine(LPTE lpte);
// Paints what output left stale (the end of a batch).
void ttflush(LPTE lpte);
// Paints and puts the caret on the display cursor.
void vidsync(LPTE lpte);
// Draws one run of `count` bytes at `curloc` in the current attribute.
void ttflush2(LPTE lpte, const unsigned char* bytes, int count);
// Draws a run of bytes, one cell each (or double-byte characters over two
// cells), at window pixel (left, top); `rect` is the run's rectangle.
void vidTextOut(LPTE lpte, int left, int top, const PGL_RECT* rect, const unsigned char* bytes, int count,
                int style);
// The same for line-drawing glyph numbers, drawn as strokes.
void vidGraphicsOut(LPTE lpte, int left, int top, const PGL_RECT* rect, const unsigned char* bytes, int count,
                    int style);

// ---------------------------------------------------------------------------
// Attributes and colours

// Makes a PHATTR word (physical bits and colour byte) current for drawing.
void VidSetAttr(LPTE lpte, PHATTR attr);
// fColor/bColor from the colour byte in bits 24-31.
void PhysSetColor(LPTE lpte, PHATTR attr);
// RGBMap[index & 15] = colour.
void vidset_physcolor(LPTE lpte, int index, COLORREF colour);

// Removes a shown selection (inverts its rectangle back, at least one line
// high) and starts blinking again; output drawn over a selection ends it.
void vidClearSelection(LPTE lpte);

// ---------------------------------------------------------------------------
// Double-byte characters (GB2312, Big5, Shift-JIS in `MBMode` 2, 3, 4)

int vidIsDBCS(LPTE lpte, int byte, int stream);
int vidIsGB2312(LPTE lpte, int byte, int stream);
int vidIsBig5(LPTE lpte, int byte, int stream);
int vidIsSJIS(LPTE lpte, int byte, int stream);
void vidCancelDBCS(LPTE lpte, int stream);

// ---------------------------------------------------------------------------
// Clearing and scrolling (on the display, as damage: see the top)

// The lines a cell-pixel rectangle covers are stale.
void vidClrRect(LPTE lpte, const PGL_RECT* rect);
// The whole window is stale; the display cursor goes home.
void VidClear(LPTE lpte);
// The same (the margins always take the bottom-right cell's background).
void VidClearEx(LPTE lpte);
void VidClearEol(LPTE lpte, int line, int column);
void VidClearEos(LPTE lpte, int line, int column);
void VidInsLine(LPTE lpte, int line);
void VidDelLine(LPTE lpte, int line);
// Scrolls display lines top..bottom by one line: up when top < bottom (the
// bottom line is uncovered), down when top > bottom (line `bottom`). A burst
// of scrolls of the same lines the same way moves their pixels once.
void VidScrollRegion(LPTE lpte, int top, int bottom);
// Scrolls display lines between `from` and `to` by n lines: up when to >
// from, down when to < from.
void _scroll(LPTE lpte, int n, int from, int to);

// Margins: cell pixels to window pixels. With zeroX, a left edge of 0 stays
// 0 and a right edge at or beyond the text area becomes the window width
// (so fills reach the window edge); zeroY likewise vertically.
void vidAdjustRect(LPTE lpte, PGL_RECT* rect, int zeroX, int zeroY);
int vidAdjustY(LPTE lpte, int y);

// ---------------------------------------------------------------------------
// Repainting from the buffer

// The whole window, status line and margins included, painted now.
void vredraw(LPTE lpte);
// Lines top..bottom are stale (whole lines: `left` and `right` only say
// where the change is); with `clear` the whole window is painted now.
void _vredraw(LPTE lpte, int top, int left, int bottom, int right, int clear);
// Stores cells[first..last] (a copy of the cursor line, indexed by column)
// into the cursor line (`vdestline`), which becomes stale; the display
// cursor returns to the buffer cursor.
void _vreline(LPTE lpte, const CHATTR* cells, int first, int last);
// The line of cell (line, column) is stale.
void _vrechar(LPTE lpte, CHATTR cell, int line, int column);

// ---------------------------------------------------------------------------
// Blink

void vblink(LPTE lpte, int on);
void EmStartBlink(LPTE lpte);
void EmStopBlink(LPTE lpte);
// One blink step; runs on every 530 ms window tick (TimerCB is the name the
// application's timer calls).
void EmBlink(LPTE lpte);
void TimerCB(LPTE lpte);
void EmDrawBlink(LPTE lpte, int top, int left, int bottom, int right, int cycle);
// The cell as shown in blink cycle `cycle`.
CHATTR EmGetBlinkAttr(LPTE lpte, CHATTR cell, int cycle);

// ---------------------------------------------------------------------------
// Window size (the display side of resizing)

// Recomputes the screen or font size after a window resize; `size` is the
// client size (width in the low 16 bits, height in the high 16 bits), 0 for
// the last one.
void vidcalc(LPTE lpte, uint32_t size);
// Fits fonts and display geometry to a client area.
void WMSize(LPTE lpte, int height, int width);
// (vidsetlog and vidstatline, the status line and logical size, are with
// the rest of resizing in te/tesb.h.)
