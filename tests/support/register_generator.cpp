#include "tests/support/register_generator.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>
#include <QVariantList>

#include "common/text/check_digits.h"
#include "database/db_connection.h"

namespace {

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

QString Day(QRandomGenerator &random, int fromYear, int years) {
  const QDate day = QDate(fromYear, 1, 1).addDays(random.bounded(years * 365));
  return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// "yyyymmdd-nnnc" with the Luhn check digit over yymmddnnn; the third digit
// of nnn is odd for a man.
QString PersonalNumber(QRandomGenerator &random, bool man) {
  const QDate born = QDate(1925, 1, 1).addDays(random.bounded(80 * 365));
  int serial = random.bounded(1000);
  if ((serial % 2 == 1) != man) serial = (serial + 1) % 1000;
  const QString digits = born.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0'));
  return born.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') + digits.right(3) + LuhnCheckDigit(digits);
}

QByteArray Photo(QRandomGenerator &random) {
  QImage image(24, 32, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(random.generate() | 0xff000000u));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Rows written by one multi-row INSERT each.
class BatchInsert {
 public:
  BatchInsert(DbConnection &connection, QString head, int columns, int rowsPerStatement)
      : connection_(connection), head_(std::move(head)), columns_(columns), rowsPerStatement_(rowsPerStatement) {}
  ~BatchInsert() = default;

  void add(const QVariantList &row) {
    values_ << row;
    if (++rows_ == rowsPerStatement_) flush();
  }

  void flush() {
    if (rows_ == 0) return;
    const QString one = QLatin1Char('(') + QStringList(columns_, QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    connection_.execute(head_ + QStringList(rows_, one).join(QLatin1Char(',')), values_);
    values_.clear();
    rows_ = 0;
  }

 private:
  DbConnection &connection_;
  QString head_;
  int columns_;
  int rowsPerStatement_;
  QVariantList values_;
  int rows_ = 0;
};

}  // namespace

GeneratedRegister GenerateRegister(DbConnection &connection, int cardCount, quint32 seed) {
  QRandomGenerator random(seed);
  GeneratedRegister made;
  const int kBatch = 2000;  // cards per transaction
  BatchInsert cards(connection,
                    QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, LAYOUT, "
                                   "TILLSTNR, ENAMN, FNAMN, PERSONNR, UTADRESS, POSTNRORT, TELEFON, UTFARDAT, "
                                   "GILTIGTFRM, GILTIGTTOM, SKAPAT, SENAST, UTSKRIVET, SIGNATUR) VALUES "),
                    21, 200);
  BatchInsert notes(connection, QStringLiteral("INSERT INTO Notes (NoteType, id, Data, NoteDate, NoteUser) VALUES "),
                    5, 200);
  BatchInsert photos(connection,
                     QStringLiteral("INSERT INTO Images (im_ID_Person, Photo, PhotoDate) VALUES "), 3, 100);
  int cardId = 0;
  int permit = 0;
  while (cardId < cardCount) {
    WriteTransaction transaction(connection);
    const int batchEnd = qMin(cardCount, cardId + kBatch);
    while (cardId < batchEnd) {
      // A holder with one to three cards, the last of them current.
      const int holder = ++made.holders;
      const bool man = random.bounded(2) == 1;
      const QString surname = Pick(random, kSurnames);
      const QString firstName = man ? Pick(random, kMen) : Pick(random, kWomen);
      const QString personalNumber = PersonalNumber(random, man);
      const QString address = Pick(random, kStreets) + QLatin1Char(' ') + QString::number(1 + random.bounded(80));
      const QString town = Pick(random, kTowns);
      const QString phone = QStringLiteral("070-%1").arg(random.bounded(10000000), 7, 10, QLatin1Char('0'));
      const int passage = 1 + random.bounded(2);
      const int holderCards = qMin(batchEnd - cardId, random.bounded(100) < 75 ? 1 : 2 + random.bounded(2));
      if (holder % 20 == 1) {
        photos.add({holder, Photo(random), Day(random, 2015, 5)});
        ++made.photos;
      }
      for (int k = 0; k < holderCards; ++k) {
        const int id = ++cardId;
        int status = 1;
        int roll = random.bounded(100);
        for (const auto &share : kStatuses) {
          if (roll < share[1]) {
            status = share[0];
            break;
          }
          roll -= share[1];
        }
        const QString issued = Day(random, 2008 + 4 * k, 4);
        const QDate from = QDate::fromString(issued, QStringLiteral("yyyy-MM-dd"));
        const bool printed = status == 1 || status == 3 || status == 4 || status == 7 || status == -1;
        const QVariant permitNumber =
            printed ? QVariant(QStringLiteral("%1").arg(++permit % 100000, 5, 10, QLatin1Char('0'))) : QVariant();
        const QVariant printedOn = printed ? QVariant(issued) : QVariant();
        cards.add({id, holder, k == holderCards - 1 ? 1 : 0, status, man ? 1 : 0, passage, -1, permitNumber, surname,
                   firstName, personalNumber, address, town, phone, printedOn, issued,
                   from.addYears(5).toString(QStringLiteral("yyyy-MM-dd")), issued, issued, printedOn,
                   QStringLiteral("hl")});
        ++made.cards;
        man ? ++made.men : ++made.women;
        passage == 1 ? ++made.passengers : ++made.drivers;
        if (status < 0) ++made.removed;
        if (id % 10 == 0) {
          notes.add({1, id, QStringLiteral("Ansökan inkom per post, kort %1.").arg(id), issued, QStringLiteral("hl")});
          ++made.notes;
        }
      }
    }
    cards.flush();
    notes.flush();
    photos.flush();
    transaction.commit();
  }
  return made;
}
