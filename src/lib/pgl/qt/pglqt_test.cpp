// The Qt host on the offscreen platform: what reaches the screen after
// drawing, the caret over the surface, resizing, the modal dialogs and the
// clipboard.
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "kelentry.h"
#include "paths.h"
#include "pglqt.h"

namespace {

// COLORREF 0x00BBGGRR.
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kGreen = 0x0000FF00;
constexpr COLORREF kBlue = 0x00FF0000;
// QRgb is 0xAARRGGBB, the reverse byte order of COLORREF; images converted to RGB32 read back
// every pixel with alpha 0xFF, so black compares as this value.
constexpr QRgb kBlack = 0xFF000000;

// Set in main before the first window; pglqt_wininit registers the application font from it only
// once per process and only when the path is absolute.
std::string g_resourcedir;

// A frame widget that records what the layer asked it to blit and paints
// the caret after the surface, as the terminal widget does.
class CountingFrame : public KelFrame {
public:
    using KelFrame::KelFrame;

    // Every blit call, inside or outside a paint event, adds one; settle sets it back to zero.
    int blits = 0;
    QRect lastBlit;

    void blit(int dstx, int dsty, const QImage& image, int srcx, int srcy, int w, int h) override
    {
        ++blits;
        lastBlit = QRect(dstx, dsty, w, h);
        // Forwarding keeps the real drawing, so the screenshots still show the surface.
        KelFrame::blit(dstx, dsty, image, srcx, srcy, w, h);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        KelFrame::paintEvent(event);
        // KelFrame::paintEvent has already cleared _painter and ended its painter, so paintCursor
        // begins its own QPainter; the widget is still inside its paint event, so the caret is
        // drawn now rather than scheduled with update().
        paintCursor(this);
    }
};

// One session as the fake application sees it.
struct FakeSession {
    // A top-level window; whoever deletes it also deletes the child widget with it.
    QWidget* frame = nullptr;
    CountingFrame* widget = nullptr;
    int useframes = 0;
    // Counts calls of the resize callback; width and height keep the last size it was given.
    int resizes = 0;
    int width = 0, height = 0;
};

// The host never looks inside app_s: it only hands the pointer back to the hooks, so a FakeSession
// address passed through appOf is cast back here. Valid only for pointers made by appOf.
FakeSession* sessionOf(struct app_s* app)
{
    return static_cast<FakeSession*>(static_cast<void*>(app));
}

struct app_s* appOf(FakeSession* s)
{
    return static_cast<struct app_s*>(static_cast<void*>(s));
}

QWidget* fakeCreateFrame(struct app_s* app)
{
    FakeSession* s = sessionOf(app);
    s->frame = new QWidget;
    return s->frame;
}

void fakeUseFrame(struct app_s* app, QWidget* frame)
{
    FakeSession* s = sessionOf(app);
    ++s->useframes;
    // A child of the frame, so deleting the frame deletes it too, and the KelFrame destructor then
    // clears the context's widget pointer.
    s->widget = new CountingFrame(frame);
}

KelFrame* fakeGetWidget(struct app_s* app)
{
    // winopen calls useframe before getwidget, so this is already set when the host asks.
    return sessionOf(app)->widget;
}

// Registered in initTestCase; the last argument is ignored here. Sizing widget and frame to the
// surface lets the widget show all of it with no black margin.
void fakeOnResize(struct app_s* app, int width, int height, int)
{
    FakeSession* s = sessionOf(app);
    ++s->resizes;
    s->width = width;
    s->height = height;
    if (s->widget)
        s->widget->resize(width, height);
    if (s->frame)
        s->frame->resize(width, height);
}

const PglQtApp kFakeApp = {fakeCreateFrame, fakeUseFrame, fakeGetWidget};

// A window opened as the application opens one; closed in the order the
// application uses (context first, then the window).
struct Window {
    // Its address is handed to the host as the app pointer, so a Window must not move once opened;
    // openWindow keeps it on the heap.
    FakeSession session;
    pgl_t* pgl = nullptr;

    ~Window()
    {
        // After winfreepgl the widget's PGL() is null, so deleting the frame and its child widget
        // next reaches no freed context.
        winfreepgl(pgl);
        delete session.frame;
    }
    CountingFrame* widget() const { return session.widget; }
    QWidget* frame() const { return session.frame; }
};

// With map false neither winresize nor the expose wait runs: the frame stays hidden, and the test
// can size and show it itself.
std::unique_ptr<Window> openWindow(int width, int height, bool map = true)
{
    auto w = std::make_unique<Window>();
    // Every window goes through pglqt_wininit, which reuses the one application object and links
    // it to this session.
    w->pgl = pglqt_wininit(appOf(&w->session), g_resourcedir.c_str());
    winopen(w->pgl, nullptr, width, height);
    if (map) {
        winresize(w->pgl, width, height);
        // A window that is never exposed only warns; the test's own checks then fail on what
        // reaches the screen.
        if (!QTest::qWaitForWindowExposed(w->frame()))
            qWarning("window not exposed");
    }
    return w;
}

// Lets every pending update reach the widgets, then forgets what they did.
void settle(Window& w)
{
    // A paint can post further updates (a blit outside a paint event becomes update()), so events
    // are processed more than once; the counters are then cleared so the next check sees only
    // later drawing.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    w.widget()->blits = 0;
    w.widget()->lastBlit = QRect();
}

QRgb surfacePixel(const pgl_t* pgl, int x, int y)
{
    // stride is in bytes and a pixel takes four, so a row holds stride / 4 pixels: with a stride
    // of 480, (10, 5) reads index 5 * 120 + 10 = 610. The value keeps the surface's own alpha
    // byte, which callers force to 0xFF.
    return pgl->psd->pixels[static_cast<size_t>(y) * (pgl->psd->stride / 4) + x];
}

// A fresh render of the whole widget.
QImage shot(Window& w)
{
    // grab() runs paintEvent into a pixmap, so this is what a full repaint draws, caret included,
    // whatever earlier partial paints left.
    return w.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window shows now: the backing store, as the partial paints left it.
QImage onScreen(Window& w)
{
    // A child without a layout sits at the frame's origin, so the rectangle from (0, 0) with the
    // widget's size covers exactly the widget.
    const QSize size = w.widget()->size();
    QWidget* frame = w.frame();
    return frame->screen()->grabWindow(frame->winId(), 0, 0, size.width(), size.height()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Runs `act` on the modal widget as soon as one is open (the caller then
// enters the dialog's own event loop).
void whenModal(std::function<void(QWidget*)> act, int triesLeft = 400)
{
    // The timer fires inside the dialog's own event loop once the caller enters it; until a modal
    // widget is active it reschedules itself every 5 ms, up to 400 more times. act is copied into
    // each closure, so it outlives this call.
    QTimer::singleShot(5, [act, triesLeft] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
        else if (triesLeft > 0)
            whenModal(act, triesLeft - 1);
    });
}

// Types `text` as key presses, one character each (QTest::keyClicks takes
// Latin-1 letters only).
void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        // Key code 0 with the character as the event text: QLineEdit inserts the text, so letters
        // outside Latin-1 reach the edit unchanged. sendEvent delivers at once, before the next
        // character.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

// QTest runs initTestCase before the other private slots; each slot's windows are unique_ptrs
// freed when it returns.
class PglQtTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Hooks and the resize callback must be in place before the first window opens, since
        // winopen and winresize call them.
        pglqt_setapp(&kFakeApp);
        pgl_setappcallbacks(fakeOnResize, nullptr);
    }

    void applicationFontIsVeraAtTenPoints()
    {
        // The font is registered by the first pglqt_wininit of the process; mapping the window is
        // not needed for it.
        auto w = openWindow(40, 20, false);
        QCOMPARE(QApplication::font().family(), QStringLiteral("Bitstream Vera Sans"));
        QCOMPARE(QApplication::font().pointSize(), 10);
        // The application object is the one recorded in the context, and it is linked to the
        // session of the latest wininit.
        QCOMPARE(static_cast<void*>(pglqt_application()), w->pgl->qapp);
        QCOMPARE(pglqt_application()->app(), appOf(&w->session));
    }

    void openSetsTitleHandleAndImage()
    {
        auto w = openWindow(64, 32, false);
        QCOMPARE(w->frame()->windowTitle(), QStringLiteral("App"));
        QCOMPARE(w->session.useframes, 1);
        QVERIFY(w->pgl->hwnd);
        // The window handle points back to its context, and context and widget point at each
        // other.
        QCOMPARE(w->pgl->hwnd->pgl, w->pgl);
        QCOMPARE(w->widget()->PGL(), w->pgl);
        QCOMPARE(w->pgl->widget, static_cast<void*>(w->widget()));
        // Only winresize shows the frame, and this window was opened without it.
        QVERIFY(!w->frame()->isVisible());
    }

    void paintsOnlyTheChangedRectangle()
    {
        auto w = openWindow(200, 100);
        // Waits for the first paint after mapping; settle then clears what it recorded.
        QTRY_VERIFY(w->widget()->blits > 0);
        settle(*w);

        winsetfgcolor(w->pgl, kRed);
        // The fill should reach the widget as one update of exactly its rectangle, painted by one
        // blit; an update count of zero means the paint used up the pending update.
        winfillrect(w->pgl, 10, 20, 30, 5);
        QTRY_COMPARE(w->widget()->blits, 1);
        QCOMPARE(w->widget()->lastBlit, QRect(10, 20, 30, 5));
        QCOMPARE(w->pgl->psd->update.count, 0);
    }

    void screenShowsTheSurfaceAfterPartialPaints()
    {
        auto w = openWindow(120, 60);
        QTRY_VERIFY(w->widget()->blits > 0);
        settle(*w);
        const COLORREF colours[] = {kRed, kGreen, kBlue, 0x00336699};
        // Fills at (5, 3), (30, 13), (55, 23) and (80, 33), each 20 by 15, with events processed
        // after each, so every one is shown by a paint of its own rectangle.
        for (int i = 0; i < 4; ++i) {
            winsetfgcolor(w->pgl, colours[i]);
            winfillrect(w->pgl, 5 + i * 25, 3 + i * 10, 20, 15);
            QCoreApplication::processEvents();
        }
        windrawline(w->pgl, 10, 55, 70, 45);
        // No pending update left means the line's paint has happened too.
        QTRY_VERIFY(w->pgl->psd->update.count == 0);

        // What the window shows after the partial paints and a fresh render
        // of the widget both equal the surface.
        const QImage shown = onScreen(*w);
        const QImage rendered = shot(*w);
        QCOMPARE(shown.size(), QSize(120, 60));
        int wrong = 0, wrongRendered = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) {
                // Surface pixels carry their own alpha byte; forcing 0xFF matches the RGB32
                // readback.
                const QRgb want = surfacePixel(w->pgl, x, y) | 0xFF000000u;
                wrong += shown.pixel(x, y) != want;
                wrongRendered += rendered.pixel(x, y) != want;
            }
        QCOMPARE(wrong, 0);
        QCOMPARE(wrongRendered, 0);
        // (10, 5) lies inside the first, red fill, which spans x 5 to 24 and y 3 to 17.
        QCOMPARE(rendered.pixel(10, 5), QColor(255, 0, 0).rgb());
    }

    void caretFilledWithFocusHollowWithout()
    {
        auto w = openWindow(80, 40);
        PGL_HWND hwnd = w->pgl->hwnd;
        winsetcurcolor(w->pgl, kGreen);
        // An 8 by 16 caret at (20, 10) covers x 20 to 27 and y 10 to 25.
        PGL_CreateCaret(hwnd, nullptr, 8, 16);
        PGL_SetCaretPosEx(hwnd, 20, 10);
        PGL_ShowCaret(hwnd);

        w->frame()->activateWindow();
        // The caret is filled only while the widget has focus, so the window must be active first.
        QVERIFY(QTest::qWaitForWindowActive(w->frame()));
        w->widget()->setFocus();
        QTRY_VERIFY(w->widget()->hasFocus());
        QCOMPARE(PGL_GetFocus(), hwnd);

        const QRgb green = QColor(0, 255, 0).rgb();
        QImage img = shot(*w);
        int inside = 0;
        for (int y = 10; y < 26; ++y)
            for (int x = 20; x < 28; ++x)
                inside += img.pixel(x, y) == green;
        // All 128 cells are green; the four checks below sit one pixel outside each edge.
        QCOMPARE(inside, 8 * 16);
        QCOMPARE(img.pixel(19, 10), kBlack);
        QCOMPARE(img.pixel(28, 10), kBlack);
        QCOMPARE(img.pixel(20, 26), kBlack);
        QCOMPARE(img.pixel(20, 9), kBlack);

        // Moving the caret repaints only its old and new cells (one paint of
        // their bounding box): the surface comes back where the caret was, the
        // caret shows over the surface where it is.
        settle(*w);
        PGL_SetCaretPosEx(hwnd, 40, 12);
        QTRY_COMPARE(w->widget()->blits, 1);
        // Old cells (20..27, 10..25) and new cells (40..47, 12..27) merge into one paint of their
        // bounding box, from (20, 10) to (47, 27): 28 by 18.
        QCOMPARE(w->widget()->lastBlit, QRect(20, 10, 28, 18));
        img = onScreen(*w);
        QCOMPARE(img.pixel(20, 10), kBlack);
        QCOMPARE(img.pixel(27, 25), kBlack);
        QCOMPARE(img.pixel(40, 12), green);
        QCOMPARE(img.pixel(47, 27), green);
        // (48, 27) is one pixel right of the new caret's last column.
        QCOMPARE(img.pixel(48, 27), kBlack);
        // Back at (20, 10), so the outline checks below use the first position.
        PGL_SetCaretPosEx(hwnd, 20, 10);

        w->widget()->clearFocus();
        QTRY_VERIFY(!w->widget()->hasFocus());
        // focusOutEvent sets caret_drawn and zeroes caret_count, so the outline shows steadily.
        QCOMPARE(w->pgl->caret_drawn, 1);
        QCOMPARE(w->pgl->caret_count, 0);
        img = shot(*w);
        // paintCursor draws a one-pixel outline of (20, 10, 7, 15), so columns 20 and 27 and rows
        // 10 and 25 are green: corners and mid-edge points.
        for (QPoint p : {QPoint(20, 10), QPoint(27, 10), QPoint(20, 25), QPoint(27, 25), QPoint(23, 10),
                         QPoint(20, 17), QPoint(27, 17), QPoint(23, 25)})
            QCOMPARE(img.pixel(p), green);
        int hollow = 0;
        for (int y = 11; y < 25; ++y)
            for (int x = 21; x < 27; ++x)
                hollow += img.pixel(x, y) == kBlack;
        // The inside, x 21 to 26 and y 11 to 24, is 6 by 14 = 84 pixels of surface black.
        QCOMPARE(hollow, 6 * 14);

        // A hidden caret leaves the surface as it is.
        PGL_HideCaret(hwnd);
        img = shot(*w);
        QCOMPARE(img.pixel(20, 10), kBlack);
    }

    void twoWindowsKeepTheirColours()
    {
        // Each window has its own context, surface and image; drawing both in alternation would
        // mix the colours if any of these were shared.
        auto a = openWindow(60, 20);
        auto b = openWindow(60, 20);
        winsetfgcolor(a->pgl, kRed);
        winsetfgcolor(b->pgl, kBlue);
        for (int i = 0; i < 6; ++i) {
            // Six 10-wide stripes cover all 60 columns; sampling every seventh column from 0 to 56
            // hits each stripe.
            winfillrect(a->pgl, i * 10, 0, 10, 20);
            winfillrect(b->pgl, i * 10, 0, 10, 20);
        }
        const QImage ia = shot(*a), ib = shot(*b);
        for (int x = 0; x < 60; x += 7) {
            QCOMPARE(ia.pixel(x, 10), QColor(255, 0, 0).rgb());
            QCOMPARE(ib.pixel(x, 10), QColor(0, 0, 255).rgb());
        }
    }

    void resizeOnlyOnce()
    {
        auto w = openWindow(200, 100, false);
        // The first winresize calls the resize callback once, shows the frame and sets mapped.
        winresize(w->pgl, 200, 100);
        QCOMPARE(w->session.resizes, 1);
        QCOMPARE(w->session.width, 200);
        QVERIFY(w->frame()->isVisible());
        QCOMPARE(w->pgl->mapped, 1);

        w->frame()->hide();
        // Once mapped, winresize returns at once: no callback, the surface keeps 200 by 100 and
        // the hidden frame stays hidden.
        winresize(w->pgl, 300, 150);
        QCOMPARE(w->session.resizes, 1);
        QCOMPARE(w->pgl->psd->width, 200);
        QCOMPARE(w->pgl->psd->height, 100);
        QVERIFY(!w->frame()->isVisible());
    }

    void setSizeKeepsAValidImage()
    {
        auto w = openWindow(100, 50);
        const void* before = w->pgl->qimage;
        // The same size keeps the image object: only a real surface change replaces it.
        winsetsize(w->pgl, 100, 50);
        QCOMPARE(w->pgl->qimage, before);

        winsetsize(w->pgl, 320, 240);
        w->widget()->resize(320, 240);
        auto* image = static_cast<QImage*>(w->pgl->qimage);
        QVERIFY(image);
        // The new image wraps the new surface's pixels with no copy: same address, size and
        // stride, RGB32.
        QCOMPARE(static_cast<const void*>(image->constBits()), static_cast<const void*>(w->pgl->psd->pixels));
        QCOMPARE(image->size(), QSize(320, 240));
        QCOMPARE(image->bytesPerLine(), w->pgl->psd->stride);
        QCOMPARE(image->format(), QImage::Format_RGB32);

        winsetfgcolor(w->pgl, kGreen);
        winfillrect(w->pgl, 250, 150, 40, 40);
        QCOMPARE(shot(*w).pixel(260, 160), QColor(0, 255, 0).rgb());

        for (int i = 0; i < 300; ++i) {
            // Sizes run from 1 to 400 by 1 to 300, e.g. i = 1 gives 38 by 54. Events are processed
            // only on every 25th step, after the widget takes the surface's size, so each of those
            // paints must use the image of the latest surface.
            const int width = 1 + (i * 37) % 400, height = 1 + (i * 53) % 300;
            winsetsize(w->pgl, width, height);
            winfillrect(w->pgl, 0, 0, width / 2, height / 2);
            if (i % 25 == 0) {
                w->widget()->resize(width, height);
                QCoreApplication::processEvents();
            }
        }
        winsetsize(w->pgl, 90, 70);
        w->widget()->resize(90, 70);
        winfillrect(w->pgl, 0, 0, 90, 70);
        image = static_cast<QImage*>(w->pgl->qimage);
        QCOMPARE(static_cast<const void*>(image->constBits()), static_cast<const void*>(w->pgl->psd->pixels));
        // The fill colour is still green from before the loop; (89, 69) is the last pixel of the
        // final 90 by 70 surface.
        QCOMPARE(shot(*w).pixel(89, 69), QColor(0, 255, 0).rgb());
    }

    void widgetLargerThanSurfaceShowsBlack()
    {
        auto w = openWindow(40, 20);
        winsetfgcolor(w->pgl, kRed);
        winfillrect(w->pgl, 0, 0, 40, 20);
        // The widget now exceeds the surface by 20 columns and 10 rows, which paintEvent fills
        // black.
        w->widget()->resize(60, 30);
        const QImage img = shot(*w);
        QCOMPARE(img.pixel(39, 19), QColor(255, 0, 0).rgb());
        QCOMPARE(img.pixel(50, 10), kBlack);
        QCOMPARE(img.pixel(10, 25), kBlack);
    }

    void widgetDestroyedBeforeTheContext()
    {
        FakeSession session;
        pgl_t* pgl = pglqt_wininit(appOf(&session), g_resourcedir.c_str());
        winopen(pgl, nullptr, 50, 50);
        // Deleting the frame deletes its child widget, whose destructor clears pgl->widget.
        delete session.frame;
        QVERIFY(!pgl->widget);
        // Drawing and invalidating now run with no widget; the repaint hook returns when there is
        // none.
        winfillrect(pgl, 0, 0, 10, 10);
        PGL_InvalidateRect(pgl->hwnd, nullptr);
        winfreepgl(pgl);
    }

    void contextFreedBeforeTheWidget()
    {
        FakeSession session;
        pgl_t* pgl = pglqt_wininit(appOf(&session), g_resourcedir.c_str());
        winopen(pgl, nullptr, 50, 50);
        // Freeing the context removes its surface, and the surface-changed hook detaches the
        // widget before the context goes.
        winfreepgl(pgl);
        QVERIFY(!session.widget->PGL());
        // A paint with no context only fills the widget black.
        session.widget->grab();
        delete session.frame;
    }

    void yesNoIsOneOnlyForYes()
    {
        auto w = openWindow(40, 20, false);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(QMessageBox::Yes)->click();
        });
        // A UTF-8 message must arrive as the same text, under the caller's title and with a
        // warning icon.
        QCOMPARE(winshowyesno(w->pgl, "Host key", "Trust h\xC3\xB6st?"), 1);
        QCOMPARE(title, QStringLiteral("Host key"));
        QCOMPARE(text, QString::fromUtf8("Trust h\xC3\xB6st?"));
        QCOMPARE(icon, QMessageBox::Warning);

        // No and closing the box both give 0: only a click on Yes agrees.
        whenModal([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click(); });
        QCOMPARE(winshowyesno(w->pgl, "t", "m"), 0);

        whenModal([](QWidget* modal) { modal->close(); });
        QCOMPARE(winshowyesno(w->pgl, "t", "m"), 0);
    }

    void fatalErrorBox()
    {
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        });
        // With no context the box has no parent; whatever the fatal flag, the title is "Fatal
        // error" and there is a single Ok button.
        winshowfatalerror(nullptr, 1, "no session");
        QCOMPARE(title, QStringLiteral("Fatal error"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
    }

    void entryReturnsUtf8OnOkAndNullOnCancel()
    {
        auto w = openWindow(40, 20, false);
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QString prompt;
        whenModal([&](QWidget* modal) {
            auto* entry = qobject_cast<KelEntry*>(modal);
            QVERIFY(entry);
            auto* edit = entry->findChild<QLineEdit*>("editBox");
            echo = edit->echoMode();
            prompt = entry->findChild<QLabel*>("promptText")->text();
            typeText(edit, QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"));
            entry->findChild<QPushButton*>("okButton")->click();
        });
        // password 1 turns on password echo; the message becomes the prompt unchanged, markup
        // included.
        char* text = wingetentry(w->pgl, "Password", 1, "<b>Password for bob:</b>");
        QVERIFY(text);
        QCOMPARE(QByteArray(text), QByteArray("Gr\xC3\xBC\xC3\x9F" "e"));
        // The result is a malloc'd UTF-8 copy owned by the caller.
        free(text);
        QCOMPARE(echo, QLineEdit::Password);
        QCOMPARE(prompt, QStringLiteral("<b>Password for bob:</b>"));

        whenModal([&](QWidget* modal) {
            auto* entry = qobject_cast<KelEntry*>(modal);
            auto* edit = entry->findChild<QLineEdit*>("editBox");
            echo = edit->echoMode();
            edit->setText("typed");
            entry->findChild<QPushButton*>("cancelButton")->click();
        });
        // Cancel gives null even after text was typed.
        QVERIFY(!wingetentry(w->pgl, "User", 0, "User name:"));
        QCOMPARE(echo, QLineEdit::Normal);

        whenModal([](QWidget* modal) { modal->close(); });
        // Closing the dialog counts as cancel.
        QVERIFY(!wingetentry(w->pgl, "User", 0, "User name:"));
    }

    // A question without a title would be a blank entry in window lists and
    // task bars: it gets the program's name.
    void dialogsAlwaysHaveATitle()
    {
        auto w = openWindow(40, 20, false);
        for (const char* given : {"", "  ", static_cast<const char*>(nullptr)}) {
            QString yesNoTitle, entryTitle;
            whenModal([&](QWidget* modal) {
                yesNoTitle = modal->windowTitle();
                modal->close();
            });
            winshowyesno(w->pgl, given, "m");
            // Scheduled only after the yes/no box has returned, so this one finds the entry
            // dialog.
            whenModal([&](QWidget* modal) {
                entryTitle = modal->windowTitle();
                modal->close();
            });
            // A closed entry gives null, which free accepts.
            free(wingetentry(w->pgl, given, 0, "m"));
            QCOMPARE(yesNoTitle, QStringLiteral("Kestrel VRN"));
            QCOMPARE(entryTitle, QStringLiteral("Kestrel VRN"));
        }
    }

    void clipboardRoundTripIsUtf8()
    {
        // The clipboard hooks never use the context, so a null one works.
        wincopytext(nullptr, "caf\xC3\xA9 \xE2\x94\x80");
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QString::fromUtf8("caf\xC3\xA9 \xE2\x94\x80"));
        char* text = wingetcopytext(nullptr);
        QVERIFY(text);
        QCOMPARE(QByteArray(text), QByteArray("caf\xC3\xA9 \xE2\x94\x80"));
        free(text);

        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        // An empty clipboard gives null, not an empty string.
        QVERIFY(!wingetcopytext(nullptr));

        // The primary selection is its own: where the desktop has one it
        // round-trips without touching the clipboard, elsewhere nothing.
        wincopytextto(nullptr, PGL_PRIMARY, "sel");
        char* primary = wingetcopytextfrom(nullptr, PGL_PRIMARY);
        if (QGuiApplication::clipboard()->supportsSelection())
            QCOMPARE(QByteArray(primary), QByteArray("sel"));
        else
            QVERIFY(!primary);
        free(primary);
        // The clipboard is still empty: copying to the primary selection left it alone.
        QVERIFY(!wingetcopytext(nullptr));
    }
};

int main(int argc, char** argv)
{
    // Read first, so every window's wininit can register the font.
    g_resourcedir = kestrel_resource_dir();
    // winsetargs must precede the first pglqt_application: once the application object exists,
    // later arguments are ignored.
    winsetargs(argc, argv);
    // Widgets need the application object, so it is made before any test runs.
    if (!pglqt_application())
        return 1;
    PglQtTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "pglqt_test.moc"
