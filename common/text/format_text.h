// The one printf-like formatter of the program's "%s"/"%d" texts.
//
// Specifiers: "%%", and %s %d %u %x %f %g %e %n, each with an optional
// argument index ("%0:s"), "-" for left alignment, a width and a precision
// (".2"). %d, %u and %x need an integer argument, %s a text, the others a
// number; %f and %n use the decimal and thousand separators of
// CurrentLocaleFormats(). A missing argument or one of the wrong kind throws
// ConversionError naming the specifier; unused arguments are ignored.
#pragma once

#include <QString>
#include <QVariantList>

QString FormatText(const QString &format, const QVariantList &args);
