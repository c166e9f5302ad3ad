// Resetting a terminal and re-initialising its emulation, and the small
// services every emulation shares (line count change, alignment test).

#include "em.h"

#include "teedit.h"
#include "teprint.h"
#include "tesb.h"
#include "vid/vid.h"

namespace {

void EmResetModes(LPTE lpte)
{
    lpte->tereload = 0;
    lpte->XNwrap = 0;
    lpte->_AMon = lpte->wrap;
    lpte->vtabex = !lpte->PT;

    lpte->_appcur = 0;
    lpte->_appkey = 0;
    lpte->_bracketpaste = 0;
    lpte->_kdisable = 0;
    lpte->_protect = 0;
    lpte->_dimattr = 0;
    lpte->_vscregion = 0;
    lpte->_vscregtop = 0;
    lpte->_vorigin = 0;
    lpte->_vinsmode = 0;
    lpte->_nostatus = 0;
    lpte->_nrcsmode = 0;
    lpte->_vcharset = 0;
    lpte->_vbanks[0] = 0;
    lpte->_vbanks[1] = 4;
    lpte->_vbanks[2] = 0;
    lpte->_vbanks[3] = 0;
    lpte->_vpribank = 0;
    lpte->_vsecbank = 1;
}

// A reset ends whatever the host was printing (the slot closes, or stays
// held when the user's settings ignore print stops) and the parser's own
// printer state.
void EmResetParser(LPTE lpte)
{
    setprint(lpte, 0);
    lpte->_pstate = 0;
    lpte->_prauto = 0;
    lpte->_ptype = 0;
    lpte->_prtchar = 256;
    lpte->_prextent = 1;
    lpte->_prformfd = 1;
    lpte->_emstate = 0;
    lpte->_blokmode = 0;
    lpte->_vt200mode = 0;
    lpte->_vtc18out = 0;
    lpte->_vtfkeyl = 0;
    lpte->_vtdcson = 0;
    lpte->_vdcstate = 0;
    lpte->_vnlmode = 0;
    lpte->_idMsgTxt = 0;
    lpte->revdim = static_cast<int32_t>(CA_REVERSE);
    lpte->_protrev = CA_REVERSE;
    lpte->_vbufline = -1;
    lpte->_vtptr = lpte->_vtbuf;
}

// The size the terminal type asks for: 25 or 24 lines, 80 or 132 columns.
void EmResetSize(LPTE lpte)
{
    if (lpte->vextend) {
        lpte->vscaling = 0;
        return;
    }
    int lines = lpte->Lines;
    if ((lpte->teflags & TF_LINES) == 1) lines = 25;
    if ((lpte->teflags & TF_LINES) == 2) lines = 24;
    int cols = lpte->col132 ? 132 : 80;
    if (lines != lpte->Lines || cols != lpte->Cols) vsetsize(lpte, lines, cols, 1);
}

void EmResetTabs(LPTE lpte)
{
    for (int i = 0; i < TE_MAXCOLS; i++) lpte->_tabs[i] = (i % 8) == 0;
}

}  // namespace

int EmReset(LPTE lpte, int emode)
{
    EmResetModes(lpte);
    EmResetParser(lpte);

    lpte->mode132 = lpte->col132 = lpte->_conf_col132 != 0;
    set132col(lpte, lpte->col132 | 0x100);
    if (lpte->col132) vredraw(lpte);

    lpte->vbegcol = 0;
    lpte->vendcol = lpte->Cols - 1;
    lpte->_vmaskpar = lpte->maskpar;
    lpte->_vcurattr = lpte->_vtsavattr = EmGetDefDefaultAttr(lpte);
    lpte->_clearto = 0x20;
    lpte->_ibmode = 0;
    lpte->_marky = -1;  // no mark
    lpte->_vmonitor = 0;
    lpte->_venhanced = 1;

    selpage(lpte, 0, 1);
    lpte->_vcapslock = 0;
    lpte->vkbtype &= ~0x80;
    lpte->mode132 = 0;
    lpte->_vnoscroll = lpte->noscroll;
    lpte->_vkbmode = 0;
    setscan(lpte, 0);

    TEeminit(lpte, emode > 0 ? EmTerminalName(emode) : nullptr);
    vblink(lpte, 1);
    // The status line goes before the size is chosen: with it still there
    // the size step would count it as a screen line and keep one line
    // fewer for good.
    if (lpte->vstatus) vidstatline(lpte, 3, 0);
    EmResetSize(lpte);

    lpte->_vscregbot = lpte->vlines - 1;
    clrprgkeys(lpte);
    for (int i = 0; i < lpte->Lines && i < TE_MAXLINES; i++) lpte->vlattr[i] = LA_NORMAL;
    EmResetColorMap(lpte);
    EmSetAttr(lpte, EmGetDefDefaultAttr(lpte));
    EmResetTabs(lpte);
    return 0;
}

void setvlines(LPTE lpte, int lines)
{
    if (lines < 1) lines = 1;
    if (lines > TE_MAXLINES - lpte->vstatus) lines = TE_MAXLINES - lpte->vstatus;
    if (lines != lpte->vlines) {
        if (lines < lpte->vlines) vclreos(lpte, lines, 0);
        vsetsize(lpte, lines + lpte->vstatus, lpte->Cols, 1);
    }
    vclear(lpte);
}

void tesetlog(LPTE lpte, int lines, int cols) { vidsetlog(lpte, lines, cols, lpte->vstatus); }

void testdisp(LPTE lpte, int byte)
{
    vclear(lpte);
    CHATTR cell = (static_cast<CHATTR>(byte) & CA_CHAR) | lpte->_vcurattr;
    for (int line = 0; line < lpte->vlines; line++) {
        LPCHATTR p = lpte->_vscreen[line];
        for (int col = 0; col < lpte->vcols; col++) p[col] = cell;
    }
    vredraw(lpte);
}

void setbufout(LPTE, int) {}
