#pragma once

#include "platform/RegistryScreen.h"

#include <QImage>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>

#include <memory>
#include <vector>

class QNetworkAccessManager;
class QTextDocument;

namespace vq::host {

class HomeHost;

// The home tab: the maker's intro text under its title, preceded by the account's direct
// address when it has one, then the help of every permission option and server command. Its
// bar carries the social button and the sign-in button, which shows the nickname with the
// account's avatar and a red badge counting received friend requests.
class HomeViewController : public platform::RegistryScreen
{
    Q_OBJECT
public:
    static constexpr int introSection = 0;
    static constexpr int optionsSection = 1;
    static constexpr int commandsSection = 2;

    HomeViewController(platform::ScreenEnvironment &environment, QPointer<HomeViewController> &registryEntry,
                       HomeHost &host, QObject *parent = nullptr);
    ~HomeViewController() override;

    void reload_homeString();
    void unhideView();
    void updateSignInButton();
    // The text of one option (section 1) or command (section 2) entry.
    std::unique_ptr<QTextDocument> getCombinedString(int section, int row) const;

    const QTextDocument *introString() const { return m_introString.get(); }
    QTableWidget *tableView() const { return m_tableView; }
    QToolButton *signInButton() const { return m_signInButton; }
    QToolButton *socialButton() const { return m_socialButton; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void stopObservers() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadData();
    void updateRowHeights();
    void addHeadingRow(const QString &text);
    void addTextRow(std::unique_ptr<QTextDocument> text);
    void buildAvatar();
    void showAvatar(const QImage &picture);
    void showBadge(int receivedRequests);
    void removeBadge();

    HomeHost &m_host;
    QPointer<QWidget> m_content;
    QPointer<QTableWidget> m_tableView;
    // Watched for resizes; compared without going through its table, which may be part way
    // through its destruction when the viewport's last events arrive.
    QPointer<QWidget> m_tableViewport;
    QPointer<QToolButton> m_signInButton;
    QPointer<QToolButton> m_socialButton;
    std::unique_ptr<QTextDocument> m_introString;
    // Per table row: its rich text, or null for a heading row.
    std::vector<std::unique_ptr<QTextDocument>> m_rowTexts;
    QNetworkAccessManager *m_network;
};

} // namespace vq::host
