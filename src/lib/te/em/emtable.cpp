// The emulation table: emulation numbers, terminal names, procedure tables,
// and installing an emulation's table on a record.

#include "em.h"

#include <strings.h>

#include "ansi/ansi.h"
#include "ibm31/ibm31.h"
#include "pcterm/pcterm.h"
#include "tty/tty.h"
#include "wyse50/wyse50.h"

const char* const tl_emulate[EM_MAXMODE + 1] = {
    "",           // 0: no emulation
    "VT320",      "VT320-7",   "VT220",  "VT220-7", "VT100",   "VT52",      "ANSI",
    "AT386",      "SCOANSI",   "WYSE60", "WYSE60-25", "PCTERM", "TVI950",   "WYSE50",
    "TVI925",     "TVI912",    "ADM1",   "IBM3101", "IBM3151", "IBM3151-25", "TTY",
    "VT102",      "IB3101",
    "", "", "", "", "", "", "",  // 24-30
    "VT420",      "linux",
};

// Only the emulations whose module exists; the others fail to install.
// VT102 has no entry: it runs as a VT100.
const TELIST telist[] = {
    {EM_VT320, &ansiproc},   {EM_VT320_7, &ansiproc}, {EM_VT220, &ansiproc}, {EM_VT220_7, &ansiproc},
    {EM_VT100, &ansiproc},   {EM_VT52, &ansiproc},    {EM_ANSI, &ansiproc},  {EM_AT386, &ansiproc},
    {EM_SCOANSI, &ansiproc}, {EM_TTY, &ttyproc},      {EM_VT420, &ansiproc}, {EM_LINUX, &ansiproc},
    {EM_WYSE50, &wy50proc},  {EM_TVI912, &wy50proc},  {EM_TVI925, &wy50proc}, {EM_TVI950, &wy50proc},
    {EM_ADM1, &wy50proc},    {EM_WYSE60, &wy60proc},  {EM_WYSE60_25, &wy60proc},
    {EM_IBM3101, &ib31proc}, {EM_IBM3151, &ib31proc}, {EM_IBM3151_25, &ib31proc},
    {EM_PCTERM, &pcproc},
    {0, nullptr},
};

const char* EmTerminalName(int emode)
{
    if (emode < 0 || emode > EM_MAXMODE) return "";
    return tl_emulate[emode];
}

int EmModeFromName(const char* name)
{
    if (!name || !*name) return 0;
    for (int i = 1; i <= EM_MAXMODE; i++) {
        if (tl_emulate[i][0] && strcasecmp(tl_emulate[i], name) == 0) return i;
    }
    return 0;
}

const TEPROC* EmFindProcs(int emode)
{
    if (emode <= 0) return nullptr;
    for (const TELIST* t = telist; t->tenum; t++) {
        if (t->tenum == emode) return t->pfnProcs;
    }
    return nullptr;
}

int EmModeFromSetting(int emulate)
{
    // Index = the `emulate` value of a session; 22 and 23 select no
    // emulation, 25 the 3270 engine (not a character-cell emulation).
    static const int modes[] = {
        EM_ADM1,    EM_ANSI,     EM_AT386,  EM_IBM3101, EM_PCTERM,    EM_SCOANSI, EM_TTY,
        EM_TVI912,  EM_TVI925,   EM_TVI950, EM_VT100,   EM_LINUX,     EM_VT220,   EM_VT220_7,
        EM_VT320,   EM_VT320_7,  EM_VT420,  EM_WYSE50,  EM_WYSE60,    EM_WYSE60_25, EM_IBM3151,
        EM_IBM3151_25, 0,        0,         EM_VT420,
    };
    if (emulate < 0 || emulate >= static_cast<int>(sizeof modes / sizeof modes[0])) return -1;
    return modes[emulate];
}

static bool EmInstall(LPTE lpte)
{
    const TEPROC* procs = EmFindProcs(lpte->emode);
    if (!procs) return false;
    // The record's field is not const-qualified; nothing writes through it.
    lpte->pfnEmProcs = const_cast<TEPROC*>(procs);
    lpte->teloaded = lpte->emode;
    lpte->pdisptab = nullptr;
    return true;
}

int TeNew(LPTE lpte)
{
    if (!lpte || !EmInstall(lpte)) return 0;
    // A record without a screen block must never be fed: report failure.
    if (EmNew(lpte, lpte->emode) != 0) return 0;
    return 1;
}

int FixMyEmulator(LPTE lpte)
{
    if (!lpte || !EmInstall(lpte)) return 0;
    return 1;
}

void TeClose(LPTE lpte)
{
    if (lpte) EmClose(lpte);
}

void TEemout(LPTE lpte, int byte)
{
    const TEPROC* p = lpte->pfnEmProcs;
    if (p && p->pfnEmOut) p->pfnEmOut(lpte, byte);
}

const char* TEemkey(LPTE lpte, int key)
{
    const TEPROC* p = lpte->pfnEmProcs;
    if (p && p->pfnEmKey) return p->pfnEmKey(lpte, key);
    return nullptr;
}

void TEemblk(LPTE lpte, int byte)
{
    const TEPROC* p = lpte->pfnEmProcs;
    if (p && p->pfnEmBlk) p->pfnEmBlk(lpte, byte);
}

int TEeminit(LPTE lpte, const char* name)
{
    const TEPROC* p = lpte->pfnEmProcs;
    if (p && p->pfnEmInit) return p->pfnEmInit(lpte, name);
    return -1;
}
