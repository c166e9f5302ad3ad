// The terminal widget of one tab: shows the session's surface, carries the
// scroll bar over the scrollback, turns key and mouse events into session
// input, watches the connection's descriptor and runs the session's timers.
#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include "qt/pglqt.h"

struct app_s;
class KelTeFrame;

class KelScrollBar : public QScrollBar {
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;
    void takeWheelEvent(QWheelEvent* e) { wheelEvent(e); }
};

class KelTeWidget : public KelFrame {
    Q_OBJECT
public:
    KelTeWidget(KelTeFrame* frame, struct app_s* app, QWidget* parent = nullptr);
    ~KelTeWidget() override;

    struct app_s* app() const { return _app; }
    KelTeFrame* frame() const { return _frame; }

    // Watch `fd` for reading (0: stop watching).
    void useReadSocket(int fd);
    // A repeating timer of `msec` calling app_update_timer(userdata).
    void startUpdateTimer(struct app_s* userdata, int msec);
    void stopUpdateTimer();
    void setScrollBar(int min, int max, int value, int pageStep);
    void setTitle(struct app_s* app, const QString& title, const QString& display);
    void blit(int dstx, int dsty, const QImage& image, int srcx, int srcy, int w, int h) override;
    void printScreen();
    void setAuxKeyboard(const QString& name);
    void showAuxKeyboard(bool show);
    bool auxKeyboardShown() const { return showButtons; }
    void toggleExtend();
    bool extend() const;
    void doResize();
    // The widget size whose terminal area (left of the scroll bar, above
    // the keyboard panel) is `client`.
    QSize sizeForClient(const QSize& client) const;

    // Key translation: the internal key code of a key, 0 when none.
    int transkeydown(int key, int flags);
    int transchar(int c, int scan);

    QString windowTitle;
    QString displayTitle;

public slots:
    void handle_comevent(int fd);
    void handle_timer();
    void handle_update_timer();
    void scrollMoved(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;  // Tab belongs to the terminal
    bool event(QEvent* event) override;            // control characters before menu shortcuts

private:
    static bool isControlCharacterKey(const QKeyEvent* event);
    friend class KelTeTabWidget;
    friend class KelTeFrame;

    // Counts the widget's own handlers that are calling into the session; a
    // modal dialog inside one of them runs a nested event loop, so the widget
    // must not be deleted until the count is back to 0.
    class Busy {
    public:
        explicit Busy(KelTeWidget* w) : _w(w) { ++_w->_busy; }
        ~Busy() { _w->leaveBusy(); }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        KelTeWidget* _w;
    };
    void leaveBusy();
    bool isBusy() const { return _busy > 0; }
    // The tab is gone: no timer, descriptor or event reaches the session again.
    void retire();
    bool retired() const { return _closing; }
    // deleteLater now, or once the last of the widget's handlers returns.
    void deleteWhenIdle();
    void closeWhenIdle() { _closePending = true; }
    Qt::KeyboardModifiers keyModifiers() const;

    bool showButtons = false;
    KelTeFrame* _frame;
    QSocketNotifier* readSocket = nullptr;
    int _readFD = 0;
    struct app_s* _app;
    QTimer* timer = nullptr;
    KelScrollBar* _scrollBar = nullptr;
    QTimer* updateTimer = nullptr;
    struct app_s* updateUserData = nullptr;

    QString _auxKeyboardName;            // the layout asked for by setAuxKeyboard
    bool _auxKeyboardWanted = false;     // what showAuxKeyboard asked for
    int _busy = 0;
    bool _closing = false;
    bool _closePending = false;
    bool _deletePending = false;
    bool _inKeyEvent = false;
    Qt::KeyboardModifiers _eventModifiers;  // of the key event being handled
};
