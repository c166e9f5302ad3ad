// VT52 mode: the escape sequences of a VT52, which a VT-class terminal
// obeys after the host resets its ANSI mode and the type "vt52" from the
// start.
//
// Direct cursor addressing (ESC Y line column) takes two more bytes after
// the final: the parser waits for the line byte in state 10 and for the
// column byte in state 11, keeping the line byte in `_vtbuf`[0]. Controls
// between them act as controls (ansiout.cpp).

#include "ansi.h"

#include "te/teedit.h"
#include "te/teout.h"
#include "te/teprint.h"
#include "vid/vid.h"

namespace {

constexpr int AS_VT52LINE = 10;
constexpr int AS_VT52COL = 11;

// An address byte is the line or column plus 32; bytes below 32 cannot
// arrive here (they are controls), anything beyond the screen is clamped
// by cpos.
int AddressValue(int c)
{
    int v = (c > 0xFF ? 0xFF : c) - 32;
    return v < 0 ? 0 : v;
}

void Vt52Up(LPTE lpte)
{
    if (lpte->vdestline > 0) lpte->vdestline--;
    cgoto(lpte);
}

void Vt52Down(LPTE lpte)
{
    if (lpte->vdestline < lpte->vlines - 1) lpte->vdestline++;
    cgoto(lpte);
}

void Vt52Right(LPTE lpte)
{
    if (lpte->vdestcol < fvcols(lpte) - 1) lpte->vdestcol++;
    cgoto(lpte);
}

void Vt52Left(LPTE lpte)
{
    if (lpte->vdestcol > 0) lpte->vdestcol--;
    cgoto(lpte);
}

// Reverse line feed: on the top line the screen scrolls down instead.
void Vt52ReverseLineFeed(LPTE lpte)
{
    if (lpte->vdestline > 0) {
        lpte->vdestline--;
        cgoto(lpte);
        return;
    }
    vdscroll(lpte, 0);
}

void Vt52PrintLine(LPTE lpte)
{
    setprint(lpte, 4);
    prcurlin(lpte, lpte->vdestline);
    setprint(lpte, 1);
}

// A VT52 identifies itself as one with ESC / Z.
void Vt52Identify(LPTE lpte)
{
    for (const char* p = "\033/Z"; *p; p++) dcomout(lpte, *p);
}

void Vt52Escape(LPTE lpte, int c)
{
    switch (c) {
    case 'A': Vt52Up(lpte); break;
    case 'B': Vt52Down(lpte); break;
    case 'C': Vt52Right(lpte); break;
    case 'D': Vt52Left(lpte); break;
    // Graphics mode is only recorded: the character mapping of this
    // emulation does not consult it.
    case 'F': lpte->_vcharset = 2; break;
    case 'G': lpte->_vcharset = 0; break;
    case 'H':
        lpte->vdestline = 0;
        lpte->vdestcol = 0;
        cgoto(lpte);
        break;
    case 'I': Vt52ReverseLineFeed(lpte); break;
    case 'J': vclreos(lpte, lpte->vdestline, lpte->vdestcol); break;
    case 'K': vclreol(lpte, lpte->vdestline, lpte->vdestcol); break;
    case 'V': Vt52PrintLine(lpte); break;
    case 'W': setprint(lpte, 4); break;  // print controller on, until ESC X
    case 'Y': lpte->_emstate = AS_VT52LINE; break;
    case 'Z': Vt52Identify(lpte); break;
    case ']': prscreen(lpte); break;
    case '^': lpte->_prauto = 1; break;
    case '_': prautooff(lpte); break;
    case '=': lpte->_appkey = 1; break;
    case '>': lpte->_appkey = 0; break;
    // Leaving VT52 mode makes the terminal a VT100, whatever it was before.
    case '<': lpte->_vemode = VE_VT100; break;
    default: break;
    }
}

}  // namespace

void vt52escape(LPTE lpte, int c)
{
    switch (lpte->_emstate) {
    case AS_VT52LINE:
        lpte->_vtbuf[0] = static_cast<char>(AddressValue(c));
        lpte->_emstate = AS_VT52COL;
        return;
    case AS_VT52COL: {
        int line = static_cast<unsigned char>(lpte->_vtbuf[0]);
        lpte->_vtbuf[0] = 0;
        lpte->_emstate = AS_GROUND;
        cpos(lpte, line, AddressValue(c));
        return;
    }
    default:
        lpte->_vtcmd = c;
        lpte->_ostate = AS_ESC;
        lpte->_emstate = AS_GROUND;
        Vt52Escape(lpte, c);
        return;
    }
}
