// User-defined data fields: the definitions kept in "properties.cfg" in the
// program folder, and the value sources the field types draw from (counter
// files, random digits, suggested dates, alias lists).
//
// The file is Windows-1252 text with CR LF line ends: an optional first line
// "Header", TAB, the header record (tags "req", "unq", "frm"), then one line
// per field: the field name, TAB, the field's property string (a TAB field
// line whose field 0 is the type code, optionally ":" and options).
//
// Field names are the decimal tag of a card-editor box ("18", "19", "20") or
// the decoded rest of a component name beginning with "ed"; a field's line is
// the first whose field 0 equals the name ignoring case (for tag names, which
// are digits, that is the exact comparison).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The type codes of data fields.
enum FieldTypeCode : int {
  kFieldNormal = 0,
  kFieldPersonalNumber = 1,
  kFieldPickList = 2,
  kFieldDate = 3,
  kFieldCounter = 4,
  kFieldChoice = 5,
  kFieldDefaultText = 6,
  kFieldRandom = 7,
  kFieldCheckBox = 8,
  kFieldNote = 9,
};

// The case formats of the header's "frm" entries.
enum FieldFormatCode : int { kFormatNormal = 0, kFormatUpper = 1, kFormatLower = 2, kFormatAuto = 3 };

// The widget property that carries a box's (and its label's) tag number.
extern const char *const kFieldTagProperty;

// The box's field name: the rest of an "ed" component name decoded by
// UnescapeNameChars, else its tag number in decimal.
QString GetFieldName(const QWidget *box);
// The part of field 0 before the first ":" as an integer; 0 when it is empty
// or no integer.
int GetFieldType(const QString &propertyString);

// The companion control a set-up field has beside its box, as the card
// editor hands it over when the definitions are written back.
enum class FieldCompanionKind { Panel, PickList, RadioGroup, CheckBox };
struct FieldCompanion {
  QString fieldName;
  FieldCompanionKind kind = FieldCompanionKind::Panel;
  QString propertyString;
  QStringList items;  // the pick list's or radio group's current items
};
// The data-field panel at write-back: the fields whose boxes were set up
// (visible), and the companions in component order.
struct FieldPanelState {
  QStringList setUpFields;
  QList<FieldCompanion> companions;
};

class FieldDefinitions {
 public:
  // Loads the file (a missing one gives no lines) and marks the definitions
  // loaded. The header record comes from line 1 when its field 0 is
  // "Header" (ignoring case).
  void Open(const QString &path);
  bool IsLoaded() const { return loaded_; }
  QString Path() const { return path_; }

  QString HeaderRecord() const { return header_; }
  void SetHeaderRecord(const QString &header) { header_ = header; }

  // The property string of the field's line; false when it has no line.
  bool FindPropertyString(const QString &fieldName, QString &propertyString) const;

  // The field's case format from the header's "frm" value (0 without an
  // entry or with one that is no integer; 3 counts as 0 unless allowAuto).
  int GetFieldFormat(const QString &fieldName, bool allowAuto) const;
  // Sets the entry, or removes it for a code below 1.
  void SetFieldFormat(const QString &fieldName, int code);

  // The lines the file gets from the panel: the header line, then the loaded
  // lines in their order with each set-up field's line replaced by its
  // companion's (or dropped when it has none), then the lines of fields the
  // file did not have. Lines of fields whose boxes were not set up stay.
  QStringList RebuildLines(const FieldPanelState &panel) const;

  // Writes the definitions back and unloads them: false when none were
  // loaded, or when the file could not be written (after the message
  // "Error: Failed to save properties (%d)" with the file error's code; the
  // old file stays whole). The file is replaced only when its lines change,
  // and deleted when no line is left.
  bool Save(const FieldPanelState &panel);

 private:
  QString path_;
  QStringList loadedLines_;
  bool headerLine_ = false;  // line 1 of the loaded lines is the header
  QString header_;
  bool loaded_ = false;
};

// The program's one set of definitions.
FieldDefinitions &LoadedFieldDefinitions();

// --- Counter files -----------------------------------------------------------
// Paths are stored relative to the program folder when they lie below it and
// expanded (ExpandRelativePath, then the case-insensitive look-up) when used.

// Field 3 names a counter file: its first line; else field 1.
QString GetCounterValue(const QString &propertyString);
// The file's first line; "0001" when the file is missing, empty or unreadable.
QString ReadCounterFile(const QString &path);
// Replaces the file by one line holding the value; false when that fails.
bool WriteCounterFile(const QString &path, const QString &value);

// --- Values ------------------------------------------------------------------

// Count decimal digits, each drawn evenly; empty for a count below 1.
QString RandomDigits(int count);
// The date a date field suggests for a new card, by field 1: "1" today, "2"
// field 2 as it is, "3" today plus the interval of field 2 (months, or "d"
// and days; empty counts as 0 months), with "-" separators; anything else,
// and an interval that is no whole number, suggests nothing.
QString DefaultDateValue(const QString &propertyString);

// Alias lists: entries "stored:alias" separated by ";" (a trailing ";" means
// nothing); an entry without ":" or with an empty alias shows its stored
// value.
QString AliasOfValue(const QString &value, const QString &aliasList);
QStringList AliasDisplayList(const QString &aliasList);
QString GetAliasValue(int index, const QString &aliasList);

// "a;b;c" (a trailing ";" optional) as lines, and lines as "a;b;c;".
QStringList SemicolonListToLines(const QString &text);
QString LinesToSemicolonList(const QStringList &lines);
