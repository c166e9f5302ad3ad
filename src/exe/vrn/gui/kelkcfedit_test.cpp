// The settings editor against a private home directory: the list of
// session files, what each page shows and writes, and the key generator.
#include "kelkcfedit.h"

#include "app.h"
#include "keldict.h"
#include "testing/boxanswerer.h"
#include "testing/fakeapp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace {


// Returns the text of the rich-text QLabel set as the row's item widget. It returns an empty
// string when that widget is not a QLabel, so a later contains() check fails instead of
// dereferencing null.
QString labelText(KelKCFEdit& e, int row)
{
    auto* l = qobject_cast<QLabel*>(e.ui.configList->itemWidget(e.ui.configList->item(row)));
    return l ? l->text() : QString();
}

// Returns std::string so that QCOMPARE can compare it directly against std::string literals.
std::string value(KelDict* d, const char* key)
{
    return d->stringValueForKey(key);
}

// Every key the editor writes.
const char* const kEditorKeys[] = {
    "commtype", "port", "sshport", "usePub", "useAuth", "node", "user", "lines", "col", "teltermtype",
    "emulate", "em3270idx", "TE3270EnExAtt", "colorfg0", "colorbg0", "colorfg4", "CursorColor", "bsdel",
    "MBMode", "AuxKeyboard", "ShowAuxKeyboard", "closedisc", "cptrxin", "cptrxout", "ConfigTitle",
    "sshConfigDir", "sshPublicKey", "vextend", "vextendFontSize", "prnopt", "prnfllst", "prnftype",
    "IgnorePrintStop", "PrintStop", "printpause", "printlines", "printcols", "prnopt3", "printlines3",
    "cp3270",
};

} // namespace

// Each test runs against a fresh temporary HOME. init() creates the configuration directory empty,
// dialog() builds the editor for a chosen session, and writeKcf()/file() write session files
// before the dialog opens and read them back afterwards. cleanup() undoes init() in reverse order.
class KelKCFEditTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyDirectoryShowsTheDefaultFile();
    void defaultComesFirst();
    void opensOnTheSessionsConfiguration();
    void newConnectionsGetUniqueNames();
    void rowZeroCannotBeDeleted();
    void deleteRemovesTheFile();
    void setAsDefaultMovesTheMark();
    void switchingSavesTheEntryLeft();
    void smallFontSizeShowsAsEight();
    void portFollowsTheConnectionKind_data();
    void portFollowsTheConnectionKind();
    void emulationListOrder();
    void tn3270ShowsTheModelList();
    void localKeepsASensibleEmulation_data();
    void localKeepsASensibleEmulation();
    void coloursOutsideThePaletteAreClamped();
    void colourGridsHoldSixteenExclusiveButtons();
    void connectWritesTheFileAndReturnsMinusOne();
    void applyAndCancel();
    void labelsAreEscaped();
    void configNames_data();
    void configNames();
    void eachWidgetWritesItsKey_data();
    void eachWidgetWritesItsKey();
    void printerPagesKeepTheirOwnKeys();
    void fieldsRefuseWhatCannotBeStored();
    void numericRanges();
    void codePagesListEveryCodePage();
    void keyboardListNamesEveryShippedLayout();
    void wheelDoesNotChangeLists();
    void reopensOnTheLastPage();
    void sslShowsTheCertificateNote();
    void keySizesAndKind();
    void publicKeyPrefersRSA();
    void mismatchedPassphrasesGenerateNothing();
    void refusedOverwriteGeneratesNothing();
    void dsaAsksAboutTheKeyLength();
    void generatesAnRSAKey();

private:
    // The editor lists, creates and deletes its .kcf files in this directory under the temporary
    // home.
    QString configDir() const { return _home->path() + QStringLiteral("/.Kestrel-VRN"); }
    void writeKcf(const QString& name, const QByteArray& text);
    std::unique_ptr<KelKCFEdit> dialog(const QByteArray& sessionText = QByteArray());
    KelDict* file(const QString& name);

    // Owns the temporary home, which is removed with all its files when reset in cleanup().
    std::unique_ptr<QTemporaryDir> _home;
    QByteArray _oldHome;
    app_s _app;
    // The dictionary the fake app points at as its current session; dialog() replaces it on each
    // call.
    std::unique_ptr<KelDict> _sessionDict;
    // Keeps every dictionary read back by file() alive until cleanup, so the raw pointers handed
    // to assertions stay valid.
    std::vector<std::unique_ptr<KelDict>> _read;
};

void KelKCFEditTest::init()
{
    // Clears the fake logger state, such as connectedDict, left by an earlier test.
    fakeReset();
    _home = std::make_unique<QTemporaryDir>();
    QVERIFY(_home->isValid());
    // The real HOME is saved here and restored in cleanup(), so the tests never touch the user's
    // own settings.
    _oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(_home->path()));
    // An existing directory is used as it is: no shipped files are copied.
    QVERIFY(QDir().mkpath(configDir()));
    // The directory is made owner-only before the dialog first scans it.
    QFile::setPermissions(configDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // lastTab is static and outlives each dialog, so it must be reset or one test's last page
    // leaks into the next.
    KelKCFEdit::lastTab = 0;
    // Resets the app structure field by field, dropping any dictionary pointer from the last test.
    _app = app_s();
}

void KelKCFEditTest::cleanup()
{
    // The app pointer is cleared before _sessionDict is destroyed on the next line, so it never
    // points at freed memory.
    _app._dict = nullptr;
    _sessionDict.reset();
    _read.clear();
    // HOME is restored before the temporary directory goes, while the path it named still exists.
    qputenv("HOME", _oldHome);
    _home.reset();
}

// Truncates, so writing the same name again, as the colour loop does, replaces the earlier text
// instead of appending. The file is flushed and closed when `f` leaves scope at the end of the
// call.
void KelKCFEditTest::writeKcf(const QString& name, const QByteArray& text)
{
    QFile f(configDir() + "/" + name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Parses the file from disk again on every call, so assertions see what the dialog actually wrote
// rather than its in-memory copy.
KelDict* KelKCFEditTest::file(const QString& name)
{
    _read.push_back(std::make_unique<KelDict>(QFile::encodeName(configDir() + "/" + name).constData()));
    return _read.back().get();
}

// With no text, the app gets an empty dictionary. Otherwise the text goes to session.kcf in the
// home root, outside the configuration directory, and is loaded from there. A `Filename=` line in
// it can point the dialog at one of the listed files.
std::unique_ptr<KelKCFEdit> KelKCFEditTest::dialog(const QByteArray& sessionText)
{
    _sessionDict = std::make_unique<KelDict>();
    if (!sessionText.isEmpty()) {
        QString path = _home->path() + "/session.kcf";
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(sessionText);
        f.close();
        // The session dictionary is read from the file just written; writing fails quietly if the
        // open does.
        _sessionDict = std::make_unique<KelDict>(QFile::encodeName(path).constData());
    }
    // Must be set before the constructor runs, because the dialog reads the session while loading
    // its list.
    _app._dict = _sessionDict.get();
    return std::make_unique<KelKCFEdit>(&_app);
}

// With no .kcf files present, the dialog creates default.kcf itself, lists it as the only entry
// titled "Black on White", and marks it "(Default)".
void KelKCFEditTest::emptyDirectoryShowsTheDefaultFile()
{
    auto e = dialog();
    QCOMPARE(e->windowTitle(), QStringLiteral("Connection Settings"));
    QCOMPARE(e->configCount(), 1);
    QVERIFY(QFile::exists(configDir() + "/default.kcf"));
    QCOMPARE(value(e->selectedConfig(), "ConfigTitle"), std::string("Black on White"));
    QVERIFY(labelText(*e, 0).contains("(Default)"));
}

// "a" sorts before "b" by name, yet the entry marked default=1 must be row 0. Its commtype=7 makes
// the label read "Local".
void KelKCFEditTest::defaultComesFirst()
{
    // The default sorts last by name, and still comes first.
    writeKcf("a.kcf", "[x]\nConfigTitle=Alpha\ncommtype=1\nnode=alpha.example\n");
    writeKcf("b.kcf", "[x]\nConfigTitle=Bravo\ndefault=1\ncommtype=7\n");
    auto e = dialog();
    QCOMPARE(e->configCount(), 2);
    QCOMPARE(value(e->configAt(0), "ConfigTitle"), std::string("Bravo"));
    QVERIFY(labelText(*e, 0).contains("(Default)"));
    QVERIFY(labelText(*e, 0).contains("Local"));
    QCOMPARE(value(e->configAt(1), "ConfigTitle"), std::string("Alpha"));
    QVERIFY(!labelText(*e, 1).contains("(Default)"));
    QVERIFY(labelText(*e, 1).contains("alpha.example"));
    QCOMPARE(e->ui.configList->currentRow(), 0);
    // Each listed dictionary records the full path of its file under the Filename key.
    QCOMPARE(e->configAt(1)->stringValueForKey("Filename"), (configDir() + "/a.kcf").toStdString());
}

// The session names b.kcf through Filename, so the dialog opens on row 1 rather than on the
// default row 0.
void KelKCFEditTest::opensOnTheSessionsConfiguration()
{
    writeKcf("a.kcf", "[x]\nConfigTitle=Alpha\ndefault=1\n");
    writeKcf("b.kcf", "[x]\nConfigTitle=Bravo\n");
    auto e = dialog("[x]\nConfigTitle=Bravo\nFilename=" + QFile::encodeName(configDir()) + "/b.kcf\n");
    QCOMPARE(e->ui.configList->currentRow(), 1);
    QCOMPARE(e->ui.titleEdit->text(), QStringLiteral("Bravo"));
    // The highlighted label is the selected one.
    QVERIFY(labelText(*e, 1).contains("color=\"white\""));
    QVERIFY(labelText(*e, 0).contains("color=\"gray\""));
}

// Three Add clicks produce "New Connection", then the " 1" and " 2" suffixes. Each new entry
// copies row 0 (node h) with default cleared. Each also has a file of its own that reads back
// under its Filename.
void KelKCFEditTest::newConnectionsGetUniqueNames()
{
    writeKcf("a.kcf", "[x]\nConfigTitle=Alpha\ndefault=1\nnode=h\n");
    auto e = dialog();
    for (int i = 0; i < 3; ++i)
        e->ui.addButton->click();
    QCOMPARE(e->configCount(), 4);
    const char* want[] = {"New Connection", "New Connection 1", "New Connection 2"};
    for (int i = 0; i < 3; ++i) {
        KelDict* d = e->configAt(i + 1);
        QCOMPARE(value(d, "ConfigTitle"), std::string(want[i]));
        QCOMPARE(d->intValueForKey("default"), 0);
        QCOMPARE(value(d, "node"), std::string("h"));  // a copy of the first
        // Reading the new entry's own file back proves it was written to disk when added, not only
        // kept in the list.
        KelDict onDisk(d->stringValueForKey("Filename").c_str());
        QVERIFY(onDisk.isValid());
        QCOMPARE(value(&onDisk, "ConfigTitle"), std::string(want[i]));
    }
}

// Row 0 holds the default entry, so Delete is disabled there. Invoking the slot through the
// meta-object skips the disabled button and still must leave both entries and a.kcf in place.
void KelKCFEditTest::rowZeroCannotBeDeleted()
{
    writeKcf("a.kcf", "[x]\nConfigTitle=Alpha\ndefault=1\n");
    writeKcf("b.kcf", "[x]\nConfigTitle=Bravo\n");
    auto e = dialog();
    e->ui.configList->setCurrentRow(0);
    QVERIFY(!e->ui.deleteButton->isEnabled());
    QMetaObject::invokeMethod(e.get(), "deleteConfig");
    QCOMPARE(e->configCount(), 2);
    QVERIFY(QFile::exists(configDir() + "/a.kcf"));
}

// Deleting row 1 removes b.kcf from disk and moves the selection to row 0, whose title then fills
// the page.
void KelKCFEditTest::deleteRemovesTheFile()
{
    writeKcf("a.kcf", "[x]\nConfigTitle=Alpha\ndefault=1\n");
    writeKcf("b.kcf", "[x]\nConfigTitle=Bravo\n");
    auto e = dialog();
    e->ui.configList->setCurrentRow(1);
    QVERIFY(e->ui.deleteButton->isEnabled());
    e->ui.deleteButton->click();
    QCOMPARE(e->configCount(), 1);
    QCOMPARE(e->ui.configList->currentRow(), 0);
    QVERIFY(!QFile::exists(configDir() + "/b.kcf"));
    QCOMPARE(e->ui.titleEdit->text(), QStringLiteral("Alpha"));
}

// Setting the default rewrites both files (a to default=0, b to 1) and moves Bravo to row 0,
// keeping it selected.
void KelKCFEditTest::setAsDefaultMovesTheMark()
{
    writeKcf("a.kcf", "[x]\nConfigTitle=Alpha\ndefault=1\n");
    writeKcf("b.kcf", "[x]\nConfigTitle=Bravo\n");
    auto e = dialog();
    e->ui.configList->setCurrentRow(1);
    e->ui.defaultButton->click();
    QCOMPARE(file("a.kcf")->intValueForKey("default"), 0);
    QCOMPARE(file("b.kcf")->intValueForKey("default"), 1);
    QCOMPARE(value(e->configAt(0), "ConfigTitle"), std::string("Bravo"));
    QCOMPARE(e->ui.configList->currentRow(), 0);
}

// No Apply is pressed: the host edit reaches a.kcf only because switching to row 1 saved the entry
// left. Its label is rebuilt with the new host too.
void KelKCFEditTest::switchingSavesTheEntryLeft()
{
    writeKcf("a.kcf", "[x]\nConfigTitle=Alpha\ndefault=1\ncommtype=1\nnode=old\n");
    writeKcf("b.kcf", "[x]\nConfigTitle=Bravo\n");
    auto e = dialog();
    e->ui.hostEdit->setText("new.example");
    e->ui.configList->setCurrentRow(1);
    QCOMPARE(value(file("a.kcf"), "node"), std::string("new.example"));
    QVERIFY(labelText(*e, 0).contains("new.example"));
    // What Cancel leaves behind is said on the dialog.
    QVERIFY(e->ui.cancelNote->text().contains("saved when you switch entries"));
    QVERIFY(!e->ui.cancelButton->toolTip().isEmpty());
}

// A stored font size of 2 is shown as 8. With "extend" checked the font size is editable and the
// line count is not; unchecking reverses both.
void KelKCFEditTest::smallFontSizeShowsAsEight()
{
    writeKcf("a.kcf", "[x]\ndefault=1\nvextend=1\nvextendFontSize=2\n");
    auto e = dialog();
    QCOMPARE(e->ui.fontSizeSpin->value(), 8);
    QVERIFY(e->ui.fontSizeSpin->isEnabled());
    QVERIFY(!e->ui.linesSpin->isEnabled());
    e->ui.vextendCheck->setChecked(false);
    QVERIFY(!e->ui.fontSizeSpin->isEnabled());
    QVERIFY(e->ui.linesSpin->isEnabled());
}

// Each row gives the starting keys, the kind to choose, and the port and enabled state expected.
// SSL/TLS and Telnet read `port` (992 or 23 when missing; port=0 counts as missing), SSH reads
// `sshport` (22 when missing). Local keeps the shown port but disables the spin box.
void KelKCFEditTest::portFollowsTheConnectionKind_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("SSL/TLS without port") << QByteArray("") << "SSL/TLS" << 992 << true;
    QTest::newRow("SSL/TLS with port") << QByteArray("port=9923\n") << "SSL/TLS" << 9923 << true;
    QTest::newRow("SSH without sshport") << QByteArray("port=2323\n") << "SSH" << 22 << true;
    QTest::newRow("SSH with sshport") << QByteArray("sshport=2222\n") << "SSH" << 2222 << true;
    QTest::newRow("Telnet without port") << QByteArray("sshport=2222\n") << "Telnet" << 23 << true;
    QTest::newRow("Telnet port 0") << QByteArray("port=0\n") << "Telnet" << 23 << true;
    QTest::newRow("Telnet with port") << QByteArray("port=2323\n") << "Telnet" << 2323 << true;
    QTest::newRow("Local") << QByteArray("port=2323\n") << "Local" << 2323 << false;
}

void KelKCFEditTest::portFollowsTheConnectionKind()
{
    QFETCH(QByteArray, keys);
    QFETCH(QString, choose);
    QFETCH(int, port);
    QFETCH(bool, enabled);
    // Start from the other end of the list so every choice is a change.
    QByteArray start = choose == "Local" ? "commtype=1\n" : "commtype=7\nemulate=12\n";
    writeKcf("a.kcf", "[x]\ndefault=1\n" + start + keys);
    auto e = dialog();
    // Clicks the radio button whose visible text matches the row's choice; the other three are
    // left alone.
    for (QRadioButton* b : {e->ui.localButton, e->ui.telnetButton, e->ui.sslButton, e->ui.sshButton})
        if (b->text() == choose)
            b->click();
    QCOMPARE(e->ui.portSpin->value(), port);
    QCOMPARE(e->ui.portSpin->isEnabled(), enabled);
}

// The names and numbers are parallel arrays in list order, which is not numeric order. For
// example, Linux Console (11) sits fourth and IBM3101 (3) near the end. Each entry is checked both
// ways: index i saves numbers[i], and setEmulation(numbers[i]) selects index i.
void KelKCFEditTest::emulationListOrder()
{
    const QStringList names = {"ADM1",    "ANSI",     "AT386",   "Linux Console", "PCTERM",   "SCOANSI",
                               "TTY",     "TV912",    "TV925",   "TV950",         "VT100",    "VT220",
                               "VT220-7", "VT320",    "VT320-7", "VT420",         "WYSE50",   "WYSE60",
                               "WYSE60-25", "IBM3101", "IBM3151", "Mac Console",  "IBM TN3270"};
    const int numbers[] = {0, 1, 2, 11, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 3, 20, 24, 25};
    writeKcf("a.kcf", "[x]\ndefault=1\ncommtype=1\n");
    auto e = dialog();
    QCOMPARE(e->ui.emulationCombo->count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(e->ui.emulationCombo->itemText(i), names[i]);
        // Choosing the entry writes its number; showing the number selects it.
        e->ui.emulationCombo->setCurrentIndex(i);
        e->saveDict(e->selectedConfig());
        QCOMPARE(e->selectedConfig()->intValueForKey("emulate"), numbers[i]);
        // Resetting to index 0 first means setEmulation must really move the selection; without
        // it, index i would already be current and the check would prove nothing.
        e->ui.emulationCombo->setCurrentIndex(0);
        e->setEmulation(numbers[i]);
        QCOMPARE(e->ui.emulationCombo->currentIndex(), i);
        QCOMPARE(KelKCFEdit::emulationNameFromNumber(numbers[i]), names[i]);
    }
}

// Starts from Local with Linux (11). Before 3270, the model list is hidden, extended attributes
// are disabled and the field is labelled as a terminal type string.
void KelKCFEditTest::tn3270ShowsTheModelList()
{
    writeKcf("a.kcf", "[x]\ndefault=1\ncommtype=7\nemulate=11\n");
    auto e = dialog();
    QVERIFY(e->ui.ibmCombo->isHidden());
    QVERIFY(!e->ui.extAttrCheck->isEnabled());
    QCOMPARE(e->ui.termTypeLabel->text(), QStringLiteral("Terminal Type String"));

    // Choosing IBM TN3270 shows the model list and extended attributes, and hides lines and
    // "extend". It turns off Local and SSH, falls back to Telnet, and relabels the text field "LU
    // Name".
    e->ui.emulationCombo->setCurrentText("IBM TN3270");
    QVERIFY(!e->ui.ibmCombo->isHidden());
    QVERIFY(e->ui.ibmCombo->isEnabled());
    QVERIFY(!e->ui.extAttrCheck->isHidden());
    QVERIFY(e->ui.extAttrCheck->isEnabled());
    QVERIFY(e->ui.linesSpin->isHidden());
    QVERIFY(e->ui.vextendCheck->isHidden());
    QVERIFY(!e->ui.localButton->isEnabled());
    QVERIFY(!e->ui.sshButton->isEnabled());
    QVERIFY(e->ui.telnetButton->isChecked());
    QCOMPARE(e->ui.termTypeLabel->text(), QStringLiteral("LU Name"));

    // Model index m sets lines and columns from these tables; for example, m=3 gives 27 by 132.
    // em3270idx stores m itself and emulate stays 25.
    const int lines[] = {24, 32, 43, 27}, cols[] = {80, 80, 80, 132};
    for (int m = 0; m < 4; ++m) {
        e->ui.ibmCombo->setCurrentIndex(m);
        e->saveDict(e->selectedConfig());
        QCOMPARE(e->selectedConfig()->intValueForKey("lines"), lines[m]);
        QCOMPARE(e->selectedConfig()->intValueForKey("col"), cols[m]);
        QCOMPARE(e->selectedConfig()->intValueForKey("em3270idx"), m);
        QCOMPARE(e->selectedConfig()->intValueForKey("emulate"), 25);
    }

    // The host code page: 037 unless the session says otherwise, written
    // for 3270 sessions only.
    QVERIFY(!e->ui.hostCodepageCombo->isHidden());
    // Host code pages are matched by item data, not by display text. 037 is chosen when the
    // session names none, and picking 273 writes cp3270=273.
    QCOMPARE(e->ui.hostCodepageCombo->currentData().toString(), QStringLiteral("037"));
    e->ui.hostCodepageCombo->setCurrentIndex(e->ui.hostCodepageCombo->findData(QStringLiteral("273")));
    e->saveDict(e->selectedConfig());
    QCOMPARE(value(e->selectedConfig(), "cp3270"), std::string("273"));

    // Leaving 3270 for VT220 hides both 3270 lists again, re-enables Local and shows the line
    // count.
    e->ui.emulationCombo->setCurrentText("VT220");
    QVERIFY(e->ui.ibmCombo->isHidden());
    QVERIFY(e->ui.hostCodepageCombo->isHidden());
    QVERIFY(e->ui.localButton->isEnabled());
    QVERIFY(!e->ui.linesSpin->isHidden());
}

// Each row pairs an emulation number with the one expected after choosing Local. PCTERM (4), 21,
// TV925 (8) and IBM TN3270 (25) become Linux (11); the rest are kept.
void KelKCFEditTest::localKeepsASensibleEmulation_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("VT220 stays") << 12 << 12;
    QTest::newRow("VT100 stays") << 10 << 10;
    QTest::newRow("ANSI stays") << 1 << 1;
    QTest::newRow("Linux stays") << 11 << 11;
    QTest::newRow("WYSE50 stays") << 17 << 17;
    QTest::newRow("WYSE60-25 stays") << 19 << 19;
    QTest::newRow("ADM1 stays") << 0 << 0;
    QTest::newRow("IBM3151 stays") << 20 << 20;
    QTest::newRow("IBM3101 stays") << 3 << 3;
    QTest::newRow("PCTERM becomes Linux") << 4 << 11;
    QTest::newRow("TTY stays") << 6 << 6;
    QTest::newRow("IBM3151-25 becomes Linux") << 21 << 11;
    QTest::newRow("TV925 becomes Linux") << 8 << 11;
    QTest::newRow("IBM TN3270 becomes Linux") << 25 << 11;
}

void KelKCFEditTest::localKeepsASensibleEmulation()
{
    QFETCH(int, before);
    QFETCH(int, after);
    writeKcf("a.kcf", "[x]\ndefault=1\ncommtype=1\n");
    auto e = dialog();
    e->setEmulation(before);
    // 3270 disables the Local button, so the test first switches to TV925. That one is not kept by
    // Local, which lets the row still expect Linux (11).
    if (before == 25) {
        // 3270 turns Local off; leaving it for another emulation is the way back.
        QVERIFY(!e->ui.localButton->isEnabled());
        e->ui.emulationCombo->setCurrentText("TV925");
    }
    e->ui.localButton->click();
    QVERIFY(e->ui.localButton->isChecked());
    QCOMPARE(e->getEmulation(), after);
}

// Each case opens a dialog on new keys and saves straight back, so any clamping done while showing
// becomes visible in the dictionary. Foreground 0 or -3 becomes 1; background 20 or 17 and bold 99
// become 16. A missing bold gives 16, and a missing cursor takes the shown foreground (5 in case
// three, 1 after clamping in case one).
void KelKCFEditTest::coloursOutsideThePaletteAreClamped()
{
    struct Case {
        QByteArray keys;
        int fg, bg, bold, cursor;
    };
    const Case cases[] = {
        {"colorfg0=0\ncolorbg0=20\n", 1, 16, 16, 1},           // 0 shows as 1, 20 as 16
        {"colorfg0=-3\ncolorbg0=17\ncolorfg4=99\n", 1, 16, 16, 1},
        {"colorfg0=5\ncolorbg0=9\n", 5, 9, 16, 5},             // bold 0 -> 16, cursor 0 -> fg
        {"colorfg0=3\ncolorbg0=4\ncolorfg4=7\nCursorColor=12\n", 3, 4, 7, 12},
    };
    for (const Case& c : cases) {
        // Rewrites the same file and opens a new dialog on each pass, so one case's keys never
        // carry into the next.
        writeKcf("a.kcf", "[x]\ndefault=1\n" + c.keys);
        auto e = dialog();
        e->saveDict(e->selectedConfig());
        KelDict* d = e->selectedConfig();
        QCOMPARE(d->intValueForKey("colorfg0"), c.fg);
        QCOMPARE(d->intValueForKey("colorbg0"), c.bg);
        QCOMPARE(d->intValueForKey("colorfg4"), c.bold);
        QCOMPARE(d->intValueForKey("CursorColor"), c.cursor);
    }
}

// Each of the four frames must hold exactly 16 colour buttons in one exclusive group, with ids 1
// to 16.
void KelKCFEditTest::colourGridsHoldSixteenExclusiveButtons()
{
    auto e = dialog();
    for (QFrame* f : {e->ui.fgFrame, e->ui.bgFrame, e->ui.boldFrame, e->ui.cursorFrame}) {
        QList<KelColorButton*> buttons = f->findChildren<KelColorButton*>();
        QCOMPARE(buttons.size(), 16);
        QButtonGroup* g = buttons[0]->group();
        QVERIFY(g->exclusive());
        for (int id = 1; id <= 16; ++id)
            QVERIFY(g->button(id));
        // Two rows of eight, colours 1 to 8 on top.
        auto* grid = qobject_cast<QGridLayout*>(f->layout());
        QVERIFY(grid);
        // Ids fill two rows of eight: id 1 is at row 0, col 0; id 8 at row 0, col 7; id 9 at row
        // 1, col 0.
        for (int id = 1; id <= 16; ++id) {
            int row, col, rs, cs;
            grid->getItemPosition(grid->indexOf(g->button(id)), &row, &col, &rs, &cs);
            QCOMPARE(row, (id - 1) / 8);
            QCOMPARE(col, (id - 1) % 8);
        }
        // Clicking id 7 must leave it as the group's single checked button.
        g->button(7)->click();
        QCOMPARE(g->checkedId(), 7);
    }
    // Palette entry 1 is black, entry 16 bright white.
    QButtonGroup* fg = e->ui.fgFrame->findChildren<KelColorButton*>()[0]->group();
    QCOMPARE(qobject_cast<KelColorButton*>(fg->button(1))->color(), QColor(0, 0, 0));
    QCOMPARE(qobject_cast<KelColorButton*>(fg->button(2))->color(), QColor(0, 0, 128));  // 0x00BBGGRR
    QCOMPARE(qobject_cast<KelColorButton*>(fg->button(5))->color(), QColor(128, 0, 0));
    QCOMPARE(qobject_cast<KelColorButton*>(fg->button(16))->color(), QColor(255, 255, 255));
}

// The click is queued with a zero timer so it runs once exec() has started its event loop. Connect
// must end exec() with -1, write a.kcf, and keep the edit in selectedConfig().
void KelKCFEditTest::connectWritesTheFileAndReturnsMinusOne()
{
    writeKcf("a.kcf", "[x]\ndefault=1\ncommtype=1\nnode=old\n");
    auto e = dialog();
    e->ui.hostEdit->setText("new.example");
    QTimer::singleShot(0, e->ui.connectButton, &QPushButton::click);
    QCOMPARE(e->exec(), -1);
    QCOMPARE(value(file("a.kcf"), "node"), std::string("new.example"));
    QCOMPARE(value(e->selectedConfig(), "node"), std::string("new.example"));
}

// Two separate dialogs on the same file. Cancel returns 0, and with no entry switch nothing
// reaches a.kcf. Apply returns 1 and writes the shown entry. Each dialog is destroyed at the end
// of its braces.
void KelKCFEditTest::applyAndCancel()
{
    writeKcf("a.kcf", "[x]\ndefault=1\ncommtype=1\nnode=old\n");
    {
        auto e = dialog();
        e->ui.hostEdit->setText("cancelled");
        QTimer::singleShot(0, e->ui.cancelButton, &QPushButton::click);
        QCOMPARE(e->exec(), 0);
        QCOMPARE(value(file("a.kcf"), "node"), std::string("old"));
    }
    {
        auto e = dialog();
        e->ui.hostEdit->setText("applied");
        QTimer::singleShot(0, e->ui.applyButton, &QPushButton::click);
        QCOMPARE(e->exec(), 1);
        QCOMPARE(value(file("a.kcf"), "node"), std::string("applied"));
    }
}

// The title and node hold HTML special characters and must appear entity-escaped in the rich-text
// label, never as live tags. commtype=5 makes the node part of the label.
void KelKCFEditTest::labelsAreEscaped()
{
    writeKcf("a.kcf", "[x]\ndefault=1\ncommtype=5\nConfigTitle=<b>x</b> & co\nnode=<i>h</i>\n");
    auto e = dialog();
    QString label = labelText(*e, 0);
    QVERIFY(label.contains("&lt;b&gt;x&lt;/b&gt; &amp; co"));
    QVERIFY(label.contains("&lt;i&gt;h&lt;/i&gt;"));
    QVERIFY(!label.contains("<b>x</b>"));
    QVERIFY(!label.contains("<i>"));
    // The connected configuration gets the bullet.
    KelDict connected(*e->configAt(0));
    fakeLog().connectedDict = &connected;
    auto e2 = dialog();
    QVERIFY(labelText(*e2, 0).contains("&bull;"));
    fakeLog().connectedDict = nullptr;
}

// Each row gives the keys, the plain name and the label's second line. The title wins when set,
// else the node for network kinds, "Local" for commtype 7, and "Unnamed connection" when no host
// is set. The second line shows the node, "Local" or "(Hostname Required)".
void KelKCFEditTest::configNames_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("second");
    QTest::newRow("title") << QByteArray("ConfigTitle=T\ncommtype=1\nnode=h\n") << "T" << "h";
    QTest::newRow("telnet node") << QByteArray("commtype=1\nnode=h\n") << "h" << "h";
    QTest::newRow("ssh node") << QByteArray("commtype=5\nnode=s\n") << "s" << "s";
    QTest::newRow("tls node") << QByteArray("commtype=4\nnode=t\n") << "t" << "t";
    QTest::newRow("local") << QByteArray("commtype=7\nnode=h\n") << "Local" << "Local";
    QTest::newRow("telnet no host") << QByteArray("commtype=1\n") << "Unnamed connection"
                                    << "(Hostname Required)";
}

void KelKCFEditTest::configNames()
{
    QFETCH(QByteArray, keys);
    QFETCH(QString, name);
    QFETCH(QString, second);
    writeKcf("a.kcf", "[x]\n" + keys);
    // A separate default file takes row 0, so the entry under test is always row 1, whatever its
    // own keys.
    writeKcf("0.kcf", "[x]\ndefault=1\nConfigTitle=first\n");
    auto e = dialog();
    QCOMPARE(KelKCFEdit::getConfigName(e->configAt(1)), name);
    QString label = labelText(*e, 1);
    // The second line is indented by three non-breaking spaces and closes the font element, so the
    // whole sequence is matched.
    QVERIFY2(label.contains("&nbsp;&nbsp;&nbsp;" + second + "</font>"), qPrintable(label));
}

// Each row pairs one edit with the exact list of editor keys it may change, in kEditorKeys order,
// and their new values. For colour grids, button list index i is palette id i+1, so index 2 writes
// 3. Printer combo index 2 edits the suffixed key printlines3.
void KelKCFEditTest::eachWidgetWritesItsKey_data()
{
    using Edit = std::function<void(KelKCFEdit&)>;
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    auto row = [](const char* name, Edit edit, QStringList keys, QStringList values) {
        QTest::newRow(name) << edit << keys << values;
    };
    row("Hostname", [](KelKCFEdit& e) { e.ui.hostEdit->setText("h2"); }, {"node"}, {"h2"});
    row("Port", [](KelKCFEdit& e) { e.ui.portSpin->setValue(2424); }, {"port"}, {"2424"});
    row("SSH port", [](KelKCFEdit& e) { e.ui.sshButton->click(); e.ui.portSpin->setValue(2222); },
        {"commtype", "sshport"}, {"5", "2222"});
    row("SSL/TLS", [](KelKCFEdit& e) { e.ui.sslButton->click(); }, {"commtype"}, {"4"});
    row("Username", [](KelKCFEdit& e) { e.ui.userEdit->setText("u2"); }, {"user"}, {"u2"});
    row("Use public key", [](KelKCFEdit& e) { e.ui.usePubCheck->setChecked(false); }, {"usePub"}, {"0"});
    row("Configuration Name", [](KelKCFEdit& e) { e.ui.titleEdit->setText("T2"); }, {"ConfigTitle"}, {"T2"});
    row("Close on Disconnect", [](KelKCFEdit& e) { e.ui.closeDiscCheck->setChecked(true); }, {"closedisc"}, {"1"});
    row("Emulation", [](KelKCFEdit& e) { e.ui.emulationCombo->setCurrentText("VT100"); }, {"emulate"}, {"10"});
    row("Terminal Type", [](KelKCFEdit& e) { e.ui.termTypeEdit->setText("xterm"); }, {"teltermtype"}, {"xterm"});
    row("Lines", [](KelKCFEdit& e) { e.ui.linesSpin->setValue(40); }, {"lines"}, {"40"});
    row("Columns", [](KelKCFEdit& e) { e.ui.colsSpin->setValue(132); }, {"col"}, {"132"});
    row("Extend", [](KelKCFEdit& e) { e.ui.vextendCheck->setChecked(true); }, {"vextend"}, {"1"});
    row("Font Size", [](KelKCFEdit& e) { e.ui.fontSizeSpin->setValue(14); }, {"vextendFontSize"}, {"14"});
    row("Code Page", [](KelKCFEdit& e) { e.ui.codepageCombo->setCurrentText("STD 850 MS-DOS Latin 1"); },
        {"cptrxin", "cptrxout"}, {"STD 850 MS-DOS Latin 1", "STD 850 MS-DOS Latin 1"});
    row("Backspace Sends DEL", [](KelKCFEdit& e) { e.ui.bsdelCheck->setChecked(true); }, {"bsdel"}, {"1"});
    row("Decode UTF-8", [](KelKCFEdit& e) { e.ui.utf8Check->setChecked(false); }, {"MBMode"}, {"0"});
    row("Show keyboard", [](KelKCFEdit& e) { e.ui.showKeyboardCheck->setChecked(true); }, {"ShowAuxKeyboard"}, {"1"});
    row("Extended Attributes", [](KelKCFEdit& e) { e.ui.extAttrCheck->setChecked(false); }, {"TE3270EnExAtt"}, {"0"});
    row("IBM model", [](KelKCFEdit& e) { e.ui.ibmCombo->setCurrentIndex(2); }, {"em3270idx"}, {"2"});
    row("Foreground", [](KelKCFEdit& e) { e.ui.fgFrame->findChildren<KelColorButton*>()[2]->click(); },
        {"colorfg0"}, {"3"});
    row("Background", [](KelKCFEdit& e) { e.ui.bgFrame->findChildren<KelColorButton*>()[4]->click(); },
        {"colorbg0"}, {"5"});
    row("Bold", [](KelKCFEdit& e) { e.ui.boldFrame->findChildren<KelColorButton*>()[5]->click(); },
        {"colorfg4"}, {"6"});
    row("Cursor", [](KelKCFEdit& e) { e.ui.cursorFrame->findChildren<KelColorButton*>()[6]->click(); },
        {"CursorColor"}, {"7"});
    row("Destination File", [](KelKCFEdit& e) { e.ui.destFile->click(); }, {"prnopt"}, {"2"});
    row("Destination Ignore", [](KelKCFEdit& e) { e.ui.destIgnore->click(); }, {"prnopt"}, {"3"});
    row("Print file", [](KelKCFEdit& e) { e.ui.printFileEdit->setText("/tmp/p#"); }, {"prnfllst"}, {"/tmp/p#"});
    row("Overwrite", [](KelKCFEdit& e) { e.ui.overwriteButton->setChecked(true); }, {"prnftype"}, {"1"});
    row("Spool", [](KelKCFEdit& e) { e.ui.spoolCheck->setChecked(true); }, {"IgnorePrintStop"}, {"1"});
    row("Print on Timeout", [](KelKCFEdit& e) { e.ui.timeoutButton->setChecked(true); }, {"PrintStop"}, {"1"});
    row("Timeout", [](KelKCFEdit& e) { e.ui.timeoutSpin->setValue(12); }, {"printpause"}, {"12"});
    row("Page Rows", [](KelKCFEdit& e) { e.ui.pageRowsSpin->setValue(66); }, {"printlines"}, {"66"});
    row("Page Columns", [](KelKCFEdit& e) { e.ui.pageColsSpin->setValue(132); }, {"printcols"}, {"132"});
    row("Printer 3 rows", [](KelKCFEdit& e) { e.ui.printerCombo->setCurrentIndex(2); e.ui.pageRowsSpin->setValue(70); },
        {"printlines3"}, {"70"});
    row("SSH directory", [](KelKCFEdit& e) { e.ui.sshDirEdit->setText("/x/ssh"); }, {"sshConfigDir"}, {"/x/ssh"});
    row("SSH key", [](KelKCFEdit& e) { e.ui.sshKeyEdit->setText("/x/k.pub"); }, {"sshPublicKey"}, {"/x/k.pub"});
    row("Authorization daemon", [](KelKCFEdit& e) { e.ui.useAuthCheck->setChecked(false); }, {"useAuth"}, {"0"});
}

void KelKCFEditTest::eachWidgetWritesItsKey()
{
    using Edit = std::function<void(KelKCFEdit&)>;
    QFETCH(Edit, edit);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    // The file sets most keys explicitly, so every row's edit changes a value away from something
    // known.
    writeKcf("a.kcf",
             "[x]\ndefault=1\ncommtype=1\nnode=h\nport=23\nsshport=22\nuser=u\nusePub=1\nuseAuth=1\n"
             "ConfigTitle=T\nemulate=12\nlines=25\ncol=80\nvextendFontSize=10\nMBMode=1\nTE3270EnExAtt=1\n"
             "colorfg0=1\ncolorbg0=16\ncolorfg4=15\nCursorColor=1\ncptrxin=STD 437 MS-DOS Latin US\n"
             "cptrxout=STD 437 MS-DOS Latin US\nsshConfigDir=/s\nsshPublicKey=/s/id_rsa.pub\n"
             "printlines=65\nprintcols=80\nprnopt3=0\nprintlines3=65\nprintcols3=80\n");
    auto e = dialog();
    KelDict* d = e->selectedConfig();
    // The first save is a baseline: keys the editor fills or normalises on any save are recorded
    // before the edit. Otherwise they would show up as changes caused by it.
    e->saveDict(d);
    std::map<std::string, std::string> before;
    for (const char* k : kEditorKeys)
        before[k] = value(d, k);
    edit(*e);
    e->saveDict(d);
    QStringList changed;
    for (const char* k : kEditorKeys)
        if (value(d, k) != before[k])
            changed << k;
    // The list of changed keys must equal the expected list exactly. An edit that also alters an
    // unrelated key fails here, and so does one that changes nothing.
    QCOMPARE(changed, keys);
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(QString::fromStdString(value(d, keys[i].toLatin1().constData())), values[i]);
}

// Printer 1 uses unsuffixed keys and printer 2 uses keys ending in "2". prnopt=0 shows the printer
// destination with the file field off, while prnopt2=2 shows a file destination. Page rows and
// columns fall back to 65 by 80 when either is missing.
void KelKCFEditTest::printerPagesKeepTheirOwnKeys()
{
    writeKcf("a.kcf", "[x]\ndefault=1\nprnopt=0\nprnopt2=2\nprnfllst2=/tmp/two\nprnftype2=1\nprintlines2=70\n");
    auto e = dialog();
    QVERIFY(e->ui.destPrinter->isChecked());
    QVERIFY(!e->ui.printFileEdit->isEnabled());
    QCOMPARE(e->ui.pageRowsSpin->value(), 65);  // either missing: 65 by 80
    QCOMPARE(e->ui.pageColsSpin->value(), 80);
    e->ui.printerCombo->setCurrentIndex(1);
    QVERIFY(e->ui.destFile->isChecked());
    QVERIFY(e->ui.printFileEdit->isEnabled());
    QCOMPARE(e->ui.printFileEdit->text(), QStringLiteral("/tmp/two"));
    QVERIFY(e->ui.overwriteButton->isChecked());
    QCOMPARE(e->ui.pageRowsSpin->value(), 65);  // printcols2 missing
    e->ui.printFileEdit->setText("/tmp/changed");
    // Switching printers saves the page left into its own suffixed key (prnfllst2), leaving
    // printer 1's prnfllst empty.
    e->ui.printerCombo->setCurrentIndex(0);  // leaving printer 2 keeps its edit
    QCOMPARE(value(e->selectedConfig(), "prnfllst2"), std::string("/tmp/changed"));
    QCOMPARE(value(e->selectedConfig(), "prnfllst"), std::string(""));
    // Spooling enables the key-press and time-out controls.
    QVERIFY(!e->ui.timeoutSpin->isEnabled());
    e->ui.spoolCheck->setChecked(true);
    QVERIFY(e->ui.timeoutSpin->isEnabled());
}

// The dialog is shown so key clicks reach the fields. Fields that may start disabled are enabled
// so typing works. Typing "a{b" must drop the brace as it is typed.
void KelKCFEditTest::fieldsRefuseWhatCannotBeStored()
{
    auto e = dialog();
    e->show();
    for (QLineEdit* f : {e->ui.hostEdit, e->ui.userEdit, e->ui.titleEdit, e->ui.termTypeEdit, e->ui.printFileEdit,
                         e->ui.sshDirEdit, e->ui.sshKeyEdit}) {
        f->setEnabled(true);
        f->clear();
        QTest::keyClicks(f, "a{b");
        QCOMPARE(f->text(), QStringLiteral("ab"));
        QVERIFY(f->validator());
        int pos = 0;
        // Line feeds, carriage returns, "{" and an 1100-character line are refused; a closing
        // brace alone is accepted.
        QString nl = "a\nb", cr = "a\rb", brace = "{x}", ok = "a}b", tooLong(1100, 'x');
        QCOMPARE(f->validator()->validate(nl, pos), QValidator::Invalid);
        QCOMPARE(f->validator()->validate(cr, pos), QValidator::Invalid);
        QCOMPARE(f->validator()->validate(brace, pos), QValidator::Invalid);
        QCOMPARE(f->validator()->validate(tooLong, pos), QValidator::Invalid);
        QCOMPARE(f->validator()->validate(ok, pos), QValidator::Acceptable);
    }
}

// Checks each spin box's bounds against the table.
void KelKCFEditTest::numericRanges()
{
    auto e = dialog();
    struct Range {
        QSpinBox* box;
        int min, max;
    } const ranges[] = {
        {e->ui.linesSpin, 1, 250},     {e->ui.colsSpin, 1, 132},      {e->ui.portSpin, 1, 65535},
        {e->ui.fontSizeSpin, 4, 96},   {e->ui.pageRowsSpin, 1, 999},  {e->ui.pageColsSpin, 1, 999},
        {e->ui.timeoutSpin, 0, 999},
    };
    for (const Range& r : ranges) {
        QCOMPARE(r.box->minimum(), r.min);
        QCOMPARE(r.box->maximum(), r.max);
    }
    // Sizes beyond the engine's are shown clamped, missing ones as the defaults.
    writeKcf("default.kcf", "[x]\ndefault=1\nlines=400\ncol=0\nport=70000\ncommtype=1\n");
    auto e2 = dialog();
    QCOMPARE(e2->ui.linesSpin->value(), 250);
    QCOMPARE(e2->ui.colsSpin->value(), 80);
    QCOMPARE(e2->ui.portSpin->value(), 23);
}

// RDROOT names the source tree. Every "[NAME.cpi]" section header is collected: for "[ABC.cpi]" (9
// chars), mid(1, 3) gives "ABC". The combo must list exactly these, in file order, with 437
// selected by default.
void KelKCFEditTest::codePagesListEveryCodePage()
{
    auto e = dialog();
    QStringList listed;
    for (int i = 0; i < e->ui.codepageCombo->count(); ++i)
        listed << e->ui.codepageCombo->itemText(i);
    // Every ".cpi" section of the shipped file, named without the extension.
    QFile f(QString::fromLocal8Bit(qgetenv("RDROOT")) + "/src/lib/tcs/codepage.dat");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList want;
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith('[') && line.endsWith(".cpi]"))
            want << line.mid(1, line.size() - 6);
    }
    QVERIFY(want.size() > 16);
    QCOMPARE(listed, want);
    QCOMPARE(e->ui.codepageCombo->currentText(), QStringLiteral("STD 437 MS-DOS Latin US"));
}

// Every "+NAME" line of the layout file is collected and sorted, since the combo lists layouts in
// name order. "default" must be among them.
void KelKCFEditTest::keyboardListNamesEveryShippedLayout()
{
    auto e = dialog();
    QStringList listed;
    for (int i = 0; i < e->ui.keyboardCombo->count(); ++i)
        listed << e->ui.keyboardCombo->itemText(i);
    // Every "+NAME" line of the shipped layout file, in name order.
    QFile f(QString::fromLocal8Bit(qgetenv("RDROOT")) + "/src/lib/pgl/vrn/resources/vrn.kskeyboard");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList want;
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith('+'))
            want << line.mid(1);
    }
    want.sort();
    QVERIFY(want.contains(QStringLiteral("default")));
    QCOMPARE(listed, want);
}

// Shown so events are delivered. Spin boxes are enabled because a disabled widget ignores the
// wheel and would pass trivially. An angle delta of -120 is one notch down, and the index or value
// must not move.
void KelKCFEditTest::wheelDoesNotChangeLists()
{
    auto e = dialog();
    e->show();
    for (QWidget* w : std::initializer_list<QWidget*>{e->ui.emulationCombo, e->ui.codepageCombo, e->ui.printerCombo,
                                                      e->ui.keySizeCombo, e->ui.fontSizeSpin, e->ui.linesSpin}) {
        auto* combo = qobject_cast<QComboBox*>(w);
        auto* spin = qobject_cast<QSpinBox*>(w);
        if (spin)
            spin->setEnabled(true);
        int before = combo ? combo->currentIndex() : spin->value();
        QWheelEvent wheel(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        QCOMPARE(combo ? combo->currentIndex() : spin->value(), before);
    }
    // Nor does it flip the pages.
    QTabBar* bar = e->ui.tabs->tabBar();
    QVERIFY(qobject_cast<KelTabBar*>(bar));
    e->ui.tabs->setCurrentIndex(2);
    QWheelEvent wheel(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    QCOMPARE(e->ui.tabs->currentIndex(), 2);
}

// Cancel after moving to page 3 stores it in the static lastTab; the next dialog must open on page
// 3, "Printing".
void KelKCFEditTest::reopensOnTheLastPage()
{
    {
        auto e = dialog();
        e->ui.tabs->setCurrentIndex(3);
        QTimer::singleShot(0, e->ui.cancelButton, &QPushButton::click);
        e->exec();
    }
    QCOMPARE(KelKCFEdit::lastTab, 3);
    auto e = dialog();
    QCOMPARE(e->ui.tabs->currentIndex(), 3);
    QCOMPARE(e->ui.tabs->tabText(3), QStringLiteral("Printing"));
}

// The certificate note is hidden for Telnet and appears once SSL/TLS is chosen.
void KelKCFEditTest::sslShowsTheCertificateNote()
{
    writeKcf("a.kcf", "[x]\ndefault=1\ncommtype=1\n");
    auto e = dialog();
    QVERIFY(e->ui.tlsNote->isHidden());
    e->ui.sslButton->click();
    QVERIFY(!e->ui.tlsNote->isHidden());
    QVERIFY(e->ui.tlsNote->text().contains("update-ca-certificates"));
}

// Three key sizes are offered, with 3072 and RSA selected at first. The "store as" label follows
// the chosen kind inside the configured SSH directory.
void KelKCFEditTest::keySizesAndKind()
{
    auto e = dialog();
    QStringList sizes;
    for (int i = 0; i < e->ui.keySizeCombo->count(); ++i)
        sizes << e->ui.keySizeCombo->itemText(i);
    QCOMPARE(sizes, (QStringList{"2048", "3072", "4096"}));
    QCOMPARE(e->ui.keySizeCombo->currentText(), QStringLiteral("3072"));
    QVERIFY(e->ui.rsaButton->isChecked());
    QVERIFY(e->ui.dsaButton->isEnabled());
    QVERIFY(e->ui.dsaNote->text().contains("OpenSSH refuses DSA keys"));
    QVERIFY(e->ui.progress->isHidden());
    QString dir = e->getSSHConfigDir();
    QCOMPARE(e->ui.storeAsLabel->text(), "Will store as " + dir + "/id_rsa(.pub)");
    e->ui.dsaButton->click();
    QCOMPARE(e->ui.storeAsLabel->text(), "Will store as " + dir + "/id_dsa(.pub)");
}

void KelKCFEditTest::publicKeyPrefersRSA()
{
    QString ssh = _home->path() + "/keys";
    QVERIFY(QDir().mkpath(ssh));
    writeKcf("a.kcf", "[x]\ndefault=1\nsshConfigDir=" + QFile::encodeName(ssh) + "\n");
    QFile(ssh + "/id_dsa.pub").open(QIODevice::WriteOnly);
    {
        auto e = dialog();
        QCOMPARE(e->ui.sshKeyEdit->text(), ssh + "/id_dsa.pub");  // the only one there
    }
    QFile(ssh + "/id_rsa.pub").open(QIODevice::WriteOnly);
    auto e = dialog();
    QCOMPARE(e->ui.sshKeyEdit->text(), ssh + "/id_rsa.pub");
    QCOMPARE(e->getSSHPublicKey(), ssh + "/id_rsa.pub");
}

// BoxAnswerer answers each message box with Ok and records its title. Differing, both-empty and
// second-empty passphrases each raise one "Passphrases Required" box, start nothing and leave
// Apply enabled. No file is created.
void KelKCFEditTest::mismatchedPassphrasesGenerateNothing()
{
    QString ssh = _home->path() + "/keys";
    QVERIFY(QDir().mkpath(ssh));
    writeKcf("a.kcf", "[x]\ndefault=1\nsshConfigDir=" + QFile::encodeName(ssh) + "\n");
    auto e = dialog();
    e->show();
    struct Case {
        const char *a, *b;
    } const cases[] = {{"one", "two"}, {"", ""}, {"x", ""}};
    for (const Case& c : cases) {
        e->ui.passEdit->setText(c.a);
        e->ui.pass2Edit->setText(c.b);
        BoxAnswerer answer({QMessageBox::Ok});
        e->ui.generateButton->click();
        QCOMPARE(answer.asked.size(), 1);
        QCOMPARE(answer.asked[0].title, QStringLiteral("Passphrases Required"));
        QVERIFY(!e->isGenerating());
        QVERIFY(e->ui.applyButton->isEnabled());
    }
    QCOMPARE(QDir(ssh).entryList(QDir::Files), QStringList());
}

// An existing id_rsa triggers the overwrite question. Answering No must leave every button
// enabled, the progress bar hidden and only the old file present.
void KelKCFEditTest::refusedOverwriteGeneratesNothing()
{
    QString ssh = _home->path() + "/keys";
    QVERIFY(QDir().mkpath(ssh));
    {
        QFile f(ssh + "/id_rsa");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    writeKcf("a.kcf", "[x]\ndefault=1\nsshConfigDir=" + QFile::encodeName(ssh) + "\n");
    auto e = dialog();
    e->show();
    e->ui.passEdit->setText("secret");
    e->ui.pass2Edit->setText("secret");
    BoxAnswerer answer({QMessageBox::No});
    e->ui.generateButton->click();
    QCOMPARE(answer.asked.size(), 1);
    QCOMPARE(answer.asked[0].title, QStringLiteral("Private Key Exists"));
    QVERIFY(!e->isGenerating());
    for (QPushButton* b : {e->ui.generateButton, e->ui.applyButton, e->ui.cancelButton, e->ui.connectButton})
        QVERIFY(b->isEnabled());
    QVERIFY(e->ui.progress->isHidden());
    QCOMPARE(QDir(ssh).entryList(QDir::Files), QStringList{"id_rsa"});
}

// DSA at 2048 bits raises a key-length warning first; answering No generates nothing and writes no
// file.
void KelKCFEditTest::dsaAsksAboutTheKeyLength()
{
    QString ssh = _home->path() + "/keys";
    QVERIFY(QDir().mkpath(ssh));
    writeKcf("a.kcf", "[x]\ndefault=1\nsshConfigDir=" + QFile::encodeName(ssh) + "\n");
    auto e = dialog();
    e->show();
    e->ui.dsaButton->click();
    e->ui.keySizeCombo->setCurrentText("2048");
    e->ui.passEdit->setText("secret");
    e->ui.pass2Edit->setText("secret");
    BoxAnswerer answer({QMessageBox::No});
    e->ui.generateButton->click();
    QCOMPARE(answer.asked.size(), 1);
    QCOMPARE(answer.asked[0].title, QStringLiteral("Key Length Warning"));
    QVERIFY(!e->isGenerating());
    QCOMPARE(QDir(ssh).entryList(QDir::Files), QStringList());
}

// A real 2048-bit run. While it is busy, the four buttons are off and the progress bar, with a
// maximum of 0, runs as a busy indicator. The key field already names the new public key file.
void KelKCFEditTest::generatesAnRSAKey()
{
    QString ssh = _home->path() + "/keys";
    QVERIFY(QDir().mkpath(ssh));
    writeKcf("a.kcf", "[x]\ndefault=1\nsshConfigDir=" + QFile::encodeName(ssh) + "\n");
    auto e = dialog();
    e->show();
    e->ui.keySizeCombo->setCurrentText("2048");
    e->ui.passEdit->setText("secret");
    e->ui.pass2Edit->setText("secret");
    e->ui.generateButton->click();
    QVERIFY(e->isGenerating());
    // Busy: the buttons that would end the dialog or start another run are off.
    for (QPushButton* b : {e->ui.generateButton, e->ui.applyButton, e->ui.cancelButton, e->ui.connectButton})
        QVERIFY(!b->isEnabled());
    QVERIFY(!e->ui.progress->isHidden());
    QCOMPARE(e->ui.progress->maximum(), 0);
    QCOMPARE(e->ui.sshKeyEdit->text(), ssh + "/id_rsa.pub");
    // Closing is refused while the thread writes the key.
    e->done(KelKCFEdit::Apply);
    QVERIFY(e->isVisible());
    QVERIFY(!e->close());
    QVERIFY(e->isVisible());

    BoxAnswerer answer({QMessageBox::Ok});
    // QTRY keeps processing events for up to 60 seconds until the completion box appears. After
    // that, the buttons are back on, and the public key starts with the expected RSA prefix next
    // to its private key.
    QTRY_VERIFY_WITH_TIMEOUT(!answer.asked.isEmpty(), 60000);
    QCOMPARE(answer.asked[0].title, QStringLiteral("Key Generation Completed"));
    QVERIFY(!e->isGenerating());
    for (QPushButton* b : {e->ui.generateButton, e->ui.applyButton, e->ui.cancelButton, e->ui.connectButton})
        QVERIFY(b->isEnabled());
    QVERIFY(e->ui.progress->isHidden());
    QFile pub(ssh + "/id_rsa.pub");
    QVERIFY(pub.open(QIODevice::ReadOnly));
    QVERIFY(pub.readAll().startsWith("ssh-rsa AAAAB3NzaC1yc2E"));
    QVERIFY(QFile::exists(ssh + "/id_rsa"));
}

// Creates the QApplication and runs every private slot as a test, each bracketed by init() and
// cleanup().
QTEST_MAIN(KelKCFEditTest)
#include "kelkcfedit_test.moc"
