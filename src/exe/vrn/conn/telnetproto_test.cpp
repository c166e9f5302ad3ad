/*
 * Tests the Telnet protocol core headless with GoogleTest. Most rows in kCases go through feed(),
 * which calls receive() once per chunk and drains takeReplies() after each call. Every row must
 * give the same data, replies and end-of-record flag whether the bytes arrive whole or in 1-, 2-
 * or 3-byte chunks. records() drives receiveRecord() the way the connection reads, one record at a
 * time. The named tests check NAWS updates, TN3270E and terminal-type subnegotiation, START_TLS,
 * the reply bound, reset() and escapeOutgoing().
 */
#include "telnetproto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Short names with the same values as the header's TN_ constants, so the byte tables read like
// wire traces.
enum : unsigned char {
    IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, NOP = 241, SE = 240, EOR = 239,
};

// Joins byte vectors in the order given; used to splice a terminal name between command bytes in
// expected replies.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The string's characters as bytes, without a terminating NUL.
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// What feed() collects over all of its calls; eor is true if any single call reported an IAC EOR.
struct Result {
    Bytes data;
    Bytes replies;
    bool eor = false;
};

// Feeds `in` in chunks of `chunk` bytes (0: all at once), collecting data,
// replies and whether any call saw an end of record.
Result feed(KelTelnetProtocol& tp, const Bytes& in, size_t chunk)
{
    Result r;
    // Chunk 0 means one call with the whole input; the empty-input case keeps step nonzero, and
    // the loop body does not run then anyway.
    size_t step = chunk ? chunk : (in.empty() ? 1 : in.size());
    for (size_t pos = 0; pos < in.size(); pos += step) {
        size_t n = std::min(step, in.size() - pos);
        // Filled with 0xAA so untouched bytes stand out; one byte longer than the chunk.
        Bytes out(n + 1, 0xAA);
        bool eor = false;
        int got = tp.receive(in.data() + pos, static_cast<int>(n), out.data(), &eor);
        EXPECT_GE(got, 0);
        EXPECT_LE(static_cast<size_t>(got), n + 1);
        r.data.insert(r.data.end(), out.begin(), out.begin() + got);
        r.eor = r.eor || eor;
        // Replies are drained after every call, so their order across chunks is kept and the queue
        // never nears kMaxReplies.
        std::string rep = tp.takeReplies();
        r.replies.insert(r.replies.end(), rep.begin(), rep.end());
    }
    return r;
}

// One table row; useSSL defaults to false, so only the START_TLS rows name it.
struct Case {
    const char* name;
    Bytes in;
    Bytes data;
    Bytes replies;
    bool eor;
    bool useSSL = false;
};

// Rows use option numbers 0 BINARY, 1 ECHO, 3 SGA, 24 TTYPE, 25 EOR, 31 NAWS, 40 TN3270E and 46
// START_TLS, plus unknown ones. For "WILL ECHO twice answered once", the first WILL turns
// remote[1] on and queues DO 1; the second finds it already on, so nothing is queued. NAWS sends
// each dimension as two bytes, high byte first, so the default 80x24 becomes 0 80 0 24. Numbers
// above TELNET_MAX_OPTION (46), such as 99 and 200, are never recorded, so a WONT or DONT for them
// goes unanswered.
const Case kCases[] = {
    {"plain data", text("hello"), text("hello"), {}, false},
    {"IAC IAC is one data 0xFF", {'a', IAC, IAC, 'b'}, {'a', 0xFF, 'b'}, {}, false},
    {"IAC NOP disappears", {'a', IAC, NOP, 'b'}, text("ab"), {}, false},
    {"IAC EOR is reported apart", {'x', IAC, EOR, 'y'}, text("xy"), {}, true},
    {"WILL ECHO accepted", {IAC, WILL, 1}, {}, {IAC, DO, 1}, false},
    {"WILL ECHO twice answered once", {IAC, WILL, 1, IAC, WILL, 1}, {}, {IAC, DO, 1}, false},
    {"WILL unknown refused", {IAC, WILL, 32}, {}, {IAC, DONT, 32}, false},
    {"WONT of an option never on unanswered", {IAC, WONT, 1}, {}, {}, false},
    {"WONT after WILL answered once", {IAC, WILL, 3, IAC, WONT, 3, IAC, WONT, 3},
     {}, {IAC, DO, 3, IAC, DONT, 3}, false},
    {"WONT above the table unanswered", {IAC, WONT, 200}, {}, {}, false},
    {"DO BINARY twice answered once", {IAC, DO, 0, IAC, DO, 0}, {}, {IAC, WILL, 0}, false},
    {"DO NAWS answered with the size", {IAC, DO, 31, IAC, DO, 31}, {},
     {IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE}, false},
    {"WILL NAWS refused", {IAC, WILL, 31}, {}, {IAC, DONT, 31}, false},
    {"DO ECHO refused", {IAC, DO, 1}, {}, {IAC, WONT, 1}, false},
    {"DO AUTHENTICATION refused", {IAC, DO, 37}, {}, {IAC, WONT, 37}, false},
    {"DO ENCRYPT refused", {IAC, DO, 38}, {}, {IAC, WONT, 38}, false},
    {"WILL AUTHENTICATION refused", {IAC, WILL, 37}, {}, {IAC, DONT, 37}, false},
    {"WILL ENCRYPT refused", {IAC, WILL, 38}, {}, {IAC, DONT, 38}, false},
    {"DONT of an option never on unanswered", {IAC, DONT, 24}, {}, {}, false},
    {"DONT after DO answered once", {IAC, DO, 24, IAC, DONT, 24, IAC, DONT, 24},
     {}, {IAC, WILL, 24, IAC, WONT, 24}, false},
    {"DONT above the table unanswered", {IAC, DONT, 99}, {}, {}, false},
    {"DO START_TLS refused without TLS", {IAC, DO, 46}, {}, {IAC, WONT, 46}, false},
    {"DO START_TLS with TLS sends FOLLOWS", {IAC, DO, 46}, {},
     {IAC, WILL, 46, IAC, SB, 46, 1, IAC, SE}, false, true},
    {"DO TN3270E with TLS offers START_TLS first", {IAC, DO, 40}, {},
     {IAC, WILL, 46, IAC, WILL, 40}, false, true},
    {"DO TN3270E accepted", {IAC, DO, 40}, {}, {IAC, WILL, 40}, false},
    {"TTYPE SEND answered with IS name", cat({{IAC, DO, 24, IAC, SB, 24, 1, IAC, SE}}), {},
     cat({{IAC, WILL, 24, IAC, SB, 24, 0}, text("vt100"), {IAC, SE}}), false},
    {"TTYPE SEND not agreed is ignored", {IAC, SB, 24, 1, IAC, SE}, {}, {}, false},
    {"TTYPE IS from the host is ignored", {IAC, DO, 24, IAC, SB, 24, 0, 'x', IAC, SE}, {},
     {IAC, WILL, 24}, false},
    {"IAC IAC inside SB stays in the SB", cat({{IAC, DO, 24, IAC, SB, 24, 1, IAC, IAC, 'z', IAC, SE}, text("ok")}),
     text("ok"), cat({{IAC, WILL, 24, IAC, SB, 24, 0}, text("vt100"), {IAC, SE}}), false},
    {"stray command inside SB skipped", cat({{IAC, DO, 24, IAC, SB, 24, 1, IAC, NOP, IAC, SE}, text("ok")}),
     text("ok"), cat({{IAC, WILL, 24, IAC, SB, 24, 0}, text("vt100"), {IAC, SE}}), false},
    {"data around negotiation", cat({text("ab"), {IAC, WILL, 25}, text("cd"), {IAC, EOR}}),
     text("abcd"), {IAC, DO, 25}, true},
};

// The test parameter is an index into kCases.
class TelnetCases : public ::testing::TestWithParam<size_t> {};

TEST_P(TelnetCases, WholeAndByteByByteAgree)
{
    const Case& c = kCases[GetParam()];
    // Chunk 0 is one call; sizes 1 to 3 put an IAC, a command or an option byte at a call boundary
    // in some run.
    for (size_t chunk : {size_t(0), size_t(1), size_t(2), size_t(3)}) {
        SCOPED_TRACE(std::string(c.name) + " chunk " + std::to_string(chunk));
        // A fresh object per chunking, since an option left on by the previous run would suppress
        // the expected answers.
        KelTelnetProtocol tp;
        tp.setTerminalName("vt100");
        tp.setUseSSL(c.useSSL);
        Result r = feed(tp, c.in, chunk);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.replies, c.replies);
        EXPECT_EQ(r.eor, c.eor);
        // Every row ends between commands, so the receive state must be back to data.
        EXPECT_EQ(tp.state().tnstate, 0);
    }
}

// One test instance per row of kCases.
INSTANTIATE_TEST_SUITE_P(Table, TelnetCases, ::testing::Range(size_t(0), std::size(kCases)));

TEST(TelnetProtocol, SplitEorIsFoundInTheSecondCall)
{
    KelTelnetProtocol tp;
    unsigned char out[8];
    // Starts true to show that receive() writes false when no record ended.
    bool eor = true;
    const unsigned char a[] = {'r', 'e', 'c', IAC};
    // Three data bytes come out; the trailing IAC is held as state 1 instead of being emitted.
    EXPECT_EQ(tp.receive(a, 4, out, &eor), 3);
    EXPECT_FALSE(eor);
    EXPECT_EQ(tp.state().tnstate, 1);
    const unsigned char b[] = {EOR, 'n'};
    // The held IAC and this EOR complete the record end; only 'n' is data, written at out[0].
    EXPECT_EQ(tp.receive(b, 2, out, &eor), 1);
    EXPECT_TRUE(eor);
    EXPECT_EQ(out[0], 'n');
    EXPECT_TRUE(tp.haveEOR());
}

// The session reads one record at a time: receiveRecord stops after each
// IAC EOR, wherever the network cut the bytes.
std::vector<Bytes> records(const Bytes& in, size_t chunk)
{
    // A new protocol object per call, so each chunk size starts from a fresh connection.
    KelTelnetProtocol tp;
    // Starts with one empty record; each haveEOR() opens the next, so the last entry holds
    // whatever followed the final IAC EOR.
    std::vector<Bytes> out(1);
    for (size_t pos = 0; pos < in.size(); pos += chunk) {
        Bytes part(in.begin() + pos, in.begin() + std::min(in.size(), pos + chunk));
        int at = 0;
        while (at < static_cast<int>(part.size())) {
            unsigned char buf[64];
            int used = 0;
            int n = tp.receiveRecord(part.data() + at, static_cast<int>(part.size()) - at, buf, &used);
            // Each call must use at least one byte, or this loop would never advance.
            EXPECT_GT(used, 0);
            EXPECT_LE(n, used);
            at += used;
            out.back().insert(out.back().end(), buf, buf + n);
            if (tp.haveEOR()) {
                tp.setEOR(false);
                out.emplace_back();
            }
        }
    }
    return out;
}

TEST(TelnetProtocol, RecordsEndOnlyAtIacEor)
{
    // Data bytes FF EF (sent as IAC IAC EF) end nothing; IAC EOR does.
    Bytes in = {1, IAC, IAC, EOR, 2, IAC, EOR, 3, IAC, EOR, 4};
    // IAC IAC EOR yields data 0xFF then the data byte 239, so the first record holds four bytes
    // and ends only at the real IAC EOR after 2.
    std::vector<Bytes> want = {{1, 0xFF, EOR, 2}, {3}, {4}};
    for (size_t chunk : {size_t(1), size_t(2), size_t(3), in.size()}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(records(in, chunk), want);
    }
}

TEST(TelnetProtocol, StartTlsFollowsStopsTheClearText)
{
    KelTelnetProtocol tp;
    tp.setUseSSL(true);
    // Nine protocol bytes (IAC DO 46 is three, IAC SB 46 1 IAC SE is six), then three bytes that
    // must stay unread.
    Bytes in = {IAC, DO, 46, IAC, SB, 46, 1, IAC, SE, 0x16, 3, 1};
    unsigned char out[16];
    int used = 0;
    EXPECT_EQ(tp.receiveRecord(in.data(), static_cast<int>(in.size()), out, &used), 0);
    EXPECT_EQ(used, 9);  // the handshake bytes after FOLLOWS are left alone
    EXPECT_TRUE(tp.takeStartTLS());
}

TEST(TelnetProtocol, WindowSizeFollowsChangesOnceAgreed)
{
    KelTelnetProtocol tp;
    tp.setWindowSize(132, 43);  // not asked for yet: nothing sent
    EXPECT_EQ(tp.pendingReplies(), 0u);
    // The size set before DO NAWS is sent right after WILL, as 0 132 0 43.
    EXPECT_EQ(feed(tp, {IAC, DO, 31}, 0).replies, (Bytes{IAC, WILL, 31, IAC, SB, 31, 0, 132, 0, 43, IAC, SE}));
    // Setting the same size again queues nothing.
    tp.setWindowSize(132, 43);
    EXPECT_EQ(tp.pendingReplies(), 0u);
    // 255 is 0 then 255, doubled to IAC IAC; 300 is 1*256+44, sent as 1 44.
    tp.setWindowSize(255, 300);  // a size byte 0xFF is doubled
    std::string r = tp.takeReplies();
    EXPECT_EQ(Bytes(r.begin(), r.end()), (Bytes{IAC, SB, 31, 0, IAC, IAC, 1, 44, IAC, SE}));
}

struct Tn3270eCase {
    const char* name;
    Bytes sub;      // the host's subnegotiation parameters after TN3270E
    Bytes replies;  // what the client answers
};

TEST(TelnetProtocol, Tn3270eSubnegotiation)
{
    // Each row's parameters are wrapped in IAC SB 40 ... IAC SE after DO 40 has been agreed; the
    // device-type answer carries the terminal name, then byte 1 and the LU name.
    const Tn3270eCase cases[] = {
        {"SEND DEVICE-TYPE", {8, 2}, cat({{IAC, SB, 40, 2, 7}, text("IBM-3278-2-E"), {1}, text("LU1"), {IAC, SE}})},
        {"DEVICE-TYPE IS", cat({{2, 4}, text("IBM-3278-2-E"), {1}, text("LU1")}), {IAC, SB, 40, 3, 7, IAC, SE}},
        {"FUNCTIONS REQUEST for functions: none proposed", {3, 7, 0, 2, 4}, {IAC, SB, 40, 3, 7, IAC, SE}},
        {"FUNCTIONS REQUEST with none", {3, 7}, {IAC, SB, 40, 3, 4, IAC, SE}},
        {"FUNCTIONS IS taken as it is", {3, 4}, {}},
        {"SEND DEVICE-TYPE with extra bytes ignored", {8, 2, 9}, {}},
        {"REJECT ignored", {2, 6, 0}, {}},
        {"empty ignored", {}, {}},
    };
    for (const Tn3270eCase& c : cases) {
        SCOPED_TRACE(c.name);
        KelTelnetProtocol tp;
        tp.setTN3270Mode(true);
        tp.setTerminalName("IBM-3278-2-E");
        tp.setLUName("LU1");
        feed(tp, {IAC, DO, 40}, 0);
        // One byte per call, so each subnegotiation spans many receive() calls.
        EXPECT_EQ(feed(tp, cat({{IAC, SB, 40}, c.sub, {IAC, SE}}), 1).replies, c.replies);
    }
    // Without an LU name the device type goes alone; not agreed, nothing.
    KelTelnetProtocol tp;
    tp.setTerminalName("IBM-3279-2-E");
    feed(tp, {IAC, DO, 40}, 0);
    EXPECT_EQ(feed(tp, {IAC, SB, 40, 8, 2, IAC, SE}, 0).replies,
              cat({{IAC, SB, 40, 2, 7}, text("IBM-3279-2-E"), {IAC, SE}}));
    // Without a DO 40 first, a TN3270E subnegotiation gets no answer at all.
    KelTelnetProtocol refused;
    EXPECT_TRUE(feed(refused, {IAC, SB, 40, 8, 2, IAC, SE}, 0).replies.empty());
}

TEST(TelnetProtocol, ModesFollowNegotiation)
{
    KelTelnetProtocol tp;
    // WILL BINARY sets remote[0], DO EOR sets local[25], and ECHO is turned on by WILL and then
    // off again by WONT.
    Result r = feed(tp, {IAC, WILL, 0, IAC, DO, 25, IAC, WILL, 1, IAC, WONT, 1}, 0);
    EXPECT_TRUE(tp.binaryMode());
    EXPECT_TRUE(tp.eorMode());
    EXPECT_TRUE(tp.dupMode());
    EXPECT_EQ(tp.state().remote[0], 1);
    EXPECT_EQ(tp.state().local[25], 1);
    EXPECT_EQ(tp.state().remote[1], 0);
    // DONT turns off the client-side options again and clears both modes.
    feed(tp, {IAC, DONT, 0, IAC, DONT, 25}, 0);
    EXPECT_FALSE(tp.binaryMode());
    EXPECT_FALSE(tp.eorMode());
    EXPECT_EQ(tp.state().local[25], 0);
}

TEST(TelnetProtocol, LongSubnegotiationIsCutSafely)
{
    KelTelnetProtocol tp;
    tp.setTerminalName("vt220");
    Bytes in = {IAC, DO, 24, IAC, SB, 24, 1};
    // 5000 parameter bytes far exceed kSubparamsSize (128); the leading SEND byte is among those
    // kept, so the answer still goes out.
    in.insert(in.end(), 5000, 'q');
    in.insert(in.end(), {IAC, SE, 'd'});
    Result r = feed(tp, in, 7);
    EXPECT_EQ(r.data, text("d"));
    EXPECT_EQ(r.replies, cat({{IAC, WILL, 24, IAC, SB, 24, 0}, text("vt220"), {IAC, SE}}));
    // The count stays at the cut, 128, after SE.
    EXPECT_EQ(tp.subCount(), KelTelnetProtocol::kSubparamsSize);
}

TEST(TelnetProtocol, DoubledIacInSubnegotiationIsOneParameter)
{
    KelTelnetProtocol tp;
    feed(tp, {IAC, SB, 24, 1, IAC, IAC, 'z', IAC, SE}, 1);
    // The doubled IAC is kept as one 0xFF parameter.
    EXPECT_EQ(tp.subCount(), 3);  // 1, 0xFF, 'z'
    // A new SB restarts the count, so this gives 2 and not 5.
    feed(tp, {IAC, SB, 24, 1, IAC, NOP, 'z', IAC, SE}, 0);
    EXPECT_EQ(tp.subCount(), 2);  // the stray NOP is no parameter
}

TEST(TelnetProtocol, TerminalTypeCarriesLuNameIn3270Mode)
{
    KelTelnetProtocol tp;
    tp.setTerminalName("IBM-3278-2-E");
    tp.setLUName("LU1");
    tp.setTN3270Mode(true);
    Result r = feed(tp, {IAC, DO, 24, IAC, SB, 24, 1, IAC, SE}, 0);
    // In 3270 mode the LU name follows the terminal type after an at sign.
    EXPECT_EQ(r.replies, cat({{IAC, WILL, 24, IAC, SB, 24, 0}, text("IBM-3278-2-E@LU1"), {IAC, SE}}));
    // Outside 3270 mode the LU name is not sent.
    KelTelnetProtocol vt;
    vt.setTerminalName("vt100");
    vt.setLUName("LU1");
    r = feed(vt, {IAC, DO, 24, IAC, SB, 24, 1, IAC, SE}, 0);
    EXPECT_EQ(r.replies, cat({{IAC, WILL, 24, IAC, SB, 24, 0}, text("vt100"), {IAC, SE}}));
}

TEST(TelnetProtocol, StartTlsFollowsOnlyWhenAgreed)
{
    KelTelnetProtocol off;
    feed(off, {IAC, DO, 46, IAC, SB, 46, 1, IAC, SE}, 0);
    // Without setUseSSL the request is refused, so no TLS start is flagged.
    EXPECT_FALSE(off.takeStartTLS());
    KelTelnetProtocol on;
    on.setUseSSL(true);
    feed(on, {IAC, DO, 46, IAC, SB, 46, 1, IAC, SE}, 0);
    EXPECT_TRUE(on.takeStartTLS());
    // takeStartTLS() clears the flag, so a second read is false.
    EXPECT_FALSE(on.takeStartTLS());
}

TEST(TelnetProtocol, ReplyQueueIsBounded)
{
    KelTelnetProtocol tp;
    // 10000 copies of IAC DO NAWS, 30000 bytes in one call.
    Bytes in;
    for (int i = 0; i < 10000; i++)
        in.insert(in.end(), {IAC, DO, 31});
    std::vector<unsigned char> out(in.size());
    // Passes nullptr for eorSeen, which receive() allows.
    tp.receive(in.data(), static_cast<int>(in.size()), out.data(), nullptr);
    EXPECT_LE(tp.pendingReplies(), KelTelnetProtocol::kMaxReplies);
    EXPECT_GT(tp.pendingReplies(), 0u);
}

TEST(TelnetProtocol, ResetForgetsNegotiation)
{
    KelTelnetProtocol tp;
    // Leaves a subnegotiation open and BINARY on; reset() must clear both.
    feed(tp, {IAC, DO, 0, IAC, SB, 24}, 0);
    tp.reset();
    EXPECT_EQ(tp.state().local[0], 0);
    EXPECT_EQ(tp.state().tnstate, 0);
    // After reset() the option counts as off again, so DO 0 is answered anew.
    EXPECT_EQ(feed(tp, {IAC, DO, 0}, 0).replies, (Bytes{IAC, WILL, 0}));
}

struct EscapeCase {
    Bytes in;
    Bytes out;
};

TEST(TelnetProtocol, EscapeOutgoingDoublesIac)
{
    // Only 0xFF is doubled; 0xFE and 0xEF pass unchanged, and an empty input gives an empty
    // string.
    const EscapeCase cases[] = {
        {{}, {}},
        {text("abc"), text("abc")},
        {{IAC}, {IAC, IAC}},
        {{'a', IAC, IAC, 'b'}, {'a', IAC, IAC, IAC, IAC, 'b'}},
        {{0, 0xFE, 0xEF}, {0, 0xFE, 0xEF}},
    };
    for (const EscapeCase& c : cases) {
        std::string s = KelTelnetProtocol::escapeOutgoing(c.in.data(), static_cast<int>(c.in.size()));
        EXPECT_EQ(Bytes(s.begin(), s.end()), c.out);
    }
    // A null buffer yields an empty string even with a nonzero length.
    EXPECT_EQ(KelTelnetProtocol::escapeOutgoing(nullptr, 5), "");
}

}  // namespace
