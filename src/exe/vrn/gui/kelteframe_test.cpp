// Main windows, tabs, menus and the About box against a fake session.
#include "app.h"
#include "kelabout.h"
#include "keldict.h"
#include "kelteframe.h"
#include "keltewidget.h"
#include "testing/fakeapp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

// Looks up a top-level menu by its exact text, mnemonic ampersand included, so callers pass titles
// such as "&File"; it returns nullptr when no menu-bar entry has that text.
QMenu* menu(KelTeFrame* f, const QString& title)
{
    // Separators and plain actions on the menu bar have no menu, so only real menus can match.
    for (QAction* a : f->menuBar()->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

// The menu's entries as text, a separator as "-".
QStringList entries(QMenu* m)
{
    // Separators have no text, so the "-" keeps their positions visible when a test compares a
    // whole menu against a list.
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Searches only the direct entries of one menu, matched by exact text; a missing menu or entry
// gives nullptr, which menusAsListed checks with QVERIFY2 before using the action.
QAction* action(KelTeFrame* f, const QString& menuTitle, const QString& text)
{
    QMenu* m = menu(f, menuTitle);
    if (!m)
        return nullptr;
    for (QAction* a : m->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// A window with `tabs` sessions, shown.
KelTeFrame* window(int tabs)
{
    // The session's frame is read back from app->_frame, so the window is whatever frame
    // app_create attached the first session to.
    app_s* app = app_create(nullptr, 100, 100);
    auto* f = app->_frame;
    // Starts at 1 because app_create already made the first tab; each newTab adds a tab and
    // selects it, so window(3) leaves index 2 current, as nextAndPreviousTabWrap expects.
    for (int i = 1; i < tabs; ++i)
        f->newTab();
    return f;
}

// Deletes waiting in the event queue: the first pass runs deleteLater requests already posted,
// processEvents runs queued calls and timers that may post more (deferred tab closes, widgets that
// were busy), and the second pass runs those.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class KelTeFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultGeometryWithoutStoredRect();
    void storedGeometryIsUsed();
    void menusAsListed();
    void menuEntriesEnabledAsBuilt();
    void closeEntriesFollowTheTabCount();
    void windowMenuListsNineOfTen();
    void nextAndPreviousTabWrap();
    void connectOpensNextToTheLastWindow();
    void extendFromTheMenu();
    void controlCharactersReachTheTerminal();
    void disconnectClosesWhenAsked();
    void closeFromInsideThePumpIsDeferred();
    void closeFromInsideTheUpdateTimerIsDeferred();
    void closingTheLastTabClosesTheWindow();
    void closeAllEmptiesTheWindowList();
    void closingStoresTheGeometry();
    void aboutBox();
    void firstWindowFitsTheTerminal();
    void fitLeavesAChosenSizeAlone();
    void fileDialogsSayWhatTheyAsk();

private:
    // Each run's settings files live here and vanish with the directory, so stored geometry never
    // leaks between runs or into the user's real settings.
    QTemporaryDir _settingsDir;
};

// Must run before any QSettings object exists: both user-scope formats are pointed at the
// temporary directory, and the organization and application names pick the file that a
// default-constructed QSettings opens.
void KelTeFrameTest::initTestCase()
{
    QVERIFY(_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _settingsDir.path());
    QCoreApplication::setOrganizationName("Harrowgate Software, Inc.");
    QCoreApplication::setApplicationName("Kestrel-VRN");
}

// Runs before each test: the fake's counters and logs start at zero, and no "mainwindow/rect" is
// left from an earlier test, so every window starts from the default size.
void KelTeFrameTest::init()
{
    fakeReset();
    QSettings().clear();
}

// The hooks are cleared first because their lambdas capture locals of the test that just ended and
// must not run while its windows are torn down.
void KelTeFrameTest::cleanup()
{
    fakeLog().onCom = nullptr;
    fakeLog().onUpdateTimer = nullptr;
    // Iterates a copy, since a window leaves windowList while it closes and the live list would
    // change under the loop.
    const QList<KelTeFrame*> open = KelTeFrame::windowList;
    for (KelTeFrame* f : open)
        delete f;
    flushDeletes();
    // Once every window is deleted and the deferred deletes are flushed, no fake session may
    // remain: each session dies with its widget.
    QCOMPARE(fakeLiveSessions(), 0);
}

void KelTeFrameTest::defaultGeometryWithoutStoredRect()
{
    KelTeFrame f;
    // With no stored rect a new frame is 600 wide and 800 high.
    QCOMPARE(f.size(), QSize(600, 800));
}

void KelTeFrameTest::storedGeometryIsUsed()
{
    // Only the stored rect's size is checked; its position is not.
    QSettings().setValue("mainwindow/rect", QRect(30, 40, 700, 500));
    KelTeFrame f;
    QCOMPARE(f.size(), QSize(700, 500));
}

// A window nobody has sized yet takes the size whose terminal area is
// what the session asks for: the terminal widget hands exactly that to the
// session once the window is on the screen (menu bar and scroll bar come
// on top; the tab bar is hidden with one tab).
void KelTeFrameTest::firstWindowFitsTheTerminal()
{
    // Three terminal areas of different widths and heights; each gets a fresh frame so no earlier
    // size carries over.
    for (const QSize client : {QSize(730, 454), QSize(1198, 454), QSize(370, 220)}) {
        auto* f = new KelTeFrame();
        // Passing the frame attaches the session to this window instead of opening a new one,
        // unlike window().
        app_create(f, 0, 0);
        f->fitTerminal(client);
        // Resizes logged by fitTerminal itself are dropped, so the last entry must come from
        // showing the window.
        fakeLog().resizes.clear();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QVERIFY(!fakeLog().resizes.empty());
        QCOMPARE(QSize(fakeLog().resizes.back().first, fakeLog().resizes.back().second), client);
        // The menu bar ends above the tab widget, so the terminal area is not overlapped by it.
        QVERIFY(f->menuBar()->geometry().bottom() < f->tabWidget()->geometry().top());
        delete f;
        // The window is deleted and flushed before the next size, so each pass starts with no
        // window and no live session.
        flushDeletes();
    }
}

// The user's own size wins: a stored geometry, and a window already shown.
void KelTeFrameTest::fitLeavesAChosenSizeAlone()
{
    // A stored rect makes the frame's first size 700x500, and fitTerminal must leave it there.
    QSettings().setValue("mainwindow/rect", QRect(30, 40, 700, 500));
    auto* stored = new KelTeFrame();
    app_create(stored, 0, 0);
    stored->fitTerminal(QSize(730, 454));
    QCOMPARE(stored->size(), QSize(700, 500));
    delete stored;

    // With the settings cleared the second window has no stored rect, so only its being shown
    // keeps the 640x480 chosen here.
    QSettings().clear();
    KelTeFrame* shown = window(1);
    shown->resize(640, 480);
    shown->fitTerminal(QSize(730, 454));
    QCOMPARE(shown->size(), QSize(640, 480));
}

// Window lists and task bars name a dialog by its title.
void KelTeFrameTest::fileDialogsSayWhatTheyAsk()
{
    KelTeFrame* f = window(1);
    QString title;
    // Arms a zero-delay timer that fires inside the dialog's own modal loop; it has to be armed
    // before the dialog opens because trigger and saveAsDialog do not return until the dialog
    // closes.
    auto cancelNextDialog = [&title] {
        QTimer::singleShot(0, [&title] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            title = modal->windowTitle();
            // Rejecting the dialog is a cancel, so saveAsDialog returns an empty string.
            static_cast<QDialog*>(modal)->reject();
        });
    };
    cancelNextDialog();
    action(f, "&File", "&Import Settings...")->trigger();
    QCOMPARE(title, QString("Import Settings"));
    title.clear();
    cancelNextDialog();
    QCOMPARE(f->saveAsDialog(), QString());
    QCOMPARE(title, QString("Export Settings"));
}

void KelTeFrameTest::menusAsListed()
{
    KelTeFrame* f = window(1);
    // The menu bar has a separator between Window and Help, shown as "-".
    QStringList bar;
    for (QAction* a : f->menuBar()->actions())
        bar << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(bar, (QStringList{"&File", "&Edit", "&Connection", "&Macro", "&Window", "-", "&Help"}));

    QCOMPARE(entries(menu(f, "&File")),
             (QStringList{"New Emulator Tab", "New Emulator Window", "-", "Close Window", "-", "&About",
                          "&Import Settings...", "Export Settings...", "-", "Preferences", "-", "&Print Screen",
                          "-", "E&xit"}));
    QCOMPARE(entries(menu(f, "&Edit")), (QStringList{"&Copy", "&Paste", "&Show On-Screen Keyboard",
                                                     "&Extend Lines/Columns on Resize"}));
    QCOMPARE(entries(menu(f, "&Connection")), (QStringList{"&Connect", "&Disconnect"}));
    QCOMPARE(entries(menu(f, "&Macro")), (QStringList{"&Record Macro...", "&Play Macro...", "&Stop Macro", "-",
                                                      "Type &User Name", "Type Pass&word"}));
    // Macros are for connected 3270 sessions: none here.
    emit menu(f, "&Macro")->aboutToShow();
    for (QAction* a : menu(f, "&Macro")->actions())
        QVERIFY2(a->isSeparator() || !a->isEnabled(), qPrintable(a->text()));
    QCOMPARE(entries(menu(f, "&Window")), (QStringList{"&Cycle Through Windows", "&Minimize", "-",
                                                       "&Select Next Tab", "&Select Previous Tab", "-",
                                                       "session 1"}));
    QCOMPARE(entries(menu(f, "&Help")), QStringList{"Kestrel VRN Help"});

    // An empty shortcut or tip means none: QKeySequence("") is empty and QString("") compares
    // equal to an unset status tip.
    struct Expect {
        const char *menu, *text, *shortcut, *tip;
    };
    const Expect expected[] = {
        {"&File", "New Emulator Tab", "Ctrl+Shift+T", "Open a new emulator tab in this window"},
        {"&File", "New Emulator Window", "Ctrl+Shift+N", ""},
        {"&File", "Close Window", "Ctrl+Shift+F4", "Close the current window and all tabs"},
        {"&File", "&About", "", "Show the application's About box"},
        {"&File", "&Import Settings...", "Ctrl+Shift+I", "Import a KCF File"},
        {"&File", "Export Settings...", "Ctrl+Shift+E", "Export a KCF file"},
        {"&File", "Preferences", "", ""},
        {"&File", "&Print Screen", "Ctrl+P", "Print the current screen"},
        {"&File", "E&xit", "Ctrl+Shift+Q", "Exit the application"},
        {"&Edit", "&Copy", "Ctrl+Shift+C", "Copy the current selection's contents to the clipboard"},
        {"&Edit", "&Paste", "Ctrl+Shift+V", "Paste the clipboard's contents into the current selection"},
        {"&Edit", "&Show On-Screen Keyboard", "Ctrl+K", "Show Function Key Buttons"},
        {"&Edit", "&Extend Lines/Columns on Resize", "Ctrl+E",
         "Extend lines and columns when changing the size of the emulator window"},
        {"&Connection", "&Connect", "Meta+Shift+C", "Connect to the host"},
        {"&Connection", "&Disconnect", "Meta+Shift+D", "Disconnect from the host"},
        {"&Window", "&Cycle Through Windows", "Ctrl+`", ""},
        {"&Window", "&Minimize", "Ctrl+M", ""},
        {"&Window", "&Select Next Tab", "Ctrl+}", ""},
        {"&Window", "&Select Previous Tab", "Ctrl+{", ""},
        {"&Window", "session 1", "Ctrl+1", ""},
        {"&Help", "Kestrel VRN Help", "", "Launch Kestrel VRN Help & Documentation"},
    };
    for (const Expect& e : expected) {
        QAction* a = action(f, e.menu, e.text);
        QVERIFY2(a, e.text);
        QCOMPARE(a->shortcut(), QKeySequence(e.shortcut));
        QCOMPARE(a->statusTip(), QString(e.tip));
    }
    QVERIFY(action(f, "&Edit", "&Show On-Screen Keyboard")->isCheckable());
    QVERIFY(action(f, "&Edit", "&Extend Lines/Columns on Resize")->isCheckable());
    // A list of one, kept as a loop over the File entries expected to carry an icon.
    for (const char* withIcon : {"&Import Settings..."})
        QVERIFY(!action(f, "&File", withIcon)->icon().isNull());
    QVERIFY(!action(f, "&Edit", "&Copy")->icon().isNull());
    QVERIFY(!action(f, "&Edit", "&Paste")->icon().isNull());
}

void KelTeFrameTest::menuEntriesEnabledAsBuilt()
{
    KelTeFrame* f = window(1);
    // The on-screen keyboard entry is the only one listed here that starts disabled with the fake
    // session.
    QVERIFY(!action(f, "&Edit", "&Show On-Screen Keyboard")->isEnabled());
    for (const char* on : {"New Emulator Tab", "New Emulator Window", "Close Window", "&About",
                           "&Import Settings...", "Export Settings...", "Preferences", "&Print Screen", "E&xit"})
        QVERIFY2(action(f, "&File", on)->isEnabled(), on);
    for (const char* on : {"&Copy", "&Paste", "&Extend Lines/Columns on Resize"})
        QVERIFY2(action(f, "&Edit", on)->isEnabled(), on);
    // Copy and Paste reach the current session.
    action(f, "&Edit", "&Copy")->trigger();
    action(f, "&Edit", "&Paste")->trigger();
    action(f, "&Edit", "&Paste")->trigger();
    // Counts are since init's reset: one copy and two pastes prove each trigger reached the
    // session exactly once.
    QCOMPARE(fakeLog().copies, 1);
    QCOMPARE(fakeLog().pastes, 2);
    action(f, "&File", "Preferences")->trigger();
    // Preferences reaches the session's edit call.
    QCOMPARE(fakeLog().edits, 1);
}

void KelTeFrameTest::closeEntriesFollowTheTabCount()
{
    KelTeFrame* f = window(1);
    QVERIFY(f->tabWidget()->tabBar()->isHidden());
    QStringList file = entries(menu(f, "&File"));
    // Index 3 follows "New Emulator Tab", "New Emulator Window" and "-"; with one tab "Close Tab"
    // is absent and the tab bar is hidden.
    QCOMPARE(file.mid(3, 2), (QStringList{"Close Window", "-"}));

    f->newTab();
    QCOMPARE(f->tabWidget()->count(), 2);
    QVERIFY(!f->tabWidget()->tabBar()->isHidden());
    file = entries(menu(f, "&File"));
    // With two tabs "Close Tab" appears right after "Close Window".
    QCOMPARE(file.mid(3, 3), (QStringList{"Close Window", "Close Tab", "-"}));
    QCOMPARE(action(f, "&File", "Close Tab")->statusTip(), QString("Close the current tab"));
    QCOMPARE(action(f, "&File", "Close Window")->statusTip(), QString("Close the current window and all tabs"));

    // "Close Tab" closes one tab; the window and the other session stay.
    action(f, "&File", "Close Tab")->trigger();
    // The closed tab's widget is deleted from the event loop, so the destroyed count is only 1
    // after the flush.
    flushDeletes();
    QCOMPARE(f->tabWidget()->count(), 1);
    QCOMPARE(fakeLog().destroyed, 1);
    QVERIFY(f->tabWidget()->tabBar()->isHidden());
    QCOMPARE(entries(menu(f, "&File")).mid(3, 2), (QStringList{"Close Window", "-"}));
}

void KelTeFrameTest::windowMenuListsNineOfTen()
{
    // Ten windows of one tab each; the Window menu has nine slots, shortcuts Ctrl+1 to Ctrl+9, so
    // the tenth window is left out.
    for (int i = 0; i < 10; ++i)
        window(1);
    QCOMPARE(KelTeFrame::windowList.size(), 10);
    KelTeFrame* last = KelTeFrame::windowList.last();
    // Rebuilds the menus now that all ten windows exist, so the list reflects the whole
    // windowList.
    last->updateMenus();
    const QStringList all = entries(menu(last, "&Window"));
    // The window entries are everything after the last separator.
    const QStringList listed = all.mid(all.lastIndexOf("-") + 1);
    QCOMPARE(listed.size(), 9);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(listed[i], KelTeFrame::windowList[i]->tabWidget()->teWidget()->displayTitle);
    QCOMPARE(action(last, "&Window", listed[8])->shortcut(), QKeySequence("Ctrl+9"));
}

void KelTeFrameTest::nextAndPreviousTabWrap()
{
    KelTeFrame* one = window(1);
    one->nextTab();
    // With one tab, next tab stays at index 0.
    QCOMPARE(one->tabWidget()->currentIndex(), 0);

    KelTeFrame* f = window(3);
    KelTeTabWidget* t = f->tabWidget();
    QCOMPARE(t->currentIndex(), 2);  // the new tab is selected
    // Three tabs wrap: from 2 next gives 0, then previous gives 2, then previous gives 1.
    f->nextTab();
    QCOMPARE(t->currentIndex(), 0);
    // Switching tabs also switches the frame's session, and the new tab's widget is the one shown.
    QCOMPARE(f->app(), t->app());
    QVERIFY(t->teWidget()->isVisibleTo(t));
    f->prevTab();
    QCOMPARE(t->currentIndex(), 2);
    f->prevTab();
    QCOMPARE(t->currentIndex(), 1);
    // The unconnected fake session gives the window title for the selected tab.
    QCOMPARE(f->windowTitle(), QString("Kestrel VRN - Disconnected"));
    QCOMPARE(t->tabBar()->tabText(1), t->teWidget()->displayTitle);
}

void KelTeFrameTest::connectOpensNextToTheLastWindow()
{
    KelTeFrame* f = window(1);
    // From a last-focused window at 300,200, Connect opens the new session at 320,220, 20 further
    // on each axis.
    KelTeFrame::currentWindowX = 300;
    KelTeFrame::currentWindowY = 200;
    action(f, "&Connection", "&Connect")->trigger();
    const FakeCreate& c = fakeLog().creates.back();
    QCOMPARE(c.frame, nullptr);
    QCOMPARE(c.x, 320);
    QCOMPARE(c.y, 220);
    // Connect hands the current session's dict to the new session; New Emulator Window below
    // passes nullptr but the same offset position.
    QCOMPARE(c.dict, f->app()->_dict);  // the session copies it
    QCOMPARE(KelTeFrame::windowList.size(), 2);

    action(f, "&File", "New Emulator Window")->trigger();
    QCOMPARE(fakeLog().creates.back().x, 320);
    QCOMPARE(fakeLog().creates.back().dict, nullptr);
    // Opening another window also writes the current window's geometry to the settings.
    QVERIFY(QSettings().contains("mainwindow/rect"));
}

void KelTeFrameTest::extendFromTheMenu()
{
    KelTeFrame* f = window(1);
    QAction* extend = action(f, "&Edit", "&Extend Lines/Columns on Resize");
    extend->trigger();
    // Each trigger flips "vextend" in the session's dict between 1 and 0, and the check mark
    // follows it.
    QCOMPARE(f->app()->_dict->intValueForKey("vextend"), 1);
    QVERIFY(extend->isChecked());
    extend->trigger();
    QCOMPARE(f->app()->_dict->intValueForKey("vextend"), 0);
    QVERIFY(!extend->isChecked());
}

// Ctrl+E and Ctrl+M are menu shortcuts, but with the terminal focused they
// are the host's control characters (end of line, Return); Ctrl+Shift
// shortcuts still belong to the menus.
void KelTeFrameTest::controlCharactersReachTheTerminal()
{
    KelTeFrame* f = window(1);
    f->show();
    // The window must be exposed and active before the terminal can hold focus, otherwise the key
    // clicks would not reach it.
    QVERIFY(QTest::qWaitForWindowExposed(f));
    KelTeWidget* w = f->tabWidget()->teWidget();
    w->setFocus();
    QApplication::setActiveWindow(f);
    QTRY_VERIFY(w->hasFocus());
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_M, Qt::ControlModifier);
    // The control codes are the letter minus 64: E (69) gives 5 and M (77) gives 13.
    QCOMPARE(fakeLog().keys, (std::vector<int>{5, 13}));
    // The Extend and Minimize shortcuts did not fire: vextend stays 0 and the window is not
    // minimized.
    QCOMPARE(f->app()->_dict->intValueForKey("vextend"), 0);
    QVERIFY(!f->isMinimized());
    // A Ctrl+Shift chord still reaches the menus: Ctrl+Shift+T opens a second tab.
    QTest::keyClick(w, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f->tabWidget()->count(), 2);
}

void KelTeFrameTest::disconnectClosesWhenAsked()
{
    KelTeFrame* f = window(2);
    // Without closeOnDisconnect the session only disconnects, so both tabs remain after the flush.
    action(f, "&Connection", "&Disconnect")->trigger();
    QCOMPARE(fakeLog().disconnects, 1);
    flushDeletes();
    QCOMPARE(f->tabWidget()->count(), 2);

    fakeLog().closeOnDisconnect = true;
    action(f, "&Connection", "&Disconnect")->trigger();
    // With closeOnDisconnect the session asks for its tab to close; the close runs from the event
    // loop, hence the wait.
    QTRY_COMPARE(f->tabWidget()->count(), 1);
    flushDeletes();
    QCOMPARE(fakeLog().destroyed, 1);
}

void KelTeFrameTest::closeFromInsideThePumpIsDeferred()
{
    KelTeFrame* f = window(2);
    QPointer<KelTeWidget> w = f->tabWidget()->teWidget();
    int fd[2];
    QVERIFY(::pipe(fd) == 0);
    bool aliveInside = false;
    // Called when the widget's read socket becomes readable; the byte is read so the pipe is not
    // readable again, which keeps oncom at exactly 1.
    fakeLog().onCom = [&](app_s* app) {
        char c;
        if (::read(fd[0], &c, 1) < 0)
            c = 0;
        app_close(app);
        // A modal dialog of the session runs its own event loop right here.
        QEventLoop nested;
        QTimer::singleShot(30, &nested, &QEventLoop::quit);
        nested.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveInside = !w.isNull() && app->_widget == w;
    };
    // The widget watches the pipe's read end; writing one byte triggers its data pump once.
    w->useReadSocket(fd[0]);
    QCOMPARE(::write(fd[1], "x", 1), ssize_t(1));
    QTRY_COMPARE(fakeLog().oncom, 1);
    QVERIFY(aliveInside);
    // After the handler returns, the deferred deletion goes ahead; the remaining tab becomes
    // current with its own widget.
    QTRY_VERIFY(w.isNull());
    QCOMPARE(fakeLog().oncom, 1);
    QCOMPARE(fakeLog().destroyed, 1);
    QCOMPARE(f->tabWidget()->count(), 1);
    QVERIFY(f->tabWidget()->teWidget());
    ::close(fd[0]);
    ::close(fd[1]);
}

void KelTeFrameTest::closeFromInsideTheUpdateTimerIsDeferred()
{
    KelTeFrame* f = window(2);
    QPointer<KelTeWidget> w = f->tabWidget()->teWidget();
    bool aliveAfter = false;
    // Called on an update-timer tick: the close is asked for from inside the tick, and processing
    // events and deferred deletes here must not delete the widget yet.
    fakeLog().onUpdateTimer = [&](app_s* app) {
        app_close(app);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAfter = !w.isNull();
    };
    w->startUpdateTimer(w->app(), 5);
    QTRY_VERIFY(w.isNull());
    QVERIFY(aliveAfter);
    // Only one tick happened: once closed, the widget's timer does not tick again before it is
    // deleted.
    QCOMPARE(fakeLog().updateTicks, 1);
    QCOMPARE(f->tabWidget()->count(), 1);
}

void KelTeFrameTest::closingTheLastTabClosesTheWindow()
{
    QPointer<KelTeFrame> f = window(1);
    // Closing the only session closes the window, but only once control is back in the event loop.
    app_close(f->app());
    QVERIFY(f);  // not before the event loop
    QTRY_VERIFY(f.isNull());
    QCOMPARE(fakeLog().destroyed, 1);
    QVERIFY(KelTeFrame::windowList.isEmpty());
}

void KelTeFrameTest::closeAllEmptiesTheWindowList()
{
    // Three windows holding four sessions in total, 1 + 2 + 1.
    window(1);
    window(2);
    QPointer<KelTeFrame> f = window(1);
    QCOMPARE(KelTeFrame::windowList.size(), 3);
    action(f, "&File", "E&xit")->trigger();
    // Exit takes every window out of windowList at once; the frames themselves are deleted only by
    // the flush, after which all four sessions are gone.
    QVERIFY(KelTeFrame::windowList.isEmpty());
    flushDeletes();
    QVERIFY(f.isNull());
    QCOMPARE(fakeLog().destroyed, 4);
}

void KelTeFrameTest::closingStoresTheGeometry()
{
    KelTeFrame* f = window(1);
    f->resize(640, 480);
    // Closing the window writes its 640x480 size to "mainwindow/rect", and a frame built
    // afterwards starts at that size.
    f->closeWindow();
    const QRect stored = QSettings().value("mainwindow/rect").toRect();
    QCOMPARE(stored.size(), QSize(640, 480));
    flushDeletes();
    KelTeFrame next;
    QCOMPARE(next.size(), QSize(640, 480));
}

void KelTeFrameTest::aboutBox()
{
    KelAbout about;
    QCOMPARE(about.windowTitle(), QString("About Kestrel VRN"));
    QCOMPARE(about.size(), QSize(411, 149));
    QCOMPARE(about.ui.label->text(), QString("Kestrel VRN"));
    QCOMPARE(about.ui.label->font().pointSize(), 27);
    QVERIFY(!about.ui.label->font().bold());
    QCOMPARE(about.ui.versionLabel->text(), QString("Version 2.0.4 (32)"));
    QVERIFY(!about.ui.label_3->text().isEmpty());
    // Plain-text labels show their strings literally, with no rich-text markup interpreted.
    for (QLabel* l : {about.ui.label, about.ui.versionLabel, about.ui.label_3})
        QCOMPARE(l->textFormat(), Qt::PlainText);
    QVERIFY(!about.ui.iconLabel->pixmap().isNull());  // RDROOT points at the tree's resources
    about.show();
    // The OK click is queued so it happens after show, with the dialog already visible; the result
    // is then Accepted.
    QTimer::singleShot(0, about.ui.buttonBox->button(QDialogButtonBox::Ok), &QPushButton::click);
    QTRY_VERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

// QTEST_MAIN creates the QApplication and runs each private slot between init and cleanup; the moc
// include is needed because the test class with Q_OBJECT lives in this .cpp.
QTEST_MAIN(KelTeFrameTest)
#include "kelteframe_test.moc"
