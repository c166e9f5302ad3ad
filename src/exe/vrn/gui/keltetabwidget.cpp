// The row of tabs of a main window: one terminal widget and session per tab.
#include "kelteframe.h"

#include "app.h"
#include "keltewidget.h"

KelTeTabWidget::KelTeTabWidget(KelTeFrame* frame) : QWidget(frame), _frame(frame)
{
    setFocusPolicy(Qt::NoFocus);
    _tabBar = new QTabBar(this);
    _tabBar->setTabsClosable(true);
    _tabBar->setFocusPolicy(Qt::NoFocus);
    _tabBar->setExpanding(false);
    _tabBar->hide();
    connect(_tabBar, &QTabBar::currentChanged, this, &KelTeTabWidget::currentChanged);
    connect(_tabBar, &QTabBar::tabCloseRequested, this, &KelTeTabWidget::tabCloseRequested);
}

KelTeTabWidget::~KelTeTabWidget()
{
    // Each widget's destructor destroys its session; the tab bar must not
    // select (and call into) a session that is already gone meanwhile.
    _tabBar->blockSignals(true);
    _teWidget = nullptr;
    _app = nullptr;
    const QList<KelEmulatorContainer> list = std::move(_emulatorList);
    _emulatorList.clear();
    for (const KelEmulatorContainer& c : list)
        delete c.widget;
}

void KelTeTabWidget::addEmulator(KelTeFrame* frame, struct app_s* app)
{
    auto* w = new KelTeWidget(frame, app, this);
    app->_widget = w;
    _emulatorList.append({w, app});
    if (_teWidget && _teWidget != w)
        _teWidget->hide();
    _teWidget = w;
    _app = app;
    const int index = _tabBar->addTab(QString());
    if (_tabBar->count() > 1)
        _tabBar->show();
    w->show();
    selectTab(index);
}

void KelTeTabWidget::selectTeByNumber(int i)
{
    if (i < 0 || i >= _emulatorList.size())
        return;
    KelTeWidget* w = _emulatorList[i].widget;
    if (_teWidget && _teWidget != w)
        _teWidget->hide();
    w->show();
    w->setFocus(Qt::OtherFocusReason);
    _teWidget = w;
    _app = _emulatorList[i].app;
    _frame->useApp(_app);
    _frame->updateMenus();
    doResize();
}

void KelTeTabWidget::closeTab(int i, bool /*closeWindow*/)
{
    if (_tabBar->count() <= 1) {
        // The last tab takes its window with it.
        _frame->closeWindow();
        return;
    }
    if (i < 0 || i >= _emulatorList.size())
        return;
    removeTab(i, _emulatorList[i].widget);
}

void KelTeTabWidget::removeTab(int i, KelTeWidget* w)
{
    // Quiet and hidden now, deleted from the event loop: the close may have
    // been asked for by the session from inside one of its own calls.
    w->retire();
    w->hide();
    if (w == _teWidget) {
        _teWidget = nullptr;
        _app = nullptr;
        _frame->useApp(nullptr);
    }
    _emulatorList.removeAt(i);
    _tabBar->removeTab(i);  // selects another tab: selectTeByNumber
    w->deleteWhenIdle();
    if (_tabBar->count() == 1) {
        _tabBar->hide();
        doResize();
    }
    _frame->updateMenus();
}

void KelTeTabWidget::closeTabWithWidget(KelTeWidget* w, bool closeWindow)
{
    for (int i = 0; i < _emulatorList.size(); ++i) {
        if (_emulatorList[i].widget == w) {
            closeTab(i, closeWindow);
            return;
        }
    }
}

void KelTeTabWidget::closeCurrentTab()
{
    if (count() <= 1)
        return;
    closeTab(currentIndex(), false);
}

int KelTeTabWidget::count() const
{
    return _tabBar->count();
}

int KelTeTabWidget::currentIndex() const
{
    return _tabBar->currentIndex();
}

void KelTeTabWidget::selectTab(int i)
{
    if (i < 0 || i >= _tabBar->count())
        return;
    if (_tabBar->currentIndex() == i)
        selectTeByNumber(i);  // no change signal for the tab already current
    else
        _tabBar->setCurrentIndex(i);
}

void KelTeTabWidget::printScreen()
{
    if (_teWidget)
        _teWidget->printScreen();
}

void KelTeTabWidget::updateTitles()
{
    if (_teWidget)
        _frame->setWindowTitle(_teWidget->windowTitle);
    for (int i = 0; i < _emulatorList.size() && i < _tabBar->count(); ++i)
        _tabBar->setTabText(i, QString(_emulatorList[i].widget->displayTitle).replace('&', "&&"));
}

void KelTeTabWidget::doResize()
{
    const int tabHeight = _tabBar->isHidden() ? 0 : _tabBar->sizeHint().height();
    if (_teWidget && _app && _app->lpte) {
        _teWidget->setGeometry(0, tabHeight, width(), height() - tabHeight);
        _teWidget->doResize();
    }
    _tabBar->setGeometry(0, 0, width(), _tabBar->isHidden() ? _tabBar->height() : tabHeight);
}

QSize KelTeTabWidget::sizeForClient(const QSize& client) const
{
    const QSize widget = _teWidget ? _teWidget->sizeForClient(client) : client;
    return widget + QSize(0, _tabBar->isHidden() ? 0 : _tabBar->sizeHint().height());
}

void KelTeTabWidget::currentChanged(int i)
{
    selectTeByNumber(i);
}

void KelTeTabWidget::tabCloseRequested(int i)
{
    closeTab(i, false);
}

void KelTeTabWidget::retireAll()
{
    for (const KelEmulatorContainer& c : _emulatorList)
        c.widget->retire();
}

bool KelTeTabWidget::anyBusy() const
{
    // Closed tabs whose deletion waits count too: they are still children.
    const QList<KelTeWidget*> widgets = findChildren<KelTeWidget*>(Qt::FindDirectChildrenOnly);
    for (const KelTeWidget* w : widgets)
        if (w->isBusy())
            return true;
    return false;
}
