/*
 * Checks the bounded queue between a writing thread and the thread that takes pieces. A push into
 * a full queue blocks, joins the last piece or, after close(), is dropped, and its result says
 * which. Pushes that may block therefore run on a second thread while the test thread takes or
 * closes.
 */
#include "host/OutputQueue.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace vq::host;

namespace {

constexpr qsizetype capacity = 2;
constexpr qsizetype pieceLength = 8;

// take() gives no value on an empty queue rather than waiting, which ends the loop.
QStringList takeAll(OutputQueue &queue)
{
    QStringList pieces;
    while (const std::optional<QString> piece = queue.take())
        pieces << *piece;
    return pieces;
}

// A piece pushed into a full queue either joins the last waiting piece or waits for room; once
// the main thread takes the first piece, a waiting one goes in as a piece of its own.
TEST(OutputQueue, AFullQueueJoinsWhatShowsTheSameJoinedAndOtherwiseWaits)
{
    // With a piece length of 8, "bcd" takes in "efghi" (3 + 5) but not "efghij" (3 + 6). Colour
    // codes may be joined on at the end, but nothing joins a piece that already has one.
    const struct
    {
        const char *name;
        QStringList waiting; // fills the queue
        QString next;
        QStringList afterwards; // every piece once the next one is in
    } cases[]{
        {"below the bound", {"a"}, "b", {"a", "b"}},
        {"joined up to the piece length", {"a", "bcd"}, "efghi", {"a", "bcdefghi"}},
        {"one past the piece length", {"a", "bcd"}, "efghij", {"a", "bcd", "efghij"}},
        {"after colour codes", {"a", "\x1b[31mb"}, "c", {"a", "\x1b[31mb", "c"}},
        {"coloured after plain text", {"a", "b"}, "\x1b[31mc", {"a", "b\x1b[31mc"}},
        {"an internal command", {"a", "b"}, "+op", {"a", "b", "+op"}},
        {"a status line", {"a", "b"}, "\x1b]0;x|y", {"a", "b", "\x1b]0;x|y"}},
        {"after an internal command", {"a", "+op"}, "c", {"a", "+op", "c"}},
    };
    for (const auto &c : cases) {
        OutputQueue queue(capacity, pieceLength);
        for (const QString &piece : c.waiting)
            ASSERT_EQ(queue.push(piece), OutputQueue::Pushed::AsNewPiece) << c.name;
        // A join leaves the number of pieces unchanged.
        const bool joins = c.afterwards.size() == c.waiting.size();

        auto pushed = std::async(std::launch::async, [&] { return queue.push(c.next); });
        QStringList pieces;
        // Taking is right whether or not the writer is waiting yet: either way the next piece
        // finds room and goes in on its own.
        if (!joins)
            pieces << *queue.take(); // makes room for the waiting writer
        // get() returns once the push is finished, so takeAll cannot run too early and miss the
        // piece.
        EXPECT_EQ(pushed.get(), joins ? OutputQueue::Pushed::JoinedToLast
                                      : OutputQueue::Pushed::AsNewPiece)
            << c.name;
        pieces << takeAll(queue);
        EXPECT_EQ(pieces, c.afterwards) << c.name;
    }
}

TEST(OutputQueue, AWriterWaitsForRoomUntilAPieceIsTaken)
{
    OutputQueue queue(1, pieceLength);
    // A command is not joined to, so the second push has to wait.
    queue.push(QStringLiteral("+first"));
    std::atomic<bool> returned = false;
    std::thread writer([&] {
        queue.push(QStringLiteral("second"));
        returned = true;
    });
    // Gives a writer that wrongly does not block time to return; a slow thread start cannot fail
    // the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned);

    EXPECT_EQ(queue.take(), QStringLiteral("+first"));
    // The checks before this are EXPECTs, since returning early with an unjoined thread would end
    // the program.
    writer.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(takeAll(queue), QStringList{"second"});
}

TEST(OutputQueue, ClosingReleasesAWaitingWriterAndDropsLaterPieces)
{
    OutputQueue queue(1, pieceLength);
    queue.push(QStringLiteral("+first"));
    auto waiting = std::async(std::launch::async, [&] { return queue.push("second"); });

    // The result is the same whether the writer is already waiting or comes after the close.
    queue.close();
    EXPECT_EQ(waiting.get(), OutputQueue::Pushed::Dropped);
    EXPECT_EQ(queue.push(QStringLiteral("third")), OutputQueue::Pushed::Dropped);
}

} // namespace
