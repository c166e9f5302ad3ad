// The application session: one per tab. It ties a graphics-layer window, a
// terminal record, a settings dictionary, a connection and the tab's widget
// together, runs the data pump from the host to the emulation, sends what
// the emulation and the keyboard produce, applies settings to the engine and
// keeps the titles, the banner and the window size.
//
// Everything here runs on the GUI thread.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "pgl.h"
#include "te/te.h"

class KelDict;
class KelConnection;
class KelTeFrame;
class KelTeWidget;
struct AppPrintJob;
struct AppHostPrint;
struct te3270;
struct te3270screen;
struct MacroSession;

enum APP_EM_LIB { EM_UNIX = 0, EM_TN3270 = 1 };

// Connection kinds of the settings key `commtype`.
enum : int { APP_CONN_TELNET = 1, APP_CONN_TELNET_TLS = 4, APP_CONN_SSH = 5, APP_CONN_LOCAL = 7 };

struct app_s {
    pgl_t* pgl = nullptr;
    int winw = 768, winh = 600;
    LPTE lpte = nullptr;
    te3270* lptn = nullptr;            // 3270 terminal, built when a session first selects it
    te3270screen* tnScreen = nullptr;  // and its screen in the window
    APP_EM_LIB emlib = EM_UNIX;
    MacroSession* macro = nullptr;  // log-in macros of the 3270 session
    KelTeFrame* _frame = nullptr;
    KelTeWidget* _widget = nullptr;
    KelDict* _dict = nullptr;
    int _readFD = 0;
    time_t _connectionStart = 0;
    int _rows = 25, _cols = 80;
    bool _autologin = false;
    std::string _autologinMacroHash;
    bool _haveFirstData = false;
    int _conntype = 0;
    std::string _currentCodepage;
    KelConnection* _conn = nullptr;
    bool needToClose = false;
    bool inConnect = false;

    // Connections replaced while one of their own calls may still be on the
    // stack (a modal dialog runs a nested event loop): deleted once no
    // session code is running (busy is 0).
    std::vector<KelConnection*> retired;
    int busy = 0;
    bool destroyed = false;  // app_destroy ran while busy; freed on the way out

    // Host data drawn into the engine but not yet painted: the screen is
    // painted at most once a frame, however many small reads a flood takes.
    bool paintPending = false;
    uint64_t lastPaint = 0;  // wingettickcount of the last paint
    int updatePeriod = 0;    // period of the running update timer in ms, 0 when stopped
    // Set while the session is being created: host data waits for the event
    // loop, so the start-up banner (which clears the screen) comes first and
    // a shell's first prompt is never wiped by it.
    bool starting = false;

    // Printing (appprint.cpp): the session's one job on the desktop's
    // printer, and the host's print stream, which feeds that job once the
    // user has answered the print dialog.
    AppPrintJob* printJob = nullptr;
    AppHostPrint* hostPrint = nullptr;
};
typedef struct app_s app_t;

// ---- Start-up and lifetime ---------------------------------------------------
// main: winsetargs, app_set_debug_options(null), app_create(null, 0, 0),
// winmainloop.
app_s* app_create(void* frame, int x, int y);
app_s* app_create_connect_dict(void* frame, int x, int y, KelDict* dict);
void app_destroy(app_s* app);
void app_set_debug_options(app_s* app);

// ---- Connection ---------------------------------------------------------------
void app_connect_using_dictionary(app_s* app, KelDict* d);
void app_connect(app_s* app);
void app_disconnect(app_s* app);
void app_connection_made(app_s* app);
int app_is_connected(app_s* app);
KelDict* app_get_connected_dict(app_s* app);
void app_update_timer(app_s* app);

// ---- Data in and out ----------------------------------------------------------
void app_oncom(app_s* app);
int app_comout(app_s* app, int c);
int app_bcomout(app_s* app, const char* buf, int len);
int app_sendeor(app_s* app);
int ttyoutstr(app_s* app, const char* str);

// ---- Callbacks of the graphics layer and the widget ---------------------------
int app_onpaint(app_s* app);
int app_ontimer(app_s* app);
int app_onsync(app_s* app);
int app_onresize(app_s* app, int w, int h, int force);
int app_is_holding_data(app_s* app);
void app_set_holding_data(app_s* app, int s);
int app_scrolled(app_s* app, int value);
void app_update_scrollbar(app_s* app);
void app_close(app_s* app);
void app_use_frame(app_s* app, KelTeFrame* frame);
KelTeFrame* app_create_frame(app_s* app);
KelTeWidget* app_get_widget(app_s* app);
void app_move(app_s* app, int x, int y);

// ---- Titles and banner ----------------------------------------------------------
void app_set_title(app_s* app, const char* title);
std::string app_get_display_name(app_s* app);
int app_draw_banner(app_s* app);
const char* app_get_banner_line();
const char* app_get_version_number();

// ---- Keyboard and mouse -----------------------------------------------------------
int app_onkey(app_s* app, int c);
const char* app_translate_key(app_s* app, int c);
void app_load_keymap(app_s* app);
// Buttons of the mouse calls; a press with Shift held adds APP_MOUSE_SHIFT
// (the selection then grows from where it started).
enum : int { APP_MOUSE_LEFT = 0, APP_MOUSE_MIDDLE = 1, APP_MOUSE_RIGHT = 2, APP_MOUSE_SHIFT = 0x100 };
int app_mouse_press(app_s* app, int button, int x, int y);
int app_mouse_move(app_s* app, int button, int x, int y);
int app_mouse_release(app_s* app, int button, int x, int y);

// ---- Copy and paste -------------------------------------------------------------------
// The selection's text to the clipboard (nothing without a selection).
void app_copy(app_s* app);
// The clipboard's text (PGL_CLIPBOARD), or the primary selection
// (PGL_PRIMARY), sent to the host as pasted text.
void app_paste(app_s* app);
void app_paste_from(app_s* app, int which);
// Starts the capture of received data, or stops it when running.
void app_toggle_capture(app_s* app);

// ---- Settings applied to the engine ----------------------------------------------
void app_set_te_using_dictionary(app_s* app, KelDict* d);
void app_set_te_unsafe_values(app_s* app, KelDict* d);
void app_set_te_safe_values(app_s* app, KelDict* d);
int app_set_vextend(app_s* app, KelDict* d);
int app_set_color(app_s* app, int fg, int bg, KelDict* d, int redraw);
int app_set_emulation(app_s* app, int emulation);
void app_set_rows_cols(app_s* app);
void app_set_rowscols(app_s* app, int rows, int cols);
void app_update_remote_rows(app_s* app, int rows, int cols);
int sl_emulate(LPTE lpte, int nType);

// ---- Import / export of session files -----------------------------------------------
// Imports a session file: it becomes the session's settings, is stored in
// the configuration directory, and the settings editor opens on it.
void app_import_kcf(app_s* app, const char* filename);
// The settings editor ("Connection Settings"), modal. Apply: the session
// takes the configuration chosen there; Connect: it also connects with it;
// Cancel: nothing changes.
void app_do_edit(app_s* app);
// Runs instead of the editor's own exec() (tests): gets the dialog, returns
// its result (1 Apply, 0 Cancel, -1 Connect). Null: the dialog runs.
class KelKCFEdit;
using AppEditHook = int (*)(KelKCFEdit* editor);
void app_set_edit_hook(AppEditHook hook);
void app_do_save_as(app_s* app);
