// A program on a pseudo-terminal feeding a headless session. See ptyhost.h.

#include "ptyhost.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The host keeps one record per running program: the master side of its pseudo-terminal, its
// process id, the optional session its output is fed to, and every byte it has written. pty_start
// forks the program and returns the record. pty_settle, pty_wait_for and pty_finish all pull
// output through ReadSome, which feeds the session and at once writes back any new emulation
// replies. pty_finish must come last: it reaps or kills the program, closes the descriptor,
// removes a temporary directory the host made, and deletes the record.
extern char** environ;

// fd is the master side, switched to non-blocking by pty_start, so reads and writes return EAGAIN
// instead of blocking; output grows with every byte read, whether or not a session is attached.
struct PtyHost {
    int fd = -1;
    pid_t pid = -1;
    TeSession* session = nullptr;
    std::string output;
    size_t replied = 0;    // bytes of session->replies already written back
    bool closed = false;   // the program closed its end
    int status = -1;       // exit status once reaped
    bool reaped = false;
    std::string tmpdir;    // removed at the end when the host made it
};

namespace {

using Clock = std::chrono::steady_clock;

int ElapsedMs(Clock::time_point since)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Writes until all n bytes are out or the program has closed. EAGAIN or EINTR waits up to 100 ms
// for the side to become writable and retries; a zero write or any other error gives up silently,
// so a caller cannot tell that bytes were lost.
void WriteAll(PtyHost* h, const char* p, size_t n)
{
    while (n > 0 && !h->closed) {
        ssize_t w = write(h->fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd pfd{h->fd, POLLOUT, 0};
            poll(&pfd, 1, 100);
        } else {
            return;
        }
    }
}

// Whatever the emulation answered goes back to the program at once, as a
// terminal's answers would.
void SendReplies(PtyHost* h)
{
    // replies only grows, so replied is an offset into it: only the tail added since the last call
    // is written. For example, replies of 12 bytes with replied at 8 writes bytes 8 to 11.
    if (!h->session) return;
    const std::string& r = h->session->replies;
    if (r.size() > h->replied) {
        WriteAll(h, r.data() + h->replied, r.size() - h->replied);
        h->replied = r.size();
    }
}

// Waits up to `wait_ms` for output, then reads and feeds what is there.
// True when bytes arrived.
bool ReadSome(PtyHost* h, int wait_ms)
{
    if (h->closed) return false;
    pollfd pfd{h->fd, POLLIN, 0};
    // A negative wait becomes 0, a check that does not block.
    int r = poll(&pfd, 1, wait_ms < 0 ? 0 : wait_ms);
    if (r <= 0) return false;
    bool got = false;
    char buf[16384];
    // Reads until the non-blocking descriptor reports EAGAIN. Replies are sent after each chunk,
    // because a program that asks for the cursor position may wait for the answer before writing
    // more.
    for (;;) {
        ssize_t n = read(h->fd, buf, sizeof buf);
        if (n > 0) {
            got = true;
            h->output.append(buf, static_cast<size_t>(n));
            if (h->session) tes_feed(h->session, buf, static_cast<size_t>(n));
            SendReplies(h);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EIO once the last holder of the slave side has gone.
        if (n == 0 || (n < 0 && errno != EAGAIN)) h->closed = true;
        break;
    }
    return got;
}

bool ScreenHas(PtyHost* h, const std::string& text)
{
    // Without a session only the raw bytes are searched, so escape sequences inside the text hide
    // a match.
    if (!h->session) return h->output.find(text) != std::string::npos;
    LPTE t = h->session->lpte;
    for (int line = 0; line < t->vlines; line++) {
        if (tes_line_text(t, line).find(text) != std::string::npos) return true;
    }
    return false;
}

// nftw callback: a non-zero return from remove stops the walk.
int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

std::vector<char*> MakeEnv(const std::vector<std::string>& extra, std::vector<std::string>* store)
{
    for (char** e = environ; *e; e++) store->push_back(*e);
    for (const std::string& kv : extra) {
        std::string name = kv.substr(0, kv.find('=') + 1);
        bool replaced = false;
        for (std::string& s : *store) {
            if (s.compare(0, name.size(), name) == 0) {
                s = kv;
                replaced = true;
            }
        }
        if (!replaced) store->push_back(kv);
    }
    std::vector<char*> env;
    for (std::string& s : *store) env.push_back(s.data());
    env.push_back(nullptr);
    return env;
}

}  // namespace

PtyHost* pty_start(const PtyHostOptions& options, TeSession* session, std::string* err)
{
    if (options.argv.empty()) {
        if (err) *err = "no program given";
        return nullptr;
    }
    auto* h = new PtyHost;
    h->session = session;
    std::string cwd = options.cwd;
    if (cwd.empty()) {
        // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable.
        char templ[] = "/tmp/kestrel-pty-XXXXXX";
        if (!mkdtemp(templ)) {
            if (err) *err = std::string("mkdtemp: ") + strerror(errno);
            delete h;
            return nullptr;
        }
        h->tmpdir = cwd = templ;
    }
    // Everything the child needs is prepared before the fork: after it only
    // async-signal-safe calls are made.
    std::vector<std::string> envstore;
    std::vector<char*> env = MakeEnv(options.env, &envstore);
    std::vector<std::string> argstore = options.argv;
    std::vector<char*> argv;
    for (std::string& a : argstore) argv.push_back(a.data());
    argv.push_back(nullptr);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.lines);
    ws.ws_col = static_cast<unsigned short>(options.cols);
    // forkpty opens the pair, makes the child a session leader with the pseudo-terminal as its
    // controlling terminal, and applies the window size.
    pid_t pid = forkpty(&h->fd, nullptr, nullptr, &ws);
    if (pid < 0) {
        if (err) *err = std::string("forkpty: ") + strerror(errno);
        if (!h->tmpdir.empty()) rmdir(h->tmpdir.c_str());
        delete h;
        return nullptr;
    }
    if (pid == 0) {
        // Exit codes 126 (directory) and 127 (exec failed) follow the shell's convention; the
        // start itself succeeds, and the failure shows only in pty_finish.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execvpe(argv[0], argv.data(), env.data());
        _exit(127);
    }
    h->pid = pid;
    fcntl(h->fd, F_SETFL, fcntl(h->fd, F_GETFL) | O_NONBLOCK);
    return h;
}

// Each round waits at most the smaller of the quiet time and the time left. For example, quiet 100
// and timeout 1000: output keeps arriving, then one 100 ms wait brings nothing and the result is
// true; if output never pauses, the time left reaches 0 and the result is false.
bool pty_settle(PtyHost* host, int quiet_ms, int timeout_ms)
{
    auto start = Clock::now();
    for (;;) {
        int left = timeout_ms - ElapsedMs(start);
        if (left <= 0) return false;
        if (!ReadSome(host, quiet_ms < left ? quiet_ms : left)) {
            if (host->closed) return true;
            if (ElapsedMs(start) < timeout_ms) return true;
        }
    }
}

bool pty_wait_for(PtyHost* host, const std::string& text, int timeout_ms)
{
    auto start = Clock::now();
    // The screen is checked before reading, so text already shown returns true at once; reads come
    // in 50 ms slices.
    while (!ScreenHas(host, text)) {
        if (host->closed || ElapsedMs(start) >= timeout_ms) return false;
        ReadSome(host, 50);
    }
    return true;
}

void pty_send(PtyHost* host, const std::string& bytes) { WriteAll(host, bytes.data(), bytes.size()); }

const std::string& pty_output(const PtyHost* host) { return host->output; }

int pty_finish(PtyHost* host, int timeout_ms)
{
    auto start = Clock::now();
    int status = 0;
    bool killed = false;
    for (;;) {
        // WNOHANG returns 0 while the program is still running, so the loop keeps polling.
        pid_t r = waitpid(host->pid, &status, WNOHANG);
        if (r == host->pid) break;
        if (r < 0) {
            status = -1;
            break;
        }
        if (ElapsedMs(start) >= timeout_ms) {
            // The program and whatever it started share the session that
            // forkpty made for it.
            kill(-host->pid, SIGKILL);
            kill(host->pid, SIGKILL);
            waitpid(host->pid, &status, 0);
            killed = true;
            break;
        }
        // Keep reading: a program blocked on a full terminal never exits.
        if (!ReadSome(host, 20) && host->closed) usleep(10000);
    }
    // Drains what the program wrote just before exiting.
    ReadSome(host, 0);
    close(host->fd);
    if (!host->tmpdir.empty()) pty_remove_tree(host->tmpdir);
    // -1 covers a kill, a waitpid error and death by a signal; otherwise the program's own exit
    // code.
    int result = killed || status < 0 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
    delete host;
    return result;
}

bool pty_on_path(const std::string& exe)
{
    const char* path = getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Splits PATH on ':' and skips empty entries. For "/a::/b" the directories tried are /a and
    // /b; the <= lets the last entry be reached.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + exe).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool pty_write_file(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // Succeeds only when every byte was written and the close, which flushes the buffer, also
    // succeeded.
    return fclose(f) == 0 && ok;
}

void pty_remove_tree(const std::string& dir)
{
    // FTW_DEPTH visits children before their directory, so remove empties each directory before
    // deleting it; FTW_PHYS removes a symbolic link itself and not its target. At most 16
    // descriptors stay open during the walk.
    if (!dir.empty()) nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}
