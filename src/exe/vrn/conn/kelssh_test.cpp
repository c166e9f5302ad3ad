// The SSH connection against real OpenSSH servers on 127.0.0.1: host-key
// trust, password, keyboard-interactive and public-key log-ins, the shell's
// pseudo-terminal, and the paths and known_hosts lookups that need no
// server. Dialogs go through a fake graphics host that records them.
#include "kelssh.h"

#include "kelkeys.h"

#include "keldict.h"
#include "osfile.h"
#include "paths.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <deque>
#include <functional>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Fake dialogs

struct Dialog {
    // Each dialog callback pushes exactly one of these three kinds, and errors() keeps only the
    // "error" ones, in the order they were shown.
    std::string kind;  // "error", "yesno", "entry"
    std::string title;
    std::string message;
    // Holds the fatal argument for errors and the password argument for entries, and is always 0
    // for yes/no questions. Tests expect 1 on hidden password prompts and on the last, fatal error
    // of a failed log-in.
    int flag = 0;      // fatal for errors, hidden input for entries
};

// The one shared state behind the fake PglHost callbacks. They are plain function pointers that
// get only a pgl_t*, so everything they need lives here. SetUp replaces it with a default-built
// value before each test.
struct FakeHost {
    std::vector<Dialog> dialogs;
    // SetUp points this at the fixture's connection and TearDown clears it. While it is null,
    // dialogs record their text but make no nested poll.
    KelConnection* conn = nullptr;  // polled from inside each dialog
    // One ContinueConnection result per dialog shown. The password log-in expects exactly {-2}, so
    // a timer tick that arrives inside the blocking phase only reports "still connecting" and does
    // not start the work again.
    std::vector<int> nestedPolls;
    std::function<void()> onEntry;  // runs inside each entry dialog
    // Answers are taken front to back, one per entry dialog. An empty deque and a nullopt both
    // make the dialog return null, which the connection treats as a cancelled entry.
    std::deque<std::optional<std::string>> entries;  // nullopt: cancel
    // The answer to every yes/no question. The host-key tests set it to false to refuse an unknown
    // server.
    bool yes = true;
};

FakeHost g_fake;

// The session's update timer keeps ticking inside a modal dialog.
void pollFromDialog()
{
    // Runs ContinueConnection as if the session's update timer fired while the modal dialog is
    // open, and records what it returned.
    if (g_fake.conn)
        g_fake.nestedPolls.push_back(g_fake.conn->ContinueConnection());
}

void fakeShowError(pgl_t*, int fatal, const char* message)
{
    g_fake.dialogs.push_back({"error", "", message, fatal});
    pollFromDialog();
}

int fakeYesNo(pgl_t*, const char* title, const char* message)
{
    // A null title is stored as an empty string because std::string cannot be built from a null
    // pointer.
    g_fake.dialogs.push_back({"yesno", title ? title : "", message, 0});
    pollFromDialog();
    return g_fake.yes ? 1 : 0;
}

// The steps run in a fixed order: record, nested poll, onEntry hook, answer. The stalling-proxy
// test relies on the hook running before the answer, so the server stops answering just as the
// password goes out.
char* fakeEntry(pgl_t*, const char* title, int password, const char* message)
{
    g_fake.dialogs.push_back({"entry", title ? title : "", message, password});
    pollFromDialog();
    if (g_fake.onEntry)
        g_fake.onEntry();
    if (g_fake.entries.empty())
        return nullptr;
    std::optional<std::string> answer = g_fake.entries.front();
    g_fake.entries.pop_front();
    // strdup makes a heap copy, so the returned text stays valid after the deque entry is popped.
    return answer ? strdup(answer->c_str()) : nullptr;
}

// Only the error, yes/no and entry slots, the 6th to 8th of the eleven, hold functions. Every
// other slot is null.
const PglHost kFakeHost = {
    nullptr, nullptr, nullptr, nullptr, nullptr, fakeShowError, fakeYesNo, fakeEntry, nullptr, nullptr, nullptr,
};

// ---------------------------------------------------------------------------
// Helpers

std::string shell(const std::string& command)
{
    // Returns whatever the command wrote to stdout, or an empty string when popen fails. The exit
    // status is dropped, so callers check results through the output or through the files the
    // command wrote.
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    size_t n;
    // Reads in 512-byte pieces until fread returns 0 at end of output.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// A file that cannot be opened copies no characters, so it reads as an empty string. The sshd
// start-up check relies on that when it quotes the log.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before chmod changes its mode.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), mode);
}

// Gives "/tmp/kvssh-<tag>.XXXXXX" with the X's replaced by mkdtemp, or an empty string when the
// directory cannot be made.
std::string makeTempDir(const char* tag)
{
    std::string pattern = std::string("/tmp/kvssh-") + tag + ".XXXXXX";
    // mkdtemp rewrites its template in place, so it needs a writable buffer that ends in a null
    // byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return std::string();
    // sshd reads the test user's files as that user.
    chmod(buf.data(), 0755);
    return buf.data();
}

// Binding loopback to port 0 lets the kernel choose a free port, and getsockname reads the choice
// back. The socket is closed again, so the port is free but unused. Returns 0 when bind or
// getsockname fails.
int freePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// One blocking connect attempt to 127.0.0.1. It is true once something is listening on the port.
bool portAccepts(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

void sleepMs(int ms)
{
    // Splits milliseconds into seconds and nanoseconds, for example 1500 ms gives {1, 500000000}.
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// ---------------------------------------------------------------------------
// The servers: one sshd per kind of log-in, shared by the whole suite.

enum Server { kAll, kPasswordOnly, kKbdintOnly, kPubkeyOnly, kServers };

// pid stays 0 when no server was started, and stopPid then does nothing.
struct Sshd {
    pid_t pid = 0;
    int port = 0;
};

const char kUser[] = "kvtest";

// Built once per suite. skip means this machine cannot run the servers, so every test is skipped.
// failure means the servers should have started and did not, so every test fails with the server's
// log.
struct Peers {
    std::string dir;
    std::string password;
    std::string fingerprint;  // of the ed25519 host key, "SHA256:..."
    std::string hostPub;      // its public line
    std::string clientKeyDir; // id_ed25519 without a pass phrase
    std::string rsaPub;       // encrypted RSA key, its .pub path
    std::string rsaPassphrase = "rsa pass phrase 7";
    std::string pemDir;       // id_rsa in the old PEM form, encrypted
    std::string genDir;       // id_rsa made by our own key generator
    std::string home;
    Sshd servers[kServers];
    std::string skip;     // the machine cannot run the peers
    std::string failure;  // they should have started and did not
};

Peers* g_peers = nullptr;

// Indexed by Server and appended as written to each sshd_config. kAll turns on all three methods,
// and each of the other servers allows exactly one.
const char* const kAuthOptions[kServers] = {
    "PasswordAuthentication yes\nKbdInteractiveAuthentication yes\nPubkeyAuthentication yes\n",
    "PasswordAuthentication yes\nKbdInteractiveAuthentication no\nPubkeyAuthentication no\n",
    "PasswordAuthentication no\nKbdInteractiveAuthentication yes\nPubkeyAuthentication no\n",
    "PasswordAuthentication no\nKbdInteractiveAuthentication no\nPubkeyAuthentication yes\n",
};

// Writes the config under dir/s<which>, forks a child that runs the test-user script with the home
// directory, user, password and sshd command line, and returns the child's pid without waiting for
// it.
pid_t startSshd(const Peers& p, int which, int port)
{
    std::string base = p.dir + "/s" + std::to_string(which);
    mkdir(base.c_str(), 0755);
    std::string config = base + "/sshd_config";
    writeFile(config, "Port " + std::to_string(port) +
                          "\nListenAddress 127.0.0.1\nHostKey " + p.dir + "/hostkey\nPidFile none\nUsePAM yes\n" +
                          kAuthOptions[which] +
                          "AuthorizedKeysFile " + p.dir + "/authorized_keys\nStrictModes no\n");
    std::string log = base + "/log";
    std::string script = kestrel_dev_root() + "/tests/peers/testuser.sh";
    pid_t pid = fork();
    if (pid == 0) {
        // In the child, stdout and stderr go to the log file, which setUpPeers shows when the port
        // never opens.
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::string home = base + "/u";
        // -D keeps sshd in the foreground and -e sends its log to stderr, which here is the log
        // file.
        execl("/bin/sh", "sh", script.c_str(), home.c_str(), kUser, p.password.c_str(), "/usr/sbin/sshd", "-D",
              "-e", "-f", config.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves the forked copy of the test process without
        // running its exit handlers.
        _exit(127);
    }
    return pid;
}

// SIGTERM, then SIGKILL when the server has not ended within five seconds:
// a stuck peer must not hang the test run.
void stopPid(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Checks up to 250 times, 20 ms apart, whether the child has been reaped.
    for (int waited = 0; waited < 5000; waited += 20) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        sleepMs(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Returns a reason to skip, or an empty string. A server that does not start is reported through
// p->failure with an empty return, so the tests fail instead of being skipped quietly.
std::string setUpPeers(Peers* p)
{
    if (geteuid() != 0)
        return "needs root for the test account's mount namespace";
    for (const char* bin : {"/usr/sbin/sshd", "/usr/bin/ssh-keygen", "/usr/bin/unshare"}) {
        if (access(bin, X_OK) != 0)
            return std::string(bin) + " is missing";
    }
    // Tries the same kind of private mount namespace the skip message speaks of. When it is
    // refused, the suite is skipped rather than failed.
    if (std::system("unshare --mount --propagation private true 2>/dev/null") != 0)
        return "this machine allows no private mount namespace";
    p->dir = makeTempDir("peers");
    if (p->dir.empty())
        return "no temporary directory";
    char pw[32];
    // Makes a password that differs per run: "Pw", 8 hex digits of random() and at least 4 of the
    // pid. For example, 0x1a2b and pid 0x3039 give "Pw00001a2b3039".
    std::snprintf(pw, sizeof pw, "Pw%08x%04x", static_cast<unsigned>(random()), static_cast<unsigned>(getpid()));
    p->password = pw;
    shell("ssh-keygen -q -t ed25519 -N '' -C host -f " + p->dir + "/hostkey");
    p->hostPub = readFile(p->dir + "/hostkey.pub");
    // ssh-keygen -l prints the bit count first and the fingerprint second, so the second token is
    // the "SHA256:..." text that the host-key dialog must show.
    std::istringstream fp(shell("ssh-keygen -lf " + p->dir + "/hostkey.pub -E sha256"));
    std::string bits;
    fp >> bits >> p->fingerprint;
    // Without a SHA256 fingerprint, generating or listing the host key failed, and the suite is
    // skipped.
    if (p->fingerprint.compare(0, 7, "SHA256:") != 0)
        return "ssh-keygen gave no fingerprint";

    p->clientKeyDir = p->dir + "/clientkeys";
    mkdir(p->clientKeyDir.c_str(), 0700);
    shell("ssh-keygen -q -t ed25519 -N '' -C auto -f " + p->clientKeyDir + "/id_ed25519");
    std::string rsaDir = p->dir + "/rsa";
    mkdir(rsaDir.c_str(), 0700);
    // The file is named mykey, so no default-key lookup finds it. It is reached only through
    // sshPublicKey, and opening it needs rsaPassphrase.
    shell("ssh-keygen -q -t rsa -b 2048 -N '" + p->rsaPassphrase + "' -C named -f " + rsaDir + "/mykey");
    p->rsaPub = rsaDir + "/mykey.pub";
    p->pemDir = p->dir + "/pem";
    mkdir(p->pemDir.c_str(), 0700);
    // -m PEM writes the older PEM encoding, which the encrypted default-key test opens through the
    // passphrase dialog.
    shell("ssh-keygen -q -t rsa -b 2048 -m PEM -N '" + p->rsaPassphrase + "' -C pem -f " + p->pemDir + "/id_rsa");
    p->genDir = p->dir + "/gen";
    mkdir(p->genDir.c_str(), 0700);
    // The project's own generator, with the same pass phrase, so GeneratedKeyLogsIn can use the
    // same answer.
    if (app_generate_rsa_key(kKeyGenDefaultBits, p->rsaPassphrase.c_str(), (p->genDir + "/id_rsa").c_str(),
                             (p->genDir + "/id_rsa.pub").c_str()) != 0)
        return "the key generator failed";
    // All four client public keys are authorized, so any of them logs in wherever public-key
    // authentication is on.
    writeFile(p->dir + "/authorized_keys", readFile(p->clientKeyDir + "/id_ed25519.pub") + readFile(p->rsaPub) +
                                               readFile(p->pemDir + "/id_rsa.pub") +
                                               readFile(p->genDir + "/id_rsa.pub"));

    p->home = makeTempDir("home");
    // An empty HOME keeps the real user's ~/.ssh out of the tests. Unsetting SSH_AUTH_SOCK keeps a
    // running agent from offering keys of its own.
    setenv("HOME", p->home.c_str(), 1);
    unsetenv("SSH_AUTH_SOCK");

    // All servers are started before any is waited on, so their start-ups overlap.
    for (int i = 0; i < kServers; ++i) {
        p->servers[i].port = freePort();
        p->servers[i].pid = startSshd(*p, i, p->servers[i].port);
    }
    for (int i = 0; i < kServers; ++i) {
        int waited = 0;
        // Waits at most 10 s per server, testing the port every 50 ms.
        while (!portAccepts(p->servers[i].port) && waited < 10000) {
            sleepMs(50);
            waited += 50;
        }
        if (waited >= 10000) {
            p->failure = "sshd did not start: " + readFile(p->dir + "/s" + std::to_string(i) + "/log");
            return std::string();
        }
    }
    return std::string();
}

// ---------------------------------------------------------------------------
// The fixture

class SshConnection : public ::testing::Test {
protected:
    // googletest calls this once for each suite built on this fixture, including the parameterized
    // SshChangedHostKey, so each suite gets servers of its own.
    static void SetUpTestSuite()
    {
        g_peers = new Peers;
        g_peers->skip = setUpPeers(g_peers);
    }
    static void TearDownTestSuite()
    {
        for (Sshd& s : g_peers->servers)
            stopPid(s.pid);
        // Removes the peers' directory and the fake HOME made for the suite.
        if (!g_peers->dir.empty())
            shell("rm -rf " + g_peers->dir + " " + g_peers->home);
        delete g_peers;
        g_peers = nullptr;
    }

    void SetUp() override
    {
        if (!g_peers->skip.empty())
            GTEST_SKIP() << g_peers->skip;
        ASSERT_TRUE(g_peers->failure.empty()) << g_peers->failure;
        // Resetting the fake first means answers, records and the hook of one test never reach the
        // next.
        g_fake = FakeHost{};
        g_fake.conn = &conn;
        pgl_sethost(&kFakeHost);
        // A fresh key directory per test. configure passes it as sshConfigDir, so one test's
        // known_hosts and key files never affect another.
        keyDir = makeTempDir("keys");
        ASSERT_FALSE(keyDir.empty());
        conn.setPGL(&pgl);
    }
    void TearDown() override
    {
        // Disconnects even when the test failed half-way. Only after that are the fake's hook and
        // connection pointer cleared.
        conn.Disconnect();
        g_fake.onEntry = nullptr;
        g_fake.conn = nullptr;
        pgl_sethost(nullptr);
        if (!keyDir.empty())
            shell("rm -rf " + keyDir);
    }

    const Sshd& server(Server which) const { return g_peers->servers[which]; }
    std::string knownHostsLine(Server which) const
    {
        return "[127.0.0.1]:" + std::to_string(server(which).port) + " " + g_peers->hostPub;
    }
    // Every server is listed with its real key, so no host-key question comes up.
    void trustServers()
    {
        std::string text;
        for (int i = 0; i < kServers; ++i)
            text += knownHostsLine(static_cast<Server>(i));
        writeFile(keyDir + "/known_hosts", text, 0600);
    }

    // The settings a session hands over.
    void configure(KelSSHConnection& c, Server which, const std::string& extra = "")
    {
        KelDict dict;
        dict.setStringForKey("user", kUser);
        dict.setStringForKey("node", "127.0.0.1");
        dict.setIntForKey("sshport", server(which).port);
        // Both ports are set. SettingsAreReadIncludingTheConfigSwitch shows that _port is taken
        // from sshport, not from port.
        dict.setIntForKey("port", 23);
        dict.setIntForKey("lines", 24);
        dict.setIntForKey("col", 80);
        dict.setIntForKey("emulate", 10);
        dict.setStringForKey("sshConfigDir", keyDir.c_str());
        // extra holds lines of the form key=value, split at the first '=', so a value may itself
        // contain '='. Lines without '=' are ignored. For example, "usePub=1\nsshPublicKey=/a.pub"
        // sets two string values.
        std::istringstream lines(extra);
        std::string kv;
        while (std::getline(lines, kv)) {
            size_t eq = kv.find('=');
            if (eq != std::string::npos)
                dict.setStringForKey(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str());
        }
        c.UseDictionary(&dict);
    }

    // Like the session: MakeConnection, then ContinueConnection every 10 ms
    // while it says -2.
    static int connectLikeTheSession(KelSSHConnection& c)
    {
        // -2 means still connecting. As the tests use the results, a result above 0 is the socket
        // descriptor of a live shell and 0 is a failure. The loop gives up after 30 s and returns
        // -2.
        int rc = c.MakeConnection();
        for (int waited = 0; rc == -2 && waited < 30000; waited += 10) {
            sleepMs(10);
            rc = c.ContinueConnection();
        }
        return rc;
    }

    // Reads the shell's output until `want` appears (or 10 s pass).
    static std::string readUntil(KelSSHConnection& c, int fd, const std::string& want, bool* closed = nullptr)
    {
        std::string seen;
        // Each round waits up to 50 ms on the socket, then drains Read. It keeps reading while
        // Read returns data, or returns 0 while HasData still reports data, because libssh may
        // hold bytes that no longer show on the descriptor. A negative Read means the channel
        // closed.
        for (int waited = 0; waited < 10000 && seen.find(want) == std::string::npos;) {
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, 50);
            waited += 50;
            unsigned char buf[1024];
            int n;
            do {
                n = c.Read(buf, sizeof buf);
                if (n > 0)
                    seen.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
            } while (n > 0 || (n == 0 && c.HasData() > 0));
            if (n < 0) {
                if (closed)
                    *closed = true;
                break;
            }
        }
        return seen;
    }

    // Comout must accept the whole length at once. Bytes the channel cannot take yet still count
    // as accepted; they are queued, as the output-queue test shows.
    static void send(KelSSHConnection& c, const std::string& text)
    {
        ASSERT_EQ(c.Comout(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())),
                  static_cast<int>(text.size()));
    }

    // The messages of the error dialogs, in the order they were shown.
    std::vector<std::string> errors() const
    {
        std::vector<std::string> out;
        for (const Dialog& d : g_fake.dialogs)
            if (d.kind == "error")
                out.push_back(d.message);
        return out;
    }

    // Zero-initialized, and handed to every connection through setPGL before it is used.
    pgl_s pgl{};
    KelSSHConnection conn;
    std::string keyDir;
};

// ---------------------------------------------------------------------------
// Log-ins

TEST_F(SshConnection, PasswordLoginGivesAShellWithTheSessionsTerminal)
{
    trustServers();
    configure(conn, kPasswordOnly);
    // The password server asks exactly once, and this single answer is enough.
    g_fake.entries = {g_peers->password};
    int fd = connectLikeTheSession(conn);
    ASSERT_GT(fd, 0) << (errors().empty() ? "" : errors().back());
    ASSERT_EQ(g_fake.dialogs.size(), 1u);
    EXPECT_EQ(g_fake.dialogs[0].title, "Password entry");
    EXPECT_EQ(g_fake.dialogs[0].message, "Please enter your password");
    EXPECT_EQ(g_fake.dialogs[0].flag, 1);
    EXPECT_TRUE(conn.IsConnected());
    EXPECT_TRUE(conn._password.empty());
    // Exactly one dialog was shown, and the session polled once from inside it and was told to
    // keep waiting.
    EXPECT_EQ(g_fake.nestedPolls, std::vector<int>{-2});

    // The shell must see the session's 24 lines and 80 columns, and the terminal type the test
    // expects for emulate 10.
    send(conn, "echo \"S=$(stty size) T=$TERM\"\n");
    EXPECT_NE(readUntil(conn, fd, "S=24 80 T=vt100").find("S=24 80 T=vt100"), std::string::npos);
    // The arguments are rows then columns, and stty size prints them in that order: "30 100".
    conn.ChangePtySize(30, 100);
    send(conn, "echo \"S=$(stty size)\"\n");
    EXPECT_NE(readUntil(conn, fd, "S=30 100").find("S=30 100"), std::string::npos);

    // The shell's end closes the connection.
    send(conn, "exit\n");
    bool closed = false;
    // The text being waited for never appears, so readUntil runs until Read reports the channel
    // closed.
    readUntil(conn, fd, "\x01never", &closed);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(conn.IsConnected() && conn.HasData() >= 0);
}

TEST_F(SshConnection, KeyboardInteractiveQuestionsGoThroughTheEntryDialog)
{
    trustServers();
    configure(conn, kKbdintOnly);
    g_fake.entries = {g_peers->password};
    int fd = connectLikeTheSession(conn);
    ASSERT_GT(fd, 0) << (errors().empty() ? "" : errors().back());
    ASSERT_EQ(g_fake.dialogs.size(), 1u);
    // "assword" matches the prompt whether it starts with a capital letter or not.
    EXPECT_NE(g_fake.dialogs[0].title.find("assword"), std::string::npos);
    // rfind with position 0 is a starts-with test: the entry message begins with "Keyboard
    // interactive: ".
    EXPECT_EQ(g_fake.dialogs[0].message.rfind("Keyboard interactive: ", 0), 0u);
    EXPECT_EQ(g_fake.dialogs[0].flag, 1);  // PAM asks for the password without echo
    send(conn, "echo \"K=$((6*7))\"\n");
    EXPECT_NE(readUntil(conn, fd, "K=42").find("K=42"), std::string::npos);
}

TEST_F(SshConnection, DefaultKeyWithoutPassPhraseLogsInWithoutAnyDialog)
{
    trustServers();
    // The key without a pass phrase is copied into the key directory, and usePub=1 lets it be
    // tried, so the log-in shows no dialog at all.
    shell("cp " + g_peers->clientKeyDir + "/id_ed25519 " + g_peers->clientKeyDir + "/id_ed25519.pub " + keyDir);
    configure(conn, kAll, "usePub=1");
    int fd = connectLikeTheSession(conn);
    ASSERT_GT(fd, 0) << (errors().empty() ? "" : errors().back());
    EXPECT_TRUE(g_fake.dialogs.empty());
}

TEST_F(SshConnection, NamedEncryptedRsaKeyAsksForItsPassPhrase)
{
    trustServers();
    // Only the .pub path is given. NamedKeyUsesItsPrivateHalfWhenPresent shows the private half is
    // found beside it, as mykey.
    configure(conn, kAll, "usePub=1\nsshPublicKey=" + g_peers->rsaPub);
    g_fake.entries = {g_peers->rsaPassphrase};
    int fd = connectLikeTheSession(conn);
    ASSERT_GT(fd, 0) << (errors().empty() ? "" : errors().back());
    ASSERT_EQ(g_fake.dialogs.size(), 1u);
    EXPECT_EQ(g_fake.dialogs[0].title, "Private key passphrase");
    EXPECT_EQ(g_fake.dialogs[0].message, "Please enter your passphrase for your private key");
    EXPECT_EQ(g_fake.dialogs[0].flag, 1);
    // The pass phrase must not be left behind in the password field.
    EXPECT_TRUE(conn._password.empty());
}

TEST_F(SshConnection, NoKeyTriedWithoutUsePubOrUseAuth)
{
    trustServers();
    shell("cp " + g_peers->clientKeyDir + "/id_ed25519 " + g_peers->clientKeyDir + "/id_ed25519.pub " + keyDir);
    // Without usePub or useAuth, the copied key is ignored and the first dialog asks for the
    // password.
    configure(conn, kAll);
    g_fake.entries = {g_peers->password};
    ASSERT_GT(connectLikeTheSession(conn), 0);
    ASSERT_FALSE(g_fake.dialogs.empty());
    EXPECT_EQ(g_fake.dialogs[0].title, "Password entry");
}

TEST_F(SshConnection, CancelledPasswordGoesOnToKeyboardInteractive)
{
    trustServers();
    configure(conn, kAll);
    // The first answer cancels the password prompt. The second answers the keyboard-interactive
    // question, and the cancel itself shows no error.
    g_fake.entries = {std::nullopt, g_peers->password};
    ASSERT_GT(connectLikeTheSession(conn), 0) << (errors().empty() ? "" : errors().back());
    ASSERT_EQ(g_fake.dialogs.size(), 2u);
    EXPECT_EQ(g_fake.dialogs[0].title, "Password entry");
    EXPECT_EQ(g_fake.dialogs[1].message.rfind("Keyboard interactive: ", 0), 0u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(SshConnection, WrongPasswordEndsWithAllMethodsRejected)
{
    trustServers();
    configure(conn, kPasswordOnly);
    g_fake.entries = {"not-" + g_peers->password};
    // A wrong password gives a non-fatal error for the method, then the fatal final one. The
    // session is freed, and later polls return 0.
    EXPECT_EQ(connectLikeTheSession(conn), 0);
    std::vector<Dialog> errs;
    for (const Dialog& d : g_fake.dialogs)
        if (d.kind == "error")
            errs.push_back(d);
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0].message, "Unable to authenticate using password.");
    EXPECT_EQ(errs[0].flag, 0);
    EXPECT_EQ(errs[1].message, "All authentication methods rejected.");
    EXPECT_EQ(errs[1].flag, 1);
    EXPECT_FALSE(conn.IsConnected());
    EXPECT_EQ(conn._ssh_session, nullptr);
    EXPECT_EQ(conn.ContinueConnection(), 0);
}

TEST_F(SshConnection, CancelledKeyboardInteractiveRejectsAll)
{
    trustServers();
    configure(conn, kKbdintOnly);
    // A cancelled keyboard-interactive question leaves only the final fatal error.
    g_fake.entries = {std::nullopt};
    EXPECT_EQ(connectLikeTheSession(conn), 0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "All authentication methods rejected.");
}

TEST_F(SshConnection, PasswordNeverReachesTheTrace)
{
    std::string trace = keyDir + "/trace.log";
    TE_Trace_SetOutputFile(trace.c_str());
    // Every trace bit is switched on and written to a file, so any place that traced the secret
    // would show up in the file.
    unsigned oldRoute = TE_Trace_SetRoute(TRACE_ROUTE_FILE);
    unsigned oldMask = TE_Trace_SetMask(0xFFFFFFFFu);
    trustServers();
    {
        KelSSHConnection byPassword;
        byPassword.setPGL(&pgl);
        configure(byPassword, kPasswordOnly);
        g_fake.entries = {g_peers->password};
        EXPECT_GT(connectLikeTheSession(byPassword), 0);
    }
    configure(conn, kAll);
    // Cancelled password, then the same secret through keyboard-interactive.
    g_fake.entries = {std::nullopt, g_peers->password};
    int fd = connectLikeTheSession(conn);
    EXPECT_GT(fd, 0);
    if (fd > 0) {
        // A secret typed at a password prompt on the shell stays out too.
        // Split in the command, so that its echo is not the prompt.
        send(conn, "printf 'Pass''word: '; read x; echo \"L=${#x}\"\n");
        readUntil(conn, fd, "Password: ");
        send(conn, g_peers->password + "\n");
        // For a 14-character password the shell prints "L=14", which proves the secret reached it
        // whole.
        std::string length = "L=" + std::to_string(g_peers->password.size());
        EXPECT_NE(readUntil(conn, fd, length).find(length), std::string::npos);
    }
    conn.Disconnect();
    // Tracing is set back before the file is read, so the checks cover a finished trace.
    TE_Trace_SetRoute(oldRoute);
    TE_Trace_SetMask(oldMask);
    TE_Trace_SetOutputFile(nullptr);
    std::string text = readFile(trace);
    // "Authing" shows that authentication was traced at all, so a missing password means it was
    // kept out and not that nothing was written.
    EXPECT_NE(text.find("Authing"), std::string::npos) << "the trace was not written";
    EXPECT_EQ(text.find(g_peers->password), std::string::npos) << text;
}

TEST_F(SshConnection, UserConfigFileIsReadOnlyWhenTheSessionAsks)
{
    // A config that would send the connection elsewhere.
    std::string home = makeTempDir("cfghome");
    mkdir((home + "/.ssh").c_str(), 0700);
    // libssh looks for it in the key directory, which is ~/.ssh by default.
    const char* bogus = "Host *\n  HostName 127.0.0.2\n  Port 1\n  User nobody\n";
    writeFile(home + "/.ssh/config", bogus);
    writeFile(keyDir + "/config", bogus);
    std::string oldHome = getenv("HOME");
    setenv("HOME", home.c_str(), 1);
    trustServers();
    configure(conn, kPasswordOnly);
    g_fake.entries = {g_peers->password};
    int fd = connectLikeTheSession(conn);
    EXPECT_GT(fd, 0) << (errors().empty() ? "" : errors().back());
    conn.Disconnect();

    // The control: with sshUseConfig the file does take effect.
    g_fake.dialogs.clear();
    KelSSHConnection withConfig;
    withConfig.setPGL(&pgl);
    configure(withConfig, kPasswordOnly, "sshUseConfig=1");
    g_fake.entries = {g_peers->password};
    int fd2 = connectLikeTheSession(withConfig);
    // HOME is set back and the temporary home removed before any assertion, so a failing ASSERT
    // cannot leave HOME pointing at a deleted directory.
    setenv("HOME", oldHome.c_str(), 1);
    shell("rm -rf " + home);
    // With sshUseConfig the bogus host and port take effect, so the connect itself fails.
    EXPECT_LE(fd2, 0);
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors()[0].rfind("Error connecting to ", 0), 0u) << errors()[0];
}

TEST_F(SshConnection, EncryptedDefaultKeyIsUnlockedThroughTheDialog)
{
    // The automatic try cannot open it (and must not prompt on a terminal);
    // the default id_rsa is then opened with the pass phrase from the dialog.
    trustServers();
    // The encrypted PEM key becomes the default id_rsa, and the only dialog is the one asking for
    // its pass phrase.
    shell("cp " + g_peers->pemDir + "/id_rsa " + g_peers->pemDir + "/id_rsa.pub " + keyDir);
    configure(conn, kPubkeyOnly, "usePub=1");
    g_fake.entries = {g_peers->rsaPassphrase};
    ASSERT_GT(connectLikeTheSession(conn), 0) << (errors().empty() ? "" : errors().back());
    ASSERT_EQ(g_fake.dialogs.size(), 1u);
    EXPECT_EQ(g_fake.dialogs[0].title, "Private key passphrase");
}

TEST_F(SshConnection, GeneratedKeyLogsIn)
{
    trustServers();
    // The generator's encrypted key logs in the same way, with one pass phrase dialog.
    shell("cp " + g_peers->genDir + "/id_rsa " + g_peers->genDir + "/id_rsa.pub " + keyDir);
    configure(conn, kPubkeyOnly, "usePub=1");
    g_fake.entries = {g_peers->rsaPassphrase};
    ASSERT_GT(connectLikeTheSession(conn), 0) << (errors().empty() ? "" : errors().back());
    ASSERT_EQ(g_fake.dialogs.size(), 1u);
    EXPECT_EQ(g_fake.dialogs[0].title, "Private key passphrase");
}

TEST_F(SshConnection, PublicKeyOnlyServerWithoutKeysRejectsAll)
{
    // No key file at all: the implicit default is no error of its own.
    trustServers();
    configure(conn, kPubkeyOnly, "usePub=1");
    EXPECT_EQ(connectLikeTheSession(conn), 0);
    // When no key file exists, only the final rejection is reported.
    EXPECT_EQ(errors(), std::vector<std::string>{"All authentication methods rejected."});
}

TEST_F(SshConnection, NamedKeyThatCannotBeReadIsReported)
{
    trustServers();
    configure(conn, kPubkeyOnly, "usePub=1\nsshPublicKey=" + keyDir + "/missing.pub");
    EXPECT_EQ(connectLikeTheSession(conn), 0);
    // A named key whose files are missing reports the public key first, then the final fatal
    // error.
    EXPECT_EQ(errors(), (std::vector<std::string>{"Error reading public key.", "All authentication methods rejected."}));
}

TEST_F(SshConnection, WrongPassPhraseIsReportedAndNotKept)
{
    trustServers();
    configure(conn, kPubkeyOnly, "usePub=1\nsshPublicKey=" + g_peers->rsaPub);
    g_fake.entries = {"wrong " + g_peers->rsaPassphrase};
    EXPECT_EQ(connectLikeTheSession(conn), 0);
    // A wrong pass phrase reports the private key as unreadable and does not keep the phrase in
    // the password field.
    EXPECT_EQ(errors(), (std::vector<std::string>{"Error reading private key.", "All authentication methods rejected."}));
    EXPECT_TRUE(conn._password.empty());
}

TEST_F(SshConnection, OutputTheChannelCannotTakeIsQueuedAndSentInOrder)
{
    trustServers();
    configure(conn, kPasswordOnly);
    g_fake.entries = {g_peers->password};
    int fd = connectLikeTheSession(conn);
    ASSERT_GT(fd, 0);
    // Turning off echo and canonical mode keeps the 3,000,000 bytes from coming back as echo or
    // being limited by line editing. head -c reads exactly that many and prints their cksum.
    send(conn, "stty -echo -icanon; echo RE''ADY; echo \"C=$(head -c 3000000 | cksum)\"\n");
    readUntil(conn, fd, "READY");

    // More than the server's channel window (2 MiB for OpenSSH) at once.
    std::string data;
    // Builds numbered lines until there are at least 3,000,000 bytes, then cuts to exactly that
    // size so the count matches head -c.
    for (int i = 0; data.size() < 3000000; ++i)
        data += "line " + std::to_string(i) + " of the paste\n";
    data.resize(3000000);
    std::string local = keyDir + "/paste";
    writeFile(local, data);
    // The first token of local cksum is the CRC. The remote shell must print "C=<crc> 3000000".
    std::istringstream want(shell("cksum < " + local));
    std::string crc;
    want >> crc;
    send(conn, data);
    // A single send is larger than the server's window, so part of it must still be queued after
    // Comout returns.
    EXPECT_GT(conn.PendingOutput(), 0u);

    std::string seen;
    std::string expect = "C=" + crc + " 3000000";
    // Every 20 ms, FlushOutput sends queued bytes as the window opens, with a negative result
    // taken as an error, and Read drains the shell's output. The loop allows up to 30 s.
    for (int waited = 0; waited < 30000 && seen.find(expect) == std::string::npos; waited += 20) {
        struct pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, 20);
        ASSERT_GE(conn.FlushOutput(), 0);
        unsigned char buf[1024];
        int n;
        while ((n = conn.Read(buf, sizeof buf)) > 0)
            seen.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
        ASSERT_GE(n, 0);
    }
    EXPECT_NE(seen.find(expect), std::string::npos) << seen;
    // Once the checksum arrived, every byte has left the queue.
    EXPECT_EQ(conn.PendingOutput(), 0u);
}

// Passes one connection on to a server until told to stall; from then on
// nothing more reaches either side, like a server that stops answering.
class StallingProxy {
public:
    // Binds an unused loopback port with a backlog of one. port stays 0 when binding, listening or
    // reading the port fails. The thread starts at once.
    explicit StallingProxy(int target) : target_(target)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener_, 1) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // Sets stop and joins. Run checks stop every 50 ms and Forward every 20 ms, so the join does
    // not hang.
    ~StallingProxy()
    {
        stop = true;
        thread_.join();
        close(listener_);
    }

    int port = 0;
    // Atomic, because the test thread sets these flags while the proxy thread reads them.
    std::atomic<bool> stall{false};
    std::atomic<bool> stop{false};

private:
    // Handles exactly one connection. It waits in 50 ms polls, accepts, connects to the target and
    // forwards until the end.
    void Run()
    {
        struct pollfd l = {listener_, POLLIN, 0};
        while (!stop && poll(&l, 1, 50) <= 0) {
        }
        if (stop)
            return;
        int client = accept(listener_, nullptr, nullptr);
        int server = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(target_));
        if (client >= 0 && connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            Forward(client, server);
        close(client);
        close(server);
    }
    void Forward(int client, int server)
    {
        // A watchdog: a client that never gives up is cut off after 60 s so
        // the test fails instead of hanging.
        for (int waited = 0; !stop && waited < 60000; waited += 20) {
            // While stalled nothing is read, so bytes stay in the kernel buffers and neither side
            // sees progress, but both sockets stay open.
            if (stall) {
                sleepMs(20);
                continue;
            }
            struct pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(p, 2, 20) <= 0)
                continue;
            char buf[16384];
            for (int i = 0; i < 2; ++i) {
                // POLLHUP is included so a closed side is read, returns 0 and ends the forwarding.
                if (!(p[i].revents & (POLLIN | POLLHUP)))
                    continue;
                ssize_t n = read(p[i].fd, buf, sizeof buf);
                if (n <= 0)
                    return;
                // A partial write also ends the forwarding.
                if (write(p[1 - i].fd, buf, static_cast<size_t>(n)) != n)
                    return;
            }
        }
    }

    int target_;
    int listener_ = -1;
    std::thread thread_;
};

TEST_F(SshConnection, ServerThatStopsAnsweringDuringTheLoginIsGivenUp)
{
    // Routes the password server through the proxy. known_hosts names the proxy's port, and _port
    // is replaced after configure because configure sets the real server's port.
    StallingProxy proxy(server(kPasswordOnly).port);
    ASSERT_GT(proxy.port, 0);
    writeFile(keyDir + "/known_hosts", "[127.0.0.1]:" + std::to_string(proxy.port) + " " + g_peers->hostPub, 0600);
    configure(conn, kPasswordOnly);
    conn._port = proxy.port;
    g_fake.entries = {g_peers->password};
    // The hook runs while the password dialog is open, so the password and everything after it
    // never reach the server.
    g_fake.onEntry = [&proxy] { proxy.stall = true; };
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    EXPECT_EQ(connectLikeTheSession(conn), 0);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    // Staying under 30 s shows the connection's own time limit ended the wait, not
    // connectLikeTheSession's 30 s loop or the proxy's 60 s watchdog.
    EXPECT_LT(t1.tv_sec - t0.tv_sec, 30);
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors().back(), "Error connecting to 127.0.0.1: The server did not answer in time.");
    EXPECT_EQ(conn._ssh_session, nullptr);
}

// ---------------------------------------------------------------------------
// Host keys

TEST_F(SshConnection, UnknownHostShowsTheSha256FingerprintAndYesStoresIt)
{
    // No trustServers here: known_hosts is missing, so the first dialog must be the host-key
    // question with the fingerprint ssh-keygen reported.
    configure(conn, kPasswordOnly);
    g_fake.yes = true;
    g_fake.entries = {g_peers->password};
    ASSERT_GT(connectLikeTheSession(conn), 0) << (errors().empty() ? "" : errors().back());
    ASSERT_FALSE(g_fake.dialogs.empty());
    EXPECT_EQ(g_fake.dialogs[0].kind, "yesno");
    EXPECT_EQ(g_fake.dialogs[0].title, "Unknown server");
    EXPECT_EQ(g_fake.dialogs[0].message,
              "The server is unknown. Do you trust the host key\n\n" + g_peers->fingerprint);
    struct stat st;
    ASSERT_EQ(stat((keyDir + "/known_hosts").c_str(), &st), 0);
    // The new known_hosts must be readable only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    conn.Disconnect();

    // Known now: the second connection asks nothing about the host.
    g_fake.dialogs.clear();
    // A second connection reads the stored key, so the only dialog is the password entry.
    KelSSHConnection again;
    again.setPGL(&pgl);
    configure(again, kPasswordOnly);
    g_fake.entries = {g_peers->password};
    ASSERT_GT(connectLikeTheSession(again), 0);
    ASSERT_EQ(g_fake.dialogs.size(), 1u);
    EXPECT_EQ(g_fake.dialogs[0].kind, "entry");
}

TEST_F(SshConnection, UnknownHostRefusedWritesNothing)
{
    configure(conn, kPasswordOnly);
    // Refusing ends the connection after the question alone, writes no known_hosts file and leaves
    // no session.
    g_fake.yes = false;
    EXPECT_EQ(connectLikeTheSession(conn), 0);
    ASSERT_EQ(g_fake.dialogs.size(), 1u);
    EXPECT_EQ(g_fake.dialogs[0].kind, "yesno");
    EXPECT_FALSE(os_is_file((keyDir + "/known_hosts").c_str()));
    EXPECT_EQ(conn._ssh_session, nullptr);
}

// name becomes the test name. keyType goes straight after ssh-keygen -t and may carry options, as
// in "rsa -b 2048". hashed runs ssh-keygen -H over the file.
struct ChangedKeyCase {
    const char* name;
    const char* keyType;  // of the stored, different key
    bool hashed;
};

// Lets googletest print a case by its name instead of its bytes.
void PrintTo(const ChangedKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class SshChangedHostKey : public SshConnection, public ::testing::WithParamInterface<ChangedKeyCase> {};

TEST_P(SshChangedHostKey, IsRefusedNamingTheKnownHostsLine)
{
    const ChangedKeyCase& c = GetParam();
    std::string other = keyDir + "/other";
    shell(std::string("ssh-keygen -q -t ") + c.keyType + " -N '' -f " + other);
    std::string hostName = "[127.0.0.1]:" + std::to_string(server(kPasswordOnly).port);
    std::string text = "# stored keys\n[127.0.0.1]:1 " + g_peers->hostPub + hostName + " " + readFile(other + ".pub");
    writeFile(keyDir + "/known_hosts", text, 0600);
    if (c.hashed)
        shell("ssh-keygen -q -H -f " + keyDir + "/known_hosts >/dev/null 2>&1; rm -f " + keyDir + "/known_hosts.old");
    std::string before = readFile(keyDir + "/known_hosts");
    // Hashed files must no longer contain the host name in plain text. For plain files both sides
    // of the comparison are the same find, so only the hashed case is checked.
    ASSERT_EQ(before.find(hostName), c.hashed ? std::string::npos : before.find(hostName));

    configure(conn, kPasswordOnly);
    g_fake.entries = {g_peers->password};
    EXPECT_EQ(connectLikeTheSession(conn), 0);
    // A changed key ends the connection with one fatal error. The message names the fingerprint,
    // the host, and the file and line, and the file stays as it was.
    ASSERT_EQ(g_fake.dialogs.size(), 1u);  // no question, no password
    const Dialog& d = g_fake.dialogs[0];
    EXPECT_EQ(d.kind, "error");
    EXPECT_EQ(d.flag, 1);
    EXPECT_NE(d.message.find(g_peers->fingerprint), std::string::npos) << d.message;
    EXPECT_NE(d.message.find("127.0.0.1"), std::string::npos) << d.message;
    int line = 3;  // ssh-keygen -H keeps the comment line
    EXPECT_NE(d.message.find(keyDir + "/known_hosts, line " + std::to_string(line)), std::string::npos)
        << d.message;
    EXPECT_EQ(readFile(keyDir + "/known_hosts"), before);
}

INSTANTIATE_TEST_SUITE_P(Keys, SshChangedHostKey,
                         ::testing::Values(ChangedKeyCase{"ChangedEd25519", "ed25519", false},
                                           ChangedKeyCase{"OtherTypeRsa", "rsa -b 2048", false},
                                           ChangedKeyCase{"HashedEntry", "ed25519", true}),
                         [](const ::testing::TestParamInfo<ChangedKeyCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Failures before the connect

TEST_F(SshConnection, MissingHostOrUserEndsWithTheirMessage)
{
    // A connection with no settings at all stops before connecting, with one fatal message.
    KelSSHConnection noHost;
    noHost.setPGL(&pgl);
    EXPECT_EQ(noHost.MakeConnection(), 0);
    ASSERT_EQ(g_fake.dialogs.size(), 1u);
    EXPECT_EQ(g_fake.dialogs[0].message, "Please specify a hostname before connecting.");
    EXPECT_EQ(g_fake.dialogs[0].flag, 1);

    g_fake.dialogs.clear();
    KelSSHConnection noUser;
    noUser.setPGL(&pgl);
    // The host name is set but the user is not. The username entry gets no answer from the fake,
    // so the connection reports it cannot go on and leaves no session.
    noUser._hostname = "127.0.0.1";
    EXPECT_EQ(noUser.MakeConnection(), 0);
    ASSERT_EQ(g_fake.dialogs.size(), 2u);
    EXPECT_EQ(g_fake.dialogs[0].title, "Username required");
    EXPECT_EQ(g_fake.dialogs[0].flag, 0);
    EXPECT_EQ(g_fake.dialogs[1].message, "Unable to continue without a username.");
    EXPECT_EQ(noUser._ssh_session, nullptr);
}

TEST_F(SshConnection, RefusedPortIsAFatalConnectError)
{
    configure(conn, kPasswordOnly);
    // freePort's socket is already closed, so nothing listens on this port and the connect is
    // refused.
    conn._port = freePort();
    EXPECT_EQ(connectLikeTheSession(conn), 0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].rfind("Error connecting to 127.0.0.1: ", 0), 0u) << errors()[0];
}

// ---------------------------------------------------------------------------
// Without a server

TEST(SshNames, StringFromHexaSeparatesLowerCaseDigits)
{
    // 10, 255 and 60 give "0a", "ff" and "3c", joined by colons. Zero bytes give an empty string.
    const unsigned char bytes[] = {10, 255, 60};
    EXPECT_EQ(KelSSHConnection::StringFromHexa(bytes, 3), "0a:ff:3c");
    EXPECT_EQ(KelSSHConnection::StringFromHexa(bytes, 0), "");
}

// HOME becomes a temporary directory with an empty .ssh and is set back in TearDown. c is never
// connected.
class SshPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTempDir("paths");
        // getenv may return null, which is stored as an empty string.
        oldHome = getenv("HOME") ? getenv("HOME") : "";
        setenv("HOME", dir.c_str(), 1);
        mkdir((dir + "/.ssh").c_str(), 0700);
    }
    void TearDown() override
    {
        setenv("HOME", oldHome.c_str(), 1);
        shell("rm -rf " + dir);
    }
    void touch(const std::string& rel) { writeFile(dir + "/" + rel, "x"); }

    std::string dir, oldHome;
    KelSSHConnection c;
};

TEST_F(SshPaths, KeyDirectoryIsSshUnderHomeUnlessConfigured)
{
    EXPECT_EQ(c.KeyDirectory(), dir + "/.ssh");
    // An absolute directory is used as it is.
    c._configDir = "/k";
    EXPECT_EQ(c.KeyDirectory(), "/k");
    c._configDir = "keys";  // never the working directory
    EXPECT_EQ(c.KeyDirectory(), dir + "/keys");
}

TEST_F(SshPaths, DefaultKeysPreferDsaThenRsa)
{
    // With no files, the public path is still the default id_rsa.pub, but the private path is
    // empty. An existing id_rsa is then used. Once id_dsa and id_dsa.pub exist, they win.
    EXPECT_EQ(c.PublicKeyPath(), dir + "/.ssh/id_rsa.pub");
    EXPECT_EQ(c.PrivateKeyPath(), "");
    touch(".ssh/id_rsa");
    EXPECT_EQ(c.PrivateKeyPath(), dir + "/.ssh/id_rsa");
    touch(".ssh/id_dsa");
    touch(".ssh/id_dsa.pub");
    EXPECT_EQ(c.PublicKeyPath(), dir + "/.ssh/id_dsa.pub");
    EXPECT_EQ(c.PrivateKeyPath(), dir + "/.ssh/id_dsa");
}

TEST_F(SshPaths, NamedKeyUsesItsPrivateHalfWhenPresent)
{
    mkdir((dir + "/k").c_str(), 0700);
    // The public path is used as given. Its private half, the same name without ".pub", counts
    // only once it exists; until then the default private keys apply, preferring id_dsa.
    c._publicKey = dir + "/k/my.pub";
    EXPECT_EQ(c.PublicKeyPath(), dir + "/k/my.pub");
    touch(".ssh/id_rsa");
    EXPECT_EQ(c.PrivateKeyPath(), dir + "/.ssh/id_rsa");
    touch(".ssh/id_dsa");
    EXPECT_EQ(c.PrivateKeyPath(), dir + "/.ssh/id_dsa");
    touch("k/my");
    EXPECT_EQ(c.PrivateKeyPath(), dir + "/k/my");
}

TEST_F(SshPaths, SettingsAreReadIncludingTheConfigSwitch)
{
    // sshport wins over port. useAuth and useConfig stay false while their keys are missing, and a
    // second UseDictionary picks up sshUseConfig.
    KelDict dict;
    dict.setIntForKey("port", 23);
    dict.setIntForKey("sshport", 2222);
    dict.setIntForKey("usePub", 1);
    dict.setStringForKey("sshConfigDir", "/cfg");
    dict.setStringForKey("sshPublicKey", "/cfg/a.pub");
    dict.setStringForKey("sshPassphrase", "pp");
    c.UseDictionary(&dict);
    EXPECT_EQ(c._port, 2222);
    EXPECT_TRUE(c._usePub);
    EXPECT_FALSE(c._useAuth);
    EXPECT_FALSE(c._useConfig);
    EXPECT_EQ(c._configDir, "/cfg");
    EXPECT_EQ(c._publicKey, "/cfg/a.pub");
    EXPECT_EQ(c._passphrase, "pp");
    dict.setIntForKey("sshUseConfig", 1);
    c.UseDictionary(&dict);
    EXPECT_TRUE(c._useConfig);
}

TEST_F(SshPaths, UnconnectedObjectRefusesIo)
{
    unsigned char b[4] = {'a', 'b', 'c', 'd'};
    // Before any connect, reading, the data check and writing all return -1, while ChangePtySize
    // and Disconnect must not crash.
    EXPECT_EQ(c.Read(b, 4), -1);
    EXPECT_EQ(c.HasData(), -1);
    EXPECT_EQ(c.Comout(b, 4), -1);
    EXPECT_FALSE(c.IsConnected());
    c.ChangePtySize(30, 100);
    c.Disconnect();
}

// The file's text, the host and port looked up, and the expected 1-based line, or 0.
struct KnownHostsCase {
    const char* text;
    const char* host;
    int port;
    int line;
};

TEST(SshKnownHosts, FindsTheLineOfAHost)
{
    // Hashed entries that do not decode are skipped, never a crash.
    const KnownHostsCase cases[] = {
        {"a.example ssh-ed25519 AAAA\nb.example ssh-ed25519 AAAA\n", "b.example", 22, 2},
        {"# comment\n\nB.Example ssh-ed25519 AAAA\n", "b.example", 22, 3},
        {"x,y,b.example,z ssh-rsa AAAA\n", "b.example", 22, 1},
        {"b.example ssh-rsa AAAA\n[b.example]:2222 ssh-rsa AAAA\n", "b.example", 2222, 2},
        {"b.example ssh-rsa AAAA\n", "b.example", 2222, 0},
        {"*.example ssh-rsa AAAA\n", "b.example", 22, 1},
        {"*.example,!b.example ssh-rsa AAAA\n", "b.example", 22, 0},
        {"@cert-authority b.example ssh-rsa AAAA\n", "b.example", 22, 1},
        {"bb.example ssh-rsa AAAA\nb.exampl ssh-rsa AAAA\n", "b.example", 22, 0},
        {"b?exa*le ssh-rsa AAAA\n", "b.example", 22, 1},
        {"[b.example]:22* ssh-rsa AAAA\n", "b.example", 2222, 1},
        {"|1|AAECAwQFBgcICQoLDA0ODxAREhM=|garbage ssh-rsa AAAA\n", "127.0.0.1", 2222, 0},
    };
    // Every case rewrites the same file, so no case sees another's text.
    std::string dir = makeTempDir("kh");
    std::string path = dir + "/known_hosts";
    for (const KnownHostsCase& k : cases) {
        writeFile(path, k.text);
        EXPECT_EQ(KelKnownHostsLine(path, k.host, k.port), k.line) << k.text;
    }
    // A missing file counts as no match.
    EXPECT_EQ(KelKnownHostsLine(dir + "/missing", "b.example", 22), 0);
    shell("rm -rf " + dir);
}

TEST(SshKnownHosts, FindsHashedEntries)
{
    std::string dir = makeTempDir("khh");
    std::string path = dir + "/known_hosts";
    // The hash comes from ssh-keygen, not from the code under test.
    writeFile(path, "plain.example ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIO7m7d7m7d7m7d7m7d7m7d7m7d7m7d7m7d7m7d7m7d7m\n"
                    "[127.0.0.1]:2222 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIO7m7d7m7d7m7d7m7d7m7d7m7d7m7d7m7d7m7d7m7d7m\n");
    // The file is hashed by ssh-keygen. When it leaves no "|1|" entry, the test is skipped, not
    // failed.
    shell("ssh-keygen -q -H -f " + path + " >/dev/null 2>&1");
    std::string text = readFile(path);
    if (text.find("|1|") == std::string::npos) {
        shell("rm -rf " + dir);
        GTEST_SKIP() << "ssh-keygen -H did not hash the file";
    }
    EXPECT_EQ(KelKnownHostsLine(path, "127.0.0.1", 2222), 2);
    EXPECT_EQ(KelKnownHostsLine(path, "plain.example", 22), 1);
    EXPECT_EQ(KelKnownHostsLine(path, "127.0.0.1", 22), 0);
    shell("rm -rf " + dir);
}

} // namespace
