#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace vq::store {

// Why a request did not yield a JSON reply.
struct ApiError
{
    enum class Kind { Transport, Parse };
    Kind kind = Kind::Transport;
    QString message;
    // The failure's own number: the network error (QNetworkReply::NetworkError) of a transport
    // failure, the JSON reader's (QJsonParseError::ParseError) of a reply it cannot read.
    int code = 0;

    friend bool operator==(const ApiError &, const ApiError &) = default;
};

// What one reply of the account API means for the client, read in the API's fixed order.
struct ApiReply
{
    enum class Outcome {
        Deliver,   // hand data, raw and error to the caller's completion
        SignedOut, // the account signed in elsewhere: the app ends, the caller hears nothing
        Drop,      // "NOK" or an unknown status: the caller hears nothing
    };

    Outcome outcome = Outcome::Drop;
    QString data;
    QByteArray raw;
    std::optional<ApiError> error;
    std::optional<QString> session;   // a new session id, whatever the status
    QString location;                 // with SignedOut: where the other sign-in happened

    static ApiReply interpret(const QByteArray &contentType, const QByteArray &body,
                              const std::optional<ApiError> &transportError);
};

// A dropped reply reaches no completion: a caller waiting for one gives up after this long.
inline constexpr std::chrono::milliseconds unansweredRequestTimeout{20'000};

} // namespace vq::store
