#pragma once

#include "host/ConsoleLogView.h"
#include "host/ServerOutputRouter.h"
#include "platform/RegistryScreen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace vq::host {

class ConsoleHost;

// The console tab: the shared console log above a field whose commands go to the program on
// the command port. Each refresh cuts the log to its last lines.
class ConsoleViewController : public platform::RegistryScreen, public ConsoleScreenUpdates
{
    Q_OBJECT

public:
    // Refreshes under heavy output come at most this often.
    static constexpr int refreshIntervalMilliseconds = 30;

    ConsoleViewController(platform::ScreenEnvironment &environment,
                          QPointer<ConsoleViewController> &registryEntry, ConsoleHost &host,
                          QObject *parent = nullptr);

    // Trims, shows and scrolls the log, coalescing the calls of a busy server into one refresh.
    void updateConsole() override;
    void updateHeader(const QString &header) override;

    // Return in the command field: sends and echoes the command; the keyboard stays up.
    bool textFieldShouldReturn();
    void dismissKeyboard();

    ConsoleLogView *consoleTextView() const { return m_consoleTextView; }
    QLineEdit *commandTextField() const { return m_commandTextField; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void stopObservers() override;
    void didReceiveMemoryWarning() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshConsole();

    ConsoleHost &m_host;
    QTimer m_refreshTimer;
    QPointer<ConsoleLogView> m_consoleTextView;
    // Watched for taps; compared without going through its view, which may be part way
    // through its destruction when the viewport's last events arrive.
    QPointer<QWidget> m_consoleViewport;
    QPointer<QLineEdit> m_commandTextField;
    QPointer<QLabel> m_headerLabel;
};

} // namespace vq::host
