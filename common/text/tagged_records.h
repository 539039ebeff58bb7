// Tagged records, TAB field lines and delimited lists: the one-text records
// that options, results, settings rows, ini values and layout lines are made
// of. Stored data was written by these routines, so their case, padding and
// trailing-TAB rules must not change.
//
// TaggedRecord: entries key=value, each closed by a TAB ("Name=Anna\tKon=1\t").
//   The last entry's closing TAB may be missing and a record may begin with a
//   TAB; readers accept both and writers keep what the record had. The first
//   entry with a key wins. Nothing is escaped: a value holding a TAB splits
//   its entry, a value holding "=" is kept whole.
// TabFieldLine: TAB-separated fields addressed from 0; a trailing TAB is
//   optional and means nothing; the empty text holds no field.
// DelimitedList: items joined by a delimiter of any length; a trailing
//   delimiter is optional.
//
// Missing keys, fields and items give the empty text, a default, false or -1,
// never an error. Only GetTagFloat (a stored value that is no number:
// ConversionError) and SetTabField/InsertTabField (a negative index:
// IndexError) throw.
//
// Case rules per routine: GetTagValue, FindTagValue, FindTagValueSep and the
// removal in SetDelimitedItem use full lower-casing; HasTag, HasTagSep, the
// writers and ContainsDelimitedItem/HasDelimitedKey use ASCII lower-casing;
// value look-ups, IndexOfTabField and the row finders use SameTextStr;
// FindTagValueExact uses exact case.
#pragma once

#include <QString>
#include <QStringList>

// --- Reading a tagged record ---------------------------------------------

// The value of the first entry with Key ("Kon" and "Kon=" are the same key).
QString GetTagValue(const QString &key, const QString &record);
// The core reader; Key already ends in "=".
QString FindTagValue(const QString &key, const QString &record);
// GetTagValue when HasTag, else Default.
QString GetTagValueDef(const QString &key, const QString &record, const QString &defaultValue);
// A decimal value with an optional sign that fits 64 bits, else Default.
qint64 GetTagInt(const QString &key, const QString &record, qint64 defaultValue);
// True only when the value is exactly "1".
bool GetTagBool(const QString &key, const QString &record);
bool GetTagFlag(const QString &key, const QString &record);
// Default true: true unless the value is "0"; Default false: true only for "1".
bool GetTagBoolDef(const QString &key, const QString &record, bool defaultValue);
// Default when the key is missing; otherwise StrToFloatAnySep of the value
// (empty gives 0, a non-number throws ConversionError).
double GetTagFloat(const QString &key, const QString &record, double defaultValue);
// An entry with that key exists, even with an empty value.
bool HasTag(const QString &key, const QString &record);

QString GetTagValueSep(const QString &key, const QString &record, const QString &separator);
QString FindTagValueSep(const QString &key, const QString &record, const QString &separator);
bool HasTagSep(const QString &key, const QString &record, const QString &separator);

// Layout lines: a three-letter key followed directly by its value, exact case.
QString FindTagValueExact(const QString &key, const QString &record);

// GetTagValue of the key of the Index-th entry (0-based): with duplicate keys
// the first entry's value comes back.
QString GetTagValueAt(int index, const QString &record);
QString GetTagValueByIndex(int index, const QString &record);
// The keys joined by TAB (no trailing TAB); a record without "=" unchanged.
QString GetTagKeys(const QString &record);
// The entry before its first "=", or the whole entry.
QString TagKeyOf(const QString &entry);
QString GetTabFieldKey(int index, const QString &line);
// The first entry whose value equals Value: its key, or its index (-1: none).
QString FindTagKeyByValue(const QString &value, const QString &record);
int FindTagIndexByValue(const QString &value, const QString &record);
bool HasTagWithValue(const QString &value, const QString &record);
// Maps a value to its key through a list such as "0=Nej\t1=Ja\t"; a bare
// entry equal to Value, or no match, gives Value itself.
QString TranslateValueToKey(const QString &value, const QString &list);
// The name of the first name=value line with that value.
QString FindNameByValue(const QString &value, const QStringList &lines);

// --- Writing a tagged record ---------------------------------------------
// Each returns the new record. An empty value removes the entry, except in
// the KeepEmpty writers. A rewritten entry keeps its position and takes the
// key as the caller spelled it.

QString SetTagValue(const QString &key, const QString &value, const QString &record);
QString SetTagInt(const QString &key, const QString &record, qint64 value);
// Value in general format (up to 15 significant digits) with the decimal
// separator of CurrentLocaleFormats().
QString SetTagFloat(const QString &key, const QString &record, double value);
// Stores Value only when it is non-empty and differs from Default (case
// counts); otherwise removes the entry.
QString SetTagValueDef(const QString &key, const QString &value, const QString &record,
                       const QString &defaultValue);
QString SetTagBoolDef(const QString &key, bool value, const QString &record, bool defaultValue);
QString SetTagIntDef(const QString &key, const QString &record, qint64 value, qint64 defaultValue);
QString SetTagValueKeepEmpty(const QString &key, const QString &value, const QString &record);
QString SetTagValueSep(const QString &key, const QString &value, const QString &record,
                       const QString &separator);

// Core writers; Key already ends in "=".
QString PutTagValueTab(const QString &key, const QString &value, const QString &record);
QString PutTagValueKeepEmpty(const QString &key, const QString &value, const QString &record);
QString PutTagValueSep(const QString &key, const QString &value, const QString &record,
                       const QString &separator);
// Key is taken as given.
QString PutTagIntSep(const QString &key, const QString &record, const QString &separator, qint64 value);

// --- TAB field lines -------------------------------------------------------

// The field, empty past the end; a negative index gives field 0.
QString GetTabField(int index, const QString &line);
int CountTabFields(const QString &line);
// The line with field Index set to Value, padded with empty fields as needed,
// every field followed by a TAB. A negative index throws IndexError.
QString SetTabField(int index, const QString &line, const QString &value);
// Value inserted before field Index (padded as needed), every field followed
// by a TAB; the empty line gives Value alone. A negative index throws
// IndexError.
QString InsertTabField(int index, const QString &line, const QString &value);
// The line without field Index, no trailing TAB; empty fields in front of the
// first kept non-empty field vanish.
QString DeleteTabField(int index, const QString &line);
// The first field equal to Text (SameTextStr), -1 when none.
int IndexOfTabField(const QString &text, const QString &line);
// The first field equal to Item replaced / removed. RemoveTabItem always
// works on TAB; Delimiter is accepted for its callers and not used.
QString ReplaceTabItem(const QString &item, const QString &line, const QString &value);
QString RemoveTabItem(const QString &item, const QString &line, const QString &delimiter);
QString RemoveTabItemInt(const QString &line, const QString &delimiter, qint64 value);
QString IncludeTrailingTab(const QString &line);
QString RemoveTrailingTab(const QString &line);
// Every line followed by a TAB.
QString StringsToTabLine(const QStringList &lines);
// Fields sorted with SwedishCollator(), joined without a trailing TAB.
QString SortTabLine(const QString &line, bool descending);
// Sorts lines by their Index-th field, then by the whole line (Swedish
// collation, ignoring case unless `caseSensitivity` says otherwise).
void SortStringsByTabField(int index, QStringList &lines,
                           Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive);
// The first row whose Index-th field equals Text (SameTextStr), -1 when none.
int FindRowByTabField(int index, const QString &text, const QStringList &lines);
int FindRowByTabFieldEx(int index, const QString &text, const QStringList &lines, bool backwards,
                        bool trimmed, int start);

// --- Delimited lists ---------------------------------------------------------

QString AppendDelimited(const QString &item, const QString &list, const QString &delimiter);
QString AppendDelimitedInt(const QString &list, const QString &delimiter, qint64 value);
bool ContainsDelimitedItem(const QString &item, const QString &list, const QString &delimiter);
// An item Key=... exists.
bool HasDelimitedKey(const QString &key, const QString &list, const QString &delimiter);
// Add: Item appended when missing. Not Add: its first occurrence removed.
QString SetDelimitedItem(const QString &item, const QString &list, const QString &delimiter, bool add);
QString SetTabListItem(const QString &item, const QString &list, bool add);
