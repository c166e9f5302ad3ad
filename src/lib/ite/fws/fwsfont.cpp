// Fonts: families of eight variants sharing one cell size, the system
// font of the status line, the APL font, and automatic sizing, which picks
// the cell size at which the logical screen and the status rows fill the
// window.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fwsint.h"

namespace {

// Faces tried, in order, when a face cannot be opened: the terminal's own
// face through the font directories, then a font file most systems have.
const char* const kFallbackFaces[] = {"lucon", "Term", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};
constexpr int kFitSteps = 64;  // bound of the fitting loop (each step opens two fonts)

void copyFace(char* dst, size_t size, const char* src) { snprintf(dst, size, "%s", src ? src : ""); }

PGL_HFONT createVariant(const PGL_LOGFONT& base, bool bold, bool italic)
{
    PGL_LOGFONT lf = base;
    lf.lfWeight = bold ? 700 : 400;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = 0;  // underlining is a line the row painter draws
    return PGL_CreateFontIndirect(&lf);
}

// A font of the face, or of the first fallback face that opens (the face
// in *lf is then replaced); null when none does.
PGL_HFONT createWithFallback(PGL_LOGFONT* lf, bool* fellBack)
{
    if (PGL_HFONT h = PGL_CreateFontIndirect(lf))
        return h;
    for (const char* face : kFallbackFaces) {
        copyFace(lf->lfFaceName, sizeof lf->lfFaceName, face);
        if (PGL_HFONT h = PGL_CreateFontIndirect(lf)) {
            if (fellBack)
                *fellBack = true;
            return h;
        }
    }
    return nullptr;
}

struct Metrics {
    int advance;   // of "a": the cell width of a monospaced face
    int widest;    // the widest single glyph
    int height;    // line height
};

Metrics measure(fws_s* f, PGL_HFONT font)
{
    Metrics m{0, 0, 0};
    pgl_t* pgl = fws_pgl(f);
    if (!pgl || !font)
        return m;
    PGL_HDC hdc = setuphdc(f);
    PGL_HGDIOBJ old = PGL_SelectObject(hdc, font);
    PGL_ABC abc{};
    PGL_GetCharABCWidths(hdc, 'a', 'a', &abc);
    RasterFontInfo info{};
    wingetfontinfo(pgl, &info);
    m.advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    m.widest = info.maxWidth;
    m.height = info.height;
    if (old)
        PGL_SelectObject(hdc, old);
    releasehdc(f);
    return m;
}

// Deletes a font handle of the record, first selecting `instead` where it
// was selected: a deleted font must never stay in the context.
void dropFont(fws_s* f, PGL_HFONT font, PGL_HFONT instead)
{
    if (!font)
        return;
    if (f->current_font == font)
        f->current_font = instead;
    if (f->hwnd) {
        PGL_HDC dc = PGL_GetDC(f->hwnd);
        if (dc->font == font && instead)
            PGL_SelectObject(dc, instead);
    }
    PGL_DeleteObject(font);
}

bool getfontIndirect(fws_s* f, FONTINFO* fam, const PGL_LOGFONT* lf)
{
    PGL_LOGFONT base = *lf;
    base.lfHeight = std::abs(base.lfHeight);
    PGL_HFONT regular = createWithFallback(&base, &fam->fallback);
    if (!regular)
        return false;
    if (base.lfWidth == 0) {
        // Text runs fill their cells by the font's width: give it one.
        base.lfWidth = measure(f, regular).advance;
        if (PGL_HFONT sized = base.lfWidth > 0 ? createVariant(base, false, false) : nullptr) {
            PGL_DeleteObject(regular);
            regular = sized;
        }
    }
    static const int kOrder[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1},
                                     {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    for (const auto& o : kOrder) {
        PGL_HFONT h = (o[0] || o[1] || o[2]) ? createVariant(base, o[0], o[2]) : regular;
        if (!h) {
            PGL_MessageBeep(0);
            h = createVariant(base, false, false);
        }
        Metrics m = measure(f, h);
        fam->font[o[0]][o[1]][o[2]] = AttrFont{h, PGL_POINT{m.advance, m.height}};
    }
    return true;
}

void deleteFamilyFonts(fws_s* f, FONTINFO* fam, PGL_HFONT instead)
{
    for (auto& b : fam->font)
        for (auto& u : b)
            for (AttrFont& v : u) {
                dropFont(f, v.hfont, instead);
                v.hfont = nullptr;
            }
}

// One extra font of the window (system or APL) at the cell size of `lf`,
// replacing the old one; the old one stays when the new one cannot be made.
void replaceExtraFont(fws_s* f, PGL_HFONT* slot, const PGL_LOGFONT& lf, const char* face, PGL_LOGFONT* keep)
{
    PGL_LOGFONT l = lf;
    copyFace(l.lfFaceName, sizeof l.lfFaceName, face);
    // Character set 0: the graphics layer's set 2 picks a symbol character
    // map, which these Unicode faces must not use.
    l.lfCharSet = 0;
    l.lfWeight = 400;
    l.lfItalic = 0;
    PGL_HFONT h = createWithFallback(&l, nullptr);
    if (!h)
        return;
    PGL_HFONT old = *slot;
    *slot = h;
    if (keep)
        *keep = l;
    dropFont(f, old, fws_regularfont(f));
}

bool sameSize(const PGL_LOGFONT& a, int width, int height) { return a.lfWidth == width && a.lfHeight == height; }

} // namespace

void getlft(PGL_LOGFONT* lf, const char* face, int size, int charset)
{
    memset(lf, 0, sizeof *lf);
    lf->lfHeight = size;
    lf->lfWidth = 0;
    lf->lfWeight = 400;
    lf->lfCharSet = static_cast<uint8_t>(charset);
    lf->lfQuality = 3;
    copyFace(lf->lfFaceName, sizeof lf->lfFaceName, face);
}

FONTINFO* newfont(fws_s* f, const char* face, int height, int charset, const PGL_LOGFONT* lf)
{
    int width = lf ? lf->lfWidth : 0;
    char key[sizeof FONTINFO::face];
    copyFace(key, sizeof key, face);
    for (FONTINFO* fam = f->fontlist; fam; fam = fam->next)
        if (strcmp(fam->face, key) == 0 && fam->height == height && fam->width == width)
            return fam;
    PGL_LOGFONT l;
    if (lf)
        l = *lf;
    else
        getlft(&l, face, height, charset);
    FONTINFO* fam = static_cast<FONTINFO*>(calloc(1, sizeof(FONTINFO)));
    if (!fam)
        return nullptr;
    copyFace(fam->face, sizeof fam->face, key);
    fam->height = height;
    fam->width = width;
    fam->pointsize = f->pointsize;
    if (!getfontIndirect(f, fam, &l)) {
        free(fam);
        return nullptr;
    }
    FONTINFO** link = &f->fontlist;
    while (*link)
        link = &(*link)->next;
    *link = fam;
    return fam;
}

void deletefont(fws_s* f, FONTINFO* fam)
{
    if (!fam || --fam->ref_count > 0)
        return;
    for (FONTINFO** link = &f->fontlist; *link; link = &(*link)->next) {
        if (*link == fam) {
            *link = fam->next;
            break;
        }
    }
    PGL_HFONT instead = f->fws_extattr.fontptr != fam ? fws_regularfont(f) : nullptr;
    if (f->fws_extattr.fontptr == fam)
        f->fws_extattr.fontptr = nullptr;
    deleteFamilyFonts(f, fam, instead);
    free(fam);
}

void free_fontlist(fws_s* f)
{
    f->fws_extattr.fontptr = nullptr;
    f->current_font = nullptr;
    while (FONTINFO* fam = f->fontlist) {
        f->fontlist = fam->next;
        deleteFamilyFonts(f, fam, nullptr);
        free(fam);
    }
    dropFont(f, f->system_font, nullptr);
    dropFont(f, f->apl_font, nullptr);
    f->system_font = f->apl_font = nullptr;
}

void do_newfont(fws_s* f, FONTINFO* fam, int attr, int update)
{
    caret_hide(f);
    FONTINFO* old = f->fws_extattr.fontptr;
    if (fam != old) {
        ++fam->ref_count;
        f->fws_extattr.fontptr = fam;
    }
    f->fws_extattr.ext_attr = FWS_EXT_FONT | (static_cast<unsigned>(attr) & 0xFF);
    const AttrFont& regular = fam->font[0][0][0];
    int width = 0;
    for (auto& b : fam->font)
        for (auto& u : b)
            for (AttrFont& v : u)
                width = std::max(width, v.charsize.x);
    if (width > 0 && regular.charsize.y > 0)
        f->charsize = PGL_POINT{width, regular.charsize.y};
    f->current_font = regular.hfont;
    f->current_charsize = regular.charsize;
    f->penfixup = std::max(0, f->charsize.y - regular.charsize.y);
    f->x_adj_flag = 1;
    if (f->hwnd)
        PGL_SelectObject(PGL_GetDC(f->hwnd), regular.hfont);
    if (old && old != fam)
        deletefont(f, old);
    fws_computemaxwdw(f);
    sizewnd(f);
    my_create_caret(f);
    if (update)
        update_screen_now(f);
    caret_show(f);
}

int fws_newfontIndirectBasic(fws_s* f, const PGL_LOGFONT* lf, int attr, int update)
{
    FONTINFO* fam = newfont(f, lf->lfFaceName, lf->lfHeight, lf->lfCharSet, lf);
    if (!fam)
        return 0;
    f->lft = *lf;
    do_newfont(f, fam, attr, update);
    return 1;
}

void do_adjust_on_size(fws_s* f, int w, int h, const char* face, int charset, int* width, int* height)
{
    // The status line takes two rows of the fitted height as well.
    int rows = std::max(1, f->wndsize.y) + 2;
    int cols = std::max(1, f->vport > 0 ? f->vport : f->wndsize.x);
    int ch = std::max(1, h / rows), cw = std::max(1, w / cols);
    if (f->sizeTable) {
        const SIZETABLE* best = nullptr;
        for (const SIZETABLE* t = f->sizeTable; t->height > 0; ++t)
            if (t->height <= ch && (!best || t->height > best->height))
                best = t;
        if (best) {
            int avail = strcmp(face, "FTCASC") == 0 ? cw : cw - 1;
            int pick = 0;
            for (int i = 0; i < best->no_of_widths && i < 20; ++i)
                if (best->width[i] <= avail && best->width[i] > pick)
                    pick = best->width[i];
            ch = best->height;
            cw = pick > 0 ? pick : cw;
        }
        *width = cw;
        *height = ch;
        return;
    }
    PGL_LOGFONT lf;
    getlft(&lf, face, ch, charset);
    for (int step = 0; step < kFitSteps; ++step) {
        lf.lfWidth = cw;
        lf.lfHeight = ch;
        bool wideOk = true, highOk = true;
        for (bool bold : {true, false}) {
            PGL_HFONT font = createVariant(lf, bold, bold);
            if (!font)
                continue;
            // The widest single glyph against the column, the line height
            // against the row.
            Metrics m = measure(f, font);
            dropFont(f, font, fws_regularfont(f));
            wideOk = wideOk && m.widest <= cw;
            highOk = highOk && m.height <= ch;
        }
        bool changed = false;
        if (!wideOk && cw > 1) {
            --cw;
            changed = true;
        }
        if (!highOk && ch > 1) {
            --ch;
            changed = true;
        }
        if (!changed)
            break;
    }
    *width = cw;
    *height = ch;
}

int change_to_newfont(fws_s* f, const PGL_LOGFONT* lf, int attr, int update, int autoscale, const SIZETABLE* table,
                      int cols, FwsEnumProc enumf, FwsSizeComplete complete)
{
    int savedScale = f->auto_scale, savedVport = f->vport;
    const SIZETABLE* savedTable = f->sizeTable;
    FwsEnumProc savedEnum = f->enum_func;
    FwsSizeComplete savedComplete = f->OnSizeCompleteProc;
    f->auto_scale = autoscale;
    f->sizeTable = table;
    f->vport = cols > 0 ? std::min(cols, f->wndsize.x) : f->wndsize.x;
    f->enum_func = enumf;
    f->OnSizeCompleteProc = complete;
    PGL_LOGFONT nl = *lf;
    if (autoscale && f->hwnd) {
        PGL_RECT c;
        PGL_GetClientRect(f->hwnd, &c);
        int w = c.right - c.left - f->xadj - f->user_space_horz;
        int h = c.bottom - c.top - f->yadj - f->user_space_vert;
        int cw = 0, ch = 0;
        do_adjust_on_size(f, w, h, nl.lfFaceName, nl.lfCharSet, &cw, &ch);
        if (sameSize(*lf, cw, ch) && f->fws_extattr.fontptr)
            return 0;
        nl.lfWidth = cw;
        nl.lfHeight = ch;
    }
    replaceExtraFont(f, &f->apl_font, nl, "Apl385", &f->lft_apl);
    replaceExtraFont(f, &f->system_font, nl, "lucon", nullptr);
    if (!fws_newfontIndirectBasic(f, &nl, attr, 0)) {
        f->auto_scale = savedScale;
        f->sizeTable = savedTable;
        f->vport = savedVport;
        f->enum_func = savedEnum;
        f->OnSizeCompleteProc = savedComplete;
        return 0;
    }
    fws_enumextattr(f, enumf);
    if (complete)
        complete(f->hwnd, nl.lfWidth, nl.lfHeight);
    if (update)
        update_screen_now(f);
    return 1;
}

int fws_autosize(fws_s* f, int update, int autoscale, const SIZETABLE* table, int cols, FwsEnumProc enumf,
                 FwsSizeComplete complete)
{
    if (!autoscale) {
        f->auto_scale = 0;
        return 0;
    }
    if (f->auto_scale)
        return 0;  // already on: nothing changes
    int attr = static_cast<int>(f->fws_extattr.ext_attr & 0xFF);
    int changed = change_to_newfont(f, &f->lft, attr, update, 1, table, cols, enumf, complete);
    if (!changed && update)
        update_screen_now(f);
    return changed;
}

void fws_onsize(fws_s* f)
{
    if (!f || !f->hwnd)
        return;
    caret_hide(f);
    if (f->auto_scale)
        change_to_newfont(f, &f->lft, static_cast<int>(f->fws_extattr.ext_attr & 0xFF), 0, 1, f->sizeTable, f->vport,
                          f->enum_func, f->OnSizeCompleteProc);
    sizewnd(f);
    stdiopaint(f, nullptr);
    caret_show(f);
}
