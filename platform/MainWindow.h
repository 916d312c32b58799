#pragma once

#include "platform/Screen.h"

#include <QWidget>

#include <memory>

namespace vq::platform {

// The app's window, of phone proportions, showing its root screen. The root screen comes on
// screen with the window's first showing; alerts show over this window.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize phoneSize{390, 844};

    explicit MainWindow(std::unique_ptr<Screen> root, QWidget *parent = nullptr);
    ~MainWindow() override;

    Screen *rootScreen() const;
    // Shows the window in front of the others, restored when minimised, with the alerts open
    // over it still on top, where the window system lets an app do so.
    void bringForward();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Screen> m_root;
    bool m_rootShown = false;
};

} // namespace vq::platform
