// Font slots of the video layer: which face can show which TCS character,
// and the font variants (line size x boldness) built from each slot on
// demand and cached until the slot is resized, reloaded or unloaded.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "em.h"
#include "error.h"
#include "te/teout.h"
#include "trace.h"
#include "vid.h"
#include "vidint.h"

namespace {

constexpr const char* kUnicodeCodePage = "Unicode Font.cpo";

// The terminal fonts' own tables, for a code-page file that lacks them (or
// a record built without one): the shipped faces are drawn through these.
struct BuiltinMap {
    const char* name;
    const unsigned char* table;
};
const BuiltinMap kBuiltinMaps[] = {
    {"STD TERM TCS1.cpo", TCStoTERMTCS1},
    {"STD TERM TCS2.cpo", TCStoTERMTCS2},
    {"STD TERM TCS3.cpo", TCStoTERMTCS3},
};

bool sameName(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

bool slotInUse(const VIDFONT* f)
{
    return f->vfFaceName[0] != '\0';
}

const unsigned char* builtinMap(const char* codepage)
{
    for (const BuiltinMap& b : kBuiltinMaps)
        if (sameName(codepage, b.name))
            return b.table;
    return nullptr;
}

// A font slot's own copy of its TCS-to-code-page table (the slot frees it),
// from the code-page file when it has the section, else the built-in table
// of a terminal font, else the record's display table, else the default.
unsigned char* loadSlotMap(LPTE lpte, const char* file, const char* codepage)
{
    unsigned char* map = static_cast<unsigned char*>(malloc(TCS_CHAR_COUNT));
    if (!map) {
        error(100);
        return nullptr;
    }
    const unsigned char* builtin = builtinMap(codepage);
    if (file && *file && codepage && *codepage) {
        char section[TCS_LINE_MAX + 1];
        const char* dot = strrchr(codepage, '.');
        snprintf(section, sizeof section, "%s%s", codepage, dot ? "" : ".cpo");
        if (cpload(TCS_KIND_CPOUT, file, section, map) == TCS_READ_OK) {
            // A section fills the characters it does not list with 255; for
            // choosing a face that means the face lacks them (code 255 of
            // the face itself is kept where its own table has it).
            for (int i = 0; i < TCS_CHAR_COUNT; ++i)
                if (map[i] == 255 && !(builtin && builtin[i] == 255))
                    map[i] = 0;
            return map;
        }
    }
    const unsigned char* from = builtin;
    if (!from)
        from = lpte->VidTCStoCP ? lpte->VidTCStoCP : EMTCSTOCP;
    memcpy(map, from, TCS_CHAR_COUNT);
    return map;
}

void deleteSlotFonts(VIDFONT* f)
{
    for (auto& size : f->vfhFont)
        for (PGL_HFONT& font : size) {
            if (font)
                PGL_DeleteObject(font);
            font = nullptr;
        }
    memset(f->vfFailed, 0, sizeof f->vfFailed);
}

void deselectFont(LPTE lpte)
{
    lpte->nCurFont = VID_NO_FONT;
    lpte->hCurFont = nullptr;
}

// The slot whose fonts stand for `slot`: the fallback slot without a face
// of its own borrows slot 0's, so an unmapped character still shows "?".
int fontSource(LPTE lpte, int slot)
{
    if (slot == VID_FALLBACK_FONT && !slotInUse(&lpte->vidFonts[slot]))
        return 0;
    return slot;
}

// The logical font of a slot for one line size (vidLineSize) and boldness.
bool describeFont(const VIDFONT* f, int size, int bold, PGL_LOGFONT* lf)
{
    memset(lf, 0, sizeof *lf);
    int height = f->vfHeight;
    int width = f->vfWidth;
    if (size == LA_DOUBLETOP || size == LA_DOUBLEBOTTOM)
        height *= 2;
    if (size != LA_NORMAL)
        width *= 2;
    if (height == 0 && width == 0)
        return false;
    // A bitmap face cannot be squeezed below square cells.
    if (width >= height && !f->bTrueType)
        height = width + 1;
    if (height < 3 || width <= 2)
        height = width = 4;
    lf->lfHeight = height;
    lf->lfWidth = width;
    lf->lfWeight = bold ? 700 : 400;
    lf->lfCharSet = 1;
    lf->lfQuality = size ? 2 : 1;
    lf->lfPitchAndFamily = 4;
    switch (f->vfFaceType) {
    case 1:
        lf->lfItalic = 1;
        break;
    case 2:
        lf->lfWeight = 700;
        break;
    case 3:
        lf->lfItalic = 1;
        lf->lfWeight = 700;
        break;
    }
    memcpy(lf->lfFaceName, f->vfFaceName, sizeof f->vfFaceName);
    lf->lfFaceName[sizeof f->vfFaceName] = '\0';
    return true;
}

// Cell width and caret follow the display cursor's line: a double-width
// or double-height line has cells twice as wide.
bool applyCellWidth(LPTE lpte, int lineattr)
{
    int old = lpte->xChar;
    lpte->xChar = vidLineSize(lineattr) != LA_NORMAL ? 2 * lpte->xCharOrg : lpte->xCharOrg;
    if (lpte->xChar < 1)
        lpte->xChar = 1;
    if (lpte->xChar == old)
        return false;
    for (int32_t& s : lpte->nSpacing)
        s = lpte->xChar;
    vidcurtype(lpte, lpte->tCaret);
    return true;
}

} // namespace

int VidLoadFont(LPTE lpte, const char* face, const char* cpfile, const char* codepage, int slot, int style,
                int scalable)
{
    if (!lpte || slot > VID_FALLBACK_FONT || slot < -1)
        return -1;
    if (slot == -1) {
        if (lpte->nFonts >= VID_FALLBACK_FONT)
            return -1;
        slot = lpte->nFonts++;
    } else if (slot >= lpte->nFonts && slot != VID_FALLBACK_FONT) {
        lpte->nFonts = slot + 1;
    }
    VIDFONT* f = &lpte->vidFonts[slot];
    if (slot == lpte->nCurFont || (slot == 0 && lpte->nCurFont == VID_FALLBACK_FONT))
        deselectFont(lpte);
    // Every line may look different now.
    vidMarkAllPixels(lpte);
    if (slotInUse(f) || f->vfTCSMap) {
        deleteSlotFonts(f);
        TCSFreeTbl(f->vfTCSMap);
        f->vfTCSMap = nullptr;
        f->vfFaceName[0] = '\0';
    }
    if (!face || !*face)
        return slot;
    unsigned char* map = loadSlotMap(lpte, cpfile, codepage);
    if (!map)
        return -1;
    memset(f, 0, sizeof *f);
    f->bTrueType = scalable ? 1 : 0;
    f->vfType = 0;
    if (lpte->vextend && lpte->nFixedFontSize > 0) {
        f->vfWidth = lpte->nFixedFontSize;
        f->vfHeight = lpte->nFixedFontSize + lpte->nFixedFontSize / 2;
    } else {
        f->vfWidth = 7;
        f->vfHeight = 13;
    }
    f->vfFaceType = style;
    snprintf(f->vfFaceName, sizeof f->vfFaceName, "%s", face);
    f->bUnicode = sameName(codepage, kUnicodeCodePage) ? 1 : 0;
    f->vfTCSMap = map;
    return slot;
}

void vidDeleteFont(LPTE lpte, int slot)
{
    if (!lpte || slot < 0 || slot >= VID_FONT_SLOTS)
        return;
    deleteSlotFonts(&lpte->vidFonts[slot]);
    deselectFont(lpte);
    vidMarkAllPixels(lpte);
}

void vidUnloadFonts(LPTE lpte)
{
    if (!lpte)
        return;
    vidMarkAllPixels(lpte);
    for (VIDFONT& f : lpte->vidFonts) {
        deleteSlotFonts(&f);
        TCSFreeTbl(f.vfTCSMap);
        f.vfTCSMap = nullptr;
        f.vfFaceName[0] = '\0';
    }
    lpte->nFonts = 0;
    deselectFont(lpte);
}

void vidResizeFonts(LPTE lpte, int width, int height)
{
    if (!lpte || width < 1 || height < 1)
        return;
    bool changed = false;
    for (VIDFONT& f : lpte->vidFonts) {
        if (!slotInUse(&f) || f.vfType != 0 || (f.vfWidth == width && f.vfHeight == height))
            continue;
        deleteSlotFonts(&f);
        f.vfWidth = width;
        f.vfHeight = height;
        changed = true;
    }
    if (!changed)
        return;
    vidMarkAllPixels(lpte);
    // Cell geometry follows the font at once, so the next size computation
    // and the caret already see the new cells.
    int slot = lpte->nCurFont >= 0 && lpte->nCurFont < VID_FONT_SLOTS ? lpte->nCurFont : 0;
    deselectFont(lpte);
    if (lpte->nFonts > 0)
        vidDetermineFont(lpte, slot);
}

PGL_HFONT vidSlotFont(LPTE lpte, int slot, int size, int bold)
{
    if (slot < 0 || slot >= VID_FONT_SLOTS || size < LA_NORMAL || size > LA_DOUBLEBOTTOM)
        return nullptr;
    VIDFONT* f = &lpte->vidFonts[fontSource(lpte, slot)];
    int row = size < 2 ? size : 2, col = bold ? 1 : 0;
    PGL_HFONT* font = &f->vfhFont[row][col];
    if (!*font && !f->vfFailed[row][col]) {
        PGL_LOGFONT lf;
        if (describeFont(f, size, bold ? 1 : 0, &lf)) {
            f->vfLogFont = lf;
            *font = PGL_CreateFontIndirect(&lf);
            if (!*font)
                TE_Trace(VID_TRACE_FONT, "vid: no font for '%s' %dx%d\n", f->vfFaceName, lf.lfWidth, lf.lfHeight);
        }
        f->vfFailed[row][col] = *font ? 0 : 1;
    }
    return *font;
}

void vidDetermineFont(LPTE lpte, int slot)
{
    if (slot == VID_LINEDRAW_FONT) {
        lpte->nCurFont = VID_LINEDRAW_FONT;
        lpte->hCurFont = nullptr;
        return;
    }
    if (lpte->nFonts <= 0)
        VidLoadFont(lpte, "Term", "", "1251", 0, 0, 0);
    if (slot < 0 || (slot >= lpte->nFonts && slot != VID_FALLBACK_FONT) || slot >= VID_FONT_SLOTS)
        slot = 0;
    int lineattr = vidLineAttrAt(lpte, lpte->yPOS);
    lpte->nCurFont = slot;
    lpte->nCurBold = (lpte->physattr & PA_BOLD) ? 1 : 0;
    lpte->nCurLineAttr = lineattr;
    VIDFONT* f = &lpte->vidFonts[fontSource(lpte, slot)];
    int size = vidLineSize(lineattr);
    PGL_HFONT font = vidSlotFont(lpte, slot, size, lpte->nCurBold);
    lpte->hCurFont = font;
    if (font) {
        if (size == LA_NORMAL && f->vfWidth > 0 && f->vfHeight > 0) {
            lpte->xCharOrg = f->vfWidth;
            lpte->yChar = f->vfHeight;
        }
        applyCellWidth(lpte, lineattr);
    }
    lpte->recalc = 1;
}

int vidGlyphFor(LPTE lpte, int tc, int* slot)
{
    if (tc < TCS_CHAR_FIRST || tc > TCS_CHAR_LAST)
        tc = TCS_QUESTION;
    int t2 = TCStoTERMTCS2[tc - TCS_CHAR_FIRST];
    if ((lpte->fWinLookFeel || lpte->bLineDraw || lpte->bChiseled) && T2toGraphics[t2]) {
        *slot = VID_LINEDRAW_FONT;
        return t2;
    }
    for (int i = 0; i < lpte->nFonts && i < VID_FONT_SLOTS; ++i) {
        const unsigned char* map = lpte->vidFonts[i].vfTCSMap;
        if (map && map[tc - TCS_CHAR_FIRST]) {
            *slot = i;
            return map[tc - TCS_CHAR_FIRST];
        }
    }
    *slot = VID_FALLBACK_FONT;
    return '?';
}

int vidUnicodeSlot(LPTE lpte)
{
    for (int i = 0; i < lpte->nFonts && i < VID_FONT_SLOTS; ++i)
        if (lpte->vidFonts[i].bUnicode && slotInUse(&lpte->vidFonts[i]))
            return i;
    return -1;
}

int vidSetInuseFont(LPTE lpte, int tc)
{
    int slot = VID_FALLBACK_FONT;
    int byte = 0;
    // A double-byte half arrives as 512 + its byte; it is tested first, so
    // that halves in the box-drawing range stay halves (the stream's lead
    // flag must see every byte of the pair).
    bool dbcs = lpte->MBMode >= 2 && lpte->MBMode <= 4 && tc >= TCS_CHAR_FIRST && tc <= TCS_CHAR_FIRST + 255 &&
                vidIsDBCS(lpte, tc & 0xFF, 1);
    if (dbcs) {
        slot = vidUnicodeSlot(lpte);
        byte = slot >= 0 ? tc & 0xFF : 0;
        if (byte == 0) {
            slot = VID_FALLBACK_FONT;
            byte = '?';
        }
    } else {
        byte = vidGlyphFor(lpte, tc, &slot);
    }
    int bold = (lpte->physattr & PA_BOLD) ? 1 : 0;
    int lineattr = vidLineAttrAt(lpte, lpte->yPOS);
    if (slot != lpte->nCurFont ||
        (slot != VID_LINEDRAW_FONT && (bold != lpte->nCurBold || lineattr != lpte->nCurLineAttr)))
        vidDetermineFont(lpte, slot);
    return byte;
}

void VidLineAttr(LPTE lpte, int attr)
{
    if (attr == lpte->nLastLineAttr)
        return;
    if (applyCellWidth(lpte, vidLineAttrAt(lpte, lpte->yPOS)))
        deselectFont(lpte);
    lpte->recalc = 1;
    lpte->nLastLineAttr = attr;
}
