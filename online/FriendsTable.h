#pragma once

#include "online/FriendRecords.h"

#include <QObject>
#include <QPointer>
#include <QTableWidget>
#include <QUrl>

#include <memory>
#include <vector>

class QLabel;
class QNetworkAccessManager;
class QTextDocument;
class QToolButton;

namespace vq::online {

// A friend's picture as the lists show it: fitted into 40 points and rounded into a disc.
QImage friendAvatar(const QImage &picture);
// Whether a friend's picture address may be fetched: http and https addresses with a host.
bool isFetchableAvatarAddress(const QUrl &address);

// The table of the friends screens: an intro row, green section headers, friend rows of
// 55 points (display name, nickname below, avatar fetched without blocking) and "None" rows.
// Rows are addressed as (section, row) as the screens count them; section 0 is the intro.
class FriendsTable : public QObject
{
    Q_OBJECT
public:
    enum class RowKind {
        Plain,      // "G": no accessory
        Disclosure, // "C": a disclosure indicator
        Removable,  // "D": a red delete button
    };
    struct IndexPath
    {
        int section = -1;
        int row = -1;
    };

    explicit FriendsTable(QWidget *parent);
    ~FriendsTable() override;

    QTableWidget *widget() const { return m_table; }

    void clear();
    void addIntroRow(const QTextDocument &text);
    void addHeader(const QString &title);
    // A removable row returns its delete button.
    QToolButton *addFriendRow(const FriendRecord &record, RowKind kind);
    void addNoneRow();
    // Shows a friend row as selected (green at alpha 0.3) or not.
    void setRowSelected(const IndexPath &path, bool selected);
    bool isRowSelected(const IndexPath &path) const;

    int tableRowOf(const IndexPath &path) const;
    IndexPath pathOf(int tableRow) const;
    int rowCount() const { return int(m_rows.size()); }
    QWidget *rowWidget(const IndexPath &path) const;

signals:
    void rowTapped(int section, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        IndexPath path;
        std::unique_ptr<QTextDocument> text; // the intro row's
        bool header = false;
    };

    void appendRow(Row row, QWidget *cell, int height);
    void fetchAvatar(const QString &url, QLabel *target);
    void updateIntroHeights();

    QPointer<QTableWidget> m_table;
    // Watched for resizes; compared without going through its table, which may be part way
    // through its destruction when the viewport's last events arrive.
    QPointer<QWidget> m_tableViewport;
    QNetworkAccessManager *m_network;
    std::vector<Row> m_rows;
    int m_section = 0;
    int m_rowInSection = 0;
};

} // namespace vq::online
