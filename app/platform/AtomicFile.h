#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Writes the whole file through a temporary file in the same folder and renames it over the
// target only once every byte is written, so a failed save leaves the earlier file as it was.
// False when the file cannot be written (missing folder, no space, no permission) or is no
// regular file (a pipe, a device, a folder), which is left as it was.
bool WriteFileAtomically(const QString& fileName, const QByteArray& data);

}  // namespace Platform
