#include "host/OutputQueue.h"

namespace vq::host {

namespace {

// Without an escape character a text opens no formatting and ends inside no escape sequence.
bool holdsNoEscape(const QString &text)
{
    return !text.contains(u'\x1b');
}

} // namespace

OutputQueue::OutputQueue(qsizetype capacity, qsizetype pieceLength)
    : m_capacity(std::size_t(qMax<qsizetype>(capacity, 1))), m_pieceLength(pieceLength)
{
}

OutputQueue::Pushed OutputQueue::push(const QString &piece)
{
    const bool noEscape = holdsNoEscape(piece);
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] {
        return m_closed || m_pieces.size() < m_capacity || joinsLast(piece);
    });
    if (m_closed)
        return Pushed::Dropped;
    if (m_pieces.size() < m_capacity) {
        m_pieces.push_back({piece, noEscape && !beginsLikeControlLine(piece)});
        return Pushed::AsNewPiece;
    }
    Piece &last = m_pieces.back();
    last.text += piece;
    last.joinable = noEscape;
    return Pushed::JoinedToLast;
}

bool OutputQueue::joinsLast(const QString &piece) const
{
    // A piece that begins like a control line is routed by its beginning: never joined.
    const Piece &last = m_pieces.back();
    return last.joinable && !beginsLikeControlLine(piece)
        && last.text.size() + piece.size() <= m_pieceLength;
}

std::optional<QString> OutputQueue::take()
{
    std::optional<QString> piece;
    {
        const std::lock_guard lock(m_mutex);
        if (m_pieces.empty())
            return std::nullopt;
        piece = std::move(m_pieces.front().text);
        m_pieces.pop_front();
    }
    m_room.notify_one();
    return piece;
}

void OutputQueue::close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_room.notify_all();
}

} // namespace vq::host
