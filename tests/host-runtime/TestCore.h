#pragma once

#include "host/ServerLauncher.h"

#include <QByteArray>
#include <QString>

namespace vq::test {

// A set of core files in a documents folder ("1.bin", "3.bin", "4.bin", "varnoquill.yml") and a
// run request whose digests and decryption fit them.
class TestCore
{
public:
    explicit TestCore(QString documentsPath);

    void setProgram(const QByteArray &php); // the main script "1.bin"
    void setStartCode(const QByteArray &php);
    void setLaunchValue(const QByteArray &text);
    void setSettingsFile(const QByteArray &yml);

    // Core file bytes encrypted with the request's password.
    static QByteArray seal(const QByteArray &plain);

    host::ServerRunRequest request() const;
    QString documentsPath() const { return m_documentsPath; }
    QString filePath(const QString &name) const;
    void writeFile(const QString &name, const QByteArray &content) const;

private:
    QString m_documentsPath;
};

} // namespace vq::test
