// Layouts of the older generation (".lay"): the binary component stream of a
// form ("TPF0", then the root component and its children). Each component is
// its class name and object name (a length byte plus characters each), its
// properties (name as length byte plus characters, a value-type byte, the
// value) and a 0 byte. The converter turns each known component into one
// layout line, in memory; nothing is written back.
//
// The stream is scanned byte by byte into component texts (one character per
// byte, kept here as bytes). Every read is checked against what remains of
// the data or of the component text: a read that would pass the end stops
// the scan, and what was collected so far is converted as at the end of the
// data. Short strings (captions, names, hints) are Windows-1252.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// What a caller changes about the conversion.
struct LegacyConvertOptions {
  // Fields added to the header line after "tbl", each followed by a TAB.
  QStringList ExtraHeaderFields;
  // The millimetre text of a quarter-millimetre number text; throws
  // ConversionError for a missing or bad number. Default: QuarterMmText.
  std::function<QString(const QString &quarterMm)> Millimetres;
  // The dat value of a picture from its Hint; an empty result drops the
  // picture. Default: ExistingPicturePath.
  std::function<QString(const QString &hint)> ResolvePicture;
  // When set, a picture ResolvePicture leaves empty is dropped without an
  // error entry (the caller has already asked the user).
  bool DropUnresolvedPictures = false;
  // When set, receives one text per component left out, and why.
  QStringList *Errors = nullptr;
};

class LegacyLayoutConverter {
 public:
  explicit LegacyLayoutConverter(LegacyConvertOptions options = {});

  // Appends the lines of a whole stream.
  void convertData(const QByteArray &data, QStringList &lines) const;
  // Appends the lines of a file; false (nothing added) when it cannot be read.
  bool convertFile(const QString &fileName, QStringList &lines) const;
  // Appends the line of one component text, when it has one.
  void convertComponent(const QByteArray &componentText, QStringList &lines) const;

 private:
  // The line of one component; empty for an unknown class. Throws
  // ConversionError when a needed value is missing or no number.
  QString componentLine(const QByteArray &componentText) const;
  QString mm(const QByteArray &text, const char *property) const;
  void noteError(const QString &text) const;

  LegacyConvertOptions options_;
};

// The engine's conversion: QuarterMmText, pictures whose Hint file exists,
// errors ignored. Appends to lines; a missing file adds nothing.
void ConvertLayFile(const QString &fileName, QStringList &lines);

// The engine's conversion of one component text.
void ConvertLegacyComponent(const QByteArray &componentText, QStringList &lines);

// The value text of the first occurrence of the property in a component
// text: unsigned numbers for types 2, 3 and 4, the raw items of a set (type
// 11) up to and including its 0 byte, else a Windows-1252 short string.
// Empty when absent or cut off by the end of the text.
QString GetLegacyProperty(const QString &name, const QByteArray &componentText);

// The layout object kind of a legacy class name (compared ignoring case):
// 121 the stream signature "TPF0", 101, 102, 106, 113, 104; else -1.
int LegacyClassKind(const QString &className);

// The colour number text of a legacy colour name; a text not beginning with
// "cl" stays as it is, an unknown "cl" name gives "0".
QString LegacyColorNumber(const QString &text);

// The millimetre text of a quarter-millimetre count: v / 4 with two decimals
// and the decimal separator of LocaleFormats. Throws ConversionError for an
// empty or non-numeric text.
QString QuarterMmText(const QString &numberText);

// The existing file a picture's Hint names, tried with "\" and with "/" as
// separators through the case-insensitive look-up; empty when none exists.
QString ExistingPicturePath(const QString &hint);
