/*
 * Reads and writes named values as rows of the "Settings" table, and system values also in
 * "System", through one process-wide state: a connection, an optional record set holding all of
 * "Settings", and the redirect flag. The public functions build a RowKey and pass it to ReadCore
 * or WriteCore, which use the record set while it is active and otherwise fetch candidate rows by
 * text length; in both cases FindRow picks the row and PutValue changes or appends it. With the
 * redirect off, the system functions query "System" themselves. SetSettingsConnection has to come
 * first, since without an open connection reads give their defaults and writes give false.
 */
#include "database/settings/settings_store.h"

#include <memory>

#include "common/crypto/encrypted_files.h"
#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/log_file.h"
#include "common/text/odd_characters.h"
#include "common/text/system_names.h"
#include "common/text/text_helpers.h"
#include "database/db_connection.h"
#include "database/record_set.h"

namespace {

struct StoreState {
  // Borrowed: nothing here frees it. The cache is built on this pointer, so the two have to change
  // together.
  DbConnection *connection = nullptr;
  std::unique_ptr<RecordSet> cache;
  bool redirect = false;
};

// The function-local static is created at the first call, so callers do not depend on the start
// order of other globals.
StoreState &State() {
  static StoreState state;
  return state;
}

bool Connected() {
  const DbConnection *connection = State().connection;
  return connection && connection->isOpen();
}

// A record set that exists may still be inactive, for instance after a failed open; reads and
// writes then query the table directly.
bool CacheActive() { return State().cache && State().cache->Active(); }

QString Text(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }

// An empty text that the database layer binds as '' rather than NULL.
QString NonNullText(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }

// The value as the text column stores it; a missing value stays NULL.
QVariant StoredForm(const QVariant &value) {
  // Only an invalid variant becomes NULL; a valid one holding a null QString is stored as ''.
  if (!value.isValid()) return QVariant();
  return NonNullText(value.toString());
}

// Both engines count characters (code points) in length().
qsizetype CodePoints(const QString &text) { return text.toUcs4().size(); }

// The engines' own case rules depend on their collation, so the statements
// fetch every row whose texts have the wanted lengths (case does not change
// a length) and the rows are compared here.
const QString kSettingsCandidates = QStringLiteral(
    "select * from [Settings] where coalesce(length([Workstation]), 0) = ? and "
    "coalesce(length([Section]), 0) = ? and length([Name]) = ? order by [settingID]");
const QString kSystemCandidates = QStringLiteral("select * from [System] where length([Name]) = ?");
// The order by settingID makes FindRow's first match the row with the lowest ID, as in the
// uncached statement.
const QString kCacheSql = QStringLiteral("select * from [Settings] order by [settingID]");

// System-wide rows use an empty workstation and section; FindRow lets these match NULL as well as
// ''.
struct RowKey {
  QString workstation;
  QString section;
  QString name;
};

// The row of Set (0-based, in its order) whose Workstation, Section and
// Name equal the key's without regard to case; -1 when there is none. A set
// without Workstation and Section (the "System" table) is matched by Name.
int FindRow(const RecordSet &set, const RowKey &key) {
  const RecordField *workstation = set.FindField(QStringLiteral("Workstation"));
  const RecordField *section = set.FindField(QStringLiteral("Section"));
  // Unlike the two fields above, Name is used without a null test, so each statement given to
  // FindRow must select it.
  const int name = set.FieldByName(QStringLiteral("Name"))->Index();
  for (int row = 0; row < set.RecordCount(); ++row) {
    if (!SameTextStr(Text(set.CellValue(row, name)), key.name)) continue;
    // The cached set holds the rows of all workstations, and equal lengths alone do not prove
    // equal texts, so this test is needed for both kinds of set.
    if (workstation && !SameTextStr(Text(set.CellValue(row, workstation->Index())), key.workstation))
      continue;
    if (section && !SameTextStr(Text(set.CellValue(row, section->Index())), key.section)) continue;
    return row;
  }
  return -1;
}

QVariant ValueAt(const RecordSet &set, int row) {
  return set.CellValue(row, set.FieldByName(QStringLiteral("Value"))->Index());
}

// MoveBy is relative, so going to the first row beforehand turns the 0-based row from FindRow into
// an absolute place.
void MoveTo(RecordSet &set, int row) {
  set.First();
  set.MoveBy(row);
}

// Changes the row (or appends one when Row is -1) to hold Value, and posts.
void PutValue(RecordSet &set, int row, const RowKey &key, const QVariant &value, bool withSection) {
  // An existing row gets a new Value only; its Workstation, Section and Name keep the letter case
  // they were stored with.
  if (row >= 0) {
    MoveTo(set, row);
    set.Edit();
  } else {
    set.Append();
    // "System" has no Workstation or Section columns, so its caller passes false.
    if (withSection) {
      set.FieldByName(QStringLiteral("Workstation"))->SetValue(NonNullText(key.workstation));
      set.FieldByName(QStringLiteral("Section"))->SetValue(NonNullText(key.section));
    }
    set.FieldByName(QStringLiteral("Name"))->SetValue(NonNullText(key.name));
  }
  set.FieldByName(QStringLiteral("Value"))->SetValue(StoredForm(value));
  set.Post();
}

// The caller owns the returned set. Errors leave as exceptions, so the callers run this inside
// their own try blocks.
std::unique_ptr<RecordSet> OpenCandidates(const QString &sql, const QVariantList &values) {
  auto set = std::make_unique<RecordSet>(State().connection);
  set->SetSql(sql, values);
  set->SetUpdateCriteria(UpdateCriteria::KeyOnly);
  set->Open();
  return set;
}

std::unique_ptr<RecordSet> OpenSettingsCandidates(const RowKey &key) {
  // Lengths are in code points because a character outside the basic plane takes two QChars but
  // counts as one in the engine; QString::size() would give 2 and miss the row.
  return OpenCandidates(kSettingsCandidates, {CodePoints(key.workstation), CodePoints(key.section),
                                              CodePoints(key.name)});
}

QVariant ReadCore(const RowKey &key, const QVariant &defaultValue) {
  // This stands before the cache test, so a closed connection gives the default even while the
  // cache still holds rows.
  if (!Connected()) return defaultValue;
  try {
    if (CacheActive()) {
      const RecordSet &cache = *State().cache;
      const int row = FindRow(cache, key);
      if (row >= 0 && !ValueAt(cache, row).isNull()) return ValueAt(cache, row);
      // A miss in the cache is final: the table is not queried for rows added since the cache was
      // opened.
      return defaultValue;
    }
    const auto set = OpenSettingsCandidates(key);
    const int row = FindRow(*set, key);
    if (row >= 0 && !Text(ValueAt(*set, row)).isEmpty()) return ValueAt(*set, row);
  } catch (const std::exception &) {
    // Reads never fail: the default stands.
  }
  return defaultValue;
}

// Call only while CacheActive() holds, since the record set is dereferenced at once.
bool WriteCached(const RowKey &key, const QVariant &value) {
  RecordSet &cache = *State().cache;
  try {
    const int row = FindRow(cache, key);
    if (row >= 0) {
      const QVariant stored = ValueAt(cache, row);
      // Text() gives the empty text for NULL too, so the null states are compared first. With NULL
      // stored and '' to be written, the texts agree but the states differ, and the row is posted.
      if (stored.isNull() == !value.isValid() && Text(stored) == Text(value)) return true;
    }
    PutValue(cache, row, key, value, true);
    return true;
  } catch (const std::exception &) {
    // The record set outlives this call, so a half-made edit or append has to be undone before the
    // next read or write uses it.
    cache.Cancel();
    ShowTextBox(QStringLiteral("fel"));
    return false;
  }
}

bool WriteUncached(const RowKey &key, const QVariant &value) {
  DbConnection &connection = *State().connection;
  try {
    const auto set = OpenSettingsCandidates(key);
    const int row = FindRow(*set, key);
    if (row >= 0 && Text(ValueAt(*set, row)) == Text(value)) return true;
    PutValue(*set, row, key, value, true);
    return true;
  } catch (const std::exception &error) {
    const auto *dbError = dynamic_cast<const DbError *>(&error);
    // The exception's own entries come first; when it has none, or is not a DbError, the
    // connection's error list is used instead.
    const QList<DbErrorEntry> entries =
        dbError && !dbError->entries().isEmpty() ? dbError->entries() : connection.errors();
    if (!entries.isEmpty())
      MsgInfo(QString::number(entries.first().number) + QLatin1Char('\t') +
              entries.first().description);
    return false;
  }
}

bool WriteCore(const RowKey &key, const QVariant &value) {
  if (!Connected()) return false;
  // A row under such a key could be written but never found again.
  if (HasOddCharacters(key.section) || HasOddCharacters(key.name)) {
    // A failing log must not turn the refused write into an exception, so an AppError is swallowed
    // and the result is still false.
    try {
      AppendLog(QStringLiteral("Inställningen skrevs inte: avsnittet eller namnet har ett ogiltigt tecken."), true);
    } catch (const AppError &) {
    }
    return false;
  }
  return CacheActive() ? WriteCached(key, value) : WriteUncached(key, value);
}

RowKey WorkstationKey(const QString &section, const QString &name) {
  return {GetComputerNameStr(), section, name};
}

RowKey SystemKey(const QString &name) { return {QString(), QString(), name}; }

// Numbers are tested against zero directly; other types go through their text, tried as integer,
// then as decimal, then as True or False. " 2.5 " fails as an integer, reads as 2.5 and gives
// true; "yes" fails all the steps and throws.
bool ToBoolean(const QVariant &value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return value.toDouble() != 0;
    default:
      break;
  }
  const QString text = Text(value);
  const QString trimmed = text.trimmed();
  bool ok = false;
  const qint64 integer = trimmed.toLongLong(&ok);
  if (ok) return integer != 0;
  const double number = trimmed.toDouble(&ok);
  if (ok && qIsFinite(number)) return number != 0;
  if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  throw ConversionError(FormatText(QStringLiteral("\"%s\" är inte ett giltigt sant/falskt-värde."), {text}));
}

}  // namespace

bool SetSettingsConnection(DbConnection *connection) {
  // The cached set belongs to the old connection, so it is destroyed before the pointer is
  // replaced. Setting the same connection again keeps the cache.
  if (connection != State().connection) State().cache.reset();
  State().connection = connection;
  return Connected();
}

// Only switches the table used by ReadSystemVarDef and WriteSystemVar; no rows are moved.
void SetSettingsRedirect(bool on) { State().redirect = on; }

bool SettingsRedirect() { return State().redirect; }

bool OpenSettingsCache() {
  if (!Connected()) return false;
  StoreState &state = State();
  try {
    if (!state.cache) state.cache = std::make_unique<RecordSet>(state.connection);
    // An existing set is closed and opened again, so calling this while the cache is open
    // refreshes its rows.
    state.cache->Close();
    state.cache->SetSql(kCacheSql);
    state.cache->SetUpdateCriteria(UpdateCriteria::KeyOnly);
    state.cache->Open();
  } catch (const std::exception &) {
    return false;
  }
  return state.cache->Active();
}

bool CloseSettingsCache() {
  // Nothing has to be saved here, because PutValue posts each change at once.
  State().cache.reset();
  return true;
}

bool SettingsCacheOpen() { return CacheActive(); }

bool ReadSettingBool(const QString &section, const QString &name, bool defaultValue) {
  // The conversion runs outside ReadCore's try block, so a ConversionError reaches the caller
  // instead of giving the default.
  return ToBoolean(ReadCore(WorkstationKey(section, name), defaultValue));
}

QVariant ReadSettingVar(const QString &section, const QString &name) {
  return ReadSettingVarDef(section, name, QStringLiteral(""));
}

QVariant ReadSettingVarDef(const QString &section, const QString &name, const QVariant &defaultValue) {
  return ReadCore(WorkstationKey(section, name), defaultValue);
}

QString ReadSettingStr(const QString &section, const QString &name, const QString &defaultValue) {
  return Text(ReadCore(WorkstationKey(section, name), defaultValue));
}

QString ReadSettingList(const QString &section, const QString &name, const QVariant &defaultValue) {
  return SemicolonsToTabs(Text(ReadCore(WorkstationKey(section, name), defaultValue)));
}

bool WriteSettingBool(const QString &section, const QString &name, bool value) {
  // Stored as the text "1" or "0", which ToBoolean reads back as an integer.
  return WriteCore(WorkstationKey(section, name), value ? 1 : 0);
}

bool WriteSettingList(const QString &section, const QString &name, const QString &value) {
  return WriteCore(WorkstationKey(section, name), NonNullText(TabsToSemicolons(value)));
}

bool WriteSettingVar(const QString &section, const QString &name, const QVariant &value) {
  return WriteCore(WorkstationKey(section, name), value);
}

QVariant ReadSystemVar(const QString &name) { return ReadSystemVarDef(name, QStringLiteral("")); }

QVariant ReadSystemVarDef(const QString &name, const QVariant &defaultValue) {
  // With the redirect on, system values share ReadCore and thus the cache; with it off, "System"
  // is queried at each call and the cache plays no part.
  if (State().redirect) return ReadCore(SystemKey(name), defaultValue);
  if (!Connected()) return defaultValue;
  try {
    const auto set = OpenCandidates(kSystemCandidates, {CodePoints(name)});
    const int row = FindRow(*set, SystemKey(name));
    if (row >= 0 && !Text(ValueAt(*set, row)).isEmpty()) return ValueAt(*set, row);
  } catch (const std::exception &) {
    // The default stands.
  }
  return defaultValue;
}

QString ReadSystemStrDecoded(const QString &name) {
  QString decoded;
  DecodeIniValue(Text(ReadSystemVarDef(name, QStringLiteral(""))), decoded);
  return decoded;
}

bool WriteSystemVar(const QString &name, const QVariant &value) {
  if (State().redirect) return WriteCore(SystemKey(name), value);
  if (!Connected()) return false;
  try {
    const auto set = OpenCandidates(kSystemCandidates, {CodePoints(name)});
    // FindRow's -1 makes PutValue append. The stored value is not compared first, so an equal
    // value is posted again.
    PutValue(*set, FindRow(*set, SystemKey(name)), SystemKey(name), value, false);
    return true;
  } catch (const std::exception &) {
    return false;
  }
}
