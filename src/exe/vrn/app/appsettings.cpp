// Applying a session's settings to its terminal engine: emulation, size,
// colours, code pages, backspace, printers.
#include <algorithm>
#include <string>

#include "appconfig.h"
#include "error.h"
#include "lstr.h"
#include "app3270.h"
#include "appint.h"
#include "em.h"
#include "kelconnection.h"
#include "keldict.h"
#include "keltewidget.h"
#include "te/teedit.h"
#include "te/teprint.h"
#include "te/tesb.h"
#include "trace.h"
#include "vid/vid.h"

namespace {

// `emulate` index -> engine emulation number; -1 for the 3270 engine.
constexpr int kEmulations[] = {
    EM_ADM1,  EM_ANSI,   EM_AT386,  EM_IBM3101, EM_PCTERM, EM_SCOANSI, EM_TTY,      EM_TVI912, EM_TVI925,
    EM_TVI950, EM_VT100, EM_LINUX,  EM_VT220,   EM_VT220_7, EM_VT320,  EM_VT320_7,  EM_VT420,  EM_WYSE50,
    EM_WYSE60, EM_WYSE60_25, EM_IBM3151, EM_IBM3151_25, EM_NONE,  EM_NONE,   EM_VT420,  -1,
};
// The index of the table's last entry, the -1; app_set_emulation tests for it before reading the
// table, so the -1 is never handed to the engine as an emulation number.
constexpr int kEmulate3270 = 25;

// A settings colour: 1..16, or 0 for "none"; anything else counts as none
// rather than indexing past the palette.
int ColourSetting(KelDict* d, const char* key)
{
    int v = d->intValueForKey(key);
    return v >= 1 && v <= 16 ? v : 0;
}

// A screen size setting: missing or 0 gives the default, anything beyond
// what the engine holds is clamped.
int SizeSetting(KelDict* d, const char* key, int def, int max)
{
    int v = d->intValueForKey(key);
    return v <= 0 ? def : std::min(v, max);
}

// Printer 1's keys have no suffix and the others carry their number: Key("printcols", 1) is
// "printcols" and Key("printcols", 2) is "printcols2".
std::string Key(const char* base, int printer)
{
    return printer == 1 ? std::string(base) : std::string(base) + std::to_string(printer);
}

// Fills the engine's printer slot n - 1 from printer n's settings, where n runs from 1 to
// TE_PRINTERS.
void ApplyPrinter(LPTE t, KelDict* d, int n)
{
    printer_data* p = &t->pr_data[n - 1];
    // The stored flags are the setting plus one, so a setting of 0 is stored as 1.
    p->m_nPrintStopFlags = d->intValueForKey(Key("PrintStop", n).c_str()) + 1;
    // A negative pause is taken as 0.
    p->prpause = std::max(0, d->intValueForKey(Key("printpause", n).c_str()));
    p->m_nColsPage = d->intValueForKey(Key("printcols", n).c_str());
    p->m_nLinesPage = d->intValueForKey(Key("printlines", n).c_str());
    // Both sizes fall back together. If either one is 0 or negative, the page becomes 80 x 65, so
    // printcols 3 without printlines still gives 80 x 65.
    if (p->m_nColsPage <= 0 || p->m_nLinesPage <= 0) {
        p->m_nColsPage = 80;
        p->m_nLinesPage = 65;
    }
    // The switch is on the whole value: 0 and 1 open a print job, 2 a file, 3 nothing, and every
    // other value the spooler. A value such as 0x12 puts 0x10 into prsettype and, because it is
    // not 0 to 3, also takes the spooler case.
    int v = d->intValueForKey(Key("prnopt", n).c_str());
    int h = v & 0xFF0;
    p->prsettype = h;
    switch (v) {
    case 0:
    case 1:
        p->prmode = PM_PRINTJOB;
        // Only a print job reads IgnorePrintStop. A file printer clears it, and the other cases
        // leave the slot's earlier value.
        p->m_bIgnorePrintStop = d->intValueForKey(Key("IgnorePrintStop", n).c_str());
        break;
    case 2:
        p->prmode = PM_FILE;
        p->m_bIgnorePrintStop = 0;
        lsetstr(&p->prfile, d->stringValueForKey(Key("prnfllst", n).c_str()).c_str());
        // A prnftype of 0 appends and any other value overwrites. Each branch clears the other
        // flag, so at most one of the two is set.
        if (d->intValueForKey(Key("prnftype", n).c_str()) == 0)
            p->prflags = (p->prflags | PRF_APPEND) & ~PRF_OVERWRITE;
        else
            p->prflags = (p->prflags | PRF_OVERWRITE) & ~PRF_APPEND;
        break;
    case 3:
        // The editor's "Ignore": the printer prints nothing.
        p->prmode = PM_NONE;
        break;
    default:
        p->prmode = PM_SPOOLER;
        break;
    }
}

} // namespace

unsigned AppPalette(int n)
{
    // Palette numbers 1..16 read gstartupRGBMap entries 0..15, and any other number reads entry 0.
    // The mask keeps the low 24 bits.
    return gstartupRGBMap[n >= 1 && n <= 16 ? n - 1 : 0] & 0xFFFFFFu;
}

int sl_emulate(LPTE lpte, int nType)
{
    // Both aliases are mapped before the range test, so they are accepted under their other
    // numbers.
    if (nType == EM_VT102) nType = EM_VT100;
    if (nType == EM_IB3101) nType = EM_IBM3101;
    // Accepted values are 0 to EM_TTY plus EM_VT420 and EM_LINUX. Any other value returns error
    // 2088 and leaves emode untouched.
    if ((nType < 0 || nType > EM_TTY) && nType != EM_VT420 && nType != EM_LINUX) return error(2088);
    lpte->emode = nType;
    // If this emulation is already loaded, it is only reset and a failed reset returns -1.
    // Otherwise FixMyEmulator runs before the reset, and that reset's result is not checked.
    if (nType == lpte->teloaded) return EmReset(lpte, nType) < 0 ? -1 : 0;
    FixMyEmulator(lpte);
    EmReset(lpte, nType);
    return 0;
}

int app_set_emulation(app_s* app, int emulation)
{
    TE_Trace(TRACE_EMULATION, "%s: Setting emulation to %d\n", "app_set_emulation", emulation);
    // Index 25 builds the 3270 engine. The window is resized only when the library actually
    // changes, so repeating the setting costs nothing.
    if (emulation == kEmulate3270) {
        if (!app_3270_build(app)) return -1;
        if (app->emlib != EM_TN3270) {
            app->emlib = EM_TN3270;
            app_onresize(app, app->winw, app->winh, 1);
        }
        return 0;
    }
    // For example, an index of 26 or -1 is refused here before kEmulations is read.
    if (emulation < 0 || emulation >= static_cast<int>(std::size(kEmulations))) {
        // An index outside the table is not applied.
        return -1;
    }
    int emode = kEmulations[emulation];
    if (!EmFindProcs(emode)) {
        // No terminal behind this index in this build: keep the current one
        // rather than leave a screen that answers nothing.
        TE_Trace(TRACE_EMULATION, "app_set_emulation: no emulation %d, keeping %d\n", emode, app->lpte->emode);
        return -1;
    }
    // Returning from 3270 to the character-cell engine resizes the window before the emulation is
    // set.
    if (app->emlib != EM_UNIX) {
        app->emlib = EM_UNIX;
        app_onresize(app, app->winw, app->winh, 1);
    }
    int r = sl_emulate(app->lpte, emode);
    vidcalc(app->lpte, static_cast<uint32_t>(app->lpte->_lastsize));
    return r;
}

int app_set_vextend(app_s* app, KelDict* d)
{
    LPTE t = app->lpte;
    t->vextend = d->intValueForKey("vextend") != 0;
    if (t->vextend) {
        int size = d->intValueForKey("vextendFontSize");
        // Sizes above 96 become 96, and 0 or negative sizes become 10. For example, 120 gives 96.
        t->nFixedFontSize = size > 0 ? std::min(size, 96) : 10;
        // With vextend, the resize picks the size and the rows and columns are read back from the
        // engine. Without it, the settings' size is stored first so the resize can use it.
        app_onresize(app, app->winw, app->winh, 1);
        app->_rows = t->vlines;
        app->_cols = t->vcols;
    } else {
        app->_rows = SizeSetting(d, "lines", 25, TE_MAXLINES);
        app->_cols = SizeSetting(d, "col", 80, TE_MAXCOLS);
        app_onresize(app, app->winw, app->winh, 1);
    }
    return 0;
}

int app_set_color(app_s* app, int fg, int bg, KelDict* d, int redraw)
{
    LPTE t = app->lpte;
    TESetSessionColors(t, fg, bg, ColourSetting(d, "colorfg4"));
    int cursor = ColourSetting(d, "CursorColor");
    // A cursor colour of 0 ("none") falls back to palette entry 1.
    winsetcurcolor(app->pgl, AppPalette(cursor ? cursor : 1));
    if (app->_widget) app->_widget->setCursorColor(AppPalette(cursor ? cursor : 1));
    if (redraw) {
        vclear(t);
        vredraw(t);
    }
    return 0;
}

void app_set_rowscols(app_s* app, int rows, int cols)
{
    // Only the character-cell engine is resized. Its scrollback is reset even when the size is
    // unchanged.
    if (app->emlib != EM_UNIX) return;
    LPTE t = app->lpte;
    sbreset(t);
    if (t->vlines == rows && t->vcols == cols) return;
    vsetsize(t, rows, cols, 1);
    vredraw(t);
    vidsync(t);
}

void app_set_rows_cols(app_s* app)
{
    app_set_rowscols(app, app->_rows, app->_cols);
    app_update_remote_rows(app, app->lpte->vlines, app->lpte->vcols);
}

void app_update_remote_rows(app_s* app, int rows, int cols)
{
    // Nothing is sent for a 3270 session or while disconnected.
    if (app->emlib == EM_TN3270 || !app_is_connected(app)) return;
    TE_Trace(TRACE_EMULATION, "app_update_remote_rows to %d %d\n", rows, cols);
    // Telnet hosts hear it too, through the window-size option.
    app->_conn->ChangePtySize(rows, cols);
    app_oncom(app);
}

void app_set_te_unsafe_values(app_s* app, KelDict* d)
{
    app->_conntype = d->intValueForKey("commtype");
    app->_autologin = d->intValueForKey("autologin") != 0;
    app->_autologinMacroHash = d->stringValueForKey("autologinMacroHash");
}

static void app_set_codepage(app_s* app, KelDict* d)
{
    std::string cp = d->stringValueForKey("cptrxin");
    // An empty or unchanged code page is not reloaded.
    if (cp.empty() || cp == app->_currentCodepage) return;
    TESetHostCodePage(app->lpte, app_codepage_file_path().c_str(), cp.c_str());
    app->_currentCodepage = cp;
}

void app_set_te_safe_values(app_s* app, KelDict* d)
{
    if (!app || !app->lpte || !d) return;
    AppBusy busy(app);
    app_flush_screen(app);
    LPTE t = app->lpte;
    app_set_vextend(app, d);
    app_set_emulation(app, d->intValueForKey("emulate"));
    // A 3270 session returns here, so colours, size, code page, backspace and printers are not
    // applied to the character-cell engine.
    if (app->emlib == EM_TN3270) {
        // The character-cell engine stays as it is, out of sight.
        app_3270_apply(app, d);
        return;
    }
    // The screen is cleared and redrawn only while disconnected.
    app_set_color(app, ColourSetting(d, "colorfg0"), ColourSetting(d, "colorbg0"), d, !app_is_connected(app));
    app_set_rows_cols(app);
    t->MBMode = d->intValueForKey("MBMode") != 0;
    app_set_codepage(app, d);
    t->bsdel = d->intValueForKey("bsdel") != 0;
    for (int n = 1; n <= TE_PRINTERS; n++) ApplyPrinter(t, d, n);
    t->m_bAllowScreenRead = d->intValueForKey("AllowScreenRead") != 0;
    t->m_bRefuseHostKeys = d->intValueForKey("RefuseHostKeys") != 0;
    if (app->_widget) {
        std::string kb = d->stringValueForKey("AuxKeyboard");
        app->_widget->setAuxKeyboard(QString::fromStdString(kb.empty() ? "default" : kb));
        app->_widget->showAuxKeyboard(d->intValueForKey("ShowAuxKeyboard") != 0);
    }
    vidcurtype(t, t->tCaret, 0);
    vidsync(t);
    vredraw(t);
}

void app_set_te_using_dictionary(app_s* app, KelDict* d)
{
    if (!app || !d) return;
    // Connection type and autologin change only while disconnected, so a live connection keeps the
    // values it was opened with.
    if (!app_is_connected(app)) app_set_te_unsafe_values(app, d);
    app_set_te_safe_values(app, d);
}
