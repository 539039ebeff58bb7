// The card register's unit state (one instance for the program), the default
// register's place, and the column settings of the card grids: captions,
// order, hidden columns and widths.
#pragma once

#include <QString>
#include <QStringList>

#include "database/register/word_index.h"

class RecordSet;

// The built-in lists of the card grids (TAB-separated).
extern const char *const kDefaultFieldCaptions;  // column=caption
extern const char *const kKeyColumns;            // never shown in a grid
extern const char *const kDefaultColumnWidths;   // column=width in pixels
extern const char *const kDefaultColumnOrder;
extern const char *const kDefaultHiddenColumns;
// The captions of the card statuses that the card lists show, as the value
// list "code=caption;..." that the main window hands to the reports.
extern const char *const kCardStatusValueList;
// A shown column that is in neither width list.
constexpr int kDefaultCardColumnWidth = 50;

struct RegisterUnitState {
  // Set by the main window before OpenDatabase.
  QString DatabaseDescription;
  QString DatabaseLogin;
  QString DatabasePassword;
  // The office orders its cards instead of printing them (set at start-up
  // from the issuer configuration).
  bool OrderMode = false;
  // The register's engine is Jet/ACE; set by every OpenDatabase (no engine
  // opened here is).
  bool JetDialect = false;
  // The register can be packed: compacted (SQLite) or vacuumed (PostgreSQL);
  // set by every OpenDatabase.
  bool CanCompactRegister = false;
  // Set only by an OpenDatabase whose probe succeeds.
  QString CardTextColumns;  // TAB list, table order
  bool HasEmailColumn = false;
  // A prefix search also names the range of the sort index that holds its
  // cards (CardListRangeSeek).
  bool PrefixRangeSeek = false;
  // The word index that narrows the word search over the search fields.
  CardWordIndex WordIndex;
  // The column settings ("Fältnamn", "Ordning", "Dolda", "Extrafält", "Bredd").
  QString UserFieldCaptions;  // tagged record column=caption
  QString ColumnOrder = QString::fromUtf8(kDefaultColumnOrder);
  QString HiddenColumns = QString::fromUtf8(kDefaultHiddenColumns);
  QString ActiveExtraFields;
  QString UserColumnWidths;  // tagged record column=width
};

// The program's one instance; main thread only.
RegisterUnitState &RegisterUnit();

// The program folder followed by "Db\Morvik.sqlite": the register that a
// fresh program folder gets.
QString DefaultDatabaseDescription();
// Description names the default register file (either separator, case
// ignored, relative paths from the program folder).
bool IsDefaultDatabaseDescription(const QString &description);

// The items of a TAB (or ";") list, blanks cut, empty items left out, the
// first of duplicates (ignoring case) kept.
QStringList SplitColumnList(const QString &list);
// Name is an item of a TAB list, ignoring case.
bool ColumnListHas(const QString &list, const QString &name);
// The width a width list gives a column: its entry when that is a whole
// number of at least 0, else -1.
int ColumnWidthFromList(const QString &name, const QString &widthList);
// The width a card grid column gets: UserColumnWidths, else
// DefaultColumnWidths, else Fallback.
int CardColumnWidth(const QString &name, int fallback);

// The caption lists offered to the user (tagged records column=caption).
QString GetDefaultFieldCaptions();
QString GetFieldCaptionsWithoutPersonId();
QString GetSearchFieldCaptions();
QString GetPersonFieldChoices();
// The user's caption of a column, else the built-in one, else the name.
QString GetFieldCaption(const QString &column);
// The column of a caption (ignoring case): the user's captions first, then
// the built-in ones, else the caption itself.
QString GetFieldNameForCaption(const QString &caption);

// Orders, captions and shows or hides the fields of an open card dataset by
// the column settings.
void ApplyCardFieldLayout(RecordSet &dataSet);

// The caption of a card-log type: 1 "Skapat", 3 "Ändrat", 4 "Skickat" in
// order mode else "Utskrivet", 6 "Spärrtjänst", 9 "Borttaget"; else empty.
QString LogTypeCaption(int logType);

// The caption of a card status in kCardStatusValueList ("Giltigt" for 1);
// empty for a status the list lacks.
QString CardStatusCaption(qint64 status);
