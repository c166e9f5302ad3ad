// The settings editor.
#include "kelkcfedit.h"
#include "cp3270.h"

#include "app.h"
#include "appconfig.h"
#include "dict.h"
#include "kelkeygen.h"
#include "kelkeys.h"
#include "keldict.h"
#include "kelkeyboardfile.h"
#include "tcs.h"
#include "te/te.h"
#include "trace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <QSignalBlocker>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

// Survives between openings of the dialog: done() records the tab in use and the constructor
// reopens it if the index still names a tab.
int KelKCFEdit::lastTab = 0;

namespace {

// Ranges of the numeric fields: what the engine and the network can use.
constexpr int kMaxLines = TE_MAXLINES;
constexpr int kMaxCols = TE_MAXCOLS;
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 96;
// A stored font size below kMinFontSize, 0 included, is shown as this size instead of being
// clamped up to 4.
constexpr int kSmallFontShownAs = 8;
// Caps the print timeout and the page rows and columns in both directions: the spin boxes stop at
// it, and stored values above it are cut down when shown.
constexpr int kPrintMax = 999;  // three digits, as the page fields always took

// Lines and columns of the four 3270 models (`em3270idx`).
constexpr int kModelLines[] = {24, 32, 43, 27};
// Both tables are indexed by the IBM model combo (0 to 3), so they must keep the combo's item
// order; e.g. index 3 gives 27 lines by 132 columns.
constexpr int kModelCols[] = {80, 80, 80, 132};

// Validators and setText() check the UTF-8 bytes that would be stored, not the QString itself, so
// length limits apply to the encoded form.
QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

QString qstr(const std::string& s)
{
    return QString::fromStdString(s);
}

// The key of printer `index` (0 to 5): "" for the first, "2" to "6" after.
std::string printerKey(const char* base, int index)
{
    // Example: printerKey("prnopt", 0) gives "prnopt" and printerKey("prnopt", 3) gives "prnopt4".
    // Every per-printer key of the printing page is built this way.
    std::string k(base);
    if (index > 0)
        k += std::to_string(index + 1);
    return k;
}

// A port from the dictionary, or `fallback` when it is missing or no port.
int portValue(const KelDict* d, const char* key, int fallback)
{
    // A key with no stored text counts as missing even though intValueForKey would return some
    // number for it. E.g. no "sshport" with fallback 22 gives 22.
    if (!d || d->stringValueForKey(key).empty())
        return fallback;
    int v = d->intValueForKey(key);
    // Out-of-range values such as 0 or 70000 also fall back, so the port spin box (range 1 to
    // 65535) is never given a value it would clamp silently.
    return v >= 1 && v <= 65535 ? v : fallback;
}

// A size from the dictionary: missing or 0 gives `fallback`, too large is
// clamped, as the engine reads it.
int sizeValue(const KelDict* d, const char* key, int fallback, int max)
{
    // `d` must not be null here; showConfig is the only caller and always passes the shown entry.
    int v = d->intValueForKey(key);
    // Example: "lines" missing or 0 with fallback 25 gives 25; a value above `max` becomes `max`;
    // negative values also take the fallback.
    return v <= 0 ? fallback : std::min(v, max);
}

QString sshDirOf(const KelDict* d)
{
    QString dir = d ? qstr(d->stringValueForKey("sshConfigDir")) : QString();
    // An empty stored directory gives the user's home plus "/.ssh", so the SSH pages always have a
    // directory to show and to generate keys into.
    return dir.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh") : dir;
}

void setText(KelDict* d, const char* key, const QString& value)
{
    // The UTF-8 copy has to live until setStringForKey returns, because only its pointer is passed
    // on.
    QByteArray v = utf8(value);
    // DictValueProblem returns a reason when the value cannot be stored under this key; the old
    // value then stays in the dictionary and only a trace line records it, with no message to the
    // user.
    if (const char* why = DictValueProblem(key, v.constData())) {
        TE_Trace(TRACE_ERROR, "settings editor: %s kept: %s\n", key, why);
        return;
    }
    d->setStringForKey(key, v.constData());
}

QFrame* colorFrame(QWidget* parent)
{
    // The parent takes ownership; fillColorFrame later puts a grid of color buttons into the
    // frame.
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

} // namespace

// ---- small widgets ------------------------------------------------------------

KelColorButton::KelColorButton(unsigned colorref, QWidget* parent)
    : QAbstractButton(parent),
      _color(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF))
{
    // The color is unpacked from the low three bytes, red lowest: 0x00FF8000 gives red 0x00, green
    // 0x80, blue 0xFF. Being checkable lets a QButtonGroup keep one swatch per group selected.
    setCheckable(true);
    // Strong focus lets the swatches be reached by keyboard; tabChanged also gives focus to the
    // first one.
    setFocusPolicy(Qt::StrongFocus);
}

void KelColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is kept free at the edge for the dotted focus rectangle drawn last.
    QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A checked swatch gets a black rounded border, and the color square shrinks 4 pixels inside
    // it so the border stays visible.
    if (isChecked()) {
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 4, 4);
        r.adjust(4, 4, -4, -4);
    }
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(_color);
    p.drawRect(r);
    // The focus mark is drawn on the full widget rectangle, offset half a pixel so a 1-pixel
    // dotted line lands on whole pixels.
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

KelTabWidget::KelTabWidget(QWidget* parent) : QTabWidget(parent)
{
    // The tab bar has to be replaced before any tab is added; buildWidgets adds the pages only
    // after this constructor has run.
    setTabBar(new KelTabBar(this));
    // Every page's tab in sight: the dialog is as wide as they need.
    setUsesScrollButtons(false);
}

bool KelFieldValidator::acceptable(const char* key, const QString& text)
{
    // Shared by the line-edit validators and by pathAcceptable, so typed text and text set from a
    // file dialog are judged by the same rule as the dictionary's own check.
    return DictValueProblem(key, utf8(text).constData()) == nullptr;
}

QValidator::State KelFieldValidator::validate(QString& input, int&) const
{
    // Rejected text is Invalid rather than Intermediate, so QLineEdit refuses the keystroke or
    // paste as a whole and the field keeps its previous text.
    return acceptable(_key, input) ? Acceptable : Invalid;
}

void KelFieldValidator::fixup(QString& input) const
{
    // Strips line breaks, carriage returns and '{' from text Qt hands back for fixing; the same
    // characters are named by pathAcceptable's message as ones a session file cannot hold.
    input.remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QLatin1Char('{'));
}

// ---- emulation table --------------------------------------------------------------

const QStringList& KelKCFEdit::emulationNames()
{
    // Shown in the emulation combo in this order: index i of the combo, of this list and of
    // emulationNumbers() all mean the same emulation, so the two lists must stay parallel (23
    // entries each).
    static const QStringList names = {
        "ADM1",  "ANSI",    "AT386",  "Linux Console", "PCTERM", "SCOANSI",   "TTY",     "TV912",
        "TV925", "TV950",   "VT100",  "VT220",         "VT220-7", "VT320",    "VT320-7", "VT420",
        "WYSE50", "WYSE60", "WYSE60-25", "IBM3101",    "IBM3151", "Mac Console", "IBM TN3270",
    };
    return names;
}

const std::vector<int>& KelKCFEdit::emulationNumbers()
{
    // The number stored under "emulate" for each name at the same index; e.g. "Linux Console" at
    // index 3 is 11 and "IBM3101" at index 19 is 3.
    static const std::vector<int> numbers = {0,  1,  2,  11, 4,  5,  6,  7,  8,  9,  10, 12,
                                             13, 14, 15, 16, 17, 18, 19, 3,  20, 24, kEmulate3270};
    return numbers;
}

bool KelKCFEdit::isLocalEmulation(int emulate)
{
    // The emulations whose announced name a Linux system has a terminal
    // description for: the ANSI/VT family, the ADM-1, the Wyse 50 and the
    // Wyse 60, the IBM 3101 and 3151, and the TTY ("dumb"). The TeleVideo
    // names announced, the PC terminal's and the 25-line IBM 3151's have
    // none.
    switch (emulate) {
    // Checked against the two tables, the numbers left out include PCTERM (4) and the three TV
    // names (7 to 9); any number not listed also gives false, and conntypeChanged then switches a
    // local session to kEmulateLinux.
    case 0: case 1: case 2: case 3: case 5: case 6: case 10: case 11: case 12: case 13: case 14: case 15:
    case 16: case 17: case 18: case 19: case 20: case 24:
        return true;
    default:
        return false;
    }
}

QString KelKCFEdit::emulationNameFromNumber(int n)
{
    // A linear search through the parallel lists; a number with no entry gives an empty string.
    const auto& nums = emulationNumbers();
    for (size_t i = 0; i < nums.size(); ++i)
        if (nums[i] == n)
            return emulationNames().at(int(i));
    return QString();
}

// ---- construction -------------------------------------------------------------------

KelKCFEdit::KelKCFEdit(app_s* app, QWidget* parent) : QDialog(parent), _app(app)
{
    // Modal, so the session cannot change under the dialog while entries are edited and saved.
    setWindowTitle(QStringLiteral("Connection Settings"));
    setModal(true);
    _configDir = qstr(app_get_config_directory());
    // All widgets must exist before the connections below and before loading, since the loaders
    // fill combos that showConfig then searches.
    buildWidgets();

    connect(ui.connectButton, &QPushButton::clicked, this, &KelKCFEdit::connectAndClose);
    connect(ui.applyButton, &QPushButton::clicked, this, &KelKCFEdit::applyAndClose);
    connect(ui.cancelButton, &QPushButton::clicked, this, &KelKCFEdit::cancelAndClose);
    // Selecting a row is the one path to showing an entry: configChanged saves the previous entry
    // and fills the pages with the new one.
    connect(ui.configList, &QListWidget::currentItemChanged, this, &KelKCFEdit::configChanged);
    // currentIndexChanged also fires when showConfig calls setEmulation, so the 3270 rows are
    // shown or hidden while an entry loads.
    connect(ui.emulationCombo, &QComboBox::currentIndexChanged, this, &KelKCFEdit::emulationChanged);
    connect(ui.addButton, &QPushButton::clicked, this, &KelKCFEdit::addConfig);
    connect(ui.vextendCheck, &QCheckBox::toggled, this, &KelKCFEdit::vextend);
    connect(ui.deleteButton, &QPushButton::clicked, this, &KelKCFEdit::deleteConfig);
    connect(ui.defaultButton, &QPushButton::clicked, this, &KelKCFEdit::defaultConfig);
    connect(ui.sshDirButton, &QPushButton::clicked, this, &KelKCFEdit::selectSSHDir);
    connect(ui.sshKeyButton, &QPushButton::clicked, this, &KelKCFEdit::selectSSHKey);
    connect(ui.rsaButton, &QRadioButton::toggled, this, &KelKCFEdit::updateStoreAs);
    connect(ui.dsaButton, &QRadioButton::toggled, this, &KelKCFEdit::updateStoreAs);
    connect(ui.sshDirEdit, &QLineEdit::textChanged, this, &KelKCFEdit::updateStoreAs);
    connect(ui.printerCombo, &QComboBox::currentIndexChanged, this, &KelKCFEdit::printerSelected);
    // idToggled fires for the button switched off as well as the one switched on;
    // destinationSelected reads the checked state, so both calls end the same way.
    connect(_destGroup, &QButtonGroup::idToggled, this, &KelKCFEdit::destinationSelected);
    connect(ui.spoolCheck, &QCheckBox::toggled, this, &KelKCFEdit::spoolSelected);
    connect(ui.browseButton, &QPushButton::clicked, this, &KelKCFEdit::selectPrintFile);
    connect(ui.generateButton, &QPushButton::clicked, this, &KelKCFEdit::generate);
    // toggled fires on the button being unchecked as well as on the one being checked; only the
    // checked one calls conntypeChanged, so one switch runs it once.
    for (QRadioButton* b : {ui.localButton, ui.telnetButton, ui.sslButton, ui.sshButton})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                conntypeChanged();
        });

    // Keyboards are loaded before the entries because showConfig looks the entry's "AuxKeyboard"
    // name up in this combo and falls back to index 0 when it is absent.
    loadKeyboards();
    // Only the side effect is wanted: the returned dictionary is deleted at once, but the default
    // file it ensures is then found by loadAllConfigs.
    delete app_load_default_config();  // makes sure the default file exists
    // Passing the session's dictionary reselects the entry in use; without an app the list opens
    // on its first row.
    loadAllConfigs(_app ? _app->_dict : nullptr);

    // RSA is checked only after loading; the toggled signal then runs updateStoreAs, which needs
    // storeAsLabel built.
    ui.rsaButton->setChecked(true);
    // The default size is found by its text; if no item equals kKeyGenDefaultBits the combo stays
    // at its first item.
    for (int i = 0; i < ui.keySizeCombo->count(); ++i)
        if (ui.keySizeCombo->itemText(i).toInt() == kKeyGenDefaultBits)
            ui.keySizeCombo->setCurrentIndex(i);
    ui.progress->hide();
    updateStoreAs();

    // Each of these widgets has this dialog as event filter, so eventFilter can swallow their
    // wheel events.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui.emulationCombo, ui.ibmCombo, ui.hostCodepageCombo, ui.codepageCombo, ui.keyboardCombo, ui.printerCombo,
             ui.keySizeCombo, ui.fontSizeSpin, ui.portSpin, ui.linesSpin, ui.colsSpin, ui.timeoutSpin,
             ui.pageRowsSpin, ui.pageColsSpin})
        w->installEventFilter(this);
    // Connected before the current tab is set so a restored tab gets focus through tabChanged.
    connect(ui.tabs, &QTabWidget::currentChanged, this, &KelKCFEdit::tabChanged);
    ui.tabs->setCurrentIndex(lastTab >= 0 && lastTab < ui.tabs->count() ? lastTab : 0);
    // Called directly as well: when the restored index is already current (0 on a fresh dialog),
    // setCurrentIndex emits nothing.
    tabChanged(ui.tabs->currentIndex());
}

KelKCFEdit::~KelKCFEdit()
{
    // done() refuses to close during a generation, but a parent deleting
    // the dialog does not ask: KelKeyGen waits for its thread.
    delete _keyGen;
}

void KelKCFEdit::buildWidgets()
{
    // The list rows and _configList are kept parallel: row i of this widget always shows
    // _configList[i].
    ui.configList = new QListWidget(this);
    ui.configList->setMinimumWidth(220);
    ui.addButton = new QPushButton(QStringLiteral("+"), this);
    ui.deleteButton = new QPushButton(QStringLiteral("-"), this);
    ui.defaultButton = new QPushButton(QStringLiteral("Set As Default"), this);
    ui.tabs = new KelTabWidget(this);
    // The order of these pages is the order of the `first` array in tabChanged; adding or moving a
    // page means changing both.
    ui.tabs->addTab(buildConnectionPage(), QStringLiteral("Connection"));
    ui.tabs->addTab(buildEmulationPage(), QStringLiteral("Emulation"));
    ui.tabs->addTab(buildAttributesPage(), QStringLiteral("Attributes"));
    ui.tabs->addTab(buildPrintingPage(), QStringLiteral("Printing"));
    ui.tabs->addTab(buildSSHFilesPage(), QStringLiteral("SSH Files"));
    ui.tabs->addTab(buildSSHKeysPage(), QStringLiteral("SSH Keys"));

    ui.connectButton = new QPushButton(QStringLiteral("Connect"), this);
    ui.applyButton = new QPushButton(QStringLiteral("Apply"), this);
    ui.cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // Apply as default button makes Enter in a field apply and close, not connect.
    ui.applyButton->setDefault(true);
    const QString cancelText = QStringLiteral(
        "Changes are saved when you switch entries; Cancel closes without applying them to this session.");
    // The same text is shown as a label and as the Cancel tooltip: entries are written to disk
    // when the selection moves, so Cancel does not undo those.
    ui.cancelNote = new QLabel(cancelText, this);
    ui.cancelNote->setWordWrap(true);
    ui.cancelButton->setToolTip(cancelText);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(ui.addButton);
    listButtons->addWidget(ui.deleteButton);
    listButtons->addStretch();
    listButtons->addWidget(ui.defaultButton);
    auto* left = new QVBoxLayout;
    left->addWidget(ui.configList);
    left->addLayout(listButtons);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(ui.tabs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ui.cancelNote, 1);
    buttons->addWidget(ui.connectButton);
    buttons->addWidget(ui.applyButton);
    buttons->addWidget(ui.cancelButton);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);
}

QWidget* KelKCFEdit::buildConnectionPage()
{
    auto* page = new QWidget;
    ui.localButton = new QRadioButton(QStringLiteral("Local"), page);
    ui.telnetButton = new QRadioButton(QStringLiteral("Telnet"), page);
    ui.sslButton = new QRadioButton(QStringLiteral("SSL/TLS"), page);
    ui.sshButton = new QRadioButton(QStringLiteral("SSH"), page);
    // The button ids are the APP_CONN values themselves, so saveDict can store checkedId() as
    // "commtype" with no mapping.
    _connGroup = new QButtonGroup(this);
    _connGroup->addButton(ui.localButton, APP_CONN_LOCAL);
    _connGroup->addButton(ui.telnetButton, APP_CONN_TELNET);
    _connGroup->addButton(ui.sslButton, APP_CONN_TELNET_TLS);
    _connGroup->addButton(ui.sshButton, APP_CONN_SSH);
    auto* kinds = new QHBoxLayout;
    for (QRadioButton* b : {ui.localButton, ui.telnetButton, ui.sslButton, ui.sshButton})
        kinds->addWidget(b);
    kinds->addStretch();

    ui.hostEdit = new QLineEdit(page);
    // Each validator is keyed by the dictionary key the field is saved under, so typing is checked
    // by that key's own limits.
    ui.hostEdit->setValidator(new KelFieldValidator("node", ui.hostEdit));
    ui.portLabel = new QLabel(QStringLiteral("Port"), page);
    ui.portSpin = new QSpinBox(page);
    // Same range that portValue accepts, so a loaded port is never clamped.
    ui.portSpin->setRange(1, 65535);
    ui.userEdit = new QLineEdit(page);
    ui.userEdit->setValidator(new KelFieldValidator("user", ui.userEdit));
    ui.usePubCheck = new QCheckBox(QStringLiteral("Use public key for SSH"), page);
    ui.titleEdit = new QLineEdit(page);
    ui.titleEdit->setValidator(new KelFieldValidator("ConfigTitle", ui.titleEdit));
    ui.closeDiscCheck = new QCheckBox(QStringLiteral("Close on Disconnect"), page);
    // Shown only while SSL/TLS is chosen; conntypeChanged toggles its visibility.
    ui.tlsNote = new QLabel(
        QStringLiteral("The host's certificate is verified against the system's trusted authorities "
                       "(add a private CA to /usr/local/share/ca-certificates and run update-ca-certificates)."),
        page);
    ui.tlsNote->setWordWrap(true);

    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Configuration Name"), ui.titleEdit);
    form->addRow(kinds);
    form->addRow(ui.tlsNote);
    form->addRow(QStringLiteral("Hostname"), ui.hostEdit);
    form->addRow(ui.portLabel, ui.portSpin);
    form->addRow(QStringLiteral("Username"), ui.userEdit);
    form->addRow(ui.usePubCheck);
    form->addRow(ui.closeDiscCheck);
    return page;
}

QWidget* KelKCFEdit::buildEmulationPage()
{
    auto* page = new QWidget;
    ui.emulationCombo = new QComboBox(page);
    // The combo index is translated through emulationNumbers(), so items must be added in
    // emulationNames() order.
    ui.emulationCombo->addItems(emulationNames());
    ui.termTypeLabel = new QLabel(QStringLiteral("Terminal Type String"), page);
    ui.termTypeEdit = new QLineEdit(page);
    ui.termTypeEdit->setValidator(new KelFieldValidator("teltermtype", ui.termTypeEdit));
    ui.linesLabel = new QLabel(QStringLiteral("Lines"), page);
    ui.linesSpin = new QSpinBox(page);
    ui.linesSpin->setRange(1, kMaxLines);
    ui.colsLabel = new QLabel(QStringLiteral("Columns"), page);
    ui.colsSpin = new QSpinBox(page);
    ui.colsSpin->setRange(1, kMaxCols);
    ui.vextendCheck = new QCheckBox(QStringLiteral("Extend lines/columns when resizing"), page);
    ui.fontSizeLabel = new QLabel(QStringLiteral("Font Size"), page);
    ui.fontSizeSpin = new QSpinBox(page);
    ui.fontSizeSpin->setRange(kMinFontSize, kMaxFontSize);
    ui.codepageCombo = new QComboBox(page);
    // Must come after codepageCombo exists, because loadCodepages fills it.
    loadCodepages();
    ui.bsdelCheck = new QCheckBox(QStringLiteral("Backspace Sends DEL"), page);
    ui.utf8Check = new QCheckBox(QStringLiteral("Decode UTF-8"), page);
    ui.keyboardCombo = new QComboBox(page);
    ui.showKeyboardCheck = new QCheckBox(QStringLiteral("Show"), page);
    ui.ibmLabel = new QLabel(QStringLiteral("IBM Terminal Type"), page);
    ui.ibmCombo = new QComboBox(page);
    // The item order is the "em3270idx" value and indexes kModelLines/kModelCols in saveDict.
    ui.ibmCombo->addItems({"IBM 3278-2 (24 x 80)", "IBM 3278-3 (32 x 80)", "IBM 3278-4 (43 x 80)",
                           "IBM 3278-5 (27 x 132)"});
    ui.extAttrCheck = new QCheckBox(QStringLiteral("Enable Extended Attributes"), page);
    ui.hostCodepageLabel = new QLabel(QStringLiteral("Host Code Page"), page);
    ui.hostCodepageCombo = new QComboBox(page);
    for (int i = 0; i < Cp3270Count(); ++i)
        ui.hostCodepageCombo->addItem(QString::fromUtf8(Cp3270At(i)->description), QString::fromUtf8(Cp3270At(i)->name));

    auto* size = new QHBoxLayout;
    size->addWidget(ui.linesLabel);
    size->addWidget(ui.linesSpin);
    size->addWidget(ui.colsLabel);
    size->addWidget(ui.colsSpin);
    size->addStretch();
    auto* font = new QHBoxLayout;
    font->addWidget(ui.fontSizeLabel);
    font->addWidget(ui.fontSizeSpin);
    font->addStretch();
    auto* kb = new QHBoxLayout;
    kb->addWidget(ui.keyboardCombo, 1);
    kb->addWidget(ui.showKeyboardCheck);

    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Emulation"), ui.emulationCombo);
    form->addRow(ui.ibmLabel, ui.ibmCombo);
    form->addRow(ui.extAttrCheck);
    form->addRow(ui.hostCodepageLabel, ui.hostCodepageCombo);
    form->addRow(ui.termTypeLabel, ui.termTypeEdit);
    form->addRow(size);
    form->addRow(ui.vextendCheck);
    form->addRow(font);
    form->addRow(QStringLiteral("Code Page"), ui.codepageCombo);
    form->addRow(ui.bsdelCheck);
    form->addRow(ui.utf8Check);
    form->addRow(QStringLiteral("On-Screen Keyboard"), kb);
    return page;
}

QWidget* KelKCFEdit::buildAttributesPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    ui.fgFrame = colorFrame(page);
    ui.bgFrame = colorFrame(page);
    ui.boldFrame = colorFrame(page);
    ui.cursorFrame = colorFrame(page);
    _fgGroup = new QButtonGroup(this);
    _bgGroup = new QButtonGroup(this);
    _boldGroup = new QButtonGroup(this);
    _cursorGroup = new QButtonGroup(this);
    // Each entry gets two grid rows, its title and then its 16 swatches, so the four groups fill
    // rows 0 to 7 and the stretch below takes row 8.
    const struct {
        const char* title;
        QFrame* frame;
        QButtonGroup* group;
    } grids[] = {{"Foreground", ui.fgFrame, _fgGroup},
                 {"Background", ui.bgFrame, _bgGroup},
                 {"Bold Text Color", ui.boldFrame, _boldGroup},
                 {"Cursor Color", ui.cursorFrame, _cursorGroup}};
    int row = 0;
    for (const auto& g : grids) {
        fillColorFrame(g.frame, g.group);
        grid->addWidget(new QLabel(QString::fromLatin1(g.title), page), row++, 0);
        grid->addWidget(g.frame, row++, 0);
    }
    grid->setRowStretch(row, 1);
    return page;
}

void KelKCFEdit::fillColorFrame(QFrame* frame, QButtonGroup* group)
{
    auto* grid = new QGridLayout(frame);
    grid->setSpacing(2);
    // Exclusive, so exactly one swatch per group stays checked once one has been set.
    group->setExclusive(true);
    for (int i = 1; i <= 16; ++i) {
        // Button id i (1 to 16) takes its swatch color from gstartupRGBMap[i - 1]; the id, not the
        // color, is what the dictionary stores.
        auto* b = new KelColorButton(gstartupRGBMap[i - 1], frame);
        group->addButton(b, i);
        // Two rows of eight: id 9 lands at row 1, column 0.
        grid->addWidget(b, (i - 1) / 8, (i - 1) % 8);
    }
}

void KelKCFEdit::setGroupColor(QButtonGroup* group, int value)
{
    // Out-of-range stored values are pulled into the 1 to 16 id range, e.g. 0 becomes 1 and 20
    // becomes 16, so a button always exists to check.
    group->button(std::clamp(value, 1, 16))->setChecked(true);
}

int KelKCFEdit::getGroupColor(QButtonGroup* group)
{
    // checkedId() is -1 while nothing is checked; that case is stored as 1.
    int id = group->checkedId();
    return id >= 1 ? id : 1;
}

QWidget* KelKCFEdit::buildPrintingPage()
{
    auto* page = new QWidget;
    ui.printerCombo = new QComboBox(page);
    // Item index p is printer page p; printerKey turns it into the key suffix ("" for 0, "2" to
    // "6" after).
    ui.printerCombo->addItem(QStringLiteral("Printer 1 (Default)"));
    for (int i = 2; i <= 6; ++i)
        ui.printerCombo->addItem(QStringLiteral("Printer %1").arg(i));

    auto* destBox = new QGroupBox(QStringLiteral("Transparent Print Destination"), page);
    ui.destPrinter = new QRadioButton(QStringLiteral("Printer"), destBox);
    ui.destFile = new QRadioButton(QStringLiteral("File"), destBox);
    ui.destIgnore = new QRadioButton(QStringLiteral("Ignore"), destBox);
    _destGroup = new QButtonGroup(this);
    // The ids 0, 2 and 3 are the "prnopt" values savePrinterPage stores; updatePrinterPage reads
    // 3, or anything outside 0 to 2, back as Ignore.
    _destGroup->addButton(ui.destPrinter, 0);
    _destGroup->addButton(ui.destFile, 2);
    _destGroup->addButton(ui.destIgnore, 3);
    ui.printFileEdit = new QLineEdit(destBox);
    ui.printFileEdit->setValidator(new KelFieldValidator("prnfllst", ui.printFileEdit));
    ui.browseButton = new QPushButton(QStringLiteral("Browse..."), destBox);
    ui.appendButton = new QRadioButton(QStringLiteral("Append"), destBox);
    ui.overwriteButton = new QRadioButton(QStringLiteral("Overwrite"), destBox);
    // Parented to the dialog only to make Append and Overwrite exclusive; no pointer to the group
    // is kept, and the checked button is read directly.
    auto* fileMode = new QButtonGroup(this);
    fileMode->addButton(ui.appendButton);
    fileMode->addButton(ui.overwriteButton);
    auto* destLayout = new QGridLayout(destBox);
    destLayout->addWidget(ui.destPrinter, 0, 0);
    destLayout->addWidget(ui.destFile, 1, 0);
    // Row 3, because the File row's file name and mode controls take rows 1 and 2 of the second
    // column.
    destLayout->addWidget(ui.destIgnore, 3, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("File:"), destBox));
    fileRow->addWidget(ui.printFileEdit, 1);
    fileRow->addWidget(ui.browseButton);
    destLayout->addLayout(fileRow, 1, 1);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(ui.appendButton);
    modeRow->addWidget(ui.overwriteButton);
    modeRow->addStretch();
    destLayout->addLayout(modeRow, 2, 1);

    ui.spoolCheck = new QCheckBox(QStringLiteral("Spool Print Jobs"), page);
    ui.keyPressButton = new QRadioButton(QStringLiteral("Print on Key Press"), page);
    ui.timeoutButton = new QRadioButton(QStringLiteral("Print on Timeout"), page);
    // Like the file mode group, kept only for exclusivity between the two stop options.
    auto* stopGroup = new QButtonGroup(this);
    stopGroup->addButton(ui.keyPressButton);
    stopGroup->addButton(ui.timeoutButton);
    ui.timeoutSpin = new QSpinBox(page);
    // 0 is allowed for the timeout; page rows and columns start at 1.
    ui.timeoutSpin->setRange(0, kPrintMax);
    ui.pageRowsSpin = new QSpinBox(page);
    ui.pageRowsSpin->setRange(1, kPrintMax);
    ui.pageColsSpin = new QSpinBox(page);
    ui.pageColsSpin->setRange(1, kPrintMax);

    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(ui.timeoutButton);
    timeoutRow->addWidget(ui.timeoutSpin);
    timeoutRow->addWidget(new QLabel(QStringLiteral("Seconds"), page));
    timeoutRow->addStretch();
    auto* form = new QFormLayout(page);
    form->addRow(ui.printerCombo);
    form->addRow(destBox);
    form->addRow(ui.spoolCheck);
    form->addRow(ui.keyPressButton);
    form->addRow(timeoutRow);
    form->addRow(QStringLiteral("Page Rows:"), ui.pageRowsSpin);
    form->addRow(QStringLiteral("Page Columns:"), ui.pageColsSpin);
    return page;
}

QWidget* KelKCFEdit::buildSSHFilesPage()
{
    auto* page = new QWidget;
    ui.sshDirEdit = new QLineEdit(page);
    ui.sshDirEdit->setValidator(new KelFieldValidator("sshConfigDir", ui.sshDirEdit));
    ui.sshDirButton = new QPushButton(QStringLiteral("Locate..."), page);
    ui.sshKeyEdit = new QLineEdit(page);
    ui.sshKeyEdit->setValidator(new KelFieldValidator("sshPublicKey", ui.sshKeyEdit));
    ui.sshKeyButton = new QPushButton(QStringLiteral("Locate..."), page);
    ui.useAuthCheck = new QCheckBox(QStringLiteral("Use system SSH Authorization Daemon"), page);
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(ui.sshDirEdit, 1);
    dirRow->addWidget(ui.sshDirButton);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(ui.sshKeyEdit, 1);
    keyRow->addWidget(ui.sshKeyButton);
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("SSH Configuration Location"), page));
    v->addLayout(dirRow);
    v->addWidget(new QLabel(QStringLiteral("SSH Public Key File"), page));
    v->addLayout(keyRow);
    v->addWidget(ui.useAuthCheck);
    v->addStretch();
    return page;
}

QWidget* KelKCFEdit::buildSSHKeysPage()
{
    auto* page = new QWidget;
    ui.keySizeCombo = new QComboBox(page);
    // The sizes come from kKeyGenSizes; the constructor then selects kKeyGenDefaultBits among
    // them.
    for (int bits : kKeyGenSizes)
        ui.keySizeCombo->addItem(QString::number(bits));
    ui.rsaButton = new QRadioButton(QStringLiteral("RSA v2"), page);
    ui.dsaButton = new QRadioButton(QStringLiteral("DSA"), page);
    ui.dsaNote = new QLabel(QStringLiteral("OpenSSH refuses DSA keys by default; use RSA unless the host "
                                           "asks for DSA."),
                            page);
    ui.dsaNote->setWordWrap(true);
    ui.passEdit = new QLineEdit(page);
    ui.passEdit->setEchoMode(QLineEdit::Password);
    ui.pass2Edit = new QLineEdit(page);
    ui.pass2Edit->setEchoMode(QLineEdit::Password);
    ui.storeAsLabel = new QLabel(page);
    // Plain text, because the label shows a user-chosen directory that must not be read as markup.
    ui.storeAsLabel->setTextFormat(Qt::PlainText);
    ui.generateButton = new QPushButton(QStringLiteral("Generate"), page);
    ui.progress = new QProgressBar(page);
    // A 0 to 0 range makes QProgressBar show a busy animation; setGenerating shows and hides it.
    ui.progress->setRange(0, 0);  // busy: key generation reports no steps

    auto* kind = new QHBoxLayout;
    kind->addWidget(ui.rsaButton);
    kind->addWidget(ui.dsaButton);
    kind->addStretch();
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Key Size"), ui.keySizeCombo);
    form->addRow(kind);
    form->addRow(ui.dsaNote);
    form->addRow(QStringLiteral("Passphrase"), ui.passEdit);
    form->addRow(QStringLiteral("Passphrase (again)"), ui.pass2Edit);
    form->addRow(ui.storeAsLabel);
    form->addRow(ui.generateButton);
    form->addRow(ui.progress);
    return page;
}

void KelKCFEdit::loadCodepages()
{
    // Without a code page file the combo stays empty, and saveDict then leaves "cptrxin" and
    // "cptrxout" untouched.
    std::string path = app_codepage_file_path();
    if (path.empty())
        return;
    // Every name fits in a buffer as large as the file: each takes at least
    // its own length plus the brackets and line end there.
    long size = static_cast<long>(QFileInfo(qstr(path)).size()) + 2;
    // The zero fill leaves the buffer already terminated; the loop below reads a sequence of
    // NUL-terminated names ending at an empty one.
    QByteArray buf(int(size), '\0');
    // A negative result means the names could not be read; the combo then stays empty.
    if (TCSSectionNames(path.c_str(), buf.data(), size) < 0)
        return;
    // Code pages are the ".cpi" (host to terminal) sections; their ".cpo"
    // partners and the Unicode tables are not listed.
    for (const char* p = buf.constData(); *p; p += std::strlen(p) + 1) {
        QString name = QString::fromUtf8(p);
        // Example: a section "CP437.cpi" is listed as "CP437"; a section named just ".cpi" has
        // nothing left and is skipped.
        if (name.endsWith(QStringLiteral(".cpi"), Qt::CaseInsensitive) && name.size() > 4)
            ui.codepageCombo->addItem(name.left(name.size() - 4));
    }
}

// The layouts of the on-screen keyboard, by name; a layout without a name
// cannot be chosen by a session.
void KelKCFEdit::loadKeyboards()
{
    // Only the names are used; the combo lists them in the order getKeyboards() gives.
    KelKeyboardFile keyboards(app_get_keyboard_path());
    for (const auto& [name, model] : keyboards.getKeyboards())
        if (!name.empty())
            ui.keyboardCombo->addItem(QString::fromStdString(name));
}

// ---- the list of configurations ----------------------------------------------------------

KelDict* KelKCFEdit::configAt(int row) const
{
    // Any out-of-range row, including -1 for no selection, gives nullptr, so callers can pass row
    // numbers straight from the list widget.
    return row >= 0 && row < configCount() ? _configList[size_t(row)].get() : nullptr;
}

void KelKCFEdit::loadAllConfigs(KelDict* current)
{
    QString title, file;
    // The session's entry is remembered by title and file name unless it is the default; the
    // default is placed at row 0 anyway.
    bool useCurrent = current && !current->boolValueForKey("default");
    if (useCurrent) {
        title = qstr(current->stringValueForKey("ConfigTitle"));
        file = qstr(current->stringValueForKey("Filename"));
    }
    // Signals stay blocked while the list is rebuilt, so clearing and inserting rows cannot reach
    // configChanged with a stale _dict or half-built list.
    ui.configList->blockSignals(true);
    // Cleared before the dictionaries are destroyed, so nothing later saves into a freed one.
    _dict = nullptr;
    ui.configList->clear();
    _configList.clear();
    if (!_configDir.isEmpty()) {
        QDir dir(_configDir);
        // Files come in name order; addDictToList relies on that to keep the first default file by
        // name at the top.
        const QStringList names = dir.entryList({QStringLiteral("*.kcf")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            QByteArray path = QFile::encodeName(dir.filePath(name));
            auto d = std::make_unique<KelDict>(path.constData());
            // An unreadable or invalid file is left out of the list but stays on disk.
            if (!d->isValid())
                continue;
            // The path is recorded in the dictionary itself; writeConfig and deleteConfig find the
            // file only through this key.
            d->setStringForKey("Filename", path.constData());
            addDictToList(std::move(d));
        }
    }
    int row = 0;
    // Both title and file must match; when several rows match, the last one wins.
    if (useCurrent)
        for (int i = 0; i < configCount(); ++i)
            if (qstr(configAt(i)->stringValueForKey("ConfigTitle")) == title &&
                qstr(configAt(i)->stringValueForKey("Filename")) == file)
                row = i;
    // With no entry marked default, the first row is marked in memory so the list shows
    // "(Default)" there; it reaches disk only when that entry is written.
    if (row == 0 && configAt(0) && !configAt(0)->boolValueForKey("default"))
        configAt(0)->setIntForKey("default", 1);
    // Clearing the current row and then setting it after unblocking makes currentItemChanged fire,
    // so configChanged shows the chosen entry even when it is row 0.
    ui.configList->setCurrentRow(-1);
    ui.configList->blockSignals(false);
    if (configCount() > 0)
        ui.configList->setCurrentRow(row);
}

void KelKCFEdit::addDictToList(std::unique_ptr<KelDict> d)
{
    // The default goes first; when several files claim it, the first by
    // name (the one the application starts with) keeps the top.
    bool top = d->boolValueForKey("default") && !(configAt(0) && configAt(0)->boolValueForKey("default"));
    int row = top ? 0 : configCount();
    auto* item = new QListWidgetItem;
    ui.configList->insertItem(row, item);
    // Each row's text is a rich-text label, because getFancyConfigName returns HTML; relabel later
    // finds the label again through itemWidget.
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setText(getFancyConfigName(d.get(), false));
    // The extra 4 pixels leave room between the two-line labels.
    item->setSizeHint(label->sizeHint() + QSize(0, 4));
    ui.configList->setItemWidget(item, label);
    // Inserted at the same row as the list item, keeping the row-for-row match with _configList.
    _configList.insert(_configList.begin() + row, std::move(d));
}

void KelKCFEdit::relabel(int row, bool highlighted)
{
    QListWidgetItem* item = ui.configList->item(row);
    // The cast makes a row with no label widget, or a missing row, a no-op.
    auto* label = item ? qobject_cast<QLabel*>(ui.configList->itemWidget(item)) : nullptr;
    if (label)
        label->setText(getFancyConfigName(configAt(row), highlighted));
}

QString KelKCFEdit::getConfigName(const KelDict* d)
{
    // Example: an empty title, commtype telnet and node "host1" give "host1"; a local entry with
    // no title gives "Local".
    QString title = qstr(d->stringValueForKey("ConfigTitle"));
    if (!title.isEmpty())
        return title;
    int type = d->intValueForKey("commtype");
    QString node = qstr(d->stringValueForKey("node"));
    if (type != APP_CONN_LOCAL && !node.isEmpty())
        return node;
    return type == APP_CONN_LOCAL ? QStringLiteral("Local") : QStringLiteral("Unnamed connection");
}

QString KelKCFEdit::getFancyConfigName(KelDict* d, bool highlighted) const
{
    // The green bullet marks the entry whose title equals that of the dictionary the session is
    // connected with; with no app, no entry gets one.
    KelDict* connected = _app ? app_get_connected_dict(_app) : nullptr;
    bool bullet = connected && connected->stringValueForKey("ConfigTitle") == d->stringValueForKey("ConfigTitle");
    QString s;
    if (bullet)
        s = highlighted ? QStringLiteral("<font color=white size=+1><b>&bull;</b></font>&nbsp;")
                        : QStringLiteral("<font color=green size=+1><b>&bull;</b></font>&nbsp;");
    else
        s = QStringLiteral("<font color=green size=+1><b>&nbsp;</b></font>&nbsp;");
    // Titles and host names are HTML-escaped, since they are user text inside a rich-text label.
    s += getConfigName(d).toHtmlEscaped();
    s += QStringLiteral("<br><font size=\"-2\" color=\"%1\">&nbsp;&nbsp;&nbsp;")
             .arg(highlighted ? QStringLiteral("white") : QStringLiteral("gray"));
    if (d->intValueForKey("commtype") != APP_CONN_LOCAL) {
        QString node = qstr(d->stringValueForKey("node"));
        // A non-local entry without a host shows a reminder in place of the second line.
        s += node.isEmpty() ? QStringLiteral("(Hostname Required)") : node.toHtmlEscaped();
    } else {
        s += QStringLiteral("Local");
    }
    if (d->boolValueForKey("default"))
        s += QStringLiteral("&nbsp;&nbsp;(Default)");
    s += QStringLiteral("</font>");
    return s;
}

QString KelKCFEdit::getUniqueConnectionName() const
{
    auto taken = [this](const QString& name) {
        for (const auto& d : _configList)
            if (qstr(d->stringValueForKey("ConfigTitle")) == name)
                return true;
        return false;
    };
    QString name = QStringLiteral("New Connection");
    // Example: with "New Connection" and "New Connection 1" taken, this returns "New Connection
    // 2".
    for (int n = 1; taken(name); ++n)
        name = QStringLiteral("New Connection %1").arg(n);
    return name;
}

void KelKCFEdit::writeConfig(KelDict* d)
{
    std::string path = d ? d->stringValueForKey("Filename") : std::string();
    // An entry with no "Filename" is never written; a failed write is only traced, and the dialog
    // carries on.
    if (!path.empty() && !d->saveDict(path.c_str()))
        TE_Trace(TRACE_ERROR, "settings editor: cannot write %s\n", path.c_str());
}

void KelKCFEdit::configChanged(QListWidgetItem* current, QListWidgetItem* previous)
{
    // The previous row is saved only while it still holds the shown dictionary, so a row that now
    // holds another entry after a delete or insert is never overwritten.
    if (previous && _dict) {
        int prow = ui.configList->row(previous);
        // Saving the pages and writing the file happen on every switch of entry; this is what the
        // Cancel note means by changes being saved.
        if (configAt(prow) == _dict) {
            saveDict(_dict);
            writeConfig(_dict);
            relabel(prow, false);
        }
    }
    // Cleared first, so no page handler can write into the previous entry while the new one loads.
    _dict = nullptr;
    int row = current ? ui.configList->row(current) : -1;
    if (KelDict* d = configAt(row)) {
        relabel(row, true);
        // Set before showConfig because conntypeChanged and updatePrinterPage read their defaults
        // from _dict.
        _dict = d;
        showConfig(d);
    }
    // Row 0, the default, cannot be deleted, and no entry can be deleted while a key is being
    // generated.
    ui.deleteButton->setEnabled(row > 0 && !isGenerating());
}

void KelKCFEdit::addConfig()
{
    // New entries are copies of the first row, the default; with an empty list nothing is added.
    KelDict* first = configAt(0);
    if (!first)
        return;
    // Page values are copied into the default first so the copy gets what is on screen; the
    // default file itself is written later, when the selection moves off it.
    if (_dict == first)
        saveDict(_dict);  // copy what the pages show
    std::string path = app_create_unique_config_path();
    if (path.empty()) {
        QMessageBox::warning(this, QStringLiteral("Connection Settings"),
                             QStringLiteral("A new configuration file could not be created in %1.").arg(_configDir));
        return;
    }
    auto d = std::make_unique<KelDict>(*first);
    // The copy must not claim the default, or the list would have two entries marked default.
    d->setIntForKey("default", 0);
    d->setStringForKey("Filename", path.c_str());
    setText(d.get(), "ConfigTitle", getUniqueConnectionName());
    // Written before it is listed, so the new file exists even if the dialog is cancelled
    // afterwards.
    writeConfig(d.get());
    addDictToList(std::move(d));
    // Selecting the new last row goes through configChanged, which saves the previous entry and
    // shows the new one.
    ui.configList->setCurrentRow(configCount() - 1);
}

void KelKCFEdit::deleteConfig()
{
    int row = ui.configList->currentRow();
    KelDict* d = configAt(row);
    // Row 0 and an empty selection are refused; the default entry is never deleted here.
    if (row <= 0 || !d)
        return;
    std::string path = d->stringValueForKey("Filename");
    // Cleared before the selection moves, so configChanged does not save the pages into the entry
    // being deleted.
    _dict = nullptr;  // the entry goes away: nothing to save from the pages
    // The selection moves first so the row to delete is no longer current when it is taken out.
    ui.configList->setCurrentRow(row - 1);
    delete ui.configList->takeItem(row);
    // Erased at the same row as the list item, keeping list and vector parallel.
    _configList.erase(_configList.begin() + row);
    // The file goes last, and only when the entry knew its path.
    if (!path.empty())
        QFile::remove(QFile::decodeName(path.c_str()));
}

void KelKCFEdit::defaultConfig()
{
    int row = ui.configList->currentRow();
    if (!configAt(row))
        return;
    // The shown pages are saved first so they reach disk with the default flags written below.
    if (_dict)
        saveDict(_dict);
    for (int i = 0; i < configCount(); ++i) {
        // Every entry is rewritten with exactly one default flag set.
        configAt(i)->setIntForKey("default", i == row ? 1 : 0);
        writeConfig(configAt(i));
    }
    _dict = nullptr;
    // Reloading with no current entry puts the new default at row 0 and selects it.
    loadAllConfigs(nullptr);
}

// ---- the pages ------------------------------------------------------------------------------

void KelKCFEdit::showConfig(KelDict* d)
{
    // _loading keeps conntypeChanged from replacing the emulation while the radio buttons are set
    // before the stored emulation is.
    _loading = true;
    switch (d->intValueForKey("commtype")) {
    case APP_CONN_TELNET_TLS: ui.sslButton->setChecked(true); break;
    case APP_CONN_SSH: ui.sshButton->setChecked(true); break;
    case APP_CONN_TELNET: ui.telnetButton->setChecked(true); break;
    default: ui.localButton->setChecked(true); break;
    }
    // Called directly too, because setChecked on a button that is already checked emits no toggled
    // signal.
    conntypeChanged();

    ui.titleEdit->setText(qstr(d->stringValueForKey("ConfigTitle")));
    ui.hostEdit->setText(qstr(d->stringValueForKey("node")));
    ui.userEdit->setText(qstr(d->stringValueForKey("user")));
    // Example: "lines" missing gives 25 and "col" missing gives 80.
    ui.linesSpin->setValue(sizeValue(d, "lines", 25, kMaxLines));
    ui.colsSpin->setValue(sizeValue(d, "col", 80, kMaxCols));
    ui.termTypeEdit->setText(qstr(d->stringValueForKey("teltermtype")));
    ui.bsdelCheck->setChecked(d->boolValueForKey("bsdel"));
    ui.utf8Check->setChecked(d->boolValueForKey("MBMode"));
    ui.showKeyboardCheck->setChecked(d->boolValueForKey("ShowAuxKeyboard"));
    ui.closeDiscCheck->setChecked(d->boolValueForKey("closedisc"));
    ui.usePubCheck->setChecked(d->boolValueForKey("usePub"));
    ui.useAuthCheck->setChecked(d->boolValueForKey("useAuth"));

    int kb = ui.keyboardCombo->findText(qstr(d->stringValueForKey("AuxKeyboard")), Qt::MatchExactly);
    // A keyboard name not in the combo falls back to its first item, which saveDict then stores.
    ui.keyboardCombo->setCurrentIndex(kb >= 0 ? kb : 0);

    setEmulation(d->intValueForKey("emulate"));
    // Clamped into the combo's four items, so a bad stored index still selects a model.
    ui.ibmCombo->setCurrentIndex(std::clamp(d->intValueForKey("em3270idx"), 0, ui.ibmCombo->count() - 1));
    ui.extAttrCheck->setChecked(d->boolValueForKey("TE3270EnExAtt"));
    // A name not found, or not stored, selects Cp3270Default(); findData failing gives -1, and max
    // makes that the first item.
    const Cp3270* page = Cp3270Find(d->stringValueForKey("cp3270").c_str());
    ui.hostCodepageCombo->setCurrentIndex(
        std::max(0, ui.hostCodepageCombo->findData(QString::fromUtf8((page ? page : Cp3270Default())->name))));
    // Called directly, because setEmulation to the index already current emits no signal.
    emulationChanged(ui.emulationCombo->currentIndex());

    int fg = d->intValueForKey("colorfg0");
    setGroupColor(_fgGroup, fg);
    setGroupColor(_bgGroup, d->intValueForKey("colorbg0"));
    int bold = d->intValueForKey("colorfg4");
    // A stored 0 means unset: bold text shows swatch 16 and the cursor takes the foreground's
    // value.
    setGroupColor(_boldGroup, bold ? bold : 16);
    int cursor = d->intValueForKey("CursorColor");
    setGroupColor(_cursorGroup, cursor ? cursor : fg);

    QString cp = qstr(d->stringValueForKey("cptrxin"));
    int cpi = ui.codepageCombo->findText(cp, Qt::MatchExactly);
    // An unknown code page is added to the combo so the entry keeps it, instead of saveDict
    // storing another name in its place.
    if (cpi < 0 && !cp.isEmpty()) {
        // Not in the code page file: keep it rather than silently change it.
        ui.codepageCombo->addItem(cp);
        cpi = ui.codepageCombo->count() - 1;
    }
    if (cpi >= 0)
        ui.codepageCombo->setCurrentIndex(cpi);

    ui.sshDirEdit->setText(sshDirOf(d));
    // _dict is already the shown entry, so this reads its stored key or the default under the
    // directory just shown.
    ui.sshKeyEdit->setText(getSSHPublicKey());

    ui.vextendCheck->setChecked(d->boolValueForKey("vextend"));
    int font = d->intValueForKey("vextendFontSize");
    // Example: 0 shows as 8, 2 shows as 8, 200 shows as 96.
    ui.fontSizeSpin->setValue(font < kMinFontSize ? kSmallFontShownAs : std::min(font, kMaxFontSize));
    // Called directly so the enabled states follow the checkbox even when setChecked changed
    // nothing.
    vextend();
    // -1 keeps the printer chosen in the combo and loads its page from this entry.
    updatePrinterPage(-1);
    _loading = false;
    // Run after _loading is cleared so the label uses the directory just loaded.
    updateStoreAs();
}

void KelKCFEdit::saveDict(KelDict* d)
{
    if (!d)
        return;
    // The button ids are the APP_CONN values; no button checked (-1) or any other id is stored as
    // local.
    int type = _connGroup->checkedId();
    if (type != APP_CONN_TELNET && type != APP_CONN_TELNET_TLS && type != APP_CONN_SSH)
        type = APP_CONN_LOCAL;
    d->setIntForKey("commtype", type);
    // SSH and telnet ports are kept under separate keys: an SSH entry on port 2222 writes
    // "sshport" and leaves "port" as it was.
    d->setIntForKey(type == APP_CONN_SSH ? "sshport" : "port", ui.portSpin->value());
    d->setIntForKey("usePub", ui.usePubCheck->isChecked() ? 1 : 0);
    d->setIntForKey("useAuth", ui.useAuthCheck->isChecked() ? 1 : 0);
    setText(d, "node", ui.hostEdit->text());
    setText(d, "user", ui.userEdit->text());
    int emulate = getEmulation();
    // For 3270 the size comes from the model table, not the hidden spin boxes; e.g. model index 1
    // stores 32 lines by 80 columns.
    if (emulate == kEmulate3270) {
        int m = std::clamp(ui.ibmCombo->currentIndex(), 0, 3);
        d->setIntForKey("lines", kModelLines[m]);
        d->setIntForKey("col", kModelCols[m]);
    } else {
        d->setIntForKey("lines", ui.linesSpin->value());
        d->setIntForKey("col", ui.colsSpin->value());
    }
    setText(d, "teltermtype", ui.termTypeEdit->text());
    d->setIntForKey("emulate", emulate);
    // Stored even for non-3270 emulations, so a model chosen earlier survives switching the
    // emulation away and back.
    d->setIntForKey("em3270idx", std::max(0, ui.ibmCombo->currentIndex()));
    d->setIntForKey("TE3270EnExAtt", ui.extAttrCheck->isChecked() ? 1 : 0);
    // Written for 3270 sessions only: other session files stay as they were.
    if (emulate == kEmulate3270)
        setText(d, "cp3270", ui.hostCodepageCombo->currentData().toString());
    d->setIntForKey("colorfg0", getGroupColor(_fgGroup));
    d->setIntForKey("colorbg0", getGroupColor(_bgGroup));
    d->setIntForKey("colorfg4", getGroupColor(_boldGroup));
    d->setIntForKey("CursorColor", getGroupColor(_cursorGroup));
    d->setIntForKey("bsdel", ui.bsdelCheck->isChecked() ? 1 : 0);
    d->setIntForKey("MBMode", ui.utf8Check->isChecked() ? 1 : 0);
    // An empty combo leaves the stored keyboard as it was.
    if (ui.keyboardCombo->count() > 0)
        setText(d, "AuxKeyboard", ui.keyboardCombo->currentText());
    d->setIntForKey("ShowAuxKeyboard", ui.showKeyboardCheck->isChecked() ? 1 : 0);
    d->setIntForKey("closedisc", ui.closeDiscCheck->isChecked() ? 1 : 0);
    // The one code page is stored for both directions; an empty combo leaves both keys unchanged.
    if (ui.codepageCombo->count() > 0) {
        setText(d, "cptrxin", ui.codepageCombo->currentText());
        setText(d, "cptrxout", ui.codepageCombo->currentText());
    }
    setText(d, "ConfigTitle", ui.titleEdit->text());
    setText(d, "sshConfigDir", ui.sshDirEdit->text());
    setText(d, "sshPublicKey", ui.sshKeyEdit->text());
    d->setIntForKey("vextend", ui.vextendCheck->isChecked() ? 1 : 0);
    d->setIntForKey("vextendFontSize", ui.fontSizeSpin->value());
    // Only the printer page now shown is saved here; the others were saved when the printer combo
    // moved off them.
    savePrinterPage(d);
}

void KelKCFEdit::conntypeChanged()
{
    bool ssl = ui.sslButton->isChecked();
    ui.tlsNote->setVisible(ssl);
    // Each connection kind takes its port from its own key, with 22, 992 and 23 when the entry has
    // none.
    if (ui.sshButton->isChecked()) {
        ui.portSpin->setEnabled(true);
        ui.portSpin->setValue(portValue(_dict, "sshport", 22));
    } else if (ssl || ui.telnetButton->isChecked()) {
        ui.portSpin->setEnabled(true);
        ui.portSpin->setValue(portValue(_dict, "port", ssl ? 992 : 23));
    } else {
        ui.portSpin->setEnabled(false);
        // A local entry keeps its stored telnet port in the disabled spin box, so saveDict writes
        // the same "port" back.
        ui.portSpin->setValue(portValue(_dict, "port", 23));
        // A local shell reads TERM: keep an emulation it has a description
        // for, otherwise take the Linux console.
        if (!_loading && !isLocalEmulation(getEmulation()))
            setEmulation(kEmulateLinux);
    }
    // The label follows the spin box, so it greys out for local sessions.
    ui.portLabel->setEnabled(ui.portSpin->isEnabled());
}

void KelKCFEdit::setEmulation(int n)
{
    const auto& nums = emulationNumbers();
    auto it = std::find(nums.begin(), nums.end(), n);
    // An unknown number selects the "Linux Console" entry.
    if (it == nums.end())
        it = std::find(nums.begin(), nums.end(), kEmulateLinux);
    ui.emulationCombo->setCurrentIndex(int(it - nums.begin()));
}

int KelKCFEdit::getEmulation() const
{
    int i = ui.emulationCombo->currentIndex();
    const auto& nums = emulationNumbers();
    // With no selection (-1) the Linux console number is returned.
    return i >= 0 && i < int(nums.size()) ? nums[size_t(i)] : kEmulateLinux;
}

void KelKCFEdit::emulationChanged(int)
{
    // 3270 sessions take their size from the IBM model, so lines, columns and extend controls are
    // hidden, and only telnet or SSL remain selectable.
    bool is3270 = getEmulation() == kEmulate3270;
    ui.ibmLabel->setVisible(is3270);
    ui.ibmCombo->setVisible(is3270);
    ui.ibmCombo->setEnabled(is3270);
    ui.extAttrCheck->setVisible(is3270);
    ui.extAttrCheck->setEnabled(is3270);
    ui.hostCodepageLabel->setVisible(is3270);
    ui.hostCodepageCombo->setVisible(is3270);
    ui.hostCodepageCombo->setEnabled(is3270);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.linesLabel, ui.linesSpin, ui.colsLabel, ui.colsSpin,
                                                      ui.vextendCheck, ui.fontSizeLabel, ui.fontSizeSpin})
        w->setVisible(!is3270);
    ui.localButton->setEnabled(!is3270);
    ui.sshButton->setEnabled(!is3270);
    // Switching to 3270 from a local or SSH entry forces telnet; that toggle runs conntypeChanged
    // and reloads the port.
    if (is3270 && !ui.sslButton->isChecked() && !ui.telnetButton->isChecked())
        ui.telnetButton->setChecked(true);
    // The same field and key ("teltermtype") hold the LU name for 3270.
    ui.termTypeLabel->setText(is3270 ? QStringLiteral("LU Name") : QStringLiteral("Terminal Type String"));
}

void KelKCFEdit::vextend()
{
    // With extension on, the size follows the window, so only the font size is editable and lines
    // and columns are disabled.
    bool on = ui.vextendCheck->isChecked();
    ui.fontSizeSpin->setEnabled(on);
    ui.fontSizeLabel->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.linesLabel, ui.linesSpin, ui.colsLabel, ui.colsSpin})
        w->setEnabled(!on);
}

// ---- printing ---------------------------------------------------------------------------------

void KelKCFEdit::updatePrinterPage(int index)
{
    // The combo is set with its signals blocked; otherwise printerSelected would run again and
    // save the pages under the wrong printer.
    if (index != -1) {
        QSignalBlocker block(ui.printerCombo);
        ui.printerCombo->setCurrentIndex(index);
    }
    // Updated even without an entry, so savePrinterPage later writes the printer that is shown.
    _currentPrinterPage = std::max(0, ui.printerCombo->currentIndex());
    KelDict* d = _dict;
    if (!d)
        return;
    const int p = _currentPrinterPage;
    int opt = d->intValueForKey(printerKey("prnopt", p).c_str());
    // Stored 1, which the radio buttons never write, reads as Printer; 3 and anything out of range
    // read as Ignore.
    if (opt < 0 || opt > 2)
        ui.destIgnore->setChecked(true);
    else if (opt == 2)
        ui.destFile->setChecked(true);
    else
        ui.destPrinter->setChecked(true);
    ui.printFileEdit->setText(qstr(d->stringValueForKey(printerKey("prnfllst", p).c_str())));
    (d->intValueForKey(printerKey("prnftype", p).c_str()) ? ui.overwriteButton : ui.appendButton)->setChecked(true);
    ui.spoolCheck->setChecked(d->boolValueForKey(printerKey("IgnorePrintStop", p).c_str()));
    (d->intValueForKey(printerKey("PrintStop", p).c_str()) ? ui.timeoutButton : ui.keyPressButton)->setChecked(true);
    ui.timeoutSpin->setValue(std::clamp(d->intValueForKey(printerKey("printpause", p).c_str()), 0, kPrintMax));
    int rows = d->intValueForKey(printerKey("printlines", p).c_str());
    int cols = d->intValueForKey(printerKey("printcols", p).c_str());
    // If either size is missing or 0 both reset, giving 65 rows by 80 columns.
    if (rows <= 0 || cols <= 0) {
        rows = 65;
        cols = 80;
    }
    ui.pageRowsSpin->setValue(std::min(rows, kPrintMax));
    ui.pageColsSpin->setValue(std::min(cols, kPrintMax));
    // Called directly so enabled states match the loaded values even when no radio button changed.
    destinationSelected();
    spoolSelected(ui.spoolCheck->isChecked());
}

void KelKCFEdit::savePrinterPage(KelDict* d)
{
    // This is the printer page being left, not the one just chosen, which is why printerSelected
    // saves before updating.
    const int p = _currentPrinterPage;
    // The ids match _destGroup: File 2, Ignore 3, Printer 0.
    int opt = ui.destFile->isChecked() ? 2 : ui.destIgnore->isChecked() ? 3 : 0;
    d->setIntForKey(printerKey("prnopt", p).c_str(), opt);
    setText(d, printerKey("prnfllst", p).c_str(), ui.printFileEdit->text());
    d->setIntForKey(printerKey("prnftype", p).c_str(), ui.overwriteButton->isChecked() ? 1 : 0);
    d->setIntForKey(printerKey("IgnorePrintStop", p).c_str(), ui.spoolCheck->isChecked() ? 1 : 0);
    d->setIntForKey(printerKey("PrintStop", p).c_str(), ui.timeoutButton->isChecked() ? 1 : 0);
    d->setIntForKey(printerKey("printpause", p).c_str(), ui.timeoutSpin->value());
    d->setIntForKey(printerKey("printlines", p).c_str(), ui.pageRowsSpin->value());
    d->setIntForKey(printerKey("printcols", p).c_str(), ui.pageColsSpin->value());
}

void KelKCFEdit::printerSelected(int index)
{
    // Saves the page under the old printer's keys before updatePrinterPage changes
    // _currentPrinterPage and reloads the fields.
    if (_dict)
        savePrinterPage(_dict);
    updatePrinterPage(index);
}

void KelKCFEdit::destinationSelected()
{
    bool file = ui.destFile->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui.printFileEdit, ui.browseButton, ui.appendButton,
                                                      ui.overwriteButton})
        w->setEnabled(file);
}

void KelKCFEdit::spoolSelected(bool on)
{
    // The stop options only apply with the spool box checked, so they are disabled otherwise.
    ui.keyPressButton->setEnabled(on);
    ui.timeoutButton->setEnabled(on);
    ui.timeoutSpin->setEnabled(on);
}

bool KelKCFEdit::pathAcceptable(const char* key, const QString& path)
{
    // Paths from a file dialog go through setText, which does not run the field's validator, so
    // they are checked here against the same rule.
    if (KelFieldValidator::acceptable(key, path))
        return true;
    QMessageBox::warning(this, QStringLiteral("Connection Settings"),
                         QStringLiteral("This path cannot be stored in a session file (it holds a line "
                                        "break or \"{\", or is too long). Choose another one."));
    return false;
}

void KelKCFEdit::selectPrintFile()
{
    QStringList files;
    QFileDialog dlg(this, QStringLiteral("Print File"), ui.printFileEdit->text());
    // A save dialog, so a print file that does not exist yet can be named.
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (dlg.exec() == QDialog::Accepted)
        files = dlg.selectedFiles();
    if (!files.isEmpty() && pathAcceptable("prnfllst", files.first()))
        ui.printFileEdit->setText(files.first());
}

// ---- SSH ----------------------------------------------------------------------------------------

QString KelKCFEdit::getSSHConfigDir() const
{
    QString field = ui.sshDirEdit ? ui.sshDirEdit->text() : QString();
    // The field wins over the stored value, so an unsaved edit is used at once; both empty gives
    // the home ".ssh" directory.
    return field.isEmpty() ? sshDirOf(_dict) : field;
}

QString KelKCFEdit::getSSHPublicKey() const
{
    // A stored key path is used as it is, even when that file no longer exists.
    QString key = _dict ? qstr(_dict->stringValueForKey("sshPublicKey")) : QString();
    if (!key.isEmpty())
        return key;
    // RSA first: current OpenSSH refuses DSA keys unless told otherwise.
    QString dir = getSSHConfigDir();
    QString rsa = dir + QStringLiteral("/id_rsa.pub");
    QString dsa = dir + QStringLiteral("/id_dsa.pub");
    // Example: a directory holding only id_dsa.pub gives that file; holding both, or neither,
    // gives the id_rsa.pub path.
    if (!QFileInfo::exists(rsa) && QFileInfo::exists(dsa))
        return dsa;
    return rsa;
}

void KelKCFEdit::selectSSHDir()
{
    QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Locate SSH Configuration"),
                                                    ui.sshDirEdit->text());
    // Nothing changes without an entry shown, since the choice would have nowhere to be saved.
    if (dir.isEmpty() || !pathAcceptable("sshConfigDir", dir) || !_dict)
        return;
    QString oldDir = getSSHConfigDir();
    QString key = ui.sshKeyEdit->text();
    ui.sshDirEdit->setText(dir);
    // A key kept in the old directory follows the directory; one chosen
    // elsewhere stays.
    bool followDir = key.isEmpty() || QFileInfo(key).absolutePath() == QDir(oldDir).absolutePath();
    // The first save stores the new directory, so getSSHPublicKey below searches there.
    saveDict(_dict);
    if (followDir) {
        // Clearing the stored key makes getSSHPublicKey pick id_rsa.pub or id_dsa.pub in the new
        // directory; the second save then stores that choice.
        _dict->setStringForKey("sshPublicKey", "");
        ui.sshKeyEdit->setText(getSSHPublicKey());
        saveDict(_dict);
    }
    updateStoreAs();
}

void KelKCFEdit::selectSSHKey()
{
    QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Locate Public Key File"), getSSHConfigDir(),
                                                QStringLiteral("Public Key Files (*.pub)"));
    if (file.isEmpty() || !pathAcceptable("sshPublicKey", file))
        return;
    // The pages are saved at once so the key is in the entry even if the user switches entries
    // next.
    ui.sshKeyEdit->setText(file);
    if (_dict)
        saveDict(_dict);
    updateStoreAs();
}

void KelKCFEdit::updateStoreAs()
{
    // Returns quietly while the SSH Keys page has not been built.
    if (!ui.storeAsLabel)
        return;
    ui.storeAsLabel->setText(QStringLiteral("Will store as ") + getSSHConfigDir() + QStringLiteral("/") +
                             (ui.rsaButton->isChecked() ? QStringLiteral("id_rsa(.pub)") : QStringLiteral("id_dsa(.pub)")));
}

bool KelKCFEdit::isGenerating() const
{
    // The worker object exists from a started generation until genTimer sees it finish.
    return _keyGen != nullptr;
}

void KelKCFEdit::setGenerating(bool on)
{
    // Cancel, Apply and Connect are disabled too, since done() refuses to close while generating.
    for (QPushButton* b : {ui.generateButton, ui.cancelButton, ui.applyButton, ui.connectButton})
        b->setEnabled(!on);
    ui.progress->setVisible(on);
}

void KelKCFEdit::generate()
{
    // Ignores a second click while a key is still being made.
    if (_keyGen)
        return;
    updateStoreAs();
    int bits = ui.keySizeCombo->currentText().toInt();
    // An empty passphrase is refused, as are two fields that differ.
    if (ui.passEdit->text().isEmpty() || ui.passEdit->text() != ui.pass2Edit->text()) {
        QMessageBox::warning(this, QStringLiteral("Passphrases Required"),
                             QStringLiteral("A passphrase protecting the key must be entered, and both "
                                            "password fields need to match."));
        return;
    }
    bool rsa = ui.rsaButton->isChecked();
    // Only DSA above 1024 bits asks; the default answer No cancels.
    if (!rsa && bits > 1024 &&
        QMessageBox::question(this, QStringLiteral("Key Length Warning"),
                              QStringLiteral("DSA keys with lengths greater than 1024 are not supported by most "
                                             "hosts. In addition, they can take a very long time to generate.\n\n"
                                             "Do you wish to continue?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;

    QString dir = getSSHConfigDir();
    // A first key goes into an SSH directory that may not exist yet: it is
    // made private to the user, as ssh-keygen makes it.
    if (!QFileInfo(dir).isDir()) {
        // mkpath makes every missing parent too; on failure nothing is generated.
        if (!QDir().mkpath(dir)) {
            QMessageBox::warning(this, QStringLiteral("Key Generation Failed"),
                                 QStringLiteral("The SSH directory %1 could not be created.").arg(dir));
            return;
        }
        // Owner read, write and search only (mode 0700), applied only to a directory made here.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Example: RSA in "/home/u/.ssh" writes "/home/u/.ssh/id_rsa" and "/home/u/.ssh/id_rsa.pub".
    QString priv = dir + (rsa ? QStringLiteral("/id_rsa") : QStringLiteral("/id_dsa"));
    QString pub = priv + QStringLiteral(".pub");
    setGenerating(true);
    _keyGen = new KelKeyGen(this);
    if (rsa)
        _keyGen->generateRSAKey(bits, ui.passEdit->text(), priv, pub);
    else
        _keyGen->generateDSAKey(bits, ui.passEdit->text(), priv, pub);
    // When no work was started the worker is removed at once and the buttons come back, with no
    // message.
    if (!_keyGen->wasStarted()) {
        // The user kept the existing key: nothing ran, nothing to report.
        delete _keyGen;
        _keyGen = nullptr;
        setGenerating(false);
        return;
    }
    // The passphrases are cleared once the work has started, so they are not left in the fields.
    ui.passEdit->clear();
    ui.pass2Edit->clear();
    // Only the field changes here; the entry gets the new key path when the pages are next saved.
    ui.sshKeyEdit->setText(pub);
    _genTimer = new QTimer(this);
    connect(_genTimer, &QTimer::timeout, this, &KelKCFEdit::genTimer);
    // The result is polled every 100 ms by genTimer instead of waiting, which keeps the dialog
    // responsive.
    _genTimer->start(100);
}

void KelKCFEdit::genTimer()
{
    // Keeps polling while the worker runs; a tick after the worker is gone does nothing.
    if (!_keyGen || _keyGen->isRunning())
        return;
    _genTimer->stop();
    // deleteLater, because this slot runs inside the timer's own timeout signal.
    _genTimer->deleteLater();
    _genTimer = nullptr;
    // The result is read before the worker is deleted; 0 is success and anything else is reported
    // as a failure.
    int result = _keyGen->result();
    delete _keyGen;
    _keyGen = nullptr;
    setGenerating(false);
    if (result == 0)
        QMessageBox::information(this, QStringLiteral("Key Generation Completed"),
                                 QStringLiteral("The generated key was written to the specified file."));
    else
        QMessageBox::warning(this, QStringLiteral("Key Generation Failed"),
                             QStringLiteral("The generated key was unable to be written to the specified file."));
}

// ---- closing and the rest ---------------------------------------------------------------------

void KelKCFEdit::applyAndClose()
{
    // done() saves and writes the shown entry for Apply.
    done(Apply);
}

void KelKCFEdit::cancelAndClose()
{
    done(Cancel);
}

void KelKCFEdit::connectAndClose()
{
    // The shown entry is saved here and again in done(), which also writes its file.
    if (_dict)
        saveDict(_dict);
    done(Connect);
}

void KelKCFEdit::done(int r)
{
    if (isGenerating())
        return;  // the worker thread writes into the SSH directory: wait for it
    // Recorded before closing so the next dialog opens on the same tab.
    lastTab = ui.tabs->currentIndex();
    TE_Trace(TRACE_DEBUG, "setting lastTab to %d\n", lastTab);
    // Cancel skips only the pages now shown; entries left earlier were already written by
    // configChanged.
    if (r != Cancel && _dict) {
        saveDict(_dict);
        writeConfig(_dict);
    }
    QDialog::done(r);
}

void KelKCFEdit::closeEvent(QCloseEvent* e)
{
    // Closing the window is refused while generating, like the buttons disabled by setGenerating.
    if (isGenerating()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

bool KelKCFEdit::eventFilter(QObject* watched, QEvent* e)
{
    // Scrolling the page must not change a list or a number under the mouse.
    if (e->type() == QEvent::Wheel)
        return true;
    return QDialog::eventFilter(watched, e);
}

void KelKCFEdit::tabChanged(int index)
{
    // One widget per tab, in the order buildWidgets adds them; the Attributes tab focuses the
    // first foreground swatch.
    QWidget* first[] = {ui.titleEdit, ui.emulationCombo, _fgGroup->button(1), ui.printerCombo, ui.sshDirEdit,
                        ui.rsaButton};
    // An index beyond the array, or -1 when no tab is left, focuses nothing.
    if (index >= 0 && index < int(std::size(first)))
        first[index]->setFocus();
}

#include "moc_kelkcfedit.cpp"
