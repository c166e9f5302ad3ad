// Building and destroying a terminal record, and the code-page tables
// attached to it.

#include <cstring>

#include "em/em.h"
#include "error.h"
#include "lstr.h"
#include "te.h"
#include "teedit.h"
#include "teprint.h"
#include "teresources.h"
#include "tesb.h"
#include "vid/vid.h"

// ---------------------------------------------------------------------------
// Code-page tables

namespace {

// Turns a null into an empty string, so the table loader always gets a string.
const char* orEmpty(const char* s)
{
    return s ? s : "";
}

// Loads a new table and only then frees the one it replaces, so a failed
// load keeps the old table in force.
template <typename T>
int replaceTable(T** slot, int kind, const char* path, const char* name)
{
    // On failure the slot is left untouched and -1 is returned.
    void* table = TCSLoadTbl(kind, orEmpty(path), orEmpty(name));
    if (!table)
        return -1;
    TCSFreeTbl(*slot);
    *slot = static_cast<T*>(table);
    return 0;
}

// Frees the table and nulls the slot, so a later replaceTable or TEDestroy does not free it again.
template <typename T>
void dropTable(T** slot)
{
    TCSFreeTbl(*slot);
    *slot = nullptr;
}

// The DEC sets need a name to say which table; with no data file the
// built-in DEC tables stand in, so line drawing works without one.
template <typename T>
int replaceNamedTable(T** slot, int kind, const char* path, const char* name)
{
    // A null or empty name counts as success and leaves whatever table the slot holds.
    if (!name || !*name)
        return 0;
    return replaceTable(slot, kind, path, name);
}

// TCS -> Unicode for display, copy and dumps: the inverse of the loaded
// Unicode2TCS where it has an entry, the shipped Unicode of each TCS
// character elsewhere.
int buildTCS2Unicode(LPTE t)
{
    // The buffer is allocated once and reused by every later rebuild; an allocation failure
    // returns -1.
    if (!t->TCS2Unicode) {
        t->TCS2Unicode = static_cast<uint16_t*>(EmAlloc(TCS_UNICODE_INVERSE_SIZE * sizeof(uint16_t)));
        if (!t->TCS2Unicode)
            return -1;
    }
    TCSBuildUnicodeInverse(t->Unicode2TCS, t->TCS2Unicode);
    // Entries the inverse left at zero, within the first TCS_CHAR_COUNT, fall back to the built-in
    // Unicode value.
    for (int i = 0; i < TCS_CHAR_COUNT; ++i)
        if (!t->TCS2Unicode[i])
            t->TCS2Unicode[i] = TCSBuiltinUnicode[i];
    return 0;
}

}  // namespace

int SetEmInCP(LPTE lpte, const char* path, const char* name)
{
    return replaceTable(&lpte->EmCPtoTCS, TCS_KIND_CPIN, path, name);
}

int SetKbdCP(LPTE lpte, const char* path, const char* name)
{
    return replaceTable(&lpte->KbdCPtoTCS, TCS_KIND_CPIN, path, name);
}

int SetVidCP(LPTE lpte, const char* path, const char* name)
{
    return replaceTable(&lpte->VidTCStoCP, TCS_KIND_CPOUT, path, name);
}

int SetDECSGCP(LPTE lpte, const char* path, const char* name)
{
    return replaceNamedTable(&lpte->pVT200DSG, TCS_KIND_DECSG, path, name);
}

int SetDECMNCP(LPTE lpte, const char* path, const char* name)
{
    return replaceNamedTable(&lpte->pVT200DMN, TCS_KIND_DECMN, path, name);
}

int SetVT100SGCP(LPTE lpte, const char* path, const char* name)
{
    return replaceNamedTable(&lpte->pVT100SG, TCS_KIND_VT100SG, path, name);
}

// Unlike the other setters, an empty path also loads nothing here, as does any n other than 1 or
// 2; all of these return 0.
int SetAltCP(LPTE lpte, const char* path, const char* name, int n)
{
    if (!path || !*path || !name || !*name)
        return 0;
    if (n == 1)
        return replaceTable(&lpte->Alt1CPtoTCS, TCS_KIND_CPIN, path, name);
    if (n == 2)
        return replaceTable(&lpte->Alt2CPtoTCS, TCS_KIND_CPIN, path, name);
    return 0;
}

int SetEmOutCP(LPTE lpte, const char* path, const char* name)
{
    LPTE t = lpte;
    int rc = replaceTable(&t->EmTCStoCP, TCS_KIND_CPOUT, path, name);
    // The inverse is built if it does not exist yet, so even a call without a path leaves
    // TCS2Unicode filled.
    bool newInverse = !t->TCS2Unicode;
    if (path && *path) {
        // Loaded once for the life of the record: the Unicode tables do not
        // depend on the host code page.
        if (!t->Unicode2TCS) {
            if (replaceTable(&t->Unicode2TCS, TCS_KIND_UNICODE, path, "Unicode2TCS") != 0)
                rc = -1;
            else
                newInverse = true;
        }
        struct UniTable {
            uint16_t** slot;
            const char* name;
        };
        const UniTable tables[] = {
            {&t->Unicode2GB2312, "Unicode To GB2312"}, {&t->GB23122Unicode, "GB2312 To Unicode"},
            {&t->Unicode2Big5, "Unicode To Big5"},     {&t->Big52Unicode, "Big5 To Unicode"},
            {&t->Unicode2SJIS, "Unicode to SJIS"},     {&t->SJIS2Unicode, "SJIS To Unicode"},
        };
        // Each missing table is loaded once. A failure marks rc but does not stop the loop, so the
        // other tables still load.
        for (const UniTable& u : tables)
            if (!*u.slot && replaceTable(u.slot, TCS_KIND_UNICODE, path, u.name) != 0)
                rc = -1;
    }
    // The inverse is rebuilt only when it is new or Unicode2TCS was just loaded, so later host
    // code-page changes keep it.
    if (newInverse && buildTCS2Unicode(t) != 0)
        rc = -1;
    return rc;
}

unsigned TCSToUnicode(LPTE lpte, int tcs)
{
    // Codes outside the inverse table give 0. Without a record table, codes past TCS_CHAR_LAST
    // also give 0.
    if (tcs < TCS_CHAR_FIRST || tcs >= TCS_CHAR_FIRST + TCS_UNICODE_INVERSE_SIZE)
        return 0;
    if (lpte && lpte->TCS2Unicode)
        return lpte->TCS2Unicode[tcs - TCS_CHAR_FIRST];
    return tcs <= TCS_CHAR_LAST ? TCSBuiltinUnicode[tcs - TCS_CHAR_FIRST] : 0;
}

// ---------------------------------------------------------------------------
// Construction

namespace {

void setCodePages(LPTE t)
{
    // The out table comes first because SetEmOutCP also builds TCS2Unicode, which the display
    // needs.
    SetEmOutCP(t, "", "1250");
    SetEmInCP(t, "", "1250");
    SetKbdCP(t, "", "1250");
    SetVidCP(t, "", "1250");
    // The slots are dropped before the DEC names are reloaded, so a failed load leaves them empty
    // instead of holding an older table.
    dropTable(&t->Alt1CPtoTCS);
    dropTable(&t->Alt2CPtoTCS);
    dropTable(&t->pVT200DMN);
    dropTable(&t->pVT200DSG);
    dropTable(&t->pVT100SG);
    SetDECSGCP(t, "", "VT200 Special Graphics Mapping");
    SetDECMNCP(t, "", "VT200 Multinational Mapping");
    SetVT100SGCP(t, "", "VT100 Special Graphics Mapping");
}

void setConnectionDefaults(LPTE t)
{
    t->prot = 1;
    t->netport = -1;
    t->netstime = 2;
    t->ddtr = 0;
    t->vkbtype = 0;
    t->xonchar = 17;
    t->xoffchar = 19;
    t->hiwait = 5;
    t->canabort = 1;
    t->canerror = 1;
    t->dtr = 1;
    t->rts = 1;
    t->baud = 9600;
    t->parity = 0;
    t->wdlen = 8;
    t->stopbits = 1;
    t->aux_port = 0;
    t->aux_baud = 9600;
    t->aux_parity = 0;
    t->aux_wdlen = 8;
    t->aux_stopbits = 1;
    t->aux_dtr = 0;
    t->aux_rts = 0;
    // Auxiliary port mode 10: both the transparent and the auto bit off.
    t->auxmode &= ~(0x1 | 0x4);
}

void setPrintDefaults(LPTE t)
{
    lsetstr(&t->printer, "pr#.fil");
    lsetstr(&t->capture, "capt#.fil");
    t->captmethod = 1;
    t->printmethod = 6;
    t->nextno = 0;
    t->prbufsiz = -1;
    t->prisdev = 0;
    t->prdoflush = 0;
    t->lpccb = nullptr;
    t->lppcb = nullptr;
    // The per-printer file name is not reset here; TEDestroy frees it.
    for (printer_data& p : t->pr_data) {
        p.m_nLinesPage = 0;
        p.m_nColsPage = 0;
        p.m_bIgnorePrintStop = 0;
        p.m_nPrintStopFlags = 0;
        p.m_pPageSetup = nullptr;
    }
}

void setKeyDefaults(LPTE t)
{
    static const char fkey[6] = {27, 0, static_cast<char>(0xD0), 0, 0, 0};
    static const char wyfn[5] = {1, 0, 13, 0, 0};
    static const char curs[6] = {11, 10, 12, 8, 30, 11};
    static const char kstr[3] = {27, ']', '?'};
    // Each copy is exactly the length of its source array, so each destination must hold at least
    // that many bytes.
    std::memcpy(t->fkeybuf, fkey, sizeof fkey);
    std::memcpy(t->wyfnkey, wyfn, sizeof wyfn);
    std::memcpy(t->curskey, curs, sizeof curs);
    std::memcpy(t->keystr, kstr, sizeof kstr);
    t->defkey_buf[0] = t->defkey_buf[1] = 0;
    t->wyinsert = 0;
    t->kbnumlock = 0;
    t->kbnumlockign = 0;
    t->bsdel = 1;
}

// Screen and display values the rest of the engine expects before the
// display layer has run; VidInit sets the display ones again.
void setScreenDefaults(LPTE t)
{
    t->Cols = t->vcols = 80;
    t->Lines = t->vlines = 25;
    t->XN = 1;
    t->AM = 1;
    t->slines = 1;
    t->scols = 1;
    t->vScrollPos = 42;
    t->xCharOrg = t->xChar = 8;
    t->yChar = 13;
    t->nCurFont = -1;
    t->nLastLineAttr = -1;
    t->lastattr = static_cast<PHATTR>(-1);
    t->tCaret = 3;
    t->vCaret = 1;
    t->lCaret = 3;
    t->MBMode = 1;
    t->bLineDraw = 1;
    // Both output pointers start at the beginning of their buffers, that is, empty.
    t->ttptr = t->ttbuf;
    t->_vtptr = t->_vtbuf;
    t->_sb.sbfirstline = -1;
    t->offset.left = 5;
    t->offset.right = 5;
    t->offset.top = 2;
    t->offset.bottom = 2;
    t->nLastClearColor = 0;
}

}  // namespace

TE* TEInit(TE* lpte, void* view)
{
    LPTE t = lpte;
    // Only a null argument allocates. A record passed in is reused without zeroing, so any field
    // not set below keeps its old value.
    if (!t) {
        t = static_cast<LPTE>(EmAlloc(sizeof(TE)));
        if (!t) {
            error(200);
            return nullptr;
        }
        // The zeroing leaves every table slot null before setCodePages frees and replaces them.
        std::memset(static_cast<void*>(t), 0, sizeof(TE));
    }
    t->hwnd = static_cast<PGL_HWND>(view);
    t->debug = 0;
    t->vscrollback = 1000;
    t->vscaling = 1;
    t->vextend = 0;
    lsetstr(&t->exename, "tecontrol.ocx");
    t->wruchar = 5;
    t->vpages = 6;
    t->maskpar = 0;
    t->revdim = 1;
    t->turnchar = 13;
    setCodePages(t);
    t->_sys_jumpscroll = 19;
    t->jumpscroll = 19;
    setConnectionDefaults(t);
    t->fgcolor[0] = 15;
    t->bgcolor[0] = 2;
    for (int32_t& c : t->color)
        c = -1;
    t->m_bIgnoreHostColor = 0;
    setPrintDefaults(t);
    t->_revvideo = 0;
    t->emode = 7;
    t->defcset = 0;
    t->dupmode = 0;
    t->wrap = 1;
    lsetstr(&t->curtrans, "nul");
    t->blinking = 0;
    t->cycle = 0;
    t->BlinkAttr = CA_BLINK;
    t->savx = t->savy = t->curstat = 0;
    t->vlinesold = 0;
    t->m_bWaitIO = 0;
    setKeyDefaults(t);
    setScreenDefaults(t);
    // The scrollback is released, initialised at TE_STARTSCROLLBACK lines and reset, in that
    // order.
    sbrelease(t);
    sbinit(t, TE_STARTSCROLLBACK);
    sbreset(t);
    return t;
}

TE* TEStartEmulation(TE* t, int emode, const char* cpfile)
{
    // The display is set up before TeNew builds the screen. A failed TeNew or a missing screen
    // block returns null and leaves the record to the caller.
    VidInit(t, t->hwnd);
    t->emode = emode;
    t->fColor = 10;
    t->bColor = 11;
    if (!TeNew(t) || !t->_vbegscr)
        return nullptr;
    const char* file = orEmpty(cpfile);
    VidLoadFont(t, TE_TERMINAL_FACES[0], file, "STD TERM TCS1.cpo", -1, 0, 0);
    VidLoadFont(t, TE_TERMINAL_FACES[1], file, "STD TERM TCS2.cpo", -1, 0, 0);
    VidLoadFont(t, TE_TERMINAL_FACES[2], file, "STD TERM TCS3.cpo", -1, 0, 0);
    vidcurtype(t, 1, 0);
    vblink(t, 1);
    // These are set again after VidInit and TeNew, so their values hold after those calls.
    t->MBMode = 1;
    t->bLineDraw = 1;
    return t;
}

TE* TESimpleInit(TE* lpte, void* view, const char* cpfile)
{
    // Only a record this call allocated is destroyed on failure; a caller's record is left to the
    // caller.
    bool own = !lpte;
    LPTE t = lpte ? lpte : TEInit(nullptr, view);
    if (!t)
        return nullptr;
    if (!TEStartEmulation(t, EM_ANSI, cpfile)) {
        if (own)
            TEDestroy(t);
        return nullptr;
    }
    return t;
}

void TEDestroy(TE* lpte)
{
    LPTE t = lpte;
    // A null record is ignored.
    if (!t)
        return;
    // Open print files, spoolers and the print job end with the session.
    prcloseall(t);
    EmClose(t);
    qfree(&t->keyq);
    // What EmClose leaves: the Unicode tables (kept for the record's life)
    // and the strings of the configuration.
    dropTable(&t->Unicode2TCS);
    EmFree(t->TCS2Unicode);
    t->TCS2Unicode = nullptr;
    dropTable(&t->Unicode2GB2312);
    dropTable(&t->GB23122Unicode);
    dropTable(&t->Unicode2Big5);
    dropTable(&t->Big52Unicode);
    dropTable(&t->Unicode2SJIS);
    dropTable(&t->SJIS2Unicode);
    char** strings[] = {&t->_telname, &t->port,   &t->node,    &t->wrustr,  &t->user,
                        &t->name,     &t->cafile, &t->rcafile, &t->spooler, &t->font, &t->prdir};
    for (char** s : strings)
        lfreestr(s);
    for (printer_data& p : t->pr_data)
        lfreestr(&p.prfile);
    // The user's key map is held by the record once the session loaded it.
    TCSFreeKeymap(t->m_pKeyMap);
    t->m_pKeyMap = nullptr;
    // The record itself goes last; the pointer must not be used after this.
    EmFree(t);
}

// ---- Session settings applied to the record ----------------------------------------

void TESetHostCodePage(LPTE lpte, const char* path, const char* name)
{
    // A null record or an empty name does nothing; the path may be empty. Return codes are
    // dropped, so a table that fails to load keeps the one already in force.
    if (!lpte || !name || !*name)
        return;
    SetEmOutCP(lpte, path, name);
    SetEmInCP(lpte, path, name);
    SetVidCP(lpte, path, name);
    SetAltCP(lpte, path, name, 1);
    SetAltCP(lpte, path, name, 2);
    SetDECSGCP(lpte, path, "VT200 Special Graphics Mapping");
    SetDECMNCP(lpte, path, "VT200 Multinational Mapping");
    SetVT100SGCP(lpte, path, "VT100 Special Graphics Mapping");
}

void TESetSessionColors(LPTE lpte, int fg, int bg, int boldfg)
{
    // The attribute classes in order: plain, reverse, blink, underline, bold,
    // bold again, then the combinations. The second bold entry keeps its
    // mapping when the colours are unset.
    static const CHATTR kClasses[17] = {
        0,        0x800000, 0x400000, 0x200000, 0x100000, 0x100000, 0xC00000, 0xA00000, 0x900000,
        0x600000, 0x500000, 0x300000, 0xE00000, 0xD00000, 0xB00000, 0x700000, 0xF00000,
    };
    auto valid = [](int c) { return c >= 1 && c <= 16; };
    // Colours outside 1..16 become 0, which means unset.
    if (!valid(fg)) fg = 0;
    if (!valid(bg)) bg = 0;
    for (int i = 0; i < 17; i++) {
        lpte->fgcolor[i] = fg;
        lpte->bgcolor[i] = bg;
    }
    for (int i = 0; i < 17; i++) {
        // Colours are packed as background in the high nibble and foreground in the low nibble,
        // both zero-based: fg 8 and bg 2 give (1<<4)|7 = 0x17.
        if (fg && bg)
            _EmMapColor(lpte, kClasses[i], ((bg - 1) << 4) | (fg - 1), 1);
        else if (i != 5)
            _EmMapColor(lpte, kClasses[i], -1, 1);
    }
    // Pages 1 and up take page 0's current attribute as it stands after the mapping.
    for (int p = 1; p < lpte->vpages && p < TE_MAXPAGES; p++)
        if (lpte->_pages[p]) lpte->_pages[p]->a_vcurattr = lpte->_vcurattr;
    // Bold gets its own foreground only when a background is set and boldfg is in 1..16.
    if (bg && valid(boldfg)) _EmMapColor(lpte, CA_BOLD, ((bg - 1) << 4) | (boldfg - 1), 1);
}

void TEWindowResized(LPTE lpte, int w, int h)
{
    LPTE t = lpte;
    sbreset(t);
    int bg = t->bgcolor[0];
    // The new area is filled only when the background colour is in 1..16; RGBMap is indexed from
    // 0.
    if (bg >= 1 && bg <= 16) {
        PGL_HDC dc = PGL_GetDC(t->hwnd);
        PGL_FastFill(dc, 0, 0, w, h, RGBMap[bg - 1]);
        PGL_ReleaseDC(t->hwnd, dc);
    }
    // Height goes in the high 16 bits and width in the low 16: w 640, h 400 give 0x01900280.
    t->_lastsize = static_cast<int32_t>((static_cast<uint32_t>(h & 0xFFFF) << 16) | (w & 0xFFFF));
    // With vextend the cell is nFixedFontSize wide and half as tall again: 12 gives 12 by 18.
    if (t->vextend)
        vidResizeFonts(t, t->nFixedFontSize, t->nFixedFontSize + t->nFixedFontSize / 2);
    else
        vidResizeFonts(t, t->xChar, t->yChar);
    // Scaling is on exactly when extension is off.
    t->vscaling = !t->vextend;
    // Layout is worked out from the packed size, then the caret is restored and the display synced
    // before the full redraw.
    vidcalc(t, static_cast<uint32_t>(t->_lastsize));
    vidcurtype(t, t->tCaret, 0);
    vidsync(t);
    vredraw(t);
}
