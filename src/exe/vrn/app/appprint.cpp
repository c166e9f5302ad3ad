// Printing on the desktop's printers: the session's print job (dialog,
// printer, painter, font fitted to the page), the screen print, and the
// host's print stream that the engine hands over through its print-job
// hooks.
#include "appprint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include "appint.h"
#include "em.h"
#include "fontfile.h"
#include "kelteframe.h"
#include "pgl.h"
#include "te/teprint.h"
#include "trace.h"

// The job on the desktop's printer.
struct AppPrintJob {
    QFont printerFont;
    QRect pageSize;  // printable area in device units
    std::optional<QFontMetricsF> fontMetrics;
    std::unique_ptr<QPainter> printPainter;
    std::unique_ptr<QPrinter> printer;
    // In device units, kept fractional: the characters stand exactly one
    // advance apart, however many columns a line has.
    qreal printX = 0;
    qreal printY = 0;  // the baseline of the current line
    qreal printFontWidth = 1;
    int printLines = 1;
    int printCols = 1;
    int printCurrentLine = 0;
    int printCurrentCol = 0;
    qreal lineHeight = 1;
    qreal ascent = 0;
    // False while the print dialog is up: the job is the session's already
    // (a second one is refused) but takes nothing yet.
    bool ready = false;
    // The painter is begun with the first thing put on paper, and pages
    // asked for are started only when something goes on them: a job that
    // ends with a form feed (a screen print from the host does) leaves no
    // empty sheet, and one that never had anything prints nothing.
    bool begun = false;
    bool failed = false;
    int owedPages = 0;
};

// The host's print stream: a job the engine holds from its open to its
// close. Until the user has answered the print dialog, which is shown from
// the event loop, its bytes are kept here.
struct AppHostPrint {
    explicit AppHostPrint(app_s* a) : app(a) {}
    app_s* app;
    enum State { kPending, kPrinting, kDropping } state = kPending;
    std::string buffer;
    bool ended = false;    // the engine closed it before the dialog was answered
    bool waiting = false;  // its dialog waits until another job has the printer no more
    // Context of the queued dialog: going with the job, it takes the queued
    // call along.
    QObject guard;
};

namespace {

constexpr int kMaxPageLines = 1000;
constexpr int kMaxPageCols = 1000;
constexpr int kDefaultLines = 65;
constexpr int kDefaultCols = 80;
constexpr size_t kDefaultBufferLimit = size_t(64) << 20;

AppPrintDialogHook g_dialogHook = nullptr;
void* g_dialogCtx = nullptr;
size_t g_bufferLimit = kDefaultBufferLimit;

const char kBusyText[] = "The printer is busy with the host's print job. Print the screen when it has ended.";

// The ready job of the session, or null.
AppPrintJob* Job(app_s* app)
{
    return app && app->printJob && app->printJob->ready ? app->printJob : nullptr;
}

// The family of the printing font: the "lucon" face of the terminal's font
// directories (its first font file when the face is an encoding file),
// registered with the application's fonts. Without it, the desktop's fixed
// font: a proportional fallback would break the columns.
QFont PrintFont()
{
    static bool searched = false;
    static QString family;
    if (!searched) {
        searched = true;
        std::string file;
        if (char* path = font_findfont("lucon", 10, 10, nullptr)) {
            file = path;
            free(path);
        }
        if (!file.empty() && fontfile_is_kfe(file.c_str())) {
            auto ff = std::make_unique<FontFile>();
            std::string first;
            if (fontfile_load(file.c_str(), ff.get()) == 0) {
                for (int i = 0; i < ff->fontCount && first.empty(); i++)
                    if (QFileInfo(QString::fromLocal8Bit(ff->fonts[i])).isFile()) first = ff->fonts[i];
            }
            file = first;
        }
        // Only an absolute path: nothing is loaded from the working directory.
        if (!file.empty() && file[0] == '/') {
            int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(file.c_str()));
            QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            if (!families.isEmpty()) family = families.first();
        }
        if (family.isEmpty())
            TE_Trace(TRACE_PRINT, "print: no \"lucon\" font (%s); using the fixed system font\n", file.c_str());
    }
    if (family.isEmpty()) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont font(family);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

bool Fits(const QFont& font, QPaintDevice* device, int lines, int cols, const QRect& page)
{
    QFontMetricsF m(font, device);
    return cols * m.horizontalAdvance(QLatin1Char('X')) <= page.width() && lines * m.height() <= page.height();
}

// The largest point size, from page width / (cols / 2) + 1 down, at which
// `cols` widths of "X" and `lines` font heights fit the page; at least 1.
// Glyphs grow in proportion to the point size, so the search starts next
// to the size that a measurement at 100 points promises instead of walking
// down one by one from several thousand (a page one column wide).
int FitPointSize(QFont font, QPaintDevice* device, int lines, int cols, const QRect& page)
{
    int start = page.width() / std::max(1, cols / 2) + 1;
    auto fits = [&](int pt) {
        font.setPointSize(pt);
        return Fits(font, device, lines, cols, page);
    };
    font.setPointSize(100);
    QFontMetricsF probe(font, device);
    qreal w = std::max<qreal>(1, probe.horizontalAdvance(QLatin1Char('X')));
    qreal h = std::max<qreal>(1, probe.height());
    qreal guess = std::min(100 * page.width() / (w * cols), 100 * page.height() / (h * lines));
    int pt = static_cast<int>(std::clamp<qreal>(guess, 1, start));
    if (fits(pt)) {
        while (pt < start && fits(pt + 1)) pt++;
    } else {
        while (pt > 1 && !fits(pt)) pt--;
    }
    return pt;
}

// Begins the painter and the pages owed: false when the printer cannot print.
bool PreparePage(AppPrintJob* j)
{
    if (j->failed) return false;
    if (!j->begun) {
        j->printPainter = std::make_unique<QPainter>();
        if (!j->printPainter->begin(j->printer.get())) {
            TE_Trace(TRACE_PRINT, "print: the printer cannot print\n");
            j->failed = true;
            return false;
        }
        j->begun = true;
        j->printPainter->setFont(j->printerFont);
    }
    for (; j->owedPages > 0; j->owedPages--) j->printer->newPage();
    return true;
}

void DrawChar(AppPrintJob* j, qreal x, qreal y, unsigned u)
{
    if (u == ' ') return;
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
    char32_t c = u;
    j->printPainter->drawText(QPointF(x, y), QString::fromUcs4(&c, 1));
}

void NextLine(AppPrintJob* j)
{
    j->printY += j->lineHeight;
    j->printCurrentLine++;
}

void NewPage(AppPrintJob* j)
{
    j->owedPages++;
    j->printX = 0;
    j->printY = j->ascent;
    j->printCurrentLine = 0;
    j->printCurrentCol = 0;
}

// A character at the current position: a full line goes on on the next
// one, a full page on the next page.
void PutChar(AppPrintJob* j, unsigned u)
{
    if (j->printCurrentCol >= j->printCols) {
        NextLine(j);
        j->printX = 0;
        j->printCurrentCol = 0;
    }
    if (j->printCurrentLine >= j->printLines) NewPage(j);
    if (PreparePage(j)) DrawChar(j, j->printX, j->printY, u);
    j->printX += j->printFontWidth;
    j->printCurrentCol++;
}

// The character of a host byte in the host's code page: through the
// engine's code page table to the character set, then to Unicode. 0 for a
// control byte, which has no character.
unsigned HostByteUnicode(LPTE t, int b)
{
    b &= 0xFF;
    if (b < 0x20 || b == 0x7F) return 0;
    int tc = t && t->EmCPtoTCS ? t->EmCPtoTCS[b] : TCS_CHAR_FIRST + b;
    if (tc >= TCS_CHAR_FIRST) {
        unsigned u = TCSToUnicode(t, tc);
        return u ? u : '?';
    }
    return tc >= 0x20 && tc < 0x7F ? static_cast<unsigned>(tc) : '?';
}

// ---- The host's print stream ------------------------------------------------

void HostDialog(AppHostPrint* h);

void ScheduleDialog(AppHostPrint* h)
{
    QTimer::singleShot(0, &h->guard, [h] { HostDialog(h); });
}

// A host print waiting for the printer gets its dialog now.
void ResumeWaitingHost(app_s* app)
{
    AppHostPrint* h = app ? app->hostPrint : nullptr;
    if (!h || !h->waiting) return;
    h->waiting = false;
    ScheduleDialog(h);
}

void DeleteHost(AppHostPrint* h)
{
    if (h->app->hostPrint == h) h->app->hostPrint = nullptr;
    delete h;
}

void HostDialog(AppHostPrint* h)
{
    app_s* app = h->app;
    // A session that is going drops the print when the engine closes it.
    if (app->destroyed || h->state != AppHostPrint::kPending) return;
    // Another print (the screen's) has the printer: this one follows it.
    if (app->printJob) {
        h->waiting = true;
        return;
    }
    AppBusy busy(app);
    // While the dialog is up the host may go on printing, and end or start
    // prints: they join this job. The job itself stays: it is freed only
    // through the engine's close, which leaves a pending job alone while the
    // session lives (and the busy guard keeps it alive).
    bool accepted = app_print_start(app, -1, -1) != nullptr;
    if (accepted) {
        h->state = AppHostPrint::kPrinting;
        std::string held;
        held.swap(h->buffer);
        for (unsigned char c : held) app_print_write(app, c);
    } else {
        TE_Trace(TRACE_PRINT, "print: the host's print of %zu bytes was cancelled\n", h->buffer.size());
        h->state = AppHostPrint::kDropping;
        std::string().swap(h->buffer);
    }
    if (h->ended) {
        DeleteHost(h);
        if (accepted) app_print_end(app);
    }
}

void* HostOpen(LPTE lpte)
{
    app_s* app = lpte ? lpte->app : nullptr;
    if (!app || app->destroyed) return nullptr;
    // A print that ended while its dialog had not been answered yet: the
    // new one joins it, under the same answer.
    if (app->hostPrint) {
        app->hostPrint->ended = false;
        return app->hostPrint;
    }
    auto* h = new AppHostPrint(app);
    app->hostPrint = h;
    ScheduleDialog(h);
    return h;
}

int HostWrite(void* job, int c)
{
    auto* h = static_cast<AppHostPrint*>(job);
    if (!h) return 0;
    switch (h->state) {
    case AppHostPrint::kPending:
        if (h->buffer.size() >= g_bufferLimit) return 0;
        h->buffer.push_back(static_cast<char>(c));
        return 1;
    case AppHostPrint::kPrinting: app_print_write(h->app, c); return 1;
    case AppHostPrint::kDropping: return 1;
    }
    return 1;
}

int HostClose(void* job)
{
    auto* h = static_cast<AppHostPrint*>(job);
    if (!h) return 1;
    app_s* app = h->app;
    switch (h->state) {
    case AppHostPrint::kPending:
        if (app->destroyed) {
            TE_Trace(TRACE_PRINT, "print: the session ended before its print dialog; %zu bytes dropped\n",
                     h->buffer.size());
            DeleteHost(h);
        } else {
            h->ended = true;
        }
        break;
    case AppHostPrint::kPrinting:
        DeleteHost(h);
        app_print_end(app);
        break;
    case AppHostPrint::kDropping: DeleteHost(h); break;
    }
    return 1;
}

const TePrintJobHooks kHostHooks = {HostOpen, HostWrite, HostClose};

void ShowBusy(app_s* app)
{
    if (!app->_frame) {
        fprintf(stderr, "%s\n", kBusyText);
        return;
    }
    // Window-modal and not waiting: nothing runs nested under the menu action.
    auto* box = new QMessageBox(QMessageBox::Information, QObject::tr("Print Screen"), QObject::tr(kBusyText),
                                QMessageBox::Ok, app->_frame);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("printerBusy");
    box->open();
}

}  // namespace

// ---- The job -------------------------------------------------------------------

app_s* app_print_start(app_s* app, int lines, int cols)
{
    if (!app || !app->lpte || app->printJob) return nullptr;
    AppBusy busy(app);
    if (lines == -1 || cols == -1) {
        const printer_data* p = prcurrent(app->lpte);
        if (lines == -1) lines = p ? p->m_nLinesPage : kDefaultLines;
        if (cols == -1) cols = p ? p->m_nColsPage : kDefaultCols;
    }
    lines = std::clamp(lines, 1, kMaxPageLines);
    cols = std::clamp(cols, 1, kMaxPageCols);

    auto* j = new AppPrintJob;
    app->printJob = j;
    j->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QFont font = PrintFont();

    bool accepted;
    if (g_dialogHook) {
        accepted = g_dialogHook(j->printer.get(), g_dialogCtx);
    } else {
        // The dialog goes with its window when the window closes meanwhile.
        QPointer<QPrintDialog> dialog = new QPrintDialog(j->printer.get(), app->_frame);
        dialog->setWindowTitle(QObject::tr("Print Setup"));
        dialog->setOption(QAbstractPrintDialog::PrintShowPageSize, true);
        int result = dialog->exec();
        accepted = dialog && result == QDialog::Accepted;
        delete dialog.data();
    }
    if (!accepted) {
        delete j;
        app->printJob = nullptr;
        ResumeWaitingHost(app);
        return nullptr;
    }

    j->pageSize = j->printer->pageRect(QPrinter::DevicePixel).toRect();
    font.setPointSize(FitPointSize(font, j->printer.get(), lines, cols, j->pageSize));
    j->printerFont = font;
    j->fontMetrics.emplace(font, j->printer.get());
    j->printLines = lines;
    j->printCols = cols;
    j->printFontWidth = std::max<qreal>(1, j->fontMetrics->horizontalAdvance(QLatin1Char('X')));
    j->lineHeight = std::max<qreal>(1, j->fontMetrics->height());
    // The first baseline one ascent down: a full page's last line ends on
    // the printable area's bottom edge, descenders included.
    j->ascent = j->fontMetrics->ascent();
    j->printX = 0;
    j->printY = j->ascent;
    j->printCurrentLine = 0;
    j->printCurrentCol = 0;
    j->ready = true;
    TE_Trace(TRACE_PRINT, "print: %d x %d on %d x %d device units, %d pt, cell %.1f x %.1f\n", cols, lines,
             j->pageSize.width(), j->pageSize.height(), font.pointSize(), j->printFontWidth, j->lineHeight);
    return app;
}

void app_print_addline_chattr(app_s* app, const CHATTR* cells, int length)
{
    AppPrintJob* j = Job(app);
    if (!j) return;
    if (j->printCurrentLine >= j->printLines) NewPage(j);
    if (PreparePage(j)) {
        int n = cells ? std::min(j->printCols, length) : 0;
        for (int x = 0; x < n; x++) DrawChar(j, x * j->printFontWidth, j->printY, EmCellUnicode(app->lpte, cells[x]));
    }
    j->printX = 0;
    j->printCurrentCol = 0;
    NextLine(j);
}

void app_print_add_chattr(app_s* app, unsigned long c)
{
    AppPrintJob* j = Job(app);
    if (!j) return;
    PutChar(j, EmCellUnicode(app->lpte, static_cast<CHATTR>(c)));
}

void app_print_write(app_s* app, int c)
{
    AppPrintJob* j = Job(app);
    if (!j) return;
    switch (c & 0xFF) {
    case '\t':
        j->printX += 2 * j->printFontWidth;
        j->printCurrentCol += 2;
        break;
    case '\n': NextLine(j); break;
    case '\f': app_print_newpage(app); break;
    case '\r':
        j->printX = 0;
        j->printCurrentCol = 0;
        break;
    default:
        if (unsigned u = HostByteUnicode(app->lpte, c)) PutChar(j, u);
        break;
    }
}

void app_print_newpage(app_s* app)
{
    if (AppPrintJob* j = Job(app)) NewPage(j);
}

void app_print_end(app_s* app)
{
    AppPrintJob* j = Job(app);
    if (!j) return;
    app->printJob = nullptr;
    if (j->begun && !j->printPainter->end()) TE_Trace(TRACE_PRINT, "print: the printer failed to print the job\n");
    delete j;
    ResumeWaitingHost(app);
}

// ---- The screen ----------------------------------------------------------------

bool app_print_screen(app_s* app)
{
    if (!app || !app->lpte || app->destroyed) return false;
    if (app->hostPrint) {
        ShowBusy(app);
        return false;
    }
    if (app->printJob) return false;
    AppBusy busy(app);
    LPTE t = app->lpte;
    if (!app_print_start(app, t->vlines, t->vcols)) return false;
    // The screen as it is once the dialog has been answered.
    int lines = std::clamp(static_cast<int>(t->vlines), 0, TE_MAXLINES);
    int cols = std::min(t->vcols, t->_vcolmax);
    for (int line = 0; line < lines; line++) app_print_addline_chattr(app, t->_vscreen[line], cols);
    app_print_end(app);
    return true;
}

// ---- Hooks and the session's end ---------------------------------------------------

void app_print_register_hooks()
{
    TeSetPrintJobHooks(&kHostHooks);
}

void app_print_free(app_s* app)
{
    if (!app) return;
    if (AppHostPrint* h = app->hostPrint) {
        bool printing = h->state == AppHostPrint::kPrinting;
        DeleteHost(h);
        if (printing) app_print_end(app);
    }
    if (app->printJob) {
        app->printJob->ready = true;
        app_print_end(app);
    }
}

void app_print_set_dialog_hook(AppPrintDialogHook hook, void* ctx)
{
    g_dialogHook = hook;
    g_dialogCtx = ctx;
}

size_t app_print_set_buffer_limit(size_t bytes)
{
    size_t old = g_bufferLimit;
    g_bufferLimit = bytes;
    return old;
}
