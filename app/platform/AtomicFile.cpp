#include "app/platform/AtomicFile.h"

#include <QSaveFile>

namespace Platform {

bool WriteFileAtomically(const QString& fileName, const QByteArray& data)
{
    if (fileName.isEmpty())
        return false;
    QSaveFile file(fileName);
    // Unbuffered, so that a short write shows in the result of write rather than being lost
    // in a flush whose failure commit does not report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace Platform
