/*
 * Reads and edits records kept as plain text: "key=value" entries closed by a TAB or another
 * separator, lines of TAB fields reached by number, and delimited lists. An edited record is
 * returned as new text, so the caller must store the result; only SortStringsByTabField changes
 * its argument. Searches put the separator in front of both record and key, so that a key matches
 * at the start of an entry and not inside a longer one. The Get, Has and Set functions for tags
 * add a missing "=" to the key, while the Find and Put functions take it as given. Setting an
 * empty value removes the entry, except in the KeepEmpty functions.
 */
#include "common/text/tagged_records.h"

#include "common/text/errors.h"
#include "common/text/general_float.h"
#include "common/text/locale_formats.h"
#include "common/text/text_helpers.h"

#include <QCollator>
#include <algorithm>
#include <cmath>

namespace {

const QChar kTab(u'\t');
const QString kTabText(kTab);
const QChar kEq(u'=');

// Lets callers pass "Name" or "Name=" for the same entry.
QString WithEquals(const QString &key) { return key.endsWith(kEq) ? key : key + kEq; }

// The line with a TAB appended when it has none at its end.
QString ClosedLine(const QString &line) { return line.endsWith(kTab) ? line : line + kTab; }

// The fields of a line; the empty line holds one empty field.
QStringList SplitFields(const QString &line) {
  QStringList fields = ClosedLine(line).split(kTab);
  // The closing TAB makes split produce one empty piece too many: "a", TAB, "b", TAB splits into
  // "a", "b" and "". Dropping that piece keeps real empty fields, including a last one.
  fields.removeLast();
  return fields;
}

// Each field gets its own TAB, so SplitFields gives the same fields back even when the last is
// empty. An empty list gives an empty text.
QString JoinClosed(const QStringList &fields) {
  QString out;
  for (const QString &f : fields) {
    out += f;
    out += kTab;
  }
  return out;
}

// The text after the first "=" of a field, empty when it has none.
QString ValueOfField(const QString &field) {
  const qsizetype eq = field.indexOf(kEq);
  return eq < 0 ? QString() : field.mid(eq + 1);
}

// The text after the first TAB+Key of the record (a TAB put around it where
// missing) up to the next TAB; both sides mapped by `fold` when given.
QString ValueAfterTabKey(const QString &key, const QString &record, QString (*fold)(const QString &)) {
  if (key.isEmpty() || record.isEmpty()) return QString();
  // With a TAB at both ends, the first and last entries are found and cut like the others. For key
  // "Name=" in "Id=7", TAB, "Name=Eva" the needle is found at 5, the value starts at 5 + 6 = 11
  // and the next TAB is at 14, which leaves "Eva".
  QString r = ClosedLine(record);
  if (!r.startsWith(kTab)) r.prepend(kTab);
  const QString needle = kTab + key;
  // The position found in the folded text is used to cut the unfolded one, so fold must keep the
  // length of the text.
  const qsizetype pos = fold ? fold(r).indexOf(fold(needle)) : r.indexOf(needle);
  if (pos < 0) return QString();
  const qsizetype start = pos + needle.size();
  return r.mid(start, r.indexOf(kTab, start) - start);
}

[[noreturn]] void BadFieldIndex(int index) {
  throw IndexError(QStringLiteral("Fältnummer %1 är ogiltigt.").arg(index));
}

// The TAB writer, with or without keeping empty values.
QString PutTab(const QString &key, const QString &value, const QString &record, bool keepEmpty) {
  // An empty value means removal unless keepEmpty is set. Removing from an empty record, or
  // removing a key that is not there, gives the record back as it was.
  const bool remove = value.isEmpty() && !keepEmpty;
  if (key.isEmpty()) return record;
  if (record.isEmpty()) return remove ? QString() : key + value + kTab;
  QString r = record;
  // Despite their names, tabInFront and tabAtEnd say that the TAB was missing and has been added
  // here, so that it can be taken off again at the end.
  const bool tabInFront = !r.startsWith(kTab);
  if (tabInFront) r.prepend(kTab);
  const qsizetype pos = AsciiLowerCaseStr(r).indexOf(AsciiLowerCaseStr(kTab + key));
  if (pos < 0) {
    if (remove) return record;
    // A new entry goes last and is closed by a TAB, even if the record had no closing TAB before.
    QString out = record;
    if (!out.endsWith(kTab)) out += kTab;
    return out + key + value + kTab;
  }
  const bool tabAtEnd = !r.endsWith(kTab);
  if (tabAtEnd) r += kTab;
  const QString head = r.left(pos + 1);
  // The search starts behind the key, and r now ends with a TAB, so the end of the value is found
  // for the last entry too.
  const qsizetype close = r.indexOf(kTab, pos + 1 + key.size());
  const QString rest = r.mid(close + 1);
  r = remove ? head + rest : head + key + value + kTab + rest;
  // Restores the record's own form: setting "b=" to 5 in "a=1", TAB, "b=2" gives "a=1", TAB, "b=5"
  // without a closing TAB. When the only entry is removed a single TAB may be left for both steps,
  // hence the fresh test before each cut.
  if (tabInFront && r.startsWith(kTab)) r.remove(0, 1);
  if (tabAtEnd && r.endsWith(kTab)) r.chop(1);
  return r;
}

// Removes the first entry Key (ending in "=") from a record whose entries are
// closed by Separator.
QString RemoveEntry(const QString &key, const QString &record, const QString &separator) {
  const QString w = separator + record;
  const QString needle = separator + key;
  if (!AsciiLowerCaseStr(w).contains(AsciiLowerCaseStr(needle))) return record;
  const qsizetype pos = LowerCaseStr(w).indexOf(LowerCaseStr(needle));
  if (pos < 0) return record;
  // Cuts off the separator that was put in front for the search, then closes the kept part again.
  // With ";" and key "b=", the record "a=1;b=2;c=3;" gives before "a=1;" and rest "c=3;".
  QString before = w.left(pos).mid(separator.size());
  if (!before.isEmpty()) before += separator;
  const qsizetype close = separator.isEmpty() ? -1 : w.indexOf(separator, pos + needle.size());
  // An entry without a closing separator runs to the end of the record, so nothing remains after
  // it.
  const QString rest = close < 0 ? QString() : w.mid(close + separator.size());
  return before + rest;
}

// SetTagValue with another separator, and with Default for SetTagValueDef.
QString SetValue(const QString &key, const QString &value, const QString &record,
                 const QString &separator, const QString *defaultValue) {
  const QString k = WithEquals(key);
  // A value equal to the default is not stored and an existing entry is removed. Reading must
  // therefore use the same default to get the value back.
  const bool store = !value.isEmpty() && (defaultValue == nullptr || value != *defaultValue);
  if (store) return PutTagValueSep(k, value, record, separator);
  return RemoveEntry(k, record, separator);
}

}  // namespace

// The general number format: up to 15 significant digits, fixed-point for
// magnitudes from 1E-5 below 1E15, otherwise d.dddE±x.
QString GeneralFloatText(double value) {
  // Also turns negative zero into a plain "0".
  if (value == 0.0) return QStringLiteral("0");
  if (!std::isfinite(value)) return QString::number(value);
  const QString sci = QString::number(value, 'e', 14);  // -d.dddddddddddddde+XX
  const qsizetype e = sci.indexOf(u'e');
  // The exponent is read from the text already rounded to 15 digits, so a carry such as 9.99…
  // becoming 10 is counted.
  const int exponent = sci.mid(e + 1).toInt();
  QString text;
  if (exponent < 15 && std::fabs(value) >= 1e-5) {
    // Leaves 15 significant digits in all: 1234.5 has exponent 3, so 11 decimals are written and
    // the zeros trimmed to "1234.5". Exponent 14 leaves no decimals.
    text = QString::number(value, 'f', std::max(0, 14 - exponent));
    // Without this test the zeros of a whole number such as 100000000000000 would be trimmed away.
    if (text.contains(u'.')) {
      while (text.endsWith(u'0')) text.chop(1);
      if (text.endsWith(u'.')) text.chop(1);
    }
  } else {
    QString mantissa = sci.left(e);
    while (mantissa.endsWith(u'0')) mantissa.chop(1);
    if (mantissa.endsWith(u'.')) mantissa.chop(1);
    text = mantissa + u'E' + QString::number(exponent);
  }
  // QString::number writes a point whatever the locale, so the separator is put in last, after the
  // trimming that looks for the point.
  text.replace(u'.', CurrentLocaleFormats().decimalSeparator);
  return text;
}

// --- Reading ------------------------------------------------------------------

QString GetTagValue(const QString &key, const QString &record) {
  // An empty key would otherwise become "=" and match an entry that has no name.
  if (key.isEmpty()) return QString();
  return FindTagValue(WithEquals(key), record);
}

// The key is used as given, so it should end in "=". Without it "Na" would match "Name=Eva" and
// return "me=Eva".
QString FindTagValue(const QString &key, const QString &record) {
  return ValueAfterTabKey(key, record, &LowerCaseStr);
}

// The default stands for a missing entry only; an entry present with an empty value gives the
// empty text.
QString GetTagValueDef(const QString &key, const QString &record, const QString &defaultValue) {
  return HasTag(key, record) ? GetTagValue(key, record) : defaultValue;
}

qint64 GetTagInt(const QString &key, const QString &record, qint64 defaultValue) {
  const QString v = GetTagValue(key, record);
  qsizetype i = (v.startsWith(u'+') || v.startsWith(u'-')) ? 1 : 0;
  // Catches both an empty value and a sign with no digits after it.
  if (i >= v.size()) return defaultValue;
  for (qsizetype k = i; k < v.size(); ++k)
    if (v[k] < u'0' || v[k] > u'9') return defaultValue;
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  // A number of digits too large for qint64 fails in toLongLong and also gives the default.
  return ok ? n : defaultValue;
}

bool GetTagBool(const QString &key, const QString &record) {
  return GetTagValue(key, record) == QLatin1String("1");
}

bool GetTagFlag(const QString &key, const QString &record) { return GetTagBool(key, record); }

bool GetTagBoolDef(const QString &key, const QString &record, bool defaultValue) {
  const QString v = GetTagValue(key, record);
  // Only the opposite of the default is recognised, so a missing or odd value such as "yes" falls
  // back to the default.
  return defaultValue ? v != QLatin1String("0") : v == QLatin1String("1");
}

double GetTagFloat(const QString &key, const QString &record, double defaultValue) {
  if (!HasTag(key, record)) return defaultValue;
  return StrToFloatAnySep(GetTagValue(key, record));
}

bool HasTag(const QString &key, const QString &record) { return HasTagSep(key, record, kTabText); }

QString GetTagValueSep(const QString &key, const QString &record, const QString &separator) {
  if (key.isEmpty()) return QString();
  return FindTagValueSep(WithEquals(key), record, separator);
}

QString FindTagValueSep(const QString &key, const QString &record, const QString &separator) {
  if (key.isEmpty() || record.isEmpty() || separator.isEmpty()) return QString();
  // The added separators let the first and last entries match: for key "b=" in "a=1;b=2" the text
  // is ";a=1;b=2;", the match is at 4 and the value "2" starts at 4 + 1 + 2 = 7.
  const QString r = separator + record + separator;
  const qsizetype pos = LowerCaseStr(r).indexOf(LowerCaseStr(separator + key));
  if (pos < 0) return QString();
  const qsizetype start = pos + separator.size() + key.size();
  return r.mid(start, r.indexOf(separator, start) - start);
}

bool HasTagSep(const QString &key, const QString &record, const QString &separator) {
  if (key.isEmpty()) return false;
  return AsciiLowerCaseStr(separator + record).contains(AsciiLowerCaseStr(separator + WithEquals(key)));
}

QString FindTagValueExact(const QString &key, const QString &record) {
  return ValueAfterTabKey(key, record, nullptr);
}

QString GetTagValueAt(int index, const QString &record) {
  const QString field = GetTabField(index, record);
  const qsizetype eq = field.indexOf(kEq);
  if (eq <= 0) return QString();
  // The value is read through the key, so for a repeated key the first entry's value is returned,
  // whichever index was asked for.
  return GetTagValue(field.left(eq), record);
}

QString GetTagValueByIndex(int index, const QString &record) { return GetTagValueAt(index, record); }

QString GetTagKeys(const QString &record) {
  // A record without "=" is taken as a plain list of keys and returned untouched, closing TAB
  // included. Otherwise the keys are joined without a closing TAB, and entries with an empty key
  // are left out.
  if (!record.contains(kEq)) return record;
  QStringList keys;
  const int count = CountTabFields(record);
  for (int i = 0; i < count; ++i) {
    const QString key = TagKeyOf(GetTabField(i, record));
    if (!key.isEmpty()) keys << key;
  }
  return keys.join(kTab);
}

QString TagKeyOf(const QString &entry) {
  const qsizetype eq = entry.indexOf(kEq);
  return eq < 0 ? entry : entry.left(eq);
}

QString GetTabFieldKey(int index, const QString &line) { return TagKeyOf(GetTabField(index, line)); }

// A field without "=" counts as having an empty value. The first match wins, and -1 means none.
int FindTagIndexByValue(const QString &value, const QString &record) {
  const int count = CountTabFields(record);
  for (int i = 0; i < count; ++i)
    if (SameTextStr(ValueOfField(GetTabField(i, record)), value)) return i;
  return -1;
}

QString FindTagKeyByValue(const QString &value, const QString &record) {
  const int index = FindTagIndexByValue(value, record);
  if (index < 0) return QString();
  const QString field = GetTabField(index, record);
  const qsizetype eq = field.indexOf(kEq);
  return eq < 0 ? QString() : field.left(eq);
}

bool HasTagWithValue(const QString &value, const QString &record) {
  return FindTagIndexByValue(value, record) >= 0;
}

// Maps a shown value back to its key: "Nej" in "1=Ja", TAB, "2=Nej" gives "2". A value not in the
// list is returned unchanged.
QString TranslateValueToKey(const QString &value, const QString &list) {
  const int count = CountTabFields(list);
  for (int i = 0; i < count; ++i) {
    const QString field = GetTabField(i, list);
    const qsizetype eq = field.indexOf(kEq);
    if (eq >= 0) {
      if (SameTextStr(field.mid(eq + 1), value)) return field.left(eq);
    } else if (SameTextStr(field, value)) {
      // A plain entry that matches ends the search, so a later "key=value" entry with the same
      // value is not considered.
      return value;
    }
  }
  return value;
}

QString FindNameByValue(const QString &value, const QStringList &lines) {
  for (const QString &line : lines) {
    if (!SameTextStr(ValueOfField(line), value)) continue;
    const qsizetype eq = line.indexOf(kEq);
    return eq < 0 ? QString() : line.left(eq);
  }
  return QString();
}

// --- Writing ------------------------------------------------------------------

QString SetTagValue(const QString &key, const QString &value, const QString &record) {
  return SetValue(key, value, record, kTabText, nullptr);
}

QString SetTagInt(const QString &key, const QString &record, qint64 value) {
  return SetTagValue(key, QString::number(value), record);
}

QString SetTagFloat(const QString &key, const QString &record, double value) {
  return SetTagValue(key, GeneralFloatText(value), record);
}

QString SetTagValueDef(const QString &key, const QString &value, const QString &record,
                       const QString &defaultValue) {
  return SetValue(key, value, record, kTabText, &defaultValue);
}

// Writes the same "1" and "0" that GetTagBoolDef reads; both calls must be given the same default,
// since a value equal to it leaves no entry.
QString SetTagBoolDef(const QString &key, bool value, const QString &record, bool defaultValue) {
  return SetTagValueDef(key, value ? QStringLiteral("1") : QStringLiteral("0"), record,
                        defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
}

QString SetTagIntDef(const QString &key, const QString &record, qint64 value, qint64 defaultValue) {
  return SetTagValueDef(key, QString::number(value), record, QString::number(defaultValue));
}

// Keeps "key=" with nothing after it, so HasTag can tell an empty value from a missing one.
QString SetTagValueKeepEmpty(const QString &key, const QString &value, const QString &record) {
  return PutTagValueKeepEmpty(WithEquals(key), value, record);
}

QString SetTagValueSep(const QString &key, const QString &value, const QString &record,
                       const QString &separator) {
  return SetValue(key, value, record, separator, nullptr);
}

QString PutTagValueTab(const QString &key, const QString &value, const QString &record) {
  return PutTab(key, value, record, false);
}

QString PutTagValueKeepEmpty(const QString &key, const QString &value, const QString &record) {
  return PutTab(key, value, record, true);
}

QString PutTagValueSep(const QString &key, const QString &value, const QString &record,
                       const QString &separator) {
  // PutTab leaves a missing closing TAB missing when it replaces an entry, whereas the code below
  // closes the entry it writes: "a=1;b=2" with "b=" set to 5 becomes "a=1;b=5;".
  if (separator == kTabText) return PutTagValueTab(key, value, record);
  if (key.isEmpty()) return record;
  if (record.isEmpty()) return value.isEmpty() ? QString() : key + value + separator;
  const qsizetype pos = AsciiLowerCaseStr(separator + record).indexOf(AsciiLowerCaseStr(separator + key));
  if (pos >= 0) {
    // The match was found in the text with one separator in front, so pos is also where the key
    // starts in the record itself, and head keeps the separator before it.
    const QString head = record.left(pos);
    const qsizetype close = separator.isEmpty() ? -1 : record.indexOf(separator, pos + key.size());
    const QString rest = close < 0 ? QString() : record.mid(close + separator.size());
    return value.isEmpty() ? head + rest : head + key + value + separator + rest;
  }
  if (value.isEmpty()) return record;
  QString out = record;
  if (!out.endsWith(separator)) out += separator;
  return out + key + value + separator;
}

QString PutTagIntSep(const QString &key, const QString &record, const QString &separator, qint64 value) {
  return PutTagValueSep(key, QString::number(value), record, separator);
}

// --- TAB field lines -------------------------------------------------------------

QString GetTabField(int index, const QString &line) {
  if (line.isEmpty()) return QString();
  const QString l = ClosedLine(line);
  qsizetype start = 0;
  // Each step moves just past the next TAB, which the closing TAB guarantees is there. An index
  // past the last field ends at the text's end and gives an empty text; a negative index skips the
  // loop and gives field 0, so callers must test for -1 first.
  for (int i = 0; i < index && start < l.size(); ++i) start = l.indexOf(kTab, start) + 1;
  if (start >= l.size()) return QString();
  return l.mid(start, l.indexOf(kTab, start) - start);
}

// A closing TAB does not add a field: "a", TAB, "b" counts 2 with or without it. The empty line
// counts 0, although SplitFields gives it one empty field.
int CountTabFields(const QString &line) {
  if (line.isEmpty()) return 0;
  return int(ClosedLine(line).count(kTab));
}

QString SetTabField(int index, const QString &line, const QString &value) {
  if (index < 0) BadFieldIndex(index);
  QStringList fields = SplitFields(line);
  while (fields.size() <= index) fields << QString();
  // The line has been padded with empty fields up to index, so index 3 on "a" yields "a", two
  // empty fields and the value.
  fields[index] = value;
  return JoinClosed(fields);
}

QString InsertTabField(int index, const QString &line, const QString &value) {
  if (index < 0) BadFieldIndex(index);
  if (line.isEmpty()) return value;
  QStringList fields = SplitFields(line);
  while (fields.size() <= index) fields << QString();
  fields.insert(index, value);
  return JoinClosed(fields);
}

// The fields are joined again without a TAB after the last one, even when the index lies outside
// the line and no field is dropped.
QString DeleteTabField(int index, const QString &line) {
  QString out;
  const int count = CountTabFields(line);
  for (int i = 0; i < count; ++i) {
    if (i == index) continue;
    if (!out.isEmpty()) out += kTab;
    out += GetTabField(i, line);
  }
  return out;
}

int IndexOfTabField(const QString &text, const QString &line) {
  const int count = CountTabFields(line);
  for (int i = 0; i < count; ++i)
    if (SameTextStr(GetTabField(i, line), text)) return i;
  return -1;
}

QString ReplaceTabItem(const QString &item, const QString &line, const QString &value) {
  const int index = IndexOfTabField(item, line);
  return index < 0 ? line : SetTabField(index, line, value);
}

// The delimiter has no effect: fields are separated by TABs whatever is passed.
QString RemoveTabItem(const QString &item, const QString &line, const QString &delimiter) {
  Q_UNUSED(delimiter);
  const int index = IndexOfTabField(item, line);
  return index < 0 ? line : DeleteTabField(index, line);
}

QString RemoveTabItemInt(const QString &line, const QString &delimiter, qint64 value) {
  return RemoveTabItem(QString::number(value), line, delimiter);
}

// The empty line stays empty, because a lone TAB would count as one empty field.
QString IncludeTrailingTab(const QString &line) {
  return line.isEmpty() ? line : ClosedLine(line);
}

QString RemoveTrailingTab(const QString &line) {
  return line.endsWith(kTab) ? line.left(line.size() - 1) : line;
}

QString StringsToTabLine(const QStringList &lines) { return JoinClosed(lines); }

QString SortTabLine(const QString &line, bool descending) {
  const QString l = RemoveTrailingTab(line);
  if (l.isEmpty()) return QString();
  QStringList items = l.split(kTab);
  if (items.last().isEmpty()) items.removeLast();
  // The collator object serves as the less-than comparison. Equal items keep their order when
  // ascending; descending walks the sorted list backwards, which reverses them.
  std::stable_sort(items.begin(), items.end(), SwedishCollator());
  QString out;
  if (descending) {
    for (auto it = items.crbegin(); it != items.crend(); ++it) out = AppendDelimited(*it, out, kTabText);
  } else {
    for (const QString &item : items) out = AppendDelimited(item, out, kTabText);
  }
  return RemoveTrailingTab(out);
}

void SortStringsByTabField(int index, QStringList &lines, Qt::CaseSensitivity caseSensitivity) {
  if (lines.size() < 2) return;
  QCollator collator = SwedishCollator();
  collator.setCaseSensitivity(caseSensitivity);
  // Index 0 compares whole lines, which already begin with the wanted field.
  if (index == 0) {
    std::stable_sort(lines.begin(), lines.end(), collator);
    return;
  }
  // Puts the sort field in front of each line, so "b", TAB, "2" sorted by field 1 is compared as
  // "2", TAB, "b", TAB, "2". The field holds no TAB, so cutting through the first TAB afterwards
  // restores the line exactly.
  for (QString &line : lines) line = GetTabField(index, line) + kTab + line;
  std::stable_sort(lines.begin(), lines.end(), collator);
  for (QString &line : lines) line.remove(0, line.indexOf(kTab) + 1);
}

int FindRowByTabField(int index, const QString &text, const QStringList &lines) {
  return FindRowByTabFieldEx(index, text, lines, false, false, 0);
}

int FindRowByTabFieldEx(int index, const QString &text, const QStringList &lines, bool backwards,
                        bool trimmed, int start) {
  if (lines.isEmpty()) return -1;
  const QString wanted = trimmed ? TrimBlanks(text) : text;
  // Start is the lowest row looked at in both directions; a backward search runs from the last row
  // down to it. A start beyond the last row gives -1.
  const int first = std::max(start, 0);
  const int last = int(lines.size()) - 1;
  auto matches = [&](int row) {
    const QString field = GetTabField(index, lines[row]);
    return SameTextStr(trimmed ? TrimBlanks(field) : field, wanted);
  };
  if (backwards) {
    for (int row = last; row >= first; --row)
      if (matches(row)) return row;
  } else {
    for (int row = first; row <= last; ++row)
      if (matches(row)) return row;
  }
  return -1;
}

// --- Delimited lists ---------------------------------------------------------------

QString AppendDelimited(const QString &item, const QString &list, const QString &delimiter) {
  if (list.isEmpty()) return item;
  // A list that already ends with the delimiter does not get a second one.
  if (SameTextStr(list.right(delimiter.size()), delimiter)) return list + item;
  return list + delimiter + item;
}

QString AppendDelimitedInt(const QString &list, const QString &delimiter, qint64 value) {
  return AppendDelimited(QString::number(value), list, delimiter);
}

// Delimiters on both sides make only whole items match: "1" is not found in "10;11".
bool ContainsDelimitedItem(const QString &item, const QString &list, const QString &delimiter) {
  return AsciiLowerCaseStr(delimiter + list + delimiter)
      .contains(AsciiLowerCaseStr(delimiter + item + delimiter));
}

bool HasDelimitedKey(const QString &key, const QString &list, const QString &delimiter) {
  return AsciiLowerCaseStr(delimiter + list).contains(AsciiLowerCaseStr(delimiter + key + kEq));
}

QString SetDelimitedItem(const QString &item, const QString &list, const QString &delimiter, bool add) {
  const bool contained = ContainsDelimitedItem(item, list, delimiter);
  // Adding an item already in the list changes nothing, so no duplicate arises; removal takes out
  // one occurrence.
  if (add) return contained ? list : AppendDelimited(item, list, delimiter);
  if (!contained) return list;
  const QString w = delimiter + list + delimiter;
  const QString needle = delimiter + item + delimiter;
  const qsizetype pos = LowerCaseStr(w).indexOf(LowerCaseStr(needle));
  if (pos < 0) return list;
  // One delimiter replaces the item and its two neighbours: for "b" in "a;b;c", ";a;b;c;" becomes
  // ";a;c;". The next two steps strip the outer delimiters and leave "a;c".
  QString r = w.left(pos) + delimiter + w.mid(pos + needle.size());
  r.remove(0, r.indexOf(delimiter) + delimiter.size());
  r.chop(delimiter.size());
  return r;
}

QString SetTabListItem(const QString &item, const QString &list, bool add) {
  return SetDelimitedItem(item, list, kTabText, add);
}
