// The Qt host of the graphics layer: the application object, the frame
// widget that copies changed parts of a window's surface to the screen, the
// message boxes, the text entry dialog and the clipboard.
#include "pglqt.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kelentry.h"
#include "trace.h"

namespace {

// QApplication keeps a reference to argc and the argv array for the life of
// the process, so both live here rather than in the caller's frame.
int g_argc = 0;
std::vector<std::string> g_args;
std::vector<char*> g_argv;

KelApplication* g_qapp = nullptr;
const PglQtApp* g_apphooks = nullptr;
bool g_fontdone = false;

KelFrame* widgetOf(const pgl_t* pgl)
{
    return pgl ? static_cast<KelFrame*>(pgl->widget) : nullptr;
}

QWidget* frameOf(const pgl_t* pgl)
{
    return pgl ? static_cast<QWidget*>(pgl->frame) : nullptr;
}

QImage* imageOf(const pgl_t* pgl)
{
    return pgl ? static_cast<QImage*>(pgl->qimage) : nullptr;
}

// Dialogs need a QApplication; without one (a tool linking the host but
// never opening a window) the layer's headless answers apply.
bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* dialogParent(const pgl_t* pgl)
{
    if (QWidget* frame = frameOf(pgl))
        return frame;
    KelFrame* widget = widgetOf(pgl);
    return widget ? widget->window() : nullptr;
}

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

// Window lists and task bars name a dialog by its title: one the caller
// left empty would show as a blank entry.
QString dialogTitle(const char* title)
{
    const QString t = fromUtf8(title);
    return t.trimmed().isEmpty() ? QStringLiteral("Kestrel VRN") : t;
}

char* heapCopy(const QByteArray& bytes)
{
    char* copy = static_cast<char*>(malloc(static_cast<size_t>(bytes.size()) + 1));
    if (!copy)
        return nullptr;
    memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
    copy[bytes.size()] = '\0';
    return copy;
}

// The surface's pixels are 0xAARRGGBB and always opaque: RGB32 has the
// layout of ARGB32 but lets Qt copy rows without blending. No copy is made,
// so drawing into the surface changes the image at once.
QImage wrapSurface(const RasterSurface* s)
{
    return QImage(reinterpret_cast<uchar*>(s->pixels), s->width, s->height, s->stride, QImage::Format_RGB32);
}

QRect orderedRect(const PGL_RECT& r)
{
    const int x = std::min(r.left, r.right), y = std::min(r.top, r.bottom);
    return QRect(x, y, std::max(r.left, r.right) - x, std::max(r.top, r.bottom) - y);
}

QRect caretRect(const pgl_t* pgl)
{
    return QRect(pgl->caret_x, pgl->caret_y, pgl->caret_w, pgl->caret_h);
}

void repaintCaret(pgl_t* pgl)
{
    PGL_RECT r{pgl->caret_y, pgl->caret_x, pgl->caret_y + pgl->caret_h, pgl->caret_x + pgl->caret_w};
    winsetrepaint(pgl, &r);
}

// ---- The host's hooks ------------------------------------------------------------

void onRepaint(pgl_t* pgl, const PGL_RECT* rect)
{
    KelFrame* widget = widgetOf(pgl);
    if (!widget)
        return;
    if (rect)
        widget->update(orderedRect(*rect));
    else
        widget->update();
}

void onBlit(pgl_t* pgl, int dstx, int dsty, const RasterSurface* surface, int srcx, int srcy, int w, int h)
{
    KelFrame* widget = widgetOf(pgl);
    if (!widget || !surface || w <= 0 || h <= 0)
        return;
    if (QImage* image = imageOf(pgl); image && surface == pgl->psd) {
        widget->blit(dstx, dsty, *image, srcx, srcy, w, h);
        return;
    }
    const QImage other = wrapSurface(surface);
    widget->blit(dstx, dsty, other, srcx, srcy, w, h);
}

void onSurfaceChanged(pgl_t* pgl)
{
    delete imageOf(pgl);
    pgl->qimage = nullptr;
    KelFrame* widget = widgetOf(pgl);
    if (!pgl->psd) {
        // The context is about to be freed (or has no surface left): the
        // widget must not reach it from a later paint or its destructor.
        if (widget)
            widget->setPGL(nullptr);
        pgl->widget = nullptr;
        return;
    }
    pgl->qimage = new QImage(wrapSurface(pgl->psd));
    // The new surface replaces everything the widget showed.
    if (widget)
        widget->update();
}

void onSetTitle(pgl_t* pgl, const char* title)
{
    if (QWidget* frame = frameOf(pgl))
        frame->setWindowTitle(fromUtf8(title));
}

void onFramePos(pgl_t* pgl, int* x, int* y)
{
    QWidget* frame = frameOf(pgl);
    *x = frame ? frame->geometry().x() : 0;
    *y = frame ? frame->geometry().y() : 0;
}

void onShowFatalError(pgl_t* pgl, int fatal, const char* message)
{
    if (!haveWidgets()) {
        fprintf(stderr, "%s: %s\n", fatal ? "Fatal error" : "Error", message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fatal error"), fromUtf8(message), QMessageBox::Ok,
                    dialogParent(pgl));
    box.exec();
}

int onShowYesNo(pgl_t* pgl, const char* title, const char* message)
{
    if (!haveWidgets())
        return 0;
    QMessageBox box(QMessageBox::Warning, dialogTitle(title), fromUtf8(message), QMessageBox::Yes | QMessageBox::No,
                    dialogParent(pgl));
    // These questions guard trust decisions (an unknown host key): Return
    // alone must not agree.
    box.setDefaultButton(QMessageBox::No);
    box.exec();
    // Closing the box counts as No: only an explicit Yes agrees.
    return box.clickedButton() && box.clickedButton() == box.button(QMessageBox::Yes) ? 1 : 0;
}

char* onGetEntry(pgl_t* pgl, const char* title, int password, const char* message)
{
    if (!haveWidgets())
        return nullptr;
    KelEntry entry(dialogParent(pgl));
    entry.setTitle(dialogTitle(title));
    entry.setMessage(fromUtf8(message));
    entry.setPassword(password != 0);
    entry.exec();
    if (!entry.isTextValid())
        return nullptr;
    QByteArray text = entry.text();
    char* copy = heapCopy(text);
    text.fill('\0');  // a typed password lives on only in the caller's copy
    return copy;
}

// The desktop's clipboard or its primary selection; null where the
// desktop has no primary selection.
QClipboard* clipboardFor(int which, QClipboard::Mode* mode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    *mode = which == PGL_PRIMARY ? QClipboard::Selection : QClipboard::Clipboard;
    if (*mode == QClipboard::Selection && !clipboard->supportsSelection())
        return nullptr;
    return clipboard;
}

void onCopyText(pgl_t*, int which, const char* text)
{
    QClipboard::Mode mode;
    QClipboard* clipboard = haveWidgets() ? clipboardFor(which, &mode) : nullptr;
    if (clipboard)
        clipboard->setText(QString::fromUtf8(text), mode);
}

char* onGetCopyText(pgl_t*, int which)
{
    QClipboard::Mode mode;
    QClipboard* clipboard = haveWidgets() ? clipboardFor(which, &mode) : nullptr;
    if (!clipboard)
        return nullptr;
    const QString text = clipboard->text(mode);
    return text.isEmpty() ? nullptr : heapCopy(text.toUtf8());
}

int onShown(pgl_t* pgl)
{
    KelFrame* widget = widgetOf(pgl);
    return widget && widget->isVisible() ? 1 : 0;
}

const PglHost kQtHost = {
    onRepaint,        onBlit,      onSurfaceChanged, onSetTitle,    onFramePos,
    onShowFatalError, onShowYesNo, onGetEntry,       onCopyText,    onGetCopyText,
    onShown,
};

void ensureArgs()
{
    if (g_args.empty())
        g_args.emplace_back("kestrel-vrn");
    g_argv.clear();
    for (std::string& arg : g_args)
        g_argv.push_back(arg.data());
    g_argv.push_back(nullptr);
    g_argc = static_cast<int>(g_args.size());
}

// The terminal's text uses its own fonts; this only sets the face of menus
// and dialogs. Only an absolute resource path is used, so nothing is ever
// loaded from the working directory.
void registerApplicationFont(const char* resourcedir)
{
    if (g_fontdone || !resourcedir || resourcedir[0] != '/')
        return;
    g_fontdone = true;
    const QString path = QString::fromLocal8Bit(resourcedir) + QStringLiteral("/Vera.ttf");
    if (QFontDatabase::addApplicationFont(path) < 0) {
        TE_Trace(PGL_TRACE_FONT, "pglqt: cannot load the application font %s\n", path.toLocal8Bit().constData());
        return;
    }
    QApplication::setFont(QFont(QStringLiteral("Bitstream Vera Sans"), 10));
}

} // namespace

// ---- KelApplication -----------------------------------------------------------------

KelApplication::KelApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

// ---- KelFrame -------------------------------------------------------------------------

KelFrame::KelFrame(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Every paint covers its whole rectangle (surface or black), so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

KelFrame::~KelFrame()
{
    if (_pgl && _pgl->widget == this)
        _pgl->widget = nullptr;
}

void KelFrame::setCursorColor(COLORREF colour)
{
    _cursorColor = QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255);
}

void KelFrame::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    _painter = &painter;
    QRect shown;
    if (_pgl && _pgl->psd) {
        const QRect r = event->rect();
        if (!r.isEmpty())
            winsetupdate(_pgl, r.x(), r.y(), r.width(), r.height());
        winpaint(_pgl, 0);
        if (_pgl && _pgl->psd)
            shown = QRect(0, 0, _pgl->psd->width, _pgl->psd->height);
    }
    _painter = nullptr;
    // While a resize is on its way the widget can be larger than the surface.
    for (const QRect& r : event->region() - QRegion(shown))
        painter.fillRect(r, Qt::black);
}

void KelFrame::blit(int dstx, int dsty, const QImage& image, int srcx, int srcy, int w, int h)
{
    // Qt paints a widget only inside its paint event; the next paint event
    // covers this rectangle and copies it then.
    if (!_painter) {
        update(QRect(dstx, dsty, w, h));
        return;
    }
    _painter->drawImage(QPoint(dstx, dsty), image, QRect(srcx, srcy, w, h));
}

void KelFrame::paintCursor(QWidget* widget)
{
    if (!_pgl || !_pgl->caret_drawn || !widget || _pgl->caret_w <= 0 || _pgl->caret_h <= 0)
        return;
    const QRect r = caretRect(_pgl);
    if (!widget->testAttribute(Qt::WA_WState_InPaintEvent)) {
        widget->update(r);
        return;
    }
    const COLORVAL c = _pgl->curcolor;
    const QColor colour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    QPainter own;
    QPainter* p = _painter && widget == this ? _painter : &own;
    if (p == &own && !own.begin(widget))
        return;
    // Filled and hollow carets cover the same cells, so losing the focus
    // changes only the inside.
    if (widget->hasFocus() || r.width() < 3 || r.height() < 3) {
        p->fillRect(r, colour);
    } else {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(QPen(colour, 0));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1));
        p->restore();
    }
}

void KelFrame::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (!_pgl || !_pgl->hwnd)
        return;
    winsetfocushwnd(_pgl, _pgl->hwnd);
    // A caret left hollow by the focus going away is filled again at once.
    repaintCaret(_pgl);
}

void KelFrame::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (!_pgl)
        return;
    // An unfocused window shows its caret as a steady outline.
    _pgl->caret_drawn = 1;
    _pgl->caret_count = 0;
    repaintCaret(_pgl);
}

// ---- Entry points -----------------------------------------------------------------------

void pglqt_setapp(const PglQtApp* hooks)
{
    g_apphooks = hooks;
}

void winsetargs(int argc, char** argv)
{
    // Once the application object exists it holds on to the arrays below.
    if (g_qapp)
        return;
    g_args.clear();
    for (int i = 0; argv && i < argc; ++i)
        if (argv[i])
            g_args.emplace_back(argv[i]);
    ensureArgs();
}

KelApplication* pglqt_application()
{
    if (g_qapp)
        return g_qapp;
    if (QCoreApplication* existing = QCoreApplication::instance())
        return qobject_cast<KelApplication*>(existing);
    ensureArgs();
    g_qapp = new KelApplication(g_argc, g_argv.data());
    return g_qapp;
}

pgl_t* pglqt_wininit(struct app_s* app, const char* resourcedir)
{
    KelApplication* qapp = pglqt_application();
    if (haveWidgets())
        registerApplicationFont(resourcedir);
    pgl_sethost(&kQtHost);
    pgl_t* pgl = wininit(app);
    if (!pgl)
        return nullptr;
    pgl->qapp = qapp;
    if (qapp)
        qapp->setApp(app);
    return pgl;
}

void winopen(pgl_t* pgl, QWidget* frame, int width, int height)
{
    if (!pgl)
        return;
    if (!frame && g_apphooks && g_apphooks->createframe)
        frame = g_apphooks->createframe(pgl->app);
    pgl->frame = frame;
    if (g_apphooks && g_apphooks->useframe)
        g_apphooks->useframe(pgl->app, frame);
    pgl_createhwnd(pgl);
    if (KelFrame* widget = g_apphooks && g_apphooks->getwidget ? g_apphooks->getwidget(pgl->app) : nullptr) {
        pgl->widget = widget;
        widget->setPGL(pgl);
    }
    winsetsize(pgl, width, height);
    winsettitle(pgl, "App");
}

void winresize(pgl_t* pgl, int width, int height)
{
    if (!pgl || pgl->mapped)
        return;
    winsetsize(pgl, width, height);
    pgl_apponresize(pgl, width, height, 1);
    if (QWidget* frame = frameOf(pgl)) {
        frame->show();
        frame->raise();
        frame->activateWindow();
    }
    pgl->mapped = 1;
}

int winmainloop()
{
    if (!pglqt_application() && !QCoreApplication::instance())
        return 1;
    return QCoreApplication::exec();
}
