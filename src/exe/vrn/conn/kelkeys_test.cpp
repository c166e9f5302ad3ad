// Key pairs checked by independent readers: the public line is decoded field
// by field, ssh-keygen must derive the same public key from the private file,
// openssl must decrypt (and for RSA check) it with the pass phrase and refuse
// a wrong one. Then the file handling: modes, no leftovers, failures that
// leave the old files alone, and symbolic links that are replaced rather
// than written through.
#include "kelkeys.h"

#include "trace.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kPass = "correct horse battery";
constexpr const char* kComment = " Kestrel-VRN-Generated-Key\n";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

unsigned modeOf(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
}

std::set<std::string> listDir(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

std::string makeTempDir()
{
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelkeys.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

void removeTree(const std::string& dir)
{
    if (dir.empty())
        return;
    for (const std::string& name : listDir(dir)) {
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            chmod(path.c_str(), 0700);
            removeTree(path);
        } else {
            unlink(path.c_str());
        }
    }
    rmdir(dir.c_str());
}

bool executable(const char* path)
{
    return access(path, X_OK) == 0;
}

struct ToolRun {
    int status = -1;  // exit code, -1 when it did not run or was killed
    std::string out;
};

// Runs argv without a shell, standard output captured, standard error and
// input closed off so that no tool can stop to ask on the terminal.
ToolRun run(const std::vector<std::string>& args)
{
    ToolRun r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(fds[1], 1);
        dup2(null, 2);
        setsid();  // no controlling terminal to prompt on
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

// The first two fields of an OpenSSH public key line.
std::string typeAndKey(const std::string& line)
{
    std::istringstream in(line);
    std::string type, key;
    in >> type >> key;
    return type + " " + key;
}

// RFC 4251 reader over the decoded blob.
struct WireReader {
    std::string data;
    size_t pos = 0;
    bool failed = false;

    std::string string()
    {
        if (data.size() - pos < 4) {
            failed = true;
            return {};
        }
        auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(data[pos + i])); };
        uint32_t len = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
        pos += 4;
        if (data.size() - pos < len) {
            failed = true;
            return {};
        }
        std::string s = data.substr(pos, len);
        pos += len;
        return s;
    }
};

std::string base64Decode(const std::string& text)
{
    std::vector<unsigned char> out(text.size());
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0)
        return {};
    size_t pad = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        ++pad;
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n) - pad);
}

// An mpint's bit count, or -1 when it breaks the encoding rules (negative,
// or a leading zero byte that the top bit does not need).
int mpintBits(const std::string& m)
{
    if (m.empty())
        return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(m[i]); };
    if (byte(0) & 0x80)
        return -1;
    if (byte(0) == 0 && (m.size() == 1 || !(byte(1) & 0x80)))
        return -1;
    size_t first = byte(0) == 0 ? 1 : 0;
    int bits = static_cast<int>(m.size() - first) * 8;
    for (unsigned char top = byte(first); !(top & 0x80); top <<= 1)
        --bits;
    return bits;
}

struct KeyCase {
    const char* name;
    bool rsa;
    int bits;
    const char* type;
    const char* linePrefix;  // type, space and the Base64 of the type name's length and text
    const char* pemLabel;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

const KeyCase kCases[] = {
    {"Rsa2048", true, 2048, "ssh-rsa", "ssh-rsa AAAAB3NzaC1yc2E", "RSA PRIVATE KEY"},
    {"Rsa3072", true, 3072, "ssh-rsa", "ssh-rsa AAAAB3NzaC1yc2E", "RSA PRIVATE KEY"},
    {"Dsa1024", false, 1024, "ssh-dss", "ssh-dss AAAAB3NzaC1kc3M", "DSA PRIVATE KEY"},
};

struct Generated {
    int rc = 99;
    std::string dir, priv, pub;
    std::string progress;  // what went to standard error
};

int generate(const KeyCase& c, const char* pass, const std::string& priv, const std::string& pub)
{
    return c.rsa ? app_generate_rsa_key(c.bits, pass, priv.c_str(), pub.c_str())
                 : app_generate_dsa_key(c.bits, pass, priv.c_str(), pub.c_str());
}

// Standard error to a file for the duration, so progress and trace output
// can be inspected.
struct CaptureStderr {
    std::string path;
    int saved = -1;
    explicit CaptureStderr(const std::string& file) : path(file)
    {
        fflush(stderr);
        saved = dup(2);
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    std::string finish()
    {
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::string text = readFile(path);
        unlink(path.c_str());
        return text;
    }
};

class KeyPairTest : public ::testing::TestWithParam<KeyCase> {
protected:
    // Each key is made once and examined by every test. A strict umask must
    // not change the modes the files are meant to have; the trace is on so
    // that a pass phrase leaking into it would show.
    static void SetUpTestSuite()
    {
        root_ = makeTempDir();
        ASSERT_FALSE(root_.empty());
        mode_t oldMask = umask(077);
        unsigned oldTrace = TE_Trace_SetMask(0xFFFFFFFFu);
        unsigned oldRoute = TE_Trace_SetRoute(TRACE_ROUTE_STDERR);
        for (const KeyCase& c : kCases) {
            Generated& g = keys_[c.name];
            g.dir = root_ + "/" + c.name;
            mkdir(g.dir.c_str(), 0700);
            g.priv = g.dir + "/id_key";
            g.pub = g.dir + "/id_key.pub";
            CaptureStderr capture(root_ + "/stderr");
            auto start = std::chrono::steady_clock::now();
            g.rc = generate(c, kPass, g.priv, g.pub);
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            g.progress = capture.finish();
            std::printf("%s generated in %lld ms\n", c.name, static_cast<long long>(ms.count()));
        }
        TE_Trace_SetRoute(oldRoute);
        TE_Trace_SetMask(oldTrace);
        umask(oldMask);
    }
    static void TearDownTestSuite() { removeTree(root_); }

    const Generated& key() { return keys_[GetParam().name]; }

    static std::string root_;
    static std::map<std::string, Generated> keys_;
};

std::string KeyPairTest::root_;
std::map<std::string, Generated> KeyPairTest::keys_;

TEST_P(KeyPairTest, PublicLineIsOneOpenSshLine)
{
    const Generated& g = key();
    ASSERT_EQ(g.rc, 0);
    std::string line = readFile(g.pub);
    EXPECT_EQ(line.rfind(GetParam().linePrefix, 0), 0u) << line;
    ASSERT_GT(line.size(), strlen(kComment));
    EXPECT_EQ(line.substr(line.size() - strlen(kComment)), kComment);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 2);
}

TEST_P(KeyPairTest, BlobHoldsTheKeyNumbersAsMpints)
{
    const KeyCase& c = GetParam();
    const Generated& g = key();
    ASSERT_EQ(g.rc, 0);
    std::istringstream fields(readFile(g.pub));
    std::string type, b64;
    fields >> type >> b64;
    WireReader r{base64Decode(b64)};
    ASSERT_FALSE(r.data.empty());
    EXPECT_EQ(r.string(), c.type);
    if (c.rsa) {
        std::string e = r.string();
        std::string n = r.string();
        EXPECT_EQ(e, std::string("\x01\x00\x01", 3));  // 65537
        EXPECT_EQ(mpintBits(n), c.bits);
    } else {
        std::string p = r.string(), q = r.string(), gen = r.string(), y = r.string();
        EXPECT_EQ(mpintBits(p), c.bits);
        EXPECT_EQ(mpintBits(q), 160);
        EXPECT_GT(mpintBits(gen), 1);
        EXPECT_GT(mpintBits(y), 1);
    }
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.pos, r.data.size()) << "trailing bytes in the blob";
}

TEST_P(KeyPairTest, SshKeygenDerivesTheSamePublicKey)
{
    const Generated& g = key();
    ASSERT_EQ(g.rc, 0);
    if (!executable("/usr/bin/ssh-keygen"))
        GTEST_SKIP() << "ssh-keygen is not installed";
    ToolRun r = run({"/usr/bin/ssh-keygen", "-y", "-P", kPass, "-f", g.priv});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(typeAndKey(r.out), typeAndKey(readFile(g.pub)));

    ToolRun wrong = run({"/usr/bin/ssh-keygen", "-y", "-P", "not the pass phrase", "-f", g.priv});
    EXPECT_NE(wrong.status, 0);
}

TEST_P(KeyPairTest, PrivateKeyIsEncryptedTraditionalPem)
{
    const KeyCase& c = GetParam();
    const Generated& g = key();
    ASSERT_EQ(g.rc, 0);
    std::string pem = readFile(g.priv);
    EXPECT_EQ(pem.rfind(std::string("-----BEGIN ") + c.pemLabel + "-----\n", 0), 0u) << pem.substr(0, 80);
    EXPECT_NE(pem.find("Proc-Type: 4,ENCRYPTED\n"), std::string::npos);
    EXPECT_NE(pem.find("DEK-Info: DES-EDE3-CBC,"), std::string::npos);
    EXPECT_EQ(pem.find(kPass), std::string::npos);
}

TEST_P(KeyPairTest, OpenSslDecryptsOnlyWithThePassPhrase)
{
    const KeyCase& c = GetParam();
    const Generated& g = key();
    ASSERT_EQ(g.rc, 0);
    if (!executable("/usr/bin/openssl"))
        GTEST_SKIP() << "openssl is not installed";
    std::vector<std::string> args = {"/usr/bin/openssl", "pkey", "-in", g.priv, "-passin",
                                     std::string("pass:") + kPass, "-noout"};
    if (c.rsa)
        args.push_back("-check");  // p*q = n, d*e = 1 and the rest
    EXPECT_EQ(run(args).status, 0);
    args[5] = "pass:wrong";
    EXPECT_NE(run(args).status, 0);
}

TEST_P(KeyPairTest, ModesAndNoLeftovers)
{
    const Generated& g = key();
    ASSERT_EQ(g.rc, 0);
    EXPECT_EQ(modeOf(g.priv), 0600u);
    EXPECT_EQ(modeOf(g.pub), 0644u);
    EXPECT_EQ(listDir(g.dir), (std::set<std::string>{"id_key", "id_key.pub"}));
}

TEST_P(KeyPairTest, ProgressMarksAndNoPassPhraseOnStderr)
{
    const Generated& g = key();
    ASSERT_EQ(g.rc, 0);
    EXPECT_EQ(g.progress.find(kPass), std::string::npos);
    size_t marks = 0;
    for (char ch : g.progress)
        if (strchr(".+*\nB", ch))
            ++marks;
    EXPECT_GT(marks, 0u) << "no progress shown";
    EXPECT_NE(g.progress.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyPairTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Failures and replacement, each on a fresh RSA 2048 key.
class KeyFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = makeTempDir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { removeTree(dir_); }

    // Progress marks are kept out of the test log.
    int generateIn(const std::string& priv, const std::string& pub, const char* pass = kPass)
    {
        CaptureStderr quiet(dir_ + ".stderr");
        int rc = app_generate_rsa_key(2048, pass, priv.c_str(), pub.c_str());
        quiet.finish();
        return rc;
    }

    std::string dir_;
};

TEST_F(KeyFilesTest, MissingDirectoryCannotBeCreated)
{
    std::string missing = dir_ + "/no/such";
    EXPECT_EQ(generateIn(missing + "/id_rsa", missing + "/id_rsa.pub"), -1);
    EXPECT_TRUE(listDir(dir_).empty());
}

TEST_F(KeyFilesTest, DirectoryThatIsAFileCannotBeCreated)
{
    writeFile(dir_ + "/plain", "x");
    EXPECT_EQ(generateIn(dir_ + "/plain/id_rsa", dir_ + "/plain/id_rsa.pub"), -1);
    EXPECT_EQ(listDir(dir_), std::set<std::string>{"plain"});
}

// Root writes anywhere, so as root the generator runs in a child that has
// given up its privileges for an unprivileged account.
TEST_F(KeyFilesTest, ReadOnlyDirectoryCannotBeCreated)
{
    std::string ro = dir_ + "/ro";
    ASSERT_EQ(mkdir(ro.c_str(), 0755), 0);
    std::string priv = ro + "/id_rsa", pub = ro + "/id_rsa.pub";
    if (geteuid() != 0) {
        chmod(ro.c_str(), 0555);
        EXPECT_EQ(generateIn(priv, pub), -1);
    } else {
        chmod(dir_.c_str(), 0755);
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(100);
            _exit(app_generate_rsa_key(2048, kPass, priv.c_str(), pub.c_str()) + 10);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 100) << "cannot drop privileges";
        EXPECT_EQ(WEXITSTATUS(status), 9);  // -1
    }
    EXPECT_TRUE(listDir(ro).empty());
}

// The public file is created before either target changes, so a public
// path that cannot be written leaves an existing pair intact.
TEST_F(KeyFilesTest, UncreatablePublicKeepsTheOldPrivate)
{
    writeFile(dir_ + "/id_rsa", "old private\n");
    chmod((dir_ + "/id_rsa").c_str(), 0600);
    EXPECT_EQ(generateIn(dir_ + "/id_rsa", dir_ + "/gone/id_rsa.pub"), -1);
    EXPECT_EQ(readFile(dir_ + "/id_rsa"), "old private\n");
    EXPECT_EQ(listDir(dir_), std::set<std::string>{"id_rsa"});
}

TEST_F(KeyFilesTest, TargetThatIsADirectoryFailsToWrite)
{
    mkdir((dir_ + "/id_rsa.pub").c_str(), 0700);
    writeFile(dir_ + "/id_rsa.pub/keep", "k");
    writeFile(dir_ + "/id_rsa", "old private\n");
    int rc = generateIn(dir_ + "/id_rsa", dir_ + "/id_rsa.pub");
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(readFile(dir_ + "/id_rsa.pub/keep"), "k");
    // Only the two names that were there: no temporary file stays behind.
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"id_rsa", "id_rsa.pub"}));
}

TEST_F(KeyFilesTest, SymlinksAreReplacedNotFollowed)
{
    std::string victimPriv = dir_ + "/victim";
    std::string victimPub = dir_ + "/victim.pub";
    writeFile(victimPriv, "precious\n");
    writeFile(victimPub, "precious pub\n");
    ASSERT_EQ(symlink(victimPriv.c_str(), (dir_ + "/id_rsa").c_str()), 0);
    ASSERT_EQ(symlink(victimPub.c_str(), (dir_ + "/id_rsa.pub").c_str()), 0);

    ASSERT_EQ(generateIn(dir_ + "/id_rsa", dir_ + "/id_rsa.pub"), 0);

    struct stat st;
    ASSERT_EQ(lstat((dir_ + "/id_rsa").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(lstat((dir_ + "/id_rsa.pub").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile(victimPriv), "precious\n");
    EXPECT_EQ(readFile(victimPub), "precious pub\n");
    EXPECT_EQ(readFile(dir_ + "/id_rsa.pub").rfind("ssh-rsa AAAA", 0), 0u);
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"id_rsa", "id_rsa.pub", "victim", "victim.pub"}));
}

TEST_F(KeyFilesTest, ExistingPairIsReplacedAndLoosePermissionsTightened)
{
    writeFile(dir_ + "/id_rsa", "old private\n");
    chmod((dir_ + "/id_rsa").c_str(), 0666);
    writeFile(dir_ + "/id_rsa.pub", "old public\n");
    ASSERT_EQ(generateIn(dir_ + "/id_rsa", dir_ + "/id_rsa.pub"), 0);
    EXPECT_NE(readFile(dir_ + "/id_rsa").find("BEGIN RSA PRIVATE KEY"), std::string::npos);
    EXPECT_EQ(modeOf(dir_ + "/id_rsa"), 0600u);
    EXPECT_EQ(readFile(dir_ + "/id_rsa.pub").rfind("ssh-rsa ", 0), 0u);
}

// Without a pass phrase the key is stored unencrypted instead of OpenSSL
// asking for one on the terminal (the test's input is not a terminal: a
// prompt would fail or hang here).
TEST_F(KeyFilesTest, NoPassPhraseWritesAnUnencryptedKey)
{
    ASSERT_EQ(generateIn(dir_ + "/id_rsa", dir_ + "/id_rsa.pub", nullptr), 0);
    std::string pem = readFile(dir_ + "/id_rsa");
    EXPECT_EQ(pem.rfind("-----BEGIN RSA PRIVATE KEY-----\n", 0), 0u);
    EXPECT_EQ(pem.find("ENCRYPTED"), std::string::npos);
    if (!executable("/usr/bin/ssh-keygen"))
        return;
    ToolRun r = run({"/usr/bin/ssh-keygen", "-y", "-P", "", "-f", dir_ + "/id_rsa"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(typeAndKey(r.out), typeAndKey(readFile(dir_ + "/id_rsa.pub")));
}

TEST_F(KeyFilesTest, EmptyPathsCannotBeCreated)
{
    EXPECT_EQ(app_generate_rsa_key(2048, kPass, "", (dir_ + "/p.pub").c_str()), -1);
    EXPECT_EQ(app_generate_dsa_key(1024, kPass, (dir_ + "/p").c_str(), nullptr), -1);
    EXPECT_TRUE(listDir(dir_).empty());
}

TEST(KeyGenSizes, NothingUnder2048IsOffered)
{
    for (int bits : kKeyGenSizes)
        EXPECT_GE(bits, 2048);
    EXPECT_NE(std::find(kKeyGenSizes.begin(), kKeyGenSizes.end(), kKeyGenDefaultBits), kKeyGenSizes.end());
}

} // namespace
