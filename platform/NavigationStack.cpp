/*
 * Keeps a stack of screens and shows the top one under a navigation bar. Pushes and pops both go
 * through replaceTop, which brackets the change with appearance calls while the stack is on
 * screen; showTop then brings up the top view and refreshes the bar. The stack's own titles mirror
 * those of its root screen, which stays at the bottom because popScreen refuses to remove the last
 * one.
 */
#include "platform/NavigationStack.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

namespace vq::platform {

NavigationStack::NavigationStack(std::unique_ptr<Screen> root, QObject *parent) : Screen(parent)
{
    setTitle(root->title());
    setTabBarTitle(root->tabBarTitle());
    watch(*root);
    m_screens.push_back(std::move(root));
}

void NavigationStack::pushScreen(std::unique_ptr<Screen> screen, bool)
{
    watch(*screen);
    replaceTop([&] { m_screens.push_back(std::move(screen)); });
}

void NavigationStack::popScreen(bool)
{
    if (m_screens.size() < 2)
        return;
    // Holds the popped screen beyond the change, because replaceTop still ends its appearance
    // afterwards.
    std::unique_ptr<Screen> popped;
    replaceTop([&] {
        popped = std::move(m_screens.back());
        m_screens.pop_back();
    });
    // A pop usually starts in a callback of the popped screen: delete it afterwards.
    popped.release()->deleteLater();
}

Screen *NavigationStack::topScreen() const
{
    return m_screens.empty() ? nullptr : m_screens.back().get();
}

QList<Screen *> NavigationStack::screens() const
{
    QList<Screen *> screens;
    for (const auto &screen : m_screens)
        screens.append(screen.get());
    return screens;
}

QWidget *NavigationStack::loadView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(view);
    bar->setObjectName(QStringLiteral("navigationBar"));
    bar->setFixedHeight(44);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    m_back = new QToolButton(bar);
    connect(m_back, &QToolButton::clicked, this, [this] { popScreen(true); });
    row->addWidget(m_back);
    m_leftSlot = new QHBoxLayout;
    row->addLayout(m_leftSlot);
    m_titleSlot = new QHBoxLayout;
    m_title = new QLabel(bar);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setAlignment(Qt::AlignCenter);
    m_titleSlot->addWidget(m_title);
    row->addLayout(m_titleSlot, 1);
    m_rightSlot = new QHBoxLayout;
    row->addLayout(m_rightSlot);
    column->addWidget(bar);

    m_pages = new QStackedWidget(view);
    column->addWidget(m_pages, 1);
    return view;
}

void NavigationStack::viewDidLoad()
{
    showTop();
}

void NavigationStack::viewWillAppear()
{
    // The top screen may have dropped its view while away: show the one it builds afresh.
    showTop();
}

Screen *NavigationStack::shownChild() const
{
    return topScreen();
}

void NavigationStack::watch(Screen &screen)
{
    adoptChild(screen);
    // The screen on top refreshes the bar and the root passes its titles on to the stack; a lone
    // screen does both.
    connect(&screen, &Screen::navigationItemChanged, this, [this, &screen] {
        if (&screen == topScreen())
            updateBar();
        if (&screen == m_screens.front().get()) {
            setTitle(screen.title());
            setTabBarTitle(screen.tabBarTitle());
        }
    });
}

void NavigationStack::replaceTop(const std::function<void()> &change)
{
    // Taken before the change, since topScreen names another screen afterwards.
    Screen *leaving = topScreen();
    // Off screen, no appearance calls are made here, and showTop runs only if the view was built,
    // as it needs the page widget.
    if (!isOnScreen()) {
        change();
        if (isViewLoaded())
            showTop();
        return;
    }
    leaving->beginAppearance(false);
    change();
    Screen *arriving = topScreen();
    // The arriving screen is told before showTop asks for its view, and both transitions end only
    // once the new page is in place.
    arriving->beginAppearance(true);
    showTop();
    leaving->endAppearance();
    arriving->endAppearance();
}

void NavigationStack::showTop()
{
    QWidget *page = topScreen()->view();
    // A page stays in the widget after a push, so popping back to its screen finds it there
    // instead of adding it twice.
    if (m_pages->indexOf(page) < 0)
        m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    updateBar();
}

void NavigationStack::updateBar()
{
    // A screen's titles can change before the view is loaded, when there are no bar widgets yet.
    if (!m_pages)
        return;
    const bool canGoBack = m_screens.size() > 1;
    m_back->setVisible(canGoBack);
    if (canGoBack) {
        // With two screens this reads index 0: a title of "Home" gives "< Home", and an empty one
        // falls back to the word for Back.
        const QString previous = m_screens.at(m_screens.size() - 2)->title();
        m_back->setText(QStringLiteral("< %1").arg(previous.isEmpty() ? tr("Back") : previous));
    }
    QWidget *titleView = topScreen()->titleView();
    showInSlot(m_titleSlot, m_shownTitleView, titleView);
    showInSlot(m_leftSlot, m_shownLeftItem, topScreen()->leftBarItem());
    showInSlot(m_rightSlot, m_shownRightItem, topScreen()->rightBarItem());
    m_title->setVisible(!titleView);
    m_title->setText(topScreen()->title());
}

void NavigationStack::showInSlot(QHBoxLayout *slot, QPointer<QWidget> &shown, QWidget *item)
{
    // A view another bar has taken since is left where it is.
    if (shown && shown != item && slot->indexOf(shown) >= 0) {
        slot->removeWidget(shown);
        shown->hide();
    }
    // The guarded pointer clears itself if the item is deleted, so the next update does not touch
    // a dead view.
    shown = item;
    if (item) {
        if (slot->indexOf(item) < 0)
            slot->addWidget(item);
        item->show();
    }
}

} // namespace vq::platform
