// The Qt host of the graphics layer: the application object, the frame
// widget that shows a window's surface and paints the caret over it, the
// blink tick, the clipboard and the modal dialogs. Only the application and
// its tests link this; the layers below never see Qt.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include "pgl.h"

class KelFrame;
class QPainter;

// What the host asks of the application when a window opens. The
// application registers it once, before the first window.
struct PglQtApp {
    // A new main window for the session (app_create_frame).
    QWidget* (*createframe)(struct app_s* app);
    // Record the main window and add the session's tab (app_use_frame).
    void (*useframe)(struct app_s* app, QWidget* frame);
    // The widget that shows the session's surface (app_get_widget).
    KelFrame* (*getwidget)(struct app_s* app);
};
void pglqt_setapp(const PglQtApp* hooks);

// The application object; creates it from the arguments given to
// winsetargs on first use.
class KelApplication : public QApplication {
    Q_OBJECT
public:
    KelApplication(int& argc, char** argv);
    void setApp(struct app_s* app) { _app = app; }
    struct app_s* app() const { return _app; }

private:
    struct app_s* _app = nullptr;
};

// The widget that shows a window's surface: paints the changed part of the
// image and the caret over it (the caret is never drawn into the surface).
class KelFrame : public QWidget {
    Q_OBJECT
public:
    explicit KelFrame(QWidget* parent = nullptr);
    ~KelFrame() override;

    void setPGL(pgl_t* pgl) { _pgl = pgl; }
    pgl_t* PGL() const { return _pgl; }

    virtual void setCursorColor(COLORREF colour);
    virtual QColor cursorColor() const { return _cursorColor; }
    // Paints the part (srcx, srcy, w, h) of `image` at (dstx, dsty); called
    // while the widget is painting.
    virtual void blit(int dstx, int dsty, const QImage& image, int srcx, int srcy, int w, int h);
    // The caret over the surface: filled with the focus, an outline without.
    virtual void paintCursor(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    pgl_t* _pgl = nullptr;
    QColor _cursorColor;
    QPainter* _painter = nullptr;  // the painter of the paint event in progress
};

// ---- C-callable entry points of the host --------------------------------------
void winsetargs(int argc, char** argv);
// wininit with the host around it: on first use the application object is
// created, the host's hooks installed, the application font registered
// ("Vera.ttf" of the resource directory, "Bitstream Vera Sans" 10 points as
// the default font); the application object is linked to `app`.
pgl_t* pglqt_wininit(struct app_s* app, const char* resourcedir);
KelApplication* pglqt_application();
// Uses `frame` (or makes one through the application), adds the session's
// tab, creates the window handle and a width x height surface; title "App".
void winopen(pgl_t* pgl, QWidget* frame, int width, int height);
// First call only: size the surface, app_onresize(force), show, raise and
// activate the frame.
void winresize(pgl_t* pgl, int width, int height);
int winmainloop();
