#pragma once

#include "platform/Screen.h"

#include <QList>

#include <memory>
#include <vector>

class QLabel;
class QHBoxLayout;
class QStackedWidget;
class QToolButton;

namespace vq::platform {

// A stack of screens under a navigation bar: the bar shows the top screen's title (or title
// view) and a back button once a screen was pushed. Owns its screens.
class NavigationStack : public Screen
{
    Q_OBJECT
public:
    explicit NavigationStack(std::unique_ptr<Screen> root, QObject *parent = nullptr);

    void pushScreen(std::unique_ptr<Screen> screen, bool animated);
    void popScreen(bool animated);
    Screen *topScreen() const;
    QList<Screen *> screens() const;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    Screen *shownChild() const override;

private:
    void watch(Screen &screen);
    void replaceTop(const std::function<void()> &change);
    void showTop();
    void updateBar();
    // Shows `item` in `slot` in place of the view shown there before.
    void showInSlot(QHBoxLayout *slot, QPointer<QWidget> &shown, QWidget *item);

    std::vector<std::unique_ptr<Screen>> m_screens;
    QStackedWidget *m_pages = nullptr;
    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_titleSlot = nullptr;
    QPointer<QWidget> m_shownTitleView;
    QHBoxLayout *m_leftSlot = nullptr;
    QPointer<QWidget> m_shownLeftItem;
    QHBoxLayout *m_rightSlot = nullptr;
    QPointer<QWidget> m_shownRightItem;
};

} // namespace vq::platform
