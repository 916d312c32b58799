#pragma once

#include "host/OutputPieces.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace vq::host {

// How many output pieces may wait for the main thread: at most 4 MiB of text.
inline constexpr qsizetype outputQueueCapacity = 256;

// The program's output pieces on their way from the runtime thread to the main thread. At most
// `capacity` pieces wait. When that many do, a new piece is joined to the last waiting one if
// the joined text fits in one piece and shows as the two would one after the other; otherwise
// the writer waits until the main thread has taken a piece. A flooding program is slowed to the
// pace of the interface, never the other way round, and no output is lost.
class OutputQueue
{
public:
    explicit OutputQueue(qsizetype capacity = outputQueueCapacity,
                         qsizetype pieceLength = outputPieceLength);

    enum class Pushed {
        AsNewPiece,   // one more take() will find it
        JoinedToLast, // the take() of the last waiting piece will find it
        Dropped,      // the queue was closed
    };
    // Runtime thread; may wait for room.
    Pushed push(const QString &piece);
    // Main thread: the first waiting piece, making room for a waiting writer.
    std::optional<QString> take();
    // Nobody takes any more: a waiting writer returns, and later pieces are dropped.
    void close();

private:
    struct Piece
    {
        QString text;
        // Console text that leaves no escape code open: what follows it shows as on its own.
        bool joinable = false;
    };

    bool joinsLast(const QString &piece) const;

    const std::size_t m_capacity;
    const qsizetype m_pieceLength;
    std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<Piece> m_pieces;
    bool m_closed = false;
};

} // namespace vq::host
