/*
 * Computes test table contents and can then break a finished file. CardColumns and CardRow
 * describe the card data both databases share and must stay in step: a row holds one value per
 * column in the same order, and each database appends its own columns and values after them. Card
 * rows depend on the card number alone, so a test can work out what a card must hold. PatternBytes
 * fills binary fields from a seed, while DamageLongValueChain edits the raw pages of a file
 * already written.
 */
#include "tests/support/access_fixtures.h"

#include <QDateTime>
#include <QFile>

using namespace jet4;

namespace {

// CardRow picks from these two arrays with card % 7 and card % 6, so neither may become shorter
// than its modulus. The bytes are read with fromUtf8, which needs the literals to be compiled as
// UTF-8.
const char *const kSurnames[] = {"Öberg", "Åström", "Lindén", "Ek", "Bäckström", "Nilsson", "Ärlig"};
const char *const kFirstNames[] = {"Anna", "Erik", "Åsa", "Örjan", "Märta", "Per"};

// The card columns the two generations share, up to "EXTRA3".
QList<Column> CardColumns() {
  // Positions matter here: OldDatabaseTables overwrites values by index, with ID_PERSON as 1 and
  // ENAMN as 8.
  QList<Column> columns = {{QStringLiteral("ID_KORT"), LongInt}, {QStringLiteral("ID_PERSON"), LongInt},
                           {QStringLiteral("PFILTER"), Int},     {QStringLiteral("STATUS"), Int},
                           {QStringLiteral("KON"), Int},         {QStringLiteral("PASSAGE"), Int},
                           {QStringLiteral("LAYOUT"), Int}};
  const struct {
    const char *name;
    int size;
  } texts[] = {{"TILLSTNR", 8},   {"ENAMN", 30},      {"FNAMN", 30},      {"PERSONNR", 13},  {"COADRESS", 30},
               {"UTADRESS", 30},  {"POSTNRORT", 30},  {"TELEFON", 20},    {"DIARIENR", 20},  {"UTFARDAT", 10},
               {"GILTIGTFRM", 10}, {"GILTIGTTOM", 10}, {"SKAPAT", 10},     {"SENAST", 10},    {"UTSKRIVET", 10},
               {"SIGNATUR", 10},  {"EXTRA1", 10},     {"EXTRA2", 10},     {"EXTRA3", 10}};
  for (const auto &text : texts) columns.append({QString::fromLatin1(text.name), Text, text.size});
  return columns;
}

// Different divisors (3, 9, 10) decide which nullable columns are null, so the gaps fall in
// different combinations from row to row. Card 17, for example, has holder 1116, surname "Ek",
// number "00017" and the issue date 2015-02-21, 51 days after 2015-01-01.
QVariantList CardRow(int card) {
  // Cards 1 to 200 get holders 1100 to 1299 and card 201 starts again at 1100. Cards 201 to 300
  // are thus second cards of holders 1100 to 1199, and the same limit sets their PFILTER to 1.
  const int holder = 1100 + (card - 1) % 200;
  const QString surname = QString::fromUtf8(kSurnames[card % 7]);
  const QDate issued = QDate(2015, 1, 1).addDays(card * 3);
  const QString date = issued.toString(Qt::ISODate);
  // PERSONNR fills its 13 characters exactly: card 17 gives 40 + 17 = 57, then 101 + 17 = 118
  // padded to 0118, then 1017, together "19570118-1017". The middle part stays within 0101 to
  // 0127, so it is a real day in January.
  return {card,
          holder,
          card > 200 ? 1 : 0,
          1 + card % 6,
          card % 2,
          card % 3 == 0 ? QVariant() : QVariant(card % 2),
          1,
          QStringLiteral("%1").arg(card, 5, 10, QLatin1Char('0')),
          surname,
          QString::fromUtf8(kFirstNames[card % 6]),
          QStringLiteral("19%1%2-%3").arg(40 + card % 50).arg(101 + card % 27, 4, 10, QLatin1Char('0')).arg(1000 + card),
          card % 10 == 0 ? QVariant(QStringLiteral("c/o Ängsgården")) : QVariant(),
          QStringLiteral("Storgatan %1").arg(card),
          card % 4 == 0 ? QStringLiteral("352 30 Växjö") : QStringLiteral("222 20 Lund"),
          card % 5 == 0 ? QVariant(QString(QLatin1String(""))) : QVariant(QStringLiteral("0470-%1").arg(10000 + card)),
          QStringLiteral("D-%1").arg(card),
          date,
          date,
          issued.addYears(4).toString(Qt::ISODate),
          date,
          date,
          card % 9 == 0 ? QVariant() : QVariant(date),
          QStringLiteral("sign"),
          QVariant(),
          QVariant(),
          QVariant()};
}

}  // namespace

// Runs a linear congruential generator in unsigned 32-bit arithmetic, where overflow wraps by
// definition. With the same seed, a shorter result is the beginning of a longer one.
QByteArray PatternBytes(int size, int seed) {
  QByteArray bytes(size, 0);
  // The multiplication keeps neighbouring seeds such as 1 and 2 from starting at nearly equal
  // states.
  quint32 state = quint32(seed) * 2654435761u + 1;
  for (int i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 23, as the low bits of such a generator repeat after short periods; the
    // lowest one merely alternates.
    bytes[i] = char(state >> 16);
  }
  return bytes;
}

QList<Table> OldDatabaseTables() {
  Table cards;
  cards.name = QStringLiteral("morvikeu");
  cards.columns = CardColumns();
  cards.columns.append({QStringLiteral("GAMMALT"), Text, 10});
  for (int card = 1; card <= 300; ++card) cards.rows.append(CardRow(card) << QStringLiteral("gammal"));
  // Row 301 has ID_KORT 17 again, but holder 1299 instead of 1116, another surname and a null
  // GAMMALT, so a test can tell which of the two rows it got.
  QVariantList again = CardRow(17);
  again[1] = 1299;
  again[8] = QStringLiteral("Dubblett");
  cards.rows.append(again << QVariant());

  // The notes belong to the first card, the last card and card 135, whose holder 1234 (1100 + 134)
  // also has a note in AntP. leftJustified pads to 3,000 characters in total, not by 3,000.
  Table cardNotes{QStringLiteral("AntK"),
                  {{QStringLiteral("ID_KORT"), LongInt}, {QStringLiteral("ANTECKNING"), Memo}},
                  {{1, QStringLiteral("Ansökan inkom per post.")},
                   {135, QStringLiteral("Lång anteckning ").leftJustified(3000, QLatin1Char('x'))},
                   {300, QStringLiteral("Förnyat kort")}}};
  Table personNotes{QStringLiteral("AntP"),
                    {{QStringLiteral("ID_PERSON"), LongInt}, {QStringLiteral("ANTECKNING"), Memo}},
                    {{1234, QStringLiteral("Ringer helst på förmiddagen.")}, {1235, QStringLiteral("Tolk behövs")}}};
  Table system{QStringLiteral("System"), {{QStringLiteral("LOPNR"), Text, 8}}, {{QStringLiteral("00042")}}};
  return {cards, cardNotes, personNotes, system};
}

QList<Table> WindowsRegisterTables() {
  Table cards;
  cards.name = QStringLiteral("QzData");
  cards.columns = CardColumns();
  cards.columns.append({QStringLiteral("Epost"), Text, 50});
  cards.columns.append({QStringLiteral("DizozOvorEzuz"), LongInt});
  // The values are appended in the order of the two extra columns. Card 8 gets both, card 2 only
  // the number and card 1 neither.
  for (int card = 1; card <= 300; ++card)
    cards.rows.append(CardRow(card) << (card % 8 == 0 ? QVariant(QStringLiteral("kort%1@växjö.se").arg(card)) : QVariant())
                                    << (card % 2 == 0 ? QVariant(1) : QVariant()));

  const QDateTime when(QDate(2018, 6, 12), QTime(14, 30, 15));
  // Rows are keyed by holder, not by card. The date columns are text, and the photo dates come
  // with a time, without one and as null.
  Table images{QStringLiteral("Images"),
               {{QStringLiteral("im_ID_Person"), LongInt},
                {QStringLiteral("Photo"), Ole},
                {QStringLiteral("Signature"), Ole},
                {QStringLiteral("PhotoDate"), Text, 30},
                {QStringLiteral("SignatureDate"), Text, 30}},
               {{1100, PatternBytes(40, 1), QVariant(), QStringLiteral("2018-06-12 14:30"), QVariant()},
                {1101, PatternBytes(2000, 2), PatternBytes(300, 3), QStringLiteral("2018-06-12"), QStringLiteral("2018-06-13")},
                {1102, PatternBytes(10240, 4), QByteArray(), QVariant(), QVariant()}}};
  // The id is a card number in the rows of NoteType 0 (1 and 2) and a holder number in the row of
  // NoteType 1 (1100). The last row has nothing but these two values.
  Table notes{QStringLiteral("Notes"),
              {{QStringLiteral("NoteType"), LongInt},
               {QStringLiteral("id"), LongInt},
               {QStringLiteral("Data"), Memo},
               {QStringLiteral("NoteDate"), DateTime},
               {QStringLiteral("NoteUser"), Text, 50}},
              {{0, 1, QStringLiteral("Kortanteckning"), when, QStringLiteral("anna")},
               {1, 1100, QString(3000, QChar(0x00e5)), when.addDays(1), QStringLiteral("erik")},
               {0, 2, QVariant(), QVariant(), QVariant()}}};
  Table attachments{QStringLiteral("Attachments"),
                    {{QStringLiteral("AttachmentID"), LongInt, 0, true},
                     {QStringLiteral("PersonID"), LongInt},
                     {QStringLiteral("FileName"), Text, 255},
                     {QStringLiteral("FileType"), Text, 100},
                     {QStringLiteral("FileCreated"), DateTime},
                     {QStringLiteral("FileChanged"), DateTime},
                     {QStringLiteral("FileAccessed"), DateTime},
                     {QStringLiteral("FileSize"), LongInt},
                     {QStringLiteral("FileData"), Ole}},
                    {{3, 1100, QStringLiteral("intyg.pdf"), QStringLiteral("pdf"), when, when, when, 5000, PatternBytes(5000, 5)},
                     {7, 1101, QStringLiteral("läkarintyg.txt"), QStringLiteral("txt"), when, when, when, 12, QByteArray("Läkarintyg\r\n")}}};
  Table log{QStringLiteral("Log"),
            {{QStringLiteral("LogID"), LongInt, 0, true},
             {QStringLiteral("LogType"), Int},
             {QStringLiteral("id"), LongInt},
             {QStringLiteral("pid"), LongInt},
             {QStringLiteral("status"), Int},
             {QStringLiteral("data"), Memo},
             {QStringLiteral("LogUser"), Text, 50},
             {QStringLiteral("LogDate"), Text, 30}},
            {}};
  // LogID runs 2, 4 up to 40 for the first twenty rows, then jumps to 142 and ends at 180, so it
  // can't be derived from the row's position.
  for (int i = 1; i <= 40; ++i)
    log.rows.append({i * 2 + (i > 20 ? 100 : 0), 1 + i % 9, i, 1100 + i, 1 + i % 6,
                     QStringLiteral("Ändrat kort %1").arg(i), QStringLiteral("anna"), QStringLiteral("2018-06-12 10:%1").arg(i % 60, 2, 10, QLatin1Char('0'))});
  // Values are text even where they look like numbers: "00300" keeps its leading zeros and "2,5"
  // its decimal comma.
  Table settings{QStringLiteral("Settings"),
                 {{QStringLiteral("settingID"), LongInt, 0, true},
                  {QStringLiteral("Workstation"), Text, 50},
                  {QStringLiteral("Section"), Text, 255},
                  {QStringLiteral("Name"), Text, 255},
                  {QStringLiteral("Value"), Memo}},
                 {{1, QStringLiteral("SYSTEM"), QStringLiteral("Nytt kort"), QStringLiteral("Senaste Löpnummer"), QStringLiteral("00300")},
                  {4, QStringLiteral("KASSA1"), QStringLiteral("Utskrift"), QStringLiteral("Vänsterkant"), QStringLiteral("2,5")}}};
  return {cards, images, notes, attachments, log, settings};
}

// Loads the whole file, finds the first page in file order that passes for part of a chain,
// changes its pointer in memory and writes everything back. The file must be closed by its writer
// before this runs.
bool DamageLongValueChain(const QString &file, ChainDamage damage) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = in.readAll();
  in.close();
  const int kPage = 4096;
  // The division drops an incomplete page at the end, so the header reads below stay inside the
  // buffer.
  const qsizetype pages = bytes.size() / kPage;
  // The cast to quint8 matters where char is signed: a byte of 0x90 would otherwise widen to a
  // negative number and spoil the result.
  const auto word16 = [&bytes](qsizetype at) { return int(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8)); };
  const auto word32 = [&](qsizetype at) { return quint32(word16(at)) | (quint32(word16(at + 2)) << 16); };
  // The range check also lets this take a page number straight from a pointer in the file.
  const auto isLongValuePage = [&](qsizetype page) {
    return page > 0 && page < pages && bytes.mid(page * kPage + 4, 4) == QByteArray("LVAL");
  };
  for (qsizetype page = 1; page < pages; ++page) {
    if (!isLongValuePage(page)) continue;
    // The first row's offset is the 16-bit word at 14, and the mask removes the flag bits above
    // it.
    const qsizetype base = page * kPage;
    // A chain's page holds one row that begins with where the next page is
    // (row 0 of another long-value page).
    const qsizetype start = base + (word16(base + 14) & 0x1fff);
    // A pointer holds the page number in its upper 24 bits and the row in the lowest byte, so
    // 0x00000500 means page 5, row 0.
    const quint32 next = word32(start);
    // A chain's last page has 0 here and is passed over. The other tests keep out pages that hold
    // several rows or whose first bytes don't lead to another long-value page.
    if (word16(base + 12) != 1 || next == 0 || (next & 0xff) != 0 || !isLongValuePage(qsizetype(next >> 8))) continue;
    // For page 5 the self-reference is 0x00000500; the other case uses the highest page number
    // that 24 bits can hold.
    const quint32 target = damage == ChainDamage::BackToItself ? quint32(page) << 8 : 0xFFFFFFu << 8;
    // Written with the lowest byte first, matching how word32 reads it.
    for (int i = 0; i < 4; ++i) bytes[start + i] = char((target >> (8 * i)) & 0xff);
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
  }
  return false;
}
