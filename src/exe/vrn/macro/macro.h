// Log-in macros of a 3270 session: what the user types is recorded into a
// macro file and played back later, in step with the host. At every point
// where the host had completed a 3270 record before the user typed, the
// recording holds the hash of the screen; playback waits there until the
// live screen has that hash.
//
// The session owns one MacroSession and gives it hooks (MacroHooks): this
// code never touches the terminal, the connection or the desktop itself.
// Macro files live in "<configuration directory>/macros" and are named by
// their file name only (macrofile.h). Everything runs on the GUI thread,
// inside the session's data pump for playback, so keys a macro sends leave
// before the next host data is processed.
//
// What the session calls, and when:
// - on every key it sends to the host: app_macro_add_key(m, code, hidden),
//   before sending it; `hidden` is true when the key is typed into a
//   non-display (password) field. Keys the hooks' send_key delivers are
//   sent without this call.
// - on a 3270 cursor placement by mouse: app_macro_add_cursor(m, col, row).
// - on every end of a 3270 record from the host: app_macro_add_eor(m), then
//   app_macro_playback_continue_with_hash(m, current screen hash).
// - when the connection closes: app_macro_connection_closed(m).
// - menu actions: Record app_macro_begin_recording; Stop recording
//   app_macro_stop_recording; Play app_macro_playback; Stop
//   app_macro_stop_playback; Pause / Continue app_macro_playback_pause /
//   app_macro_playback_continue; Type user name / password / secret value
//   app_macro_add_username / app_macro_add_password / app_macro_add_secure.
#pragma once

#include "macrofile.h"

#include <cstdio>
#include <string>
#include <vector>

class KelDict;

// What a secret is stored under. A password belongs to a user on a host; a
// secure value to a reference an "s" record holds.
enum MacroSecretKind { MACRO_SECRET_PASSWORD, MACRO_SECRET_SECURE };
struct MacroSecretId {
    MacroSecretKind kind = MACRO_SECRET_PASSWORD;
    std::string host;  // the macro's host (its H record)
    std::string name;  // the user name (password) or the reference (secure value)
};

// The session's side. Every pointer may be null: a missing hook sends,
// finds and stores nothing. `ctx` is passed to each of them.
struct MacroHooks {
    void* ctx = nullptr;
    // Sends one key code into the session as if typed, without recording it.
    void (*send_key)(void* ctx, int code) = nullptr;
    // Places the 3270 cursor (column and row, from 0).
    void (*place_cursor)(void* ctx, int col, int row) = nullptr;
    // The hash of the current 3270 screen: 32 hexadecimal digits.
    std::string (*screen_hash)(void* ctx) = nullptr;
    // True when the session is connected; *host receives the host name it
    // connected to.
    bool (*connected_host)(void* ctx, std::string* host) = nullptr;
    // The session's user name (its `user` setting).
    std::string (*user_name)(void* ctx) = nullptr;
    // The secret store: true when *value was found, when `value` was
    // stored, when the secret was removed (or was not there).
    bool (*secret_lookup)(void* ctx, const MacroSecretId& id, std::string* value) = nullptr;
    bool (*secret_store)(void* ctx, const MacroSecretId& id, const std::string& value) = nullptr;
    bool (*secret_delete)(void* ctx, const MacroSecretId& id) = nullptr;
    // Notifications, with the macro file's path.
    void (*will_start_recording)(void* ctx, const char* path) = nullptr;
    void (*did_finish_recording)(void* ctx, const char* path) = nullptr;
    void (*will_start_playback)(void* ctx, const char* path) = nullptr;
    void (*did_finish_playback)(void* ctx, const char* path) = nullptr;
    // A message for the user, such as "Macro: password not available".
    void (*status)(void* ctx, const char* message) = nullptr;
};

struct MacroSession {
    MacroHooks hooks;
    // The application's configuration directory (app_get_config_directory);
    // macros live in its "macros" directory. Empty: no macros.
    std::string configDirectory;

    FILE* macroFile = nullptr;       // the file being recorded
    std::string macroFilename;       // its path, or the path of the macro playing
    bool macroRecording = false;
    bool macroPlaying = false;
    bool macroPaused = false;        // waiting for a screen or paused by the user
    bool macroRequireHash = false;   // an "h" record goes before the next input
    std::string macroWaitingForHash; // the screen hash playback waits for ("" none)

    // Recording.
    std::string recordHost;          // the H record: whose password "p" means
    bool hiddenRun = false;          // keys are going into a non-display field
    std::string hiddenText;          // what was typed there; wiped once stored
    int hiddenRuns = 0;              // runs recorded: the first is the password
    bool writeFailed = false;
    int typing = 0;                  // keys this code sends itself are not recorded

    // Playback.
    std::vector<MacroRecord> records;
    size_t nextRecord = 0;
    std::string playHost;            // the H record of the macro playing
    bool userPaused = false;
    bool running = false;            // the player's loop is on the stack
    unsigned generation = 0;         // counts playbacks, so a stale loop stops

    MacroSession() = default;
    ~MacroSession();
    MacroSession(const MacroSession&) = delete;
    MacroSession& operator=(const MacroSession&) = delete;
};

// ---- Files -------------------------------------------------------------------
// "<configDirectory>/macros", created 0700; "" when there is none.
std::string app_get_macro_directory(const std::string& configDirectory);
// A new random file name (32 hexadecimal digits, no extension), "" when the
// system has no randomness to give.
std::string app_create_unique_filename();

// ---- Recording -----------------------------------------------------------------
// Starts recording into a new private file of the macro directory, with
// the header T name ("New Macro" when empty), H host (the connected host
// when empty) and E emulation. Returns the file's path, or "" (with a
// status message) when recording cannot start: already recording or
// playing, no macro directory, or a header value that cannot be one line.
std::string app_macro_begin_recording(MacroSession* m, const char* name, const char* host,
                                      const char* emulation);
// Ends the recording: the file gets its closing empty line and is closed.
void app_macro_stop_recording(MacroSession* m);
// A key the session is about to send. Keys typed into a non-display field
// (`hidden`) are never written: the run of them becomes one "p" record
// (the first such run) or "s" record (later ones), and what was typed goes
// to the secret store. Nothing happens when not recording.
void app_macro_add_key(MacroSession* m, int c, bool hidden);
void app_macro_add_screenhash(MacroSession* m, const char* hash);
void app_macro_add_cursor(MacroSession* m, int x, int y);
// The host ended a 3270 record: an "e" record, and the next input is
// preceded by the screen's hash.
void app_macro_add_eor(MacroSession* m);
// Types the session's user name / the stored password / `text` into the
// session, and while recording writes "u" / "p" / "s REF" (the text is
// stored in the secret store under the new reference REF).
void app_macro_add_username(MacroSession* m);
void app_macro_add_password(MacroSession* m);
void app_macro_add_secure(MacroSession* m, const char* text);

// ---- Playback -----------------------------------------------------------------
// Plays the macro named `filename` in the macro directory until its first
// "h" record or its end. False (status message) when it cannot start: a
// recording runs, the name is not a macro there, or the file is damaged.
bool app_macro_playback(MacroSession* m, const char* filename);
// A screen with `hash` arrived: playback waiting for it goes on.
void app_macro_playback_continue_with_hash(MacroSession* m, const char* hash);
void app_macro_playback_pause(MacroSession* m);
// Ends a pause of the user's; a wait for a screen goes on waiting.
void app_macro_playback_continue(MacroSession* m);
void app_macro_stop_playback(MacroSession* m);
// The session's connection closed: a recording ends, playback stops.
void app_macro_connection_closed(MacroSession* m);

// ---- Maintenance ----------------------------------------------------------------
// The header of the macro `filename`: title, host, emulation, key, keylabel
// and filename (its path). Null when there is no such macro or it is
// damaged. The caller owns the result.
KelDict* app_macro_get_info(MacroSession* m, const char* filename);
// Gives the macro a new title and, when not null, key label and key. The
// file is replaced as a whole; on failure the old one stays. True when
// done.
bool app_macro_set_info_for_file(MacroSession* m, const char* title, const char* label,
                                 const char* key, const char* filename);
// Deletes the macro and the secure values its "s" records refer to.
bool app_macro_delete(MacroSession* m, const char* filename);
