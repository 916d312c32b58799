#pragma once

#include "platform/Screen.h"

#include <QList>

#include <memory>
#include <vector>

class QStackedWidget;
class QTabBar;

namespace vq::platform {

// Screens side by side under a tab bar at the bottom, one shown at a time; each is usually a
// navigation stack. Owns its screens.
class TabBarController : public Screen
{
    Q_OBJECT
public:
    using Screen::Screen;

    void setScreens(std::vector<std::unique_ptr<Screen>> screens);
    QList<Screen *> screens() const;
    int selectedIndex() const;
    void setSelectedIndex(int index);
    Screen *selectedScreen() const;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    Screen *shownChild() const override;

private:
    void showSelected();
    void updateTabTitles();

    std::vector<std::unique_ptr<Screen>> m_screens;
    int m_selected = -1;
    QStackedWidget *m_pages = nullptr;
    QTabBar *m_tabBar = nullptr;
};

} // namespace vq::platform
