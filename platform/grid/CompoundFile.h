#pragma once

#include <QByteArray>

namespace grid {

// A compound file (version 3, 512-byte sectors) holding one stream under the root: what the
// legacy spreadsheet format needs ("Workbook"). Streams shorter than 4096 bytes are padded, so
// that no mini stream is needed.
QByteArray compoundFile(const QString &streamName, QByteArray stream);

} // namespace grid
