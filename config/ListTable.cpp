/*
 * Builds a table with two header views, the caller's intro label first and a coloured section
 * title of fixed height below it. The table is created without a parent, so the caller has to
 * place it.
 */
#include "config/ListTable.h"

#include "platform/AccentColor.h"
#include "platform/TableView.h"

#include <QLabel>

namespace vq::config {

platform::TableView *introducedListTable(QLabel *intro, const QString &sectionTitle)
{
    auto *table = new platform::TableView;
    intro->setWordWrap(true);
    intro->setContentsMargins(15, 20, 15, 20);
    table->addHeaderView(intro);
    auto *header = new QLabel(sectionTitle);
    header->setFixedHeight(30);
    header->setContentsMargins(15, 0, 15, 0);
    header->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 15pt;").arg(platform::accentStyleColor()));
    table->addHeaderView(header);
    return table;
}

} // namespace vq::config
