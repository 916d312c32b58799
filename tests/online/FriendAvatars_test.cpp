/*
 * Checks which picture addresses a friend row may fetch and what its avatar shows afterwards. The
 * address rule is tested alone as a table of cases; the other tests put one friend in a fresh
 * table and compare the label's pixels with friendAvatar's result for the expected image. A small
 * HTTP server in the same thread supplies the pictures, so it answers only while a test waits in
 * the event loop.
 */
#include "online/FriendsTable.h"

#include <QBuffer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vq::online;

namespace {

TEST(FriendAvatars, OnlyWebAddressesAreFetched)
{
    struct Case { const char *address; bool fetched; };
    const Case cases[] = {
        {"http://pictures.example/a.png", true},
        {"https://pictures.example/a.png", true},
        {"HTTPS://pictures.example/a.png", true},
        {"img/blankgplus.png", false},
        {"file:///dev/zero", false},
        {"file:///tmp/a.png", false},
        {"ftp://pictures.example/a.png", false},
        {"data:image/png;base64,iVBORw0KGgo=", false},
        {"qrc:/images/a.png", false},
        {"http:///a.png", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isFetchableAvatarAddress(QUrl(QString::fromLatin1(c.address))), c.fetched) << c.address;
}

// A friend row of a fresh table, whose picture lives at `address`; returns the row's avatar.
QLabel *addFriendWithPicture(FriendsTable &table, const QString &address)
{
    table.addHeader(QStringLiteral("Vesk Friends"));
    table.addFriendRow(FriendRecord{{"playerId", "p"}, {"displayName", "P"}, {"imageUrl", address}},
                       FriendsTable::RowKind::Plain);
    // Finds by object name, which is unambiguous only while the table holds a single friend row.
    return table.widget()->findChild<QLabel *>(QStringLiteral("avatar"));
}

QImage placeholder()
{
    return friendAvatar(QImage());
}

// Opening a pipe for reading normally blocks until someone writes, and nobody does here, so a
// table that opened the address would hang the test.
TEST(FriendAvatars, AFileAddressNamingAPipeLeavesThePlaceholderWithoutWaiting)
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("avatar"));
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // Declared before the table so that the table, also on the stack, is destroyed first.
    QWidget parent;
    FriendsTable table(&parent);
    QLabel *avatar = addFriendWithPicture(table, QUrl::fromLocalFile(pipe).toString());
    QTest::qWait(50);
    EXPECT_EQ(avatar->pixmap().toImage(), placeholder());
}

// Serves one picture over plain HTTP, padded to the given size.
class PictureServer : public QTcpServer
{
public:
    PictureServer(QByteArray picture, qint64 size) : m_body(std::move(picture))
    {
        // Zeros after the end of a PNG leave the picture readable, so size alone can be the reason
        // to refuse it. A size equal to the picture's adds nothing.
        m_body.append(QByteArray(std::max<qint64>(0, size - m_body.size()), '\0'));
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                              + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n");
                socket->write(m_body);
                // Closes only after the pending bytes are written, so the body is not cut short.
                socket->disconnectFromHost();
            });
        });
        listen(QHostAddress::LocalHost);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/a.png").arg(serverPort()); }

private:
    QByteArray m_body;
};

TEST(FriendAvatars, APictureLargerThanTheCapIsNotTaken)
{
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    struct Case { qint64 size; bool shown; };
    // The cases only bracket the cap: the bare picture passes, 4 << 20 = 4,194,304 bytes does not.
    for (const Case c : {Case{png.size(), true}, Case{4 << 20, false}}) {
        PictureServer server(png, c.size);
        ASSERT_TRUE(server.isListening());
        QWidget parent;
        FriendsTable table(&parent);
        // The manager reports a reply done in the same emission that hands it to the row.
        QSignalSpy replies(table.findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
        QLabel *avatar = addFriendWithPicture(table, server.address());
        // A refused download finishes too, so both cases can wait for the same signal before the
        // pixels are compared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return replies.count() == 1; }, 10'000)) << c.size;
        EXPECT_EQ(avatar->pixmap().toImage(), c.shown ? friendAvatar(red) : placeholder()) << c.size;
    }
}

} // namespace
