#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace vq::platform {

class NavigationStack;
class TabBarController;

// One screen of the app: a controller that loads its view on first use, hears when it comes on
// and leaves the screen and when memory runs low, can give up its view (the next use loads it
// afresh), and presents other screens modally over the whole window.
class Screen : public QObject
{
    Q_OBJECT
public:
    explicit Screen(QObject *parent = nullptr);
    ~Screen() override;

    // The view, loaded (loadView, then viewDidLoad) on first use.
    QWidget *view();
    bool isViewLoaded() const;
    // Drops the view; nothing of it stays.
    void releaseView();

    QString title() const;
    void setTitle(const QString &title);
    // The label of this screen's tab when it roots one; the title unless set apart.
    QString tabBarTitle() const;
    void setTabBarTitle(const QString &title);
    // A view shown in the navigation bar in place of the title while this screen is on top.
    QWidget *titleView() const;
    void setTitleView(QWidget *view);
    // Views at the left and right ends of the navigation bar while this screen is on top.
    QWidget *leftBarItem() const;
    void setLeftBarItem(QWidget *item);
    QWidget *rightBarItem() const;
    void setRightBarItem(QWidget *item);

    bool isOnScreen() const;

    // The container showing this screen, if any.
    Screen *parentScreen() const;
    NavigationStack *navigationStack() const;
    TabBarController *tabBarController() const;

    // How this screen covers the one that presents it. Full screen: the screens beneath leave
    // the screen while it is shown and come back when it goes. Over current: it is drawn over
    // them, they stay on screen behind it and hear nothing of its coming and going.
    enum class PresentationStyle { FullScreen, OverCurrent };
    PresentationStyle presentationStyle() const { return m_presentationStyle; }
    void setPresentationStyle(PresentationStyle style) { m_presentationStyle = style; }

    // Shows `screen` over the whole window; `completion` runs once it is on screen.
    void presentScreen(std::unique_ptr<Screen> screen, bool animated,
                       std::function<void()> completion = {});
    // Dismisses the screen this one presented, or, without one, this screen when presented.
    void dismissScreen(bool animated, std::function<void()> completion = {});
    Screen *presentedScreen() const;
    Screen *presentingScreen() const;

    // Called by whoever shows or hides the screen: begin before the change, end after it.
    void beginAppearance(bool appearing);
    void endAppearance();

signals:
    // The title, the title view or a bar item changed.
    void navigationItemChanged();

protected:
    virtual QWidget *loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}
    virtual void didReceiveMemoryWarning() {}
    // A container answers the child it shows: that child appears and disappears with it.
    virtual Screen *shownChild() const { return nullptr; }

    void adoptChild(Screen &child);

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    // The screen that goes off screen while the screen this one presents is shown; none when
    // that screen is presented over the current one.
    Screen *coveredScreen();

    QPointer<QWidget> m_view;
    QString m_title;
    QString m_tabBarTitle;
    QPointer<QWidget> m_titleView;
    QPointer<QWidget> m_leftBarItem;
    QPointer<QWidget> m_rightBarItem;
    Appearance m_appearance = Appearance::Disappeared;
    PresentationStyle m_presentationStyle = PresentationStyle::FullScreen;
    Screen *m_parentScreen = nullptr;
    std::unique_ptr<Screen> m_presented;
    QPointer<QWidget> m_presentedSheet;
    QPointer<Screen> m_presenting;
};

} // namespace vq::platform
