#pragma once

#include "platform/Alert.h"
#include "platform/MicrophoneAccess.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace vq::platform {

// The microphone permission as a phone keeps it: the first request asks the owner with a
// consent alert and the answer is remembered in a file for every later request. A machine
// without an audio input has nothing to record: it answers NoInput without asking and without
// remembering, so that voice runs on silence and the owner is asked once an input exists.
// Main thread.
class MicrophonePermission : public QObject, private AlertDelegate
{
    Q_OBJECT
public:
    using Answer = std::function<void(MicrophoneAccess access)>;
    using InputCheck = std::function<bool()>;

    // The answer is kept in `answerFile`; `appName` names the app in the alert. By default the
    // machine's audio inputs are asked whether there is one.
    MicrophonePermission(QString answerFile, QString appName, InputCheck hasInput = {},
                         QObject *parent = nullptr);

    // The answer comes later on the main thread, never within the call.
    void requestRecordPermission(Answer answer);

private:
    void alertViewClickedButtonAtIndex(Alert &alert, int buttonIndex) override;
    void answerAll(MicrophoneAccess access);

    QString m_answerFile;
    QString m_appName;
    InputCheck m_hasInput;
    QPointer<Alert> m_alert;
    std::vector<Answer> m_waiting;
};

} // namespace vq::platform
