#pragma once

#include "platform/Screen.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace vq::platform {

// Makes screens by identifier: the one place that knows which class stands behind a name.
class ScreenFactory
{
public:
    using Maker = std::function<std::unique_ptr<Screen>()>;

    void add(const QString &identifier, Maker maker);
    bool contains(const QString &identifier) const;
    // A new screen, or nullptr for an unknown identifier.
    std::unique_ptr<Screen> create(const QString &identifier) const;

private:
    QHash<QString, Maker> m_makers;
};

} // namespace vq::platform
