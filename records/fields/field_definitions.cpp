/*
 * Keeps a panel's field definitions as text lines, each a field name, a TAB and a property string,
 * with an optional first header line that carries format codes. Open loads the lines into memory,
 * lookups and format changes work on that copy, and Save merges the state of the panel's
 * companions into it and writes the file only if the lines differ. Save also ends the session, so
 * another Open must come before the next Save. The remaining functions turn parts of a property
 * string into values: counters kept in their own files, default dates, alias lists and semicolon
 * lists. Definition and counter files are both replaced through the same temporary-file step.
 */
#include "records/fields/field_definitions.h"

#include "common/files/file_utils.h"
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QWidget>

#include "common/messages/message_boxes.h"
#include "common/text/date_arithmetic.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/escaped_names.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "platform/codecs.h"

const char *const kFieldTagProperty = "tag";

namespace {

const QString kHeaderKey = QStringLiteral("Header");
const QString kCrLf = QStringLiteral("\r\n");

// Lines ended by CR LF or a lone LF; a last line end adds no empty line.
QStringList SplitLines(const QString &text) {
  QString normalised = text;
  normalised.replace(kCrLf, QStringLiteral("\n"));
  QStringList lines = normalised.split(QLatin1Char('\n'));
  // Text that ends in a line end splits into one extra empty string, and so does empty text;
  // dropping it makes an empty file give no lines at all.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString JoinLines(const QStringList &lines) {
  QString text;
  for (const QString &line : lines) text += line + kCrLf;
  return text;
}

QString LineKey(const QString &line) { return GetTabField(0, line); }

bool SameFieldName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool ListHasField(const QStringList &names, const QString &name) {
  for (const QString &item : names)
    if (SameFieldName(item, name)) return true;
  return false;
}

QString ItemsWithSemicolons(const QStringList &items) { return LinesToSemicolonList(items); }

// The line a companion stands for: field name, TAB, and by its kind the
// property string or the values it holds now.
QString CompanionLine(const FieldCompanion &companion) {
  const QString &property = companion.propertyString;
  const QString field0 = GetTabField(0, property);
  const QString field1 = GetTabField(1, property);
  const QString field2 = GetTabField(2, property);
  const QString tab = QStringLiteral("\t");
  QString definition;
  switch (companion.kind) {
    case FieldCompanionKind::Panel:
      definition = property;
      break;
    case FieldCompanionKind::PickList:
      // With "3" in the third field, the second field is written back as it was and the items are
      // ignored; with other values the current items replace it.
      definition = field0 + tab +
                   (field2 == QLatin1String("3") ? field1 : ItemsWithSemicolons(companion.items)) + tab + field2;
      break;
    case FieldCompanionKind::RadioGroup:
      definition = field0 + tab + ItemsWithSemicolons(companion.items) + tab + field2;
      break;
    case FieldCompanionKind::CheckBox:
      definition = field0 + tab + field1 + tab + field2;
      break;
  }
  return companion.fieldName + tab + definition;
}

// Replaces the file with the bytes through a temporary file. A write that
// stops short (a full disk, a size limit) is caught before the rename: the
// buffered write alone would report success and the short file would be
// committed. False, with the file's error, when the old file stays.
bool ReplaceFileWhole(const QString &path, const QByteArray &bytes, QFileDevice::FileError &error) {
  QSaveFile file(path);
  bool written = file.open(QIODevice::WriteOnly);
  if (written) {
    written = file.write(bytes) == bytes.size() && file.flush();
    if (!written) file.cancelWriting();
    // Needs the open handle, so it comes before commit, which closes the file and renames it.
    written = written && ShareWithOfficeGroup(path, file.handle());
    written = file.commit() && written;
  }
  // A failed step can leave no error code of its own, so WriteError stands in. The value means
  // something only when the function returns false.
  error = file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error();
  return written;
}

QString ResolvedPath(const QString &path) { return ResolvePathNoCase(ExpandRelativePath(path)); }

// Alias-list entries; a trailing ";" adds no entry.
QStringList AliasEntries(const QString &aliasList) {
  QStringList entries = aliasList.split(QLatin1Char(';'));
  if (!entries.isEmpty() && entries.last().isEmpty()) entries.removeLast();
  return entries;
}

// Splits at the first colon: "1:Yes" gives stored "1" and alias "Yes". Without a colon, or with
// nothing after it, the stored text is its own alias, so "Yes" and "Yes:" both give "Yes" twice.
void SplitAliasEntry(const QString &entry, QString &stored, QString &alias) {
  const int colon = entry.indexOf(QLatin1Char(':'));
  stored = colon < 0 ? entry : entry.left(colon);
  alias = colon < 0 ? QString() : entry.mid(colon + 1);
  if (alias.isEmpty()) alias = stored;
}

}  // namespace

// A box whose object name starts with "ed" (in lower case) carries its field name after that
// prefix, in escaped form. For other boxes the number in the tag property is the name, "0" if the
// property is not set.
QString GetFieldName(const QWidget *box) {
  const QString name = box->objectName();
  if (name.startsWith(QLatin1String("ed"))) return UnescapeNameChars(name.mid(2));
  return QString::number(box->property(kFieldTagProperty).toInt());
}

// The type is the number before a colon in the first field, or the whole field if it has none:
// "3:x" gives 3. Empty or non-numeric text gives kFieldNormal.
int GetFieldType(const QString &propertyString) {
  const QString field0 = GetTabField(0, propertyString);
  const int colon = field0.indexOf(QLatin1Char(':'));
  bool ok = false;
  const int type = (colon < 0 ? field0 : field0.left(colon)).toInt(&ok);
  return ok ? type : kFieldNormal;
}

// --- FieldDefinitions ------------------------------------------------------

void FieldDefinitions::Open(const QString &path) {
  path_ = path;
  header_.clear();
  headerLine_ = false;
  loadedLines_.clear();
  QFile file(ResolvePathNoCase(path));
  if (file.exists() && file.open(QIODevice::ReadOnly))
    loadedLines_ = SplitLines(platform::DecodeAnsiOrBom(file.readAll()));
  // Only the first line can be the header; a line with this key further down is treated as an
  // ordinary field.
  if (!loadedLines_.isEmpty() && SameTextStr(LineKey(loadedLines_.first()), kHeaderKey)) {
    headerLine_ = true;
    header_ = TextAfter(QStringLiteral("\t"), loadedLines_.first());
  }
  // Set even when the file is missing or cannot be opened, so that Save can create a file for a
  // panel that had none.
  loaded_ = true;
}

// The first line with the name wins, ignoring case. A line without a TAB counts as found with an
// empty property string, so callers must use the result to tell it from a missing field.
bool FieldDefinitions::FindPropertyString(const QString &fieldName, QString &propertyString) const {
  for (int i = headerLine_ ? 1 : 0; i < loadedLines_.size(); ++i) {
    const QString &line = loadedLines_.at(i);
    if (!SameFieldName(LineKey(line), fieldName)) continue;
    const int tab = line.indexOf(QLatin1Char('\t'));
    propertyString = tab < 0 ? QString() : line.mid(tab + 1);
    return true;
  }
  propertyString.clear();
  return false;
}

int FieldDefinitions::GetFieldFormat(const QString &fieldName, bool allowAuto) const {
  // The header stores pairs as "Name:2;Date:3", while the tag helpers are handed "Name=2;Date=3";
  // SetFieldFormat swaps the signs back before storing.
  const QString formats = GetTagValue(QStringLiteral("frm"), header_).replace(QLatin1Char(':'), QLatin1Char('='));
  bool ok = false;
  const int code = GetTagValueSep(fieldName, formats, QStringLiteral(";")).toInt(&ok);
  if (!ok) return kFormatNormal;
  // Callers that cannot handle the automatic format pass false for allowAuto and get the normal
  // one instead.
  if (code == kFormatAuto && !allowAuto) return kFormatNormal;
  return code;
}

// Changes the header in memory only; it reaches the file with the next Save. A code below 1 is
// passed on as an empty value.
void FieldDefinitions::SetFieldFormat(const QString &fieldName, int code) {
  QString formats = GetTagValue(QStringLiteral("frm"), header_).replace(QLatin1Char(':'), QLatin1Char('='));
  formats = SetTagValueSep(fieldName, code < 1 ? QString() : QString::number(code), formats, QStringLiteral(";"));
  header_ = SetTagValue(QStringLiteral("frm"), formats.replace(QLatin1Char('='), QLatin1Char(':')), header_);
}

// Merges the loaded lines with the panel while keeping the file's order. Say the file holds A, B,
// A, X, the panel set up A and B, and companions exist for A and C: the result is the new A, then
// X, then C. B goes because it has no companion now, the second A as a duplicate, and X stays
// untouched because the panel does not own it.
QStringList FieldDefinitions::RebuildLines(const FieldPanelState &panel) const {
  QStringList lines;
  if (!header_.isEmpty()) lines << kHeaderKey + QLatin1Char('\t') + header_;

  QStringList done;  // set-up fields whose line is placed
  auto companionLineOf = [&panel](const QString &field, QString &line) {
    for (const FieldCompanion &companion : panel.companions) {
      if (!SameFieldName(companion.fieldName, field)) continue;
      line = CompanionLine(companion);
      return true;
    }
    return false;
  };
  // A field belongs to the panel if it was set up or has a companion. Set-up fields without a
  // companion must count too, or their old lines would be kept.
  auto ownedBySetUpBox = [&panel](const QString &field) {
    if (ListHasField(panel.setUpFields, field)) return true;
    for (const FieldCompanion &companion : panel.companions)
      if (SameFieldName(companion.fieldName, field)) return true;
    return false;
  };

  for (int i = headerLine_ ? 1 : 0; i < loadedLines_.size(); ++i) {
    const QString &line = loadedLines_.at(i);
    const QString field = LineKey(line);
    if (!ownedBySetUpBox(field)) {
      lines << line;
      continue;
    }
    if (ListHasField(done, field)) continue;
    // Marked as done even if no line follows, so later duplicates of the same field are dropped as
    // well.
    done << field;
    QString rebuilt;
    if (companionLineOf(field, rebuilt)) lines << rebuilt;
  }
  // Companions whose fields had no line in the file are appended in panel order.
  for (const FieldCompanion &companion : panel.companions) {
    if (ListHasField(done, companion.fieldName)) continue;
    done << companion.fieldName;
    lines << CompanionLine(companion);
  }
  return lines;
}

// False means either that nothing was loaded or that the write failed; only the second shows a
// message.
bool FieldDefinitions::Save(const FieldPanelState &panel) {
  if (!loaded_) return false;
  const QStringList lines = RebuildLines(panel);
  // The session ends before the write is tried, so after a failure a second Save returns false
  // until Open has run again.
  loaded_ = false;
  const QStringList loadedLines = loadedLines_;
  loadedLines_.clear();
  // The comparison includes the rebuilt header, so a changed format code alone is enough to cause
  // a write.
  if (lines == loadedLines) return true;

  const QString path = ResolvePathNoCase(path_);
  // With no header and no definitions left, the file is removed rather than left empty.
  if (lines.isEmpty()) {
    QFile::remove(path);
    return true;
  }
  QFileDevice::FileError error = QFileDevice::NoError;
  if (!ReplaceFileWhole(path, platform::EncodeCp1252(JoinLines(lines)), error)) {
    const QString format = QStringLiteral("Error: Failed to save properties (%d)");
    MsgBoxFmt(LangText(format, format), {int(error)}, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

// One instance, created at the first call, is shared by all callers; opening another path through
// it replaces the lines held so far.
FieldDefinitions &LoadedFieldDefinitions() {
  static FieldDefinitions definitions;
  return definitions;
}

// --- Counter files -----------------------------------------------------------

QString GetCounterValue(const QString &propertyString) {
  // A counter file named in the fourth field takes precedence over the value in the second field.
  const QString counterFile = GetTabField(3, propertyString);
  if (!counterFile.isEmpty()) return ReadCounterFile(counterFile);
  return GetTabField(1, propertyString);
}

QString ReadCounterFile(const QString &path) {
  QString value;
  QFile file(ResolvedPath(path));
  if (file.open(QIODevice::ReadOnly)) {
    const QStringList lines = SplitLines(platform::DecodeAnsiOrBom(file.readAll()));
    if (!lines.isEmpty()) value = lines.first();
  }
  // A missing, unreadable or empty file, or one with an empty first line, starts the counter at
  // "0001".
  return value.isEmpty() ? QStringLiteral("0001") : value;
}

bool WriteCounterFile(const QString &path, const QString &value) {
  QFileDevice::FileError error = QFileDevice::NoError;
  return ReplaceFileWhole(ResolvedPath(path), platform::EncodeCp1252(value + kCrLf), error);
}

// --- Values ------------------------------------------------------------------

QString RandomDigits(int count) {
  QString digits;
  // Digits are drawn one at a time, so leading zeros can occur and the length is exactly count;
  // zero or less gives empty text.
  for (int i = 0; i < count; ++i)
    digits += QChar(u'0' + QRandomGenerator::global()->bounded(10));
  return digits;
}

// The second field picks the rule: "1" is today, "2" the third field's text unchanged, "3" today
// moved by the interval in the third field. There "d14" means 14 days and "2" means two months; an
// empty interval counts as zero months and a lone "d" as today. Another rule or an unreadable
// number gives an empty string.
QString DefaultDateValue(const QString &propertyString) {
  const QString suggestion = GetTabField(1, propertyString);
  if (suggestion == QLatin1String("1")) return DateToIsoStr(Today());
  if (suggestion == QLatin1String("2")) return GetTabField(2, propertyString);
  if (suggestion != QLatin1String("3")) return QString();
  QString interval = GetTabField(2, propertyString);
  if (interval.isEmpty()) interval = QStringLiteral("0");
  QString result;
  bool ok = false;
  if (interval.startsWith(QLatin1Char('d'))) {
    const QString days = interval.mid(1);
    if (days.isEmpty()) return DateToIsoStr(Today());
    const int count = days.toInt(&ok);
    if (!ok) return QString();
    result = AddDaysToDateText(count, 0);
  } else {
    const int months = interval.toInt(&ok);
    if (!ok) return QString();
    result = AddMonthsToDateText(months, 0);
  }
  return DateSeparatorsToDashes(result);
}

// With the list "1:Yes;2:No", the value "2" gives "No". Stored values are compared without regard
// to case, and a value not in the list comes back unchanged.
QString AliasOfValue(const QString &value, const QString &aliasList) {
  for (const QString &entry : AliasEntries(aliasList)) {
    QString stored;
    QString alias;
    SplitAliasEntry(entry, stored, alias);
    if (stored.compare(value, Qt::CaseInsensitive) == 0) return alias;
  }
  return value;
}

// Keeps one alias per entry in list order, empty ones included, so a position in this list can be
// passed to GetAliasValue.
QStringList AliasDisplayList(const QString &aliasList) {
  QStringList display;
  for (const QString &entry : AliasEntries(aliasList)) {
    QString stored;
    QString alias;
    SplitAliasEntry(entry, stored, alias);
    display << alias;
  }
  return display;
}

QString GetAliasValue(int index, const QString &aliasList) {
  const QStringList entries = AliasEntries(aliasList);
  // An index outside the list, such as -1 for no selection, gives an empty string.
  if (index < 0 || index >= entries.size()) return QString();
  QString stored;
  QString alias;
  SplitAliasEntry(entries.at(index), stored, alias);
  return stored;
}

QStringList SemicolonListToLines(const QString &text) {
  QString list = text;
  // Ending the list with a semicolon first makes "a;b" and "a;b;" both give two lines, as the last
  // split part is then always the empty one to drop. Empty text gives one empty line, unlike
  // AliasEntries, which gives none.
  if (!list.endsWith(QLatin1Char(';'))) list += QLatin1Char(';');
  QStringList lines = list.split(QLatin1Char(';'));
  lines.removeLast();
  return lines;
}

// Each line gets a closing semicolon, the last too, so a single empty line becomes ";" and stays
// distinct from an empty list. A line that contains a semicolon itself would read back as two.
QString LinesToSemicolonList(const QStringList &lines) {
  QString list;
  for (const QString &line : lines) list += line + QLatin1Char(';');
  return list;
}
