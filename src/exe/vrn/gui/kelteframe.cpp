// The main window: menus, tabs, the window list and the stored geometry.
#include "kelteframe.h"

#include "app.h"
#include "app3270.h"
#include "kelabout.h"
#include "keltewidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QSettings>
#include <QUrl>

#include <algorithm>

// The program's icons live in this library; a static library's resources
// are only linked in when something names them.
static void initGuiResources()
{
    Q_INIT_RESOURCE(kelgui);
}

namespace {

const char* const kOrganisation = "Harrowgate Software, Inc.";
const char* const kApplication = "Kestrel-VRN";
const char* const kDomain = "example.com";
const char* const kHelpUrl = "https://www.example.com/help/vrn/linux";
const char* const kRectKey = "mainwindow/rect";
const char* const kKcfFilter = QT_TRANSLATE_NOOP("KelTeFrame", "Kestrel VRN Configuration files (*.kcf)");

// A title shown as it is: a single "&" would underline the next letter.
QString menuText(const QString& title)
{
    QString t = title;
    return t.replace(QLatin1Char('&'), QLatin1String("&&"));
}

constexpr int kDefaultWidth = 600, kDefaultHeight = 800;
constexpr int kWindowActs = 9;  // windows the Window menu can list

} // namespace

QList<KelTeFrame*> KelTeFrame::windowList;
int KelTeFrame::currentWindowX = 0;
int KelTeFrame::currentWindowY = 0;

KelTeFrame::KelTeFrame()
{
    initGuiResources();
    setFocusPolicy(Qt::NoFocus);
    createActions();
    createMenus();

    QCoreApplication::setOrganizationName(kOrganisation);
    QCoreApplication::setApplicationName(kApplication);
    QCoreApplication::setOrganizationDomain(kDomain);

    _tabWidget = new KelTeTabWidget(this);
    setCentralWidget(_tabWidget);

    const QRect rect = QSettings().value(kRectKey).toRect();
    _storedGeometry = rect.isValid();
    if (_storedGeometry)
        resize(rect.size());
    else
        resize(kDefaultWidth, kDefaultHeight);  // until the first session fits it (fitTerminal)
}

KelTeFrame::~KelTeFrame()
{
    inDestructor = true;
    windowList.removeAll(this);
    // The widgets' destructors end their sessions; do it while the window is
    // still whole.
    delete _tabWidget;
    _tabWidget = nullptr;
    _app = nullptr;
}

// ---- Actions and menus ------------------------------------------------------

void KelTeFrame::createActions()
{
    auto make = [this](const char* text, const char* tip, const QKeySequence& key, void (KelTeFrame::*slot)()) {
        auto* a = new QAction(tr(text), this);
        if (tip)
            a->setStatusTip(tr(tip));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    newTabAct = make("New Emulator Tab", "Open a new emulator tab in this window", QKeySequence("Ctrl+Shift+T"),
                     &KelTeFrame::newTab);
    newWindowAct = make("New Emulator Window", nullptr, QKeySequence("Ctrl+Shift+N"), &KelTeFrame::newWindow);
    closeTabAct = make("Close Window", "Close the current window and all tabs", QKeySequence("Ctrl+Shift+F4"),
                       &KelTeFrame::closeTab);
    closeWindowAct = make("Close Window", "Close the current window and all tabs", QKeySequence("Ctrl+Shift+F4"),
                          &KelTeFrame::closeWindow);
    // Listed only next to "Close Tab", which owns the key then; as a window
    // shortcut too it would make the key ambiguous and do nothing.
    closeWindowAct->setShortcutContext(Qt::WidgetShortcut);
    aboutAct = make("&About", "Show the application's About box", {}, &KelTeFrame::about);
    openAct = make("&Import Settings...", "Import a KCF File", QKeySequence("Ctrl+Shift+I"), &KelTeFrame::open);
    openAct->setIcon(QIcon(":/images/open.png"));
    saveAsAct = make("Export Settings...", "Export a KCF file", QKeySequence("Ctrl+Shift+E"), &KelTeFrame::saveAs);
    editAct = make("Preferences", nullptr, {}, &KelTeFrame::edit);
    printScreenAct = make("&Print Screen", "Print the current screen", QKeySequence("Ctrl+P"),
                          &KelTeFrame::printScreen);
    exitAct = make("E&xit", "Exit the application", QKeySequence("Ctrl+Shift+Q"), &KelTeFrame::closeAll);

    copyAct = make("&Copy", "Copy the current selection's contents to the clipboard", QKeySequence("Ctrl+Shift+C"),
                   &KelTeFrame::copy);
    copyAct->setIcon(QIcon(":/images/copy.png"));
    pasteAct = make("&Paste", "Paste the clipboard's contents into the current selection",
                    QKeySequence("Ctrl+Shift+V"), &KelTeFrame::paste);
    pasteAct->setIcon(QIcon(":/images/paste.png"));
    showFKeys = make("&Show On-Screen Keyboard", "Show Function Key Buttons", QKeySequence("Ctrl+K"),
                     &KelTeFrame::showfkeys);
    showFKeys->setCheckable(true);
    extendAct = make("&Extend Lines/Columns on Resize",
                     "Extend lines and columns when changing the size of the emulator window",
                     QKeySequence("Ctrl+E"), &KelTeFrame::extend);
    extendAct->setCheckable(true);

    connectAct = make("&Connect", "Connect to the host", QKeySequence("Meta+Shift+C"), &KelTeFrame::connectt);
    disconnectAct = make("&Disconnect", "Disconnect from the host", QKeySequence("Meta+Shift+D"),
                         &KelTeFrame::disconnect);

    cycleAct = make("&Cycle Through Windows", nullptr, QKeySequence("Ctrl+`"), &KelTeFrame::cycle);
    minimizeAct = make("&Minimize", nullptr, QKeySequence("Ctrl+M"), &KelTeFrame::minimize);
    nextTabAct = make("&Select Next Tab", nullptr, QKeySequence("Ctrl+}"), &KelTeFrame::nextTab);
    prevTabAct = make("&Select Previous Tab", nullptr, QKeySequence("Ctrl+{"), &KelTeFrame::prevTab);
    for (int i = 0; i < kWindowActs; ++i) {
        windowActs[i] = new QAction(this);
        windowActs[i]->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)));
        connect(windowActs[i], &QAction::triggered, this, &KelTeFrame::windowSelect);
    }

    // Present for the on-screen keyboard; not usable yet.
    showFKeys->setEnabled(false);

    helpAct = make("Kestrel VRN Help", "Launch Kestrel VRN Help & Documentation", {}, &KelTeFrame::help);

    // Log-in macros of 3270 sessions.
    macroRecordAct = make("&Record Macro...", "Record what you type into this 3270 session as a macro", {},
                          &KelTeFrame::recordMacro);
    macroStopAct = make("&Stop Macro", "End the recording or the playback of a macro", {}, &KelTeFrame::stopMacro);
    macroPlayAct = make("&Play Macro...", "Play a recorded macro into this 3270 session", {},
                        &KelTeFrame::playMacro);
    macroUserAct = make("Type &User Name", "Type the session's user name (a macro records the reference)", {},
                        &KelTeFrame::typeUserName);
    macroPasswordAct = make("Type Pass&word", "Type the stored password (a macro records the reference)", {},
                            &KelTeFrame::typePassword);
}

void KelTeFrame::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(newTabAct);
    fileMenu->addAction(newWindowAct);
    fileMenu->addSeparator();
    fileMenu->addAction(closeTabAct);
    fileMenu->addSeparator();
    fileMenu->addAction(aboutAct);
    fileMenu->addAction(openAct);
    fileMenu->addAction(saveAsAct);
    fileMenu->addSeparator();
    fileMenu->addAction(editAct);
    fileMenu->addSeparator();
    fileMenu->addAction(printScreenAct);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAct);

    editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu->addAction(copyAct);
    editMenu->addAction(pasteAct);
    editMenu->addAction(showFKeys);
    editMenu->addAction(extendAct);

    connMenu = menuBar()->addMenu(tr("&Connection"));
    connMenu->addAction(connectAct);
    connMenu->addAction(disconnectAct);

    macroMenu = menuBar()->addMenu(tr("&Macro"));
    macroMenu->addAction(macroRecordAct);
    macroMenu->addAction(macroPlayAct);
    macroMenu->addAction(macroStopAct);
    macroMenu->addSeparator();
    macroMenu->addAction(macroUserAct);
    macroMenu->addAction(macroPasswordAct);
    connect(macroMenu, &QMenu::aboutToShow, this, &KelTeFrame::updateMacroMenu);
    updateMacroMenu();

    windowMenu = menuBar()->addMenu(tr("&Window"));
    windowMenu->addAction(cycleAct);
    windowMenu->addAction(minimizeAct);
    windowMenu->addSeparator();
    windowMenu->addAction(nextTabAct);
    windowMenu->addAction(prevTabAct);
    windowMenu->addSeparator();
    // Titles change without this window hearing of it: refresh on opening.
    connect(windowMenu, &QMenu::aboutToShow, this, &KelTeFrame::updateWindowEntries);

    menuBar()->addSeparator();
    helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(helpAct);
}

void KelTeFrame::updateMenus()
{
    if (inDestructor || !_tabWidget)
        return;
    fileMenu->removeAction(closeWindowAct);
    if (_tabWidget->count() < 2) {
        closeTabAct->setText(tr("Close Window"));
        closeTabAct->setStatusTip(tr("Close the current window and all tabs"));
    } else {
        fileMenu->insertAction(closeTabAct, closeWindowAct);
        closeTabAct->setText(tr("Close Tab"));
        closeTabAct->setStatusTip(tr("Close the current tab"));
    }
    _tabWidget->updateTitles();
    KelTeWidget* w = _tabWidget->teWidget();
    showFKeys->setChecked(w && w->auxKeyboardShown());
    extendAct->setChecked(w && w->extend());
    updateWindowEntries();
}

void KelTeFrame::updateWindowEntries()
{
    if (inDestructor)
        return;
    for (QAction* a : windowActs)
        windowMenu->removeAction(a);
    const int n = std::min<int>(kWindowActs, windowList.size());
    for (int i = 0; i < n; ++i) {
        KelTeWidget* w = windowList[i]->_tabWidget ? windowList[i]->_tabWidget->teWidget() : nullptr;
        windowActs[i]->setText(w ? menuText(w->displayTitle) : QString());
        windowMenu->addAction(windowActs[i]);
    }
}

// ---- Tabs and sessions ------------------------------------------------------

void KelTeFrame::addApp(struct app_s* app)
{
    if (!app)
        return;
    _tabWidget->addEmulator(this, app);
    useApp(app);
}

void KelTeFrame::closeWidget(KelTeWidget* w)
{
    // The session asks from inside its own pump or timer: the tab goes once
    // control is back in the event loop.
    QPointer<KelTeWidget> widget(w);
    QMetaObject::invokeMethod(
        this, [this, widget] { closeWidgetNow(widget.data()); }, Qt::QueuedConnection);
}

void KelTeFrame::closeWidgetNow(KelTeWidget* w)
{
    if (!w || _retired || w->retired())
        return;
    if (w->isBusy()) {
        // A modal dialog of this session is still open under us.
        w->closeWhenIdle();
        return;
    }
    _tabWidget->closeTabWithWidget(w, true);
}

void KelTeFrame::doResize()
{
    if (!_tabWidget)
        return;
    _tabWidget->resize(width(), height() - _tabWidget->y());
    _tabWidget->doResize();
    updateMenus();
}

void KelTeFrame::fitTerminal(const QSize& client)
{
    if (_storedGeometry || isVisible() || !_tabWidget)
        return;
    const QSize tabs = _tabWidget->sizeForClient(client);
    // The menu bar may wrap onto more lines in a narrow window.
    const int menuHeight = menuBar()->heightForWidth(tabs.width());
    resize(tabs + QSize(0, menuHeight > 0 ? menuHeight : menuBar()->sizeHint().height()));
}

QString KelTeFrame::saveAsDialog()
{
    QFileDialog dialog(this);
    dialog.setWindowTitle(tr("Export Settings"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("kcf");
    dialog.setNameFilter(tr(kKcfFilter));
    dialog.selectFile("Untitled.kcf");
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

// ---- Showing, closing and deleting -------------------------------------------

void KelTeFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Shown again after a minimise: already listed.
    if (!_retired && !windowList.contains(this))
        windowList.append(this);
    doResize();
}

void KelTeFrame::closeEvent(QCloseEvent* event)
{
    saveGeometrySetting();
    event->accept();
    retire();
}

void KelTeFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    doResize();
}

void KelTeFrame::saveGeometrySetting()
{
    QSettings().setValue(kRectKey, geometry());
}

void KelTeFrame::retire()
{
    windowList.removeAll(this);
    if (_retired)
        return;
    _retired = true;
    if (_tabWidget)
        _tabWidget->retireAll();
    for (KelTeFrame* f : windowList)
        f->updateWindowEntries();
    deleteWhenIdle();
}

void KelTeFrame::deleteWhenIdle()
{
    if (_tabWidget && _tabWidget->anyBusy()) {
        _deletePending = true;
        return;
    }
    _deletePending = false;
    deleteLater();
}

void KelTeFrame::widgetIdle()
{
    if (_deletePending)
        deleteWhenIdle();
}

// ---- Slots ------------------------------------------------------------------------

void KelTeFrame::newTab()
{
    app_create(this, 0, 0);
    doResize();
}

void KelTeFrame::newWindow()
{
    saveGeometrySetting();
    app_create(nullptr, currentWindowX + 20, currentWindowY + 20);
}

void KelTeFrame::connectt()
{
    if (!_app || !_app->_dict)
        return;
    saveGeometrySetting();
    app_create_connect_dict(nullptr, currentWindowX + 20, currentWindowY + 20, _app->_dict);
}

void KelTeFrame::disconnect()
{
    app_s* app = _app;
    if (!app)
        return;
    app_disconnect(app);
    // Close on disconnect: the pump closes the tab when the host hangs up,
    // here the user did.
    if (app->needToClose)
        app_close(app);
}

void KelTeFrame::open()
{
    QPointer<KelTeFrame> self(this);
    QFileDialog dialog(this);
    dialog.setWindowTitle(tr("Import Settings"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("kcf");
    dialog.setNameFilter(tr(kKcfFilter));
    const int result = dialog.exec();
    if (!self || !_app || result != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        app_import_kcf(_app, QFile::encodeName(files.first()).constData());
}

void KelTeFrame::saveAs()
{
    if (_app)
        app_do_save_as(_app);
}

void KelTeFrame::edit()
{
    if (_app)
        app_do_edit(_app);
}

void KelTeFrame::about()
{
    KelAbout about(this);
    about.exec();
}

void KelTeFrame::copy()
{
    if (_app)
        app_copy(_app);
}

// The Macro menu serves a connected 3270 session.
void KelTeFrame::updateMacroMenu()
{
    const int state = app_3270_macro_state(_app);
    const bool available = state & APP_MACRO_AVAILABLE;
    const bool busy = state & (APP_MACRO_RECORDING | APP_MACRO_PLAYING);
    macroRecordAct->setEnabled(available && !busy);
    macroPlayAct->setEnabled(available && !busy);
    macroStopAct->setEnabled(busy);
    macroUserAct->setEnabled(available);
    macroPasswordAct->setEnabled(available);
}

void KelTeFrame::recordMacro()
{
    if (!(app_3270_macro_state(_app) & APP_MACRO_AVAILABLE))
        return;
    bool ok = false;
    const QString title = QInputDialog::getText(this, tr("Record Macro"), tr("Title of the new macro:"),
                                                QLineEdit::Normal, tr("New Macro"), &ok);
    if (ok)
        app_3270_macro_record(_app, title.toUtf8().constData());
}

void KelTeFrame::stopMacro()
{
    app_3270_macro_stop(_app);
}

void KelTeFrame::playMacro()
{
    if (!(app_3270_macro_state(_app) & APP_MACRO_AVAILABLE))
        return;
    const auto macros = app_3270_macro_list(_app);
    if (macros.empty()) {
        QMessageBox::information(this, tr("Play Macro"), tr("No macro has been recorded yet."));
        return;
    }
    QStringList titles;
    for (const auto& m : macros)
        titles << QString::fromStdString(m.second);
    bool ok = false;
    const QString title = QInputDialog::getItem(this, tr("Play Macro"), tr("Macro:"), titles, 0, false, &ok);
    const int i = titles.indexOf(title);
    if (ok && i >= 0)
        app_3270_macro_play(_app, macros[static_cast<size_t>(i)].first.c_str());
}

void KelTeFrame::typeUserName()
{
    app_3270_macro_type_user(_app);
}

void KelTeFrame::typePassword()
{
    app_3270_macro_type_password(_app);
}

void KelTeFrame::paste()
{
    if (_app)
        app_paste(_app);
}

void KelTeFrame::printScreen()
{
    _tabWidget->printScreen();
}

void KelTeFrame::showfkeys()
{
    if (KelTeWidget* w = _tabWidget->teWidget())
        w->showAuxKeyboard(showFKeys->isChecked());
    doResize();
}

void KelTeFrame::extend()
{
    if (KelTeWidget* w = _tabWidget->teWidget())
        w->toggleExtend();
    else
        extendAct->setChecked(false);
}

void KelTeFrame::help()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHelpUrl)));
}

void KelTeFrame::closeTab()
{
    if (_tabWidget->count() > 1)
        _tabWidget->closeCurrentTab();
    else
        closeWindow();
}

void KelTeFrame::closeWindow()
{
    close();   // closeEvent stores the geometry and retires the window
    retire();  // in case no close event came (a window never shown)
}

void KelTeFrame::closeAll()
{
    while (!windowList.isEmpty())
        windowList.first()->closeWindow();
}

void KelTeFrame::cycle()
{
    if (windowList.size() < 2)
        return;
    const int i = windowList.lastIndexOf(this);
    KelTeFrame* next = windowList[(i + 1) % windowList.size()];
    next->raise();
    next->activateWindow();
}

void KelTeFrame::minimize()
{
    cycle();
    showMinimized();
}

void KelTeFrame::nextTab()
{
    const int n = _tabWidget->count();
    if (n < 2)
        return;
    _tabWidget->selectTab((_tabWidget->currentIndex() + 1) % n);
}

void KelTeFrame::prevTab()
{
    const int n = _tabWidget->count();
    if (n < 2)
        return;
    _tabWidget->selectTab((_tabWidget->currentIndex() + n - 1) % n);
}

void KelTeFrame::windowSelect()
{
    auto* action = qobject_cast<QAction*>(sender());
    for (int i = 0; i < kWindowActs; ++i) {
        if (windowActs[i] != action)
            continue;
        if (i < windowList.size()) {
            windowList[i]->raise();
            windowList[i]->activateWindow();
        }
        return;
    }
}
