#pragma once

#include <QString>

class QLabel;

namespace vq::platform {
class TableView;
}

namespace vq::config {

// A list screen's table: `intro`, wrapped within the list's margins, over a green section
// header titled `sectionTitle`; the rows go below.
platform::TableView *introducedListTable(QLabel *intro, const QString &sectionTitle);

} // namespace vq::config
