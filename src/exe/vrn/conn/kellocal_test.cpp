// The local shell on a real pseudo-terminal: line settings, what the shell
// sees (size, TERM, LANG, argument zero), resizing, hang-up and reaping,
// failed starts, and large writes that must arrive whole and in order.
#include "kelconnection.h"

#include "keldict.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds on the steady clock since `since`, truncated to int; every deadline and
// timing check in these tests goes through it.
int elapsedMs(Clock::time_point since)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// setupTtyParam takes columns before rows: called with 132 and 43, it must leave ws_col 132 and
// ws_row 43, alongside the fixed line settings checked below.
TEST(SetupTtyParam, LineSettingsOfANewShell)
{
    struct termios term;
    struct winsize win;
    // Both structures start filled with 0xAA, so any field setupTtyParam leaves unset shows up as
    // a wrong value instead of passing by chance as zero.
    std::memset(&term, 0xAA, sizeof term);
    std::memset(&win, 0xAA, sizeof win);
    setupTtyParam(&term, &win, 132, 43);

    // Each flag word is checked twice: once as the set of symbolic flags and once against a fixed
    // number, so both must agree.
    EXPECT_EQ(term.c_iflag, tcflag_t(BRKINT | ICRNL | IXON | IXANY | IMAXBEL));
    EXPECT_EQ(term.c_iflag, 0x2D02u);
    EXPECT_EQ(term.c_oflag, tcflag_t(OPOST | ONLCR));
    EXPECT_EQ(term.c_oflag, 5u);
    // On Linux the speed bits live in c_cflag as well.
    EXPECT_EQ(term.c_cflag & ~tcflag_t(CBAUD | CBAUDEX), tcflag_t(CS8 | CREAD | HUPCL));
    EXPECT_EQ(term.c_cflag & ~tcflag_t(CBAUD | CBAUDEX), 0x4B0u);
    EXPECT_EQ(term.c_lflag, tcflag_t(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN));
    EXPECT_EQ(term.c_lflag, 0x8A3Bu);
    // The speed is read through cfgetispeed and cfgetospeed, which is why the speed bits were
    // masked out of c_cflag above.
    EXPECT_EQ(cfgetispeed(&term), speed_t(B115200));
    EXPECT_EQ(cfgetospeed(&term), speed_t(B115200));

    // Zero-initialised, so every control-character slot not named here must also come back zero,
    // including any slot without a name.
    cc_t expected[NCCS] = {};
    expected[VINTR] = 3;
    expected[VQUIT] = 28;
    expected[VERASE] = 127;
    expected[VKILL] = 21;
    expected[VEOF] = 4;
    expected[VTIME] = 0;
    expected[VMIN] = 1;
    expected[VSTART] = 17;
    expected[VSTOP] = 19;
    expected[VSUSP] = 26;
    expected[VREPRINT] = 18;
    expected[VWERASE] = 23;
    expected[VEOL] = _POSIX_VDISABLE;
    expected[VEOL2] = _POSIX_VDISABLE;
    expected[VDISCARD] = _POSIX_VDISABLE;
    expected[VLNEXT] = _POSIX_VDISABLE;
    // All NCCS slots are compared, and a failure reports the index, so a stray value in an
    // unlisted slot is caught too.
    for (int i = 0; i < NCCS; ++i)
        EXPECT_EQ(term.c_cc[i], expected[i]) << "c_cc[" << i << "]";
    EXPECT_EQ(term.c_line, 0);

    EXPECT_EQ(win.ws_row, 43);
    EXPECT_EQ(win.ws_col, 132);
    EXPECT_EQ(win.ws_xpixel, 0);
    EXPECT_EQ(win.ws_ypixel, 0);
}

// Each test gets its own directory and its own SHELL, both undone after.
class LocalShell : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX with a unique suffix, and the ASSERT ends the test if that
    // fails. Whether SHELL existed is kept apart from its value so TearDown can restore an unset
    // variable as unset. SHELL is pinned to /bin/sh because the connection starts whatever SHELL
    // names.
    void SetUp() override
    {
        char templ[] = "/tmp/kellocal-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        const char* shell = getenv("SHELL");
        hadShell = shell != nullptr;
        if (shell)
            oldShell = shell;
        setenv("SHELL", "/bin/sh", 1);
    }
    // rmdir succeeds only on an empty directory, so every file a test creates must be registered
    // in `files`, as makeFile does and as the symlink and received-file tests do by hand.
    void TearDown() override
    {
        if (hadShell)
            setenv("SHELL", oldShell.c_str(), 1);
        else
            unsetenv("SHELL");
        for (const std::string& f : files)
            unlink(f.c_str());
        rmdir(dir.c_str());
    }

    // The temporary ofstream is flushed and closed at the end of its statement, so the file holds
    // `text` before chmod sets its mode; the path is then recorded for TearDown.
    std::string makeFile(const char* name, const std::string& text, mode_t mode)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        chmod(path.c_str(), mode);
        files.push_back(path);
        return path;
    }

    // Size and emulation reach the connection only through a KelDict with the keys "lines", "col"
    // and "emulate", the same path a saved session would take.
    void useSize(int rows, int cols, int emulate = 11)
    {
        KelDict dict;
        dict.setIntForKey("lines", rows);
        dict.setIntForKey("col", cols);
        dict.setIntForKey("emulate", emulate);
        conn.UseDictionary(&dict);
    }

    // Comout must report the whole length as accepted, whether it was written at once or queued.
    void send(const std::string& text)
    {
        ASSERT_EQ(conn.Comout(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())),
                  static_cast<int>(text.size()));
    }

    // Reads until `needle` shows up, the shell's terminal closes or the
    // time runs out; everything read stays in `output`.
    bool readUntil(const std::string& needle, int timeoutMs = 3000)
    {
        // An empty needle never counts as found, so the loop then runs until the terminal closes
        // or time runs out. Polling in slices of at most 50 ms keeps the deadline checked often,
        // and the poll result is ignored because readAvailable drains in any case.
        auto start = Clock::now();
        while (needle.empty() || output.find(needle) == std::string::npos) {
            int left = timeoutMs - elapsedMs(start);
            if (closed || left <= 0)
                return false;
            struct pollfd p = {conn._fd, POLLIN, 0};
            poll(&p, 1, left < 50 ? left : 50);
            readAvailable();
        }
        return true;
    }

    // Read returning 0 means nothing is waiting right now and ends the drain; a negative result
    // means the terminal is gone and sets `closed` for good.
    void readAvailable()
    {
        unsigned char buf[1024];
        int n;
        while ((n = conn.Read(buf, sizeof buf)) > 0)
            output.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
        if (n < 0)
            closed = true;
    }

    // With an empty needle readUntil always returns false, so the answer is taken from `closed`
    // instead.
    bool readUntilClosed(int timeoutMs = 3000)
    {
        readUntil("", timeoutMs);
        return closed;
    }

    // waitpid with WNOHANG fails with ECHILD only when `pid` is no longer a child, that is, when
    // it has already been reaped. A child that is still running gives 0 and an unreaped one gives
    // its pid, and both of those count as false.
    static bool reaped(pid_t pid)
    {
        int status;
        return waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
    }

    std::string dir;
    std::vector<std::string> files;
    std::string oldShell;
    bool hadShell = false;
    KelLocalConnection conn;
    std::string output;
    bool closed = false;
};

// Without a connection, Read and Comout report -1 while FlushOutput and HasData report 0.
// ChangePtySize still records the size, and Disconnect does nothing harmful.
TEST_F(LocalShell, NotConnectedMeansClosed)
{
    unsigned char buf[16];
    EXPECT_FALSE(conn.IsConnected());
    EXPECT_EQ(conn.Read(buf, sizeof buf), -1);
    EXPECT_EQ(conn.Comout(buf, 4), -1);
    EXPECT_EQ(conn.FlushOutput(), 0);
    EXPECT_EQ(conn.HasData(), 0);
    conn.ChangePtySize(30, 90);
    EXPECT_EQ(conn._rows, 30);
    EXPECT_EQ(conn._cols, 90);
    conn.Disconnect();
}

TEST_F(LocalShell, ShellSeesSizeTermAndLanguage)
{
    useSize(30, 100, 13);
    conn._username.clear();
    const char* user = getenv("USER");
    std::string oldUser = user ? user : "";
    setenv("USER", "kel-tester", 1);
    int fd = conn.MakeConnection();
    if (user)
        setenv("USER", oldUser.c_str(), 1);
    else
        unsetenv("USER");
    ASSERT_GT(fd, 0);
    EXPECT_EQ(conn._fd, fd);
    EXPECT_TRUE(conn.IsConnected());
    EXPECT_EQ(conn._username, "kel-tester");
    pid_t pid = conn.ChildPid();
    ASSERT_GT(pid, 0);

    // The trailing exit ends the shell, and readUntilClosed relies on that to know all output has
    // arrived.
    send("stty size; echo \"T=$TERM L=$LANG\"; exit\n");
    EXPECT_TRUE(readUntilClosed()) << output;
    EXPECT_NE(output.find("30 100"), std::string::npos) << output;
    EXPECT_NE(output.find("T=vt220-7 L=en_US.UTF-8"), std::string::npos) << output;

    // Once the shell has gone, every read says so.
    unsigned char buf[16];
    EXPECT_EQ(conn.Read(buf, sizeof buf), -1);
    conn.Disconnect();
    EXPECT_FALSE(conn.IsConnected());
    // Disconnect clears the child pid and keeps the waitpid status in ExitStatus for inspection
    // with the W macros.
    EXPECT_EQ(conn.ChildPid(), 0);
    EXPECT_TRUE(reaped(pid));
    ASSERT_NE(conn.ExitStatus(), -1);
    EXPECT_TRUE(WIFEXITED(conn.ExitStatus()));
    EXPECT_EQ(WEXITSTATUS(conn.ExitStatus()), 0);
}

TEST_F(LocalShell, ArgumentZeroIsTheLastPartOfThePath)
{
    std::string link = dir + "/kelsh";
    // The shell is started through a symlink, so argument zero must be the final path component
    // "kelsh", not the full path.
    ASSERT_EQ(symlink("/bin/sh", link.c_str()), 0);
    files.push_back(link);
    setenv("SHELL", link.c_str(), 1);
    useSize(24, 80);
    ASSERT_GT(conn.MakeConnection(), 0);
    send("echo \"zero=[$0]\"; exit\n");
    EXPECT_TRUE(readUntilClosed()) << output;
    EXPECT_NE(output.find("zero=[kelsh]"), std::string::npos) << output;
}

TEST_F(LocalShell, MasterIsNonBlockingAndCloseOnExec)
{
    useSize(24, 80);
    int fd = conn.MakeConnection();
    ASSERT_GT(fd, 0);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK);

    // Nothing waiting reads as 0, not as a closed terminal.
    send("echo RE''ADY\n");
    // The terminal echoes the typed command as RE''ADY, so READY can match only the shell's own
    // output.
    ASSERT_TRUE(readUntil("READY")) << output;
    unsigned char buf[1024];
    int n;
    auto start = Clock::now();
    // The loop drains any leftover output for up to 2 s. The last Read must then give 0, meaning
    // "empty" on the non-blocking master, not -1.
    while ((n = conn.Read(buf, sizeof buf)) > 0 && elapsedMs(start) < 2000)
        usleep(20000);
    EXPECT_EQ(n, 0);
}

TEST_F(LocalShell, ResizeReachesTheShell)
{
    useSize(24, 80);
    ASSERT_GT(conn.MakeConnection(), 0);
    // ChangePtySize must update both the recorded size and the kernel's window size, which is read
    // back from the master with TIOCGWINSZ.
    conn.ChangePtySize(40, 120);
    EXPECT_EQ(conn._rows, 40);
    EXPECT_EQ(conn._cols, 120);
    struct winsize ws{};
    ASSERT_EQ(ioctl(conn._fd, TIOCGWINSZ, &ws), 0);
    EXPECT_EQ(ws.ws_row, 40);
    EXPECT_EQ(ws.ws_col, 120);
    send("stty size; exit\n");
    EXPECT_TRUE(readUntilClosed()) << output;
    EXPECT_NE(output.find("40 120"), std::string::npos) << output;
}

TEST_F(LocalShell, FailedStartClosesAtOnceAndIsReaped)
{
    // Even when the shell cannot be executed, MakeConnection returns a terminal. The failure shows
    // only as an immediate close and an exit status of 255.
    setenv("SHELL", "/nonexistent/shell", 1);
    useSize(24, 80);
    int fd = conn.MakeConnection();
    ASSERT_GT(fd, 0);
    pid_t pid = conn.ChildPid();
    EXPECT_TRUE(readUntilClosed());
    conn.Disconnect();
    EXPECT_TRUE(reaped(pid));
    ASSERT_NE(conn.ExitStatus(), -1);
    EXPECT_TRUE(WIFEXITED(conn.ExitStatus()));
    EXPECT_EQ(WEXITSTATUS(conn.ExitStatus()), 255);
}

TEST_F(LocalShell, DisconnectHangsUpAndReapsTheShell)
{
    useSize(24, 80);
    ASSERT_GT(conn.MakeConnection(), 0);
    send("echo RE''ADY\n");
    ASSERT_TRUE(readUntil("READY")) << output;
    pid_t pid = conn.ChildPid();
    // Disconnect must hang up and reap the shell within 1 s, leaving _fd and the child pid at 0.
    auto start = Clock::now();
    conn.Disconnect();
    EXPECT_LT(elapsedMs(start), 1000);
    EXPECT_EQ(conn._fd, 0);
    EXPECT_EQ(conn.ChildPid(), 0);
    EXPECT_TRUE(reaped(pid));
    EXPECT_NE(conn.ExitStatus(), -1);
}

TEST_F(LocalShell, ShellIgnoringTheHangUpIsKilled)
{
    // The script ignores SIGHUP, so a hang-up alone never ends it. Disconnect must still finish
    // within 1 s, and the shell must end by SIGKILL.
    std::string script = makeFile("stubborn", "#!/bin/sh\ntrap '' HUP\necho READY\nwhile :; do sleep 0.05; done\n", 0700);
    setenv("SHELL", script.c_str(), 1);
    useSize(24, 80);
    ASSERT_GT(conn.MakeConnection(), 0);
    ASSERT_TRUE(readUntil("READY")) << output;
    pid_t pid = conn.ChildPid();
    auto start = Clock::now();
    conn.Disconnect();
    EXPECT_LT(elapsedMs(start), 1000);
    EXPECT_TRUE(reaped(pid));
    ASSERT_NE(conn.ExitStatus(), -1);
    EXPECT_TRUE(WIFSIGNALED(conn.ExitStatus()));
    EXPECT_EQ(WTERMSIG(conn.ExitStatus()), SIGKILL);
}

TEST_F(LocalShell, DestructorDisconnects)
{
    pid_t pid = 0;
    {
        KelLocalConnection local;
        local._rows = 24;
        local._cols = 80;
        ASSERT_GT(local.MakeConnection(), 0);
        pid = local.ChildPid();
        ASSERT_GT(pid, 0);
    }
    EXPECT_TRUE(reaped(pid));
}

// The shell's terminal in raw mode passes every byte value; `head` stops
// after exactly the bytes sent, so the file shows loss, reordering and
// duplication alike.
TEST_F(LocalShell, LargeWriteArrivesWholeAndInOrder)
{
    // 1 MiB sent in 64 KiB chunks makes 16 Comout calls.
    constexpr size_t total = 1u << 20;
    constexpr size_t chunk = 64u << 10;
    std::string file = dir + "/received";
    files.push_back(file);
    useSize(24, 80);
    ASSERT_GT(conn.MakeConnection(), 0);
    // The shell reads nothing for a second after READY, so the terminal's
    // buffer fills and the rest must wait in the connection's queue, however
    // fast the reader would be.
    send("stty raw -echo -iexten; echo RE''ADY; sleep 1; head -c " + std::to_string(total) + " > " + file +
         "; echo DO''NE; exit\n");
    ASSERT_TRUE(readUntil("READY")) << output;

    std::string data(total, '\0');
    for (size_t i = 0; i < total; ++i)
        data[i] = static_cast<char>((i * 131 + (i >> 12)) & 0xFF);
    size_t maxPending = 0;
    for (size_t at = 0; at < total; at += chunk) {
        ASSERT_EQ(conn.Comout(reinterpret_cast<const unsigned char*>(data.data()) + at, static_cast<int>(chunk)),
                  static_cast<int>(chunk));
        // The peak of the queue after each chunk shows whether any bytes had to wait in the queue.
        maxPending = std::max(maxPending, conn.PendingOutput());
    }
    EXPECT_GT(maxPending, 0u) << "the terminal took 1 MiB at once; the queue was not exercised";

    auto start = Clock::now();
    // Each pass waits until the master is writable or readable, drains the shell's output, and
    // flushes more of the queue, giving up after 5 s.
    while (conn.PendingOutput() > 0 && elapsedMs(start) < 5000) {
        struct pollfd p = {conn._fd, POLLOUT | POLLIN, 0};
        poll(&p, 1, 50);
        readAvailable();
        ASSERT_GE(conn.FlushOutput(), 0);
    }
    EXPECT_EQ(conn.PendingOutput(), 0u);
    EXPECT_TRUE(readUntil("DONE", 5000)) << output;

    std::ifstream in(file, std::ios::binary);
    std::ostringstream got;
    got << in.rdbuf();
    // The size is checked first, so a short file fails with a plain message before the 1 MiB
    // comparison.
    ASSERT_EQ(got.str().size(), total);
    EXPECT_TRUE(got.str() == data) << "bytes arrived out of order or changed";
}

TEST_F(LocalShell, QueueIsBounded)
{
    useSize(24, 80);
    ASSERT_GT(conn.MakeConnection(), 0);
    // The shell stops reading: what is sent now stays queued.
    send("stty raw -echo; echo RE''ADY; sleep 5\n");
    ASSERT_TRUE(readUntil("READY")) << output;
    std::string block(1u << 20, 'q');
    send(block);
    size_t queued = conn.PendingOutput();
    EXPECT_GT(queued, 0u);

    // Setting tooMuch to limit - queued + 1 puts the total exactly one byte over 64 MiB. The whole
    // write must be refused, leaving PendingOutput unchanged, while a single byte afterwards still
    // fits. Disconnect must then empty the queue.
    constexpr size_t limit = 64u << 20;
    // Untouched anonymous pages: a 64 MiB source costs no time to fill.
    size_t tooMuch = limit - queued + 1;
    void* source = mmap(nullptr, tooMuch, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(source, MAP_FAILED);
    EXPECT_LT(conn.Comout(static_cast<const unsigned char*>(source), static_cast<int>(tooMuch)), 0);
    munmap(source, tooMuch);
    EXPECT_EQ(conn.PendingOutput(), queued);
    unsigned char one = 'a';
    EXPECT_EQ(conn.Comout(&one, 1), 1);
    EXPECT_GT(conn.PendingOutput(), 0u);
    conn.Disconnect();
    EXPECT_EQ(conn.PendingOutput(), 0u);
}

} // namespace

// A Latin-1 session types 0xFF (y with diaeresis) as an ordinary byte: no
// control character of the line discipline may claim it.
TEST_F(LocalShell, ByteFFReachesTheShellUnchanged)
{
    useSize(24, 80);
    ASSERT_GT(conn.MakeConnection(), 0);
    // od prints the bytes as hex, so "5a" first appears in its output, not in the echoed command.
    // If 0xFF were lost the output would read "41 5a" and the next check would fail.
    send("printf '%s\\n' 'A\xffZ' | od -An -tx1\n");
    ASSERT_TRUE(readUntil("5a")) << output;
    EXPECT_NE(output.find("41 ff 5a"), std::string::npos) << output;
}
