// The Telnet connection against real peers on the loopback: scripted hosts
// in threads (TN3270E, START_TLS with a test certificate authority, a host
// that sends garbage), and inetutils telnetd with /bin/login for a real
// log-in. The connection is driven as the session drives it: MakeConnection,
// ContinueConnection every 10 ms, Read when the descriptor is readable and
// while HasData says more is waiting.
#include "keltelnet.h"

#include "keldict.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace {

using Clock = std::chrono::steady_clock;

// Each value is a single byte, so the scripts can mix these commands with raw option numbers and
// data in one bytes() list.
enum : int { IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240, EOR = 239 };

// Each int becomes one char holding its low eight bits, so 255 becomes the byte 0xFF; bytes({IAC,
// DO, 24}) gives a three-byte string.
std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out.push_back(static_cast<char>(b));
    return out;
}

// Measured on the steady clock, so the time limits in the wait loops are not upset by changes to
// the wall clock.
long msSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// ---------------------------------------------------------------------------
// Dialogs: a fake host that records the error boxes.

std::vector<std::string> g_errors;

// Records every error box the connection shows, in order; tests check both how many were shown and
// the exact text of the last one.
void fakeShowError(pgl_t*, int, const char* message)
{
    g_errors.emplace_back(message);
}

// Answers every yes/no question with 0, so no question can hold up a test.
int fakeYesNo(pgl_t*, const char*, const char*)
{
    return 0;
}

// Offers no text entry, returning null as if the user gave nothing.
char* fakeEntry(pgl_t*, const char*, int, const char*)
{
    return nullptr;
}

// Installed by pgl_sethost in each SetUp; only the error, yes/no and entry slots are filled, and
// every other slot is null.
const PglHost kFakeHost = {
    nullptr, nullptr, nullptr, nullptr, nullptr, fakeShowError, fakeYesNo, fakeEntry, nullptr, nullptr, nullptr,
};

// Empty when no error was shown, so a test that compares against a message fails visibly instead
// of reading past the end.
std::string lastError()
{
    return g_errors.empty() ? std::string() : g_errors.back();
}

// ---------------------------------------------------------------------------
// The session's side.

struct Settings {
    // The defaults dial the IPv4 loopback without TLS (commtype 1); port 0 is always replaced by a
    // peer's port or a closed one.
    std::string host = "127.0.0.1";
    int port = 0;
    int commtype = 1;
    int emulate = 11;
    std::string teltermtype;
    std::string ibmterminalname;
    // lines and cols are the window size the host sees; the telnetd test reads them back as "25
    // 80".
    int lines = 25;
    int cols = 80;
};

// The dictionary lives only until this returns, so whatever the connection needs from it must be
// taken inside UseDictionary.
std::unique_ptr<KelTelnetConnection> newConnection(const Settings& s)
{
    KelDict dict;
    dict.setStringForKey("node", s.host.c_str());
    dict.setIntForKey("port", s.port);
    dict.setIntForKey("commtype", s.commtype);
    dict.setIntForKey("emulate", s.emulate);
    dict.setIntForKey("lines", s.lines);
    // The key is "col", not "cols".
    dict.setIntForKey("col", s.cols);
    dict.setStringForKey("teltermtype", s.teltermtype.c_str());
    // An empty name leaves the key out entirely, so the connection's own default terminal name
    // applies.
    if (!s.ibmterminalname.empty())
        dict.setStringForKey("ibmterminalname", s.ibmterminalname.c_str());
    auto conn = std::make_unique<KelTelnetConnection>();
    conn->UseDictionary(&dict);
    return conn;
}

// MakeConnection, then ContinueConnection every 10 ms for at most 20 s.
int connectLikeSession(KelTelnetConnection& conn)
{
    // Connecting returns -2 while it is still under way; any other value ends the loop. After 20 s
    // the -2 is returned as it stands. Tests treat a value above 0 as connected and -1 or 0 as
    // failed.
    Clock::time_point start = Clock::now();
    int r = conn.MakeConnection();
    while (r == -2 && msSince(start) < 20000) {
        usleep(10000);
        r = conn.ContinueConnection();
    }
    return r;
}

// A Telnet-with-TLS session to host:port, connected as the session does
// it; *result is what the connect ended with.
std::unique_ptr<KelTelnetConnection> dialTLS(int port, int* result, const char* host = "127.0.0.1")
{
    // commtype 4 asks for TLS. The connection is returned even when the connect failed, so tests
    // can still check IsConnected, Read and the error box.
    Settings s;
    s.host = host;
    s.port = port;
    s.commtype = 4;
    auto conn = newConnection(s);
    *result = connectLikeSession(*conn);
    return conn;
}

// data keeps everything read; record gathers the bytes since the last end of record and moves into
// records at each one; closed is set once Read returns a negative value.
struct Received {
    std::string data;
    std::vector<std::string> records;  // data up to each end of record
    std::string record;
    bool closed = false;
};

// The session's data pump: Read when the descriptor is readable, again
// while HasData() > 0; held output flushed as the update timer would.
void pump(KelTelnetConnection& conn, Received& got, const std::function<bool()>& done, int timeoutMs)
{
    Clock::time_point start = Clock::now();
    while (!done() && !got.closed && msSince(start) < timeoutMs) {
        // Waits at most 20 ms, so the time limit and done() are checked often.
        struct pollfd p = {conn._fd, POLLIN, 0};
        bool readable = poll(&p, 1, 20) > 0;
        // After one readable wakeup, reading goes on while HasData is positive, because bytes the
        // connection already holds (read but not yet processed, or decrypted) do not make the
        // descriptor readable again.
        while (readable || conn.HasData() > 0) {
            // Cleared at once, so later rounds of this loop run only on HasData.
            readable = false;
            unsigned char buf[1024];
            // n can be 0 when every byte read was protocol and none was data; nothing is appended
            // then.
            int n = conn.Read(buf, sizeof buf);
            if (n < 0) {
                got.closed = true;
                break;
            }
            got.data.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
            got.record.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
            // Checked after each Read. The "R1"/"R2" case only comes out as two records if a Read
            // stops at each IAC EOR. The flag is cleared so the next record does not end early.
            if (conn.haveEOR()) {
                got.records.push_back(got.record);
                got.record.clear();
                conn.setEOR(false);
            }
        }
        // Sends output the socket could not take earlier, as the session's update timer would.
        if (conn.PendingOutput())
            conn.FlushOutput();
    }
}

// Searches everything read so far, not just the new bytes, so a needle that was already seen makes
// this return at once.
bool readUntil(KelTelnetConnection& conn, Received& got, const std::string& needle, int timeoutMs = 10000)
{
    pump(conn, got, [&] { return got.data.find(needle) != std::string::npos; }, timeoutMs);
    return got.data.find(needle) != std::string::npos;
}

// Comout counts data bytes, not the bytes that go out after 0xFF is doubled: "abc\xff" must return
// 4. A failed ASSERT here returns only from this helper, not from the test.
void sendText(KelTelnetConnection& conn, const std::string& text)
{
    ASSERT_EQ(conn.Comout(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())),
              static_cast<int>(text.size()));
}

// ---------------------------------------------------------------------------
// Scripted hosts: a listener on the loopback whose one connection is served
// by a script in a thread.

void sendAll(int fd, const std::string& data)
{
    // Gives up silently on any error except EINTR. MSG_NOSIGNAL turns a write to a closed client
    // into EPIPE instead of SIGPIPE.
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0)
            done += static_cast<size_t>(n);
    }
}

// Up to n bytes; fewer when the client closes or goes quiet for 5 s.
std::string recvExact(int fd, size_t n)
{
    // The 5 s quiet limit comes from the SO_RCVTIMEO that Serve sets. A close or a timeout ends
    // the loop with a short string, and callers compare its size.
    std::string out;
    char buf[4096];
    while (out.size() < n) {
        size_t want = n - out.size() < sizeof buf ? n - out.size() : sizeof buf;
        ssize_t got = recv(fd, buf, want, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        out.append(buf, static_cast<size_t>(got));
    }
    return out;
}

// Binds port 0 so the kernel picks a free port, then reads it back. One thread accepts a single
// connection and hands it to the script. ok() is false when the socket, bind, listen or
// getsockname failed, and no thread runs then.
class Peer {
public:
    explicit Peer(std::function<void(int)> script, const char* address = "127.0.0.1")
    {
        // A colon in the address means IPv6; "::1" selects AF_INET6.
        bool v6 = std::strchr(address, ':') != nullptr;
        _listener = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (_listener < 0)
            return;
        // Zeroed, so the port is 0 and the kernel chooses it.
        struct sockaddr_storage ss;
        std::memset(&ss, 0, sizeof ss);
        socklen_t len;
        if (v6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
            a->sin6_family = AF_INET6;
            inet_pton(AF_INET6, address, &a->sin6_addr);
            len = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&ss);
            a->sin_family = AF_INET;
            inet_pton(AF_INET, address, &a->sin_addr);
            len = sizeof *a;
        }
        // getsockname fills in the port the kernel picked; len is updated to the size it wrote.
        if (bind(_listener, reinterpret_cast<sockaddr*>(&ss), len) < 0 || listen(_listener, 4) < 0 ||
            getsockname(_listener, reinterpret_cast<sockaddr*>(&ss), &len) < 0) {
            close(_listener);
            _listener = -1;
            return;
        }
        // Stored in host byte order, ready to go into Settings.port.
        _port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                         : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
        // The thread captures this, so the Peer must outlive it; the destructor joins before
        // anything is released.
        _thread = std::thread([this, script] { Serve(script); });
    }
    // Joining first keeps the listener open until the thread is done with it. A script still
    // waiting can delay this by up to its 15 s accept and 5 s socket limits.
    ~Peer()
    {
        join();
        if (_listener >= 0)
            close(_listener);
    }
    // Not copyable, because the running thread holds this object's address.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool ok() const { return _listener >= 0; }
    int port() const { return _port; }
    // _done is atomic because the serving thread sets it while the test thread reads it.
    bool finished() const { return _done; }
    // Safe to call more than once: after the first join the thread is no longer joinable.
    void join()
    {
        if (_thread.joinable())
            _thread.join();
    }

private:
    void Serve(const std::function<void(int)>& script)
    {
        // A client that hangs up makes the host's writes fail; that must not
        // end the test process. The client under test keeps SIGPIPE
        // deadly, so a write of its own to a closed peer would show.
        sigset_t pipe;
        // The mask applies to this thread only, so the test thread's SIGPIPE behaviour is
        // unchanged.
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        struct pollfd p = {_listener, POLLIN, 0};
        // Waits up to 15 s for one client; if none comes, _done is still set and the script never
        // runs.
        if (poll(&p, 1, 15000) > 0) {
            // Only the first connection is served; later ones wait in the backlog until the
            // listener closes.
            int fd = accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                // A client that goes quiet makes recv and send fail after 5 s instead of hanging
                // the thread.
                struct timeval tv = {5, 0};
                setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                // The script must not close fd; it is closed here afterwards, and that close is
                // what the client sees as the host hanging up.
                script(fd);
                close(fd);
            }
        }
        _done = true;
    }

    // -1 marks a listener that could not be set up.
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _done{false};
    std::thread _thread;
};

// A port nothing listens on.
int closedPort()
{
    // The port is released when s closes, so a connect to it right afterwards is refused.
    // SetUpTestSuite also uses it to pick a port for telnetd.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), len);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

class TelnetTest : public ::testing::Test {
protected:
    // Each test starts with no recorded errors and with the fake dialogs installed; TearDown
    // removes them again.
    void SetUp() override
    {
        g_errors.clear();
        pgl_sethost(&kFakeHost);
    }
    void TearDown() override { pgl_sethost(nullptr); }
};

// ---------------------------------------------------------------------------
// Connecting.

TEST_F(TelnetTest, RefusedConnectionIsReportedNotTakenAsConnected)
{
    Settings s;
    s.port = closedPort();
    auto conn = newConnection(s);
    int r = connectLikeSession(*conn);
    // A refusal may come back as -1 or 0; both count as failure.
    EXPECT_TRUE(r == -1 || r == 0) << r;
    EXPECT_FALSE(conn->IsConnected());
    // One box only: the failure is reported once, not once for each try.
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(lastError(), "Connection to 127.0.0.1 failed: Connection refused");
    unsigned char buf[16];
    // After a failed connect, Read and HasData must both report the connection as gone.
    EXPECT_EQ(conn->Read(buf, sizeof buf), -1);
    EXPECT_LT(conn->HasData(), 0);
}

TEST_F(TelnetTest, UnresolvableNameIsReported)
{
    Settings s;
    // Names under .invalid are reserved never to resolve, so MakeConnection fails at once with -1
    // and no -2 phase.
    s.host = "no-such-host.invalid";
    s.port = 23;
    auto conn = newConnection(s);
    EXPECT_EQ(conn->MakeConnection(), -1);
    EXPECT_FALSE(conn->IsConnected());
    EXPECT_EQ(lastError(), "Could not resolve the hostname no-such-host.invalid");
}

TEST_F(TelnetTest, IPv6LoopbackCarriesDataBothWays)
{
    std::string fromClient;
    Peer peer(
        [&](int fd) {
            sendAll(fd, "hello over six\r\n");
            fromClient = recvExact(fd, 5);
        },
        "::1");
    // Skipped when ::1 cannot be bound, as on machines without IPv6.
    if (!peer.ok())
        GTEST_SKIP() << "no IPv6 loopback here";
    Settings s;
    s.host = "::1";
    s.port = peer.port();
    auto conn = newConnection(s);
    ASSERT_GT(connectLikeSession(*conn), 0) << lastError();
    EXPECT_TRUE(conn->IsConnected());
    Received got;
    EXPECT_TRUE(readUntil(*conn, got, "hello over six\r\n"));
    // A data 0xFF goes out doubled (RFC 854).
    sendText(*conn, std::string("abc\xff", 4));
    // fromClient is written by the peer thread, so it is read only after the join.
    peer.join();
    EXPECT_EQ(fromClient, std::string("abc\xff\xff", 5));
}

TEST_F(TelnetTest, GarbageFromTheHostThenCloseEndsTheConnection)
{
    // A fixed seed gives the same 256 KiB on every run, four times kMaxRead, so it takes several
    // reads.
    std::mt19937 random(7);
    std::string garbage(256 * 1024, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random() & 0xFF);
    Peer peer([&](int fd) { sendAll(fd, garbage); });
    ASSERT_TRUE(peer.ok());
    Settings s;
    s.port = peer.port();
    auto conn = newConnection(s);
    ASSERT_GT(connectLikeSession(*conn), 0) << lastError();
    Received got;
    // done() is never true, so this runs until the host's close is seen or 15 s pass.
    pump(*conn, got, [] { return false; }, 15000);
    EXPECT_TRUE(got.closed);
    // Commands are removed and IAC IAC collapses to one byte, so the data can never be longer than
    // what was sent.
    EXPECT_LE(got.data.size(), garbage.size());
    unsigned char buf[64];
    EXPECT_EQ(conn->Read(buf, sizeof buf), -1);
    EXPECT_FALSE(conn->IsConnected());
    // Whatever queued for a host that is gone is refused, not a crash.
    conn->Comout(buf, 1);
}

TEST_F(TelnetTest, OutputForAHostThatDoesNotReadIsQueuedUpToTheBound)
{
    // The host takes no bytes until release is set, so the socket buffers fill and the rest must
    // queue.
    std::atomic<bool> release{false};
    Peer peer([&](int) {
        while (!release)
            usleep(10000);
    });
    ASSERT_TRUE(peer.ok());
    Settings s;
    s.port = peer.port();
    auto conn = newConnection(s);
    ASSERT_GT(connectLikeSession(*conn), 0) << lastError();
    const std::string chunk(1 << 20, 'x');
    size_t accepted = 0;
    // Pushes 1 MiB chunks until Comout refuses one (returns 0 or less) or twice the bound has been
    // accepted.
    while (accepted < 2 * KelOutputQueue::kMaxBytes &&
           conn->Comout(reinterpret_cast<const unsigned char*>(chunk.data()), static_cast<int>(chunk.size())) > 0)
        accepted += chunk.size();
    // Lets the script end, so the Peer's join in its destructor returns.
    release = true;
    // Everything accepted is kept (the socket buffers took a part), and no
    // more than the bound is.
    EXPECT_GE(accepted, KelOutputQueue::kMaxBytes - chunk.size());
    // The slack of 64 chunks allows for what the kernel's socket buffers took before the queue
    // began to fill.
    EXPECT_LT(accepted, KelOutputQueue::kMaxBytes + 64 * chunk.size());
    EXPECT_GT(conn->PendingOutput(), KelOutputQueue::kMaxBytes - chunk.size());
    // The queue never holds more than kMaxBytes, but being full does not drop the connection.
    EXPECT_LE(conn->PendingOutput(), KelOutputQueue::kMaxBytes);
    EXPECT_TRUE(conn->IsConnected());
}

// ---------------------------------------------------------------------------
// TN3270E: negotiation bytes and record boundaries.

// A host that sends and then checks what the client answered, step by step.
struct Step {
    // A step sends, then pauses, then reads exactly as many bytes as expect holds.
    std::string send;
    std::string expect;
    int pauseMs = 0;
};

struct Script {
    std::vector<Step> steps;
    std::vector<std::string> received;

    // received gets one entry for each step with an expectation. A short read stops the script, so
    // later steps never run and the count check fails.
    void run(int fd)
    {
        for (const Step& step : steps) {
            if (!step.send.empty())
                sendAll(fd, step.send);
            if (step.pauseMs)
                usleep(static_cast<useconds_t>(step.pauseMs) * 1000);
            if (!step.expect.empty()) {
                received.push_back(recvExact(fd, step.expect.size()));
                if (received.back().size() < step.expect.size())
                    return;
            }
        }
    }
};

TEST_F(TelnetTest, TN3270ENegotiationAndRecords)
{
    // Used both as the terminal type and as the device type in the TN3270E exchange.
    const std::string type = "IBM-3278-2-E";
    Script script;
    // Character-mode options a 3270 host asks for first.
    script.steps.push_back({bytes({IAC, DO, 24, IAC, DO, 25, IAC, WILL, 25, IAC, DO, 0, IAC, WILL, 0}),
                            bytes({IAC, WILL, 24, IAC, WILL, 25, IAC, DO, 25, IAC, WILL, 0, IAC, DO, 0})});
    // RFC 1646: the terminal type carries the LU name after an at sign.
    script.steps.push_back({bytes({IAC, SB, 24, 1, IAC, SE}), bytes({IAC, SB, 24, 0}) + type + "@LU1" + bytes({IAC, SE})});
    // RFC 2355.
    script.steps.push_back({bytes({IAC, DO, 40}), bytes({IAC, WILL, 40})});
    // The client's answer carries the terminal name and, after a byte 1, the LU name taken from
    // teltermtype.
    script.steps.push_back({bytes({IAC, SB, 40, 8, 2, IAC, SE}),
                            bytes({IAC, SB, 40, 2, 7}) + type + bytes({1}) + "LU1" + bytes({IAC, SE})});
    // The host sends the same type and LU back; the client replies with its function list.
    script.steps.push_back({bytes({IAC, SB, 40, 2, 4}) + type + bytes({1}) + "LU1" + bytes({IAC, SE}),
                            bytes({IAC, SB, 40, 3, 7, IAC, SE})});
    // The host asks for functions the terminal does not have: it proposes
    // none, and the host agrees.
    script.steps.push_back({bytes({IAC, SB, 40, 3, 7, 0, 2, 4, IAC, SE}), bytes({IAC, SB, 40, 3, 7, IAC, SE})});
    // The host's last negotiation message; no answer is expected.
    script.steps.push_back({bytes({IAC, SB, 40, 3, 4, IAC, SE}), ""});
    // Records: a doubled 0xFF before an 0xEF is data, not an end of record.
    script.steps.push_back({"A" + bytes({IAC, IAC, EOR}) + "B" + bytes({IAC, EOR}), "", 50});
    // An end of record split across two sends.
    script.steps.push_back({"XY" + bytes({IAC}), "", 100});
    // Sent 100 ms after the IAC, so the IAC ends one read and the connection must keep it until
    // this byte arrives.
    script.steps.push_back({bytes({EOR}), "", 50});
    // Two records in one send.
    script.steps.push_back({"R1" + bytes({IAC, EOR}) + "R2" + bytes({IAC, EOR}), ""});
    // What the client sends: data with 0xFF doubled, then IAC EOR.
    script.steps.push_back({"", bytes({1, IAC, IAC, 2, IAC, EOR})});

    Peer peer([&](int fd) { script.run(fd); });
    ASSERT_TRUE(peer.ok());
    Settings s;
    s.port = peer.port();
    // emulate 25 together with ibmterminalname selects the IBM terminal, and GetEmName reports its
    // name.
    s.emulate = 25;
    s.teltermtype = "LU1";
    s.ibmterminalname = type;
    auto conn = newConnection(s);
    // Known from the dictionary alone, before any connect.
    EXPECT_EQ(conn->GetEmName(), type);
    ASSERT_GT(connectLikeSession(*conn), 0) << lastError();

    Received got;
    // Waits for four complete records or 10 s.
    pump(*conn, got, [&] { return got.records.size() >= 4; }, 10000);
    ASSERT_EQ(got.records.size(), 4u);
    // The doubled IAC became one data 0xFF, and the EOR byte after it stayed data instead of
    // ending the record.
    EXPECT_EQ(got.records[0], "A" + bytes({0xFF, EOR}) + "B");
    EXPECT_EQ(got.records[1], "XY");
    EXPECT_EQ(got.records[2], "R1");
    EXPECT_EQ(got.records[3], "R2");
    // Nothing is left after the last IAC EOR.
    EXPECT_TRUE(got.record.empty());
    // Both modes come from the option exchanges in the first step.
    EXPECT_TRUE(conn->eorMode());
    EXPECT_TRUE(conn->binaryMode());

    // Three data bytes go out as four, because 0xFF is doubled; SendEOR then adds IAC EOR, which
    // the last step expects.
    const unsigned char out[] = {1, 0xFF, 2};
    EXPECT_EQ(conn->Comout(out, 3), 3);
    EXPECT_GE(conn->SendEOR(), 0);
    peer.join();

    // Seven steps carry an expectation: the first six and the last.
    ASSERT_EQ(script.received.size(), 7u);
    size_t i = 0;
    // Pairs each answer with its step in order, skipping steps that expect nothing.
    for (const Step& step : script.steps) {
        if (step.expect.empty())
            continue;
        EXPECT_EQ(script.received[i], step.expect) << "answer " << i;
        i++;
    }
}

// ---------------------------------------------------------------------------
// START_TLS with certificates from a test authority.

int run(const std::string& command)
{
    // Run through the shell with all output discarded; 0 means the command succeeded.
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string readFile(const std::string& path)
{
    // A missing file yields an empty string, which fails the searches made on it.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TelnetTLSTest : public TelnetTest {
protected:
    static void SetUpTestSuite()
    {
        // All certificates go under a fresh temporary directory that TearDownTestSuite removes.
        char tmpl[] = "/tmp/keltelnet-tls.XXXXXX";
        if (!mkdtemp(tmpl))
            return;
        s_dir = tmpl;
        const std::string d = s_dir + "/";
        // P-256 keys without a passphrase, valid for two days.
        const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 ";
        bool ok =
            run("openssl req -x509 " + ec + "-keyout " + d + "ca.key -out " + d +
                "ca.pem -subj /CN=Kestrel-Test-CA -addext basicConstraints=critical,CA:TRUE "
                "-addext keyUsage=critical,keyCertSign,cRLSign") == 0 &&
            MakeSigned("good", "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost", ec) &&
            MakeSigned("wrong", "subjectAltName=DNS:wrong.example", ec) &&
            run("openssl req -x509 " + ec + "-keyout " + d + "self.key -out " + d +
                "self.pem -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1") == 0;
        // Any openssl failure leaves s_ready false, and every test in the suite then skips.
        if (!ok)
            return;
        // Points OpenSSL's default CA file at the test authority, so a client that loads the
        // default trust store trusts it and nothing else from the system.
        setenv("SSL_CERT_FILE", (d + "ca.pem").c_str(), 1);
        s_ready = true;
    }
    static void TearDownTestSuite()
    {
        unsetenv("SSL_CERT_FILE");
        if (!s_dir.empty())
            run("rm -rf '" + s_dir + "'");
    }
    void SetUp() override
    {
        TelnetTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the openssl command could not make the test certificates";
    }

    // Writes the subjectAltName line into an extension file, makes a key and request, and signs it
    // with the authority; -CAcreateserial makes the serial file on first use.
    static bool MakeSigned(const std::string& name, const std::string& san, const std::string& ec)
    {
        const std::string d = s_dir + "/";
        std::ofstream(d + name + ".ext") << san << "\n";
        return run("openssl req " + ec + "-keyout " + d + name + ".key -out " + d + name + ".csr -subj /CN=" + name) ==
                   0 &&
               run("openssl x509 -req -in " + d + name + ".csr -CA " + d + "ca.pem -CAkey " + d +
                   "ca.key -CAcreateserial -days 2 -out " + d + name + ".pem -extfile " + d + name + ".ext") == 0;
    }

    // "AB:CD:..." as the openssl command gives it.
    static std::string Fingerprint(const std::string& name)
    {
        // The output has the form "...Fingerprint=AB:CD:...", and the part after '=' is kept.
        const std::string command = "openssl x509 -noout -fingerprint -sha256 -in " + s_dir + "/" + name + ".pem";
        std::string text;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p))
                text += buf;
            pclose(p);
        }
        size_t eq = text.find('=');
        // "?" can never appear in the message, so a failed lookup makes the test fail rather than
        // pass.
        if (eq == std::string::npos)
            return "?";
        text = text.substr(eq + 1);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

    static std::string s_dir;
    static bool s_ready;
};

std::string TelnetTLSTest::s_dir;
bool TelnetTLSTest::s_ready = false;

struct TLSHost {
    // "good" maps to good.pem and good.key.
    std::string cert;                // certificate and key files, without .pem/.key
    std::string afterFollows;        // clear bytes sent right after FOLLOWS
    std::string clientNegotiation;   // what the client sent before TLS
    bool handshakeDone = false;
    std::string fromClient;          // what the client sent over TLS

    void run(int fd)
    {
        // Expects exactly the 9-byte answer; any other reply ends the script before TLS, with
        // handshakeDone still false.
        sendAll(fd, bytes({IAC, DO, 46}));
        clientNegotiation = recvExact(fd, 9);
        if (clientNegotiation != bytes({IAC, WILL, 46, IAC, SB, 46, 1, IAC, SE}))
            return;
        // FOLLOWS and afterFollows go out in one send, so the client reads them together before
        // TLS starts.
        sendAll(fd, bytes({IAC, SB, 46, 1, IAC, SE}) + afterFollows);
        // The server side uses the same descriptor after the clear exchange.
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL* ssl = nullptr;
        if (ctx && SSL_CTX_use_certificate_file(ctx, (cert + ".pem").c_str(), SSL_FILETYPE_PEM) == 1 &&
            SSL_CTX_use_PrivateKey_file(ctx, (cert + ".key").c_str(), SSL_FILETYPE_PEM) == 1)
            ssl = SSL_new(ctx);
        if (ssl && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1) {
            handshakeDone = true;
            // A second FOLLOWS, inside TLS, means nothing and is no data.
            const std::string welcome = bytes({IAC, SB, 46, 1, IAC, SE}) + "welcome over TLS\r\n";
            SSL_write(ssl, welcome.data(), static_cast<int>(welcome.size()));
            char buf[256];
            // The client's final text ends in a doubled 0xFF and a CR, so reading stops once that
            // is seen.
            const std::string end = bytes({IAC, IAC}) + "\r";
            while (fromClient.find(end) == std::string::npos) {
                int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0)
                    break;
                fromClient.append(buf, static_cast<size_t>(n));
            }
            const std::string pong = "pong\r\n";
            SSL_write(ssl, pong.data(), static_cast<int>(pong.size()));
            // Sends the TLS close; Serve then closes the socket.
            SSL_shutdown(ssl);
        }
        // Both free calls accept null, which covers the paths where setup failed.
        SSL_free(ssl);
        SSL_CTX_free(ctx);
        // Clears this thread's OpenSSL error queue, so errors left here are not seen elsewhere.
        ERR_clear_error();
    }
};

TEST_F(TelnetTLSTest, TrustedCertificateGivesTLSWithDataBothWays)
{
    TLSHost host;
    host.cert = s_dir + "/good";
    Peer peer([&](int fd) { host.run(fd); });
    ASSERT_TRUE(peer.ok());
    Settings s;
    s.port = peer.port();
    s.commtype = 4;
    auto conn = newConnection(s);
    // -2: the TCP connect is under way, and data typed now must be held.
    int r = conn->MakeConnection();
    ASSERT_EQ(r, -2) << lastError();
    // Typed before TLS runs: must wait for TLS, never go out in clear.
    sendText(*conn, "early\r");
    Clock::time_point start = Clock::now();
    while (r == -2 && msSince(start) < 20000) {
        usleep(10000);
        r = conn->ContinueConnection();
    }
    ASSERT_GT(r, 0) << lastError();
    EXPECT_TRUE(conn->tlsActive());
    Received got;
    EXPECT_TRUE(readUntil(*conn, got, "welcome over TLS\r\n"));
    sendText(*conn, std::string("ping\xff\r", 6));
    EXPECT_TRUE(readUntil(*conn, got, "pong\r\n"));
    peer.join();
    EXPECT_EQ(host.clientNegotiation, bytes({IAC, WILL, 46, IAC, SB, 46, 1, IAC, SE}));
    EXPECT_TRUE(host.handshakeDone);
    // The early text is the first data inside TLS, ahead of ping, and its 0xFF went out doubled.
    EXPECT_EQ(host.fromClient, "early\rping" + bytes({IAC, IAC}) + "\r");
    // The second FOLLOWS inside TLS added nothing to the data.
    EXPECT_EQ(got.data, "welcome over TLS\r\npong\r\n");
    EXPECT_TRUE(g_errors.empty()) << lastError();

    // The host has gone. Writing to it before a read noticed fails with
    // EPIPE, never a SIGPIPE (which this thread does not block); the reads
    // then see the end.
    usleep(50000);
    // Up to four writes 20 ms apart: an early one may still land in the socket buffer, and a later
    // one gets the error.
    int written = 0;
    for (int i = 0; i < 4 && written >= 0; i++) {
        written = conn->Comout(reinterpret_cast<const unsigned char*>("x"), 1);
        usleep(20000);
    }
    EXPECT_LT(written, 0);
    // After the failed writes, reads must still report the end.
    pump(*conn, got, [] { return false; }, 3000);
    EXPECT_TRUE(got.closed);
}

TEST_F(TelnetTLSTest, HostNameIsCheckedForNames)
{
    TLSHost host;
    host.cert = s_dir + "/good";
    Peer peer([&](int fd) { host.run(fd); });
    ASSERT_TRUE(peer.ok());
    int r = 0;
    // Dialling by name checks "localhost" against the certificate's DNS name instead of an
    // address.
    auto conn = dialTLS(peer.port(), &r, "localhost");
    ASSERT_GT(r, 0) << lastError();
    Received got;
    EXPECT_TRUE(readUntil(*conn, got, "welcome over TLS\r\n"));
    sendText(*conn, std::string("\xff\r", 2));
    EXPECT_TRUE(readUntil(*conn, got, "pong\r\n"));
}

TEST_F(TelnetTLSTest, IPv6AddressIsCheckedAgainstTheCertificate)
{
    TLSHost host;
    host.cert = s_dir + "/good";
    Peer peer([&](int fd) { host.run(fd); }, "::1");
    if (!peer.ok())
        GTEST_SKIP() << "no IPv6 loopback here";
    int r = 0;
    // The address ::1 must match the certificate's IPv6 IP entry.
    auto conn = dialTLS(peer.port(), &r, "::1");
    ASSERT_GT(r, 0) << lastError();
    EXPECT_TRUE(conn->tlsActive());
    Received got;
    EXPECT_TRUE(readUntil(*conn, got, "welcome over TLS\r\n"));
    sendText(*conn, std::string("\xff\r", 2));
    EXPECT_TRUE(readUntil(*conn, got, "pong\r\n"));
}

// reason is a substring expected in the error box, next to the fingerprint.
struct RefusedCase {
    const char* cert;
    const char* reason;
};

class TelnetTLSRefusal : public TelnetTLSTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TelnetTLSRefusal, CertificateIsRefusedWithReasonAndFingerprint)
{
    TLSHost host;
    host.cert = s_dir + "/" + GetParam().cert;
    Peer peer([&](int fd) { host.run(fd); });
    ASSERT_TRUE(peer.ok());
    int r = 0;
    auto conn = dialTLS(peer.port(), &r);
    EXPECT_TRUE(r == -1 || r == 0) << r;
    EXPECT_FALSE(conn->IsConnected());
    peer.join();
    // The client refused during the handshake, so the host's SSL_accept never succeeded.
    EXPECT_FALSE(host.handshakeDone);
    ASSERT_EQ(g_errors.size(), 1u);
    const std::string message = lastError();
    // rfind at position 0 is a prefix test.
    EXPECT_EQ(message.rfind("The TLS certificate of 127.0.0.1 was not accepted: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    // The fingerprint in the box must match the openssl command's format, upper-case hex pairs
    // joined by colons.
    EXPECT_NE(message.find("SHA-256 fingerprint: " + Fingerprint(GetParam().cert)), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Certificates, TelnetTLSRefusal,
                         ::testing::Values(RefusedCase{"wrong", "IP address mismatch"},
                                           RefusedCase{"self", "self-signed"}));

TEST_F(TelnetTLSTest, HostWithoutStartTLSIsRefusedNotUsedInClear)
{
    Peer peer([&](int fd) {
        sendAll(fd, "login: ");
        // Blocks until the client hangs up or the 5 s limit passes; the byte itself is ignored.
        recvExact(fd, 1);  // until the client hangs up
    });
    ASSERT_TRUE(peer.ok());
    int r = 0;
    auto conn = dialTLS(peer.port(), &r);
    EXPECT_TRUE(r == -1 || r == 0) << r;
    EXPECT_FALSE(conn->IsConnected());
    // The host sent data before any START_TLS, so the connection must refuse it.
    EXPECT_EQ(lastError(), "127.0.0.1 did not offer TLS; the connection was closed without using it in clear.");
    unsigned char buf[64];
    EXPECT_EQ(conn->Read(buf, sizeof buf), -1);
}

TEST_F(TelnetTLSTest, ClearBytesAfterFollowsAreNeverData)
{
    TLSHost host;
    host.cert = s_dir + "/good";
    host.afterFollows = "INJECTED\r\n";
    Peer peer([&](int fd) { host.run(fd); });
    ASSERT_TRUE(peer.ok());
    int r = 0;
    auto conn = dialTLS(peer.port(), &r);
    Received got;
    // Only a connection that succeeded is exchanged with; r is checked after the join so the peer
    // always finishes first.
    if (r > 0) {
        EXPECT_TRUE(readUntil(*conn, got, "welcome over TLS\r\n"));
        sendText(*conn, std::string("\xff\r", 2));
        readUntil(*conn, got, "pong\r\n");
    }
    peer.join();
    // Dropped when they came with FOLLOWS; had they come apart, they would
    // have broken the handshake. Never data either way.
    EXPECT_EQ(got.data.find("INJECTED"), std::string::npos);
    EXPECT_GT(r, 0) << lastError();
}

TEST_F(TelnetTLSTest, HostClosingDuringNegotiationIsReported)
{
    // The host asks for option 46 and closes before any answer arrives.
    Peer peer([&](int fd) { sendAll(fd, bytes({IAC, DO, 46})); });
    ASSERT_TRUE(peer.ok());
    int r = 0;
    auto conn = dialTLS(peer.port(), &r);
    EXPECT_TRUE(r == -1 || r == 0) << r;
    EXPECT_FALSE(conn->IsConnected());
    // Only the start of the message is fixed.
    EXPECT_EQ(lastError().rfind("127.0.0.1 closed the connection during negotiation", 0), 0u) << lastError();
}

// With the default commtype 1 the client answers WONT to option 46 and the session stays in clear.
TEST_F(TelnetTest, PlainTelnetRefusesStartTLS)
{
    std::string answer, fromClient;
    Peer peer([&](int fd) {
        sendAll(fd, bytes({IAC, DO, 46}));
        answer = recvExact(fd, 3);
        sendAll(fd, "plain hello\r\n");
        fromClient = recvExact(fd, 5);
    });
    ASSERT_TRUE(peer.ok());
    Settings s;
    s.port = peer.port();
    auto conn = newConnection(s);
    ASSERT_GT(connectLikeSession(*conn), 0) << lastError();
    Received got;
    EXPECT_TRUE(readUntil(*conn, got, "plain hello\r\n"));
    sendText(*conn, "ping\r");
    peer.join();
    EXPECT_EQ(answer, bytes({IAC, WONT, 46}));
    EXPECT_EQ(fromClient, "ping\r");
    EXPECT_FALSE(conn->tlsActive());
    EXPECT_EQ(got.data, "plain hello\r\n");
}

// ---------------------------------------------------------------------------
// inetutils telnetd with /bin/login, for a throw-away account.

const char* const kUser = "kvtest";
const char* const kPassword = "Kv7-pw.Zq93";

// Runs inetutils telnetd through a helper script and a small inetd, both found under RDROOT.
// Machines that cannot run it skip; a peer that should have started and did not is a failure.
class TelnetdTest : public TelnetTest {
protected:
    static void SetUpTestSuite()
    {
        const char* root = getenv("RDROOT");
        if (geteuid() != 0) {
            s_skip = "telnetd and login need root";
            return;
        }
        if (!root || access("/usr/sbin/telnetd", X_OK) != 0 || access("/bin/login", X_OK) != 0 ||
            access("/usr/bin/python3", X_OK) != 0) {
            s_skip = "RDROOT, telnetd, login or python3 missing";
            return;
        }
        if (std::system("unshare --mount --propagation private true 2>/dev/null") != 0) {
            s_skip = "this machine allows no private mount namespace";
            return;
        }
        char tmpl[] = "/tmp/keltelnet-telnetd.XXXXXX";
        if (!mkdtemp(tmpl)) {
            s_skip = "no temporary directory";
            return;
        }
        s_dir = tmpl;
        // 0755 lets the test user reach the home directory made beneath it.
        chmod(tmpl, 0755);  // the test user's home lies below
        s_port = closedPort();
        const std::string script = std::string(root) + "/tests/peers/testuser.sh";
        const std::string inetd = std::string(root) + "/tests/peers/mini-inetd.py";
        const std::string home = s_dir + "/u";
        const std::string port = std::to_string(s_port);
        // The child sends its stdout to /dev/null and passes the script the home directory, the
        // user, the password, the inetd command, the port and telnetd with -h.
        s_pid = fork();
        if (s_pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0)
                dup2(null, 1);
            execl("/bin/sh", "sh", script.c_str(), home.c_str(), kUser, kPassword, "/usr/bin/python3",
                  inetd.c_str(), port.c_str(), "/usr/sbin/telnetd", "-h", static_cast<char*>(nullptr));
            // Reached only if execl failed; _exit skips the exit handlers of the copied test
            // process.
            _exit(127);
        }
        // Ready when it accepts.
        Clock::time_point start = Clock::now();
        while (msSince(start) < 10000) {
            int st = 0;
            // The child ending early, or a failed fork, counts as a failure rather than a skip.
            if (s_pid < 0 || waitpid(s_pid, &st, WNOHANG) == s_pid) {
                s_pid = -1;
                s_fail = "the telnetd peer did not start";
                return;
            }
            int sock = socket(AF_INET, SOCK_STREAM, 0);
            struct sockaddr_in a;
            std::memset(&a, 0, sizeof a);
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(s_port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // A connect that succeeds means the inetd is accepting.
            bool up = connect(sock, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(sock);
            if (up)
                return;
            usleep(50000);
        }
        s_skip = "the telnetd peer does not accept connections";
    }
    static void TearDownTestSuite()
    {
        // SIGTERM first, so the peer can clean up.
        if (s_pid > 0) {
            // SIGKILL when it has not ended within five seconds: a stuck
            // peer must not hang the test run.
            kill(s_pid, SIGTERM);
            Clock::time_point start = Clock::now();
            while (waitpid(s_pid, nullptr, WNOHANG) != s_pid) {
                if (msSince(start) > 5000) {
                    kill(s_pid, SIGKILL);
                    waitpid(s_pid, nullptr, 0);
                    break;
                }
                usleep(20000);
            }
            s_pid = -1;
        }
        if (!s_dir.empty())
            run("rm -rf '" + s_dir + "'");
    }
    // s_skip skips every test; s_fail makes each test fail with its reason.
    void SetUp() override
    {
        TelnetTest::SetUp();
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
        ASSERT_TRUE(s_fail.empty()) << s_fail;
    }

    // Logs in and waits for the shell's prompt.
    static void LogIn(KelTelnetConnection& conn, Received& got)
    {
        ASSERT_TRUE(readUntil(conn, got, "login: ")) << got.data;
        sendText(conn, std::string(kUser) + "\r");
        ASSERT_TRUE(readUntil(conn, got, "Password: ")) << got.data;
        sendText(conn, std::string(kPassword) + "\r");
        ASSERT_TRUE(readUntil(conn, got, "$ ")) << got.data;
    }

    static std::string s_dir;
    static std::string s_skip;  // the machine cannot run the peer
    static std::string s_fail;  // it should have started and did not
    static int s_port;
    static pid_t s_pid;
};

std::string TelnetdTest::s_dir;
std::string TelnetdTest::s_skip;
std::string TelnetdTest::s_fail;
int TelnetdTest::s_port = 0;
pid_t TelnetdTest::s_pid = -1;

TEST_F(TelnetdTest, LoginAnnouncesTerminalTypeAndWindowSize)
{
    Settings s;
    s.port = s_port;
    auto conn = newConnection(s);
    ASSERT_GT(connectLikeSession(*conn), 0) << lastError();
    Received got;
    ASSERT_NO_FATAL_FAILURE(LogIn(*conn, got));
    // The host offered authentication and encryption; both were refused.
    EXPECT_EQ(conn->protocol().state().remote[37], 0);
    EXPECT_EQ(conn->protocol().state().remote[38], 0);

    sendText(*conn, "echo \"T=$TERM\"; echo \"S=$(stty size)\"\r");
    // With emulate 11 and no teltermtype, the shell is expected to see TERM=linux.
    EXPECT_TRUE(readUntil(*conn, got, "T=linux\r\n")) << got.data;
    // The size set by lines and col reaches the shell's terminal.
    EXPECT_TRUE(readUntil(*conn, got, "S=25 80\r\n")) << got.data;

    // The new size is sent mid-session, and stty then reports 30 rows and 100 columns.
    conn->ChangePtySize(30, 100);
    sendText(*conn, "echo \"Z=$(stty size)\"\r");
    EXPECT_TRUE(readUntil(*conn, got, "Z=30 100\r\n")) << got.data;
    // Leaving the shell makes telnetd close, and the pump must see that.
    sendText(*conn, "exit\r");
    pump(*conn, got, [] { return false; }, 5000);
    EXPECT_TRUE(got.closed);
}

TEST_F(TelnetdTest, TerminalTypeOverrideReachesTheShell)
{
    Settings s;
    s.port = s_port;
    // teltermtype overrides the terminal type that emulate 10 would give.
    s.emulate = 10;
    s.teltermtype = "vt220";
    auto conn = newConnection(s);
    ASSERT_GT(connectLikeSession(*conn), 0) << lastError();
    Received got;
    ASSERT_NO_FATAL_FAILURE(LogIn(*conn, got));
    sendText(*conn, "echo \"T=$TERM\"\r");
    EXPECT_TRUE(readUntil(*conn, got, "T=vt220\r\n")) << got.data;
}

TEST_F(TelnetdTest, TypedPasswordStaysOutOfTheTrace)
{
    const std::string trace = s_dir + "/trace.log";
    // Tracing goes to a file in the temporary directory, with the connection category turned on.
    TE_Trace_SetOutputFile(trace.c_str());
    unsigned oldRoute = TE_Trace_SetRoute(TRACE_ROUTE_FILE);
    unsigned oldMask = TE_Trace_SetMask(0x3 | TRACE_CONNECTION);
    Settings s;
    s.port = s_port;
    auto conn = newConnection(s);
    int r = connectLikeSession(*conn);
    Received got;
    // Not wrapped in an assertion, so a failed login still reaches the lines that restore the
    // trace settings.
    if (r > 0)
        LogIn(*conn, got);
    // The connection is destroyed while tracing still goes to the file, so its teardown is traced
    // too.
    conn.reset();
    TE_Trace_SetMask(oldMask);
    TE_Trace_SetRoute(oldRoute);
    TE_Trace_SetOutputFile(nullptr);
    // Checked only after the trace settings are restored.
    ASSERT_GT(r, 0) << lastError();

    const std::string text = readFile(trace);
    EXPECT_NE(text.find("Comout"), std::string::npos) << "nothing traced";
    // Typed text is traced as a rule, so the password's absence shows it was held back on purpose.
    EXPECT_NE(text.find("kvtest"), std::string::npos) << "the user name is traced as typed";
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    // Nor in the hex dump: the first bytes of the password, "Kv7-".
    EXPECT_EQ(text.find("4b 76 37 2d"), std::string::npos);
    // The trace must name the password prompt in place of the typed bytes.
    EXPECT_NE(text.find("at a password prompt, not shown"), std::string::npos);
}

} // namespace
