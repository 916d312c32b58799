#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace vq::test {

// Escape as the keyboard sends it to the window.
inline void pressEscape(QWidget &window)
{
    QTest::keyClick(&window, Qt::Key_Escape);
}

// The window manager's close button: answers whether the window agreed to close.
inline bool pressCloseButton(QWidget &window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window.windowHandle(), &close);
    return close.isAccepted();
}

} // namespace vq::test
