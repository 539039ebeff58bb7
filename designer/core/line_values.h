// The values of layout lines that the designer writes: the font-size pair,
// the style code, the dat of texts, data pictures and barcode pictures, and
// the line-break marker. Key texts are the TAB-ended entries of a design
// object ("keyvalue\t"), read by exact key.
#pragma once

#include <QString>

class DataFieldList;
class QFont;

// The marker of a line break inside a value: U+00FF.
inline constexpr char16_t kLineBreakMarker = u'\u00FF';

// CR LF, then CR, then LF replaced by the marker.
QString LineBreaksToMarker(const QString &text);

struct FontSizePair {
  QString fsz;  // millimetres ("#.##")
  QString fsp;  // points
};
// With fsp in the key text: fsz from it and fsp as written; else fsp from
// the key text's fsz, a point being 25,4 / 72 mm as the engine prints it. A
// value that is no number throws ConversionError.
FontSizePair FontSizePairOf(const QString &keyText);

// "1" bold, "2" italic, "3" both; "0" for none and whenever underline or
// strike-out is set.
QString FontStyleCode(const QFont &font);

struct TextLineDat {
  QString typ;  // "ftx" or "dtx"
  QString dat;
};
// The kind and dat of a text object of the kind (101 fixed, 102 data,
// 107 combined) with the caption. A TAB in the caption is written as a
// blank, since a TAB would end the value.
TextLineDat TextDatOf(int kind, const QString &caption, const DataFieldList &fields);

// The dat of a data picture from the dat of its key text (a single field
// token as the field name, other texts in special form, empty stays empty).
QString DataPictureDat(const QString &keyDat, const DataFieldList &fields);
// The line with its dat set to value: an existing dat replaced, else
// appended with a TAB; the line unchanged when value is empty.
QString SetLineDat(const QString &line, const QString &value);

// The dat of a barcode picture: line breaks as the marker, then special form.
QString BarcodePictureDat(const QString &keyDat, const DataFieldList &fields);
