/*
 * Records a session's input into a macro file, plays such files back through the hooks in
 * MacroSession, and describes, retitles and deletes them. Recording writes one line per event: the
 * T, H and E header lines, then keys, cursor moves, screen hashes, record ends and markers for the
 * user name, password and secure values. Text typed into hidden fields is collected in hiddenText
 * and sent to the secret store; only a reference to it reaches the file. Playback loads all
 * records and sends them in order, and it pauses at each h record until
 * app_macro_playback_continue_with_hash reports that screen. Recording and playback exclude each
 * other. The typing counter keeps values that this code types itself out of a recording.
 */
#include "macro.h"

#include "keldict.h"
#include "osfile.h"
#include "trace.h"

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

// Key codes of the session's keyboard (the key tables' numbering): Latin-1
// characters keep their own code, the characters of the key tables come as
// 512-1119, Backspace is 319. Only characters are typed into a field;
// everything else (Enter, Tab, cursor keys, PF keys) acts on the screen.
constexpr int kKeyBackspace = 319;
constexpr int kTableCharFirst = 512;
constexpr int kTableCharLast = 1119;

constexpr const char* kDefaultTitle = "New Macro";

// True for printable Latin-1 (0x20 to 0xFF, without DEL 0x7F) and for the table characters.
// Control codes, Backspace 319 and other keys are false, so they end a hidden run instead of
// joining it.
bool isTypedCharacter(int c)
{
    return (c >= 0x20 && c <= 0xff && c != 0x7f) || (c >= kTableCharFirst && c <= kTableCharLast);
}

// Secret values are kept as UTF-8 text, one character per key code, so a
// desktop's secret store shows them as the text they are.
void appendCode(std::string& s, int c)
{
    // Codes below 0x800 take one or two bytes, and key codes here go up to 1119. For example, 0xE9
    // becomes C3 A9, and 1119 (0x45F) becomes D1 9F.
    auto u = static_cast<unsigned>(c);
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xc0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3f));
    } else {
        s += static_cast<char>(0xe0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (u & 0x3f));
    }
}

void removeLastCode(std::string& s)
{
    // Drops the trailing continuation bytes and then the lead byte, so exactly one character goes.
    // An empty string stays empty.
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xc0) == 0x80)
        s.pop_back();
    if (!s.empty())
        s.pop_back();
}

// The key codes of UTF-8 text (up to U+FFFF); false when it is not that.
bool decodeCodes(const std::string& s, std::vector<int>* codes)
{
    codes->clear();
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes: 0 for ASCII, 1 for a 110xxxxx lead and 2 for a
        // 1110xxxx lead. Four-byte leads and stray continuation bytes give -1 and fail.
        int n = b < 0x80 ? 0 : (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2 : -1;
        // A lead byte whose continuation bytes would run past the end fails. For example, in the
        // four bytes C3 A9 74 C3, the last C3 needs a byte at index 4.
        if (n < 0 || i + static_cast<size_t>(n) >= s.size())
            return false;
        unsigned u = n == 0 ? b : n == 1 ? (b & 0x1fu) : (b & 0x0fu);
        for (int k = 1; k <= n; ++k) {
            auto t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((t & 0xc0) != 0x80)
                return false;
            // Example: for C3 A9, u starts as 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
            u = (u << 6) | (t & 0x3fu);
        }
        // Refuses NUL and overlong forms, such as a two-byte 0x41 or a three-byte value below
        // 0x800, so each code has only one accepted encoding.
        if (u == 0 || (n == 1 && u < 0x80) || (n == 2 && u < 0x800))
            return false;
        codes->push_back(static_cast<int>(u));
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

// Clears a string that held a secret, bytes first.
void wipe(std::string& s)
{
    // explicit_bzero overwrites the bytes in place, so clear does not leave the secret in the
    // buffer.
    if (!s.empty())
        explicit_bzero(s.data(), s.size());
    s.clear();
}

void status(MacroSession* m, const std::string& text)
{
    TE_Trace(TRACE_MACRO, "macro: %s\n", text.c_str());
    if (m->hooks.status)
        m->hooks.status(m->hooks.ctx, text.c_str());
}

bool connectedHost(MacroSession* m, std::string* host)
{
    host->clear();
    // host is cleared first, so it is empty whenever this returns false. A missing hook counts as
    // not connected.
    return m->hooks.connected_host && m->hooks.connected_host(m->hooks.ctx, host);
}

// ---- The platform's values -------------------------------------------------------

std::string app_macro_get_username(MacroSession* m)
{
    return m->hooks.user_name ? m->hooks.user_name(m->hooks.ctx) : std::string();
}

bool app_macro_get_secret(MacroSession* m, const MacroSecretId& id, std::string* value)
{
    value->clear();
    if (!m->hooks.secret_lookup)
        return false;
    // An empty value counts as not found, and on failure whatever the lookup wrote is wiped.
    if (m->hooks.secret_lookup(m->hooks.ctx, id, value) && !value->empty())
        return true;
    wipe(*value);
    return false;
}

MacroSecretId passwordId(MacroSession* m, const std::string& host)
{
    // Passwords are keyed by host and by the platform's user name, so another user name finds
    // another password.
    return {MACRO_SECRET_PASSWORD, host, app_macro_get_username(m)};
}

bool app_macro_get_password(MacroSession* m, const std::string& host, std::string* value)
{
    return app_macro_get_secret(m, passwordId(m, host), value);
}

bool app_macro_write_secure(MacroSession* m, const MacroSecretId& id, const std::string& value)
{
    return m->hooks.secret_store && m->hooks.secret_store(m->hooks.ctx, id, value);
}

// Stores `text` under a new reference; "" when it could not be stored.
std::string app_macro_store_secure(MacroSession* m, const std::string& host, const std::string& text)
{
    // The reference is a fresh random name, and the value is stored under (secure, host, ref). The
    // same ref under another host is therefore a different secret.
    std::string ref = macro_random_name();
    if (ref.empty() || !app_macro_write_secure(m, {MACRO_SECRET_SECURE, host, ref}, text))
        return "";
    return ref;
}

bool app_macro_get_secure(MacroSession* m, const std::string& host, const std::string& ref,
                          std::string* value)
{
    return app_macro_get_secret(m, {MACRO_SECRET_SECURE, host, ref}, value);
}

void app_macro_delete_secure(MacroSession* m, const std::string& host, const std::string& ref)
{
    // Without a delete hook nothing is removed and nothing is traced; a failed delete is only
    // traced.
    if (m->hooks.secret_delete && !m->hooks.secret_delete(m->hooks.ctx, {MACRO_SECRET_SECURE, host, ref}))
        TE_Trace(TRACE_MACRO, "%s: secure value %s not removed\n", __func__, ref.c_str());
}

// Types `value` into the session, one key per character, unrecorded.
bool typeValue(MacroSession* m, const std::string& value)
{
    std::vector<int> codes;
    // The text is decoded before anything is sent, so invalid text types no key at all rather than
    // part of its keys.
    if (!decodeCodes(value, &codes))
        return false;
    // While typing is nonzero, the recording calls return at once, so these keys never reach the
    // file as k lines.
    ++m->typing;
    for (int c : codes)
        if (m->hooks.send_key)
            m->hooks.send_key(m->hooks.ctx, c);
    --m->typing;
    // The decoded codes hold the secret too, so they are wiped before the vector is freed.
    if (!codes.empty())
        explicit_bzero(codes.data(), codes.size() * sizeof codes[0]);
    return true;
}

// ---- Recording ---------------------------------------------------------------------

void writeLine(MacroSession* m, const std::string& line)
{
    // Without an open recording file the line is dropped.
    if (!m->macroFile)
        return;
    if (std::fputs(line.c_str(), m->macroFile) < 0 || std::fputc('\n', m->macroFile) < 0) {
        // Only the first write failure is reported. writeFailed stays set, so
        // app_macro_stop_recording treats the recording as failed without a second message.
        if (!m->writeFailed)
            status(m, "Macro: cannot write " + m->macroFilename + ": " + std::strerror(errno));
        m->writeFailed = true;
    }
}

// The screen the host completed goes first: playback waits for it before
// it sends what follows.
void writePendingHash(MacroSession* m)
{
    // The flag is set when recording starts and after each e record. Clearing it here means one
    // screen is written only once.
    if (!m->macroRequireHash)
        return;
    m->macroRequireHash = false;
    std::string hash = m->hooks.screen_hash ? m->hooks.screen_hash(m->hooks.ctx) : std::string();
    // A hash the check refuses is not written, and the flag is already cleared, so the current
    // input goes into the file without a hash before it.
    if (!macro_hash_valid(hash)) {
        TE_Trace(TRACE_MACRO | TRACE_ERROR, "%s: no valid screen hash to record\n", __func__);
        return;
    }
    // Lowercases the hash so recorded hashes have one form; playback compares them ignoring case.
    for (char& c : hash)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    TE_Trace(TRACE_MACRO, "%s: adding screenhash %s\n", __func__, hash.c_str());
    writeLine(m, "h " + hash);
}

// A run of keys typed into a non-display field ended: the first run of a
// recording is the password of the macro's user on its host; later runs
// are secure values of their own. Only the reference reaches the file.
void endHiddenRun(MacroSession* m)
{
    if (!m->hiddenRun)
        return;
    m->hiddenRun = false;
    // The post-increment makes the first hidden run of a recording the password. Each later run,
    // such as the second, gets an s reference of its own.
    bool password = m->hiddenRuns++ == 0;
    // The p line is written even if the run was emptied or the store failed, so playback types
    // whatever password it finds for this host.
    if (password) {
        writeLine(m, "p");
        if (!m->hiddenText.empty()
            && !app_macro_write_secure(m, passwordId(m, m->recordHost), m->hiddenText))
            status(m, "Macro: password not stored (no secret store); playback cannot type it");
    } else {
        // A run whose characters were all backspaced away stores nothing and leaves no s line.
        std::string ref = m->hiddenText.empty() ? std::string()
                                                : app_macro_store_secure(m, m->recordHost, m->hiddenText);
        if (!ref.empty())
            writeLine(m, "s " + ref);
        else
            status(m, "Macro: a value typed into a hidden field was not stored; it is not part of the macro");
    }
    wipe(m->hiddenText);
}

// Before any input: the typed run ends, a pending screen hash goes out.
bool beforeInput(MacroSession* m)
{
    // Returns false when not recording or while typeValue is typing, which tells the callers not
    // to write.
    if (!m->macroRecording || m->typing)
        return false;
    // The order matters: the hidden run's p or s line and the pending screen hash must come before
    // the input that follows them.
    endHiddenRun(m);
    writePendingHash(m);
    return true;
}

// ---- Playback -------------------------------------------------------------------------

void finishPlayback(MacroSession* m)
{
    // The path is copied before macroFilename is cleared because it is passed to
    // did_finish_playback.
    std::string path = m->macroFilename;
    m->macroPlaying = false;
    m->macroPaused = false;
    m->userPaused = false;
    m->macroWaitingForHash.clear();
    m->records.clear();
    m->nextRecord = 0;
    m->playHost.clear();
    m->macroFilename.clear();
    // Raising generation tells any playContinue loop further up the stack to stop sending this
    // macro's records.
    ++m->generation;
    if (m->hooks.did_finish_playback)
        m->hooks.did_finish_playback(m->hooks.ctx, path.c_str());
}

// User names and secrets go only to the host the macro was recorded for.
bool hostAllowsSecrets(MacroSession* m, const char* what)
{
    std::string host;
    bool connected = connectedHost(m, &host);
    // Hosts are compared ignoring case. Being disconnected and having no H record in the macro
    // both refuse.
    if (connected && !m->playHost.empty() && strcasecmp(host.c_str(), m->playHost.c_str()) == 0)
        return true;
    TE_Trace(TRACE_MACRO, "%s: %s refused: connected %d to \"%s\", macro host \"%s\"\n", __func__,
             what, connected ? 1 : 0, host.c_str(), m->playHost.c_str());
    if (m->playHost.empty())
        status(m, std::string("Macro: ") + what + " not sent: the macro names no host");
    else
        status(m, std::string("Macro: ") + what + " not sent: not connected to " + m->playHost);
    return false;
}

// Types a secret looked up for record `r`; a missing one sends nothing.
void playSecret(MacroSession* m, const MacroRecord& r)
{
    const char* what = r.type == 'u' ? "user name" : r.type == 'p' ? "password" : "secure value";
    std::string value;
    bool found = false;
    // u takes the platform's user name, p the password stored for playHost and that user, and s
    // the secure value stored under playHost with the record's text as its reference.
    if (r.type == 'u') {
        value = app_macro_get_username(m);
        found = !value.empty();
    } else if (r.type == 'p') {
        found = app_macro_get_password(m, m->playHost, &value);
    } else {
        found = app_macro_get_secure(m, m->playHost, r.text, &value);
    }
    // A missing or untypable value is only reported; playback goes on with the next record.
    if (!found) {
        status(m, std::string("Macro: ") + what + " not available");
    } else if (!typeValue(m, value)) {
        status(m, std::string("Macro: ") + what + " cannot be typed");
    }
    wipe(value);
}

// Acts on one record. False: playback must stop.
bool playRecord(MacroSession* m, const MacroRecord& r)
{
    switch (r.type) {
    case 'k':
        TE_Trace(TRACE_MACRO, "%s: sending key %04x\n", __func__, r.a);
        if (m->hooks.send_key)
            m->hooks.send_key(m->hooks.ctx, r.a);
        return true;
    case 'c':
        TE_Trace(TRACE_MACRO, "%s: cursor to %d,%d\n", __func__, r.a, r.b);
        if (m->hooks.place_cursor)
            m->hooks.place_cursor(m->hooks.ctx, r.a, r.b);
        return true;
    // An h record pauses playback, which ends the loop in playContinue until the matching hash
    // arrives.
    case 'h':
        TE_Trace(TRACE_MACRO, "%s: waiting for hash %s\n", __func__, r.text.c_str());
        m->macroWaitingForHash = r.text;
        m->macroPaused = true;
        return true;
    case 'u':
    case 'p':
    case 's':
        // Only a refused host stops the whole playback; a missing secret does not.
        if (!hostAllowsSecrets(m, r.type == 'u' ? "user name" : r.type == 'p' ? "password" : "secure value"))
            return false;
        playSecret(m, r);
        return true;
    }
    return true;  // header and "e" records: nothing to play
}

// Plays records until a wait, the end, or a stop. A hook may stop playback
// or start another one while its key is sent; `generation` tells.
void playContinue(MacroSession* m)
{
    if (m->running)
        return;  // the loop further up the stack goes on from here
    // running marks the single active loop. The saved generation reveals whether a hook stopped
    // this playback or started another one.
    m->running = true;
    unsigned generation = m->generation;
    bool stop = false;
    while (m->macroPlaying && m->generation == generation && !m->macroPaused
           && m->nextRecord < m->records.size()) {
        // The record is copied rather than referenced because a hook may replace m->records while
        // it plays.
        MacroRecord r = m->records[m->nextRecord++];
        if (!playRecord(m, r)) {
            stop = true;
            break;
        }
    }
    m->running = false;
    // A playback started during the loop had its own playContinue return early at the running
    // check, so it is driven from here.
    if (m->generation != generation) {
        if (m->macroPlaying && !m->macroPaused)
            playContinue(m);
        return;
    }
    if (!m->macroPlaying)
        return;
    // A refused host ends playback, and so does reaching the last record without a pause.
    if (stop) {
        TE_Trace(TRACE_MACRO, "%s: macro playback stopped\n", __func__);
        finishPlayback(m);
    } else if (!m->macroPaused && m->nextRecord >= m->records.size()) {
        TE_Trace(TRACE_MACRO, "%s: macro playback done\n", __func__);
        finishPlayback(m);
    }
}

// The path of the macro `name` in the macro directory, or "".
std::string macroGetFilePath(MacroSession* m, const char* name)
{
    // A name that macro_name_valid refuses gives "" without the macro directory being looked up.
    if (!macro_name_valid(name)) {
        TE_Trace(TRACE_MACRO, "%s: refused macro name \"%s\"\n", __func__, name ? name : "(null)");
        return "";
    }
    std::string dir = app_get_macro_directory(m->configDirectory);
    if (dir.empty())
        return "";
    return dir + "/" + name;
}

std::string displayName(const char* name) { return name ? name : "(none)"; }

} // namespace

MacroSession::~MacroSession()
{
    // A recording that was never stopped still has its file open. It is closed here, and
    // did_finish_recording is not called.
    if (macroFile)
        std::fclose(macroFile);
    wipe(hiddenText);
}

std::string app_get_macro_directory(const std::string& configDirectory)
{
    return macro_directory_path(configDirectory);
}

std::string app_create_unique_filename() { return macro_random_name(); }

// ---- Recording ------------------------------------------------------------------------

std::string app_macro_begin_recording(MacroSession* m, const char* name, const char* host,
                                      const char* emulation)
{
    // Recording and playback exclude each other, and a second recording is refused too.
    if (m->macroRecording || m->macroPlaying) {
        status(m, "Macro: cannot record while a macro is recorded or played");
        return "";
    }
    // A null or empty name becomes the default title. A missing host falls back to the connected
    // one, if there is one.
    std::string title = name && *name ? name : kDefaultTitle;
    std::string hostName = host ? host : "";
    if (hostName.empty())
        connectedHost(m, &hostName);
    std::string emu = emulation ? emulation : "";
    // Each header value goes on one line after its letter, so values that are not single lines are
    // refused before any file exists.
    if (!macro_header_value_valid(title) || !macro_header_value_valid(hostName)
        || !macro_header_value_valid(emu)) {
        status(m, "Macro: cannot record: the title, host or emulation is not a single line of text");
        return "";
    }
    std::string dir = app_get_macro_directory(m->configDirectory);
    if (dir.empty()) {
        status(m, "Macro: cannot record: no macro directory");
        return "";
    }
    std::string path;
    int fd = macro_create_file(dir, &path);
    FILE* f = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!f) {
        // errno is saved before close and unlink can change it. The file that was created is
        // removed so that no empty macro is left behind.
        int e = errno;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
        status(m, std::string("Macro: cannot record: ") + std::strerror(e));
        return "";
    }
    TE_Trace(TRACE_MACRO, "%s: recording into %s\n", __func__, path.c_str());
    m->macroFile = f;
    m->macroFilename = path;
    m->writeFailed = false;
    // The hook runs once the file is open but before the header is written.
    if (m->hooks.will_start_recording)
        m->hooks.will_start_recording(m->hooks.ctx, path.c_str());
    writeLine(m, "T " + title);
    if (!hostName.empty())
        writeLine(m, "H " + hostName);
    if (!emu.empty())
        writeLine(m, "E " + emu);
    m->recordHost = hostName;
    m->hiddenRun = false;
    m->hiddenRuns = 0;
    wipe(m->hiddenText);
    m->macroRecording = true;
    // The first input of the recording will be preceded by the hash of the screen shown now.
    m->macroRequireHash = true;
    return path;
}

void app_macro_stop_recording(MacroSession* m)
{
    if (!m->macroRecording)
        return;
    endHiddenRun(m);
    // Writes an empty line, a lone newline, after the last record.
    writeLine(m, "");
    // fclose is evaluated first, so the file is closed even after a failed write. A failure that
    // was already reported is not reported again.
    bool ok = std::fclose(m->macroFile) == 0 && !m->writeFailed;
    if (!ok && !m->writeFailed)
        status(m, "Macro: cannot write " + m->macroFilename);
    std::string path = m->macroFilename;
    m->macroFile = nullptr;
    m->macroRecording = false;
    m->macroRequireHash = false;
    m->macroFilename.clear();
    m->recordHost.clear();
    TE_Trace(TRACE_MACRO, "%s: recorded %s\n", __func__, path.c_str());
    if (m->hooks.did_finish_recording)
        m->hooks.did_finish_recording(m->hooks.ctx, path.c_str());
}

void app_macro_add_key(MacroSession* m, int c, bool hidden)
{
    if (!m->macroRecording || m->typing)
        return;
    // A hidden printable character joins the run. The pending hash goes out once, before the run's
    // first character.
    if (hidden && isTypedCharacter(c)) {
        if (!m->hiddenRun) {
            writePendingHash(m);
            m->hiddenRun = true;
            m->hiddenText.reserve(256);  // growing would leave copies behind
        }
        TE_Trace(TRACE_MACRO, "%s: adding a hidden key (not written)\n", __func__);
        appendCode(m->hiddenText, c);
        return;
    }
    // Backspace inside a run removes the run's last character instead of being recorded; outside a
    // run it is recorded as a key. For example, a, b, Backspace, c leaves hiddenText as ac.
    if (hidden && c == kKeyBackspace && m->hiddenRun) {
        removeLastCode(m->hiddenText);
        return;
    }
    // Any other key ends a hidden run first, so an Enter after a hidden field writes p or s before
    // its own key line.
    beforeInput(m);
    TE_Trace(TRACE_MACRO, "%s: adding key %04x\n", __func__, static_cast<unsigned>(c));
    std::string line = macro_key_line(c);
    // Drops the last character of macro_key_line's result, since writeLine adds the line end
    // itself.
    line.pop_back();
    writeLine(m, line);
}

void app_macro_add_screenhash(MacroSession* m, const char* hash)
{
    if (!m->macroRecording || m->typing)
        return;
    // A screen arriving from the host also ends a hidden run.
    endHiddenRun(m);
    std::string h = hash ? hash : "";
    if (!macro_hash_valid(h)) {
        TE_Trace(TRACE_MACRO | TRACE_ERROR, "%s: not a screen hash: \"%.40s\"\n", __func__, h.c_str());
        return;
    }
    // An explicit hash satisfies the pending one, so writePendingHash will not add a second hash.
    m->macroRequireHash = false;
    TE_Trace(TRACE_MACRO, "%s: adding screenhash %s\n", __func__, h.c_str());
    for (char& ch : h)
        if (ch >= 'A' && ch <= 'F')
            ch = static_cast<char>(ch - 'A' + 'a');
    writeLine(m, "h " + h);
}

void app_macro_add_cursor(MacroSession* m, int x, int y)
{
    // Positions outside 0..MACRO_POSITION_MAX are dropped before anything is written.
    if (x < 0 || y < 0 || x > MACRO_POSITION_MAX || y > MACRO_POSITION_MAX)
        return;
    if (!beforeInput(m))
        return;
    TE_Trace(TRACE_MACRO, "%s: adding cursor %d,%d\n", __func__, x, y);
    writeLine(m, "c " + std::to_string(x) + " " + std::to_string(y));
}

void app_macro_add_eor(MacroSession* m)
{
    if (!m->macroRecording || m->typing)
        return;
    endHiddenRun(m);
    writeLine(m, "e");
    // The next input will first record the screen that the host sends after this record end.
    m->macroRequireHash = true;
}

void app_macro_add_username(MacroSession* m)
{
    // The u line is written only while recording, but the name is typed in either case, so the
    // command also works outside a recording.
    if (beforeInput(m)) {
        TE_Trace(TRACE_MACRO, "%s: adding user name\n", __func__);
        writeLine(m, "u");
    }
    std::string user = app_macro_get_username(m);
    if (user.empty() || !typeValue(m, user))
        status(m, "Macro: user name not available");
}

void app_macro_add_password(MacroSession* m)
{
    // While recording, the host is the recording's host; otherwise it is the connected host, as
    // playback would use.
    std::string host = m->recordHost;
    if (beforeInput(m)) {
        TE_Trace(TRACE_MACRO, "%s: adding password\n", __func__);
        writeLine(m, "p");
        ++m->hiddenRuns;  // the password is taken: later hidden runs are secure values
    } else {
        connectedHost(m, &host);
    }
    std::string value;
    if (!app_macro_get_password(m, host, &value) || !typeValue(m, value))
        status(m, "Macro: password not available");
    wipe(value);
}

void app_macro_add_secure(MacroSession* m, const char* text)
{
    // An empty value is neither stored nor typed.
    std::string value = text ? text : "";
    if (value.empty())
        return;
    // The value is stored under a new reference only while recording, but it is typed either way.
    if (beforeInput(m)) {
        std::string ref = app_macro_store_secure(m, m->recordHost, value);
        if (!ref.empty()) {
            TE_Trace(TRACE_MACRO, "%s: adding secure value %s\n", __func__, ref.c_str());
            writeLine(m, "s " + ref);
        } else {
            status(m, "Macro: secret value not stored (no secret store); it is not part of the macro");
        }
    }
    if (!typeValue(m, value))
        status(m, "Macro: secret value cannot be typed");
    wipe(value);
}

// ---- Playback ---------------------------------------------------------------------------

bool app_macro_playback(MacroSession* m, const char* filename)
{
    if (m->macroRecording) {
        status(m, "Macro: cannot play a macro while recording");
        return false;
    }
    // A running playback is ended, with its finish hook, before the new file is read.
    if (m->macroPlaying)
        app_macro_stop_playback(m);
    m->macroWaitingForHash.clear();
    std::string path = macroGetFilePath(m, filename);
    MacroText text;
    if (path.empty() || !os_is_file(path.c_str()) || !macro_read_file(path, &text)) {
        // An empty error means the name was refused or the directory or file is missing, all of
        // which are reported as no macro of that name.
        if (text.error.empty()) {
            status(m, "Macro: no macro named " + displayName(filename));
        } else {
            TE_Trace(TRACE_MACRO | TRACE_ERROR, "%s: %s: %s\n", __func__, path.c_str(), text.error.c_str());
            status(m, "Macro: " + displayName(filename) + " cannot be played: " + text.error);
        }
        return false;
    }
    TE_Trace(TRACE_MACRO, "%s: playing %s\n", __func__, path.c_str());
    // A new generation tells any loop still on the stack that its records have been replaced.
    ++m->generation;
    m->records = std::move(text.records);
    m->nextRecord = 0;
    m->playHost.clear();
    for (const MacroRecord& r : m->records)
        if (r.type == 'H') {
            m->playHost = r.text;  // the first H record names the host
            break;
        }
    m->macroFilename = path;
    if (m->hooks.will_start_playback)
        m->hooks.will_start_playback(m->hooks.ctx, path.c_str());
    m->macroPlaying = true;
    m->macroPaused = false;
    m->userPaused = false;
    // Plays up to the first h record, the end, or a refused host. A true result means only that
    // playback started.
    playContinue(m);
    return true;
}

void app_macro_playback_continue_with_hash(MacroSession* m, const char* hash)
{
    // With no playback there is nothing to resume, and only the paused flag is cleared.
    if (!m->macroPlaying) {
        m->macroPaused = false;
        return;
    }
    if (!hash)
        return;
    TE_Trace(TRACE_MACRO, "%s: Received screenhash of %.40s (looking for %s)\n", __func__, hash,
             m->macroWaitingForHash.c_str());
    std::string h(hash);
    // Malformed hashes, and hashes arriving while no wait is pending, are ignored.
    if (!macro_hash_valid(h) || m->macroWaitingForHash.empty())
        return;
    // The comparison ignores case, so an uppercase report of a recorded lowercase hash still
    // matches.
    if (strcasecmp(h.c_str(), m->macroWaitingForHash.c_str()) != 0)
        return;
    m->macroWaitingForHash.clear();
    // A user pause made during the wait is kept: the screen is accepted, but playback stays paused
    // until app_macro_playback_continue.
    m->macroPaused = m->userPaused;
    if (!m->macroPaused)
        playContinue(m);
}

void app_macro_playback_pause(MacroSession* m)
{
    if (!m->macroPlaying)
        return;
    // userPaused survives the next hash match, whereas macroPaused alone would be cleared by it.
    m->userPaused = true;
    m->macroPaused = true;
}

void app_macro_playback_continue(MacroSession* m)
{
    if (!m->macroPlaying)
        return;
    m->userPaused = false;
    // A wait for a screen is not the user's to skip: what follows was
    // recorded for that screen.
    m->macroPaused = !m->macroWaitingForHash.empty();
    if (!m->macroPaused)
        playContinue(m);
}

void app_macro_stop_playback(MacroSession* m)
{
    if (!m->macroPlaying)
        return;
    TE_Trace(TRACE_MACRO, "%s: stopping %s\n", __func__, m->macroFilename.c_str());
    finishPlayback(m);
}

void app_macro_connection_closed(MacroSession* m)
{
    // Recording is stopped before playback; since they exclude each other, at most one of the two
    // does anything.
    app_macro_stop_recording(m);
    app_macro_stop_playback(m);
}

// ---- Maintenance ---------------------------------------------------------------------------

KelDict* app_macro_get_info(MacroSession* m, const char* filename)
{
    // Returns a new KelDict that the caller must delete, or null when the name is refused or the
    // file cannot be read.
    std::string path = macroGetFilePath(m, filename);
    MacroText text;
    if (path.empty() || !macro_read_file(path, &text)) {
        if (!path.empty())
            TE_Trace(TRACE_MACRO, "%s: %s: %s\n", __func__, path.c_str(), text.error.c_str());
        return nullptr;
    }
    KelDict* info = new KelDict();
    struct Field {
        char type;
        const char* key;
    };
    static const Field fields[] = {
        {'T', "title"}, {'H', "host"}, {'E', "emulation"}, {'K', "key"}, {'L', "keylabel"}};
    // For each header type the first matching record wins, and a missing type leaves its key
    // unset. filename holds the full path.
    for (const Field& f : fields) {
        for (const MacroRecord& r : text.records)
            if (r.type == f.type) {
                info->setStringForKey(f.key, r.text.c_str());
                break;
            }
    }
    info->setStringForKey("filename", path.c_str());
    return info;
}

bool app_macro_set_info_for_file(MacroSession* m, const char* title, const char* label,
                                 const char* key, const char* filename)
{
    if (!title || !filename)
        return false;
    // A null label or key is allowed and means no such line is written.
    if (!macro_header_value_valid(title) || (label && !macro_header_value_valid(label))
        || (key && !macro_header_value_valid(key))) {
        TE_Trace(TRACE_MACRO, "%s: a title, label or key that is not one line of text\n", __func__);
        return false;
    }
    std::string path = macroGetFilePath(m, filename);
    // The full path is compared, so only the very file being recorded is refused.
    if (m->macroRecording && path == m->macroFilename) {
        // The recorder writes to the file it opened; a new file put in its
        // place would lose the rest of the recording.
        TE_Trace(TRACE_MACRO, "%s: %s is being recorded\n", __func__, path.c_str());
        return false;
    }
    MacroText text;
    if (path.empty() || !macro_read_file(path, &text)) {
        if (!path.empty())
            TE_Trace(TRACE_MACRO | TRACE_ERROR, "%s: %s: %s\n", __func__, path.c_str(), text.error.c_str());
        return false;
    }
    // The new text starts with T, followed by L and K if they are given. Every old line beginning
    // with T, K or L is dropped, so a null label or key removes the old one; all other lines are
    // kept verbatim and in order.
    std::string out = std::string("T ") + title + "\n";
    if (label)
        out += std::string("L ") + label + "\n";
    if (key)
        out += std::string("K ") + key + "\n";
    for (const std::string& line : text.lines) {
        char type = line.empty() ? 0 : line[0];
        if (type != 'T' && type != 'K' && type != 'L')
            out += line + "\n";
    }
    if (!macro_replace_file(path, out)) {
        TE_Trace(TRACE_MACRO | TRACE_ERROR, "%s: cannot rewrite %s: %s (macro kept)\n", __func__,
                 path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool app_macro_delete(MacroSession* m, const char* filename)
{
    std::string path = macroGetFilePath(m, filename);
    if (path.empty())
        return false;
    TE_Trace(TRACE_MACRO, "%s: Deleting macro %s\n", __func__, path.c_str());
    // A file that is being recorded or played is stopped first, so no open file or loaded records
    // refer to a deleted macro.
    if (m->macroFilename == path) {
        app_macro_stop_recording(m);
        app_macro_stop_playback(m);
    }
    std::string bytes;
    std::string why;
    if (!macro_read_bytes(path, &bytes, &why)) {
        TE_Trace(TRACE_MACRO, "%s: %s: %s\n", __func__, path.c_str(), why.c_str());
        return false;
    }
    // Even a damaged macro takes its secure values with it: every line
    // that is a good "s" record is removed from the store.
    MacroText text;
    macro_parse(bytes, &text);
    std::string host;
    std::vector<std::string> refs;
    // Each line is parsed on its own. The first H line gives the host under which the s references
    // were stored.
    for (size_t i = 0; i < text.lines.size(); ++i) {
        MacroRecord r;
        if (!macro_parse_line(text.lines[i], static_cast<int>(i) + 1, &r, nullptr))
            continue;
        if (r.type == 'H' && host.empty())
            host = r.text;
        else if (r.type == 's')
            refs.push_back(r.text);
    }
    // The secure values are removed first and the file after them.
    for (const std::string& ref : refs)
        app_macro_delete_secure(m, host, ref);
    if (::unlink(path.c_str()) != 0) {
        TE_Trace(TRACE_MACRO | TRACE_ERROR, "%s: cannot delete %s: %s\n", __func__, path.c_str(),
                 std::strerror(errno));
        return false;
    }
    return true;
}
