// The application session with its real window (offscreen platform) and a
// real shell on a pseudo-terminal: start-up, titles, the banner, typing,
// settings applied to the engine, the data pump under a flood, a shell that
// exits with close-on-disconnect, and key maps.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <fstream>
#include <iterator>
#include <string>

#include "app.h"
#include "appconfig.h"
#include "appint.h"
#include "app_testutil.h"
#include "appprint.h"
#include "em.h"
#include "kelconnection.h"
#include "keldict.h"
#include "kelkcfedit.h"
#include "kelteframe.h"
#include "keltewidget.h"
#include "qt/pglqt.h"
#include "te/teprint.h"
#include "trace.h"

namespace {

std::string Line(app_s* app, int line)
{
    char buf[1024];
    EmLineText(app->lpte, line, buf, sizeof buf);
    return buf;
}

// The screen as text, for failure messages.
std::string Screen(app_s* app)
{
    std::string s;
    for (int i = 0; i < app->lpte->vlines; i++) s += Line(app, i) + "\n";
    return s;
}

bool ScreenHas(app_s* app, const std::string& text)
{
    for (int i = 0; i < app->lpte->vlines; i++)
        if (Line(app, i).find(text) != std::string::npos) return true;
    return false;
}

void Type(app_s* app, const char* text)
{
    for (const char* p = text; *p; p++) app_onkey(app, static_cast<unsigned char>(*p));
}

// Closes the next modal message box within five seconds, keeping its text.
void CloseNextBox(QString* shown, int triesLeft = 50)
{
    QTimer::singleShot(100, [shown, triesLeft] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            if (auto* mb = qobject_cast<QMessageBox*>(box)) *shown = mb->text();
            box->close();
        } else if (triesLeft > 0) {
            CloseNextBox(shown, triesLeft - 1);
        }
    });
}

// A scripted host on 127.0.0.1: one connection, bytes in and out.
struct Listener {
    int fd = -1, conn = -1, port = 0;
    std::string got;
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 1) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~Listener() { close(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    void close()
    {
        if (conn >= 0) ::close(conn);
        if (fd >= 0) ::close(fd);
        conn = fd = -1;
    }
    bool accept()
    {
        QElapsedTimer t;
        t.start();
        while (conn < 0 && t.elapsed() < 5000) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (conn < 0) QTest::qWait(10);
        }
        return conn >= 0;
    }
    void send(const std::string& bytes) { QVERIFY(::write(conn, bytes.data(), bytes.size()) == ssize_t(bytes.size())); }
    void send(std::initializer_list<unsigned char> bytes) { send(std::string(bytes.begin(), bytes.end())); }
    const std::string& received()
    {
        char buf[512];
        ssize_t n;
        while (conn >= 0 && (n = ::read(conn, buf, sizeof buf)) > 0) got.append(buf, size_t(n));
        return got;
    }
};

// A connection that keeps what the session sends.
class RecordingConnection : public KelConnection {
public:
    int MakeConnection() override { return _fd = 1; }
    void ChangePtySize(int rows, int cols) override { _rows = rows, _cols = cols; }
    int Comout(const unsigned char* buf, int len) override
    {
        sent.append(reinterpret_cast<const char*>(buf), len);
        return len;
    }
    using KelConnection::Comout;
    int Read(unsigned char*, int) override { return 0; }
    void Disconnect() override { _fd = 0; }
    bool IsConnected() override { return _fd > 0; }
    std::string sent;
};

// The session's shell goes; what the session sends from now on is kept.
RecordingConnection* RecordOutput(app_s* app)
{
    app_disconnect(app);
    auto* rec = new RecordingConnection;
    rec->MakeConnection();
    app->_conn = rec;
    return rec;
}

} // namespace

class AppTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    std::string confDir() const { return home.path().toStdString() + "/.Kestrel-VRN"; }

    // Writes the user's default session: a local shell on the Linux
    // console, with `extra` settings replacing or adding keys.
    void writeDefaultSession(std::vector<std::pair<std::string, std::string>> extra)
    {
        std::vector<std::pair<std::string, std::string>> keys = {
            {"node", ""},      {"commtype", "7"}, {"emulate", "11"},     {"lines", "25"},
            {"col", "80"},     {"MBMode", "1"},   {"colorfg0", "8"},     {"colorbg0", "1"},
            {"colorfg4", "16"}, {"CursorColor", "8"}, {"cptrxin", "STD 437 MS-DOS Latin US"}, {"default", "1"},
        };
        for (auto& e : extra) {
            auto it = std::find_if(keys.begin(), keys.end(), [&](auto& k) { return k.first == e.first; });
            if (it != keys.end()) it->second = e.second;
            else keys.push_back(e);
        }
        std::string dir = confDir();
        mkdir(dir.c_str(), 0700);
        std::ofstream f(dir + "/default.kcf");
        f << "[(null)]\n";
        for (auto& k : keys) f << k.first << "=" << k.second << "\n";
    }

    app_s* openSession()
    {
        app_s* app = app_create(nullptr, 0, 0);
        if (!app) return nullptr;
        // The shell's first prompt.
        QTest::qWait(50);
        return app;
    }

    // The default session, connected, its shell's prompt on the screen.
    app_s* openAtPrompt()
    {
        writeDefaultSession({});
        app_s* app = openSession();
        if (app && QTest::qWaitFor([&] { return app_is_connected(app) && ScreenHas(app, "$"); }, 5000)) return app;
        if (app) qWarning("no prompt:\n%s", Screen(app).c_str());
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        setenv("HOME", home.path().toUtf8().constData(), 1);
        setenv("SHELL", "/bin/sh", 1);
        setenv("ENV", "", 1);
        setenv("PS1", "$ ", 1);
    }

    void cleanup()
    {
        CloseAllWindows();
        std::string kcf = confDir() + "/default.kcf";
        unlink(kcf.c_str());
        unlink((confDir() + "/keyboard.dat").c_str());
    }

    void startsShellWithBannerAndTitle()
    {
        writeDefaultSession({});
        app_s* app = openSession();
        QVERIFY(app);
        QVERIFY(app->_widget);
        QTRY_COMPARE_WITH_TIMEOUT(app->_widget->windowTitle, QString("Kestrel VRN - Connected to Local Shell"), 5000);
        QCOMPARE(app->_widget->displayTitle, QString("Local Shell"));
        QCOMPARE(app->lpte->emode, EM_LINUX);
        QCOMPARE(app->lpte->vlines, 25);
        QCOMPARE(app->lpte->vcols, 80);
        // 21 line feeds, then the banner on line 22.
        QCOMPARE(Line(app, 21), std::string("Kestrel VRN for Linux v2.0.4 (32)"));
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenHas(app, "$"), Screen(app).c_str(), 5000);
    }

    // What the host sends first is shown below the banner, never cleared by
    // it, however fast the host is.
    void firstHostOutputFollowsTheBanner()
    {
        writeDefaultSession({});
        std::string script = home.path().toStdString() + "/fast-shell";
        {
            std::ofstream f(script);
            f << "#!/bin/sh\nprintf 'early-%s\\n' marker\nexec /bin/sh\n";
        }
        chmod(script.c_str(), 0755);
        setenv("SHELL", script.c_str(), 1);
        // Let the shell win the race: the session's process is slowed by
        // nothing here, so repeat a few times.
        for (int i = 0; i < 5; i++) {
            app_s* app = openSession();
            QVERIFY(app);
            QTRY_VERIFY2_WITH_TIMEOUT(ScreenHas(app, "early-marker"), Screen(app).c_str(), 5000);
            QVERIFY(ScreenHas(app, "Kestrel VRN for Linux"));
            CloseAllWindows();
        }
        setenv("SHELL", "/bin/sh", 1);
    }

    void typedCommandRunsInTheShell()
    {
        app_s* app = openAtPrompt();
        QVERIFY(app);
        Type(app, "echo $((6*7))x; stty size; echo $TERM\r");
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenHas(app, "42x"), Screen(app).c_str(), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenHas(app, "25 80"), Screen(app).c_str(), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenHas(app, "linux"), Screen(app).c_str(), 5000);
    }

    // `yes` floods the terminal: the event loop keeps running (a timer
    // fires and the window repaints), and Ctrl+C stops it.
    void floodLeavesTheEventLoopRunning()
    {
        app_s* app = openAtPrompt();
        QVERIFY(app);
        Type(app, "yes kestrel-flood\r");
        QTRY_VERIFY_WITH_TIMEOUT(ScreenHas(app, "kestrel-flood"), 5000);
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ticks++; });
        tick.start(20);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        tick.stop();
        QVERIFY2(ticks >= 10, qPrintable(QString("only %1 timer ticks in a second of flood").arg(ticks)));
        app_onkey(app, 3);  // Ctrl+C
        Type(app, "echo after-$((1+1))\r");
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenHas(app, "after-2"), Screen(app).c_str(), 10000);
    }

    // A paste much larger than the terminal's buffer arrives whole and in
    // order: what the shell cannot take yet is queued and sent by the
    // session's timer.
    void largePasteArrivesWhole()
    {
        app_s* app = openAtPrompt();
        QVERIFY(app);
        std::string out = home.path().toStdString() + "/paste.bin";
        std::string cmd = "stty raw -echo; head -c 300000 > " + out + "; stty sane; echo pasted-$((40+2))\r";
        Type(app, cmd.c_str());
        QTest::qWait(300);
        std::string paste;
        for (int i = 0; i < 300000; i++) paste += static_cast<char>('A' + (i * 7) % 26);
        QCOMPARE(app_bcomout(app, paste.data(), static_cast<int>(paste.size())), 300000);
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenHas(app, "pasted-42"), Screen(app).c_str(), 20000);
        std::ifstream f(out, std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        QCOMPARE(got.size(), paste.size());
        QVERIFY(got == paste);
    }

    // The shell exits; with close-on-disconnect the tab (here: the window)
    // closes from inside the data pump without touching freed memory.
    void shellExitClosesTabWithClosedisc()
    {
        writeDefaultSession({{"closedisc", "1"}});
        app_s* app = openSession();
        QVERIFY(app);
        QTRY_VERIFY_WITH_TIMEOUT(app_is_connected(app), 5000);
        QPointer<KelTeWidget> widget = app->_widget;
        Type(app, "exit\r");
        QTRY_VERIFY_WITH_TIMEOUT(widget.isNull(), 5000);
    }

    void shellExitWithoutClosediscLeavesDisconnectedTab()
    {
        writeDefaultSession({});
        app_s* app = openSession();
        QVERIFY(app);
        QTRY_VERIFY_WITH_TIMEOUT(app_is_connected(app), 5000);
        Type(app, "exit\r");
        QTRY_COMPARE_WITH_TIMEOUT(app->_widget->windowTitle, QString("Kestrel VRN - Disconnected"), 5000);
        QVERIFY(!app_is_connected(app));
        // Reconnecting the same session starts a new shell.
        app_connect(app);
        QTRY_COMPARE_WITH_TIMEOUT(app->_widget->windowTitle, QString("Kestrel VRN - Connected to Local Shell"), 5000);
    }

    void settingsAreAppliedAndClamped()
    {
        writeDefaultSession({});
        app_s* app = openSession();
        QVERIFY(app);
        struct Case {
            const char* emulate;
            int emode;
        } cases[] = {{"11", EM_LINUX}, {"16", EM_VT420}, {"24", EM_VT420}, {"10", EM_VT100}, {"12", EM_VT220}};
        for (const Case& c : cases) {
            KelDict d(*app->_dict);
            d.setStringForKey("emulate", c.emulate);
            app_set_te_safe_values(app, &d);
            QCOMPARE(app->lpte->emode, c.emode);
        }
        // Out of range: sizes clamp, colours count as unset, nothing crashes.
        KelDict bad(*app->_dict);
        bad.setStringForKey("lines", "99999");
        bad.setStringForKey("col", "-4");
        bad.setStringForKey("colorfg0", "77");
        bad.setStringForKey("colorbg0", "-3");
        bad.setStringForKey("CursorColor", "400");
        bad.setStringForKey("emulate", "99");
        app_set_te_safe_values(app, &bad);
        QCOMPARE(app->_rows, 250);
        QCOMPARE(app->_cols, 80);
        QCOMPARE(app->lpte->fgcolor[0], 0);
        QCOMPARE(app->lpte->bgcolor[0], 0);
        QCOMPARE(app->lpte->emode, EM_VT220);  // 99 is not applied
    }

    void printersFollowTheirOwnKeys()
    {
        writeDefaultSession({});
        app_s* app = openSession();
        QVERIFY(app);
        KelDict d(*app->_dict);
        d.setStringForKey("printlines", "0");
        d.setStringForKey("printcols", "132");
        d.setStringForKey("prnopt2", "2");
        d.setStringForKey("prnftype2", "1");
        d.setStringForKey("prnfllst2", "second.txt");
        d.setStringForKey("prnopt3", "3");
        d.setStringForKey("PrintStop", "1");
        app_set_te_safe_values(app, &d);
        const printer_data* p = app->lpte->pr_data;
        QCOMPARE(p[0].m_nColsPage, 80);
        QCOMPARE(p[0].m_nLinesPage, 65);
        QCOMPARE(p[0].prmode, int(PM_PRINTJOB));
        QCOMPARE(p[0].m_nPrintStopFlags, 2);
        QCOMPARE(p[1].prmode, int(PM_FILE));
        QCOMPARE(std::string(p[1].prfile), std::string("second.txt"));
        QVERIFY(p[1].prflags & PRF_OVERWRITE);
        QVERIFY(!(p[1].prflags & PRF_APPEND));
        QCOMPARE(p[2].prmode, int(PM_NONE));
        QCOMPARE(std::string(app->lpte->prdir), confDir());
    }

    void unchangedCodepageIsNotReloaded()
    {
        writeDefaultSession({});
        app_s* app = openSession();
        QVERIFY(app);
        const void* before = app->lpte->EmCPtoTCS;
        KelDict d(*app->_dict);
        app_set_te_safe_values(app, &d);
        QCOMPARE(static_cast<const void*>(app->lpte->EmCPtoTCS), before);
        d.setStringForKey("cptrxin", "STD 850 MS-DOS Latin 1");
        app_set_te_safe_values(app, &d);
        QCOMPARE(app->_currentCodepage, std::string("STD 850 MS-DOS Latin 1"));
    }

    // A key map entry sends its whole replacement in one write; keys without
    // one use the emulation's strings; a typed non-ASCII character goes out
    // as UTF-8 in multi-byte mode.
    void keyMapAndEmulationKeys()
    {
        writeDefaultSession({});
        {
            std::ofstream f(confDir() + "/keyboard.dat");
            f << "[default.keyboard]\na=xy\n";
        }
        app_s* app = openSession();
        QVERIFY(app);
        QVERIFY(app->lpte->m_pKeyMap);
        RecordingConnection* rec = RecordOutput(app);
        app_onkey(app, 512 + 'a');  // 'a' as the widget hands it over: a TCS code
        QCOMPARE(rec->sent, std::string("xy"));
        rec->sent.clear();
        app_onkey(app, 256);  // F1 on the Linux console
        QCOMPARE(rec->sent, std::string("\x1b[[A"));
        rec->sent.clear();
        app_onkey(app, 512 + 0x82);  // e acute, code page 437 position 0x82
        QCOMPARE(rec->sent, std::string("\xc3\xa9"));
        rec->sent.clear();
        app_onkey(app, 3);
        QCOMPARE(rec->sent, std::string("\x03"));
    }

    // A drag over the window selects cells whose text Copy puts on the
    // clipboard as the characters shown; Paste sends the clipboard's text
    // as data, bracketed once the host asked for it.
    void copyAndPasteThroughTheClipboard()
    {
        writeDefaultSession({});
        app_s* app = openSession();
        QVERIFY(app);
        RecordingConnection* rec = RecordOutput(app);
        LPTE t = app->lpte;
        ttyoutstr(app, "\x1b[H\x1b[2Jcaf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\r\nsecond line");
        auto x = [&](int col) { return t->offset.left + col * t->xCharOrg + 1; };
        auto y = [&](int row) { return t->offset.top + row * t->yChar + 1; };
        app_mouse_press(app, APP_MOUSE_LEFT, x(0), y(0));
        app_mouse_move(app, APP_MOUSE_LEFT, x(4), y(1));
        app_mouse_release(app, APP_MOUSE_LEFT, x(7), y(0));
        QVERIFY(t->clipshown);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        app_copy(app);
        QCOMPARE(clipboard->text(), QString::fromUtf8("caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"));
        if (clipboard->supportsSelection())
            QCOMPARE(clipboard->text(QClipboard::Selection), clipboard->text());
        // A click selects nothing and copies nothing.
        app_mouse_press(app, APP_MOUSE_LEFT, x(2), y(1));
        app_mouse_release(app, APP_MOUSE_LEFT, x(2), y(1));
        QVERIFY(!t->clipshown);
        app_copy(app);
        QCOMPARE(clipboard->text(), QString::fromUtf8("caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"));

        clipboard->setText(QString::fromUtf8("echo \x1b[31mcaf\xc3\xa9\nls\r\n"));
        app_paste(app);
        QCOMPARE(rec->sent, std::string("echo [31mcaf\xc3\xa9\rls\r"));
        rec->sent.clear();
        ttyoutstr(app, "\x1b[?2004h");
        app_paste(app);
        QCOMPARE(rec->sent, std::string("\x1b[200~echo [31mcaf\xc3\xa9\rls\r\x1b[201~"));
        rec->sent.clear();
        // The middle button pastes the primary selection, where there is one.
        if (clipboard->supportsSelection()) {
            clipboard->setText("primary", QClipboard::Selection);
            app_mouse_press(app, APP_MOUSE_MIDDLE, x(0), y(0));
            QCOMPARE(rec->sent, std::string("\x1b[200~primary\x1b[201~"));
        }
    }

    // Virtual keys of the key map act in the session and send nothing (copy,
    // print, capture): the capture key starts and stops a capture of the received data into a
    // new numbered file in the configuration directory.
    void virtualKeysActInTheSession()
    {
        writeDefaultSession({});
        {
            std::ofstream f(confDir() + "/keyboard.dat");
            f << "[default.keyboard]\n<F1>=<capture>\n<F2>=<copy>\n<F3>=<print>x\n";
        }
        app_s* app = openSession();
        QVERIFY(app);
        RecordingConnection* rec = RecordOutput(app);
        std::string first = confDir() + "/capt00.fil", second = confDir() + "/capt01.fil";
        app_onkey(app, 256);
        QCOMPARE(app->lpte->castat, 2);
        ttyoutstr(app, "captured\r\nlines\r\n");
        app_onkey(app, 256);
        QCOMPARE(app->lpte->castat, 0);
        ttyoutstr(app, "not captured\r\n");
        std::ifstream in(first, std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QCOMPARE(got, std::string("captured\nlines\n"));
        struct stat st {};
        QCOMPARE(stat(first.c_str(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // The next capture never overwrites the last one.
        app_onkey(app, 256);
        ttyoutstr(app, "again");
        app_onkey(app, 256);
        QVERIFY(access(second.c_str(), F_OK) == 0);
        app_onkey(app, 257);
        QCOMPARE(rec->sent, std::string());
        // The print key prints the screen: the print dialog is asked.
        static int asked;
        asked = 0;
        app_print_set_dialog_hook([](QPrinter*, void*) { return ++asked, false; }, nullptr);
        app_onkey(app, 258);
        app_print_set_dialog_hook(nullptr, nullptr);
        QCOMPARE(asked, 1);
        QCOMPARE(rec->sent, std::string());
        unlink(first.c_str());
        unlink(second.c_str());
    }

    // Preferences: Cancel changes nothing; Apply makes the entry chosen in
    // the editor the session's settings; Connect connects with it (a close
    // on disconnect in it does not close the tab); an import opens the
    // editor on the imported file.
    void editorResults()
    {
        writeDefaultSession({});
        {
            std::ofstream f(confDir() + "/other.kcf");
            f << "[(null)]\nConfigTitle=Other\ncommtype=7\nemulate=12\nlines=30\ncol=100\nclosedisc=1\n";
        }
        app_s* app = openAtPrompt();
        QVERIFY(app);
        static QString pick;
        static int answer, runs;
        auto hook = [](KelKCFEdit* editor) {
            ++runs;
            auto* list = editor->findChild<QListWidget*>();
            for (int i = 0; list && i < list->count(); i++) {
                auto* label = qobject_cast<QLabel*>(list->itemWidget(list->item(i)));
                if (label && label->text().contains(pick)) list->setCurrentRow(i);
            }
            return answer;
        };
        app_set_edit_hook(hook);
        KelDict* before = app->_dict;
        pick = "Other", answer = 0, runs = 0;
        app_do_edit(app);
        QCOMPARE(runs, 1);
        QCOMPARE(app->_dict, before);
        QCOMPARE(app->lpte->vlines, 25);

        answer = 1;
        app_do_edit(app);
        QCOMPARE(app->_dict->stringValueForKey("ConfigTitle"), std::string("Other"));
        QCOMPARE(app->lpte->vlines, 30);
        QCOMPARE(app->lpte->vcols, 100);
        QCOMPARE(app->lpte->emode, EM_VT220);

        answer = -1;
        app_do_edit(app);
        QTRY_VERIFY_WITH_TIMEOUT(app_is_connected(app) && ScreenHas(app, "$"), 5000);
        QVERIFY(!app->needToClose);
        QCOMPARE(app->_widget->windowTitle, QString("Kestrel VRN - Connected to Local Shell"));

        std::string imported = home.path().toStdString() + "/imported.kcf";
        {
            std::ofstream f(imported);
            f << "[(null)]\ncommtype=7\nemulate=11\nlines=20\ncol=80\n";
        }
        answer = 0, pick = "imported";
        app_import_kcf(app, imported.c_str());
        QCOMPARE(runs, 4);
        QCOMPARE(app->lpte->vlines, 20);
        app_set_edit_hook(nullptr);
        unlink((confDir() + "/other.kcf").c_str());
    }

    // The scroll bar covers every stored line: its top shows the oldest line,
    // its bottom the live screen; new host data returns to the live screen.
    void scrollBarCoversTheScrollback()
    {
        app_s* app = openAtPrompt();
        QVERIFY(app);
        Type(app, "seq 1000 1100\r");
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenHas(app, "1100"), Screen(app).c_str(), 5000);
        QTest::qWait(100);
        LPTE t = app->lpte;
        int stored = t->_sb.sblastline;
        QVERIFY(stored > 80);
        app_scrolled(app, 0);
        QCOMPARE(t->_sb.sbcurline, stored);
        QVERIFY2(!ScreenHas(app, "1100"), Screen(app).c_str());
        app_scrolled(app, stored - 10);
        QCOMPARE(t->_sb.sbcurline, 10);
        QVERIFY2(ScreenHas(app, "1080") && !ScreenHas(app, "1095"), Screen(app).c_str());
        app_scrolled(app, stored);
        QCOMPARE(t->_sb.sbcurline, 0);
        app_scrolled(app, 5);
        Type(app, "echo back-$((2+3))\r");
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenHas(app, "back-5"), Screen(app).c_str(), 5000);
        QCOMPARE(t->_sb.sbcurline, 0);
    }

    // A refused connect is reported and leaves the tab disconnected, never
    // "Connected" to nothing.
    void refusedTelnetConnectSaysSo()
    {
        Listener closed;
        int port = closed.port;
        closed.close();
        writeDefaultSession({{"commtype", "1"}, {"node", "127.0.0.1"}, {"port", std::to_string(port).c_str()}});
        QString shown;
        CloseNextBox(&shown);
        app_s* app = openSession();
        QVERIFY(app);
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains("failed"), 5000);
        QCOMPARE(app->_widget->windowTitle, QString("Kestrel VRN - Disconnected"));
        QVERIFY(!app_is_connected(app));
        CloseAllWindows();
    }

    // A Telnet host on a local socket: its text reaches the screen, its
    // window-size request gets the session's size, typed keys reach it with
    // 0xFF doubled, and a record end goes out as the Telnet command.
    void telnetSessionTalksToTheHost()
    {
        Listener host;
        writeDefaultSession({{"commtype", "1"}, {"node", "127.0.0.1"}, {"port", std::to_string(host.port).c_str()},
                             {"lines", "25"}, {"col", "80"}});
        app_s* app = openSession();
        QVERIFY(app);
        QVERIFY(host.accept());
        host.send({255, 253, 31});  // DO NAWS
        host.send("hello from the host\r\n");
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenHas(app, "hello from the host"), Screen(app).c_str(), 5000);
        QVERIFY(app_is_connected(app));
        QVERIFY(app->_widget->windowTitle.startsWith("Kestrel VRN - Connected to"));
        // With nothing waiting, one run of the data pump reads once and
        // returns; it does not spin on empty reads.
        {
            QTemporaryDir dir;
            std::string file = dir.filePath("trace.log").toStdString();
            TE_Trace_SetOutputFile(file.c_str());
            unsigned route = TE_Trace_SetRoute(TRACE_ROUTE_FILE);
            unsigned mask = TE_Trace_SetMask(TRACE_CONNECTION);
            app_oncom(app);
            TE_Trace_SetMask(mask);
            TE_Trace_SetRoute(route);
            TE_Trace_SetOutputFile(nullptr);
            std::ifstream in(file);
            std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            size_t reads = 0;
            for (size_t at = trace.find("Read (2)"); at != std::string::npos; at = trace.find("Read (2)", at + 1)) reads++;
            QCOMPARE(reads, size_t(1));
        }
        std::string naws = {'\xFF', '\xFB', 31, '\xFF', '\xFA', 31, 0, 80, 0, 25, '\xFF', '\xF0'};
        QTRY_VERIFY_WITH_TIMEOUT(host.received().find(naws) != std::string::npos, 5000);
        Type(app, "ls\r");
        const char ff[2] = {'a', '\xFF'};
        app_bcomout(app, ff, 2);
        app_sendeor(app);
        std::string typed = std::string("ls\r") + "a\xFF\xFF" + "\xFF\xEF";
        QTRY_VERIFY_WITH_TIMEOUT(host.received().find(typed) != std::string::npos, 5000);
        host.close();  // the host hangs up: the tab disconnects
        QTRY_VERIFY_WITH_TIMEOUT(!app_is_connected(app), 5000);
        QCOMPARE(app->_widget->windowTitle, QString("Kestrel VRN - Disconnected"));
        CloseAllWindows();
    }

    void bannerNeedsFiveLines()
    {
        writeDefaultSession({{"lines", "4"}});
        app_s* app = openSession();
        QVERIFY(app);
        app_draw_banner(app);
        for (int i = 0; i < app->lpte->vlines; i++) QVERIFY(Line(app, i).find("Kestrel VRN") == std::string::npos);
    }

    // Before the user has sized a window, the first one shows the session's
    // screen in cells of 9 x 18 pixels (plus the 5 and 2 pixel margins),
    // not a fixed window with the font stretched to fill it.
    void firstWindowShowsTheScreenInReadableCells()
    {
        struct Case {
            const char* lines;
            const char* cols;
        };
        for (const Case& c : {Case{"25", "80"}, Case{"24", "132"}, Case{"10", "40"}}) {
            QSettings().remove("mainwindow/rect");
            writeDefaultSession({{"lines", c.lines}, {"col", c.cols}});
            app_s* app = openSession();
            QVERIFY(app);
            QVERIFY(QTest::qWaitForWindowExposed(app->_frame));
            const int lines = atoi(c.lines), cols = atoi(c.cols);
            QCOMPARE(app->lpte->vlines, lines);
            QCOMPARE(app->lpte->vcols, cols);
            QCOMPARE(app->winw, cols * 9 + 10);
            QCOMPARE(app->winh, lines * 18 + 4);
            QCOMPARE(app->lpte->xChar, 9);
            // Past 100 columns the engine lowers the cell by a seventh to keep
            // the glyphs' proportions.
            QCOMPARE(app->lpte->yChar, cols > 100 ? 18 - 18 / 7 : 18);
            CloseAllWindows();
        }
        // A size the user chose is kept.
        QSettings().setValue("mainwindow/rect", QRect(10, 10, 500, 400));
        writeDefaultSession({});
        app_s* app = openSession();
        QVERIFY(app);
        QCOMPARE(app->_frame->size(), QSize(500, 400));
    }

    // Without its resources the program says so once, on standard error and
    // in a box over the window (which does not wait for it), naming the
    // places it looked in; later sessions do not say it again.
    void missingResourcesAreSaidOnce()
    {
        const char* given = getenv("RDROOT");
        const std::string tree = given ? given : "";
        auto restoreRdroot = [&] { given ? setenv("RDROOT", tree.c_str(), 1) : unsetenv("RDROOT"); };
        const std::string bogus = home.path().toStdString() + "/no-tree";
        setenv("RDROOT", bogus.c_str(), 1);
        if (!app_resource_path().empty()) {
            restoreRdroot();
            QSKIP("an installed resource directory exists");
        }
        writeDefaultSession({});
        const std::string errFile = home.path().toStdString() + "/stderr";
        fflush(stderr);
        const int saved = dup(2);
        const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        ::close(fd);
        app_s* first = openSession();
        QMessageBox* box = first ? first->_frame->findChild<QMessageBox*>("missingResources") : nullptr;
        app_s* second = openSession();
        const int boxes = second ? second->_frame->findChildren<QMessageBox*>("missingResources").size() : -1;
        fflush(stderr);
        dup2(saved, 2);
        ::close(saved);
        restoreRdroot();
        std::ifstream in(errFile);
        const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        QVERIFY(first && second);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QString("Resources not found"));
        QVERIFY(box->isVisible());
        QVERIFY(box->text().contains(QString::fromStdString(bogus + "/src/lib/tcs/codepage.dat")));
        QCOMPARE(boxes, 0);
        const std::string said = "cannot show text as the host sends it";
        QVERIFY2(err.find(said) != std::string::npos, err.c_str());
        QVERIFY2(err.find(said, err.find(said) + 1) == std::string::npos, err.c_str());
        QVERIFY2(err.find(bogus + "/src/lib/tcs/codepage.dat") != std::string::npos, err.c_str());
        // The session runs all the same.
        QTRY_VERIFY_WITH_TIMEOUT(app_is_connected(first), 5000);
    }
};

QTEST_MAIN(AppTest)
#include "app_test.moc"
