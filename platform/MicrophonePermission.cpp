#include "platform/MicrophonePermission.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSettings>
#include <QTimer>

namespace vq::platform {

namespace {

const QString answerKey = QStringLiteral("microphone");

std::optional<bool> rememberedAnswer(const QString &file)
{
    const QVariant answer = QSettings(file, QSettings::IniFormat).value(answerKey);
    return answer.isValid() ? std::optional<bool>(answer.toBool()) : std::nullopt;
}

} // namespace

MicrophonePermission::MicrophonePermission(QString answerFile, QString appName,
                                           InputCheck hasInput, QObject *parent)
    : QObject(parent), m_answerFile(std::move(answerFile)), m_appName(std::move(appName)),
      m_hasInput(hasInput ? std::move(hasInput)
                          : InputCheck([] { return !QMediaDevices::audioInputs().isEmpty(); }))
{
}

void MicrophonePermission::requestRecordPermission(Answer answer)
{
    m_waiting.push_back(std::move(answer));
    if (m_alert)
        return;
    if (!m_hasInput()) {
        QTimer::singleShot(0, this, [this] { answerAll(true); });
        return;
    }
    if (const auto remembered = rememberedAnswer(m_answerFile)) {
        QTimer::singleShot(0, this, [this, granted = *remembered] { answerAll(granted); });
        return;
    }
    m_alert = new Alert(QStringLiteral("\"%1\" Would Like to Access the Microphone").arg(m_appName),
                        QString(), this, QStringLiteral("Don't Allow"), {QStringLiteral("OK")});
    m_alert->present();
}

void MicrophonePermission::alertViewClickedButtonAtIndex(Alert &, int buttonIndex)
{
    const bool granted = buttonIndex == 1;
    {
        QSettings answers(m_answerFile, QSettings::IniFormat);
        answers.setValue(answerKey, granted);
    }
    answerAll(granted);
}

void MicrophonePermission::answerAll(bool granted)
{
    for (const Answer &answer : std::exchange(m_waiting, {}))
        answer(granted);
}

} // namespace vq::platform
