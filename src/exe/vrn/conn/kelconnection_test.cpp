// The shared connection services: dialogs through a fake graphics host,
// the trace, the common settings and the terminal-type names.
#include "kelconnection.h"

#include "keldict.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Only the base services are under test here.
class TestConnection : public KelConnection {
public:
    // The pure virtual members are stubbed so the class can be built: Comout reports every byte as
    // taken and Read reports a closed connection, so no test here reaches a host.
    int MakeConnection() override { return 0; }
    void ChangePtySize(int, int) override {}
    int Comout(const unsigned char*, int len) override { return len; }
    using KelConnection::Comout;
    int Read(unsigned char*, int) override { return -1; }
    void Disconnect() override {}
    using KelConnection::InSecretPrompt;
    using KelConnection::NoteIncoming;
    using KelConnection::TraceOutgoing;
    // Feeds text to NoteIncoming as if the host had sent it, which sets the kept line that
    // InSecretPrompt and TraceOutgoing inspect.
    void hostSays(const std::string& text)
    {
        NoteIncoming(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    }
};

// What the fake host saw, and what it answers.
struct FakeHost {
    // fatal and password start at -1 so that a dialog which never ran can be told apart from one
    // that passed 0.
    int calls = 0;
    pgl_t* pgl = nullptr;
    int fatal = -1;
    int password = -1;
    std::string title;
    std::string message;
    // Reads entryWaiting while the host callback runs, which shows that the flag is raised around
    // the dialog and not only after it.
    bool waitingDuringCall = false;
    int yesno = 0;
    const char* entryReply = nullptr;  // null: the user cancels
    const KelConnection* conn = nullptr;
};

// The callbacks are free functions, so what they see is kept in this one global, and each test
// resets it before use.
FakeHost g_fake;

void record(pgl_t* pgl, const char* title, const char* message)
{
    ++g_fake.calls;
    g_fake.pgl = pgl;
    // ShowError passes no title, and building a std::string from a null pointer is undefined,
    // hence the placeholder.
    g_fake.title = title ? title : "(null)";
    g_fake.message = message;
    g_fake.waitingDuringCall = g_fake.conn && g_fake.conn->entryWaiting;
}

void fakeShowError(pgl_t* pgl, int fatal, const char* message)
{
    record(pgl, nullptr, message);
    g_fake.fatal = fatal;
}

int fakeYesNo(pgl_t* pgl, const char* title, const char* message)
{
    record(pgl, title, message);
    return g_fake.yesno;
}

char* fakeEntry(pgl_t* pgl, const char* title, int password, const char* message)
{
    record(pgl, title, message);
    g_fake.password = password;
    // A copy made with strdup, because Entry releases the returned text with std::free; returning
    // null stands for the user cancelling.
    return g_fake.entryReply ? strdup(g_fake.entryReply) : nullptr;
}

// Only the error, yes/no and entry slots are filled; every other slot stays null, so any other
// host call is left out of these tests.
const PglHost kFakeHost = {
    nullptr, nullptr, nullptr, nullptr, nullptr, fakeShowError, fakeYesNo, fakeEntry, nullptr, nullptr, nullptr,
};

class ConnectionDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset first so that counts and answers never carry over from one test to the next; conn
        // is set so that record can read its entryWaiting.
        g_fake = FakeHost{};
        g_fake.conn = &conn;
        conn.setPGL(&pgl);
        pgl_sethost(&kFakeHost);
    }
    // Removing the host here means later tests that install none really run without one.
    void TearDown() override { pgl_sethost(nullptr); }

    pgl_s pgl{};
    TestConnection conn;
};

TEST_F(ConnectionDialogs, ShowErrorGivesTheFormattedMessageToTheHost)
{
    // The format goes through the fixed buffer: "Cannot reach %s:%d" with "example.org" and 23
    // becomes "Cannot reach example.org:23".
    conn.ShowError(1, "Cannot reach %s:%d", "example.org", 23);
    EXPECT_EQ(g_fake.calls, 1);
    EXPECT_EQ(g_fake.pgl, &pgl);
    EXPECT_EQ(g_fake.fatal, 1);
    EXPECT_EQ(g_fake.message, "Cannot reach example.org:23");
    EXPECT_TRUE(g_fake.waitingDuringCall);
    EXPECT_FALSE(conn.entryWaiting);

    conn.ShowError(0, "soft");
    EXPECT_EQ(g_fake.fatal, 0);
}

TEST_F(ConnectionDialogs, AlertYesNoReturnsTheAnswer)
{
    // fakeYesNo returns an int, and AlertYesNo turns any non-zero value into true, so answer 1
    // must give true and answer 0 false.
    for (int answer : {1, 0}) {
        g_fake.yesno = answer;
        EXPECT_EQ(conn.AlertYesNo("Host key", "Accept key %s?", "ab:cd"), answer == 1);
        EXPECT_EQ(g_fake.title, "Host key");
        EXPECT_EQ(g_fake.message, "Accept key ab:cd?");
        EXPECT_TRUE(g_fake.waitingDuringCall);
        EXPECT_FALSE(conn.entryWaiting);
    }
}

TEST_F(ConnectionDialogs, EntryTellsCancelFromEmptyAnswer)
{
    struct Case {
        const char* reply;
        bool password;
        const char* result;
        bool canceled;
    };
    // A null reply is a cancel, while "" is an empty answer that does not cancel; both return "",
    // and only entryWasCanceled tells them apart.
    const Case cases[] = {
        {nullptr, false, "", true},
        {"", false, "", false},
        {"alice", false, "alice", false},
        {nullptr, true, "", true},
        {"pass word", true, "pass word", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "(cancel)");
        g_fake.entryReply = c.reply;
        // A cancel left over from an earlier dialog must not stick.
        conn.entryWasCanceled = !c.canceled;
        std::string got = conn.Entry("Login", c.password, "Password for %s@%s:", "bob", "host");
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(conn.entryWasCanceled, c.canceled);
        EXPECT_EQ(g_fake.password, c.password ? 1 : 0);
        EXPECT_EQ(g_fake.title, "Login");
        EXPECT_EQ(g_fake.message, "Password for bob@host:");
        EXPECT_TRUE(g_fake.waitingDuringCall);
        EXPECT_FALSE(conn.entryWaiting);
    }
}

TEST_F(ConnectionDialogs, LongTextsAreCutAt1023Bytes)
{
    // Cycling through the letters makes every offset differ from its neighbours, so a cut at any
    // length other than 1023 fails the comparison.
    std::string longText(3000, 'x');
    for (size_t i = 0; i < longText.size(); ++i)
        longText[i] = static_cast<char>('a' + i % 26);
    // kDialogText is 1024 and vsnprintf keeps one byte for the terminator, leaving 1023 bytes of
    // text.
    const std::string cut = longText.substr(0, 1023);

    conn.ShowError(0, "%s", longText.c_str());
    EXPECT_EQ(g_fake.message, cut);
    conn.AlertYesNo("t", "%s", longText.c_str());
    EXPECT_EQ(g_fake.message, cut);
    g_fake.entryReply = "ok";
    EXPECT_EQ(conn.Entry("t", false, "%s", longText.c_str()), "ok");
    EXPECT_EQ(g_fake.message, cut);
}

TEST(ConnectionNoHost, DialogsNeverWaitForAPerson)
{
    // With no host installed, the test expects the yes/no dialog to answer no and the entry to
    // report a cancel, so no call blocks.
    pgl_sethost(nullptr);
    TestConnection conn;
    EXPECT_FALSE(conn.AlertYesNo("t", "continue?"));
    conn.entryWasCanceled = false;
    EXPECT_EQ(conn.Entry("t", true, "secret?"), "");
    EXPECT_TRUE(conn.entryWasCanceled);
    EXPECT_FALSE(conn.entryWaiting);
}

// The trace goes to a private file for the duration of one test.
class ConnectionTrace : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp gives a fresh private directory; TearDown removes the file and then the
        // directory.
        char templ[] = "/tmp/kelconn-trace-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        file = dir + "/trace.log";
        TE_Trace_SetOutputFile(file.c_str());
        // The previous route and mask are saved here and restored in TearDown, so tests that run
        // later trace as before.
        oldRoute = TE_Trace_SetRoute(TRACE_ROUTE_FILE);
        oldMask = TE_Trace_SetMask(TRACE_CONNECTION);
    }
    void TearDown() override
    {
        TE_Trace_SetRoute(oldRoute);
        TE_Trace_SetMask(oldMask);
        TE_Trace_SetOutputFile(nullptr);
        unlink(file.c_str());
        rmdir(dir.c_str());
    }
    std::string contents() const
    {
        std::ifstream in(file);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::string dir, file;
    unsigned oldRoute = 0, oldMask = 0;
};

TEST_F(ConnectionTrace, ErrorsAndLogGoToTheConnectionMask)
{
    TestConnection conn;
    g_fake = FakeHost{};
    pgl_sethost(&kFakeHost);
    conn.ShowError(1, "lost %d", 5);
    conn.ShowError(0, "minor");
    conn.Log("state %s\n", "up");
    pgl_sethost(nullptr);
    // ShowError traces "%s ERROR: %s\n" with an empty prefix when the error is not fatal, hence
    // the leading space in " ERROR: minor".
    EXPECT_EQ(contents(), "FATAL ERROR: lost 5\n ERROR: minor\nstate up\n");

    // Log traces only under the connection mask, so once the mask holds just the SSH bit its line
    // is dropped.
    TE_Trace_SetMask(TRACE_SSH);
    conn.Log("hidden\n");
    EXPECT_EQ(contents().find("hidden"), std::string::npos);
}

TEST_F(ConnectionTrace, TypedBytesAtAPasswordPromptAreNotShown)
{
    TestConnection conn;
    // The same mask is set here and passed to TraceOutgoing, so the bytes pass the mask check and
    // only the prompt check decides what is written.
    TE_Trace_SetMask(2);
    // The CR LF clears the kept line, leaving "user@host's Password: ", which contains "password"
    // after trimming.
    conn.hostSays("Last login: today\r\nuser@host's Password: ");
    conn.TraceOutgoing(2, "Comout", reinterpret_cast<const unsigned char*>("hunter2\r"), 8);
    // The new line break clears the password prompt, so "ls\r" is traced in full as hex.
    conn.hostSays("\r\n$ ");
    conn.TraceOutgoing(2, "Comout", reinterpret_cast<const unsigned char*>("ls\r"), 3);
    std::string t = contents();
    EXPECT_EQ(t.find("hunter2"), std::string::npos);
    EXPECT_NE(t.find("8 bytes at a password prompt"), std::string::npos);
    EXPECT_NE(t.find("6c 73"), std::string::npos);  // "ls" after the prompt is gone
}

TEST(ConnectionPrompt, SecretPromptsAreRecognised)
{
    // In the escape-sequence case only ESC is dropped: the kept line "[1mPassword:[0m" still
    // contains "password". In "password changed\r\n$ " the CR clears the line, leaving only "$ ".
    const struct {
        const char* line;
        bool secret;
    } cases[] = {
        {"Password: ", true},
        {"[sudo] password for bob: ", true},
        {"Enter passphrase for key '/home/u/.ssh/id_rsa': ", true},
        {"Enter PIN:", true},
        {"Passcode?", true},
        {"\x1b[1mPassword:\x1b[0m ", true},
        {"login: ", false},
        {"$ ", false},
        {"password changed\r\n$ ", false},
        {"", false},
    };
    for (const auto& c : cases) {
        TestConnection conn;
        conn.hostSays(c.line);
        EXPECT_EQ(conn.InSecretPrompt(), c.secret) << c.line;
    }
    // A line longer than the kept tail still ends in the prompt.
    TestConnection conn;
    // The kept tail never grows past 64 bytes; its last 64 bytes still include " Password:", so
    // the check succeeds.
    conn.hostSays(std::string(500, 'x') + " Password:");
    EXPECT_TRUE(conn.InSecretPrompt());
}

TEST(TerminalName, EveryEmulateIndex)
{
    const char* const names[] = {
        "adm1",  "ansi",  "at386", "ibm3101", "pcterm",  "ansi",       "dumb", "tv912", "tv925",
        "tv950", "vt100", "linux", "vt220",   "vt220-7", "vt320",      "vt320-7", "vt420", "wy50",
        "wy60",  "wy60-25", "ibm3151", "ibm3151-25", "", "", "xterm-color",
    };
    // The table has 25 entries; indexes 22 and 23 are null and map to "".
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(KelTerminalName(i), names[i]) << "emulate " << i;
    // Indexes below zero or at or past the table's end return "" instead of reading outside the
    // table.
    for (int i : {-1, 25, 26, 1000})
        EXPECT_EQ(KelTerminalName(i), "") << "emulate " << i;
}

TEST(TerminalName, OverrideWinsOverTheEmulation)
{
    TestConnection conn;
    // _emulation starts at 1, whose table name "ANSI" comes back lower-cased.
    EXPECT_EQ(conn.GetEmName(), "ansi");  // emulate 1 until settings are read
    conn._emulation = 13;
    EXPECT_EQ(conn.GetEmName(), "vt220-7");
    conn._teltermtype = "xterm";
    EXPECT_EQ(conn.GetEmName(), "xterm");
    conn._teltermtype = "XTerm-256";
    EXPECT_EQ(conn.GetEmName(), "XTerm-256");  // unchanged, not lower-cased
    conn._teltermtype.clear();
    // An empty override falls back to the table, and index 22 has no terminal name.
    conn._emulation = 22;
    EXPECT_EQ(conn.GetEmName(), "");
}

TEST(ConnectionSettings, UseDictionaryReadsTheCommonKeys)
{
    KelDict dict;
    ASSERT_EQ(dict.setStringForKey("user", "carol"), 1);
    ASSERT_EQ(dict.setStringForKey("node", "mainframe.example"), 1);
    ASSERT_EQ(dict.setIntForKey("port", 2323), 1);
    ASSERT_EQ(dict.setIntForKey("lines", 43), 1);
    ASSERT_EQ(dict.setIntForKey("col", 132), 1);
    ASSERT_EQ(dict.setIntForKey("emulate", 10), 1);
    ASSERT_EQ(dict.setStringForKey("teltermtype", "vt102"), 1);

    TestConnection conn;
    conn.UseDictionary(&dict);
    EXPECT_EQ(conn._username, "carol");
    EXPECT_EQ(conn._hostname, "mainframe.example");
    EXPECT_EQ(conn._port, 2323);
    EXPECT_EQ(conn._rows, 43);
    EXPECT_EQ(conn._cols, 132);
    EXPECT_EQ(conn._emulation, 10);
    EXPECT_EQ(conn._teltermtype, "vt102");
    EXPECT_EQ(conn.GetEmName(), "vt102");

    // Missing keys read as 0 and "".
    KelDict empty;
    conn.UseDictionary(&empty);
    EXPECT_EQ(conn._username, "");
    EXPECT_EQ(conn._hostname, "");
    EXPECT_EQ(conn._port, 0);
    EXPECT_EQ(conn._rows, 0);
    EXPECT_EQ(conn._cols, 0);
    EXPECT_EQ(conn._emulation, 0);
    // Emulation 0 with no override gives the table's first name.
    EXPECT_EQ(conn.GetEmName(), "adm1");
}

TEST(ConnectionSettings, OneByteComoutGoesThroughTheBufferForm)
{
    // Overriding the buffer form of Comout hides the one-byte form, so the using declaration
    // brings it back; its call Comout(&c, 1) is virtual and reaches Recorder.
    struct Recorder : TestConnection {
        std::string sent;
        int Comout(const unsigned char* buf, int len) override
        {
            sent.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(len));
            return len;
        }
        using KelConnection::Comout;
    } conn;
    EXPECT_EQ(conn.Comout(static_cast<unsigned char>(0x1b)), 1);
    EXPECT_EQ(conn.sent, "\x1b");
}

} // namespace
