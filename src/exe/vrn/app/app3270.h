// The session's 3270 side (app3270.cpp): what the session calls when its
// emulation is the 3270 (`emlib` EM_TN3270).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app.h"

// Builds the 3270 terminal and its screen for the session's window once;
// false when it cannot.
bool app_3270_build(app_s* app);
void app_3270_destroy(app_s* app);
// The session's 3270 settings: model (`em3270idx`), extended attributes
// (`TE3270EnExAtt`, and the terminal type the connection announces,
// `ibmterminalname`), host code page (`cp3270`), `bsdel`, colours.
void app_3270_apply(app_s* app, KelDict* d);
void app_3270_connected(app_s* app);
void app_3270_disconnected(app_s* app);
// Host bytes from the data pump; `eor` when they end a record.
void app_3270_data(app_s* app, const unsigned char* buf, int n, bool eor);
// The start-up banner on the 3270 screen, two rows above the bottom, until
// the host writes.
void app_3270_banner(app_s* app, const char* line);
// Paints what changed, the caret and the status line.
void app_3270_show(app_s* app);
int app_3270_onkey(app_s* app, int c);
void app_3270_paint(app_s* app);
void app_3270_resized(app_s* app);
// what: 0 press, 1 move, 2 release.
void app_3270_mouse(app_s* app, int what, int x, int y, bool keep);
std::string app_3270_selection_text(app_s* app);
// Pasted UTF-8 text typed into the screen, character by character; line
// ends move to the next line (New Line).
void app_3270_paste(app_s* app, const char* utf8);

// ---- The Macro menu --------------------------------------------------------------
enum : int {
    APP_MACRO_AVAILABLE = 1,  // a 3270 session, connected
    APP_MACRO_RECORDING = 2,
    APP_MACRO_PLAYING = 4,
};
int app_3270_macro_state(app_s* app);
// Starts recording a macro titled `title` (false: the status line says why).
bool app_3270_macro_record(app_s* app, const char* title);
// Ends a recording or a playback.
void app_3270_macro_stop(app_s* app);
// The macros of the macro directory: file name and title, by title.
std::vector<std::pair<std::string, std::string>> app_3270_macro_list(app_s* app);
bool app_3270_macro_play(app_s* app, const char* name);
// Types the session's user name / stored password (recorded as such).
void app_3270_macro_type_user(app_s* app);
void app_3270_macro_type_password(app_s* app);
