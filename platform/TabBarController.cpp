/*
 * Shows one of its screens above a tab bar and keeps the selected index, the visible page and the
 * current tab in step. Tab clicks and calls from code both go through setSelectedIndex, which
 * wraps the page change in beginAppearance and endAppearance calls while the controller is on
 * screen. The widgets exist only after loadView; until then a selection is just recorded, and
 * viewDidLoad applies it.
 */
#include "platform/TabBarController.h"

#include <QBoxLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>

namespace vq::platform {

void TabBarController::setScreens(std::vector<std::unique_ptr<Screen>> screens)
{
    Screen *leaving = isOnScreen() ? selectedScreen() : nullptr;
    if (leaving)
        leaving->beginAppearance(false);
    m_screens = std::move(screens);
    for (const auto &screen : m_screens) {
        adoptChild(*screen);
        connect(screen.get(), &Screen::navigationItemChanged, this,
                &TabBarController::updateTabTitles);
    }
    // The first screen is selected; -1 means there is none, and selectedScreen() then returns
    // null.
    m_selected = m_screens.empty() ? -1 : 0;
    Screen *arriving = isOnScreen() ? selectedScreen() : nullptr;
    if (arriving)
        arriving->beginAppearance(true);
    if (m_pages) {
        updateTabTitles();
        showSelected();
    }
    if (leaving)
        leaving->endAppearance();
    if (arriving)
        arriving->endAppearance();
}

QList<Screen *> TabBarController::screens() const
{
    QList<Screen *> screens;
    for (const auto &screen : m_screens)
        screens.append(screen.get());
    return screens;
}

int TabBarController::selectedIndex() const
{
    return m_selected;
}

void TabBarController::setSelectedIndex(int index)
{
    // Choosing the current tab again must not give its screen a second round of appearance calls.
    // The range check also drops the -1 a tab bar reports when it has no current tab.
    if (index == m_selected || index < 0 || index >= int(m_screens.size()))
        return;
    Screen *leaving = selectedScreen();
    const bool onScreen = isOnScreen();
    if (onScreen && leaving)
        leaving->beginAppearance(false);
    m_selected = index;
    Screen *arriving = selectedScreen();
    if (onScreen)
        arriving->beginAppearance(true);
    if (m_pages)
        showSelected();
    if (onScreen && leaving)
        leaving->endAppearance();
    if (onScreen)
        arriving->endAppearance();
}

Screen *TabBarController::selectedScreen() const
{
    return m_selected < 0 ? nullptr : m_screens.at(m_selected).get();
}

QWidget *TabBarController::loadView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pages = new QStackedWidget(view);
    column->addWidget(m_pages, 1);
    m_tabBar = new QTabBar(view);
    m_tabBar->setExpanding(true);
    m_tabBar->setDrawBase(false);
    column->addWidget(m_tabBar);
    connect(m_tabBar, &QTabBar::currentChanged, this, &TabBarController::setSelectedIndex);
    return view;
}

void TabBarController::viewDidLoad()
{
    updateTabTitles();
    showSelected();
}

Screen *TabBarController::shownChild() const
{
    return selectedScreen();
}

void TabBarController::showSelected()
{
    Screen *selected = selectedScreen();
    m_tabBar->setVisible(selected);
    if (!selected)
        return;
    QWidget *page = selected->view();
    // A page joins the stack when its screen is first selected, and later selections only bring it
    // to the front.
    if (m_pages->indexOf(page) < 0)
        m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    // Without the blocker, moving the tab bar would call back into setSelectedIndex.
    const QSignalBlocker quiet(m_tabBar);
    m_tabBar->setCurrentIndex(m_selected);
}

void TabBarController::updateTabTitles()
{
    // A screen can change its title before loadView has made the bar.
    if (!m_tabBar)
        return;
    // QTabBar picks a current tab by itself when the first is added or the current one removed.
    // Blocking its signal keeps that choice out of m_selected, and the last line puts the bar back
    // on it.
    const QSignalBlocker quiet(m_tabBar);
    // Tabs are reused: going from 4 screens to 2 removes tabs 3 and 2, then renames 0 and 1.
    while (m_tabBar->count() > int(m_screens.size()))
        m_tabBar->removeTab(m_tabBar->count() - 1);
    for (int i = 0; i < int(m_screens.size()); ++i) {
        if (i < m_tabBar->count())
            m_tabBar->setTabText(i, m_screens.at(i)->tabBarTitle());
        else
            m_tabBar->addTab(m_screens.at(i)->tabBarTitle());
    }
    m_tabBar->setCurrentIndex(m_selected);
}

} // namespace vq::platform
