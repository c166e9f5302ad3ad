// The session's 3270 side: the 3270 terminal and its screen built for the
// tab, host records from the data pump, keys and mouse, settings, copy.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>

#include "app3270.h"
#include "appconfig.h"
#include "appint.h"
#include "cp3270.h"
#include "kelconnection.h"
#include "keldict.h"
#include "keymap.h"
#include "macro.h"
#include "macrosecret.h"
#include "screen.h"
#include "tcs.h"
#include "te/te.h"
#include "te/teclip.h"
#include "te3270.h"
#include "trace.h"

namespace {

int SendBytes(void* ctx, const unsigned char* b, int n)
{
    auto* app = static_cast<app_s*>(ctx);
    return app_bcomout(app, reinterpret_cast<const char*>(b), n) < 0 ? 0 : n;
}

void SendEOR(void* ctx) { app_sendeor(static_cast<app_s*>(ctx)); }

bool Connected(void* ctx) { return app_is_connected(static_cast<app_s*>(ctx)) != 0; }

void Bell(void*) { PGL_MessageBeep(0); }

void Resized(void* ctx, int, int)
{
    auto* app = static_cast<app_s*>(ctx);
    if (app->tnScreen) TE3270ScreenPartitionChanged(app->tnScreen);
}

// A settings colour 1-16 as the palette's colour with an opaque alpha;
// false when the setting is missing or out of range.
bool PaletteSetting(KelDict* d, const char* key, uint32_t* colour)
{
    int v = d->intValueForKey(key);
    if (v < 1 || v > 16) return false;
    *colour = 0xFF000000u | AppPalette(v);
    return true;
}

// The PC keyboard's keys as a 3270's: F1-F12 are PF1-PF12, with Shift
// PF13-PF24, Ctrl+F1-F3 PA1-PA3; Escape is Reset, End erases to the end of
// the field, Pause is Clear; keypad keys type their characters.
int KeyFor3270(int c)
{
    if (c >= TCS_F1 && c <= TCS_F12) return TK_PF1 + (c - TCS_F1);
    if (c >= TCS_F13 && c <= TCS_F19) return TK_PF1 + 12 + (c - TCS_F13);
    if (c >= TCS_SF1 && c < TCS_SF1 + 12) return TK_PF1 + 12 + (c - TCS_SF1);
    if (c >= TCS_CF1 && c < TCS_CF1 + 3) return TK_PA1 + (c - TCS_CF1);
    if (c >= TCS_KP0 && c <= TCS_KP9) return '0' + (c - TCS_KP0);
    switch (c) {
    case TCS_ESC: return TK_RESET;
    case TCS_END: return TK_EEOF;
    case TCS_PAUSE: return TK_CLEAR;
    case TCS_SHIFTTAB: return TK_BACKTAB;
    case TCS_KPENTER: case TCS_CENTER: return TK_ENTER;
    case TCS_KPMINUS: return '-';
    case TCS_KPPOINT: return '.';
    case TCS_KPCOMMA: return ',';
    case TCS_KPPLUS: return '+';
    case TCS_KPSTAR: return '*';
    case TCS_KPSLASH: return '/';
    default: return c;
    }
}

// ---- Macro hooks -------------------------------------------------------------------

// A key as typed, without being recorded.
void SendKey(app_s* app, int c);

void MacroSendKey(void* ctx, int code) { SendKey(static_cast<app_s*>(ctx), code); }

void MacroPlaceCursor(void* ctx, int col, int row)
{
    auto* app = static_cast<app_s*>(ctx);
    te3270* t = app->lptn;
    if (!t || col < 0 || row < 0 || col >= t->NumberColumns || row >= t->NumberLines) return;
    t->CursorAddress = row * t->NumberColumns + col;
    app_3270_show(app);
}

std::string MacroScreenHash(void* ctx)
{
    auto* app = static_cast<app_s*>(ctx);
    return app->lptn ? ScreenHash(app->lptn) : std::string();
}

bool MacroConnectedHost(void* ctx, std::string* host)
{
    auto* app = static_cast<app_s*>(ctx);
    if (!app_is_connected(app) || !app->_dict) return false;
    *host = app->_dict->stringValueForKey("node");
    return true;
}

std::string MacroUserName(void* ctx)
{
    auto* app = static_cast<app_s*>(ctx);
    return app->_dict ? app->_dict->stringValueForKey("user") : std::string();
}

// Macro messages take the status line until the host writes again.
void MacroStatus(void* ctx, const char* message)
{
    auto* app = static_cast<app_s*>(ctx);
    TE_Trace(0x200000, "macro: %s\n", message);
    if (!app->lptn || !message) return;
    std::snprintf(app->lptn->status_msg, sizeof app->lptn->status_msg, "%s", message);
    app_3270_show(app);
}

// Keys typed into a non-display field are recorded as a reference, never
// as the keys themselves.
bool CursorInHiddenField(const te3270* t)
{
    return (FieldAttributes(t, t->CursorAddress) & FA_DISPLAY_MASK) == FA_NONDISPLAY;
}

void SendKey(app_s* app, int c)
{
    te3270* t = app->lptn;
    int key = KeyFor3270(c);
    if (isTCS(key)) {
        // A typed character, in the character code space: its Unicode goes
        // through the host code page.
        if (unsigned u = app->lpte ? TCSToUnicode(app->lpte, key) : 0) tn3270_type_char(t, u);
    } else {
        tn3270_input(t, key);
    }
    TN3270_tx_send_attempt(t);
    app_3270_show(app);
}

} // namespace

bool app_3270_build(app_s* app)
{
    if (app->lptn) return true;
    te3270* t = TE3270Init(nullptr);
    if (!t) return false;
    t->host.ctx = app;
    t->host.send = SendBytes;
    t->host.sendEOR = SendEOR;
    t->host.connected = Connected;
    t->host.bell = Bell;
    t->host.resized = Resized;
    t->m_pThis = app;
    app->lptn = t;
    app->tnScreen = TE3270ScreenCreate(t, wingethwnd(app->pgl));
    if (!app->tnScreen) {
        TE3270Destroy(t);
        app->lptn = nullptr;
        return false;
    }
    auto* m = new MacroSession();
    m->configDirectory = app_get_config_directory();
    MacroHooks& h = m->hooks;
    h.ctx = app;
    h.send_key = MacroSendKey;
    h.place_cursor = MacroPlaceCursor;
    h.screen_hash = MacroScreenHash;
    h.connected_host = MacroConnectedHost;
    h.user_name = MacroUserName;
    h.status = MacroStatus;
    macro_use_desktop_secrets(&h);
    app->macro = m;
    return true;
}

void app_3270_destroy(app_s* app)
{
    delete app->macro;
    app->macro = nullptr;
    if (app->tnScreen) TE3270ScreenDestroy(app->tnScreen);
    if (app->lptn) TE3270Destroy(app->lptn);
    app->tnScreen = nullptr;
    app->lptn = nullptr;
}

namespace {

// The session's 3270 key map: `keymap3270` names a file of the
// configuration directory written in the key map language, and
// `keymap3270Entry` its entry ("generic" by default). Without one, or when
// it cannot be used (said on the trace channel), the built-in map serves.
void ApplyKeyMap(te3270* t, KelDict* d)
{
    std::string name = d->stringValueForKey("keymap3270");
    std::string entry = d->stringValueForKey("keymap3270Entry");
    std::string error;
    if (!name.empty()) {
        std::string dir = app_get_config_directory();
        std::string text;
        // A file name only: a session file cannot point the keyboard at
        // any file of the system.
        bool plain = name.find('/') == std::string::npos && name[0] != '.';
        FILE* f = plain && !dir.empty() ? std::fopen((dir + "/" + name).c_str(), "r") : nullptr;
        if (f) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (256u << 10)) text.append(buf, n);
            std::fclose(f);
            if (text.size() >= (256u << 10)) text.clear();
        }
        if (!text.empty() && TE3270LoadKeyMap(t, text.c_str(), entry.empty() ? "generic" : entry.c_str(), &error))
            return;
        TE_Trace(TRACE_ERROR, "3270 key map \"%.64s\" not used: %s\n", name.c_str(),
                 !plain ? "not a file name of the configuration directory"
                 : text.empty() ? "cannot be read (or over 256 KiB)" : error.c_str());
    }
    TE3270LoadKeyMap(t, kGenericKeyMap, "generic", &error);
}

} // namespace

void app_3270_apply(app_s* app, KelDict* d)
{
    te3270* t = app->lptn;
    if (!t) return;
    int model = d->intValueForKey("em3270idx") + 1;
    if (model < 1 || model > 4) model = 1;
    if (model != t->emode && !app_is_connected(app)) TE3270SetModel(t, model);
    t->extattr = d->intValueForKey("TE3270EnExAtt") != 0;
    if (const char* type = tn3270_ttype(t, t->extattr)) d->setStringForKey("ibmterminalname", type);
    std::string page = d->stringValueForKey("cp3270");
    const Cp3270* cp = page.empty() ? Cp3270Default() : Cp3270Find(page.c_str());
    if (!cp) TE_Trace(TRACE_ERROR, "3270: unknown host code page \"%.32s\"; 037 is used\n", page.c_str());
    TE3270SetCodePage(t, cp);
    t->m_bDesBS = d->intValueForKey("bsdel") != 0;
    ApplyKeyMap(t, d);
    // The session's colours: the four field classes and one background.
    loadDefaultColors(t);
    static const char* const kClassKeys[] = {"colorfg6", "colorfg5", "colorfg8", "colorfg7"};
    uint32_t c;
    for (int i = 0; i < 4; ++i)
        if (PaletteSetting(d, kClassKeys[i], &c)) SetFGColor(t, i, c);
    if (PaletteSetting(d, "bg", &c))
        for (int i = 0; i < TN_COLORS; ++i) SetBGColor(t, i, c);
    if (app->tnScreen) {
        UpdateDefColors(app->tnScreen);
        InvalidateScreen(app->tnScreen);
        RefreshScreen(app->tnScreen);
    }
}

void app_3270_connected(app_s* app)
{
    if (!app->lptn) return;
    app->_haveFirstData = false;
    TE3270Connected(app->lptn, false);
    std::strcpy(app->lptn->status_msg, "DISCONNECTED");
}

void app_3270_disconnected(app_s* app)
{
    if (!app->lptn) return;
    if (app->macro) app_macro_connection_closed(app->macro);
    std::strcpy(app->lptn->status_msg, "DISCONNECTED");
    if (app->tnScreen) DoTerminalOutput(app->tnScreen);
}

void app_3270_data(app_s* app, const unsigned char* buf, int n, bool eor)
{
    te3270* t = app->lptn;
    if (!t) return;
    if (!app->_haveFirstData) {
        t->status_msg[0] = 0;
        app->_haveFirstData = true;
    }
    TE_Trace(TRACE_3270_NET, "rxEOR set to %d\n", eor ? 1 : 0);
    if (n > 0) TE_Trace_Data(TRACE_DATA, "app_on_com", buf, n);
    t->rxEOR = eor ? 1 : 0;
    tn3270_output(t, buf, n);
    TN3270_tx_send_attempt(t);
    if (!eor || !app->macro) return;
    // The end of a host record: a recording notes it, the log-in macro
    // starts at the first one, and playback waiting for this screen goes on.
    app_macro_add_eor(app->macro);
    if (app->_autologin) {
        app->_autologin = false;
        if (!app->_autologinMacroHash.empty()) app_macro_playback(app->macro, app->_autologinMacroHash.c_str());
    }
    app_macro_playback_continue_with_hash(app->macro, ScreenHash(t));
}

void app_3270_banner(app_s* app, const char* line)
{
    te3270* t = app->lptn;
    if (!t || !line) return;
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The field's type is its colour class: past the four field classes it
    // takes the default colour.
    TN3270_WriteToEmulator(t, t->NumberLines - 2, t->NumberLines - 2, 1, text.c_str());
    if (app->tnScreen) {
        InvalidateScreen(app->tnScreen);
        RefreshScreen(app->tnScreen);
    }
}

void app_3270_show(app_s* app)
{
    if (app->tnScreen) DoTerminalOutput(app->tnScreen);
}

int app_3270_onkey(app_s* app, int c)
{
    te3270* t = app->lptn;
    if (!t || !app_is_connected(app)) return 0;
    TE_Trace(0x100, "app_onkey: 0x%x\n", c);
    if (app->macro) app_macro_add_key(app->macro, c, CursorInHiddenField(t));
    SendKey(app, c);
    return 1;
}

void app_3270_paint(app_s* app)
{
    if (app->tnScreen) TE3270ScreenPaint(app->tnScreen, nullptr);
}

void app_3270_resized(app_s* app)
{
    if (app->tnScreen) TE3270ScreenResized(app->tnScreen);
}

void app_3270_mouse(app_s* app, int what, int x, int y, bool keep)
{
    te3270screen* s = app->tnScreen;
    te3270* t = app->lptn;
    if (!s || !t) return;
    switch (what) {
    case 0: {
        // A click places the cursor on the cell under the pointer.
        int col = fws_x_to_cp(s->fws, x);
        int row = t->NumberLines - fws_y_to_cp(s->fws, y) - 1;
        if (col >= 0 && col < t->NumberColumns && row >= 0 && row < t->NumberLines && !keep) {
            if (app->macro) app_macro_add_cursor(app->macro, col, row);
            t->CursorAddress = row * t->NumberColumns + col;
            DoTerminalOutput(s);
        }
        fws_startselection(s->fws, x, y, keep ? 1 : 0);
        break;
    }
    case 1: fws_updateselection(s->fws, x, y); break;
    default: fws_endselection(s->fws, x, y); break;
    }
}

std::string app_3270_selection_text(app_s* app)
{
    return app->tnScreen ? TE3270ScreenSelectionText(app->tnScreen) : std::string();
}

void app_3270_paste(app_s* app, const char* utf8)
{
    te3270* t = app->lptn;
    if (!t || !app_is_connected(app) || !utf8) return;
    const char* p = utf8;
    size_t left = std::strlen(utf8);
    while (left > 0) {
        unsigned u = 0;
        int len = TeReadUtf8(p, left, &u);
        p += len;
        left -= static_cast<size_t>(len);
        if (u == '\r' && left > 0 && *p == '\n') {
            ++p;
            --left;
        }
        if (u == '\r' || u == '\n')
            tn3270_input(t, TK_NEWLINE);
        else if (u >= 0x20 && u != 0xFFFD)
            tn3270_type_char(t, u);
    }
    TN3270_tx_send_attempt(t);
    app_3270_show(app);
}

// ---- The Macro menu --------------------------------------------------------------

int app_3270_macro_state(app_s* app)
{
    if (!app || app->emlib != EM_TN3270 || !app->macro) return 0;
    int state = app_is_connected(app) ? APP_MACRO_AVAILABLE : 0;
    if (app->macro->macroRecording) state |= APP_MACRO_RECORDING;
    if (app->macro->macroPlaying) state |= APP_MACRO_PLAYING;
    return state;
}

bool app_3270_macro_record(app_s* app, const char* title)
{
    if (!(app_3270_macro_state(app) & APP_MACRO_AVAILABLE)) return false;
    const char* type = app->lptn->tn3270term[0] ? app->lptn->tn3270term : nullptr;
    return !app_macro_begin_recording(app->macro, title, nullptr, type).empty();
}

void app_3270_macro_stop(app_s* app)
{
    int state = app_3270_macro_state(app);
    if (state & APP_MACRO_RECORDING) app_macro_stop_recording(app->macro);
    if (state & APP_MACRO_PLAYING) app_macro_stop_playback(app->macro);
}

std::vector<std::pair<std::string, std::string>> app_3270_macro_list(app_s* app)
{
    std::vector<std::pair<std::string, std::string>> list;
    if (!app || !app->macro) return list;
    std::string dir = app_get_macro_directory(app->macro->configDirectory);
    DIR* d = dir.empty() ? nullptr : opendir(dir.c_str());
    if (!d) return list;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".ksmacro") != 0) continue;
        if (KelDict* info = app_macro_get_info(app->macro, name.c_str())) {
            list.emplace_back(name, info->stringValueForKey("title"));
            delete info;
        }
        if (list.size() >= 1000) break;  // a directory of this size is not a menu
    }
    closedir(d);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return list;
}

bool app_3270_macro_play(app_s* app, const char* name)
{
    if (!(app_3270_macro_state(app) & APP_MACRO_AVAILABLE) || !name) return false;
    if (!app_macro_playback(app->macro, name)) return false;
    // The screen may already be the one the macro waits for.
    app_macro_playback_continue_with_hash(app->macro, ScreenHash(app->lptn));
    return true;
}

void app_3270_macro_type_user(app_s* app)
{
    if (app_3270_macro_state(app) & APP_MACRO_AVAILABLE) app_macro_add_username(app->macro);
}

void app_3270_macro_type_password(app_s* app)
{
    if (app_3270_macro_state(app) & APP_MACRO_AVAILABLE) app_macro_add_password(app->macro);
}
