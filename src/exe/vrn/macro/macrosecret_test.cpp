/*
 * Tests the desktop secret hooks where no store can be reached, and that the reachability check
 * notices a store once one appears. expectNoStore calls the four functions directly, then records
 * a macro through a session whose secret hooks are the desktop ones and checks that the typed
 * password is neither written nor stored. It runs with no bus announced, with an address whose
 * socket is gone, and on a private dbus-daemon with no Secret Service. With libsecret, a second
 * connection then claims the service's name on that same bus.
 */
#include "macrosecret.h"

#include "macro_testutil.h"
#include "settings_testutil.h"

#include <csignal>
#ifdef KESTREL_HAVE_LIBSECRET
#include <gio/gio.h>
#endif
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {


// With the desktop's store and no store to reach: nothing is found or kept,
// and a recorded password is reported as not stored.
void expectNoStore()
{
    // value starts non-empty to show that a failed lookup clears it.
    MacroSecretId id{MACRO_SECRET_PASSWORD, "mvs.example.com", "alice"};
    std::string value = "left over";
    EXPECT_FALSE(macro_desktop_secrets_available());
    EXPECT_FALSE(macro_desktop_secret_lookup(nullptr, id, &value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(macro_desktop_secret_store(nullptr, id, "pw"));
    EXPECT_FALSE(macro_desktop_secret_delete(nullptr, id));

    MacroTempDir config;
    FakeMacroSession fake;
    MacroSession m;
    m.hooks = fake.hooks();
    // The fake's hooks are kept and only the three secret hooks are replaced.
    macro_use_desktop_secrets(&m.hooks);
    m.configDirectory = config.path();
    std::string file = app_macro_begin_recording(&m, "t", "mvs.example.com", "");
    ASSERT_FALSE(file.empty());
    // 'p' and 'w' are added with true and the CR (13) with false; the two flagged keys must not
    // reach the file.
    app_macro_add_key(&m, 'p', true);
    app_macro_add_key(&m, 'w', true);
    app_macro_add_key(&m, 13, false);
    app_macro_stop_recording(&m);
    // The first status report must say the password was not stored, since no store took it.
    EXPECT_EQ(macroReadFile(file).find("pw"), std::string::npos);
    ASSERT_FALSE(fake.statuses.empty());
    EXPECT_EQ(fake.statuses[0].rfind("Macro: password not stored", 0), 0u);
}

TEST(DesktopSecrets, NoSessionBus)
{
    // An empty runtime directory with no bus variable: there is no "bus" socket in it, so no
    // address is found.
    MacroTempDir runtime;
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path());
    expectNoStore();
}

TEST(DesktopSecrets, SessionBusThatIsGone)
{
    MacroTempDir runtime;
    // An address is given, but its socket does not exist, so the connection fails.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime.path() + "/no-such-bus");
    expectNoStore();
}

// A bus daemon of the test's own, whose only service is the bus itself.
class PrivateBus {
public:
    // Writes a session bus configuration that listens on a socket in the test's directory and
    // allows everything. It then starts dbus-daemon and reads the address it prints.
    PrivateBus()
    {
        std::string config = dir_.path() + "/session.conf";
        macroWriteFile(config,
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:path=" + dir_.path() + "/bus</listen>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\"/>\n"
                       "    <allow receive_sender=\"*\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n");
        // On a failed pipe, pid_ stays -1 and address_ stays empty; the tests assert a non-empty
        // address before using the bus.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 3);  // the address is printed there once the bus listens
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0)
                ::dup2(null, 2);  // its notes on resource limits are not the test's
            std::string arg = "--config-file=" + config;
            ::execl("/usr/bin/dbus-daemon", "dbus-daemon", arg.c_str(), "--nofork", "--nopidfile",
                    "--print-address=3", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char buf[512];
        // The read blocks until the daemon prints its address, or returns 0 when the child exits
        // first, for example when exec fails with 127.
        ssize_t n = pid_ > 0 ? ::read(fds[0], buf, sizeof buf - 1) : -1;
        ::close(fds[0]);
        if (n > 0) {
            buf[n] = 0;
            address_ = buf;
            while (!address_.empty() && address_.back() == '\n')
                address_.pop_back();
        }
    }
    // The daemon is stopped and waited for, so no process is left behind.
    ~PrivateBus()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& address() const { return address_; }

private:
    MacroTempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
};

TEST(DesktopSecrets, SessionBusWithoutASecretService)
{
    // The test is skipped when the daemon binary is missing, rather than failing.
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0)
        GTEST_SKIP() << "no dbus-daemon";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", bus.address());
    expectNoStore();
}

#ifdef KESTREL_HAVE_LIBSECRET
// The other side of the check: once a program owns the Secret Service's
// name on the bus, the store counts as reachable.
TEST(DesktopSecrets, SessionBusWithASecretService)
{
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0)
        GTEST_SKIP() << "no dbus-daemon";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", bus.address());
    // Before any name is claimed, the private bus has no owner of the service's name and, by its
    // configuration, nothing to activate.
    EXPECT_FALSE(macro_desktop_secrets_available());
    GError* error = nullptr;
    GDBusConnection* service = g_dbus_connection_new_for_address_sync(
        bus.address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(service, nullptr) << (error ? error->message : "");
    GVariant* reply = g_dbus_connection_call_sync(
        service, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    ASSERT_NE(reply, nullptr) << (error ? error->message : "");
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    EXPECT_EQ(result, 1u);  // primary owner
    // Each check opens its own connection, so it sees the name as soon as this connection owns it.
    EXPECT_TRUE(macro_desktop_secrets_available());
    g_dbus_connection_close_sync(service, nullptr, nullptr);
    g_object_unref(service);
}
#endif

} // namespace
