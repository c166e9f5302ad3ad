// Internals shared by the session's source files.
#pragma once

#include "app.h"

// Held by every entry from the event loop into a session (pump, timers,
// keys, resize, menu actions). Connections replaced meanwhile, and the
// session itself when its tab closed inside a nested event loop, are freed
// when the outermost guard goes.
struct AppBusy {
    explicit AppBusy(app_s* app);
    ~AppBusy();
    AppBusy(const AppBusy&) = delete;
    AppBusy& operator=(const AppBusy&) = delete;
    app_s* app;
};

// Paint what the engine holds from the host now (ttflush, vidsync, scroll
// bar); app_flush_screen does it only when something is pending, with the
// caret hidden around it.
void app_paint_pending(app_s* app);
void app_flush_screen(app_s* app);

// The update timer ticks fast while the session has something to finish
// (a frame to paint, queued output, held display) and slowly otherwise.
void app_update_timer_pace(app_s* app);

// The title for the session's state: connected to its display name, or
// disconnected.
void app_show_connection_title(app_s* app);

// Watch `fd` for host data (0: stop watching).
void app_use_read_socket(app_s* app, int fd);

// The 16-colour palette of the settings (the engine's start-up palette),
// 1-based: 0x00BBGGRR of entry n; entries outside 1..16 give entry 1 (black).
unsigned AppPalette(int n);

// The client size (terminal area in pixels) that shows lines x cols in the
// cells a new window starts with: about 9 x 18 pixels, readable without
// stretching, plus the margins around the text area.
int app_first_client_width(int cols);
int app_first_client_height(int lines);

// Sizes a window the user has not sized yet (no stored geometry) to show
// the session's lines and columns in those cells; winw and winh follow.
void app_fit_first_window(app_s* app);

// Resources that are missing (code page file, terminal fonts) are said once
// per process: on standard error and in a box over the session's window.
// True when this call said it.
bool app_report_missing_resources(app_s* app);
