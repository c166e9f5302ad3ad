// The terminal widget of one tab.
#include "keltewidget.h"

#include "app.h"
#include "appprint.h"
#include "keldict.h"
#include "kelteframe.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {

constexpr int kBlinkMs = 530;  // the caret and text blink period
constexpr int kKeyboardHeight = 0;  // showButtons is never set without a panel

} // namespace

KelTeWidget::KelTeWidget(KelTeFrame* frame, struct app_s* app, QWidget* parent)
    : KelFrame(parent), _frame(frame), _app(app)
{
    setFocusPolicy(Qt::StrongFocus);
    setPGL(app ? app->pgl : nullptr);

    timer = new QTimer(this);
    timer->setInterval(kBlinkMs);
    connect(timer, &QTimer::timeout, this, &KelTeWidget::handle_timer);
    timer->start();

    // Range 1..1 until the session has scrollback to offer.
    _scrollBar = new KelScrollBar(Qt::Vertical, this);
    _scrollBar->setRange(1, 1);
    _scrollBar->setValue(1);
    _scrollBar->setTracking(true);
    _scrollBar->setFocusPolicy(Qt::NoFocus);
    connect(_scrollBar, &QScrollBar::sliderMoved, this, &KelTeWidget::scrollMoved);
    connect(_scrollBar, &QScrollBar::valueChanged, this, &KelTeWidget::scrollMoved);
}

KelTeWidget::~KelTeWidget()
{
    // The session must not call back into a widget that is going away.
    if (_app) {
        _app->_widget = nullptr;
        // Ending the session may free its graphics instance: the frame's own
        // destructor must not look at it afterwards.
        setPGL(nullptr);
        app_destroy(_app);
        _app = nullptr;
    }
    stopUpdateTimer();
    if (timer)
        timer->stop();
    useReadSocket(0);
    delete _scrollBar;
    _scrollBar = nullptr;
}

void KelTeWidget::leaveBusy()
{
    if (--_busy > 0)
        return;
    if (_deletePending) {
        _deletePending = false;
        deleteLater();
    } else if (_closePending) {
        _closePending = false;
        if (_frame)
            _frame->closeWidget(this);
    }
    if (_frame)
        _frame->widgetIdle();
}

void KelTeWidget::retire()
{
    _closing = true;
    if (timer)
        timer->stop();
    stopUpdateTimer();
    if (readSocket)
        readSocket->setEnabled(false);
}

void KelTeWidget::deleteWhenIdle()
{
    retire();
    if (isBusy())
        _deletePending = true;
    else
        deleteLater();
}

void KelTeWidget::useReadSocket(int fd)
{
    if (readSocket) {
        // This may run inside the notifier's own signal (the pump found the
        // connection closed): let Qt delete it once the emission is over.
        readSocket->setEnabled(false);
        QObject::disconnect(readSocket, nullptr, this, nullptr);
        readSocket->deleteLater();
        readSocket = nullptr;
    }
    _readFD = 0;
    if (fd == 0)
        return;
    _readFD = fd;
    readSocket = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readSocket, &QSocketNotifier::activated, this,
            [this](QSocketDescriptor socket) { handle_comevent(static_cast<int>(socket)); });
    readSocket->setEnabled(!_closing);
}

void KelTeWidget::startUpdateTimer(struct app_s* userdata, int msec)
{
    stopUpdateTimer();
    if (_closing)
        return;
    updateUserData = userdata;
    updateTimer = new QTimer(this);
    updateTimer->setInterval(msec);
    connect(updateTimer, &QTimer::timeout, this, &KelTeWidget::handle_update_timer);
    updateTimer->start();
}

void KelTeWidget::stopUpdateTimer()
{
    if (!updateTimer)
        return;
    // Called from the tick itself when a connect completes or fails.
    updateTimer->stop();
    QObject::disconnect(updateTimer, nullptr, this, nullptr);
    updateTimer->deleteLater();
    updateTimer = nullptr;
    updateUserData = nullptr;
}

void KelTeWidget::setScrollBar(int min, int max, int value, int pageStep)
{
    if (_scrollBar->minimum() == min && _scrollBar->maximum() == max && _scrollBar->value() == value)
        return;
    // The session already shows what it asks for here; only a move by the
    // user is news to it (and a range change alone would move the view).
    QSignalBlocker block(_scrollBar);
    _scrollBar->setRange(min, max);
    _scrollBar->setValue(value);
    _scrollBar->setPageStep(pageStep);
}

void KelTeWidget::setTitle(struct app_s* /*app*/, const QString& title, const QString& display)
{
    windowTitle = title;
    displayTitle = display;
    if (_frame)
        _frame->updateMenus();
}

void KelTeWidget::blit(int dstx, int dsty, const QImage& image, int srcx, int srcy, int w, int h)
{
    KelFrame::blit(dstx, dsty, image, srcx, srcy, w, h);
}

void KelTeWidget::printScreen()
{
    // The print dialog runs a nested event loop: the widget stays until it returns.
    Busy busy(this);
    if (_app && !_closing)
        app_print_screen(_app);
}

void KelTeWidget::setAuxKeyboard(const QString& name)
{
    _auxKeyboardName = name;
    doResize();
}

void KelTeWidget::showAuxKeyboard(bool show)
{
    // There is no keyboard panel to show yet; the wish is kept for it and
    // the panel stays hidden (showButtons false, no height taken).
    _auxKeyboardWanted = show;
    doResize();
    if (_frame)
        _frame->updateMenus();
}

void KelTeWidget::toggleExtend()
{
    if (!_app || !_app->lpte || !_app->_dict)
        return;
    // Kept in the session's dictionary in memory only; the file changes
    // when the user saves the settings.
    _app->_dict->setIntForKey("vextend", _app->lpte->vextend ? 0 : 1);
    {
        Busy busy(this);
        app_set_te_safe_values(_app, _app->_dict);
    }
    if (_frame)
        _frame->updateMenus();
}

bool KelTeWidget::extend() const
{
    return _app && _app->lpte && _app->lpte->vextend != 0;
}

QSize KelTeWidget::sizeForClient(const QSize& client) const
{
    return client + QSize(_scrollBar->sizeHint().width(), kKeyboardHeight);
}

void KelTeWidget::doResize()
{
    const int keyboardHeight = kKeyboardHeight;
    const int scrollWidth = _scrollBar->sizeHint().width();
    if (_app && _app->lpte && !_closing) {
        Busy busy(this);
        app_onresize(_app, width() - scrollWidth, height() - keyboardHeight, 0);
    }
    _scrollBar->setGeometry(width() - scrollWidth, 0, scrollWidth, height() - keyboardHeight);
}

void KelTeWidget::handle_comevent(int /*fd*/)
{
    if (_closing || !_app)
        return;
    Busy busy(this);
    app_oncom(_app);
}

void KelTeWidget::handle_timer()
{
    if (_closing || !_pgl)
        return;
    Busy busy(this);
    handle_blink(_pgl);
}

void KelTeWidget::handle_update_timer()
{
    if (_closing || !updateUserData)
        return;
    Busy busy(this);
    app_update_timer(updateUserData);
}

void KelTeWidget::scrollMoved(int value)
{
    if (_closing || !_app || _app->emlib != EM_UNIX)
        return;
    Busy busy(this);
    app_scrolled(_app, value);
}

void KelTeWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRect surface;
    if (_pgl && _pgl->psd && !_closing) {
        Busy busy(this);
        surface = QRect(0, 0, _pgl->psd->width, _pgl->psd->height);
        const QRect r = event->rect() & surface;
        _painter = &painter;
        if (!r.isEmpty()) {
            winsetupdate(_pgl, r.x(), r.y(), r.width(), r.height());
            winpaint(_pgl, 0);
        }
        // The caret marks the live screen; over scrollback it would point
        // at a line the host cannot write to.
        if (!_app || !_app->lpte || _app->lpte->_sb.sbcurline == 0)
            paintCursor(this);
        _painter = nullptr;
    }
    // Between a resize and the session's new surface the widget can be
    // larger than the surface.
    for (const QRect& r : event->region() - QRegion(surface))
        painter.fillRect(r, Qt::black);
}

// A session is not painted while its tab is not on the screen (a new
// window, a tab behind another): what it owes is painted as it shows.
void KelTeWidget::showEvent(QShowEvent* event)
{
    KelFrame::showEvent(event);
    if (_closing || !_app)
        return;
    Busy busy(this);
    app_onsync(_app);
}

void KelTeWidget::resizeEvent(QResizeEvent* event)
{
    KelFrame::resizeEvent(event);
    doResize();
}

void KelTeWidget::keyPressEvent(QKeyEvent* event)
{
    if (_closing || !_app) {
        event->ignore();
        return;
    }
    event->accept();
    Busy busy(this);
    _inKeyEvent = true;
    _eventModifiers = event->modifiers();

    const int key = event->key();
    int code = 0;
    if (key == Qt::Key_Backspace) {
        code = 319;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        code = 13;
    } else {
        const QString text = event->text();
        const int k = text.isEmpty() ? key : text.at(0).unicode();
        // Named keys first by their key code: X11 reports Delete with the
        // text DEL, which would otherwise hide its own code.
        if (key >= Qt::Key_Escape)
            code = transkeydown(key, 0);
        if (!code)
            code = transkeydown(k, 0);
        if (!code)
            code = transchar(k, 0);
    }
    _inKeyEvent = false;
    if (code)
        app_onkey(_app, code);
}

// The session's number for a mouse button, -1 for one it does not use.
static int sessionButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    int b = button == Qt::LeftButton ? APP_MOUSE_LEFT
          : button == Qt::MiddleButton ? APP_MOUSE_MIDDLE
          : button == Qt::RightButton ? APP_MOUSE_RIGHT : -1;
    return b >= 0 && (modifiers & Qt::ShiftModifier) ? b | APP_MOUSE_SHIFT : b;
}

void KelTeWidget::mousePressEvent(QMouseEvent* event)
{
    const int button = sessionButton(event->button(), event->modifiers());
    if (_closing || !_app || button < 0)
        return;
    Busy busy(this);
    const QPoint p = event->position().toPoint();
    app_mouse_press(_app, button, p.x(), p.y());
}

void KelTeWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Moves arrive while a button is held; only a drag with the left one
    // selects.
    if (_closing || !_app || !(event->buttons() & Qt::LeftButton))
        return;
    Busy busy(this);
    const QPoint p = event->position().toPoint();
    app_mouse_move(_app, APP_MOUSE_LEFT, p.x(), p.y());
}

void KelTeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const int button = sessionButton(event->button(), event->modifiers());
    if (_closing || !_app || button < 0)
        return;
    Busy busy(this);
    const QPoint p = event->position().toPoint();
    app_mouse_release(_app, button, p.x(), p.y());
}

void KelTeWidget::wheelEvent(QWheelEvent* event)
{
    // 3270 screens have no scrollback.
    if (_closing || !_app || _app->emlib != EM_UNIX) {
        event->ignore();
        return;
    }
    _scrollBar->takeWheelEvent(event);
}

void KelTeWidget::focusInEvent(QFocusEvent* event)
{
    KelFrame::focusInEvent(event);
    if (!_frame)
        return;
    // New windows open next to the one the user last worked in.
    KelTeFrame::currentWindowX = _frame->x();
    KelTeFrame::currentWindowY = _frame->y();
    _frame->updateMenus();
}

// A terminal's control characters are Ctrl with a letter or one of @ [ \ ] ^ _
// (Ctrl+E ends the line in a shell, Ctrl+M is Return). Some menu shortcuts
// use the same keys; while the terminal has the focus the key is the
// host's, and the menu keeps its entry.
bool KelTeWidget::isControlCharacterKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier)
        return false;
    const int key = event->key();
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_At || key == Qt::Key_BracketLeft ||
           key == Qt::Key_Backslash || key == Qt::Key_BracketRight || key == Qt::Key_AsciiCircum ||
           key == Qt::Key_Underscore || key == Qt::Key_Space;
}

bool KelTeWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && isControlCharacterKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return KelFrame::event(event);
}

bool KelTeWidget::focusNextPrevChild(bool /*next*/)
{
    // Tab and Backtab are terminal keys, never focus moves.
    return false;
}
