#pragma once

#include "online/FriendRecords.h"
#include "online/FriendsTable.h"
#include "platform/RegistryScreen.h"

#include <QList>
#include <QPointer>

#include <memory>

class QTextDocument;

namespace vq::online {

class HostedFriendsHost;

// The modal picker of the friends that belong to the configuration being edited when it is
// hosted online: allowed on a private server, invited to a public one. A friend is picked
// exactly when the configuration's "_hostedFriends" holds it; each tap changes that at once.
class addFriendsViewController : public platform::RegistryScreen
{
    Q_OBJECT
public:
    addFriendsViewController(platform::ScreenEnvironment &environment,
                             QPointer<addFriendsViewController> &registryEntry, HostedFriendsHost &host,
                             QObject *parent = nullptr);
    ~addFriendsViewController() override;

    // A tap on a row: the explanation row selects nothing, a friend row toggles its friend.
    void tableViewDidTapRow(int section, int row);
    void doneClick();

    const QList<FriendRecord> &friendsArray() const { return m_friendsArray; }
    const QTextDocument *introString() const { return m_introString.get(); }
    FriendsTable *table() const { return m_table; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    QJsonObject hostedFriends() const;
    void setHostedFriends(const QJsonObject &hosted);

    HostedFriendsHost &m_host;
    QList<FriendRecord> m_friendsArray;
    std::unique_ptr<QTextDocument> m_introString;
    QPointer<FriendsTable> m_table;
};

} // namespace vq::online
