// The pseudo-terminal host the real-program tests stand on: output reaches
// the screen, typed keys reach the program, a hung program is killed.

#include "ptyhost.h"

#include <gtest/gtest.h>

namespace {

TeSession* OpenTty()
{
    TesConfig c;
    tes_defaults(&c);
    std::string err;
    TeSession* s = tes_open(c, &err);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // callers go on to check the host.
    EXPECT_NE(s, nullptr) << err;
    return s;
}

TEST(PtyHost, OutputReachesTheScreenAndKeysReachTheProgram)
{
    TeSession* s = OpenTty();
    PtyHostOptions o;
    // The program prints a line from its environment, reads a line from the terminal, and exits 0,
    // so each direction is checked in turn.
    o.argv = {"sh", "-c", "printf 'ready %s\\n' \"$KESTREL_MARK\"; read x; printf 'got:%s\\n' \"$x\""};
    o.env = {"KESTREL_MARK=m1"};
    std::string err;
    PtyHost* h = pty_start(o, s, &err);
    ASSERT_NE(h, nullptr) << err;
    EXPECT_TRUE(pty_wait_for(h, "ready m1", 5000));
    // \r is what Enter sends; the terminal's line discipline turns it into the newline that read
    // needs.
    pty_send(h, "abc\r");
    EXPECT_TRUE(pty_wait_for(h, "got:abc", 5000));
    EXPECT_EQ(pty_finish(h, 5000), 0);
    tes_close(s);
}

TEST(PtyHost, HungProgramIsKilledAndWaitsTimeOut)
{
    PtyHostOptions o;
    o.argv = {"sleep", "30"};
    std::string err;
    // No session: pty_wait_for searches the raw output, which never contains the text.
    PtyHost* h = pty_start(o, nullptr, &err);
    ASSERT_NE(h, nullptr) << err;
    EXPECT_FALSE(pty_wait_for(h, "never", 200));
    EXPECT_EQ(pty_finish(h, 200), -1);
}

TEST(PtyHost, MissingProgramEndsWith127)
{
    PtyHostOptions o;
    // pty_start still succeeds, because exec fails only in the child after the fork.
    o.argv = {"kestrel-no-such-program"};
    std::string err;
    PtyHost* h = pty_start(o, nullptr, &err);
    ASSERT_NE(h, nullptr) << err;
    EXPECT_EQ(pty_finish(h, 5000), 127);
}

}  // namespace
