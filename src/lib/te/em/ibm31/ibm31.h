// IBM 3101 and 3151: one emulation module for the character terminals
// "ibm3101", "ibm3151" and "ibm3151-25". The 3101 is the reduced member:
// every 3151-only feature tests `_vemode` bit IB_3101.
//
// The model shares the Wyse family's ideas (protected fields, sending the
// screen) but not its encoding: an attribute can occupy a cell (ESC 3), and
// once one exists the terminal is in field mode, in which tabs, erases and
// edits work on unprotected fields and written characters take the
// attribute of the field they land in. Besides the cursor there is a
// buffer address at which text can be written without moving the cursor.
//
// Files of the module:
//   ib31out.cpp   types, init, byte entry, controls, DLE sequences, the
//                 print controller, writing a character
//   ib31esc.cpp   the ESC commands in their five groups
//   ib31field.cpp attributes and attribute cells, field moves, erases and
//                 edits, cursor and buffer addresses, tabs
//   ib31send.cpp  page, line and message sends, reports
//   ib31key.cpp   key strings
#pragma once

#include "te/te.h"

extern const TEPROC ib31proc;

// Type bits (`_vemode`).
enum : int {
    IB_3101 = 0x1,
    IB_3151 = 0x2,
    IB_3151_25 = 0x4,
};

int ib31eminit(LPTE lpte, const char* name);
void ib31emout(LPTE lpte, int byte);
const char* ib31emkey(LPTE lpte, int key);
void ib31emblk(LPTE lpte, int byte);
