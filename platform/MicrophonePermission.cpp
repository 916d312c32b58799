/*
 * Answers microphone permission requests from the lack of an input, a remembered answer or a
 * consent alert, tried in that order. Requests wait in one shared list and answerAll gives them
 * all the same answer, so one alert serves those made while it is open.
 */
#include "platform/MicrophonePermission.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSettings>
#include <QTimer>

namespace vq::platform {

namespace {

const QString answerKey = QStringLiteral("microphone");

MicrophoneAccess accessOf(bool granted)
{
    return granted ? MicrophoneAccess::Granted : MicrophoneAccess::Refused;
}

std::optional<MicrophoneAccess> rememberedAnswer(const QString &file)
{
    const QVariant answer = QSettings(file, QSettings::IniFormat).value(answerKey);
    return answer.isValid() ? std::optional(accessOf(answer.toBool())) : std::nullopt;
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
        // Going through the event loop keeps the answer from arriving inside the request call.
        QTimer::singleShot(0, this, [this] { answerAll(MicrophoneAccess::NoInput); });
        return;
    }
    if (const auto remembered = rememberedAnswer(m_answerFile)) {
        QTimer::singleShot(0, this, [this, access = *remembered] { answerAll(access); });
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
        // QSettings writes its file when destroyed, so the inner scope saves the answer before the
        // callbacks run.
        QSettings answers(m_answerFile, QSettings::IniFormat);
        answers.setValue(answerKey, granted);
    }
    answerAll(accessOf(granted));
}

void MicrophonePermission::answerAll(MicrophoneAccess access)
{
    // The list is emptied first, so a request made inside a callback joins a fresh one. If two
    // requests each queued a timer, the first answers both.
    for (const Answer &answer : std::exchange(m_waiting, {}))
        answer(access);
}

} // namespace vq::platform
