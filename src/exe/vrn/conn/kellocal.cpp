// A shell on a local pseudo-terminal: forkpty starts it with the session's
// line settings and window size, the master side is the descriptor the
// session watches, and the shell is reaped when it ends or is hung up.
#include "kelconnection.h"

#include "trace.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// How long a hung-up shell gets to end before it is told again, and then
// killed. The GUI waits for this, so it stays short; a killed process is
// gone as soon as it is scheduled, so its wait only runs out for one stuck
// in the kernel.
constexpr int kHangUpGraceMs = 20;
constexpr int kSignalGraceMs = 100;
constexpr int kKillGraceMs = 500;

// Children that outlived even SIGKILL's grace (stuck in the kernel): reaped
// later without waiting, so none stays a zombie for the life of the program.
std::vector<pid_t> g_strays;

void reapStrays()
{
    for (size_t i = 0; i < g_strays.size();) {
        int status = 0;
        pid_t r = waitpid(g_strays[i], &status, WNOHANG);
        if (r == g_strays[i] || (r < 0 && errno == ECHILD))
            g_strays.erase(g_strays.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

unsigned short windowDimension(int value)
{
    if (value < 0)
        return 0;
    return value > 0xFFFF ? 0xFFFF : static_cast<unsigned short>(value);
}

void sleepMs(int ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) < 0 && errno == EINTR) {
    }
}

// Everything the child needs exists before the fork: between fork and exec
// only async-signal-safe calls are allowed.
struct ShellLaunch {
    std::string path;
    std::string argv0;
    std::vector<std::string> envStore;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

void prepareShell(ShellLaunch* launch, const std::string& termName, KelConnection* conn)
{
    const char* shell = getenv("SHELL");
    if (!shell || !*shell) {
        shell = "/bin/bash";
    } else if (shell[0] != '/') {
        // A relative name would be looked up in the working directory.
        conn->Log("KelLocalConnection: SHELL \"%s\" is not an absolute path, using /bin/bash\n", shell);
        shell = "/bin/bash";
    }
    launch->path = shell;
    size_t slash = launch->path.rfind('/');
    launch->argv0 = slash == std::string::npos ? launch->path : launch->path.substr(slash + 1);

    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "TERM=", 5) != 0 && std::strncmp(*e, "LANG=", 5) != 0)
            launch->envStore.emplace_back(*e);
    }
    launch->envStore.push_back("TERM=" + termName);
    launch->envStore.emplace_back("LANG=en_US.UTF-8");
    for (std::string& s : launch->envStore)
        launch->envp.push_back(s.data());
    launch->envp.push_back(nullptr);
    launch->argv = {launch->argv0.data(), nullptr};
}

// In the child after forkpty: the shell must not inherit the GUI's signal
// dispositions and mask, nor any descriptor the application has open.
[[noreturn]] void execShell(ShellLaunch* launch)
{
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_range(3, ~0u, 0);
    execve(launch->path.c_str(), launch->argv.data(), launch->envp.data());
    _exit(255);
}

} // namespace

void setupTtyParam(struct termios* term, struct winsize* win, int cols, int rows)
{
    std::memset(term, 0, sizeof *term);
    std::memset(win, 0, sizeof *win);
    term->c_iflag = BRKINT | ICRNL | IXON | IXANY | IMAXBEL;
    term->c_oflag = OPOST | ONLCR;
    term->c_cflag = CS8 | CREAD | HUPCL;
    term->c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
    term->c_cc[VINTR] = 3;      // Ctrl-C
    term->c_cc[VQUIT] = 28;     // Ctrl-backslash
    term->c_cc[VERASE] = 127;   // DEL, what the Backspace key sends
    term->c_cc[VKILL] = 21;     // Ctrl-U
    term->c_cc[VEOF] = 4;       // Ctrl-D
    term->c_cc[VTIME] = 0;
    term->c_cc[VMIN] = 1;
    term->c_cc[VSTART] = 17;    // Ctrl-Q
    term->c_cc[VSTOP] = 19;     // Ctrl-S
    term->c_cc[VSUSP] = 26;     // Ctrl-Z
    term->c_cc[VREPRINT] = 18;  // Ctrl-R
    term->c_cc[VWERASE] = 23;   // Ctrl-W
    // Disabled. Linux disables a control character with _POSIX_VDISABLE
    // (0), not 255: with 255 a typed y-diaeresis of a Latin-1 session
    // would end the line or quote the next character.
    term->c_cc[VEOL] = _POSIX_VDISABLE;
    term->c_cc[VEOL2] = _POSIX_VDISABLE;
    term->c_cc[VDISCARD] = _POSIX_VDISABLE;
    term->c_cc[VLNEXT] = _POSIX_VDISABLE;
    cfsetispeed(term, B115200);
    cfsetospeed(term, B115200);
    win->ws_row = windowDimension(rows);
    win->ws_col = windowDimension(cols);
}

KelLocalConnection::~KelLocalConnection()
{
    Disconnect();
}

int KelLocalConnection::MakeConnection()
{
    _fd = 0;
    reapStrays();
    if (_username.empty()) {
        const char* user = getenv("USER");
        if (user)
            _username = user;
    }
    setupTtyParam(&_term, &_win, _cols, _rows);
    ShellLaunch launch;
    prepareShell(&launch, GetEmName(), this);

    int fd = -1;
    pid_t pid = forkpty(&fd, nullptr, &_term, &_win);
    if (pid == 0)
        execShell(&launch);
    if (pid < 0) {
        Log("KelLocalConnection: forkpty failed: %s\n", std::strerror(errno));
        return _fd;
    }
    _fd = fd;
    _child = pid;
    _exitStatus = -1;
    // Shells of other tabs must not hold this terminal open: it would never
    // see the hang-up when its own tab closes.
    int fdflags = fcntl(_fd, F_GETFD);
    if (fdflags < 0 || fcntl(_fd, F_SETFD, fdflags | FD_CLOEXEC) < 0)
        Log("KelLocalConnection: FD_CLOEXEC: %s\n", std::strerror(errno));
    int flags = fcntl(_fd, F_GETFL);
    if (flags < 0 || fcntl(_fd, F_SETFL, flags | O_NONBLOCK) < 0)
        Log("KelLocalConnection: O_NONBLOCK: %s\n", std::strerror(errno));
    Log("KelLocalConnection: started %s (pid %d) on fd %d\n", launch.path.c_str(), static_cast<int>(pid), _fd);
    return _fd;
}

void KelLocalConnection::ChangePtySize(int rows, int cols)
{
    _rows = rows;
    _cols = cols;
    _win.ws_row = windowDimension(rows);
    _win.ws_col = windowDimension(cols);
    _win.ws_xpixel = 0;
    _win.ws_ypixel = 0;
    // The kernel sends SIGWINCH to the terminal's foreground process group.
    if (_fd > 0 && ioctl(_fd, TIOCSWINSZ, &_win) < 0)
        Log("KelLocalConnection: TIOCSWINSZ: %s\n", std::strerror(errno));
}

int KelLocalConnection::Read(unsigned char* buf, int len)
{
    if (_fd <= 0)
        return -1;
    if (len <= 0)
        return 0;
    for (;;) {
        ssize_t n = read(_fd, buf, static_cast<size_t>(len));
        if (n > 0)
            return static_cast<int>(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // A Linux pty master reports EIO once the last slave descriptor is
        // closed: the shell has ended.
        Log("KelLocalConnection: read: %s\n", n == 0 ? "end of file" : std::strerror(errno));
        ReapChild(0);
        return -1;
    }
}

// Writes what the terminal takes now; the count written, or -1 when the
// terminal is broken.
long KelLocalConnection::WriteOut(const unsigned char* buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        ssize_t n = write(_fd, buf + done, len - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        Log("KelLocalConnection: write: %s\n", std::strerror(errno));
        return -1;
    }
    return static_cast<long>(done);
}

int KelLocalConnection::Comout(const unsigned char* buf, int len)
{
    if (_fd <= 0 || len < 0)
        return -1;
    int r = _out.send(buf, static_cast<size_t>(len), [this](const unsigned char* p, size_t n) { return WriteOut(p, n); });
    if (r == 0)
        Log("KelLocalConnection: %d bytes refused, %zu still queued\n", len, PendingOutput());
    return r > 0 ? len : -1;
}

long KelLocalConnection::FlushOutput()
{
    if (PendingOutput() == 0)
        return 0;
    if (_fd <= 0)
        return -1;
    return _out.flush([this](const unsigned char* p, size_t n) { return WriteOut(p, n); });
}

// Polls for the shell's end for up to waitMs; true once it has been reaped
// (or there was none).
bool KelLocalConnection::ReapChild(int waitMs)
{
    if (_child <= 0)
        return true;
    uint64_t deadline = wingettickcount() + static_cast<uint64_t>(waitMs);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(_child, &status, WNOHANG);
        if (r < 0 && errno == EINTR)
            continue;
        if (r == _child || (r < 0 && errno == ECHILD)) {
            if (r == _child) {
                _exitStatus = status;
                Log("KelLocalConnection: shell %d ended, status 0x%x\n", static_cast<int>(_child), status);
            }
            _child = 0;
            return true;
        }
        if (wingettickcount() >= deadline)
            return false;
        sleepMs(1);
    }
}

// The hang-up from closing the master ends an ordinary shell at once; one
// that ignores it is told again, then killed. The GUI never waits longer
// than the sum of the grace periods.
void KelLocalConnection::HangUpChild()
{
    if (ReapChild(kHangUpGraceMs))
        return;
    kill(_child, SIGHUP);
    if (ReapChild(kSignalGraceMs))
        return;
    Log("KelLocalConnection: shell %d ignores the hang-up, killing it\n", static_cast<int>(_child));
    kill(_child, SIGKILL);
    if (ReapChild(kKillGraceMs))
        return;
    g_strays.push_back(_child);
    _child = 0;
}

void KelLocalConnection::Disconnect()
{
    if (_fd > 0) {
        close(_fd);
        _fd = 0;
    }
    // Unsent output may be a typed password.
    _out.clear();
    HangUpChild();
    reapStrays();
}
