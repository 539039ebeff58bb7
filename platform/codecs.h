// Single-byte code pages the program reads and writes: Windows-1252 (the
// "ANSI" code page of layout files, log files and order-file headers) and
// cp850 (the "OEM" code page). Qt 6.4 has neither.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Windows-1252. Every byte decodes; the five unassigned bytes (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) decode to the same code points and encode back. A
// character without a place encodes as '?'.
QString DecodeCp1252(const QByteArray &bytes);
QByteArray EncodeCp1252(const QString &text);

// cp850 (OEM). Same rules: every byte decodes, unmapped characters give '?'.
QString DecodeCp850(const QByteArray &bytes);
QByteArray EncodeCp850(const QString &text);

// Decodes a file's bytes: UTF-8 or UTF-16 (LE/BE) when they begin with that
// byte-order mark (the mark itself is dropped), Windows-1252 otherwise.
QString DecodeAnsiOrBom(const QByteArray &bytes);

}  // namespace platform
