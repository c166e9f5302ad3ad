// Printing on the desktop's printer: the screen and the host's print
// stream, printed through the dialog hook into PDF files that pdftotext
// reads back. A session here is the real one (offscreen platform); its
// shell is disconnected at once so that only the test writes to the screen.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "app.h"
#include "appint.h"
#include "app_testutil.h"
#include "appprint.h"
#include "em.h"
#include "error.h"
#include "kelconnection.h"
#include "keldict.h"
#include "kelteframe.h"
#include "keltewidget.h"
#include "te/teout.h"
#include "te/teprint.h"

namespace {

// The print dialog as the tests answer it: each call is counted, may run
// something first (as the dialog's nested event loop would let host data
// in), and is answered from `answers` (accept when there is no entry). An
// accepted call prints into print<N>.pdf in `dir`.
struct DialogScript {
    QString dir;
    int calls = 0;
    std::vector<bool> answers;
    std::function<void()> during;

    QString file(int call) const { return dir + QString("/print%1.pdf").arg(call); }
};

bool AnswerDialog(QPrinter* printer, void* ctx)
{
    auto* s = static_cast<DialogScript*>(ctx);
    int call = s->calls++;
    if (s->during) {
        auto during = std::move(s->during);
        s->during = nullptr;
        during();
    }
    bool accept = call >= static_cast<int>(s->answers.size()) || s->answers[size_t(call)];
    if (accept) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(s->file(call));
    }
    return accept;
}

// The text of a PDF's pages, one list of lines per page. pdftotext gives
// each word with its box (-bbox); the words are put back on the character
// grid: a word's column is its distance from the page's leftmost word in
// character advances (the font is monospaced: a word's width over its
// length), and each distinct top edge is one line. Blank lines between
// lines of text are not kept.
std::vector<QStringList> PdfPages(const QString& file)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", "-enc", "UTF-8", file, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    struct Word {
        double x, y, width;
        QString text;
    };
    static const QRegularExpression wordRe(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    std::vector<QStringList> pages;
    for (const QString& page : html.split("<page ").mid(1)) {
        std::vector<Word> words;
        for (auto it = wordRe.globalMatch(page); it.hasNext();) {
            auto m = it.next();
            QString text = m.captured(4);
            text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
            text.replace("&amp;", "&");
            words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble() - m.captured(1).toDouble(), text});
        }
        QStringList lines;
        if (!words.empty()) {
            double left = words[0].x, advance = words[0].width / words[0].text.size();
            for (const Word& w : words) left = std::min(left, w.x);
            std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
                return std::abs(a.y - b.y) > 0.5 ? a.y < b.y : a.x < b.x;
            });
            double top = -1;
            for (const Word& w : words) {
                if (lines.isEmpty() || std::abs(w.y - top) > 0.5) {
                    lines.append(QString());
                    top = w.y;
                }
                int col = static_cast<int>(std::lround((w.x - left) / advance));
                QString& line = lines.last();
                if (line.size() < col) line += QString(col - line.size(), ' ');
                line += w.text;
            }
        }
        pages.push_back(lines);
    }
    return pages;
}

QString Joined(const std::vector<QStringList>& pages)
{
    QString s;
    for (size_t p = 0; p < pages.size(); p++) {
        if (p) s += "<page>\n";
        for (const QString& l : pages[p]) s += l + "\n";
    }
    return s;
}

// A host whose bytes are all waiting at once: one run of the data pump
// takes them.
class ScriptedConnection : public KelConnection {
public:
    explicit ScriptedConnection(std::string bytes) : _data(std::move(bytes)) {}
    int MakeConnection() override { return _fd = 1; }
    void ChangePtySize(int, int) override {}
    int Comout(const unsigned char*, int len) override { return len; }
    using KelConnection::Comout;
    int Read(unsigned char* buf, int len) override
    {
        int n = std::min(len, static_cast<int>(_data.size()));
        memcpy(buf, _data.data(), size_t(n));
        _data.erase(0, size_t(n));
        return n;
    }
    int HasData() override { return static_cast<int>(_data.size()); }
    void Disconnect() override { _fd = 0; }
    bool IsConnected() override { return _fd > 0; }

private:
    std::string _data;
};

const char kPrintOn[] = "\x1b[5i";
const char kPrintOff[] = "\x1b[4i";

} // namespace

class AppPrintTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir* out = nullptr;
    DialogScript script;

    std::string confDir() const { return home.path().toStdString() + "/.Kestrel-VRN"; }

    // A session on the Linux console in UTF-8, printer 1 on the system
    // printer as the settings' first choice ("prnopt" 0) sets it, with
    // `extra` settings added; disconnected, its screen cleared.
    app_s* openSession(std::vector<std::pair<std::string, std::string>> extra = {})
    {
        std::vector<std::pair<std::string, std::string>> keys = {
            {"node", ""},      {"commtype", "7"}, {"emulate", "11"}, {"lines", "25"},
            {"col", "80"},     {"MBMode", "1"},   {"prnopt", "0"},   {"cptrxin", "STD 437 MS-DOS Latin US"},
            {"default", "1"},
        };
        for (auto& e : extra) {
            auto it = std::find_if(keys.begin(), keys.end(), [&](auto& k) { return k.first == e.first; });
            if (it != keys.end()) it->second = e.second;
            else keys.push_back(e);
        }
        mkdir(confDir().c_str(), 0700);
        {
            std::ofstream f(confDir() + "/default.kcf");
            f << "[(null)]\n";
            for (auto& k : keys) f << k.first << "=" << k.second << "\n";
        }
        app_s* app = app_create(nullptr, 0, 0);
        if (!app) return nullptr;
        app_disconnect(app);
        Feed(app, "\x1b[H\x1b[2J");
        clearerror();
        return app;
    }

    static void Feed(app_s* app, const std::string& bytes)
    {
        ttywrite(app->lpte, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }

    // One print of the host's print controller, answered from the event loop.
    void hostPrint(app_s* app, const std::string& bytes)
    {
        int calls = script.calls;
        Feed(app, kPrintOn + bytes + kPrintOff);
        QTRY_COMPARE(script.calls, calls + 1);
        QTRY_VERIFY(!app->hostPrint);
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: the printed pages cannot be read back");
        QVERIFY(home.isValid());
        setenv("HOME", home.path().toUtf8().constData(), 1);
        setenv("SHELL", "/bin/sh", 1);
        setenv("ENV", "", 1);
    }

    void init()
    {
        out = new QTemporaryDir;
        QVERIFY(out->isValid());
        script = DialogScript();
        script.dir = out->path();
        app_print_set_dialog_hook(AnswerDialog, &script);
        clearerror();
    }

    void cleanup()
    {
        CloseAllWindows();
        app_print_set_dialog_hook(nullptr, nullptr);
        delete out;
        out = nullptr;
    }

    // The printed screen reads as the screen does, accented letters and
    // line drawing included, each row of it a line of the page.
    void screenPrintsAsShown()
    {
        app_s* app = openSession({{"lines", "10"}, {"col", "40"}});
        QVERIFY(app);
        const std::vector<std::string> rows = {
            "Row 0 plain text",
            "R1 caf\xc3\xa9 na\xc3\xafve",
            "R2 \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 box",
            "R3    three spaces",
            "R4 " + std::string(36, 'x') + "!",  // all 40 columns
            "R5",
            "R6 tail",
            "R7 \xc3\xa9\xe2\x94\x80\xc3\xa9",
            "R8 0123456789",
            "R9 last row",
        };
        for (size_t i = 0; i < rows.size(); i++) Feed(app, rows[i] + (i + 1 < rows.size() ? "\r\n" : ""));
        // The screen holds the rows as written.
        for (int i = 0; i < 10; i++) {
            char buf[256];
            EmLineText(app->lpte, i, buf, sizeof buf);
            QCOMPARE(QString(buf), QString::fromStdString(rows[size_t(i)]));
        }
        QVERIFY(app_print_screen(app));
        QCOMPARE(script.calls, 1);
        auto pages = PdfPages(script.file(0));
        QStringList expected;
        for (const std::string& r : rows) expected << QString::fromStdString(r);
        QCOMPARE(Joined(pages), Joined({expected}));
    }

    // Without the hook the user is asked in the desktop's print dialog,
    // "Print Setup", over the session's window, the page size offered.
    // Closing it prints nothing.
    void printDialogIsPrintSetup()
    {
        app_s* app = openSession();
        QVERIFY(app);
        app_print_set_dialog_hook(nullptr, nullptr);
        QString title;
        bool pageSize = false;
        QWidget* parent = nullptr;
        std::function<void(int)> closeDialog = [&](int triesLeft) {
            QTimer::singleShot(50, [&, triesLeft] {
                if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                    title = d->windowTitle();
                    pageSize = d->testOption(QAbstractPrintDialog::PrintShowPageSize);
                    parent = d->parentWidget();
                    d->reject();
                } else if (triesLeft > 0) {
                    closeDialog(triesLeft - 1);
                }
            });
        };
        closeDialog(100);
        QVERIFY(!app_print_screen(app));
        QCOMPARE(title, QString("Print Setup"));
        QVERIFY(pageSize);
        QCOMPARE(parent, static_cast<QWidget*>(app->_frame));
        QVERIFY(!app->printJob);
    }

    // A host stream of A, tab, B, carriage return, line feed: two widths
    // between A and B, and the next line starts at the left.
    void hostTabCarriageReturnAndLineFeed()
    {
        app_s* app = openSession();
        QVERIFY(app);
        hostPrint(app, "A\tB\r\nC\nD\r\f");
        auto pages = PdfPages(script.file(0));
        // The line feed keeps the column; the form feed at the end leaves
        // no empty page behind.
        QCOMPARE(Joined(pages), QString("A  B\nC\n D\n"));
    }

    // A UTF-8 host's characters print whole (the emulation decodes them and
    // hands the printer code page bytes); a broken one prints as "?" and
    // the byte that broke it still counts. A single-byte host's bytes are
    // characters of its code page.
    void hostCharactersFollowTheEncoding()
    {
        app_s* app = openSession();
        QVERIFY(app);
        hostPrint(app, "caf\xc3\xa9 \xe2\x94\x80 \xe2\x94X \xff\r\nn\xc3\xaf\xc3");
        QCOMPARE(Joined(PdfPages(script.file(0))), QString::fromUtf8("caf\xc3\xa9 \xe2\x94\x80 ?X ?\nn\xc3\xaf?\n"));
        CloseAllWindows();
        app = openSession({{"MBMode", "0"}});
        QVERIFY(app);
        hostPrint(app, "caf\x82 \xc4");
        QCOMPARE(Joined(PdfPages(script.file(1))), QString::fromUtf8("caf\xc3\xa9 \xe2\x94\x80\n"));
    }

    // With "printlines" 65 the 66th line of the host's stream starts the
    // second page.
    void sixtySixthLineStartsASecondPage()
    {
        app_s* app = openSession({{"printlines", "65"}});
        QVERIFY(app);
        std::string stream;
        for (int i = 1; i <= 66; i++) stream += "line " + std::to_string(i) + "\r\n";
        hostPrint(app, stream);
        auto pages = PdfPages(script.file(0));
        QCOMPARE(pages.size(), size_t(2));
        QCOMPARE(pages[0].size(), 65);
        QCOMPARE(pages[0].front(), QString("line 1"));
        QCOMPARE(pages[0].back(), QString("line 65"));
        QCOMPARE(Joined({pages[1]}), QString("line 66\n"));
    }

    // A page line holds exactly "printcols" characters; the next one goes
    // on on the next line. One column is a size like any other.
    void pageLineHoldsExactlyPrintCols()
    {
        struct Case {
            const char* cols;
            const char* stream;
            const char* printed;
        } cases[] = {
            {"1", "ABC", "A\nB\nC\n"},
            {"3", "ABCDEFG", "ABC\nDEF\nG\n"},
            {"4", "ABCD\r\nEF", "ABCD\nEF\n"},
        };
        for (const Case& c : cases) {
            // Either size left out would give the default page of both.
            app_s* app = openSession({{"printcols", c.cols}, {"printlines", "65"}});
            QVERIFY(app);
            QCOMPARE(app->lpte->pr_data[0].m_nColsPage, atoi(c.cols));
            hostPrint(app, c.stream);
            QCOMPARE(Joined(PdfPages(script.file(script.calls - 1))), QString(c.printed));
            CloseAllWindows();
        }
    }

    // Sizes below one line or column are taken as one, not divided by.
    void pageSizesBelowOneAreOne()
    {
        app_s* app = openSession();
        QVERIFY(app);
        QVERIFY(app_print_start(app, 0, -5));
        for (char c : std::string("AB")) app_print_write(app, c);
        app_print_end(app);
        auto pages = PdfPages(script.file(0));
        QCOMPARE(Joined(pages), QString("A\n<page>\nB\n"));
    }

    // Cancelled: nothing is printed, the engine goes on as before, and the
    // next print asks again.
    void cancelPrintsNothing()
    {
        app_s* app = openSession();
        QVERIFY(app);
        script.answers = {false, false};
        hostPrint(app, "SECRET");
        QVERIFY(!QFile::exists(script.file(0)));
        QCOMPARE(app->lpte->pr_data[0].prstat, int(PR_CLOSED));
        QCOMPARE(lasterror(), 0);
        QVERIFY(!app_print_screen(app));
        QVERIFY(!QFile::exists(script.file(1)));
        QVERIFY(!app->printJob);
        Feed(app, "after");
        char buf[256];
        EmLineText(app->lpte, 0, buf, sizeof buf);
        QCOMPARE(QString(buf), QString("after"));
        hostPrint(app, "again");
        QCOMPARE(Joined(PdfPages(script.file(2))), QString("again\n"));
        QCOMPARE(QDir(script.dir).entryList(QDir::Files), QStringList{"print2.pdf"});
    }

    // The host's print reaches the engine inside the data pump: the dialog
    // is not shown there but from the event loop, and what the host printed
    // meanwhile is kept for it.
    void hostPrintDialogWaitsForTheEventLoop()
    {
        app_s* app = openSession();
        QVERIFY(app);
        auto* host = new ScriptedConnection(std::string("screen ") + kPrintOn + "printed\r\nby the host" + kPrintOff +
                                            "more");
        host->MakeConnection();
        app->_conn = host;
        app_oncom(app);
        QCOMPARE(script.calls, 0);
        QVERIFY(app->hostPrint);
        char buf[256];
        EmLineText(app->lpte, 0, buf, sizeof buf);
        QCOMPARE(QString(buf), QString("screen more"));
        QTRY_COMPARE(script.calls, 1);
        QTRY_VERIFY(!app->hostPrint);
        QCOMPARE(Joined(PdfPages(script.file(0))), QString("printed\nby the host\n"));
    }

    // A print that ends before its dialog is answered and the next one
    // share that answer and that job.
    void printsBeforeTheAnswerShareTheJob()
    {
        app_s* app = openSession();
        QVERIFY(app);
        Feed(app, std::string(kPrintOn) + "first\r\n" + kPrintOff + kPrintOn + "second" + kPrintOff);
        QCOMPARE(script.calls, 0);
        QTRY_VERIFY(!app->hostPrint);
        QCOMPARE(script.calls, 1);
        QCOMPARE(Joined(PdfPages(script.file(0))), QString("first\nsecond\n"));
    }

    // What the host prints while the dialog is unanswered is held up to a
    // limit; past it the print fails as a failed printer would, and what was
    // held is printed.
    void heldPrintIsBounded()
    {
        app_s* app = openSession();
        QVERIFY(app);
        size_t old = app_print_set_buffer_limit(8);
        Feed(app, std::string(kPrintOn) + "0123456789ABCDEF" + kPrintOff);
        app_print_set_buffer_limit(old);
        QVERIFY(lasterror() != 0);
        QCOMPARE(app->lpte->pr_data[0].prstat, int(PR_CLOSED));
        QTRY_VERIFY(!app->hostPrint);
        QCOMPARE(Joined(PdfPages(script.file(0))), QString("01234567\n"));
    }

    // Print Screen while the host's print is open, waiting for its dialog
    // or printing, is refused with a word to the user; the host's print
    // goes on and comes out whole.
    void printScreenWaitsForTheHostsPrint()
    {
        for (bool answered : {false, true}) {
            app_s* app = openSession();
            QVERIFY(app);
            int calls = script.calls;
            Feed(app, std::string(kPrintOn) + "HOST1 ");
            if (answered) QTRY_COMPARE(script.calls, calls + 1);
            AppHostPrint* job = app->hostPrint;
            QVERIFY(job);
            QVERIFY(!app_print_screen(app));
            auto* box = app->_frame->findChild<QMessageBox*>("printerBusy");
            QVERIFY(box);
            QVERIFY(box->text().contains("busy"));
            QCOMPARE(app->hostPrint, job);
            Feed(app, std::string("HOST2") + kPrintOff);
            QTRY_VERIFY(!app->hostPrint);
            QCOMPARE(script.calls, calls + 1);
            QCOMPARE(Joined(PdfPages(script.file(calls))), QString("HOST1 HOST2\n"));
            CloseAllWindows();
        }
    }

    // A host print that starts while Print Screen's dialog is up gets its
    // own dialog once the screen is printed, never in the middle of it.
    void hostPrintDuringPrintScreenFollowsIt()
    {
        app_s* app = openSession();
        QVERIFY(app);
        Feed(app, "on the screen");
        int callsInside = -1;
        script.during = [&] {
            Feed(app, std::string(kPrintOn) + "from the host" + kPrintOff);
            QCoreApplication::processEvents();
            callsInside = script.calls;
        };
        QVERIFY(app_print_screen(app));
        QCOMPARE(callsInside, 1);
        QCOMPARE(Joined(PdfPages(script.file(0))), QString("on the screen\n"));
        QTRY_COMPARE(script.calls, 2);
        QTRY_VERIFY(!app->hostPrint);
        QCOMPARE(Joined(PdfPages(script.file(1))), QString("from the host\n"));
    }

    // The session's end: a print still waiting for its dialog is dropped
    // without a dialog; one being printed comes out.
    void sessionEndEndsTheHostsPrint()
    {
        app_s* app = openSession();
        QVERIFY(app);
        Feed(app, std::string(kPrintOn) + "never asked");
        QVERIFY(app->hostPrint);
        CloseAllWindows();
        QTest::qWait(20);
        QCOMPARE(script.calls, 0);

        app = openSession();
        QVERIFY(app);
        Feed(app, std::string(kPrintOn) + "printing");
        QTRY_COMPARE(script.calls, 1);
        QVERIFY(app->hostPrint);
        CloseAllWindows();
        QCOMPARE(Joined(PdfPages(script.file(0))), QString("printing\n"));
    }

    // The window closes while the host print's dialog is up: the dialog
    // goes with it, nothing is printed, and the session ends after the
    // dialog has returned.
    void windowClosesUnderTheHostPrintDialog()
    {
        app_s* app = openSession();
        QVERIFY(app);
        app_print_set_dialog_hook(nullptr, nullptr);
        Feed(app, std::string(kPrintOn) + "lost" + kPrintOff);
        bool closed = false;
        std::function<void(int)> closeWindow = [&](int triesLeft) {
            QTimer::singleShot(50, [&, triesLeft] {
                if (qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                    CloseAllWindows();
                    closed = true;
                } else if (triesLeft > 0) {
                    closeWindow(triesLeft - 1);
                }
            });
        };
        closeWindow(100);
        QTRY_VERIFY(closed);
        QTest::qWait(50);
        QVERIFY(KelTeFrame::windowList.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(QDir(script.dir).entryList(QDir::Files).isEmpty());
    }

    // Automatic printing keeps one job across its lines; turning it off
    // prints them.
    void automaticPrintingComesOutWhenTurnedOff()
    {
        app_s* app = openSession();
        QVERIFY(app);
        Feed(app, "\x1b[?5ione\r\ntwo\r\n");
        QTRY_COMPARE(script.calls, 1);
        QVERIFY(app->hostPrint);
        Feed(app, "\x1b[?4i");
        QVERIFY(!app->hostPrint);
        QCOMPARE(Joined(PdfPages(script.file(0))), QString("one\ntwo\n"));
    }
};

QTEST_MAIN(AppPrintTest)
#include "appprint_test.moc"
