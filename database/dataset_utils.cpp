/*
 * Describes record sets as text and moves values between them. One table of names serves the type
 * names, the field descriptions and the field lists; records and descriptions are written as
 * tagged text, Name=value with a tab after each. Placeholders in a text are found by
 * ExpandFieldPlaceholders and valued one at a time by PlaceholderValue from the record the set
 * stands on. CountMatchingRecords is the one function here that moves a set's position, and it
 * tries to put it back.
 */
#include "database/dataset_utils.h"

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/errors.h"
#include "common/text/locale_formats.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/text/value_format.h"
#include "database/db_error.h"
#include "database/record_set.h"

namespace {

// A field kind with its own name and the name of its group, in English and Swedish. The simple
// names merge kinds: SmallInt, Integer, Word and LargeInt are all "Integer". The texts are read as
// UTF-8 because the Swedish ones go beyond ASCII.
struct KindNames {
  FieldKind kind;
  const char *english;
  const char *englishSimple;
  const char *swedish;
  const char *swedishSimple;
};

// Unknown must stay first: NamesOf falls back on the first row for a kind that is not listed. The
// order of the others does not matter. A name does not lead back to one kind, since FixedWideChar
// is named as WideString and WideMemo as Memo.
const KindNames kKindNames[] = {
    {FieldKind::Unknown, "Unknown", "", "Okänt", ""},
    {FieldKind::String, "String", "String", "Enkel text", "Text"},
    {FieldKind::SmallInt, "Smallint", "Integer", "Kort heltal", "Heltal"},
    {FieldKind::Integer, "Integer", "Integer", "Heltal", "Heltal"},
    {FieldKind::Word, "Word", "Integer", "Positivt heltal", "Heltal"},
    {FieldKind::Boolean, "Boolean", "Bit", "Logiskt", "Logiskt"},
    {FieldKind::Float, "Float", "Float", "Decimaltal", "Decimaltal"},
    {FieldKind::Currency, "Currency", "Float", "Valuta", "Decimaltal"},
    {FieldKind::BCD, "BCD", "Float", "BCD", "Decimaltal"},
    {FieldKind::Date, "Date", "DateTime", "Datum", "Datum/Tid"},
    {FieldKind::Time, "Time", "DateTime", "Tid", "Datum/Tid"},
    {FieldKind::DateTime, "DateTime", "DateTime", "Datum/Tid", "Datum/Tid"},
    {FieldKind::Bytes, "Bytes", "Bytes", "Binärt", "Binärt"},
    {FieldKind::VarBytes, "VarBytes", "Bytes", "Binärt variabel", "Binärt"},
    {FieldKind::AutoInc, "AutoInc", "AutoInc", "Räknare", "Räknare"},
    {FieldKind::Blob, "Blob", "Blob", "Objekt", "Objekt"},
    {FieldKind::Memo, "Memo", "Text", "PM", "PM"},
    {FieldKind::Graphic, "Graphic", "Blob", "Grafik", "Objekt"},
    {FieldKind::FmtMemo, "FmtMemo", "Text", "Formaterat PM", "PM"},
    {FieldKind::ParadoxOle, "ParadoxOle", "ParadoxOle", "ParadoxOle", "ParadoxOle"},
    {FieldKind::DBaseOle, "DBaseOle", "DbaseOle", "DBaseOle", "DbaseOle"},
    {FieldKind::TypedBinary, "TypedBinary", "Blob", "Binärt typbestämd", "Objekt"},
    {FieldKind::Cursor, "Cursor", "", "Markör", ""},
    {FieldKind::FixedChar, "FixedChar", "String", "Tecken", "Text"},
    {FieldKind::WideString, "WideString", "String", "Text", "Text"},
    {FieldKind::LargeInt, "LargeInt", "Integer", "Stort heltal", "Heltal"},
    {FieldKind::ADT, "ADT", "", "ADT", ""},
    {FieldKind::Array, "Array", "String", "Samling", "Samling"},
    {FieldKind::Reference, "Reference", "", "Referens", ""},
    {FieldKind::DataSet, "DataSet", "", "Datauppsättning", ""},
    {FieldKind::FixedWideChar, "WideString", "String", "Text", "Text"},
    {FieldKind::WideMemo, "Memo", "Text", "PM", "PM"},
};

const KindNames &NamesOf(FieldKind kind) {
  for (const KindNames &names : kKindNames)
    if (names.kind == kind) return names;
  return kKindNames[0];
}

// The bytes a value of the field takes in a record buffer of the class
// library: texts their size and a terminator (two bytes a character for
// wide texts), fixed-size kinds their size, blobs and memos nothing (they
// live outside the buffer).
int DataSizeOf(const RecordField &field) {
  switch (field.Kind()) {
    case FieldKind::String:
    case FieldKind::FixedChar:
      return field.Size() + 1;
    case FieldKind::WideString:
    case FieldKind::FixedWideChar:
      // A wide text of size 20 takes (20 + 1) * 2 = 42 bytes, a String of the same size 21.
      return (field.Size() + 1) * 2;
    case FieldKind::SmallInt:
    case FieldKind::Word:
    case FieldKind::Boolean:
      return 2;
    case FieldKind::Integer:
    case FieldKind::AutoInc:
    case FieldKind::Date:
    case FieldKind::Time:
      return 4;
    case FieldKind::LargeInt:
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::DateTime:
      return 8;
    case FieldKind::BCD:
      return 34;
    case FieldKind::Bytes:
      return field.Size();
    case FieldKind::VarBytes:
      return field.Size() + 2;
    default:
      return 0;
  }
}

QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The sort fields of the set (its client-side index).
bool IsSortField(const RecordSet &set, const QString &name) {
  for (const QString &part : set.Sort().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    // The sort text is a list such as "Namn DESC, Giltig tom", here giving Namn and Giltig tom.
    // The direction is dropped only when a word stands before it, so a field that is itself called
    // Desc is still found, and the words are joined again for names with blanks.
    QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() > 1 && (SameTextStr(words.last(), QStringLiteral("DESC")) ||
                             SameTextStr(words.last(), QStringLiteral("ASC"))))
      words.removeLast();
    if (SameTextStr(words.join(QLatin1Char(' ')), name)) return true;
  }
  return false;
}

// Cuts everything up to U+0020 from the end, so tabs, line breaks and other control characters go
// as well as blanks. Leading blanks stay, which trimmed() would remove.
QString TrimRightBlanks(const QString &s) {
  qsizetype end = s.size();
  while (end > 0 && s.at(end - 1).unicode() <= 0x20) --end;
  return s.left(end);
}

// Binary fields give an empty text, so that raw bytes never end up in a record or a filled-in
// text.
QString FieldText(const RecordField &field) {
  if (IsBinaryKind(field.Kind())) return QString();
  return field.AsString();
}

// Doubled braces stand hidden as characters of the private-use area while
// placeholders are filled, so that no text or value can be mistaken for them.
const QChar kHiddenOpen(0xE000);
const QChar kHiddenClose(0xE001);

// Takes the text between the braces: a name alone, "name:format" or "name[...]format". A field of
// the set goes before the built-in words, so a column called Date hides today's date. An unknown
// name gives an empty value, which still passes through the format if there is one.
QString PlaceholderValue(const QString &token, const RecordSet &set) {
  QString name = token;
  QString format;
  // The first colon splits, so the format may hold more of them: "Now:hh:nn" gives the name Now
  // and the format hh:nn.
  const qsizetype colon = token.indexOf(QLatin1Char(':'));
  if (colon >= 0) {
    name = token.left(colon);
    format = token.mid(colon + 1);
  } else if (token.contains(QLatin1Char(']'))) {
    // "Fnamn[x]yy" gives the name Fnamn and the format yy; what stands in the brackets is not
    // used. With no "[" the name is empty and finds no field.
    const qsizetype bracket = token.indexOf(QLatin1Char('['));
    name = bracket < 0 ? QString() : token.left(bracket);
    format = token.mid(token.indexOf(QLatin1Char(']')) + 1);
  }
  const RecordField *field = name.isEmpty() ? nullptr : set.FindField(name);
  // Returned at once, so a format written after crlf has no effect on the line break.
  if (!field && SameTextStr(name, QStringLiteral("crlf"))) return QStringLiteral("\r\n");

  QString value;
  if (field) {
    if (field->Kind() == FieldKind::Boolean)
      value = field->Value().toBool() ? QStringLiteral("1") : QStringLiteral("0");
    else
      value = TrimRightBlanks(FieldText(*field));
  } else if (SameTextStr(name, QStringLiteral("Date")) ||
             SameTextStr(name, QStringLiteral("Dagens datum"))) {
    // Today and Now follow the locale's short formats, so the same text can come out differently
    // under other settings.
    value = FormatDatePicture(CurrentLocaleFormats().shortDateFormat, Today());
  } else if (SameTextStr(name, QStringLiteral("Now"))) {
    const LocaleFormats &formats = CurrentLocaleFormats();
    value = FormatDatePicture(formats.shortDateFormat + QLatin1Char(' ') + formats.shortTimeFormat, Now());
  }
  if (!format.isEmpty()) {
    // The case prefixes are not known here: a leading "uc" or "lc" is part
    // of an unknown format. A mark in front keeps ApplyValueFormat from
    // taking it as a prefix and changes nothing else of how it reads it.
    if (SameTextStr(format.left(2), QStringLiteral("uc")) ||
        SameTextStr(format.left(2), QStringLiteral("lc")))
      format.prepend(QLatin1Char('_'));
    try {
      value = ApplyValueFormat(format, value);
    } catch (const ConversionError &) {
      // A width that does not fit 32 bits: the value stays as it is.
    }
  }
  // "a{b}" comes out as "a[b]", so a text that is filled in a second time does not take part of a
  // value for a placeholder.
  value.replace(QLatin1Char('{'), QLatin1Char('['));
  value.replace(QLatin1Char('}'), QLatin1Char(']'));
  return value;
}

}  // namespace

QString GetFieldTypeName(FieldKind kind) { return QString::fromUtf8(NamesOf(kind).english); }
QString GetSimpleFieldTypeName(FieldKind kind) { return QString::fromUtf8(NamesOf(kind).englishSimple); }
QString GetFieldTypeNameSv(FieldKind kind) { return QString::fromUtf8(NamesOf(kind).swedish); }
QString GetSimpleFieldTypeNameSv(FieldKind kind) { return QString::fromUtf8(NamesOf(kind).swedishSimple); }

// With simpleOnly the result is the bare English group name, not a tagged record. Otherwise every
// entry is written for every field, save FieldSize, which is left out when the field has no size.
QString GetFieldInfo(const RecordField *field, bool simpleOnly) {
  if (!field) return QString();
  if (simpleOnly) return GetSimpleFieldTypeName(field->Kind());
  const RecordSet *set = field->Owner();
  QString record;
  // SetTagValue hands back the changed record, so the result must be stored before the next entry
  // is put in.
  const auto put = [&record](const char *key, const QString &value) {
    record = SetTagValue(QString::fromLatin1(key), value, record);
  };
  put("FieldName", field->FieldName());
  put("FieldType", GetFieldTypeNameSv(field->Kind()));
  put("FieldTypeSimple", GetSimpleFieldTypeNameSv(field->Kind()));
  put("FieldTypeEng", GetFieldTypeName(field->Kind()));
  put("FieldTypeSimpleEng", GetSimpleFieldTypeName(field->Kind()));
  if (field->Size() > 0) put("FieldSize", QString::number(field->Size()));
  // Written even when it is 0, as for memos and blobs, unlike FieldSize above.
  put("FieldDataSize", QString::number(DataSizeOf(*field)));
  put("FieldDisplayLabel", field->DisplayLabel());
  put("FieldNo", QString::number(field->FieldNo()));
  put("FieldCalculated", Flag(false));
  put("FieldCanModify", Flag(field->CanModify()));
  // A field without an owning set has no sort order to be part of and is flagged 0.
  put("FieldIsIndexField", Flag(set && IsSortField(*set, field->FieldName())));
  put("FieldVisible", Flag(field->Visible()));
  put("FieldTable", field->Table());
  return record;
}

// Lists the fields in the set's order. The entries are appended, not set by name, so two fields of
// the same name both appear. The set need not be active, as no value is read.
QString GetFieldTypeList(const RecordSet *dataSet) {
  QString record;
  if (!dataSet) return record;
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    const RecordField *field = dataSet->Field(i);
    record += field->FieldName() + QLatin1Char('=') + GetSimpleFieldTypeName(field->Kind()) + QLatin1Char('\t');
  }
  return record;
}

QString GetFieldTypeList(const RecordSet *dataSet, const QString &options) {
  Q_UNUSED(options)  // "mode=SimpleEng", the one mode there is
  return GetFieldTypeList(dataSet);
}

// Writes the record the set stands on; a null or inactive set gives an empty text.
QString RecordToTagString(const RecordSet *dataSet, bool keepEmpty) {
  QString record;
  if (!dataSet || !dataSet->Active()) return record;
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    const RecordField *field = dataSet->Field(i);
    const QString text = FieldText(*field);
    // A field left out and an empty field look the same to the reader unless keepEmpty is set;
    // then binary fields too appear, as "Name=" with nothing after.
    if (text.isEmpty() && !keepEmpty) continue;
    record += field->FieldName() + QLatin1Char('=') + text + QLatin1Char('\t');
  }
  return record;
}

// Goes through the target's fields and looks each up by name in the source, so fields found in
// only one of the sets are passed over. The lists hold names separated by tabs: an empty include
// lets every field through, and exclude wins over include. Nothing here starts an edit or posts
// it; that is left to the caller. True when at least one field was set.
bool CopyFieldValues(const RecordSet &source, RecordSet &target, const QString &include,
                     const QString &exclude) {
  const auto listed = [](const QString &list, const QString &name) {
    for (const QString &item : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
      if (SameTextStr(item.trimmed(), name)) return true;
    return false;
  };
  bool copied = false;
  for (int i = 0; i < target.FieldCount(); ++i) {
    RecordField *field = target.Field(i);
    const QString name = field->FieldName();
    if (!field->CanModify()) continue;
    if (!include.trimmed().isEmpty() && !listed(include, name)) continue;
    if (!exclude.trimmed().isEmpty() && listed(exclude, name)) continue;
    const RecordField *from = source.FindField(name);
    if (!from) continue;
    // Dates are taken by way of their text, so that a source column of text can fill a date field
    // too.
    if (field->Kind() == FieldKind::DateTime || field->Kind() == FieldKind::Date) {
      const QString text = from->AsString().trimmed();
      double value = 0;
      bool valid = false;
      if (field->Kind() == FieldKind::Date) {
        valid = TryReadLocaleDate(text, value);
      } else {
        // A text without a time is accepted as a date alone, and the ISO form is tried last.
        valid = TryReadLocaleDateTime(text, value) || TryReadLocaleDate(text, value);
        if (!valid) {
          value = StrToDateTimeIso(text);
          // StrToDateTimeIso has no separate sign of failure here: 0 counts as not read.
          valid = value != 0;
        }
      }
      // A date that cannot be read leaves the target's own value in place and does not count as
      // copied.
      if (!valid) continue;
      field->SetValue(DateTimeToQDateTime(value));
    } else {
      field->SetValue(from->Value());
    }
    copied = true;
  }
  return copied;
}

// Each field is compared with the value at the same index, and each pair is counted by itself: for
// Ort with Lund and Status with 1, a record that fits both adds one to each count. The counts get
// one place per field, all 0 when the set is not active.
void CountMatchingRecords(const QStringList &fields, const QStringList &values, QList<int> &counts,
                          RecordSet &dataSet) {
  counts = QList<int>(fields.size(), 0);
  if (!dataSet.Active()) return;
  // Taken before the walk, which leaves the set at its end.
  const RecordSet::Bookmark position = dataSet.GetBookmark();
  dataSet.DisableControls();
  QList<const RecordField *> found;
  // The fields are looked up once, before the walk. A blank or unknown name keeps an empty place,
  // so that the indexes still agree with values and counts.
  for (const QString &name : fields) found.append(name.trimmed().isEmpty() ? nullptr : dataSet.FindField(name));
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    for (int i = 0; i < found.size(); ++i) {
      if (!found.at(i)) continue;
      try {
        // When values is shorter than fields, value(i) gives an empty text instead of reading past
        // the end.
        if (SameTextStr(found.at(i)->AsString(), values.value(i))) ++counts[i];
      } catch (const AppError &) {
        // A record that cannot be read counts nothing.
      }
    }
  }
  // Failing to get back to the old record does not cost the counts already made; the set then
  // stays where it is.
  try {
    if (position != 0) dataSet.GotoBookmark(position);
  } catch (const DbError &) {
  }
  dataSet.EnableControls();
}

// Fills "{name}" from the set's current record. Doubled braces pass through still doubled: with
// Anna in Fnamn, "{{x}} {Fnamn}" becomes "{{x}} Anna". Without a set the text comes back
// untouched.
QString ExpandFieldPlaceholders(const QString &text, const RecordSet *dataSet) {
  if (!dataSet) return text;
  QString result = text;
  // Must come before the search below, which would otherwise take the first brace of a pair as the
  // start of a placeholder.
  result.replace(QStringLiteral("{{"), QString(kHiddenOpen));
  result.replace(QStringLiteral("}}"), QString(kHiddenClose));
  // A value holds no brace, so the next placeholder is always found after
  // the value just put in: the text is read once, front to back.
  QString expanded;
  qsizetype done = 0;
  for (;;) {
    const qsizetype open = result.indexOf(QLatin1Char('{'), done);
    if (open < 0) break;
    const qsizetype close = result.indexOf(QLatin1Char('}'), open + 1);
    // A "{" that is never closed ends the search; it and the text after it are copied as they
    // stand.
    if (close < 0) break;
    expanded += QStringView(result).mid(done, open - done);
    expanded += PlaceholderValue(result.mid(open + 1, close - open - 1), *dataSet);
    done = close + 1;
  }
  expanded += QStringView(result).mid(done);
  expanded.replace(kHiddenOpen, QStringLiteral("{{"));
  expanded.replace(kHiddenClose, QStringLiteral("}}"));
  return expanded;
}
