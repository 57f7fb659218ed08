#include "app/platform/AtomicFile.h"

#include <span>

#include <QFile>

#include "utilities/URegularFile.h"

namespace Platform {

bool WriteFileAtomically(const QString& fileName, const QByteArray& data)
{
    if (fileName.isEmpty())
        return false;
    // The libraries' writer, so that a chart's files are kept like glyph and classifier files:
    // a pipe or a device in the file's place is refused rather than replaced.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    return Utilities::WriteRegularFile(QFile::encodeName(fileName).toStdString(),
                                       std::span(bytes, static_cast<std::size_t>(data.size())));
}

}  // namespace Platform
