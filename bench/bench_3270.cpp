// The 3270 benchmark: a large 3270 session (full-screen Erase/Writes with
// many fields, colours and text, and partial Writes between them) replayed
// through our terminal, records per second and microseconds per full
// screen; then, when s3270 is installed, the same records sent to s3270
// over a loopback Telnet connection and timed until it answers the final
// Read Modified, for a side-by-side figure.
//
//   kestrel-bench-3270 [--quick] [--records N] [--no-peer]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "te3270.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

// A deterministic pseudo-random sequence, so every run sends the same bytes.
struct Rng {
    uint32_t s = 12345;
    uint32_t next() { return s = s * 1103515245u + 12345u; }
    int below(int n) { return static_cast<int>((next() >> 8) % static_cast<uint32_t>(n)); }
};

void sba(Bytes& r, int a)
{
    unsigned char b[2];
    EncodeBA(a, b);
    r.insert(r.end(), {ORDER_SBA, b[0], b[1]});
}

void text(Bytes& r, Rng& g, int n)
{
    for (int i = 0; i < n; ++i) {
        int k = g.below(40);
        r.push_back(static_cast<unsigned char>(k < 26 ? 0xC1 + k % 9 + (k / 9) * 16 : k < 36 ? 0xF0 + k - 26 : 0x40));
    }
}

// One full screen: on every row a protected, coloured label and an input
// field holding text.
Bytes fullScreen(Rng& g)
{
    Bytes r = {CMD_SNA_EW, 0xC3};
    static const unsigned char colours[] = {0xF1, 0xF2, 0xF4, 0xF5, 0xF6, 0xF7};
    for (int row = 0; row < 24; ++row) {
        sba(r, row * 80);
        r.insert(r.end(), {ORDER_SFE, 0x02, XA_3270, 0x60, XA_FOREGROUND, colours[g.below(6)]});
        text(r, g, 18);
        r.insert(r.end(), {ORDER_SFE, 0x02, XA_3270, 0x40, XA_HIGHLIGHT, 0xF4});
        text(r, g, 30 + g.below(25));
        r.insert(r.end(), {ORDER_SF, 0x60});
    }
    sba(r, 81 + 19);
    r.push_back(ORDER_IC);
    return r;
}

// A partial update: a few fields rewritten in place.
Bytes partialWrite(Rng& g)
{
    Bytes r = {CMD_SNA_W, 0xC2};
    for (int i = 0; i < 6; ++i) {
        sba(r, g.below(24) * 80 + 20);
        text(r, g, 20);
    }
    return r;
}

// Records in wire form: 0xFF doubled, IAC EOR after each.
Bytes session(int records, int* screens)
{
    Rng g;
    Bytes wire;
    *screens = 0;
    for (int i = 0; i < records; ++i) {
        Bytes r = (i % 4 == 0) ? fullScreen(g) : partialWrite(g);
        *screens += i % 4 == 0;
        for (unsigned char c : r) {
            wire.push_back(c);
            if (c == 0xFF)
                wire.push_back(0xFF);
        }
        wire.insert(wire.end(), {0xFF, 0xEF});
    }
    return wire;
}

// Feeds wire bytes as the data pump does: 1024 at a time.
void feed(te3270* t, const Bytes& wire)
{
    bool iac = false;
    for (size_t i = 0; i < wire.size(); i += 1024)
        TE3270FeedWire(t, wire.data() + i, std::min<size_t>(1024, wire.size() - i), &iac);
}

double ours(const Bytes& wire, int rounds)
{
    te3270* t = TE3270Init(nullptr);
    feed(t, wire);  // warm up
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        feed(t, wire);
    double s = std::chrono::duration<double>(Clock::now() - start).count() / rounds;
    TE3270Destroy(t);
    return s;
}

// ---- s3270 over loopback ---------------------------------------------------------

bool sendAll(int fd, const void* p, size_t n)
{
    const char* b = static_cast<const char*>(p);
    while (n > 0) {
        ssize_t k = ::send(fd, b, n, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        b += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Reads until `want` appears in what was received or the time runs out.
bool waitFor(int fd, std::string* got, const std::string& want, int ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (got->find(want) == std::string::npos) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            return false;
        char buf[4096];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        got->append(buf, static_cast<size_t>(n));
    }
    return true;
}

// Time s3270 takes from the first record to its answer to a Read Modified
// sent after the last one; < 0 when it cannot be measured.
double peer(const Bytes& wire)
{
    if (access("/usr/bin/s3270", X_OK) != 0)
        return -1;
    int ls = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (ls < 0 || bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(ls, 1) != 0 ||
        getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (ls >= 0)
            close(ls);
        return -1;
    }
    std::string host = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    // s3270 reads its script from standard input and ends at its end: it
    // gets a pipe that stays open until it is stopped.
    int script[2];
    if (pipe(script) != 0) {
        close(ls);
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(script[0], 0);
        dup2(null, 1);
        dup2(null, 2);
        execl("/usr/bin/s3270", "s3270", "-model", "3279-2-E", host.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    double result = -1;
    pollfd p{ls, POLLIN, 0};
    int fd = poll(&p, 1, 10000) == 1 ? accept(ls, nullptr, nullptr) : -1;
    if (fd >= 0) {
        std::string got;
        const unsigned char doTtype[] = {0xFF, 0xFD, 24};
        const unsigned char sendTtype[] = {0xFF, 0xFA, 24, 1, 0xFF, 0xF0};
        const unsigned char modes[] = {0xFF, 0xFD, 25, 0xFF, 0xFB, 25, 0xFF, 0xFD, 0, 0xFF, 0xFB, 0};
        const unsigned char readModified[] = {CMD_SNA_RM, 0xFF, 0xEF};
        const unsigned char eor[] = {0xFF, 0xEF};
        if (sendAll(fd, doTtype, sizeof doTtype) && waitFor(fd, &got, "\xFF\xFB\x18", 5000) &&
            sendAll(fd, sendTtype, sizeof sendTtype) && waitFor(fd, &got, "\xFF\xF0", 5000) &&
            sendAll(fd, modes, sizeof modes) && waitFor(fd, &got, std::string("\xFF\xFB\x00", 3), 5000)) {
            // Let the client settle into 3270 mode before the clock starts.
            usleep(200000);
            got.clear();
            auto start = Clock::now();
            if (sendAll(fd, wire.data(), wire.size()) && sendAll(fd, readModified, sizeof readModified) &&
                waitFor(fd, &got, std::string(reinterpret_cast<const char*>(eor), 2), 120000))
                result = std::chrono::duration<double>(Clock::now() - start).count();
        }
        close(fd);
    }
    close(ls);
    close(script[0]);
    close(script[1]);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    int records = 20000;
    bool withPeer = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick"))
            records = 200;
        else if (!std::strcmp(argv[i], "--records") && i + 1 < argc)
            records = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-peer"))
            withPeer = false;
        else {
            std::fprintf(stderr, "usage: kestrel-bench-3270 [--quick] [--records N] [--no-peer]\n");
            return 2;
        }
    }
    if (records < 4)
        records = 4;
    int screens = 0;
    Bytes wire = session(records, &screens);
    std::printf("3270 session: %d records (%d full screens, %d partial writes), %zu bytes\n", records, screens,
                records - screens, wire.size());
    // Time on the full screens alone too: a session of full screens only.
    int fullOnly = 0;
    Bytes full;
    {
        Rng g;
        for (int i = 0; i < records / 4; ++i) {
            Bytes r = fullScreen(g);
            for (unsigned char c : r) {
                full.push_back(c);
                if (c == 0xFF)
                    full.push_back(0xFF);
            }
            full.insert(full.end(), {0xFF, 0xEF});
            ++fullOnly;
        }
    }
    int rounds = records >= 1000 ? 3 : 1;
    double s = ours(wire, rounds);
    double sf = ours(full, rounds);
    std::printf("kestrel: %10.0f records/s  %8.1f MB/s  %7.2f us per full screen\n", records / s,
                wire.size() / s / 1e6, sf / fullOnly * 1e6);
    if (!withPeer)
        return 0;
    double ps = peer(wire);
    if (ps < 0) {
        std::printf("s3270:   not measured (s3270 missing or no loopback connection)\n");
        return 0;
    }
    std::printf("s3270:   %10.0f records/s  %8.1f MB/s  (over loopback Telnet, until it answers a Read Modified)\n",
                records / ps, wire.size() / ps / 1e6);
    std::printf("ratio:   kestrel is %.1fx s3270 in records per second (kestrel in-process; s3270 includes its "
                "socket and Telnet layer)\n",
                ps / s);
    return 0;
}
