/*
 * Reads Access databases by running a helper process and decoding the tagged messages it writes,
 * so the file's tables and rows are never parsed in the calling process. AccessFile::open takes
 * the tables and columns from one run and keeps them with the path and size, which read and count
 * use to start runs of their own. A message is a tag byte, a 4-byte length and that many payload
 * bytes. An answer counts as whole only once kEnd has arrived; any other ending goes through
 * AnswerFailure to become the error text.
 */
#include "platform/access_file.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "platform/access_reader.h"
#include "platform/helper_process.h"
#include "platform/helper_program.h"

namespace {

using namespace access_protocol;
using platform::HelperEnd;
using platform::HelperProcess;

QString Damaged(const QString &why) { return QString::fromUtf8(kAccessFileDamaged) + why; }

// A helper run on a file of Size bytes: a second of CPU time for each MB of
// the file (10 to 120 s), twice that of waiting; what it writes is the
// file's rows, which the file holds (a long value is read once for the row
// it belongs to).
platform::HelperLimits AccessLimits(qint64 size) {
  platform::HelperLimits limits;
  // The bounds decide for small and large files: an empty file gets 10 s, one of 50 MB 60 s (and
  // 120 s of waiting), and from 110 MB on it stays at 120 s.
  limits.CpuSeconds = int(qBound(qint64(10), 10 + size / (1 << 20), qint64(120)));
  limits.AddressSpaceBytes = 2LL << 30;
  // For a 50 MB file this is 64 + 4 * 50 = 264 MB. The size is capped at 4 GB before it is
  // multiplied.
  limits.OutputBytes = (64LL << 20) + 4 * qMin<qint64>(size, 4LL << 30);
  limits.WallMilliseconds = limits.CpuSeconds * 2000;
  return limits;
}

// Starts a run of the helper; false with the reason.
bool StartHelper(HelperProcess &helper, const QStringList &arguments, qint64 size, QString *error) {
  // Error is written without a null check, so callers pass a string of their own rather than an
  // optional pointer they were given.
  const QString program = AccessHelperPath();
  if (helper.start(program, arguments, AccessLimits(size))) return true;
  *error = QStringLiteral("Access-filen kan inte läsas: hjälpprogrammet %1 kunde inte startas (%2).")
               .arg(program, helper.startError());
  return false;
}

// The next message of the helper's answer; false at the end of its output
// or at a message too large to be one.
bool ReadMessage(HelperProcess &helper, char *tag, QByteArray *payload) {
  quint32 size = 0;
  // False also covers output that stops in the middle of a message. Callers therefore can't take
  // it for a normal end and must have seen kEnd.
  if (!helper.read(tag, 1) || !helper.read(&size, sizeof size)) return false;
  // The length is checked before the buffer is sized, so a wrong one can't cause a huge
  // allocation.
  if (size > kMaxMessage) {
    helper.kill();
    return false;
  }
  payload->resize(qsizetype(size));
  return size == 0 || helper.read(payload->data(), size);
}

// Why an answer ended without End: the helper's own reason, or how it ended.
QString AnswerFailure(HelperProcess &helper, const QByteArray &damaged) {
  // Null and empty differ here: null means the output just stopped, while an empty but non-null
  // reason means that a failure was already established.
  if (!damaged.isNull()) return Damaged(QString::fromUtf8(damaged));
  // Its output has ended: the helper ends too, or was ended by a limit.
  helper.finish(5000);
  // One that ended without End, or gave what is no answer, failed.
  const HelperEnd end = helper.end() == HelperEnd::Killed || helper.end() == HelperEnd::Exited
                            ? HelperEnd::Crashed
                            : helper.end();
  return Damaged(QStringLiteral("läsningen ") + platform::HelperEndText(end));
}

// Takes a number of type T from Payload at At.
template <typename T>
bool Take(const QByteArray &payload, qsizetype &at, T *value) {
  // At stays where it was when too few bytes are left. The copy goes through memcpy because a
  // number may lie at any offset in the payload.
  if (at + qsizetype(sizeof(T)) > payload.size()) return false;
  std::memcpy(value, payload.constData() + at, sizeof(T));
  at += qsizetype(sizeof(T));
  return true;
}

// A 4-byte length followed by the bytes: "abc" moves At on by 7. The bytes are copied out, so the
// value outlives the payload.
bool TakeBytes(const QByteArray &payload, qsizetype &at, QByteArray *bytes) {
  quint32 size = 0;
  if (!Take(payload, at, &size) || at + qsizetype(size) > payload.size()) return false;
  *bytes = QByteArray(payload.constData() + at, qsizetype(size));
  at += qsizetype(size);
  return true;
}

// Each value is a kind byte and then its data, so a NULL followed by an integer takes 1 + 5 = 6
// bytes. On false, Row may hold the values decoded so far.
bool DecodeRow(const QByteArray &payload, int columns, QVariantList *row) {
  row->clear();
  row->reserve(columns);
  qsizetype at = 0;
  for (int i = 0; i < columns; ++i) {
    quint8 kind = 0;
    if (!Take(payload, at, &kind)) return false;
    switch (kind) {
      case Null: row->append(QVariant()); break;
      case False: row->append(false); break;
      case True: row->append(true); break;
      case Int: {
        qint32 value = 0;
        if (!Take(payload, at, &value)) return false;
        row->append(int(value));
        break;
      }
      case Double: {
        double value = 0;
        if (!Take(payload, at, &value)) return false;
        row->append(value);
        break;
      }
      case Text:
      case Bytes: {
        QByteArray bytes;
        if (!TakeBytes(payload, at, &bytes)) return false;
        // Empty values stay values: an empty text or binary is not NULL.
        if (kind == Text)
          row->append(bytes.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(bytes));
        else
          row->append(bytes.isEmpty() ? QByteArray("") : bytes);
        break;
      }
      // The length of an unknown kind can't be told, so nothing after it could be decoded either.
      default: return false;
    }
  }
  // Bytes left over mean that the row and the column list disagree, and the row is refused.
  return at == payload.size();
}

}  // namespace

// Each reader owns one helper process. Keeping it in this struct spares the header the helper's
// declarations.
struct AccessTableReader::Run {
  HelperProcess helper;
};

// The 16 bytes compared include the zero after the 15 letters, hence the explicit lengths.
bool HasAccessHeader(const QByteArray &firstBytes) {
  if (firstBytes.size() < 20 || firstBytes.at(0) != 0) return false;
  const QByteArray magic = firstBytes.mid(4, 16);
  return magic == QByteArray("Standard Jet DB\0", 16) || magic == QByteArray("Standard ACE DB\0", 16);
}

// A file that is too short or can't be opened gives false as well.
bool HasAccessHeader(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && HasAccessHeader(file.read(20));
}

QString AccessHelperPath() {
#ifdef MORVIK_ACCESS_HELPER_BUILT
  const QString built = QStringLiteral(MORVIK_ACCESS_HELPER_BUILT);
#else
  const QString built;
#endif
  return HelperProgramPath("MORVIK_ACCESS_HELPER", QStringLiteral("morvik-access"), built);
}

AccessFile::AccessFile() = default;
AccessFile::~AccessFile() = default;

// Readers already handed out keep working: they hold their own name, columns and process.
void AccessFile::close() {
  open_ = false;
  path_.clear();
  size_ = 0;
  tables_.clear();
}

bool AccessFile::isOpen() const { return open_; }

// The answer is gathered in locals and stored only after kEnd, so a failed open leaves the object
// closed, even if another file was open before.
bool AccessFile::open(const QString &path, QString *error) {
  close();
  QString reason;
  if (!HasAccessHeader(path)) {
    if (error) *error = QStringLiteral("ingen Access-databas: %1").arg(path);
    return false;
  }
  // Later runs get this path too, so it must not depend on the working directory at that time.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const qint64 size = QFileInfo(path).size();
  HelperProcess helper;
  if (!StartHelper(helper, {QStringLiteral("tables"), absolute}, size, &reason)) {
    if (error) *error = reason;
    return false;
  }
  QList<Table> tables;
  char tag = 0;
  QByteArray payload;
  QByteArray damaged;
  bool complete = false;
  while (!complete && damaged.isNull() && ReadMessage(helper, &tag, &payload)) {
    switch (tag) {
      case kTable: tables.append({QString::fromUtf8(payload), {}}); break;
      case kColumn: {
        qsizetype at = 0;
        quint8 type = 0, counter = 0;
        qint32 columnSize = 0;
        // A column belongs to the table announced last, so one that comes before any table is
        // refused. Its name has no length: it is whatever follows the first 1 + 1 + 4 bytes.
        if (tables.isEmpty() || !Take(payload, at, &type) || !Take(payload, at, &counter) ||
            !Take(payload, at, &columnSize)) {
          damaged = QByteArray("hjälpprogrammet gav ett felaktigt svar");
          break;
        }
        tables.last().columns.append({QString::fromUtf8(payload.mid(at)), type, columnSize, counter != 0});
        break;
      }
      case kEnd: complete = true; break;
      // An empty reason must not be null, or the loop would go on reading.
      case kDamaged: damaged = payload.isNull() ? QByteArray("") : payload; break;
      default: damaged = QByteArray("hjälpprogrammet gav ett felaktigt svar"); break;
    }
  }
  if (!complete) {
    if (error) *error = AnswerFailure(helper, damaged);
    return false;
  }
  helper.finish();
  path_ = absolute;
  size_ = size;
  tables_ = tables;
  open_ = true;
  return true;
}

// The pointer goes into tables_ and is valid only until the next open or close.
const AccessFile::Table *AccessFile::find(const QString &table) const {
  for (const Table &t : tables_)
    if (t.name.compare(table, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

QStringList AccessFile::tables() const {
  QStringList names;
  for (const Table &t : tables_) names.append(t.name);
  return names;
}

QString AccessFile::findTable(const QString &table) const {
  const Table *found = find(table);
  return found ? found->name : QString();
}

QList<AccessColumn> AccessFile::columns(const QString &table) const {
  const Table *found = find(table);
  return found ? found->columns : QList<AccessColumn>();
}

// Null means only that the file isn't open or has no such table. If the helper can't be started,
// the caller still gets a reader, whose first next returns false with error set.
std::unique_ptr<AccessTableReader> AccessFile::read(const QString &table) const {
  const Table *found = open_ ? find(table) : nullptr;
  if (!found) return nullptr;
  // The constructor is private and open to this class as a friend, which std::make_unique is not.
  std::unique_ptr<AccessTableReader> reader(new AccessTableReader(found->name, found->columns));
  if (!StartHelper(reader->run_->helper, {QStringLiteral("rows"), path_, found->name}, size_, &reader->error_))
    reader->ended_ = true;
  return reader;
}

qint64 AccessFile::count(const QString &table, QString *error) const {
  const Table *found = open_ ? find(table) : nullptr;
  if (!found) {
    if (error) *error = QStringLiteral("Tabellen %1 finns inte i Access-filen.").arg(table);
    return -1;
  }
  HelperProcess helper;
  QString reason;
  if (!StartHelper(helper, {QStringLiteral("count"), path_, found->name}, size_, &reason)) {
    if (error) *error = reason;
    return -1;
  }
  char tag = 0;
  QByteArray payload;
  QByteArray damaged;
  qint64 rows = -1;
  // The number is returned only when kEnd follows it. Until a count arrives rows is -1, so a kEnd
  // without one, or after a negative one, is treated as a wrong answer.
  while (damaged.isNull() && ReadMessage(helper, &tag, &payload)) {
    if (tag == kCount && payload.size() == qsizetype(sizeof rows)) {
      std::memcpy(&rows, payload.constData(), sizeof rows);
    } else if (tag == kEnd && rows >= 0) {
      helper.finish();
      return rows;
    } else {
      damaged = tag == kDamaged ? payload : QByteArray("hjälpprogrammet gav ett felaktigt svar");
      if (damaged.isNull()) damaged = QByteArray("");
    }
  }
  if (error) *error = AnswerFailure(helper, damaged);
  return -1;
}

AccessTableReader::AccessTableReader(const QString &name, const QList<AccessColumn> &columns)
    : run_(std::make_unique<Run>()), name_(name), columns_(columns) {}

// Defined here because unique_ptr needs the complete Run to delete it.
AccessTableReader::~AccessTableReader() = default;

// Reads one message per call, so rows aren't collected in memory. Once it has returned false it
// keeps doing so, and an empty error then tells the end of the table from a failure.
bool AccessTableReader::next(QVariantList *values) {
  if (ended_) return false;
  char tag = 0;
  QByteArray payload;
  QByteArray damaged;
  if (ReadMessage(run_->helper, &tag, &payload)) {
    if (tag == kRow && DecodeRow(payload, int(columns_.size()), values)) return true;
    ended_ = true;
    if (tag == kEnd) {
      run_->helper.finish();
      return false;
    }
    // A row that doesn't decode ends up here too and is reported as a wrong answer.
    damaged = tag == kDamaged ? payload : QByteArray("hjälpprogrammet gav ett felaktigt svar");
    if (damaged.isNull()) damaged = QByteArray("");
  }
  ended_ = true;
  error_ = AnswerFailure(run_->helper, damaged);
  return false;
}
