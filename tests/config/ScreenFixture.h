#pragma once

#include "config/SettingsViewController.h"
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"
#include "tests/config/FakeSettingsHost.h"
#include "tests/support/FakeScreenEnvironment.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vq::test {

// The configuration list over a fake controller, with the editor's mirror in a folder of its
// own. Alerts are read and pressed through the presenter.
class ScreenFixture : public ::testing::Test
{
protected:
    ScreenFixture() { list.view()->resize(390, 800); }

    ~ScreenFixture() override
    {
        for (platform::Alert *alert : platform::AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        settle();
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static platform::Alert *alert(const QString &title)
    {
        return platform::AlertPresenter::instance().findAlert(title);
    }

    // Types into the top alert's field and presses its button.
    static void answer(const QString &title, const QString &typed, int button)
    {
        platform::Alert *shown = alert(title);
        ASSERT_TRUE(shown) << qPrintable(title);
        if (!typed.isNull()) {
            shown->textField()->clear();
            shown->typeText(typed);
        }
        shown->clickButton(button);
    }

    void openMenuAction(const QString &name, int button)
    {
        list.editHostingCellClick(int(host.listedNames().indexOf(name)));
        answer(name, QString(), button);
    }

    // The app's settings go to a folder of their own before the screens open them.
    struct IsolatedUserSettings
    {
        IsolatedUserSettings() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path()); }
        QTemporaryDir folder;
    } m_userSettings;
    FakeSettingsHost host;
    FakeScreenEnvironment screens;
    QPointer<config::SettingsViewController> refToSettings;
    config::SettingsViewController list{screens, refToSettings, host};
};

} // namespace vq::test
