// The terminal widget against a fake session: what keys, mouse, wheel,
// resizes, the descriptor and the timers turn into.
#include "app.h"
#include "keldict.h"
#include "keltewidget.h"
#include "testing/fakeapp.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// A session of our own, not in any window: the widget's destructor ends it.
app_s* bareSession()
{
    // The widget's destructor calls app_destroy on this session, so each test hands one over and
    // never frees it itself. The calloc zeroes the terminal state: vextend starts at 0 (extend()
    // false), _sb.sbcurline at 0 (the live screen, where the caret is painted) and no Unicode
    // table is set.
    auto* app = new app_s;
    app->lpte = static_cast<LPTE>(std::calloc(1, sizeof(*app->lpte)));
    // toggleExtend writes "vextend" here before app_set_te_safe_values reads the dictionary.
    app->_dict = new KelDict();
    return app;
}

// A real descriptor pair for the widget's QSocketNotifier: a byte written to fd[1] makes fd[0]
// readable.
struct Pipe {
    int fd[2] = {-1, -1};
    // If pipe fails, QVERIFY records the failure and leaves both ends at -1, which the destructor
    // skips.
    Pipe() { QVERIFY(::pipe(fd) == 0); }
    ~Pipe()
    {
        for (int f : fd)
            if (f >= 0)
                ::close(f);
    }
    // One byte per call, so each put gives the notifier exactly one thing to report.
    void put(char c) const { QCOMPARE(::write(fd[1], &c, 1), ssize_t(1)); }
    // The fake pump calls this to consume the byte; a byte left unread keeps the read end
    // readable, so the notifier would report it again.
    void drain() const
    {
        char c;
        if (::read(fd[0], &c, 1) < 0)
            c = 0;
    }
};

} // namespace

// Each slot runs against the fake session; what the widget passes on is recorded in fakeLog().
class KelTeWidgetTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so each one starts from an empty log.
    void init() { fakeReset(); }

    void keyTable_data();
    void keyTable();
    void unicodeTableTranslatesTypedCharacters();
    void tabStaysWithTheTerminal();
    void mouseButtonsReachTheSession();
    void wheelScrollsTheScrollBack();
    void wheelIgnoredIn3270();
    void sessionSetsScrollBarQuietly();
    void resizeLeavesRoomForTheScrollBar();
    void descriptorRunsThePump();
    void pumpMayStopWatchingFromInside();
    void updateTimerMayStopItselfFromInside();
    void extendTogglesTheSessionSetting();
    void printScreenAsksItsSession();
    void destructionEndsTheSessionAfterDetaching();
    void paintShowsSurfaceAndCaretOnlyOnTheLiveScreen();
};

// One row per key event: the key, its modifiers and the text as the platform reports them, and the
// single code app_onkey should receive.
void KelTeWidgetTest::keyTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");  // 0: nothing reaches the session

    // Kept as int because the column is declared addColumn<int>; keyTable turns it back into
    // Qt::KeyboardModifiers.
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
              cs = Qt::ControlModifier | Qt::ShiftModifier, kp = Qt::KeypadModifier;
    // Named keys are at or above Key_Escape, so keyPressEvent tries transkeydown on the key code
    // first; the modifiers change the code, as F1 (256) against Shift+F1 (329) shows.
    QTest::newRow("F1") << int(Qt::Key_F1) << none << "" << 256;
    QTest::newRow("F12") << int(Qt::Key_F12) << none << "" << 267;
    QTest::newRow("Shift+F1") << int(Qt::Key_F1) << shift << "" << 329;
    QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << ctrl << "" << 353;
    QTest::newRow("Ctrl+Shift+F12") << int(Qt::Key_F12) << cs << "" << 400;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << "" << 276;
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << "" << 320;
    QTest::newRow("Shift+Left") << int(Qt::Key_Left) << shift << "" << 279;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << "" << 299;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << "" << 280;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << "" << 296;
    QTest::newRow("Ctrl+Page Down") << int(Qt::Key_PageDown) << ctrl << "" << 307;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << none << "" << 300;
    // The key code is tried before the text, so Delete gives 301 even though X11 also sends the
    // DEL character.
    QTest::newRow("Delete with X11 text DEL") << int(Qt::Key_Delete) << none << "\x7f" << 301;
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << "\x7f" << 323;
    QTest::newRow("Pause") << int(Qt::Key_Pause) << none << "" << 275;
    QTest::newRow("Print") << int(Qt::Key_Print) << ctrl << "" << 304;
    QTest::newRow("Scroll Lock") << int(Qt::Key_ScrollLock) << none << "" << 318;
    // Backspace and Return are fixed in keyPressEvent before any translation, so they give 319 and
    // 13 whatever the modifiers or text, as the Ctrl and Shift rows check.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << 319;
    QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << "" << 319;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << "\r" << 13;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << "\r" << 13;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << kp << "\r" << 13;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << 9;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << "\t" << 326;
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << shift << "" << 305;
    QTest::newRow("Ctrl+Backtab") << int(Qt::Key_Backtab) << cs << "" << 326;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "\x1b" << 27;
    // The expected code is 3 whether the platform reports the control character or the plain
    // letter.
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "\x03" << 3;
    QTest::newRow("Ctrl+C typed as c") << int(Qt::Key_C) << ctrl << "c" << 3;
    QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << cs << "A" << 1;
    QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << ctrl << "[" << 27;
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << "\f" << 325;
    QTest::newRow("form feed without Ctrl") << int(Qt::Key_L) << none << "\f" << 324;
    // When all three translations give 0, keyPressEvent does not call app_onkey at all, so the log
    // stays empty.
    QTest::newRow("Ctrl+@ is no key") << int(Qt::Key_At) << ctrl << "@" << 0;
    QTest::newRow("Ctrl+5 stays 5") << int(Qt::Key_5) << ctrl << "5" << int('5');
    QTest::newRow("q") << int(Qt::Key_Q) << none << "q" << int('q');
    QTest::newRow("Shift+q") << int(Qt::Key_Q) << shift << "q" << int('Q');
    // With no Unicode table loaded, a typed character that no table translates passes on as its
    // UTF-16 value.
    QTest::newRow("e acute") << int(Qt::Key_Eacute) << none << QString(QChar(0xE9)) << 0xE9;
    QTest::newRow("5 main keyboard") << int(Qt::Key_5) << none << "5" << int('5');
    // The same digit gives 281 with KeypadModifier but the character '5' from the main keyboard.
    QTest::newRow("keypad 0") << int(Qt::Key_0) << kp << "0" << 281;
    QTest::newRow("keypad 9") << int(Qt::Key_9) << kp << "9" << 290;
    QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << kp << "*" << 314;
    QTest::newRow("Ctrl+keypad *") << int(Qt::Key_Asterisk) << (kp | ctrl) << "*" << 313;
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << kp << "+" << 315;
    QTest::newRow("Ctrl+keypad +") << int(Qt::Key_Plus) << (kp | ctrl) << "+" << 312;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << kp << "-" << 291;
    QTest::newRow("Ctrl+keypad -") << int(Qt::Key_Minus) << (kp | ctrl) << "-" << 311;
    QTest::newRow("keypad .") << int(Qt::Key_Period) << kp << "." << 293;
    QTest::newRow("keypad /") << int(Qt::Key_Slash) << kp << "/" << 316;
    QTest::newRow("Ctrl+keypad /") << int(Qt::Key_Slash) << (kp | ctrl) << "/" << 327;
    QTest::newRow("main keyboard *") << int(Qt::Key_Asterisk) << shift << "*" << int('*');
    QTest::newRow("keypad Home, Num Lock off") << int(Qt::Key_Home) << kp << "" << 280;
    // Modifier keys, Num Lock and media keys give 0, so nothing reaches the session.
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << shift << "" << 0;
    QTest::newRow("Num Lock") << int(Qt::Key_NumLock) << none << "" << 0;
    QTest::newRow("media key") << int(Qt::Key_VolumeUp) << none << "" << 0;
}

void KelTeWidgetTest::keyTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, expected);

    // No frame: every _frame call in the widget is skipped. The widget owns the session and ends
    // it at scope exit.
    KelTeWidget w(nullptr, bareSession());
    QKeyEvent ev(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    // sendEvent delivers synchronously, so the log is complete when it returns.
    QCoreApplication::sendEvent(&w, &ev);
    if (expected)
        QCOMPARE(fakeLog().keys, std::vector<int>{expected});
    else
        QVERIFY(fakeLog().keys.empty());
}

void KelTeWidgetTest::unicodeTableTranslatesTypedCharacters()
{
    // With the session's Unicode-to-TCS table loaded, typed characters are
    // passed on as its codes; characters without an entry pass unchanged.
    std::vector<TCS> table(65536, 0);
    // The table is indexed by UTF-16 unit; 0 marks a character without an entry.
    table[0xE9] = 600;
    // Indexed by 'Q', not 'q': Shift+q with text "q" is looked up as 'Q', matching keyTable's
    // Shift+q row.
    table['Q'] = 700;
    app_s* app = bareSession();
    // The vector owns the table; the pointer is cleared before the widget's destructor ends the
    // session.
    app->lpte->Unicode2TCS = table.data();
    KelTeWidget w(nullptr, app);
    QKeyEvent acute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
    QKeyEvent shiftQ(QEvent::KeyPress, Qt::Key_Q, Qt::ShiftModifier, "q");
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QCoreApplication::sendEvent(&w, &acute);
    QCoreApplication::sendEvent(&w, &shiftQ);
    QCoreApplication::sendEvent(&w, &x);
    QCOMPARE(fakeLog().keys, (std::vector<int>{600, 700, 'x'}));
    app->lpte->Unicode2TCS = nullptr;
}

void KelTeWidgetTest::tabStaysWithTheTerminal()
{
    // In a window with another focusable widget, Tab and Shift+Tab must go
    // to the host instead of moving the focus.
    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    // Parented to central, so the main window owns and deletes the widget and its session.
    auto* w = new KelTeWidget(nullptr, bareSession(), central);
    layout->addWidget(w);
    layout->addWidget(new QLineEdit(central));
    window.setCentralWidget(central);
    window.show();
    // Focus moves only happen in a shown, active window, so the widget needs a real one.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    w->setFocus();
    // Window activation is asynchronous, so the test waits for the focus to arrive.
    QTRY_VERIFY(w->hasFocus());

    // focusNextPrevChild returns false, so Tab and Backtab stay key events and reach the session
    // as 9 and 305.
    QTest::keyClick(w, Qt::Key_Tab);
    QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(w->hasFocus());
    QCOMPARE(fakeLog().keys, (std::vector<int>{9, 305}));
}

void KelTeWidgetTest::mouseButtonsReachTheSession()
{
    KelTeWidget w(nullptr, bareSession());
    // A size is set so the event positions fall inside the widget.
    w.resize(300, 200);
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(10, 20));
    // buttons() carries LeftButton, so mouseMoveEvent forwards this move as a left-button drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), w.mapToGlobal(QPointF(30, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(50, 60));
    // Shift extends; the middle button pastes; a move without the left
    // button down selects nothing.
    QTest::mousePress(&w, Qt::LeftButton, Qt::ShiftModifier, QPoint(11, 21));
    QTest::mousePress(&w, Qt::MiddleButton, {}, QPoint(12, 22));
    // Only the middle button is held, so mouseMoveEvent drops this move and no entry appears in
    // the list below.
    QMouseEvent hover(QEvent::MouseMove, QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &hover);
    // A release is forwarded on its own, with no matching press, as long as sessionButton maps the
    // button.
    QTest::mouseRelease(&w, Qt::RightButton, {}, QPoint(13, 23));
    const std::vector<FakeMouse> want = {
        {'p', APP_MOUSE_LEFT, 10, 20},
        {'m', APP_MOUSE_LEFT, 30, 40},
        {'r', APP_MOUSE_LEFT, 50, 60},
        {'p', APP_MOUSE_LEFT | APP_MOUSE_SHIFT, 11, 21},
        {'p', APP_MOUSE_MIDDLE, 12, 22},
        {'r', APP_MOUSE_RIGHT, 13, 23},
    };
    const std::vector<FakeMouse>& m = fakeLog().mouse;
    // Sizes are compared first so the loop never indexes past the shorter log.
    QCOMPARE(m.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        QCOMPARE(m[i].kind, want[i].kind);
        QCOMPARE(m[i].button, want[i].button);
        QCOMPARE(m[i].x, want[i].x);
        QCOMPARE(m[i].y, want[i].y);
    }
}

// Sends an angleDelta of (0, delta) at a point inside the widget; 120 is one wheel notch in Qt's
// units.
static void sendWheel(QWidget* w, int delta)
{
    const QPointF at(20, 20);
    QWheelEvent ev(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &ev);
}

void KelTeWidgetTest::wheelScrollsTheScrollBack()
{
    KelTeWidget w(nullptr, bareSession());
    // The bar is set to its maximum, the live screen. setScrollBar blocks signals, so this call
    // alone logs no scroll.
    w.setScrollBar(0, 100, 100, 25);
    sendWheel(&w, 120);  // one notch up: back into the scrollback
    QVERIFY(!fakeLog().scrolls.empty());
    // wheelEvent hands the event to the scroll bar, whose valueChanged reaches scrollMoved and
    // app_scrolled with a value below the maximum.
    QVERIFY(fakeLog().scrolls.back() < 100);
}

void KelTeWidgetTest::wheelIgnoredIn3270()
{
    app_s* app = bareSession();
    // wheelEvent ignores the event before the scroll bar sees it, because emlib is not EM_UNIX.
    app->emlib = EM_TN3270;
    KelTeWidget w(nullptr, app);
    w.setScrollBar(0, 100, 100, 25);
    sendWheel(&w, 120);
    QVERIFY(fakeLog().scrolls.empty());
}

void KelTeWidgetTest::sessionSetsScrollBarQuietly()
{
    // The session moves the bar to where it already is; telling it back
    // would scroll the view while its own pump runs.
    KelTeWidget w(nullptr, bareSession());
    // Both calls change the range or value, so they are applied, but under QSignalBlocker, so
    // scrollMoved never runs.
    w.setScrollBar(0, 40, 40, 25);
    w.setScrollBar(0, 80, 75, 25);
    QVERIFY(fakeLog().scrolls.empty());
    // findChild finds the KelScrollBar the constructor created as a child of the widget.
    auto* bar = w.findChild<QScrollBar*>();
    QVERIFY(bar);
    QCOMPARE(bar->maximum(), 80);
    QCOMPARE(bar->value(), 75);
    QCOMPARE(bar->pageStep(), 25);
    bar->setValue(60);  // the user drags
    // setValue is not blocked here, so valueChanged reaches scrollMoved and the session hears 60.
    QCOMPARE(fakeLog().scrolls.back(), 60);
}

void KelTeWidgetTest::resizeLeavesRoomForTheScrollBar()
{
    KelTeWidget w(nullptr, bareSession());
    w.resize(500, 300);
    // Qt holds back the resize event of a hidden widget until it is shown, so doResize runs here.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* bar = w.findChild<QScrollBar*>();
    QVERIFY(bar);
    const int sbw = bar->sizeHint().width();
    QVERIFY(sbw > 0);
    QVERIFY(!fakeLog().resizes.empty());
    // The session gets the width less the bar's hint (hint 15: 485 by 300); no keyboard panel
    // height is taken, so the height stays full.
    QCOMPARE(fakeLog().resizes.back(), std::make_pair(500 - sbw, 300));
    QCOMPARE(bar->geometry(), QRect(500 - sbw, 0, sbw, 300));
}

void KelTeWidgetTest::descriptorRunsThePump()
{
    Pipe p;
    KelTeWidget w(nullptr, bareSession());
    // Drains the byte so the notifier does not report it again.
    fakeLog().onCom = [&p](app_s*) { p.drain(); };
    w.useReadSocket(p.fd[0]);
    p.put('x');
    // The notifier fires from the event loop, so the count is polled until the pump has run once.
    QTRY_COMPARE(fakeLog().oncom, 1);
    // Stops watching, so the second byte must reach no pump in the 30 ms that follow.
    w.useReadSocket(0);
    p.put('y');
    QTest::qWait(30);
    QCOMPARE(fakeLog().oncom, 1);
}

void KelTeWidgetTest::pumpMayStopWatchingFromInside()
{
    // The host hung up: the pump disconnects, which stops watching the
    // descriptor from inside the notifier's own signal.
    Pipe p;
    auto* w = new KelTeWidget(nullptr, bareSession());
    // useReadSocket(0) runs inside the notifier's activated signal; deleteLater defers deleting
    // the notifier until the emission is over.
    fakeLog().onCom = [w](app_s*) { w->useReadSocket(0); };
    w->useReadSocket(p.fd[0]);
    p.put('x');
    QTRY_COMPARE(fakeLog().oncom, 1);
    QTest::qWait(30);
    QCOMPARE(fakeLog().oncom, 1);  // the byte is still there, but nobody listens
    // The destructor ends the session; the notifier is already gone.
    delete w;
}

void KelTeWidgetTest::updateTimerMayStopItselfFromInside()
{
    auto* w = new KelTeWidget(nullptr, bareSession());
    // stopUpdateTimer runs inside the timer's own timeout and only hands the timer to deleteLater.
    fakeLog().onUpdateTimer = [w](app_s*) { w->stopUpdateTimer(); };
    w->startUpdateTimer(w->app(), 5);
    QTRY_COMPARE(fakeLog().updateTicks, 1);
    // Six 5 ms intervals pass with no further tick.
    QTest::qWait(30);
    QCOMPARE(fakeLog().updateTicks, 1);
    // And a restart from inside the tick replaces the timer cleanly.
    fakeLog().onUpdateTimer = [w](app_s* app) {
        if (fakeLog().updateTicks < 3)
            w->startUpdateTimer(app, 5);
        else
            w->stopUpdateTimer();
    };
    w->startUpdateTimer(w->app(), 5);
    QTRY_COMPARE(fakeLog().updateTicks, 3);
    QTest::qWait(30);
    QCOMPARE(fakeLog().updateTicks, 3);
    delete w;
}

void KelTeWidgetTest::extendTogglesTheSessionSetting()
{
    app_s* app = bareSession();
    KelTeWidget w(nullptr, app);
    QVERIFY(!w.extend());
    w.toggleExtend();
    // toggleExtend writes the opposite of lpte->vextend; extend() reads lpte->vextend, so its
    // turning true shows the session applied the dictionary value.
    QCOMPARE(app->_dict->intValueForKey("vextend"), 1);
    QVERIFY(w.extend());
    w.toggleExtend();
    QCOMPARE(app->_dict->intValueForKey("vextend"), 0);
    QVERIFY(!w.extend());
    // One app_set_te_safe_values call per toggle.
    QCOMPARE(fakeLog().safeValues, 2);
}

// Print Screen is the session's business.
void KelTeWidgetTest::printScreenAsksItsSession()
{
    app_s* app = bareSession();
    KelTeWidget w(nullptr, app);
    // printScreen forwards to app_print_screen under a Busy guard.
    w.printScreen();
    QCOMPARE(fakeLog().printScreens, std::vector<app_s*>{app});
}

void KelTeWidgetTest::destructionEndsTheSessionAfterDetaching()
{
    Pipe p;
    app_s* app = bareSession();
    auto* w = new KelTeWidget(nullptr, app);
    // The destructor clears _widget before app_destroy; destroyedWithWidget staying 0 is what
    // shows that order.
    app->_widget = w;
    w->useReadSocket(p.fd[0]);
    w->startUpdateTimer(app, 5);
    // The destructor stops the update timer and the notifier as well as ending the session.
    delete w;
    QCOMPARE(fakeLog().destroyed, 1);
    QCOMPARE(fakeLog().destroyedWithWidget, 0);
    // Nothing of the widget fires afterwards.
    const int ticks = fakeLog().updateTicks;
    // A byte written after destruction must wake nothing.
    p.put('x');
    QTest::qWait(30);
    QCOMPARE(fakeLog().oncom, 0);
    QCOMPARE(fakeLog().updateTicks, ticks);
}

void KelTeWidgetTest::paintShowsSurfaceAndCaretOnlyOnTheLiveScreen()
{
    app_s* app = bareSession();
    // A real graphics instance, so paintEvent draws the surface instead of leaving it black.
    pgl_t* pgl = pglqt_wininit(app, nullptr);
    QVERIFY(pgl);
    app->pgl = pgl;
    auto* w = new KelTeWidget(nullptr, app);
    // 120 by 60, wider and taller than the 100 by 50 surface set below.
    w->resize(120, 60);
    pgl->widget = w;
    PGL_HWND hwnd = pgl_createhwnd(pgl);
    winsetsize(pgl, 100, 50);  // narrower than the widget, as before a resize lands
    winsetfgcolor(pgl, 0x00FF0000);  // blue (COLORREF 0x00BBGGRR)
    winfillrect(pgl, 0, 0, 100, 50);
    winsetcurcolor(pgl, 0x000000FF);  // a red caret
    // An 8 by 16 caret at (20, 10).
    PGL_CreateCaret(hwnd, nullptr, 8, 16);
    PGL_SetCaretPosEx(hwnd, 20, 10);
    PGL_ShowCaret(hwnd);

    const QRgb blue = QColor(0, 0, 255).rgb(), red = QColor(255, 0, 0).rgb(), black = QColor(0, 0, 0).rgb();
    // grab renders through paintEvent without showing the widget.
    QImage img = w->grab().toImage();
    // Inside the surface, below the caret: the blue fill.
    QCOMPARE(img.pixel(5, 40), blue);
    QCOMPARE(img.pixel(20, 10), red);   // a corner of the caret, filled or hollow
    // x 101 lies outside the 100-wide surface, so paintEvent fills it black through the region
    // difference.
    QCOMPARE(img.pixel(101, 20), black);  // beside the surface, left of the scroll bar

    app->lpte->_sb.sbcurline = 3;  // looking at the scrollback
    img = w->grab().toImage();
    // With sbcurline non-zero, paintCursor is skipped and the surface shows through.
    QCOMPARE(img.pixel(20, 10), blue);

    // The widget refers to pgl from its constructor's setPGL until its destructor's
    // setPGL(nullptr), so it goes first.
    delete w;
    winfreepgl(pgl);
}

// Creates the application object widgets need and runs every private slot as a test.
QTEST_MAIN(KelTeWidgetTest)
#include "keltewidget_test.moc"
