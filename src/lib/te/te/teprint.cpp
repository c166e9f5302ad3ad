// Printing and capture: printer slots, the capture of received data, file
// and spooler destinations, and the embedder's print job.
//
// One stream serves the printer slots (`pfp`) and one the capture (`cfp`);
// one print job (`m_pPrintJob`) serves every slot and the capture whose
// destination is the desktop's printer.

#include "te/teprint.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "em.h"
#include "error.h"
#include "lstr.h"
#include "osfile.h"
#include "te/teout.h"
#include "trace.h"
#include "vid.h"

namespace {

// "#" numbering tries this many names before giving up: a directory full
// of old captures must not turn opening a file into an endless search.
constexpr int MAX_NUMBERED = 10000;
// Digits of a single "#" in a file name.
constexpr int NAME_DIGITS = 2;
// A spooler command line: its length and words.
constexpr int MAX_SPOOLCMD = 1024;
constexpr int MAX_SPOOLARGS = 64;
// How long closing waits for a spooler to take the end of its input and
// exit, before the session goes on without it.
constexpr int SPOOL_WAIT_MS = 10000;
// Largest stream buffer asked for, in KB.
constexpr int MAX_BUFKB = 1024;

constexpr int ERR_EXISTS = 1125;
constexpr int ERR_OPEN = 1126;
constexpr int ERR_SPOOLSTART = 1129;
constexpr int ERR_SPOOLCLOSE = 1130;
constexpr int ERR_CLOSE = 1131;

// Installed once by the embedder, like the reply hook.
TePrintJobHooks g_jobhooks = {nullptr, nullptr, nullptr};

const char* const kControlNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
    "DLE", "XON", "DC2", "XOF", "DC4", "NAK", "SYN", "ETB", "CAN", "EOM", "SUB", "ESC", "FS",  "GS",  "RS",  "US",
};

bool streammode(int mode) { return mode == PM_FILE || mode == PM_FILE2 || mode == PM_SPOOLER; }

// ---------------------------------------------------------------------------
// The print job

// Whether the capture or a slot still uses the job.
bool jobinuse(LPTE lpte)
{
    if (lpte->camode == PM_PRINTJOB && lpte->castat != 0) return true;
    for (const printer_data& p : lpte->pr_data) {
        if (p.prmode == PM_PRINTJOB && !(p.prsettype & PRS_RAWDEVICE) && p.prstat != PR_CLOSED) return true;
    }
    return false;
}

bool jobopen(LPTE lpte)
{
    if (lpte->m_pPrintJob) return true;
    if (!g_jobhooks.open) return false;
    lpte->m_pPrintJob = g_jobhooks.open(lpte);
    return lpte->m_pPrintJob != nullptr;
}

void jobclose(LPTE lpte)
{
    void* job = lpte->m_pPrintJob;
    lpte->m_pPrintJob = nullptr;
    if (job && g_jobhooks.close) g_jobhooks.close(job);
}

// Ends the job (the desktop prints it) once neither the capture nor any
// slot uses it any more.
void jobrelease(LPTE lpte)
{
    if (!jobinuse(lpte)) jobclose(lpte);
}

bool jobwrite(LPTE lpte, int c)
{
    if (!lpte->m_pPrintJob || !g_jobhooks.write) return false;
    return g_jobhooks.write(lpte->m_pPrintJob, c) != 0;
}

// ---------------------------------------------------------------------------
// Spooler: a command started without a shell, fed through a pipe

struct Spool {
    int fd;       // write end of the pipe to the command's input
    pid_t pid;
    bool broken;  // the command stopped reading: further output is dropped
};

// Writes to a pipe whose reader may have gone. The write must fail with
// EPIPE instead of killing the whole program with SIGPIPE, so the signal is
// blocked for the write, and one raised by it is taken off again.
ssize_t pipewrite(int fd, const char* buf, size_t size)
{
    sigset_t pipeset, old, pending;
    sigemptyset(&pipeset);
    sigaddset(&pipeset, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeset, &old);
    sigemptyset(&pending);
    sigpending(&pending);
    bool waspending = sigismember(&pending, SIGPIPE) == 1;
    size_t done = 0;
    ssize_t result = 0;
    while (done < size) {
        ssize_t n = ::write(fd, buf + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            result = -1;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (result < 0 && errno == EPIPE && !waspending) {
        struct timespec zero = {0, 0};
        while (sigtimedwait(&pipeset, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return result < 0 ? -1 : static_cast<ssize_t>(done);
}

ssize_t spoolwrite(void* cookie, const char* buf, size_t size)
{
    Spool* s = static_cast<Spool*>(cookie);
    if (!s->broken && pipewrite(s->fd, buf, size) < 0) {
        TE_Trace(TRACE_PRINT, "spooler %d stopped reading: %s\n", static_cast<int>(s->pid), strerror(errno));
        s->broken = true;
    }
    // A spooler that went away costs its output, not the session: the
    // failure is reported when the stream is closed.
    return static_cast<ssize_t>(size);
}

// 0 when the command took all its input and exited with status 0.
int spoolwait(Spool* s)
{
    for (int waited = 0;; waited += 10) {
        int status = 0;
        pid_t r = waitpid(s->pid, &status, WNOHANG);
        if (r == s->pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
        if (r < 0 && errno == EINTR) continue;
        // Reaped elsewhere (SIGCHLD ignored by the embedder): status unknown.
        if (r < 0) return 0;
        if (waited >= SPOOL_WAIT_MS) {
            TE_Trace(TRACE_PRINT, "spooler %d still running; not waiting any longer\n", static_cast<int>(s->pid));
            return -1;
        }
        struct timespec ts = {0, 10 * 1000000L};
        nanosleep(&ts, nullptr);
    }
}

int spoolclose(void* cookie)
{
    Spool* s = static_cast<Spool*>(cookie);
    ::close(s->fd);  // end of input for the command
    int rc = spoolwait(s);
    if (s->broken) rc = -1;
    EmFree(s);
    return rc;
}

// The program of a command word: an absolute path as it is; a bare name
// searched along PATH, skipping empty and relative entries so that nothing
// is ever run from the current directory. A relative path is refused.
bool findprogram(const char* word, char* out, size_t size)
{
    struct stat st;
    if (strchr(word, '/')) {
        if (word[0] != '/' || strlen(word) >= size) return false;
        strcpy(out, word);
        return stat(out, &st) == 0 && S_ISREG(st.st_mode) && access(out, X_OK) == 0;
    }
    const char* path = getenv("PATH");
    if (!path || !*path) path = "/usr/local/bin:/usr/bin:/bin";
    while (*path) {
        const char* end = strchr(path, ':');
        size_t len = end ? static_cast<size_t>(end - path) : strlen(path);
        if (len > 0 && path[0] == '/' && len + 1 + strlen(word) < size) {
            memcpy(out, path, len);
            out[len] = '/';
            strcpy(out + len + 1, word);
            if (stat(out, &st) == 0 && S_ISREG(st.st_mode) && access(out, X_OK) == 0) return true;
        }
        path += len;
        if (*path == ':') path++;
    }
    return false;
}

// Splits a command line at blanks (no quoting: the words go to the program
// as they are, never through a shell). The number of words, -1 when the
// line or its word count is too large.
int splitwords(const char* cmd, char* buf, size_t size, char** argv, int maxargs)
{
    if (strlen(cmd) >= size) return -1;
    strcpy(buf, cmd);
    int argc = 0;
    for (char* p = buf; *p;) {
        while (*p == ' ' || *p == '\t') *p++ = 0;
        if (!*p) break;
        if (argc == maxargs) return -1;
        argv[argc++] = p;
        while (*p && *p != ' ' && *p != '\t') p++;
    }
    argv[argc] = nullptr;
    return argc;
}

pid_t spawnspooler(char* const* argv, const char* program, int* writefd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    // The command starts with the default SIGPIPE action and no blocked
    // signals, whatever the embedder set for itself.
    sigset_t none, pipeset;
    sigemptyset(&none);
    sigemptyset(&pipeset);
    sigaddset(&pipeset, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &pipeset);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program, &fa, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        errno = rc;
        return -1;
    }
    *writefd = fds[1];
    return pid;
}

FILE* spoolopen(LPTE lpte, const char* kind)
{
    const char* cmd = lgetstr(lpte->spooler);
    char buf[MAX_SPOOLCMD];
    char* argv[MAX_SPOOLARGS + 1];
    char program[PATH_MAX];
    int fd = -1;
    pid_t pid = -1;
    if (splitwords(cmd, buf, sizeof buf, argv, MAX_SPOOLARGS) > 0 && findprogram(argv[0], program, sizeof program))
        pid = spawnspooler(argv, program, &fd);
    if (pid < 0) {
        TE_Trace(TRACE_PRINT, "%s: cannot start the spooler \"%s\"\n", kind, cmd);
        error(ERR_SPOOLSTART, kind, cmd);
        return nullptr;
    }
    Spool* s = static_cast<Spool*>(EmAlloc(sizeof(Spool)));
    FILE* fp = nullptr;
    if (s) {
        *s = Spool{fd, pid, false};
        cookie_io_functions_t io = {nullptr, spoolwrite, nullptr, spoolclose};
        fp = fopencookie(s, "w", io);
    }
    if (!fp) {
        if (s) spoolclose(s);
        else {
            ::close(fd);
            Spool tmp{fd, pid, false};
            spoolwait(&tmp);
        }
        error(ERR_SPOOLSTART, kind, cmd);
        return nullptr;
    }
    return fp;
}

// ---------------------------------------------------------------------------
// Files

// The path of a (substituted) name: absolute as it is, relative under the
// embedder's print directory. False when there is none or it is too long.
bool makepath(LPTE lpte, const char* name, char* out, size_t size)
{
    if (!name[0]) return false;
    if (name[0] == '/') {
        if (strlen(name) >= size) return false;
        strcpy(out, name);
        return true;
    }
    const char* dir = lpte->prdir;
    if (!dir || !dir[0]) return false;
    size_t dl = strlen(dir);
    const char* sep = dir[dl - 1] == '/' ? "" : "/";
    int n = snprintf(out, size, "%s%s%s", dir, sep, name);
    return n > 0 && static_cast<size_t>(n) < size;
}

// The name with numbers substituted, cut at the first "(" (the rest is
// options of other systems' printer names), as a path.
bool numberedpath(LPTE lpte, const char* pattern, int attempt, char* out, size_t size)
{
    char name[PATH_MAX];
    _te_macsub(lpte, pattern, name, sizeof name, NAME_DIGITS, attempt == 0);
    char* paren = strchr(name, '(');
    if (paren) *paren = 0;
    return makepath(lpte, name, out, size);
}

bool exists(const char* path)
{
    struct stat st;
    return lstat(path, &st) == 0;
}

// The first free name of a "#" pattern, or the name of a plain one.
bool choosepath(LPTE lpte, const char* pattern, char* out, size_t size)
{
    if (!strchr(pattern, '#')) return numberedpath(lpte, pattern, 0, out, size);
    for (int attempt = 0; attempt < MAX_NUMBERED; attempt++) {
        if (!numberedpath(lpte, pattern, attempt, out, size)) return false;
        if (!exists(out)) return true;
    }
    TE_Trace(TRACE_PRINT, "no free name for \"%s\" in %d tries\n", pattern, MAX_NUMBERED);
    return false;
}

FILE* fileopen(LPTE lpte, const char* pattern, int flags, const char* kind, int printer)
{
    char path[PATH_MAX];
    if (!choosepath(lpte, pattern, path, sizeof path)) {
        TE_Trace(TRACE_PRINT, "%s: no usable file name for \"%s\"\n", kind, pattern);
        error(ERR_OPEN, "create", pattern);
        return nullptr;
    }
    struct stat st;
    bool present = lstat(path, &st) == 0;
    // Only a regular file is ever written: never a symbolic link (whose
    // target someone else chose), a FIFO (which would block) or a device.
    bool usable = !present || S_ISREG(st.st_mode);
    if (present && usable && !(flags & (PRF_APPEND | PRF_OVERWRITE))) {
        TE_Trace(TRACE_PRINT, "%s file \"%s\" exists; appending\n", kind, path);
        error(ERR_EXISTS, kind, path);
    }
    bool overwrite = (flags & PRF_OVERWRITE) && !(flags & PRF_APPEND);
    const char* verb = present && !overwrite ? "append to" : "create";
    int fd = usable ? os_open_write(path, overwrite ? OS_OPEN_TRUNCATE : OS_OPEN_APPEND, 0600) : -1;
    FILE* fp = fd >= 0 ? fdopen(fd, overwrite ? "w" : "a") : nullptr;
    if (!fp) {
        if (fd >= 0) ::close(fd);
        TE_Trace(TRACE_PRINT, "%s: cannot %s \"%s\"\n", kind, verb, path);
        error(ERR_OPEN, verb, path);
        return nullptr;
    }
    if (!printer) lsetstr(&lpte->rcafile, path);
    int kb = lpte->prbufsiz;
    size_t bytes = kb <= 0 ? 8192 : static_cast<size_t>(kb < MAX_BUFKB ? kb : MAX_BUFKB) * 1024;
    setvbuf(fp, nullptr, _IOFBF, bytes);
    return fp;
}

// Closes a stream; a form feed first when asked.
int closestream(FILE* stream, int mode, bool formfeed)
{
    if (formfeed) fputc('\f', stream);
    if (fclose(stream) == 0) return 0;
    error(mode == PM_SPOOLER ? ERR_SPOOLCLOSE : ERR_CLOSE);
    return 1;
}

// Closes the printers' stream, owned by slot `owner` (null when unknown).
void closeprinter(LPTE lpte, const printer_data* owner)
{
    FILE* fp = lpte->pfp;
    if (!fp) return;
    lpte->pfp = nullptr;
    int mode = owner && streammode(owner->prmode) ? owner->prmode : PM_FILE;
    closestream(fp, mode, owner && mode != PM_SPOOLER && (owner->prsettype & PRS_FORMFEED));
}

void closecapture(LPTE lpte)
{
    FILE* fp = lpte->cfp;
    if (!fp) return;
    lpte->cfp = nullptr;
    closestream(fp, lpte->camode == PM_SPOOLER ? PM_SPOOLER : PM_FILE, false);
}

// ---------------------------------------------------------------------------
// Capture

void capwrite(LPTE lpte, int c)
{
    if (lpte->camode == PM_PRINTJOB) {
        if (!jobwrite(lpte, c)) {
            TE_Trace(TRACE_PRINT, "capture: the print job failed\n");
            error(ERR_CLOSE, "Capture");
            setcapt(lpte, 0);
        }
        return;
    }
    if (!lpte->cfp) return;
    fputc(c, lpte->cfp);
    if (lpte->caflags & PRF_FLUSH) fflush(lpte->cfp);
}

// ---------------------------------------------------------------------------
// Printer slots

// Closes whatever holds the printers' stream for another slot: one stream
// serves all slots, so a slot that starts takes it over.
void takeoverstream(LPTE lpte, printer_data* slot)
{
    const printer_data* owner = nullptr;
    for (printer_data& p : lpte->pr_data) {
        if (&p != slot && streammode(p.prmode) && p.prstat != PR_CLOSED) {
            owner = &p;
            p.prstat = PR_CLOSED;
        }
    }
    closeprinter(lpte, owner);
}

// Closes the slot's destination (the slot is already closed).
void closeslot(LPTE lpte, printer_data* p)
{
    switch (p->prmode) {
    case PM_FILE:
    case PM_FILE2:
    case PM_SPOOLER: closeprinter(lpte, p); break;
    case PM_PRINTJOB: jobrelease(lpte); break;
    case PM_CAPTURE: cpclose(lpte, nullptr, PM_CAPTURE); break;
    default: break;
    }
}

void stopslot(LPTE lpte, printer_data* p)
{
    p->prstat = PR_CLOSED;
    closeslot(lpte, p);
}

// The end of a print (1) or a flush request (16).
void endprint(LPTE lpte, printer_data* p, int state)
{
    if (p->prstat == PR_CLOSED || (p->prstat == PR_HELD && state != PR_FLUSH)) return;
    // Spooling: the job stays open across prints until the flush request
    // (time-out or key press) ends it.
    if (p->m_bIgnorePrintStop && state != PR_FLUSH) {
        p->prstat = PR_HELD;
        return;
    }
    if (p->prflags & PRF_OVERWRITE) {
        stopslot(lpte, p);
        return;
    }
    switch (p->prmode) {
    case PM_FILE:
    case PM_FILE2:
    case PM_SPOOLER:
        if (p->prflags & PRF_FLUSH) {
            stopslot(lpte, p);
            return;
        }
        if (lpte->pfp) fflush(lpte->pfp);
        break;
    case PM_PRINTJOB:
        // The end of the host's print ends the job: the desktop prints it
        // now, not when the session ends. Automatic printing is the
        // exception: its lines share one job (the user is not asked for a
        // printer once a line), which ends when automatic printing is
        // turned off (prautooff), on a flush request (16) or with the session.
        if (state == PR_FLUSH || !lpte->_prauto) {
            stopslot(lpte, p);
            return;
        }
        break;
    case PM_CAPTURE: setcapt(lpte, 1); break;
    default: break;
    }
    p->prstat = PR_OPEN;
}

// Opens the slot's destination for a print: 0, or 1 when it cannot open.
int startslot(LPTE lpte, printer_data* p)
{
    switch (p->prmode) {
    case PM_FILE:
    case PM_FILE2:
    case PM_SPOOLER:
        if (p->prstat == PR_CLOSED || !lpte->pfp) {
            takeoverstream(lpte, p);
            const char* pattern = p->prfile ? p->prfile : lgetstr(lpte->printer);
            lpte->pfp = cpopen(lpte, pattern, p->prmode, 1);
            if (!lpte->pfp) return 1;
        }
        return 0;
    case PM_PRINTJOB:
        // The raw printer device is not available here: its output is dropped.
        if ((p->prsettype & PRS_RAWDEVICE) || lpte->m_pPrintJob) return 0;
        TE_Trace(TRACE_PRINT, "setprint calling pmopen()\n");
        return jobopen(lpte) ? 0 : 1;
    case PM_CAPTURE:
        if (p->prstat != PR_HELD && setcapt(lpte, 2) != 0) return 1;
        return 0;
    default: return 0;
    }
}

void printbyte(LPTE lpte, printer_data* p, int b)
{
    switch (p->prmode) {
    case PM_PRINTJOB:
        if (p->prsettype & PRS_RAWDEVICE) return;
        if (!jobwrite(lpte, b)) {
            TE_Trace(TRACE_PRINT, "printer %d: the print job failed\n", lpte->current_printer + 1);
            error(ERR_CLOSE, "Printer");
            stopslot(lpte, p);
        }
        return;
    case PM_SCREEN:
        if (!(p->prstat & 0x2)) VidOutChar(lpte, lpte->EmCPtoTCS ? lpte->EmCPtoTCS[b] : b);
        return;
    case PM_CAPTURE:
        if (lpte->castat == 2) capture(lpte, b);
        return;
    case PM_FILE:
    case PM_FILE2:
        // Print files hold lines ending in a line feed alone.
        if (b == '\r') return;
        [[fallthrough]];
    case PM_SPOOLER:
        if (!lpte->pfp) return;
        fputc(b, lpte->pfp);
        if (p->prflags & PRF_FLUSH) fflush(lpte->pfp);
        return;
    default: return;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Interface

void TeSetPrintJobHooks(const TePrintJobHooks* hooks)
{
    g_jobhooks = hooks ? *hooks : TePrintJobHooks{nullptr, nullptr, nullptr};
}

int chname(int byte, char* out, int size)
{
    int b = byte & 0xFF;
    const char* plus = b >= 128 ? "+" : "";
    b &= 0x7F;
    int n;
    if (b < 32) n = snprintf(out, static_cast<size_t>(size), "%s<%s>", plus, kControlNames[b]);
    else if (b == 127) n = snprintf(out, static_cast<size_t>(size), "%s<DEL>", plus);
    else n = snprintf(out, static_cast<size_t>(size), "%s%c", plus, b);
    return n < size ? n : size - 1;
}

int setcapt(LPTE lpte, int state)
{
    if (state < 0 || state > 2 || state == lpte->castat || lpte->camode == PM_NONE) return 0;
    int mode = lpte->camode;
    if (state == 1) {
        if (lpte->castat == 2 && mode == PM_PRINTJOB) {
            lpte->castat = 0;
            jobrelease(lpte);
            return 0;
        }
        if (lpte->castat == 2 && lpte->cfp) fflush(lpte->cfp);
    } else if (state == 2) {
        TE_Trace(TRACE_PRINT, "setcapt camode = %d, castat = %d\n", mode, lpte->castat);
        if (mode == PM_PRINTJOB && !lpte->m_pPrintJob) {
            TE_Trace(TRACE_PRINT, "setcapt calling pmopen()\n");
            if (!jobopen(lpte)) return 1;
        } else if (streammode(mode) && !lpte->cfp) {
            lpte->cfp = cpopen(lpte, lpte->cafile ? lpte->cafile : lgetstr(lpte->capture), mode, 0);
            if (!lpte->cfp) return 1;
        }
    } else {
        printer_data* p = prcurrent(lpte);
        if (p && p->prmode == PM_CAPTURE) p->prstat = PR_CLOSED;
        lpte->castat = 0;
        if (mode == PM_PRINTJOB) jobrelease(lpte);
        else closecapture(lpte);
        return 0;
    }
    lpte->castat = state;
    return 0;
}

void capture(LPTE lpte, int byte)
{
    int b = byte & 0xFF;
    if (lpte->caflags & PRF_NAMES) {
        char name[8];
        int n = chname(b, name, sizeof name);
        for (int i = 0; i < n && lpte->castat == 2; i++) capwrite(lpte, static_cast<unsigned char>(name[i]));
        return;
    }
    if (!(lpte->caflags & PRF_BINARY)) {
        // A text capture: padding, carriage returns and DEL carry nothing.
        if (b == 0 || b == '\r' || b == 0x7F) return;
        if (lpte->maskpar) b &= 0x7F;
    }
    capwrite(lpte, b);
}

int setprint(LPTE lpte, int state)
{
    printer_data* p = prcurrent(lpte);
    if (!p || state == p->prstat) return 0;
    if (p->prmode == PM_NONE) {
        // Nowhere to print: the state is still kept, so that a print
        // controller started by the host takes its data off the screen
        // (the bytes then go nowhere).
        if (state == PR_FLUSH) state = p->prstat == PR_CLOSED ? PR_CLOSED : PR_OPEN;
        p->prstat = state;
        return 0;
    }
    if (state == PR_CLOSED) {
        // A held (spooled) job is kept until its flush request.
        if (p->m_bIgnorePrintStop && p->prstat == PR_HELD) return 0;
        stopslot(lpte, p);
        return 0;
    }
    if (state == PR_OPEN || state == PR_FLUSH) {
        endprint(lpte, p, state);
        return 0;
    }
    if (startslot(lpte, p) != 0) return 1;
    p->prstat = state;
    return 0;
}

void tprint(LPTE lpte, int byte)
{
    printer_data* p = prcurrent(lpte);
    if (!p || p->prstat <= PR_OPEN) return;
    if (p->m_nPrintStopFlags & 0x2) lpte->prpausestart = static_cast<int32_t>(PGL_GetTickCount());
    printbyte(lpte, p, byte & 0xFF);
}

void prcurlin(LPTE lpte, int line)
{
    if (line < 0 || line >= vscrlines(lpte)) return;
    const CHATTR* cells = lpte->_vscreen[line];
    if (!cells) return;
    int n = lpte->vcols < lpte->_vcolmax ? lpte->vcols : lpte->_vcolmax;
    // A double-width line shows half as many characters.
    if (LA_ISDOUBLE(lpte->vlattr[line])) n /= 2;
    for (int i = 0; i < n; i++) tprint(lpte, static_cast<int>(cells[i] & 0xFF));
    tprint(lpte, '\r');
    tprint(lpte, '\n');
}

void prscreen(LPTE lpte)
{
    printer_data* p = prcurrent(lpte);
    if (!p) return;
    int saved = p->prstat;
    if (setprint(lpte, PR_PRINTING) != 0) return;
    int top = 0, bottom = lpte->vlines - 1;
    if (!lpte->_prextent && lpte->_vscregion) {
        top = teclamp(lpte->_vscregtop, 0, lpte->vlines - 1);
        bottom = teclamp(lpte->_vscregbot, top, lpte->vlines - 1);
    }
    for (int line = top; line <= bottom; line++) prcurlin(lpte, line);
    if (lpte->_prformfd) tprint(lpte, '\f');
    setprint(lpte, saved);
    // Printing to the screen moved the display cursor.
    VidPos(lpte, lpte->vdestline, lpte->vdestcol);
    vidsync(lpte);
}

void prautoline(LPTE lpte)
{
    const printer_data* p = prcurrent(lpte);
    // While the slot prints host data the line is on its way already.
    if (!p || (p->prstat & 0x4)) return;
    setprint(lpte, PR_PRINTING);
    prcurlin(lpte, lpte->vdestline);
    setprint(lpte, PR_OPEN);
}

void prautooff(LPTE lpte)
{
    lpte->_prauto = 0;
    // A slot that printed automatic lines rests open (1) on the job they
    // share; a held slot waits for its flush request as always.
    for (printer_data& p : lpte->pr_data) {
        if (p.prmode == PM_PRINTJOB && !(p.prsettype & PRS_RAWDEVICE) && p.prstat == PR_OPEN) p.prstat = PR_CLOSED;
    }
    jobrelease(lpte);
}

int setaux(LPTE lpte, int bits)
{
    if (bits & 0x2) lpte->auxmode &= ~0x1;
    if (bits & 0x1) lpte->auxmode |= 0x1;
    if (bits & 0x8) lpte->auxmode &= ~0x4;
    if (bits & 0x4) lpte->auxmode |= 0x4;
    return lpte->auxmode;
}

int _te_macsub(LPTE lpte, const char* pattern, char* out, int size, int digits, int restart)
{
    if (restart) lpte->nextno = 0;
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (!pattern) return 0;
    int number = lpte->nextno;
    bool had = false;
    int o = 0;
    for (const char* s = pattern; *s && o < size - 1;) {
        if (*s != '#') {
            out[o++] = *s++;
            continue;
        }
        int run = 0;
        while (s[run] == '#') run++;
        s += run;
        int width = run == 1 ? digits : run;
        width = teclamp(width, 1, 10);
        int n = snprintf(out + o, static_cast<size_t>(size - o), "%*.*d", width, width, number);
        o = n < 0 ? o : (o + n < size - 1 ? o + n : size - 1);
        had = true;
    }
    out[o] = 0;
    if (had) lpte->nextno = number < INT_MAX ? number + 1 : 0;
    return had ? 1 : 0;
}

FILE* cpopen(LPTE lpte, const char* pattern, int mode, int printer)
{
    const printer_data* p = prcurrent(lpte);
    if (!printer) lfreestr(&lpte->rcafile);
    int flags = printer ? (p ? p->prflags : 0) : lpte->caflags;
    const char* kind = printer ? "Printer" : "Capture";
    lpte->prdoflush = (flags & PRF_FLUSH) ? 1 : 0;
    if (mode == PM_SPOOLER) {
        FILE* fp = spoolopen(lpte, kind);
        if (fp && !printer) lsetstr(&lpte->rcafile, lpte->spooler);
        return fp;
    }
    if (mode != PM_FILE && mode != PM_FILE2) return nullptr;
    return fileopen(lpte, pattern ? pattern : "", flags, kind, printer);
}

int cpclose(LPTE lpte, FILE* stream, int mode)
{
    if (mode == PM_CAPTURE) {
        if (lpte->castat != 0 || lpte->cfp) setcapt(lpte, 0);
        return 0;
    }
    if (!stream) return 0;
    const printer_data* p = prcurrent(lpte);
    bool formfeed = stream == lpte->pfp && p && (mode == PM_FILE || mode == PM_FILE2) && (p->prsettype & PRS_FORMFEED);
    if (stream == lpte->pfp) lpte->pfp = nullptr;
    if (stream == lpte->cfp) lpte->cfp = nullptr;
    return closestream(stream, mode, formfeed);
}

void prcloseall(LPTE lpte)
{
    const printer_data* owner = nullptr;
    for (printer_data& p : lpte->pr_data) {
        if (streammode(p.prmode) && p.prstat != PR_CLOSED) owner = &p;
        p.prstat = PR_CLOSED;
    }
    closeprinter(lpte, owner);
    lpte->castat = 0;
    closecapture(lpte);
    jobclose(lpte);
}
