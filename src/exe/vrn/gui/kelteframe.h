// The main window: a row of tabs, one terminal widget per tab, the menus,
// the window list and the geometry kept in the user's settings.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTabBar>

struct app_s;
class KelTeWidget;
class KelTeFrame;
class QAction;
class QMenu;

struct KelEmulatorContainer {
    KelTeWidget* widget;
    struct app_s* app;
};

class KelTeTabWidget : public QWidget {
    Q_OBJECT
public:
    explicit KelTeTabWidget(KelTeFrame* frame);
    ~KelTeTabWidget() override;

    void addEmulator(KelTeFrame* frame, struct app_s* app);
    void selectTeByNumber(int i);
    void closeTab(int i, bool closeWindow);
    void closeTabWithWidget(KelTeWidget* w, bool closeWindow);
    void closeCurrentTab();
    int count() const;
    int currentIndex() const;
    void selectTab(int i);
    KelTeWidget* teWidget() const { return _teWidget; }
    struct app_s* app() const { return _app; }
    QTabBar* tabBar() const { return _tabBar; }
    void printScreen();
    void updateTitles();
    void doResize();
    // The tab widget size whose current terminal area is `client`.
    QSize sizeForClient(const QSize& client) const;

public slots:
    void currentChanged(int i);
    void tabCloseRequested(int i);

private:
    friend class KelTeFrame;
    // Every tab's widget stops talking to its session (the window closes).
    void retireAll();
    bool anyBusy() const;
    // Closes tab i; `w` is its widget (already found by the caller).
    void removeTab(int i, KelTeWidget* w);

    KelTeFrame* _frame;
    QTabBar* _tabBar;
    KelTeWidget* _teWidget = nullptr;
    struct app_s* _app = nullptr;
    QList<KelEmulatorContainer> _emulatorList;
};

class KelTeFrame : public QMainWindow {
    Q_OBJECT
public:
    KelTeFrame();
    ~KelTeFrame() override;

    // The open main windows in the order they were shown, and the position
    // of the one whose terminal last had the focus.
    static QList<KelTeFrame*> windowList;
    static int currentWindowX, currentWindowY;

    void addApp(struct app_s* app);
    void useApp(struct app_s* app) { _app = app; }
    struct app_s* app() const { return _app; }
    // Closes the tab holding `w` once control is back in the event loop, so
    // a session may ask for its own tab to close from inside its data pump;
    // nothing happens when the widget is gone by then.
    void closeWidget(KelTeWidget* w);
    void doResize();
    // The first size of a window the user has not sized yet (no stored
    // geometry, not shown): the one whose terminal area is `client`. A
    // stored geometry or a window already on the screen keeps its size.
    void fitTerminal(const QSize& client);
    void updateMenus();
    QString saveAsDialog();
    KelTeTabWidget* tabWidget() const { return _tabWidget; }

public slots:
    void newTab();
    void newWindow();
    void connectt();
    void disconnect();
    void open();
    void saveAs();
    void edit();
    void about();
    void copy();
    void paste();
    void printScreen();
    void showfkeys();
    void extend();
    void help();
    void closeTab();
    void closeWindow();
    void closeAll();
    void cycle();
    void minimize();
    void nextTab();
    void prevTab();
    void windowSelect();
    void recordMacro();
    void stopMacro();
    void playMacro();
    void typeUserName();
    void typePassword();
    void updateMacroMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class KelTeWidget;
    void createActions();
    void createMenus();
    void closeWidgetNow(KelTeWidget* w);
    void saveGeometrySetting();
    // The window is closed: out of the window list, its sessions quiet,
    // deleted once none of its widgets is inside a handler.
    void retire();
    void deleteWhenIdle();
    // A widget's last handler returned: a deletion waiting for it may go on.
    void widgetIdle();
    void updateWindowEntries();

    struct app_s* _app = nullptr;
    KelTeTabWidget* _tabWidget = nullptr;
    QMenu *fileMenu = nullptr, *editMenu = nullptr, *connMenu = nullptr, *windowMenu = nullptr,
          *helpMenu = nullptr, *macroMenu = nullptr;
    QAction *macroRecordAct = nullptr, *macroStopAct = nullptr, *macroPlayAct = nullptr, *macroUserAct = nullptr,
            *macroPasswordAct = nullptr;
    QAction *openAct = nullptr, *saveAsAct = nullptr, *closeTabAct = nullptr, *closeWindowAct = nullptr,
            *exitAct = nullptr, *copyAct = nullptr, *pasteAct = nullptr, *aboutAct = nullptr,
            *connectAct = nullptr, *disconnectAct = nullptr, *editAct = nullptr, *helpAct = nullptr,
            *showFKeys = nullptr, *extendAct = nullptr, *newTabAct = nullptr, *newWindowAct = nullptr,
            *printScreenAct = nullptr, *cycleAct = nullptr, *minimizeAct = nullptr, *prevTabAct = nullptr,
            *nextTabAct = nullptr;
    QAction* windowActs[9] = {};
    bool inDestructor = false;
    bool _storedGeometry = false;  // sized from "mainwindow/rect"
    bool _retired = false;
    bool _deletePending = false;
};
