#include "platform/MainWindow.h"

#include "platform/AlertPresenter.h"

#include <QVBoxLayout>

namespace vq::platform {

MainWindow::MainWindow(std::unique_ptr<Screen> root, QWidget *parent)
    : QWidget(parent), m_root(std::move(root))
{
    resize(phoneSize);
    setMinimumSize(320, 568);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AlertPresenter::instance().setHostWindow(this);
}

MainWindow::~MainWindow()
{
    // The root screen deletes its view and everything under it before the window goes.
    m_root.reset();
}

Screen *MainWindow::rootScreen() const
{
    return m_root.get();
}

void MainWindow::bringForward()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    // Alerts are windows of their own over this one: they come along in the order they were
    // shown, or a modal one would stay behind the window it blocks.
    for (QWidget *child : findChildren<QWidget *>()) {
        if (child->isWindow() && child->isVisible())
            child->raise();
    }
    activateWindow();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_rootShown)
        return;
    m_rootShown = true;
    m_root->beginAppearance(true);
    layout()->addWidget(m_root->view());
    m_root->endAppearance();
}

} // namespace vq::platform
