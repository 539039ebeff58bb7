/*
 * Fills a register database with made-up card holders, their cards, photos and notes and, for a
 * whole register, attachments, log rows and settings. One seeded random generator is handed
 * through the helpers that make names, numbers, dates and pictures, so a draw added, dropped or
 * moved changes what follows it for the same seed. The main loop makes one holder at a time and
 * gives the rows to a batch writer per table, which sends them in the form the connection's engine
 * takes. The rows go in within one transaction, and the counts returned are kept as the rows are
 * made.
 */
#include "tests/support/register_generator.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <memory>

#include "common/text/check_digits.h"
#include "database/db_connection.h"

namespace {

// Pick reads these lists as UTF-8, so å, ä and ö depend on the file staying in that encoding. The
// number of entries bounds the draw: a name added or removed changes what a given seed picks.
const char *const kSurnames[] = {
    "Andersson", "Johansson", "Karlsson",  "Nilsson",   "Eriksson",  "Larsson",   "Olsson",   "Persson",
    "Svensson",  "Gustafsson", "Pettersson", "Jonsson", "Jansson",   "Hansson",   "Bengtsson", "Jönsson",
    "Lindberg",  "Jakobsson", "Magnusson", "Lindström", "Olofsson",  "Lindqvist", "Lindgren", "Berg",
    "Axelsson",  "Bergström", "Lundberg",  "Lind",      "Lundgren",  "Lundqvist", "Mattsson", "Berglund",
    "Fredriksson", "Sandberg", "Henriksson", "Forsberg", "Sjöberg",  "Wallin",    "Engström", "Eklund",
    "Danielsson", "Lundin",   "Håkansson", "Björk",     "Bergman",   "Gunnarsson", "Holm",    "Wikström",
    "Samuelsson", "Isaksson", "Fransson",  "Bergqvist", "Nyström",   "Holmberg",  "Arvidsson", "Löfgren",
    "Söderberg", "Nyberg",    "Blomqvist", "Claesson",  "Nordström", "Mårtensson", "Lundström", "Åberg",
    "Öberg",     "Ängström",  "Ärlig",     "Åkesson",   "Östlund",   "Zetterberg", "Dahl",    "Hedlund"};
const char *const kWomen[] = {"Anna",   "Eva",    "Maria",  "Karin",  "Kristina", "Lena",    "Sara",
                              "Kerstin", "Emma",  "Ingrid", "Marie",  "Malin",    "Jenny",   "Birgitta",
                              "Inger",  "Annika", "Linnéa", "Elin",   "Åsa",      "Märta",   "Ulla",
                              "Agneta", "Sofia",  "Ida",    "Hanna",  "Gunilla",  "Elsa",    "Astrid"};
const char *const kMen[] = {"Lars",  "Mikael", "Anders", "Johan",  "Erik",   "Per",    "Karl",   "Peter",
                            "Thomas", "Jan",   "Daniel", "Fredrik", "Hans",  "Bengt",  "Åke",    "Göran",
                            "Nils",  "Sven",   "Björn",  "Mats",   "Stefan", "Olof",   "Gösta",  "Bo",
                            "Ulf",   "Magnus", "Jörgen", "Leif"};
const char *const kStreets[] = {"Storgatan", "Kungsgatan", "Drottninggatan", "Skolgatan", "Kyrkogatan",
                                "Järnvägsgatan", "Ågatan", "Östra vägen", "Sjövägen", "Björkvägen"};
const char *const kTowns[] = {"352 30 Växjö", "111 22 Stockholm", "411 05 Göteborg", "211 20 Malmö",
                              "751 05 Uppsala", "581 02 Linköping", "702 10 Örebro", "901 03 Umeå"};
// Status and its share out of 100: current, not printed, blocked,
// cancelled, application, refused, expired; removed cards are negative.
const int kStatuses[][2] = {{1, 60}, {2, 6}, {3, 4}, {4, 6}, {5, 8}, {6, 4}, {7, 9}, {-1, 3}};

template <size_t N>
QString Pick(QRandomGenerator &random, const char *const (&list)[N]) {
  return QString::fromUtf8(list[random.bounded(int(N))]);
}

// A year counts as 365 days, so a span with a leap year ends a day early: 2008 with 4 years draws
// offsets 0 to 1459, and the last possible day is 2011-12-30.
QString Day(QRandomGenerator &random, int fromYear, int years) {
  const QDate day = QDate(fromYear, 1, 1).addDays(random.bounded(years * 365));
  return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// "yyyymmdd-nnnc" with the Luhn check digit over yymmddnnn; the third digit
// of nnn is odd for a man.
QString PersonalNumber(QRandomGenerator &random, bool man) {
  const QDate born = QDate(1925, 1, 1).addDays(random.bounded(80 * 365));
  int serial = random.bounded(1000);
  // A serial of the wrong parity moves up by one, and the remainder keeps it at three digits: 042
  // for a man becomes 043, 999 for a woman becomes 000.
  if ((serial % 2 == 1) != man) serial = (serial + 1) % 1000;
  const QString digits = born.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0'));
  return born.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') + digits.right(3) + LuhnCheckDigit(digits);
}

// Without a mark the picture is one random colour. With one, its low 18 bits become squares of 4
// by 4 pixels, six to a row in three rows, white for a set bit: mark 5 whitens the first and third
// square. Marks that differ only above bit 17 give the same squares.
QByteArray Photo(QRandomGenerator &random, const char *format = "PNG", int mark = -1) {
  QImage image(24, 32, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(random.generate() | 0xff000000u));
  // A mark of black and white squares makes every picture different.
  for (int bit = 0; mark >= 0 && bit < 18; ++bit)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        image.setPixel((bit % 6) * 4 + x, (bit / 6) * 4 + y, (mark >> bit) & 1 ? 0xffffffffu : 0xff000000u);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// The upper bound of the hour is exclusive, so times run from 08:00:00 to 17:59:59.
QString Stamp(QRandomGenerator &random, int fromYear, int years) {
  const QDate day = QDate(fromYear, 1, 1).addDays(random.bounded(years * 365));
  const QTime time(random.bounded(8, 18), random.bounded(60), random.bounded(60));
  return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
}

QByteArray Bytes(QRandomGenerator &random, int size) {
  if (size == 0) return QByteArray("", 0);  // an empty file, not NULL
  QByteArray bytes(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) bytes[i] = char(random.bounded(256));
  return bytes;
}

// The value is worked out before the call, so a column left NULL still uses up its random draws
// and the flag does not shift the data that follows.
QVariant Maybe(bool null, const QVariant &value) { return null ? QVariant() : value; }

// Rows of one table, in batches: a statement per batch, not per row. A
// statement the program's connection runs on the window's thread is handed
// to a thread of its own, which the window's thread waits for (so that a
// wait can show its window); with a statement per row, those threads took
// the bulk of the generator's time on a busy machine (200,000 cards:
// 200,000 threads, each waiting for a core to start on). A batch is one
// JSON parameter, unpacked by the engine into the table's rows (SQLite:
// json_each over an array of rows; PostgreSQL: json_populate_recordset into
// the table's row type), so it costs one statement, one round trip and one
// plan. SQLite's JSON holds no bytes: rows with pictures go as an INSERT of
// a few VALUES rows each (few parameters: the driver names each one, and
// the engine looks names up one by one).
class BatchInsert {
 public:
  // Rows are matched to columns by position, so each row must have the values in the order of the
  // column list. Nothing is written on destruction: the owner has to call flush() after the last
  // add().
  BatchInsert(DbConnection &connection, QString table, QStringList columns, int rowsPerBatch = 2000)
      : connection_(connection), table_(std::move(table)), columns_(std::move(columns)),
        rowsPerBatch_(rowsPerBatch), sqlite_(connection.backend() == DbBackend::SQLite) {}

  // A full batch goes out at once, whatever the other tables still hold, so photos, at 500 rows a
  // batch, can reach the database before the cards of their holders.
  void add(const QVariantList &row) {
    rows_.append(row);
    if (rows_.size() == rowsPerBatch_) flush();
  }

  void flush() {
    if (rows_.isEmpty()) return;
    const QString columns = columns_.join(QLatin1Char(','));
    // A single byte array in the batch sends all of its rows by the VALUES form. PostgreSQL needs
    // no such split, since JsonOf writes bytes as hex text.
    const bool bytes = sqlite_ && std::any_of(rows_.cbegin(), rows_.cend(), [](const QVariantList &row) {
      return std::any_of(row.cbegin(), row.cend(),
                         [](const QVariant &value) { return value.typeId() == QMetaType::QByteArray; });
    });
    if (bytes) {
      // Keeps a statement to about 200 parameters. The 5 columns of Images give 40 rows each, so
      // 500 photos take 13 statements; a table wider than 200 columns still gets one row at a
      // time.
      const qsizetype perStatement = std::max<qsizetype>(1, 200 / columns_.size());
      const QString one =
          QLatin1Char('(') + QStringList(columns_.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
      for (qsizetype from = 0; from < rows_.size(); from += perStatement) {
        const qsizetype count = std::min(perStatement, rows_.size() - from);
        QVariantList values;
        // Appends the row's values one by one, which gives the flat list that the question marks
        // are filled from, row after row.
        for (qsizetype i = from; i < from + count; ++i) values += rows_.at(i);
        connection_.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(table_, columns, QStringList(count, one).join(QLatin1Char(','))),
                            values);
      }
    } else if (sqlite_) {
      QJsonArray batch;
      for (const QVariantList &row : rows_) {
        QJsonArray values;
        for (const QVariant &value : row) values.append(JsonOf(value));
        batch.append(values);
      }
      QStringList picked;
      for (int i = 0; i < columns_.size(); ++i) picked << QStringLiteral("json_extract(value, '$[%1]')").arg(i);
      // json_each yields one row per inner array, with its index as key, and ordering by that key
      // inserts the rows in the order they were added. Column 0 is taken from '$[0]', column 1
      // from '$[1]', and a JSON null arrives as NULL.
      connection_.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM json_each(?) ORDER BY key")
                              .arg(table_, columns, picked.join(QLatin1Char(','))),
                          {QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact))});
    } else {
      QJsonArray batch;
      for (const QVariantList &row : rows_) {
        QJsonObject object;
        // PostgreSQL folds unquoted names to lower case, and json_populate_recordset matches keys
        // to column names exactly. A key left as ID_KORT would match nothing and the column would
        // silently become NULL.
        for (int i = 0; i < columns_.size(); ++i) object.insert(columns_.at(i).toLower(), JsonOf(row.at(i)));
        batch.append(object);
      }
      // The NULL cast to the table only tells the function which row type to build. The same
      // column list serves INSERT and SELECT, so the order of the object's keys does not matter.
      connection_.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM json_populate_recordset(CAST(NULL AS "
                                         "%1), CAST(? AS json))")
                              .arg(table_, columns),
                          {QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact))});
    }
    rows_.clear();
  }

 private:
  // Integers stay JSON numbers; types not named here go as their text, and the column's type has
  // to take it from there.
  static QJsonValue JsonOf(const QVariant &value) {
    if (value.isNull()) return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
      case QMetaType::QByteArray:  // bytea's hex input form
        return QJsonValue(QStringLiteral("\\x") + QString::fromLatin1(value.toByteArray().toHex()));
      default:
        return QJsonValue(value.toString());
    }
  }

  DbConnection &connection_;
  QString table_;
  QStringList columns_;
  int rowsPerBatch_;
  bool sqlite_;
  QList<QVariantList> rows_;
};

// Names are not trimmed, so the list must have no blanks after its commas: a blank would become
// part of the JSON key and keep it from matching.
QStringList Columns(const char *list) { return QString::fromLatin1(list).split(QLatin1Char(',')); }

}  // namespace

// Makes exactly cardCount cards, with card and holder ids counted from 1 on each call. With a
// count of 0 no card is made, but a whole register still gets its settings.
GeneratedRegister GenerateRegister(DbConnection &connection, int cardCount, quint32 seed,
                                   GeneratedContent content, GeneratedYears years, GeneratedTowns towns) {
  QRandomGenerator random(seed);
  GeneratedRegister made;
  const bool whole = content == GeneratedContent::WholeRegister;
  const int kBatch = 2000;  // cards between two flushes of the batches
  // One transaction for the whole register. On SQLite its pages stay in a
  // page cache large enough for the sort indexes of a large register, so
  // they are written once at the commit instead of being spilled again and
  // again; the connection's own cache size comes back afterwards.
  const bool sqlite = connection.backend() == DbBackend::SQLite;
  const QVariant cacheSize = sqlite ? connection.selectValue(QStringLiteral("PRAGMA cache_size")) : QVariant();
  // A negative cache_size is an amount in KiB, a positive one a number of pages.
  if (sqlite) connection.execute(QStringLiteral("PRAGMA cache_size = -262144"));  // 256 MB
  WriteTransaction transaction(connection);
  BatchInsert cards(connection, QStringLiteral("QzData"),
                    Columns("ID_KORT,ID_PERSON,PFILTER,STATUS,KON,PASSAGE,LAYOUT,TILLSTNR,ENAMN,FNAMN,PERSONNR,"
                            "UTADRESS,POSTNRORT,TELEFON,UTFARDAT,GILTIGTFRM,GILTIGTTOM,SKAPAT,SENAST,UTSKRIVET,"
                            "SIGNATUR,COADRESS,DIARIENR,EXTRA1,EXTRA2,EXTRA3,Epost,DizozOvorEzuz"));
  BatchInsert notes(connection, QStringLiteral("Notes"), Columns("NoteType,id,Data,NoteDate,NoteUser"));
  BatchInsert photos(connection, QStringLiteral("Images"),
                     Columns("im_ID_Person,Photo,Signature,PhotoDate,SignatureDate"), 500);
  BatchInsert attachments(connection, QStringLiteral("Attachments"),
                          Columns("PersonID,FileName,FileType,FileCreated,FileChanged,FileAccessed,FileSize,"
                                  "FileData"),
                          20);
  BatchInsert log(connection, QStringLiteral("Log"),
                  Columns("LogID,LogType,id,pid,status,data,LogUser,LogDate"));
  int cardId = 0;
  int permit = 0;
  int logId = 0;
  while (cardId < cardCount) {
    // The last batch may be short: 4500 cards are made in steps ending at 2000, 4000 and 4500.
    const int batchEnd = qMin(cardCount, cardId + kBatch);
    while (cardId < batchEnd) {
      // A holder with one to three cards, the last of them current.
      const int holder = ++made.holders;
      const bool man = random.bounded(2) == 1;
      const QString surname = Pick(random, kSurnames);
      const QString firstName = man ? Pick(random, kMen) : Pick(random, kWomen);
      const QString personalNumber = PersonalNumber(random, man);
      const QString address = Pick(random, kStreets) + QLatin1Char(' ') + QString::number(1 + random.bounded(80));
      // Nine holders in ten get a postcode from 352 30 to 352 39. The other choice of towns skips
      // the draw of the chance altogether, so the same seed gives different people in the two.
      const QString town = towns == GeneratedTowns::OwnTownMostly && random.bounded(10) != 0
                               ? QStringLiteral("352 3%1 Växjö").arg(random.bounded(10))
                               : Pick(random, kTowns);
      const QString phone = QStringLiteral("070-%1").arg(random.bounded(10000000), 7, 10, QLatin1Char('0'));
      const int passage = 1 + random.bounded(2);
      // Three holders in four get one card, the others two or three with equal chance. The cut at
      // batchEnd keeps a holder's cards within one batch: with 1999 cards made, the next holder
      // gets one.
      const int holderCards = qMin(batchEnd - cardId, random.bounded(100) < 75 ? 1 : 2 + random.bounded(2));
      if (whole) {
        const bool noSignature = holder % 41 == 0;
        // Even marks go to photos and odd ones to signatures, so the two pictures of a holder
        // differ as well.
        photos.add({holder, Photo(random, "JPEG", holder * 2), Maybe(noSignature, Photo(random, "JPEG", holder * 2 + 1)),
                    Day(random, 2015, 5), Maybe(noSignature, Day(random, 2015, 5))});
        ++made.photos;
        if (!noSignature) ++made.signatures;
        if (holder % 50 == 0) {
          // Among them an empty file and one of about 300 KB.
          const int number = made.attachments++;
          // Numbers start at 0, so holder 100 gets the empty file and holder 150 the one of
          // 307,200 bytes; a register with fewer holders lacks them. The others have 200 to 3199
          // bytes.
          const int size = number == 1 ? 0 : number == 2 ? 300 * 1024 : 200 + random.bounded(3000);
          // The names carry an apostrophe, blanks and letters outside ASCII, which a statement or
          // file name must get through unchanged.
          const QString name = number % 3 == 0   ? QStringLiteral("O'Brien ansökan %1.pdf").arg(number)
                               : number % 3 == 1 ? QStringLiteral("Läkarintyg å %1.txt").arg(number)
                                                 : QStringLiteral("brev%1.png").arg(number);
          attachments.add({holder, name, QStringLiteral("PDF-dokument"), Stamp(random, 2016, 2),
                           Stamp(random, 2018, 1), Maybe(number % 4 == 0, Stamp(random, 2018, 1)), size,
                           Bytes(random, size)});
          // Written at once, so that file contents do not pile up in memory; each statement
          // carries one file.
          attachments.flush();
        }
      } else if (holder % 20 == 1) {
        // Outside a whole register only holders 1, 21, 41 and so on get a picture, and no
        // signature.
        photos.add({holder, Photo(random), QVariant(), Day(random, 2015, 5), QVariant()});
        ++made.photos;
      }
      for (int k = 0; k < holderCards; ++k) {
        const int id = ++cardId;
        int status = 1;
        int roll = random.bounded(100);
        // Takes each share off the roll until the rest falls within one: 67 less 60 is 7, less 6
        // is 1, which is below 4 and gives status 3. The shares must add up to 100, or rolls
        // beyond them would fall back to status 1.
        for (const auto &share : kStatuses) {
          if (roll < share[1]) {
            status = share[0];
            break;
          }
          roll -= share[1];
        }
        const bool firstYear = years == GeneratedYears::FirstLargest && k == 0 && random.bounded(2) == 0;
        // Each further card starts four years later, so a holder's cards never overlap in issue
        // date: the first falls in 2008 to 2011, the second in 2012 to 2015, the third in 2016 to
        // 2019. With FirstLargest about half of the first cards move to 2007.
        const QString issued = firstYear ? Day(random, 2007, 1) : Day(random, 2008 + 4 * k, 4);
        const QDate from = QDate::fromString(issued, QStringLiteral("yyyy-MM-dd"));
        const bool printed = status == 1 || status == 3 || status == 4 || status == 7 || status == -1;
        // Only printed cards use up a number. The five digits wrap, so the 100,000th printed card
        // gets 00000 and numbers repeat from there.
        const QVariant permitNumber =
            printed ? QVariant(QStringLiteral("%1").arg(++permit % 100000, 5, 10, QLatin1Char('0'))) : QVariant();
        const QVariant printedOn = printed ? QVariant(issued) : QVariant();
        // One card in 97 of the whole register leaves every nullable column
        // empty; others fill the columns a card list seldom shows.
        const bool empty = whole && id % 97 == 0;
        const bool extras = whole && id % 5 == 0;
        // The order must follow the column list given to cards above. PFILTER is 1 on the holder's
        // last card only, and the validity ends five years after issue; 29 February becomes 28
        // February.
        cards.add({id, Maybe(empty, holder), Maybe(empty, k == holderCards - 1 ? 1 : 0), Maybe(empty, status),
                   Maybe(empty, man ? 1 : 0), Maybe(empty, passage), Maybe(empty, -1), Maybe(empty, permitNumber),
                   Maybe(empty, surname), Maybe(empty, firstName), Maybe(empty, personalNumber),
                   Maybe(empty, address), Maybe(empty, town), Maybe(empty, phone), Maybe(empty, printedOn),
                   Maybe(empty, issued), Maybe(empty, from.addYears(5).toString(QStringLiteral("yyyy-MM-dd"))),
                   Maybe(empty, issued), Maybe(empty, issued), Maybe(empty, printedOn),
                   Maybe(empty, QStringLiteral("hl")), Maybe(!extras, QStringLiteral("c/o Åsa Öberg")),
                   Maybe(!extras, QStringLiteral("Dnr %1-%2").arg(2018).arg(id)), Maybe(!extras, QStringLiteral("Ä1")),
                   Maybe(!extras, QStringLiteral("x")), Maybe(!extras, QStringLiteral("")),
                   Maybe(!extras, QStringLiteral("%1.%2@exempel.se").arg(firstName.toLower()).arg(id)),
                   Maybe(!extras, id % 3)});
        // These count cards, not holders, and go by the values drawn, so a card written with its
        // columns empty is counted too.
        ++made.cards;
        man ? ++made.men : ++made.women;
        passage == 1 ? ++made.passengers : ++made.drivers;
        if (status < 0) ++made.removed;
        if (id % 10 == 0) {
          // In a whole register the types take turns: card 10 gets 1, card 20 gets 3, card 30 gets
          // 0. Card 500 has a long note, 20,000 letters that take two bytes each in UTF-8.
          const int type = whole ? (id / 10) % 3 == 0 ? 0 : (id / 10) % 3 == 1 ? 1 : 3 : 1;
          const QString text = whole && id == 500 ? QString(20000, QChar(0x00e5))
                                                  : QStringLiteral("Ansökan inkom per post, kort %1.").arg(id);
          notes.add({type, id, text, issued + QStringLiteral(" 00:00:00"), QStringLiteral("hl")});
          ++made.notes;
        }
        if (whole) {
          // Created and printed, with gaps in the numbering.
          for (int logType : {1, 4}) {
            // After an id divisible by 13 the next five are left out. As the count starts at 0,
            // the first id is 6; then they run to 13, go on at 19, run to 26 and go on at 32.
            logId += 1 + (logId % 13 == 0 ? 5 : 0);
            log.add({logId, logType, id, holder, status, QStringLiteral("Kort %1 ändrat av Märta").arg(id),
                     QStringLiteral("hl"), QStringLiteral("%1 10:%2:00").arg(issued).arg(id % 60, 2, 10, QLatin1Char('0'))});
            ++made.logRows;
          }
        }
      }
    }
    // Sends what is still below a full batch; without these calls the rows of the last cards would
    // never be written.
    cards.flush();
    notes.flush();
    photos.flush();
    attachments.flush();
    log.flush();
  }
  if (whole) {
    for (int i = 0; i < 20; ++i) {
      // Covers a NULL workstation, a NULL value and text with both kinds of quotes; as parameters
      // they need no escaping.
      connection.execute(QStringLiteral("INSERT INTO Settings (Workstation, Section, Name, Value) VALUES (?, ?, ?, ?)"),
                         {i % 4 == 0 ? QVariant() : QVariant(QStringLiteral("DATOR%1").arg(i % 3)),
                          QStringLiteral("Sektion"), QStringLiteral("Värde %1").arg(i),
                          i == 7 ? QVariant() : QVariant(QStringLiteral("text ' med \"tecken\" %1").arg(i))});
      ++made.settings;
    }
  }
  transaction.commit();
  // Kept as a signed number, since the sign carries the unit.
  if (sqlite) connection.execute(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize.toLongLong()));
  return made;
}
