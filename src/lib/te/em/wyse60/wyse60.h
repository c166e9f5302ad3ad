// Wyse 60: the emulation module of the terminal types "wyse60" and
// "wyse60-25". It follows the Wyse 50 family's design and shares its
// machinery (wyse50/wyse50.h): protected fields, clears, cursor motion,
// block transmission, the print controller and key strings.
//
// What differs: attributes are not embedded (ESC G sets the current
// attribute, which written characters take); character banks; box drawing
// and rectangle fills; 24, 25, 42 and 43 lines; cursor addressing with a
// page; field tab and back tab; a second key-programming form; personality
// changes; and a keyboard mode in which keys send single 8-bit codes.
//
// Files of the module:
//   wy60out.cpp  type table, init, the parser (controls, escape table,
//                argument states), writing a character, the status line
//   wy60ctl.cpp  banks, boxes and rectangles, screen lengths, cursor
//                address with page, personality, character sets
//   wy60key.cpp  key strings
#pragma once

#include "wyse50/wyse50.h"

enum : int {
    VE_WYSE60 = 0x01,
    VE_WYSE60_25 = 0x02,
};

int wy60eminit(LPTE lpte, const char* name);
void wy60emout(LPTE lpte, int byte);
const char* wy60emkey(LPTE lpte, int key);

void wy60tvout(LPTE lpte, int c, CHATTR mode);
void wy60resetstat(LPTE lpte);

// wy60ctl.cpp
int Wyse60GetTCSChar(LPTE lpte, int c);
// Box (kind 0, ESC c G; kind 3, ESC c N) or rectangle fill (kind 1, ESC c
// F, skipping protected cells in protect mode; kind 2, ESC c H, all cells)
// from the cursor; a and b are argument bytes (32 and up).
void tvbox(LPTE lpte, int a, int b, int kind, int fill);
// Bank arguments (ESC c ? / 0x40 / B / C).
void wy60bank(LPTE lpte, int selector, int bank);
// ESC e: caps lock and screen length.
void wy60length(LPTE lpte, int selector);
// ESC ~: personality.
void wy60personality(LPTE lpte, int selector);
// ESC - / ESC w 0x40: page, line and column bytes.
void wy60pageaddr(LPTE lpte, int page, int line, int column);
// ESC w: a page.
void wy60page(LPTE lpte, int byte);
