#pragma once

#include "online/FriendRecords.h"
#include "online/FriendsTable.h"
#include "platform/Alert.h"
#include "platform/RegistryScreen.h"
#include "store/ApiReply.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <optional>

class QTextDocument;
class QToolButton;

namespace vq::platform {
class AnswerWait;
}

namespace vq::online {

class FriendsHost;

// The modal friends screen: the account's friends and provider contacts, received and sent
// requests, and blocked users, on three tabs. Every change is one account request followed by
// a reload of the friends data; the screen never edits that data itself.
class ManageFriendsViewController : public platform::RegistryScreen, public platform::AlertDelegate
{
    Q_OBJECT
public:
    enum class Tab { None, Friends, Requests, Blocked };
    enum AlertTag {
        AddFriendTag = 1,
        BlockUserTag = 2,
        RemoveFriendTag = 3,
        RemoveRequestTag = 4,
        UnblockTag = 5,
        ReceivedRequestTag = 6,
        InviteContactTag = 7,
    };
    ManageFriendsViewController(platform::ScreenEnvironment &environment,
                                QPointer<ManageFriendsViewController> &registryEntry, FriendsHost &host,
                                QObject *parent = nullptr);
    ~ManageFriendsViewController() override;

    // How long a request or reload waits for the account client, which never answers some.
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    // Make a tab current; with `refresh`, reload the lists too.
    void friendsClick(bool refresh);
    void requestsClick(bool refresh);
    void blockedClick(bool refresh);
    void refreshTable();
    void deleteButtonClick(int tag);
    void addClick();
    void backClick();
    // A tap on a row; no row stays selected.
    void tableViewWillSelectRow(int section, int row);

    void alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex) override;
    bool alertViewShouldEnableFirstOtherButton(platform::Alert &alert) override;

    Tab currentTab() const { return m_tab; }
    FriendsTable *table() const { return m_table; }
    QLabel *requestsBadge() const { return m_requestsBadge; }
    QPushButton *friendsButton() const { return m_friendsButton; }
    QPushButton *requestsButton() const { return m_requestsButton; }
    QPushButton *blockedButton() const { return m_blockedButton; }
    QWidget *marker(Tab tab) const;
    const QTextDocument *introString() const { return m_introString.get(); }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    struct Lists
    {
        QList<FriendRecord> friends, received, sent, blocked, contacts;
    };

    void selectTab(Tab tab);
    void reloadData();
    void addListSection(const QString &title, const QList<FriendRecord> *list, FriendsTable::RowKind kind);
    void showBadge(int receivedRequests);
    // A reload that failed or timed out: the connection error, and the screen closes.
    void reloadFailed();
    void openDialog(int tag, const QString &title, const QString &message, const QString &cancel,
                    const QStringList &others, bool withField = false);
    void openAboutUser(int tag, const FriendRecord &user, const QString &title, const QString &message);

    // Sends one request with the overlay up; the handler runs once, with no error after a
    // transport failure (which shows the connection error) or a time-out.
    void send(const QString &name, QVariantMap parameters,
              std::function<void(const QString &data)> handler);
    void sendPlain(const QString &name, const FriendRecord &user);
    void sendWithStatus(const QString &name, QVariantMap parameters,
                        FriendRequestKind kind, const QString &typed, const FriendRecord &user);

    FriendsHost &m_host;
    Tab m_tab = Tab::None;
    std::optional<Lists> m_lists;
    std::optional<FriendRecord> m_userForAlert;
    std::unique_ptr<QTextDocument> m_introString;
    QPointer<FriendsTable> m_table;
    QPointer<QLabel> m_requestsBadge;
    QPointer<QPushButton> m_friendsButton, m_requestsButton, m_blockedButton;
    QPointer<QWidget> m_friendsBlue, m_requestsBlue, m_blockedBlue;
    std::chrono::milliseconds m_requestTimeout = store::unansweredRequestTimeout;
    // The latest reload; only it is answered.
    QPointer<platform::AnswerWait> m_reload;
};

} // namespace vq::online
