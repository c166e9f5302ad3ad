// The fake session: enough of app.h for the windows to run without an
// engine, a connection or a graphics surface.
#include "fakeapp.h"

#include "app.h"
#include "appprint.h"
#include "keldict.h"
#include "kelteframe.h"
#include "keltewidget.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Every call the windows make is counted or appended here. fakeReset replaces it with a fresh
// FakeLog but leaves g_live and g_serial as they are.
FakeLog g_log;
// Holds the sessions made by makeSession and not yet passed to app_destroy, in creation order.
// fakeLiveSessions reports how many there are.
std::vector<app_s*> g_live;
// Numbers the sessions' titles from 1 across the whole run; fakeReset does not restart it.
int g_serial = 0;

// Builds a session the way both app_create calls need it: it logs the request and gives the
// session a zero-filled lpte, a dictionary of its own and a tab. With a null frame it opens a new
// window at (x, y); with a frame it only adds the tab.
app_s* makeSession(void* frame, int x, int y, KelDict* dict)
{
    g_log.creates.push_back({frame, x, y, dict});
    auto* app = new app_s;
    // Uses calloc so that every field of lpte starts at zero. app_destroy frees it with free to
    // match.
    app->lpte = static_cast<LPTE>(std::calloc(1, sizeof(*app->lpte)));
    // Makes a copy, so the session's dictionary does not depend on the caller's and app_destroy
    // can delete it.
    app->_dict = dict ? new KelDict(*dict) : new KelDict();
    g_live.push_back(app);
    auto* f = static_cast<KelTeFrame*>(frame);
    if (!f)
        f = new KelTeFrame();
    app->_frame = f;
    f->addApp(app);
    // The second text reads session 1, session 2 and so on, taken from g_serial.
    app->_widget->setTitle(app, "Kestrel VRN - Disconnected", QString("session %1").arg(++g_serial));
    // Only a window made here is placed and shown; an existing frame keeps its place.
    if (!frame) {
        f->move(x, y);
        f->show();
    }
    return app;
}

} // namespace

FakeLog& fakeLog()
{
    return g_log;
}

// Clears the counts, the lists, closeOnDisconnect, connectedDict and both callbacks. Sessions that
// are still alive stay counted.
void fakeReset()
{
    g_log = FakeLog();
}

int fakeLiveSessions()
{
    return static_cast<int>(g_live.size());
}

app_s* app_create(void* frame, int x, int y)
{
    return makeSession(frame, x, y, nullptr);
}

app_s* app_create_connect_dict(void* frame, int x, int y, KelDict* dict)
{
    return makeSession(frame, x, y, dict);
}

void app_destroy(app_s* app)
{
    ++g_log.destroyed;
    // Tells apart a session torn down while its widget still existed from one whose widget was
    // gone first.
    if (app->_widget)
        ++g_log.destroyedWithWidget;
    g_live.erase(std::remove(g_live.begin(), g_live.end(), app), g_live.end());
    // Frees in the reverse order of makeSession: lpte with free, then the copied dictionary, then
    // the session.
    std::free(app->lpte);
    delete app->_dict;
    delete app;
}

void app_disconnect(app_s* app)
{
    ++g_log.disconnects;
    // Only marks the session; closing it is left to whatever checks needToClose.
    if (g_log.closeOnDisconnect)
        app->needToClose = true;
}

void app_close(app_s* app)
{
    // A session without a widget or a frame has no tab to close, so nothing happens.
    if (app && app->_widget && app->_frame)
        app->_frame->closeWidget(app->_widget);
}

void app_import_kcf(app_s*, const char* filename)
{
    g_log.imports.emplace_back(filename);
}

void app_do_save_as(app_s*)
{
    ++g_log.saveAs;
}

void app_do_edit(app_s*)
{
    ++g_log.edits;
}

void app_copy(app_s*)
{
    ++g_log.copies;
}

void app_paste(app_s*)
{
    ++g_log.pastes;
}

int app_onkey(app_s*, int c)
{
    g_log.keys.push_back(c);
    return 0;
}

int app_mouse_press(app_s*, int button, int x, int y)
{
    g_log.mouse.push_back({'p', button, x, y});
    return 0;
}

int app_mouse_move(app_s*, int button, int x, int y)
{
    g_log.mouse.push_back({'m', button, x, y});
    return 0;
}

int app_mouse_release(app_s*, int button, int x, int y)
{
    g_log.mouse.push_back({'r', button, x, y});
    return 0;
}

int app_onresize(app_s*, int w, int h, int)
{
    g_log.resizes.emplace_back(w, h);
    return 0;
}

int app_onsync(app_s*)
{
    return 0;
}

int app_scrolled(app_s*, int value)
{
    g_log.scrolls.push_back(value);
    return 0;
}

void app_oncom(app_s* app)
{
    ++g_log.oncom;
    if (g_log.onCom)
        g_log.onCom(app);
}

void app_update_timer(app_s* app)
{
    ++g_log.updateTicks;
    if (g_log.onUpdateTimer)
        g_log.onUpdateTimer(app);
}

void app_set_te_safe_values(app_s* app, KelDict* d)
{
    ++g_log.safeValues;
    // Only vextend is copied into lpte; no other setting is applied, and the call is counted.
    app->lpte->vextend = d->intValueForKey("vextend");
}

const char* app_get_version_number()
{
    return "2.0.4 (32)";
}

bool app_print_screen(app_s* app)
{
    g_log.printScreens.push_back(app);
    return true;
}

KelDict* app_get_connected_dict(app_s*)
{
    // Gives null unless a test has set connectedDict.
    return g_log.connectedDict;
}

// The Macro menu: no 3270 session here.
int app_3270_macro_state(app_s*)
{
    return 0;
}

bool app_3270_macro_record(app_s*, const char*)
{
    return false;
}

void app_3270_macro_stop(app_s*) {}

std::vector<std::pair<std::string, std::string>> app_3270_macro_list(app_s*)
{
    return {};
}

bool app_3270_macro_play(app_s*, const char*)
{
    return false;
}

void app_3270_macro_type_user(app_s*) {}

void app_3270_macro_type_password(app_s*) {}
