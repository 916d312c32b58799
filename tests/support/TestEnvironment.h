#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vq::test {

// Points the app's documents and temporary folders at fresh folders for one test and restores
// the previous environment when it goes out of scope.
class ScopedAppFolders
{
public:
    ScopedAppFolders();
    ~ScopedAppFolders();
    ScopedAppFolders(const ScopedAppFolders &) = delete;
    ScopedAppFolders &operator=(const ScopedAppFolders &) = delete;

    QString documentsPath() const;
    QString tempPath() const;

private:
    QTemporaryDir m_root;
    QByteArray m_previousDocuments;
    QByteArray m_previousTemp;
};

} // namespace vq::test
