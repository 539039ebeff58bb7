/*
 * Hands out card ids, holder ids and permit numbers, and posts new cards with them. The permit
 * counter lives in one of two places, a file or a row of Settings, and the file name held here
 * decides which. Drawing a number follows one pattern in both: take the lock, read, add one, write
 * back, and release after the commit. Posting a card joins that pattern to the insert, locking
 * QzData first and the counter second. Peeks and suggestions take no lock, so what they return is
 * not reserved. Counter failures surface as PermitCounterError, while several lookups answer a
 * failed query with 0, false or a default text.
 */
#include "database/card_data/card_numbers.h"
#include "database/db_failure.h"
#include "common/files/save_file.h"

#include <QFile>
#include <QSaveFile>
#include <optional>

#include "common/config/issuer_configuration.h"
#include "common/text/format_text.h"
#include "common/text/log_file.h"
#include "common/text/text_helpers.h"
#include "database/card_data/card_values.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "platform/codecs.h"
#include "platform/owner_lock_file.h"

namespace {

const QString kCounterName = QStringLiteral("Nytt kort - Senaste Löpnummer");
constexpr int kDigits = 5;
// The longest wait for another holder of the counter file, ten seconds. PostNewCard waits with its
// write transaction open, so a longer time here also holds up other saves of cards.
constexpr int kLockWaitMs = 10000;

QString &CounterFileState() {
  static QString fileName;
  return fileName;
}

// Pads short numbers and cuts long ones from the right: 42 becomes "00042", and 100000 becomes
// "10000".
QString FiveDigits(qint64 value) {
  return PadLeftChar(kDigits, QString::number(value), true, QLatin1Char('0'));
}

// A stored number: blanks around it are dropped, nothing counts as 0, and so
// does a text that is no decimal number, which goes to the program's log.
qint64 StoredNumber(const QString &text, const char *where) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return 0;
  bool ok = false;
  const qint64 value = trimmed.toLongLong(&ok);
  // toLongLong also accepts a sign, so the digit test is what turns away "-5" or "+5". A number
  // too large for 64 bits leaves ok false and counts as 0 as well.
  if (ok && IsDigitsOnly(trimmed)) return value;
  try {
    AppendLog(FormatText(QStringLiteral("Löpnummer %s är inget tal och räknas som 0: \"%s\""),
                         {QString::fromLatin1(where), trimmed}),
              true);
  } catch (const AppError &) {
    // A log that cannot be written does not stop the numbering.
  }
  return 0;
}

// --- The counter file --------------------------------------------------------

// Held while the counter file is read and rewritten. The lock file names its
// owner from the moment it exists; one left empty or by a process that is
// gone is taken over.
class CounterFileLock {
 public:
  explicit CounterFileLock(const QString &fileName)
      : lock_(fileName + QStringLiteral(".lock"), InGroupSharedProgramFolder(fileName)) {
    // Throws when the lock is not obtained, so code after the declaration runs only with the lock
    // held. The two reasons tell a busy lock from a folder where the lock file cannot be made.
    if (!lock_.tryLock(kLockWaitMs))
      throw PermitCounterError(lock_.error() == platform::OwnerLockFile::Error::Held
                                   ? QStringLiteral("låsfilen hölls av någon annan")
                                   : QStringLiteral("låsfilen kunde inte skapas"));
  }

 private:
  platform::OwnerLockFile lock_;
};

// The counter as the file holds it: its first line when that is an integer
// text, padded and cut to five characters; "0" when the file is missing.
QString ReadCounterFile(const QString &fileName) {
  QFile file(fileName);
  if (!file.exists()) return QStringLiteral("0");
  // A file that exists but cannot be opened must not count as 0 like a missing one: the numbering
  // would start again at 00001 and repeat old numbers.
  if (!file.open(QIODevice::ReadOnly))
    throw PermitCounterError(FormatText(QStringLiteral("%s kan inte läsas"), {fileName}));
  QString line = platform::DecodeAnsiOrBom(file.readAll()).section(QLatin1Char('\n'), 0, 0);
  // CounterFileWrite ends its line with CR LF; splitting at the LF leaves the CR, which would
  // spoil the integer test.
  if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  if (!IsIntegerStr(line)) return QStringLiteral("0");
  return PadLeftChar(kDigits, line, true, QLatin1Char('0'));
}

// The new content is written to a temporary file at once (so a folder that
// cannot be written fails before anything else is stored); Commit replaces
// the counter file.
class CounterFileWrite {
 public:
  // QSaveFile leaves the old counter file untouched until commit, so an object destroyed without
  // it changes nothing. A short write counts as a failure, since a cut number would be a wrong
  // counter.
  CounterFileWrite(const QString &fileName, const QString &number) : file_(fileName) {
    const QByteArray line =
        PadLeftChar(kDigits, number, true, QLatin1Char('0')).toLatin1() + QByteArrayLiteral("\r\n");
    if (!file_.open(QIODevice::WriteOnly) || file_.write(line) != line.size()) fail();
  }
  void commit() {
    if (!CommitSaveFile(file_)) fail();
  }

 private:
  [[noreturn]] void fail() {
    const QString reason = FormatText(QStringLiteral("%s kan inte skrivas (%s)"),
                                      {file_.fileName(), file_.errorString()});
    file_.cancelWriting();
    throw PermitCounterError(reason);
  }
  QSaveFile file_;
};

// --- The system value --------------------------------------------------------

struct CounterRow {
  QVariant settingId;  // null: no row yet
  QString value;
};

// SHARE ROW EXCLUSIVE shuts out other writers and other holders of the same lock, while plain
// reads go on. PostgreSQL keeps it until the transaction ends, so call this inside an open one and
// before reading the value to be changed.
void LockTable(DbConnection &connection, const QString &table) {
  if (connection.backend() == DbBackend::PostgreSQL)
    connection.execute(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table));
}

// The system value's row: an empty Workstation and Section and the name,
// compared without regard to case; the lowest settingID of several.
CounterRow ReadCounterRow(DbConnection &connection) {
  // coalesce makes NULL and empty count alike. The name is compared here and not in the query, so
  // the match does not hang on the database's own rules for case; the ordering makes the first hit
  // the lowest settingID.
  const DbRows rows = connection.select(QStringLiteral(
      "select [settingID], [Name], [Value] from [Settings] where coalesce([Workstation], '') = '' "
      "and coalesce([Section], '') = '' order by [settingID]"));
  for (const QVariantList &row : rows.rows)
    if (SameTextStr(row.at(1).toString(), kCounterName)) return {row.at(0), row.at(2).toString()};
  // No hit gives a null id, which makes WriteCounterRow insert, and an empty value, which counts
  // as 0, so the first number drawn is 00001.
  return {};
}

// Row must come from ReadCounterRow in the same locked transaction. With an older result, two
// workstations could both find no row and both insert one.
void WriteCounterRow(DbConnection &connection, const CounterRow &row, const QString &value) {
  const QString stored = value.isNull() ? QStringLiteral("") : value;
  if (!row.settingId.isNull())
    connection.execute(QStringLiteral("update [Settings] set [Value] = ? where [settingID] = ?"),
                       {stored, row.settingId});
  else
    connection.execute(QStringLiteral("insert into [Settings] ([Workstation], [Section], [Name], "
                                      "[Value]) values ('', '', ?, ?)"),
                       {kCounterName, stored});
}

// "00042" gives "00043" and an empty counter gives "00001". Where goes into the log line if the
// stored text is no number.
QString NextAfter(const QString &counter, const char *where) {
  return FiveDigits(StoredNumber(counter, where) + 1);
}

// --- Ids ---------------------------------------------------------------------

int NextId(DbConnection &connection, const QString &column) {
  // MAX over an empty table is NULL, hence 1. The id is unique only if the caller holds the lock
  // on QzData from here until the row is posted; without it the result is a preview.
  const QVariant largest =
      connection.selectValue(QStringLiteral("SELECT MAX(%1) FROM QzData").arg(column));
  return largest.isNull() ? 1 : largest.toInt() + 1;
}

// For callers that can live with 0 as "unknown". PostNewCard calls NextId directly, so that there
// a failed query stops the save.
int NextIdOrZero(DbConnection &connection, const QString &column) {
  try {
    return NextId(connection, column);
  } catch (const DbError &) {
    return 0;
  }
}

QString FieldText(const RecordSet &set, const QString &name) {
  const RecordField *field = set.FindField(name);
  return field ? field->AsString() : QString();
}

}  // namespace

PermitCounterError::PermitCounterError(const QString &reason, DbFailure kind)
    : DbError(FormatText(QStringLiteral("Kunde inte räkna upp löpnumret: %s"), {reason}), kind) {}

void SetPermitCounterFile(const QString &fileName) { CounterFileState() = fileName; }

QString PermitCounterFile() { return CounterFileState(); }

int GetMaxCardId(DbConnection &connection) { return NextIdOrZero(connection, QStringLiteral("ID_KORT")); }

int GetMaxPersonId(DbConnection &connection) {
  return NextIdOrZero(connection, QStringLiteral("ID_Person"));
}

QString NextPermitNumber(DbConnection &connection, bool store) {
  const QString fileName = PermitCounterFile();
  if (!fileName.isEmpty()) {
    // Without the lock another workstation may draw this number before the caller does.
    if (!store) return NextAfter(ReadCounterFile(fileName), "i räknarfilen");
    // Declared before the write object and therefore destroyed after it: the lock outlasts the
    // replacing of the file, and the next holder reads the new number.
    CounterFileLock lock(fileName);
    const QString next = NextAfter(ReadCounterFile(fileName), "i räknarfilen");
    CounterFileWrite write(fileName, next);
    write.commit();
    return next;
  }
  if (!store) {
    try {
      return NextAfter(ReadCounterRow(connection).value, "i systemvärdet");
    } catch (const DbError &error) {
      // Rethrown as a counter failure with the original kind, so that a lost server or a lock can
      // still be told as such.
      throw PermitCounterError(error.message(), DbFailureOf(error));
    }
  }
  try {
    WriteTransaction transaction(connection);
    LockTable(connection, QStringLiteral("Settings"));
    // Read only after the lock is taken; read earlier, two workstations could see the same value
    // and draw the same number.
    const CounterRow row = ReadCounterRow(connection);
    const QString next = NextAfter(row.value, "i systemvärdet");
    WriteCounterRow(connection, row, next);
    transaction.commit();
    return next;
  } catch (const DbError &error) {
    throw PermitCounterError(error.message(), DbFailureOf(error));
  }
}

void LockCardTable(DbConnection &connection) { LockTable(connection, QStringLiteral("QzData")); }

QString PeekNextPermitNumber(DbConnection &connection) { return NextPermitNumber(connection, false); }

QString ReadLastPermitNumber(DbConnection &connection) {
  try {
    return FiveDigits(StoredNumber(ReadCounterRow(connection).value, "i systemvärdet"));
  } catch (const DbError &) {
    return FiveDigits(0);
  }
}

// The old value is overwritten without being compared, so the counter can also be moved backwards.
// The lock is needed all the same, or the write could fall between another workstation's read and
// its write.
void StoreLastPermitNumber(DbConnection &connection, const QString &number) {
  const QString fileName = PermitCounterFile();
  if (!fileName.isEmpty()) {
    CounterFileLock lock(fileName);
    CounterFileWrite write(fileName, number);
    write.commit();
    return;
  }
  try {
    WriteTransaction transaction(connection);
    LockTable(connection, QStringLiteral("Settings"));
    // The row is read for its settingID, which decides between update and insert; its value is not
    // used.
    WriteCounterRow(connection, ReadCounterRow(connection), number);
    transaction.commit();
  } catch (const DbError &error) {
    throw PermitCounterError(error.message(), DbFailureOf(error));
  }
}

void SetLastPermitNumber(DbConnection &connection, const QString &next) {
  // For "00100" the counter becomes 99, written as "00099", and the next draw adds one and gives
  // "00100" again.
  const qint64 counter = StoredNumber(next, "som nästa nummer") - 1;
  StoreLastPermitNumber(connection, PadLeftChar(int(next.size()), QString::number(counter), true,
                                                QLatin1Char('0')));
}

QString LatestCardPermitNumber(DbConnection &connection) {
  try {
    const QString number =
        connection
            .selectValue(QStringLiteral("SELECT TOP 1 [TillstNr] FROM [QzData] ORDER BY [id_kort] DESC"))
            .toString();
    return number.isEmpty() ? QString() : PadLeftChar(kDigits, number, true, QLatin1Char('0'));
  } catch (const DbError &) {
    return QString();
  }
}

QString MaxPermitNumber(DbConnection &connection) {
  QString largest;
  try {
    // The numbers are texts, so MAX compares them character by character. That agrees with their
    // order as numbers as long as they have equal length, which the five-digit form provides.
    largest = connection.selectValue(QStringLiteral("SELECT MAX( [TillstNr] ) FROM QzData")).toString();
  } catch (const DbError &) {
  }
  if (largest.isEmpty()) largest = QStringLiteral("0");
  return PadLeftChar(kDigits, largest, true, QLatin1Char('0'));
}

// If the latest card has 00042 but 00043 is taken, and the largest number is 00057, the answer is
// 00058. The counter is neither read nor changed.
QString SuggestNextPermitNumber(DbConnection &connection) {
  const QString latest = LatestCardPermitNumber(connection).trimmed();
  if (!latest.isEmpty()) {
    const QString candidate = NextAfter(latest, "på det senaste kortet");
    if (PermitNumberIsFree(connection, candidate, -1)) return candidate;
  }
  const QString candidate = NextAfter(MaxPermitNumber(connection), "som största löpnummer");
  return PermitNumberIsFree(connection, candidate, -1) ? candidate : QString();
}

// The text is compared as given, so pass the number in its stored form with leading zeros. A card
// being edited passes its own id, or its own number would count as taken.
bool PermitNumberIsFree(DbConnection &connection, const QString &number, qint64 cardId) {
  if (number.isEmpty()) return true;
  QString sql = QStringLiteral("SELECT [TillstNr] FROM [QzData] Where [TillstNr] = ?");
  QVariantList values{number};
  if (cardId >= 0) {
    sql += QStringLiteral(" And [id_kort] <> ?");
    values.append(cardId);
  }
  try {
    return connection.select(sql, values).rows.isEmpty();
  } catch (const DbError &) {
    // When the register cannot answer, the number counts as taken, so a number that could not be
    // checked is not offered.
    return false;
  }
}

QString FormatPermitBarcodeText(const QString &personnr, bool isMan, int layout, int passage,
                                const QString &permitNumber) {
  // Takes the last two digits of a four-digit year, "85" from "1985". With code 9999, number
  // 00042, a woman, layout 2 and passage 1 the text becomes "9999-00042-85K-P".
  const QString year = BirthYearFromPersonnr(personnr).mid(2, 2);
  const QChar letter = isMan ? QLatin1Char('M') : layout == 1 ? QLatin1Char('F') : QLatin1Char('K');
  QString text = IssuerConfiguration().municipalityCode + QLatin1Char('-') + permitNumber +
                 QLatin1Char('-') + year + letter;
  if (passage == 1) text += QStringLiteral("-P");
  if (passage == 2) text += QStringLiteral("-F");
  return text;
}

QString GetPermitBarcodeText(const RecordSet &cards) {
  const auto integer = [&cards](const QString &name) {
    const RecordField *field = cards.FindField(name);
    return field ? int(field->AsInteger()) : 0;
  };
  // A kon other than "1", a missing column included, is treated as a woman. Missing layout or
  // passage counts as 0, which gives no passage suffix.
  return FormatPermitBarcodeText(FieldText(cards, QStringLiteral("personnr")),
                                 FieldText(cards, QStringLiteral("kon")) == QLatin1String("1"),
                                 integer(QStringLiteral("layout")), integer(QStringLiteral("passage")),
                                 FieldText(cards, QStringLiteral("tillstnr")));
}

QString GetDiaryNumber() { return QString(); }

void IncrementDiaryCounter() {}

// Cards must have a connection and stand in insert state. The locks are taken in a fixed order,
// QzData before the counter, so that two saves cannot each wait for the other.
void PostNewCard(RecordSet &cards, NewCardNumbers numbers) {
  DbConnection &connection = *cards.Connection();
  RecordField *personId = cards.FieldByName(QStringLiteral("ID_PERSON"));
  RecordField *cardId = cards.FieldByName(QStringLiteral("ID_KORT"));
  RecordField *permit = cards.FieldByName(QStringLiteral("TILLSTNR"));
  // Kept for the catch block below, since the fields are filled before it is known whether the
  // insert succeeds.
  const QVariant oldPersonId = personId->Value();
  const QVariant oldCardId = cardId->Value();
  const QVariant oldPermit = permit->Value();
  try {
    WriteTransaction transaction(connection);
    // Taken before the largest ids are read and held until the transaction ends, so no other save
    // can compute the same ids in between.
    LockTable(connection, QStringLiteral("QzData"));
    if (numbers.newHolder) personId->SetValue(NextId(connection, QStringLiteral("ID_PERSON")));
    if (cardId->IsNull()) cardId->SetValue(NextId(connection, QStringLiteral("ID_KORT")));

    const QString fileName = PermitCounterFile();
    // Declared outside the branch so that the file lock lives past both commits. Inside it, the
    // lock would go before the new counter is in place, and another workstation could draw the
    // same number.
    std::optional<CounterFileLock> fileLock;
    std::optional<CounterFileWrite> fileWrite;
    if (numbers.drawPermitNumber) {
      QString next;
      if (!fileName.isEmpty()) {
        fileLock.emplace(fileName);
        next = NextAfter(ReadCounterFile(fileName), "i räknarfilen");
        fileWrite.emplace(fileName, next);
      } else {
        try {
          // The steps of NextPermitNumber are repeated here because that function opens a write
          // transaction of its own, while the counter has to share this one with the card.
          LockTable(connection, QStringLiteral("Settings"));
          const CounterRow row = ReadCounterRow(connection);
          next = NextAfter(row.value, "i systemvärdet");
          // Inside the transaction: a failing insert takes the counter back too.
          WriteCounterRow(connection, row, next);
        } catch (const DbError &error) {
          throw PermitCounterError(error.message(), DbFailureOf(error));
        }
      }
      permit->SetValue(next);
    }
    cards.Post();
    // Rewritten only now that the card is in: a failure from here on leaves
    // a gap in the numbers, never a number on two cards.
    if (fileWrite) fileWrite->commit();
    transaction.commit();
  } catch (...) {
    // Puts the fields back while the row is still being inserted, so that a second try draws
    // afresh. An ID_KORT left filled would fail the NULL test above and keep an id that another
    // card may have taken meanwhile.
    if (cards.State() == DataSetState::Insert) {
      personId->SetValue(oldPersonId);
      cardId->SetValue(oldCardId);
      permit->SetValue(oldPermit);
    }
    throw;
  }
}
