// The mouse selection of a session, copy and paste.
#include <climits>
#include <cstring>
#include <cstdlib>
#include <string>

#include "app3270.h"
#include "appint.h"
#include "te/teclip.h"

namespace {

// The 3270 emulation keeps its own selection and the other engines keep theirs in the terminal
// engine; an empty string means nothing is selected.
std::string SelectionText(app_s* app)
{
    return app->emlib == EM_TN3270 ? app_3270_selection_text(app) : TeSelectionText(app->lpte);
}

// The selection's text also becomes the primary selection as the button
// comes up, as in other X programs.
void OfferSelection(app_s* app)
{
    std::string text = SelectionText(app);
    if (!text.empty()) wincopytextto(app->pgl, PGL_PRIMARY, text.c_str());
}

// Every entry point checks this first, so input to a session without an engine, or one being torn
// down, is ignored.
bool HasScreen(app_s* app)
{
    return app && app->lpte && !app->destroyed;
}

} // namespace

int app_mouse_press(app_s* app, int button, int x, int y)
{
    if (!HasScreen(app)) return 0;
    AppBusy busy(app);
    // Shift extends the current selection. The bit is masked off before the switch, so Shift with
    // the left button still counts as the left button.
    bool keep = (button & APP_MOUSE_SHIFT) != 0;
    switch (button & ~APP_MOUSE_SHIFT) {
    case APP_MOUSE_LEFT:
        // The 3270 handler gets the phase as its second argument: 0 at press, 1 on move, 2 at
        // release.
        if (app->emlib == EM_TN3270)
            app_3270_mouse(app, 0, x, y, keep);
        else
            StartSelection(app->lpte, x, y, keep ? 1 : 0);
        break;
    // The middle button pastes the primary selection, not the clipboard.
    case APP_MOUSE_MIDDLE: app_paste_from(app, PGL_PRIMARY); break;
    default: break;
    }
    return 0;
}

int app_mouse_move(app_s* app, int button, int x, int y)
{
    // Only a left-button drag changes the selection.
    if (!HasScreen(app) || (button & ~APP_MOUSE_SHIFT) != APP_MOUSE_LEFT) return 0;
    AppBusy busy(app);
    if (app->emlib == EM_TN3270)
        app_3270_mouse(app, 1, x, y, false);
    else
        UpdateSelection(app->lpte, x, y);
    return 0;
}

int app_mouse_release(app_s* app, int button, int x, int y)
{
    if (!HasScreen(app) || (button & ~APP_MOUSE_SHIFT) != APP_MOUSE_LEFT) return 0;
    AppBusy busy(app);
    // The 3270 side always offers its selection at release; the other engines offer it only when
    // EndSelection returns true.
    if (app->emlib == EM_TN3270) {
        app_3270_mouse(app, 2, x, y, false);
        OfferSelection(app);
    } else if (EndSelection(app->lpte, x, y)) {
        OfferSelection(app);
    }
    return 0;
}

void app_copy(app_s* app)
{
    if (!HasScreen(app)) return;
    AppBusy busy(app);
    std::string text = SelectionText(app);
    // An empty selection leaves the clipboard as it was.
    if (!text.empty()) wincopytext(app->pgl, text.c_str());
}

void app_paste(app_s* app)
{
    app_paste_from(app, PGL_CLIPBOARD);
}

void app_paste_from(app_s* app, int which)
{
    // While disconnected, the clipboard is not even read.
    if (!HasScreen(app) || !app_is_connected(app)) return;
    AppBusy busy(app);
    // The returned text is the caller's to free; null means there is nothing to paste.
    char* text = wingetcopytextfrom(app->pgl, which);
    if (!text) return;
    if (app->emlib == EM_TN3270) {
        app_3270_paste(app, text);
        free(text);
        return;
    }
    std::string bytes = TePasteBytes(app->lpte, text, strlen(text));
    free(text);
    if (bytes.empty()) return;
    // The connection queues what the host cannot take at once; the update
    // timer sends the rest, so a large paste never blocks the window.
    if (bytes.size() > static_cast<size_t>(INT_MAX) ||
        app_bcomout(app, bytes.data(), static_cast<int>(bytes.size())) < 0) {
        // The error box is shown only if the session is still connected after the failed send.
        if (app_is_connected(app))
            winshowfatalerror(app->pgl, 0, "The pasted text is too large to send to the host.");
    }
}
