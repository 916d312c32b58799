/*
 * Drives a screen's life: loading the view on demand, paired appearance callbacks and modal
 * presentation. beginAppearance and endAppearance move m_appearance through its states, call the
 * will and did hooks and pass the change on to shownChild(). presentScreen and dismissScreen run
 * these pairs on the presented screen and on the one it covers, showing or hiding the sheet
 * between begin and end. The presenter owns the presented screen; the links back to parent and
 * presenter own nothing.
 */
#include "platform/Screen.h"

#include "platform/CoverOverlay.h"
#include "platform/MemoryWarnings.h"
#include "platform/NavigationStack.h"
#include "platform/TabBarController.h"

#include <QTimer>
#include <QVBoxLayout>

namespace vq::platform {

Screen::Screen(QObject *parent) : QObject(parent)
{
    connect(&MemoryWarnings::instance(), &MemoryWarnings::warning, this,
            [this] { didReceiveMemoryWarning(); });
}

Screen::~Screen()
{
    // Deleting the sheet also deletes the presented screen's view inside it. That screen is
    // destroyed later, with m_presented, and its QPointer is null by then, so nothing is deleted
    // twice.
    delete m_presentedSheet;
    delete m_view;
}

QWidget *Screen::view()
{
    if (!m_view) {
        // m_view is set before viewDidLoad runs, so a call to view() from there returns this view
        // instead of loading another.
        m_view = loadView();
        viewDidLoad();
    }
    return m_view;
}

bool Screen::isViewLoaded() const
{
    return !m_view.isNull();
}

void Screen::releaseView()
{
    // Views are released from their own appearance callbacks: let the event in flight finish.
    if (m_view)
        m_view->deleteLater();
    // Cleared at once although deletion is deferred, so the next view() builds a new view.
    m_view = nullptr;
}

QString Screen::title() const
{
    return m_title;
}

void Screen::setTitle(const QString &title)
{
    m_title = title;
    emit navigationItemChanged();
}

QString Screen::tabBarTitle() const
{
    return m_tabBarTitle.isEmpty() ? m_title : m_tabBarTitle;
}

void Screen::setTabBarTitle(const QString &title)
{
    m_tabBarTitle = title;
    emit navigationItemChanged();
}

QWidget *Screen::titleView() const
{
    return m_titleView;
}

void Screen::setTitleView(QWidget *view)
{
    m_titleView = view;
    emit navigationItemChanged();
}

QWidget *Screen::leftBarItem() const
{
    return m_leftBarItem;
}

void Screen::setLeftBarItem(QWidget *item)
{
    m_leftBarItem = item;
    emit navigationItemChanged();
}

QWidget *Screen::rightBarItem() const
{
    return m_rightBarItem;
}

void Screen::setRightBarItem(QWidget *item)
{
    m_rightBarItem = item;
    emit navigationItemChanged();
}

bool Screen::isOnScreen() const
{
    return m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing;
}

Screen *Screen::parentScreen() const
{
    return m_parentScreen;
}

NavigationStack *Screen::navigationStack() const
{
    // The search starts at the parent and returns the nearest stack, so a stack asking for its own
    // never finds itself.
    for (Screen *up = m_parentScreen; up; up = up->m_parentScreen) {
        if (auto *stack = qobject_cast<NavigationStack *>(up))
            return stack;
    }
    return nullptr;
}

TabBarController *Screen::tabBarController() const
{
    for (Screen *up = m_parentScreen; up; up = up->m_parentScreen) {
        if (auto *tabs = qobject_cast<TabBarController *>(up))
            return tabs;
    }
    return nullptr;
}

void Screen::presentScreen(std::unique_ptr<Screen> screen, bool, std::function<void()> completion)
{
    // One presented screen at a time: a second request is dropped, its screen destroyed and its
    // completion not run.
    if (m_presented)
        return;
    m_presented = std::move(screen);
    m_presented->m_presenting = this;
    // coveredScreen() reads the style of m_presented, so that must be set first.
    Screen *covered = coveredScreen();

    // The sheet covers the whole window and holds the presented screen's view; over the
    // current screen it lets that screen show through wherever the view draws nothing.
    auto *sheet = new CoverOverlay(view()->window());
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheet->setAutoFillBackground(covered != nullptr);
    m_presentedSheet = sheet;

    if (covered)
        covered->beginAppearance(false);
    // This loads the view, so viewDidLoad and viewWillAppear have run before the view joins the
    // sheet.
    m_presented->beginAppearance(true);
    sheetLayout->addWidget(m_presented->view());
    sheet->coverView(sheet->parentWidget());
    sheet->show();
    if (covered)
        covered->endAppearance();
    m_presented->endAppearance();

    // Runs from the event loop after this call returns, and not at all if this screen is destroyed
    // first.
    if (completion)
        QTimer::singleShot(0, this, std::move(completion));
}

void Screen::dismissScreen(bool animated, std::function<void()> completion)
{
    if (!m_presented) {
        if (m_presenting)
            m_presenting->dismissScreen(animated, std::move(completion));
        return;
    }
    // Unwinds from the top: if A presents B and B presents C, dismissing from A removes C before
    // B.
    if (m_presented->m_presented)
        m_presented->dismissScreen(false);

    Screen *covered = coveredScreen();
    m_presented->beginAppearance(false);
    if (covered)
        covered->beginAppearance(true);
    if (m_presentedSheet)
        m_presentedSheet->hide();
    m_presented->endAppearance();
    if (covered)
        covered->endAppearance();

    // Dismissal often starts in a callback of the presented screen: delete it afterwards.
    if (m_presentedSheet)
        m_presentedSheet->deleteLater();
    // release() empties m_presented at once, so another screen can be presented while the old one
    // awaits deletion.
    m_presented.release()->deleteLater();
    if (completion)
        QTimer::singleShot(0, this, std::move(completion));
}

Screen *Screen::presentedScreen() const
{
    return m_presented.get();
}

Screen *Screen::presentingScreen() const
{
    return m_presenting;
}

void Screen::beginAppearance(bool appearing)
{
    const Appearance target = appearing ? Appearance::Appearing : Appearance::Disappearing;
    // Repeated begins in the same direction are ignored. A reversal is let through: hiding a
    // screen still Appearing makes it Disappearing, and the end call then reports only the
    // disappearance.
    if ((appearing && isOnScreen()) || (!appearing && !isOnScreen()))
        return;
    m_appearance = target;
    if (appearing) {
        view();
        viewWillAppear();
    } else {
        viewWillDisappear();
    }
    if (Screen *child = shownChild())
        child->beginAppearance(appearing);
}

void Screen::endAppearance()
{
    // An end without a matching begin does nothing. The child finishes before this screen's own
    // did hook, the reverse of the order in beginAppearance.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        if (Screen *child = shownChild())
            child->endAppearance();
        viewDidAppear();
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        if (Screen *child = shownChild())
            child->endAppearance();
        viewDidDisappear();
    }
}

QWidget *Screen::loadView()
{
    return new QWidget;
}

void Screen::adoptChild(Screen &child)
{
    // Sets only the link that navigationStack() and tabBarController() climb; ownership is
    // unchanged.
    child.m_parentScreen = this;
}

Screen *Screen::coveredScreen()
{
    if (m_presented->m_presentationStyle == PresentationStyle::OverCurrent)
        return nullptr;
    // A screen presented over the window covers the topmost screen beneath it: the presented
    // screen this one sits in, or else the root of this screen's containers.
    Screen *screen = this;
    while (screen->m_parentScreen)
        screen = screen->m_parentScreen;
    return screen;
}

} // namespace vq::platform
