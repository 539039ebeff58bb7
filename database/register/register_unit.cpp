/*
 * Keeps the one shared state of the register unit and answers from it which caption, width, place
 * and visibility a card column has. The settings are plain text records that are parsed anew at
 * each lookup, so a changed record counts from the next call. Caption and width lookups ask the
 * user's record first, then the built-in one, and then fall back on the caller's own value.
 * ApplyCardFieldLayout carries captions, order and visibility over to an open record set. The
 * default register path and the captions of card statuses and log types come from here too.
 */
#include "database/register/register_unit.h"

#include <QDir>

#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "database/record_set.h"

// Column=caption items separated by tabs. The captions hold Swedish letters, so the text must be
// read with fromUtf8.
const char *const kDefaultFieldCaptions =
    "Enamn=Efternamn\tFnamn=Förnamn\tPersonnr=Personnr\tPassage=Gäller för\tCoAdress=Co Adress\t"
    "UtAdress=Adress\tPostnrort=Postnr & ort\tTelefon=Telefon\tEpost=E-post\tDiarienr=Diarienr\t"
    "Utfardat=Ansökningsdatum\tGiltigtfrm=Tillverkningsdatum\tGiltigttom=Giltigt tom\t"
    "tillstnr=TillstNr\textra1=Övrigt 1\textra2=Övrigt 2\textra3=Övrigt 3\tSignatur=Signatur\t"
    "skapat=Skapat\tsenast=Senast\tutskrivet=Utskrivet\tStatus=Status\tKon=Kön\tLayout=Typ";
// Columns that ApplyCardFieldLayout hides whatever the user's hidden list says.
const char *const kKeyColumns = "Id_Kort\tId_Person\tpFilter\tDizozOvorEzuz";
// The extra columns have no entry here, so without a user width they get the fallback given to
// CardColumnWidth.
const char *const kDefaultColumnWidths =
    "STATUS=22\tKON=22\tPassage=22\tLayout=22\tENAMN=100\tFNAMN=100\tPERSONNR=75\tCOADRESS=125\t"
    "UTADRESS=125\tPOSTNRORT=125\tTELEFON=75\tEpost=75\tDIARIENR=75\tUTFARDAT=64\tGILTIGTFRM=64\t"
    "GILTIGTTOM=64\tTILLSTNR=50\tSIGNATUR=45\tSKAPAT=64\tSENAST=64\tUTSKRIVET=64";
const char *const kDefaultColumnOrder =
    "Status\tKon\tPassage\tLayout\tEnamn\tFnamn\tPersonnr\tCoAdress\tUtAdress\tPostnrOrt\tTelefon\t"
    "Epost\tDiarienr\tUtfardat\tGiltigtfrm\tGiltigttom\tTillstnr\tSignatur\tExtra1\tExtra2\tExtra3\t"
    "Skapat\tSenast\tUtskrivet";
const char *const kDefaultHiddenColumns = "Extra1\tExtra2\tExtra3\tSkapat\tSenast\tUtskrivet";
const char *const kCardStatusValueList =
    "0=Ej klart;1=Giltigt;2=Ej utskrivet;3=Spärrat;4=Makulerat;5=Ansökan;6=Avslag";

namespace {

struct CaptionEntry {
  QString column;
  QString caption;
};

// Splits at the first "=", so a caption may itself contain "=" but not a tab: "Kon=A=B" gives Kon
// and "A=B". An item without "=" or with nothing before it is dropped, while an empty caption is
// kept.
QList<CaptionEntry> CaptionEntries(const QString &record) {
  QList<CaptionEntry> entries;
  for (const QString &item : record.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    entries.append({item.left(eq).trimmed(), item.mid(eq + 1)});
  }
  return entries;
}

// Leaves a tab after the last entry too; CaptionEntries skips the empty part this makes.
QString CaptionRecord(const QList<CaptionEntry> &entries) {
  QString record;
  for (const CaptionEntry &entry : entries) record += entry.column + QLatin1Char('=') + entry.caption + QLatin1Char('\t');
  return record;
}

// The caption of Column in Record, ignoring case; a null text when none.
QString CaptionOf(const QString &column, const QString &record) {
  // An empty caption is passed over, so a user's "Kon=" still ends in the built-in "Kön".
  for (const CaptionEntry &entry : CaptionEntries(record))
    if (SameTextStr(entry.column, column) && !entry.caption.isEmpty()) return entry.caption;
  return QString();
}

// The reverse of CaptionOf. When two columns share a caption, the first in the record wins.
QString ColumnOf(const QString &caption, const QString &record) {
  for (const CaptionEntry &entry : CaptionEntries(record))
    if (SameTextStr(entry.caption, caption)) return entry.column;
  return QString();
}

// GetDefaultFieldCaptions without the entries of the columns Left.
QString CaptionsWithout(const QStringList &left) {
  QList<CaptionEntry> entries = CaptionEntries(GetDefaultFieldCaptions());
  entries.removeIf([&](const CaptionEntry &entry) {
    for (const QString &name : left)
      if (SameTextStr(entry.column, name)) return true;
    return false;
  });
  return CaptionRecord(entries);
}

}  // namespace

RegisterUnitState &RegisterUnit() {
  static RegisterUnitState state;
  return state;
}

QString DefaultDatabaseDescription() {
  return GetProgramFolder() + QStringLiteral("Db\\Morvik.sqlite");
}

// Both paths are brought to one form before they are compared: forward slashes, relative paths
// taken from the program folder, dots resolved. ".\DB\morvik.sqlite" therefore counts as the
// default, while a blank description does not.
bool IsDefaultDatabaseDescription(const QString &description) {
  const auto normal = [](QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path)) path = GetProgramFolder() + path;
    return QDir::cleanPath(path);
  };
  if (description.trimmed().isEmpty()) return false;
  return normal(description).compare(normal(DefaultDatabaseDescription()), Qt::CaseInsensitive) == 0;
}

// Takes tabs and semicolons alike. A repeated name keeps its first place and spelling: "Enamn;
// Fnamn;ENAMN" gives Enamn, Fnamn.
QStringList SplitColumnList(const QString &list) {
  QStringList items;
  QString text = list;
  text.replace(QLatin1Char(';'), QLatin1Char('\t'));
  for (const QString &item : text.split(QLatin1Char('\t'))) {
    const QString name = item.trimmed();
    if (name.isEmpty()) continue;
    bool seen = false;
    for (const QString &kept : items) seen = seen || SameTextStr(kept, name);
    if (!seen) items.append(name);
  }
  return items;
}

// Compares whole items, so "extra1" is not found in a list that only has "extra10".
bool ColumnListHas(const QString &list, const QString &name) {
  for (const QString &item : SplitColumnList(list))
    if (SameTextStr(item, name)) return true;
  return false;
}

// The first entry with the name decides. If it has no "=", no whole number or a negative one, the
// result is -1, even when a later entry holds a usable width.
int ColumnWidthFromList(const QString &name, const QString &widthList) {
  QString text = widthList;
  text.replace(QLatin1Char(';'), QLatin1Char('\t'));
  for (const QString &item : text.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    const QString key = (eq < 0 ? item : item.left(eq)).trimmed();
    if (!SameTextStr(key, name)) continue;
    if (eq < 0) return -1;
    bool ok = false;
    const int width = item.mid(eq + 1).trimmed().toInt(&ok);
    return ok && width >= 0 ? width : -1;
  }
  return -1;
}

// Only a negative result moves on to the next source, so a user's "ENAMN=0" gives 0 and not the
// built-in 100.
int CardColumnWidth(const QString &name, int fallback) {
  int width = ColumnWidthFromList(name, RegisterUnit().UserColumnWidths);
  if (width < 0) width = ColumnWidthFromList(name, QString::fromUtf8(kDefaultColumnWidths));
  return width < 0 ? fallback : width;
}

QString GetDefaultFieldCaptions() {
  QList<CaptionEntry> entries = CaptionEntries(QString::fromUtf8(kDefaultFieldCaptions));
  const QString keys = QString::fromUtf8(kKeyColumns);
  entries.removeIf([&](const CaptionEntry &entry) { return ColumnListHas(keys, entry.column); });
  // Added after the filter, which would take it out again as one of the key columns.
  entries.append({QStringLiteral("id_person"), QStringLiteral("id_person")});
  return CaptionRecord(entries);
}

QString GetFieldCaptionsWithoutPersonId() { return CaptionsWithout({QStringLiteral("id_person")}); }

QString GetSearchFieldCaptions() {
  return CaptionsWithout({QStringLiteral("id_person"), QStringLiteral("Status"), QStringLiteral("Kon")});
}

// The choices follow the order of the default captions and carry those captions, not the user's.
// With ActiveExtraFields "extra2" they are the eight fixed columns and "Övrigt 2".
QString GetPersonFieldChoices() {
  static const char *const always[] = {"Enamn",    "Fnamn",   "Personnr", "CoAdress",
                                       "UtAdress", "Postnrort", "Telefon", "Epost"};
  QList<CaptionEntry> chosen;
  for (const CaptionEntry &entry : CaptionEntries(GetDefaultFieldCaptions())) {
    bool take = false;
    for (const char *name : always) take = take || SameTextStr(entry.column, QString::fromUtf8(name));
    for (const char *extra : {"extra1", "extra2", "extra3"})
      if (SameTextStr(entry.column, QString::fromUtf8(extra)))
        take = ColumnListHas(RegisterUnit().ActiveExtraFields, entry.column);
    if (take) chosen.append(entry);
  }
  return CaptionRecord(chosen);
}

QString GetFieldCaption(const QString &column) {
  QString caption = CaptionOf(column, RegisterUnit().UserFieldCaptions);
  if (caption.isNull()) caption = CaptionOf(column, QString::fromUtf8(kDefaultFieldCaptions));
  return caption.isNull() ? column : caption;
}

// With the user caption "Enamn=Namn", both "Namn" and the built-in "Efternamn" lead to Enamn. An
// unknown caption comes back unchanged, so a column name can be passed as well.
QString GetFieldNameForCaption(const QString &caption) {
  QString column = ColumnOf(caption, RegisterUnit().UserFieldCaptions);
  if (column.isNull()) column = ColumnOf(caption, QString::fromUtf8(kDefaultFieldCaptions));
  return column.isNull() ? caption : column;
}

// Does nothing on a closed record set. Names in ColumnOrder that the set lacks are skipped.
void ApplyCardFieldLayout(RecordSet &dataSet) {
  if (!dataSet.Active()) return;
  const RegisterUnitState &unit = RegisterUnit();
  const QStringList order = SplitColumnList(unit.ColumnOrder);
  for (int i = 0; i < order.size(); ++i)
    if (RecordField *field = dataSet.FindField(order.at(i))) field->SetIndex(i);
  const QString keys = QString::fromUtf8(kKeyColumns);
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    RecordField *field = dataSet.Field(i);
    QString caption = CaptionOf(field->FieldName(), unit.UserFieldCaptions);
    if (caption.isNull()) caption = CaptionOf(field->FieldName(), QString::fromUtf8(kDefaultFieldCaptions));
    // A field with no caption in either record keeps the label it has.
    if (!caption.isNull()) field->SetDisplayLabel(caption);
    // Set both ways, so a column taken off the hidden list shows again at the next call.
    field->SetVisible(!ColumnListHas(keys, field->FieldName()) &&
                      !ColumnListHas(unit.HiddenColumns, field->FieldName()));
  }
}

QString CardStatusCaption(qint64 status) {
  // The "=" belongs to the prefix, so that a code matches whole: 3 looks for "3=" and gives
  // "Spärrat". A status without an entry, such as 7, gives a null text.
  const QString code = QString::number(status) + QLatin1Char('=');
  for (const QString &entry : QString::fromUtf8(kCardStatusValueList).split(QLatin1Char(';')))
    if (entry.startsWith(code)) return entry.mid(code.size());
  return QString();
}

QString LogTypeCaption(int logType) {
  switch (logType) {
    case 1:
      return QStringLiteral("Skapat");
    case 3:
      return QStringLiteral("Ändrat");
    case 4:
      // OrderMode is read at each call, whereas TfrmDB::FormCreate picks the matching image just
      // once, when the data module is made.
      return RegisterUnit().OrderMode ? QStringLiteral("Skickat") : QStringLiteral("Utskrivet");
    case 6:
      return QStringLiteral("Spärrtjänst");
    case 9:
      return QStringLiteral("Borttaget");
    default:
      return QString();
  }
}
