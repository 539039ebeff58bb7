// Reading and writing single keys of a layout line: TAB-separated fields,
// each a three-character key followed directly by its value. The first line
// of a layout is the header (typcsz); the others are its objects.
#pragma once

#include <QString>
#include <QVariantList>

class QPainter;

// Value of a three-character key (case-sensitive); empty when missing. The
// zoomed keys top, lft, wid, hei and fsz are scaled by LayoutZoom and written
// back with the decimal separator of LocaleFormats; a found but empty zoomed
// value gives "0". A zoomed value that is no number throws ConversionError.
QString GetLayValue(const QString &key, const QString &record);

// The number GetLayValue gives for the key, without the text round trip: the
// zoomed keys scaled, the others as written; a missing key gives 0.
double GetLayFloat(const QString &key, const QString &record);

// The same two with the zoom in percent given instead of LayoutZoom.
QString GetLayValueAt(const QString &key, const QString &record, double zoomPercent);
double GetLayFloatAt(const QString &key, const QString &record, double zoomPercent);

// Value of a key of any length matched without regard to case; never scaled.
QString GetLayValueNoCase(const QString &key, const QString &record);

// Value of an entry written name=value (image effects); "=" is added to the
// name when missing. An empty name gives the empty text.
QString GetLayEntryValue(const QString &name, const QString &record);

// Text after a three-character search text found anywhere in the record, to
// the next TAB; never scaled.
QString GetLayValueAnywhere(const QString &search, const QString &record);

// The record with the key's value replaced; an empty value removes the
// field, a missing key is appended.
QString SetLayValue(const QString &key, const QString &value, const QString &record);

// A layout measure written with "," or "." as decimal separator; the empty
// text is 0. Anything else throws ConversionError naming the text.
double LayStrToFloat(const QString &text);

// Number of fields of the text when split at every separator.
int CountFieldsBySeparator(const QString &text, const QString &separator);

// Ascent, in device units, of the painter's current font.
int GetFontAscent(const QPainter &canvas);

// One line into "log.txt" of the program folder, only when that file exists.
void WriteEngineLog(const QString &format, const QVariantList &args = {});

// While one that pauses lives, WriteEngineLog writes nothing (a drawing that
// is no print, repeated at every change, would fill the log).
class EngineLogPause {
 public:
  explicit EngineLogPause(bool pause);
  ~EngineLogPause();
  EngineLogPause(const EngineLogPause &) = delete;
  EngineLogPause &operator=(const EngineLogPause &) = delete;

 private:
  bool pause_;
};
