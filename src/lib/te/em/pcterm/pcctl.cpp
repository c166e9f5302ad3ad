// PC terminal: the handlers the state tables name. Each takes the record
// and the argument of its table record; the parser has set the state back
// to ground before it runs.

#include "pcterm.h"

#include "em.h"
#include "pgl.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "te/teprint.h"
#include "vid/vid.h"
#include "wyse50/wyse50.h"

void lstate(LPTE lpte, int state) { lpte->_emstate = state; }

void lbell(LPTE lpte, int) { vbell(lpte); }

// ESC G x: the visual attributes of the characters that follow; their
// colour and protection stay.
void lsetattr(LPTE lpte, int attr)
{
    EmSetAttr(lpte, (lpte->_vcurattr & ~WY_VISUAL) | static_cast<CHATTR>(attr));
}

// ESC ) and ESC (: the characters that follow are written protected, or
// not.
void lsetorattr(LPTE lpte, int attr) { EmSetAttr(lpte, lpte->_vcurattr | static_cast<CHATTR>(attr)); }
void lresorattr(LPTE lpte, int attr) { EmSetAttr(lpte, lpte->_vcurattr & ~static_cast<CHATTR>(attr)); }

void lmode(LPTE lpte, int mode)
{
    int on = mode & PCM_ON;
    switch (mode & ~PCM_ON) {
    case PCM_INSERT: lpte->_vinsmode = on; break;
    case PCM_PROTECT: lpte->_protect = on; break;
    case PCM_KBDLOCK:
        lpte->_kdisable = on;
        ECapture(lpte, on, 7);
        break;
    case PCM_WRAP: lpte->_AMon = on; break;
    case PCM_NEWLINE: lpte->_vnlmode = on; break;
    case PCM_GRAPHICS: lpte->_vcharset = on; break;
    case PCM_MONITOR: lpte->_vmonitor = on; break;
    case PCM_BLOCK: lpte->_blokmode = on; break;
    default: break;
    }
}

void linsert(LPTE lpte, int what)
{
    if (what == 0) vinsert(lpte, 0x20, 0);   // ESC Q: a blank at the cursor
    else viline(lpte, lpte->vdestline);      // ESC E: a line at the cursor line
}

void ldelete(LPTE lpte, int what)
{
    if (what == 0) vdelete(lpte, 1);         // ESC W: the cursor character
    else vdline(lpte, lpte->vdestline);      // ESC R: the cursor line
}

void lsettab(LPTE lpte, int what)
{
    switch (what) {
    case 1: wy_settab(lpte, true); break;
    case 2: wy_settab(lpte, false); break;
    default: wy_cleartabs(lpte); break;
    }
}

void lprint(LPTE lpte, int what)
{
    switch (what) {
    case PCP_COPY: wy_startprint(lpte, 6, 1); break;
    case PCP_CONTROLLER: wy_startprint(lpte, PR_PRINTING, 1); break;
    case PCP_SCREEN: case PCP_SCREEN2: wy_prscreen(lpte); break;
    default: break;  // ESC A and ESC a end nothing here: DC4 ends printing
    }
}

void lreport(LPTE lpte, int what)
{
    switch (what) {
    case PCR_CURSOR: wy_report(lpte, false); break;
    case PCR_PAGE: wy_report(lpte, true); break;
    default: {
        // The terminal's identification: NUL, "a".
        static const char kIdent[2] = {0, 'a'};
        bcomout(lpte, kIdent, 2);
        break;
    }
    }
}

void lclear(LPTE lpte, int what)
{
    switch (what) {
    case PCC_CLEAR: wy_clear(lpte); break;
    case PCC_CLEARALL: wy_clrall(lpte, 1); break;
    case PCC_CLEARKEEP: wy_clrall(lpte, 0); break;
    case PCC_CLEARPROT: wy_clearprotected(lpte); break;
    case PCC_ERASEEOS: vclreos(lpte, lpte->vdestline, lpte->vdestcol); break;
    case PCC_ERASEEOL: vclreol(lpte, lpte->vdestline, lpte->vdestcol); break;
    default: break;
    }
}

// ESC v: the terminal records the personality asked for; the installed
// emulation stays in force until the session reloads it.
void lemulate(LPTE lpte, int emode)
{
    lpte->emode = emode;
    lpte->tereload = 1;
}

void lcursor(LPTE lpte, int shape) { wy_cursortype(lpte, shape); }

void ltestdisp(LPTE lpte, int byte) { testdisp(lpte, byte); }

void lsend(LPTE lpte, int what)
{
    CHATTR onlyunprot = (what & PCS_UNPROT) ? CA_PROTECT : 0;
    switch (what & 0xF) {
    case PCS_LINE: wy_hostsend(lpte, 1, onlyunprot); break;
    case PCS_PAGE: wy_hostsend(lpte, 0, onlyunprot); break;
    case PCS_MESSAGE: wy_hostsend(lpte, 2, onlyunprot); break;
    default: break;
    }
}

// ESC e ("erase line 24"): the screen's last line, whatever its length;
// the cursor stays.
void lspec(LPTE lpte, int)
{
    int line = lpte->vdestline, col = lpte->vdestcol;
    vclreol(lpte, lpte->vlines - 1, 0);
    cpos(lpte, line, col);
}

void lgraphic(LPTE lpte, int byte) { pcout(lpte, byte); }

void lcmove(LPTE lpte, int motion) { wy_lcmove(lpte, motion); }
