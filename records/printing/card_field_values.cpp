/*
 * Collects the data of one card row and turns it into named text values for the layout engine. A
 * record set's current row, the issuer data, the notes and the logged-in user are first gathered
 * into a plain CardFieldInputs, which CardFieldValueLines then turns into an ordered list without
 * touching the database or the engine. BuildCardFieldValues puts that list into the shared engine,
 * so it has to run before a layout is drawn for that card. The two functions that list data fields
 * use column names and captions alone, and CardLayoutDataFields runs the same line builder on
 * empty values to learn the names.
 */
#include "records/printing/card_field_values.h"

#include "common/users/current_user.h"
#include "common/config/issuer_configuration.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/tagged_records.h"
#include "database/card_data/card_numbers.h"
#include "database/card_data/card_values.h"
#include "database/card_data/notes.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/print_variables.h"
#include "records/settings/new_card_settings.h"

namespace {

// The order matters: the index is the layout code plus 1, and both lookups below count on it.
const QStringList kPermitLayoutFiles = {QStringLiteral("morvikFP.vxb"), QStringLiteral("morvikEU.vxb"),
                                        QStringLiteral("DuZor.vxb")};

// Columns that get lines of their own form instead of their stored value.
const QStringList kColumnsWithOwnLines = {QStringLiteral("TILLSTNR"), QStringLiteral("GILTIGTTOM"),
                                          QStringLiteral("KON"), QStringLiteral("PASSAGE")};
// Columns a document layout is not offered.
const QStringList kKeyColumns = {QStringLiteral("Id_Kort"), QStringLiteral("Id_Person"),
                                 QStringLiteral("pFilter"), QStringLiteral("DizozOvorEzuz")};

// Case is ignored because spellings differ, such as "Id_Kort" here and "ID_KORT" where the notes
// are read.
bool ContainsNoCase(const QStringList &list, const QString &name) {
  return list.contains(name, Qt::CaseInsensitive);
}

// The result is a reference to the caller's set or to the data module's card list, so it must not
// outlive either. Without a data module there is nothing to fall back on and an AppError is
// thrown.
const RecordSet &CardsOrCardList(const RecordSet *cards) {
  if (cards) return *cards;
  TfrmDB *module = frmDB();
  if (!module) throw AppError(QStringLiteral("Databasen är inte öppen"));
  return module->TKort;
}

// A missing column and a NULL value both give an empty string, so callers can't tell them apart.
QString FieldText(const RecordSet &cards, const QString &name) {
  const RecordField *field = cards.FindField(name);
  return field && !field->IsNull() ? field->AsString() : QString();
}

// A column the set lacks counts as 0: a missing PASSAGE then gives no "passage" line, and a
// missing KON leaves isMan false.
qint64 FieldInteger(const RecordSet &cards, const QString &name) {
  const RecordField *field = cards.FindField(name);
  return field ? field->AsInteger() : 0;
}

}  // namespace

// Code 0 becomes index 1, "morvikEU.vxb"; a code such as 5 is first turned into -1 and so gives
// index 0, "morvikFP.vxb".
QString PermitLayoutFileName(int layoutCode) {
  if (layoutCode < -1 || layoutCode > 1) layoutCode = -1;
  return kPermitLayoutFiles.at(layoutCode + 1);
}

// The inverse of PermitLayoutFileName: index 2 gives code 1. When no name matches, layoutCode
// keeps the value the caller had in it.
bool PermitLayoutCodeOf(const QString &fileName, int &layoutCode) {
  for (int i = 0; i < kPermitLayoutFiles.size(); ++i) {
    if (kPermitLayoutFiles.at(i).compare(fileName, Qt::CaseInsensitive) == 0) {
      layoutCode = i - 1;
      return true;
    }
  }
  return false;
}

QString LayoutLineBreaks(QString text) {
  const QString mark(QChar(0x00FF));
  // The pair has to go first; otherwise the CR and the LF would be replaced one by one and a
  // single line break would become two marks.
  text.replace(QStringLiteral("\r\n"), mark);
  text.replace(QLatin1Char('\r'), mark);
  text.replace(QLatin1Char('\n'), mark);
  return text;
}

// Works on its argument alone, so CardLayoutDataFields can call it with blank values to get the
// names. Lines are appended without a check for duplicates.
NamedValues CardFieldValueLines(const CardFieldInputs &in) {
  NamedValues lines;
  const auto add = [&lines](const QString &name, const QString &value) { lines.append({name, value}); };
  for (const auto &column : in.columns)
    if (!ContainsNoCase(kColumnsWithOwnLines, column.first)) add(column.first, column.second);
  if (in.passage == 1) add(QStringLiteral("passage"), QStringLiteral("Passagerare"));
  if (in.passage == 2) add(QStringLiteral("passage"), QStringLiteral("Förare"));
  add(QStringLiteral("tillstnr"), in.permitBarcode);
  // Plain joining without padding: code "0180" and number "123" give "0180123".
  add(QStringLiteral("streckkod"), in.municipalityCode + in.permitNumber);
  add(QStringLiteral("kommunkod"), in.municipalityCode);
  add(QStringLiteral("kommunnamn"), in.municipalityName);
  add(QStringLiteral("kommunqzeurad1"), in.issuerRow1);
  add(QStringLiteral("kommunqzeurad2"), in.issuerRow2);
  // Layout 1 shows the date as stored, the other layouts with an abbreviated month;
  // "realgiltigttom" carries the stored form for every layout.
  add(QStringLiteral("giltigttom"), in.layout == 1 ? in.validUntil : FormatDateMonthAbbrev(in.validUntil));
  add(QStringLiteral("realgiltigttom"), in.validUntil);
  add(QStringLiteral("fnamnenamn"), in.fullName);
  add(QStringLiteral("birthyear"), in.birthYear);
  add(QStringLiteral("kommunlogo"), in.issuerLogo);
  add(QStringLiteral("löpnummer"), in.permitNumber);
  // The code is cut by position: "0180" gives "01" here and "80" for "kommunid". A shorter code
  // gives shorter or empty parts, not an error.
  add(QStringLiteral("län"), in.municipalityCode.left(2));
  add(QStringLiteral("kommunid"), in.municipalityCode.mid(2, 2));
  // The letter for a woman depends on the layout: "F" in layout 1, "K" in the others. A man is "M"
  // in all of them.
  add(QStringLiteral("kon"), in.isMan ? QStringLiteral("M") : in.layout == 1 ? QStringLiteral("F")
                                                                            : QStringLiteral("K"));
  add(QStringLiteral("idag"), in.today);
  add(QStringLiteral("Dagens datum"), in.today);
  add(QStringLiteral("Notes.Person"), LayoutLineBreaks(in.personNote));
  add(QStringLiteral("Notes.Card"), LayoutLineBreaks(in.cardNote));
  add(QStringLiteral("User.Signature"), in.userLogin);
  add(QStringLiteral("User.Name"), in.userName);
  add(QStringLiteral("User.Mail"), in.userMail);
  add(QStringLiteral("User.Phone"), in.userPhone);
  return lines;
}

CardFieldInputs ReadCardFieldInputs(const RecordSet &cards) {
  CardFieldInputs in;
  // All columns are kept here, even the four that later get lines of their own, because
  // BuildCardFieldValues needs the full list of column names.
  for (int i = 0; i < cards.FieldCount(); ++i) {
    const RecordField *field = cards.Field(i);
    in.columns.append({field->FieldName(), field->IsNull() ? QString() : field->AsString()});
  }
  in.passage = int(FieldInteger(cards, QStringLiteral("PASSAGE")));
  in.layout = int(FieldInteger(cards, QStringLiteral("LAYOUT")));
  in.isMan = FieldInteger(cards, QStringLiteral("KON")) != 0;
  in.permitNumber = FieldText(cards, QStringLiteral("TILLSTNR"));
  in.validUntil = FieldText(cards, QStringLiteral("GILTIGTTOM"));
  in.permitBarcode = GetPermitBarcodeText(cards);
  in.fullName = GetFullName(cards);
  in.birthYear = GetBirthYear(cards);

  const IssuerConfig issuer = IssuerConfiguration();
  in.municipalityCode = issuer.municipalityCode;
  in.municipalityName = issuer.municipalityName;
  const IssuerSettings &rows = IssuerSettingsState();
  in.issuerRow1 = rows.row1;
  in.issuerRow2 = rows.row2;
  in.issuerLogo = rows.logo;

  // The notes are read over the record set's own connection, so the set must have one.
  DbConnection &connection = *cards.Connection();
  in.personNote = ReadPersonNote(connection, FieldInteger(cards, QStringLiteral("ID_PERSON")));
  in.cardNote = ReadCardNote(connection, FieldInteger(cards, QStringLiteral("ID_KORT")));

  const CurrentUserRecord &user = CurrentUser();
  in.userLogin = user.login;
  in.userName = user.fullName;
  in.userMail = user.email;
  in.userPhone = user.phone;
  in.today = DateToIsoStr(Today());
  return in;
}

void BuildCardFieldValues(const RecordSet *cards) {
  // Everything is read before the engine is touched; if a query throws, the engine still holds its
  // earlier lists.
  const CardFieldInputs inputs = ReadCardFieldInputs(CardsOrCardList(cards));
  const NamedValues lines = CardFieldValueLines(inputs);
  LayoutEngine &engine = Engine();
  engine.PrintVariableList.emplace();
  engine.FixedTextList.emplace();
  // The card's columns hold what was typed into the card: an image path
  // built from them may not leave its folder.
  engine.CardValueNames.clear();
  // Taken from the inputs and not from the finished lines, so TILLSTNR, GILTIGTTOM, KON and
  // PASSAGE are in it too.
  for (const auto &column : inputs.columns) engine.CardValueNames.append(column.first);
  for (const auto &line : lines) {
    if (line.first.startsWith(QLatin1String("User.")))
      AddPrintVariable(line.first, line.second);
    else
      engine.PrintVariableList->append(line.first + QLatin1Char('\t') + line.second);
  }
}

QString GetAvailableDataFields(const RecordSet *cards) {
  const RecordSet &set = CardsOrCardList(cards);
  QString fields;
  for (int i = 0; i < set.FieldCount(); ++i) {
    const RecordField *field = set.Field(i);
    if (ContainsNoCase(kKeyColumns, field->FieldName())) continue;
    // The validity column is offered twice: under "realgiltigttom" with its plain label, and under
    // its own name with " special" added, matching the two date forms CardFieldValueLines makes.
    if (field->FieldName().compare(QLatin1String("GILTIGTTOM"), Qt::CaseInsensitive) == 0) {
      fields = SetTagValue(QStringLiteral("realgiltigttom"), field->DisplayLabel(), fields);
      fields = SetTagValue(field->FieldName(), field->DisplayLabel() + QStringLiteral(" special"), fields);
    } else {
      fields = SetTagValue(field->FieldName(), field->DisplayLabel(), fields);
    }
  }
  const char *const fixed[][2] = {
      {"Notes.Person", "Anteckningar person"}, {"Notes.Card", "Anteckningar kort"},
      {"Dagens datum", "Dagens datum"},        {"kommunkod", "Kommunkod"},
      {"kommunnamn", "Kommunnamn"},            {"User.Signature", "Handläggare.Signatur"},
      {"User.Name", "Handläggare.Namn"},       {"User.Mail", "Handläggare.E-post"},
      {"User.Phone", "Handläggare.Telefon"},
  };
  for (const auto &entry : fixed)
    fields = SetTagValue(QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]), fields);
  return fields;
}

namespace {

// The captions of the card's values that are no column of the card.
QString CardValueCaption(const QString &name) {
  static const char *const kCaptions[][2] = {
      {"passage", "Passagerare eller förare"},
      {"tillstnr", "Tillståndsnummer med kontrollsiffra"},
      {"streckkod", "Streckkod"},
      {"kommunqzeurad1", "Utfärdare rad 1"},
      {"kommunqzeurad2", "Utfärdare rad 2"},
      {"giltigttom", "Giltigt tom (kort form)"},
      {"realgiltigttom", "Giltigt tom"},
      {"fnamnenamn", "Förnamn och efternamn"},
      {"birthyear", "Födelseår"},
      {"kommunlogo", "Kommunens logotyp"},
      {"löpnummer", "Löpnummer"},
      {"län", "Länskod"},
      {"kommunid", "Kommunnummer i länet"},
      {"kon", "Kön (M/K)"},
      {"idag", "Idag"},
  };
  // A name outside the table is returned unchanged, so an ordinary column gets its own name as
  // caption.
  for (const auto &caption : kCaptions)
    if (name.compare(QString::fromUtf8(caption[0]), Qt::CaseInsensitive) == 0) return QString::fromUtf8(caption[1]);
  return name;
}

// True when a field of the tagged record already has the caption.
bool HasCaption(const QString &fields, const QString &caption) {
  // Takes everything after the first "=", so a caption that itself holds "=" is compared whole:
  // "län=Länskod" gives "Länskod".
  for (const QString &entry : fields.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    if (entry.section(QLatin1Char('='), 1).compare(caption, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

QString CardLayoutDataFields(const RecordSet *cards) {
  const RecordSet &set = CardsOrCardList(cards);
  QString fields = GetAvailableDataFields(&set);
  // The names of the card's values, from its columns alone: no value is
  // read. Both passage values give the one line "passage". Each is offered
  // under a caption of its own (the designer keeps one field per caption).
  CardFieldInputs names;
  for (int i = 0; i < set.FieldCount(); ++i) names.columns.append({set.Field(i)->FieldName(), QString()});
  // With the default 0 no "passage" line would be made and the name would be missing from the
  // list.
  names.passage = 1;
  for (const auto &line : CardFieldValueLines(names)) {
    // The key columns were left out of fields above, so HasTag alone would let them back in here.
    if (ContainsNoCase(kKeyColumns, line.first) || HasTag(line.first, fields)) continue;
    QString caption = CardValueCaption(line.first);
    // If "Löpnummer" is already taken as a caption, the value "löpnummer" is offered as "Löpnummer
    // (löpnummer)".
    if (HasCaption(fields, caption)) caption += QStringLiteral(" (") + line.first + QLatin1Char(')');
    fields = SetTagValue(line.first, caption, fields);
  }
  return fields;
}
