// The application session: creation, connecting, the data pump, the update
// timer, titles, the banner and the window size.
#include "app.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QSettings>

#include "appconfig.h"
#include "app3270.h"
#include "appint.h"
#include "appprint.h"
#include "lstr.h"
#include "em.h"
#include "kelconnection.h"
#include "kelssh.h"
#include "keltelnet.h"
#include "keldict.h"
#include "kelteframe.h"
#include "keltewidget.h"
#include "qt/pglqt.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "te/teprint.h"
#include "te/tesb.h"
#include "trace.h"
#include "vid/vid.h"

namespace {

// One pump run reads at most this much, or for at most this long, before it
// paints and lets the event loop handle keys and repaints; the socket
// notifier runs it again on the next turn while data remains. A flooding
// program (cat of a large file, `yes`) then still leaves the window
// repainting and Ctrl+C reaching the shell.
constexpr long kPumpBytes = 1L << 20;
constexpr auto kPumpTime = std::chrono::milliseconds(25);

// A flood of host data is painted at most this often; what arrives in
// between is drawn with the next frame (by a later pump run or the update
// timer), so a program writing in small pieces costs one paint per frame,
// not one per read.
constexpr uint64_t kFrameMillis = 20;

constexpr int kConnectTimeoutSeconds = 20;
constexpr int kUpdateTimerMillis = 10;
// A connected session with nothing to finish (no frame to paint, no output
// queued, no held display) ticks this slowly, so a quiet window costs no
// processor time to speak of; any of those brings the fast tick back.
constexpr int kIdleTimerMillis = 250;

bool FrameDue(const app_s* app)
{
    return wingettickcount() - app->lastPaint >= kFrameMillis;
}

// Stored lines the view can scroll back through; 0 without scrollback.
int ScrollbackLines(LPTE t)
{
    return t->_sb.sblinemax ? std::max(0, static_cast<int>(t->_sb.sblastline)) : 0;
}

void SetUpdatePeriod(app_s* app, int ms)
{
    if (!app->_widget || app->updatePeriod == ms) return;
    app->updatePeriod = ms;
    if (ms)
        app->_widget->startUpdateTimer(app, ms);
    else
        app->_widget->stopUpdateTimer();
}

const char kTitleDisconnected[] = "Kestrel VRN - Disconnected";

// Bytes the emulations send to the host (replies, key strings).
int ReplyHook(LPTE lpte, const char* buf, int len)
{
    return lpte && lpte->app ? app_bcomout(lpte->app, buf, len) : 0;
}

void OnResizeHook(app_s* app, int w, int h, int force) { app_onresize(app, w, h, force); }
void OnTimerHook(app_s* app) { app_ontimer(app); }

QWidget* CreateFrameHook(app_s* app) { return app_create_frame(app); }
void UseFrameHook(app_s* app, QWidget* frame) { app_use_frame(app, static_cast<KelTeFrame*>(frame)); }
KelFrame* GetWidgetHook(app_s* app) { return app_get_widget(app); }
const PglQtApp kQtHooks = {CreateFrameHook, UseFrameHook, GetWidgetHook};

void RegisterHooks()
{
    static bool done = false;
    if (done) return;
    done = true;
    EmSetReplyHook(ReplyHook);
    pgl_setappcallbacks(OnResizeHook, OnTimerHook);
    pglqt_setapp(&kQtHooks);
    app_print_register_hooks();
}

void DeleteRetired(app_s* app)
{
    for (KelConnection* c : app->retired) delete c;
    app->retired.clear();
}

// The last piece of a session, once nothing of it runs any more.
void FreeSession(app_s* app)
{
    DeleteRetired(app);
    // The engine closes its printers first: a host print still waiting for
    // its dialog is dropped, one being printed comes out.
    if (app->lpte) TEDestroy(app->lpte);
    app_3270_destroy(app);
    app_print_free(app);
    app->lpte = nullptr;
    delete app->_dict;
    app->_dict = nullptr;
    winfreepgl(app->pgl);
    app->pgl = nullptr;
    delete app;
}

std::string Printf(const char* fmt, const std::string& arg)
{
    char buf[1200];
    snprintf(buf, sizeof buf, fmt, arg.c_str());
    return buf;
}

KelConnection* NewConnection(app_s* app)
{
    switch (app->_conntype) {
    case APP_CONN_LOCAL: return new KelLocalConnection();
    case APP_CONN_SSH: return new KelSSHConnection();
    default: return new KelTelnetConnection();  // Telnet, Telnet with TLS and unknown kinds
    }
}

// Whether the bytes just read end a host record (Telnet IAC EOR), which is
// then taken: the 3270 side interprets a record only once it is complete.
bool TakeRecordEnd(KelConnection* conn)
{
    auto* telnet = dynamic_cast<KelTelnetConnection*>(conn);
    if (!telnet || !telnet->haveEOR()) return false;
    telnet->setEOR(false);
    return true;
}

} // namespace

// ---- Busy guard ------------------------------------------------------------------

AppBusy::AppBusy(app_s* a) : app(a)
{
    if (app) app->busy++;
}

AppBusy::~AppBusy()
{
    if (!app || --app->busy > 0) return;
    if (app->destroyed)
        FreeSession(app);
    else
        DeleteRetired(app);
}

// ---- Start-up and lifetime --------------------------------------------------------

void app_set_debug_options(app_s*)
{
    QSettings settings("Harrowgate Software, Inc.", "Kestrel-VRN");
    unsigned mask = settings.value("debug/mask", 0).toUInt();
    unsigned route = settings.value("debug/route", 0).toUInt();
    TE_Trace_SetMask(mask | 0x80000000u);
    TE_Trace_SetRoute(route | 8);
}

static app_s* app_create_initialize(void* frame, int x, int y)
{
    RegisterHooks();
    app_s* app = new app_s;
    std::string resources = app_resource_path();
    app->pgl = pglqt_wininit(app, resources.c_str());
    if (x == 0 || y == 0) x = y = 100;
    app->winw = app_first_client_width(app->_cols);
    app->winh = app_first_client_height(app->_rows);
    winopen(app->pgl, static_cast<QWidget*>(frame), app->winw, app->winh);
    std::string cpfile = app_codepage_file_path();
    app->lpte = TESimpleInit(nullptr, wingethwnd(app->pgl), cpfile.c_str());
    if (!app->lpte) return app;  // the caller reports it and closes the tab
    app->lpte->pgl = app->pgl;
    app->lpte->app = app;
    std::string conf = app_get_config_directory();
    if (!conf.empty()) lsetstr(&app->lpte->prdir, conf.c_str());
    app_load_keymap(app);
    int fx, fy;
    wingetclientrect(app->pgl, &fx, &fy, &app->winw, &app->winh);
    if (!frame) app_move(app, x, y);
    return app;
}

static app_s* app_create_initialize_continue(app_s* app)
{
    if (!app->lpte) {
        winshowfatalerror(app->pgl, 1, "The terminal engine could not be started (out of memory?).");
        app_close(app);
        return nullptr;
    }
    AppBusy busy(app);
    app->starting = true;
    app_set_title(app, kTitleDisconnected);
    app_set_te_using_dictionary(app, app->_dict);
    app_fit_first_window(app);
    app_connect_using_dictionary(app, app->_dict);
    winresize(app->pgl, app->winw, app->winh);
    app_draw_banner(app);
    app_report_missing_resources(app);
    app->starting = false;
    return app;
}

app_s* app_create(void* frame, int x, int y)
{
    return app_create_connect_dict(frame, x, y, nullptr);
}

app_s* app_create_connect_dict(void* frame, int x, int y, KelDict* dict)
{
    app_s* app = app_create_initialize(frame, x, y);
    app->_dict = dict ? new KelDict(*dict) : app_load_default_config();
    if (!app->_dict) app->_dict = new KelDict();
    return app_create_initialize_continue(app);
}

void app_destroy(app_s* app)
{
    if (!app || app->destroyed) return;
    // The widget is going: nothing may reach it any more.
    app->_widget = nullptr;
    if (app->pgl) app->pgl->widget = nullptr;
    {
        AppBusy busy(app);
        app_disconnect(app);
        app->destroyed = true;
    }
    // The guard freed the session unless one of its own calls is still on
    // the stack (a dialog's nested event loop); the outermost guard frees it then.
}

// ---- Connection ---------------------------------------------------------------------

void app_connect_using_dictionary(app_s* app, KelDict* d)
{
    if (!app || !d) return;
    if (d != app->_dict) {
        delete app->_dict;
        app->_dict = d;
    }
    app_connect(app);
}

void app_connect(app_s* app)
{
    if (!app || !app->_dict || app->destroyed) return;
    AppBusy busy(app);
    app->needToClose = false;
    app->inConnect = true;
    app_set_title(app, Printf("Kestrel VRN - Connecting to %s", app->_dict->stringValueForKey("node")).c_str());
    app->_haveFirstData = false;
    if (app->_conn) app_disconnect(app);
    app_set_te_using_dictionary(app, app->_dict);
    SetUpdatePeriod(app, kUpdateTimerMillis);
    app->_conn = NewConnection(app);
    if (!app->_conn) {
        app->inConnect = false;
        app->_readFD = 0;
        app_connection_made(app);
        return;
    }
    app->_conn->setPGL(app->pgl);
    app->_conn->UseDictionary(app->_dict);
    app->_connectionStart = time(nullptr);
    app->_readFD = app->_conn->MakeConnection();
    app->inConnect = false;
    if (app->_readFD != -2) app_connection_made(app);
}

void app_connection_made(app_s* app)
{
    if (app->_readFD <= 0) {
        SetUpdatePeriod(app, 0);
        app_disconnect(app);
        app_set_title(app, kTitleDisconnected);
        return;
    }
    app_use_read_socket(app, app->_readFD);
    app_set_title(app, Printf("Kestrel VRN - Connected to %s", app_get_display_name(app)).c_str());
    if (app->emlib == EM_TN3270) {
        app_3270_connected(app);
        app_oncom(app);
        return;
    }
    // The remote size update runs the data pump once, which also takes what
    // the connection already holds (an SSH banner read during the log-in
    // would otherwise wait for the next byte on the socket).
    app_update_remote_rows(app, app->lpte->vlines, app->lpte->vcols);
}

void app_use_read_socket(app_s* app, int fd)
{
    app->_readFD = fd;
    if (app->_widget) app->_widget->useReadSocket(fd > 0 ? fd : 0);
}

void app_disconnect(app_s* app)
{
    if (!app || !app->_conn) return;
    AppBusy busy(app);
    KelConnection* conn = app->_conn;
    app->_conn = nullptr;
    conn->Disconnect();
    // The update timer stops: what the host sent last is painted now.
    app_flush_screen(app);
    // A connection's own call (a dialog) may still be on the stack: it is
    // deleted when the outermost session call returns.
    app->retired.push_back(conn);
    SetUpdatePeriod(app, 0);
    app_use_read_socket(app, 0);
    app_set_title(app, kTitleDisconnected);
    if (app->emlib == EM_TN3270) app_3270_disconnected(app);
    if (app->_dict && app->_dict->intValueForKey("closedisc") && !app->inConnect) app->needToClose = true;
}

void app_show_connection_title(app_s* app)
{
    if (app_is_connected(app))
        app_set_title(app, Printf("Kestrel VRN - Connected to %s", app_get_display_name(app)).c_str());
    else
        app_set_title(app, kTitleDisconnected);
}

int app_is_connected(app_s* app)
{
    return app && app->_conn && app->_conn->IsConnected();
}

KelDict* app_get_connected_dict(app_s* app)
{
    return app_is_connected(app) ? app->_dict : nullptr;
}

static void app_print_timeout(app_s* app)
{
    printer_data* p = prcurrent(app->lpte);
    if (!p || !(p->prstat & PR_HELD) || !(p->m_nPrintStopFlags & 2)) return;
    uint32_t now = PGL_GetTickCount();
    if (static_cast<int32_t>(now - static_cast<uint32_t>(app->lpte->prpausestart)) >= p->prpause * 1000)
        setprint(app->lpte, PR_FLUSH);
}

void app_update_timer(app_s* app)
{
    if (!app || app->destroyed || !app->lpte) return;
    AppBusy busy(app);
    if (app->_readFD == -2) {
        // While a dialog of the connection is open the connect is still in
        // progress; asking again would open a second one.
        if (!app->_conn || app->_conn->entryWaiting) return;
        if (time(nullptr) - app->_connectionStart > kConnectTimeoutSeconds) {
            app->_conn->ShowError(1, "Connection timed out.");
            app_disconnect(app);
            return;
        }
        app->_readFD = app->_conn->ContinueConnection();
        if (app->_readFD != -2) app_connection_made(app);
        return;
    }
    if (app->_conn && app->_conn->PendingOutput() > 0 && app->_conn->FlushOutput() < 0) {
        app_disconnect(app);
        if (app->needToClose) app_close(app);
        return;
    }
    if (app->paintPending && FrameDue(app)) app_flush_screen(app);
    if (app_is_holding_data(app)) {
        app_set_holding_data(app, 0);
        app_onpaint(app);
        app_onsync(app);
    }
    app_print_timeout(app);
    app_update_timer_pace(app);
}

void app_update_timer_pace(app_s* app)
{
    if (!app->_conn || app->_readFD <= 0) return;
    bool busy = app->paintPending || app->_conn->PendingOutput() > 0 || app_is_holding_data(app);
    SetUpdatePeriod(app, busy ? kUpdateTimerMillis : kIdleTimerMillis);
}

// ---- Data in and out ------------------------------------------------------------------

void app_oncom(app_s* app)
{
    if (!app || app->destroyed || app->starting || !app->_conn || !app->_conn->IsConnected() || !app->lpte) return;
    AppBusy busy(app);
    LPTE t = app->lpte;
    const bool tn3270 = app->emlib == EM_TN3270;
    winhidecaret(app->pgl);
    winbeginpaint(app->pgl);
    if (!tn3270) sbdisplay(t, 0);
    unsigned char buf[1024];
    long total = 0;
    int n = 0;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        n = app->_conn->Read(buf, sizeof buf);
        if (n == -1) {
            int e = errno;
            TE_Trace(TRACE_CONNECTION, "app_oncom Disconnected with %d %s!\n", e, strerror(e));
            app_disconnect(app);
            break;
        }
        if (tn3270) {
            // The connection stops a read at the end of a record, so a read
            // holds at most one record's end, at its end.
            bool eor = TakeRecordEnd(app->_conn);
            if (n > 0 || eor) app_3270_data(app, buf, n > 0 ? n : 0, eor);
        } else if (n > 0) {
            ttywrite(t, buf, static_cast<size_t>(n));
        }
        total += n > 0 ? n : 0;
        if (n < 0 || app->needToClose || !app->_conn) break;
        // Keep reading while the host has more, within this run's budget.
        if (total >= kPumpBytes || std::chrono::steady_clock::now() - start >= kPumpTime) break;
        int more = app->_conn->HasData();
        if (more < 0) {
            n = more;
            break;
        }
        // A read that gave no data (only Telnet negotiation, say) ends the
        // run unless the connection still holds bytes read earlier.
        if (n == 0 && more == 0) break;
    }
    if (n < 0 && app->_conn && !app->needToClose) app_disconnect(app);
    if (app->needToClose) {
        app_close(app);
        return;
    }
    if (app->_widget && tn3270) {
        app_3270_show(app);
        winendpaint(app->pgl);
        winshowcaret(app->pgl);
    } else if (app->_widget) {
        if (FrameDue(app))
            app_paint_pending(app);
        else
            app->paintPending = true;
        winendpaint(app->pgl);
        winshowcaret(app->pgl);
    }
    app_update_timer_pace(app);
}

void app_paint_pending(app_s* app)
{
    if (!app->lpte) return;
    app->paintPending = false;
    app->lastPaint = wingettickcount();
    ttflush(app->lpte);
    vidsync(app->lpte);
    app_update_scrollbar(app);
}

void app_flush_screen(app_s* app)
{
    if (!app->paintPending) return;
    winhidecaret(app->pgl);
    app_paint_pending(app);
    winshowcaret(app->pgl);
}

int app_comout(app_s* app, int c)
{
    char byte = static_cast<char>(c & 0xFF);
    return app_bcomout(app, &byte, 1);
}

int app_bcomout(app_s* app, const char* buf, int len)
{
    if (!app_is_connected(app) || !buf || len <= 0) return 0;
    int r = app->_conn->Comout(reinterpret_cast<const unsigned char*>(buf), len);
    if (app->_conn && app->_conn->PendingOutput() > 0) app_update_timer_pace(app);
    return r;
}

int app_sendeor(app_s* app)
{
    // The record end goes out as the Telnet command, not as data bytes the
    // connection would escape.
    if (!app_is_connected(app)) return 0;
    int r = app->_conn->SendEOR();
    if (app->_conn && app->_conn->PendingOutput() > 0) app_update_timer_pace(app);
    return r;
}

int ttyoutstr(app_s* app, const char* str)
{
    if (!app || !app->lpte || !str) return 0;
    ttywrite(app->lpte, reinterpret_cast<const unsigned char*>(str), strlen(str));
    ttflush(app->lpte);
    vidsync(app->lpte);
    return 0;
}

// ---- Callbacks -------------------------------------------------------------------------

int app_onpaint(app_s* app)
{
    if (app && app->lpte && app->emlib == EM_UNIX) vredraw(app->lpte);
    if (app && app->emlib == EM_TN3270) app_3270_paint(app);
    return 0;
}

int app_ontimer(app_s* app)
{
    if (app && app->lpte && !app->destroyed) TimerCB(app->lpte);
    return 0;
}

int app_onsync(app_s* app)
{
    if (app && app->emlib == EM_TN3270)
        app_3270_show(app);
    else if (app && app->lpte)
        vidsync(app->lpte);
    return 0;
}

int app_onresize(app_s* app, int w, int h, int force)
{
    if (!app || !app->lpte || app->destroyed) return 0;
    AppBusy busy(app);
    app_flush_screen(app);
    LPTE t = app->lpte;
    if (h < 0) h = 1;
    TE_Trace(TRACE_RESIZE, "app_onresize called for w=%d, h=%d, force=%d\n", w, h, force);
    winsetsize(app->pgl, w, h);
    if (w < 100) w = 100;
    if (h < 100) h = 100;
    if (w == app->winw && h == app->winh && !force) return 0;
    app->winw = w;
    app->winh = h;
    if (app->emlib == EM_TN3270) {
        app_3270_resized(app);
        winsetrepaint(app->pgl, nullptr);
        return 0;
    }
    TEWindowResized(t, w, h);
    winsetrepaint(app->pgl, nullptr);
    if (t->vextend) app_update_remote_rows(app, t->vlines, t->vcols);
    return 0;
}

int app_is_holding_data(app_s* app)
{
    return app && app->lpte && app->lpte->outflag == 0;
}

void app_set_holding_data(app_s* app, int s)
{
    if (app && app->lpte) app->lpte->outflag = !s;
}

// The scroll bar runs from 0 (the oldest stored line at the top) to the
// number of stored lines (the live screen).
int app_scrolled(app_s* app, int value)
{
    if (!app || !app->lpte) return 0;
    LPTE t = app->lpte;
    int linecount = ScrollbackLines(t);
    if (linecount == 0) return 0;
    AppBusy busy(app);
    app_flush_screen(app);
    winhidecaret(app->pgl);
    sbdisplay(t, std::clamp(linecount - value, 0, linecount));
    ttflush(t);
    vidsync(t);
    winshowcaret(app->pgl);
    return 0;
}

void app_update_scrollbar(app_s* app)
{
    if (!app || !app->_widget || !app->lpte) return;
    LPTE t = app->lpte;
    int linecount = ScrollbackLines(t);
    if (linecount == 0) return;
    app->_widget->setScrollBar(0, linecount, linecount - t->_sb.sbcurline, t->vlines);
}

void app_close(app_s* app)
{
    if (app && app->_widget && app->_frame) app->_frame->closeWidget(app->_widget);
}

void app_use_frame(app_s* app, KelTeFrame* frame)
{
    app->_frame = frame;
    if (!app->_widget && frame) frame->addApp(app);
}

KelTeFrame* app_create_frame(app_s* app)
{
    KelTeFrame* frame = new KelTeFrame();
    app_use_frame(app, frame);
    return frame;
}

KelTeWidget* app_get_widget(app_s* app)
{
    if (!app->_widget && app->_frame) app->_frame->addApp(app);
    return app->_widget;
}

void app_move(app_s* app, int x, int y)
{
    if (app && app->_frame) app->_frame->move(x, y);
}

// ---- Titles and banner -------------------------------------------------------------------

void app_set_title(app_s* app, const char* title)
{
    if (app && app->_widget)
        app->_widget->setTitle(app, QString::fromUtf8(title), QString::fromStdString(app_get_display_name(app)));
}

std::string app_get_display_name(app_s* app)
{
    if (!app || !app->_dict) return "None";
    if (app->_conntype == APP_CONN_LOCAL) return "Local Shell";
    return app->_dict->stringValueForKey("node");
}

const char* app_get_version_number()
{
    static char version[32];
    snprintf(version, sizeof version, "%d.%d.%d (%s)", 2, 0, 4, "32");
    return version;
}

const char* app_get_banner_line()
{
    static char line[80];
    snprintf(line, sizeof line, "Kestrel VRN for Linux v%s\r\n", app_get_version_number());
    return line;
}

int app_draw_banner(app_s* app)
{
    if (app && app->emlib == EM_TN3270) {
        app_3270_banner(app, app_get_banner_line());
        return 0;
    }
    if (!app || !app->lpte || app->emlib != EM_UNIX) return 0;
    LPTE t = app->lpte;
    vclear(t);
    if (t->vlines < 5) return 0;
    std::string text;
    for (int i = 0; i < t->vlines - 4; i++) text += "\r\n";
    text += app_get_banner_line();
    text += "\r\n";
    ttyoutstr(app, text.c_str());
    return 0;
}

// ---- Engine hooks with no stored defaults ------------------------------------------------------

const char* getemname() { return "noterminalname"; }
int app_get_user_default_int() { return 0; }
const char* app_get_user_default_string() { return nullptr; }
