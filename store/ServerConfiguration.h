#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

namespace vq::store {

// One server configuration as stored: keys beginning with "_" belong to the app, every other
// key is a server property. Values keep their JSON type, so the number 1 and the text "1" stay
// apart. The store and the screens that list or start configurations share one record per
// configuration, so a change made through any holder is seen by all of them.
class ServerConfiguration
{
public:
    ServerConfiguration() = default;
    explicit ServerConfiguration(QJsonObject values) : m_values(std::move(values)) {}

    const QJsonObject &values() const { return m_values; }
    void setValues(QJsonObject values) { m_values = std::move(values); }

    QJsonValue value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QJsonValue &value) { m_values.insert(key, value); }
    void remove(const QString &key) { m_values.remove(key); }
    bool contains(const QString &key) const { return m_values.contains(key); }

private:
    QJsonObject m_values;
};

using ServerConfigurationPtr = std::shared_ptr<ServerConfiguration>;

} // namespace vq::store
