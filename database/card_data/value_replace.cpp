#include "database/card_data/value_replace.h"

#include "common/messages/end_request.h"
#include "common/text/format_text.h"
#include "database/card_data/progress_pass.h"
#include "database/dataset_utils.h"
#include "database/db_connection.h"
#include "database/queries/card_list.h"
#include "database/record_set.h"
#include "database/stop_on_end.h"
#include "database/table_catalogue.h"

namespace {

const QString kBlockServiceColumn = QStringLiteral("DizozOvorEzuz");

// The card table's column named Name (ignoring case); throws for any other.
ColumnInfo CardColumn(DbConnection &connection, const QString &name) {
  if (!name.trimmed().isEmpty())
    for (const ColumnInfo &column : TableColumns(connection, QStringLiteral("QzData")))
      if (column.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return column;
  throw DbError(FormatText(QStringLiteral("Okänt fält i kortregistret: %s"), {name}));
}

bool IsCardColumn(DbConnection &connection, const QString &name) {
  for (const ColumnInfo &column : TableColumns(connection, QStringLiteral("QzData")))
    if (column.name.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A change of these tells the block service about the card again.
bool ChangesBlockService(DbConnection &connection, const QString &column) {
  return (column.compare(QLatin1String("STATUS"), Qt::CaseInsensitive) == 0 ||
          column.compare(QLatin1String("GILTIGTTOM"), Qt::CaseInsensitive) == 0) &&
         IsCardColumn(connection, kBlockServiceColumn);
}

int PendingBlockServiceMark(const RecordField *field) {
  const qint64 value = field->IsNull() ? 0 : field->AsInteger();
  return value == 1 || value == 10 ? 10 : 0;
}

}  // namespace

std::optional<qint64> ReplaceFieldValueGlobally(DbConnection &connection, const QString &columnName,
                                                const QString &from, const QString &to, bool matchCase,
                                                bool wholeValue, bool partial, const QString &where) {
  const ColumnInfo column = CardColumn(connection, columnName);
  const QString &name = column.name;

  QString condition;
  QVariant pattern;
  if (wholeValue && matchCase) {
    condition = name + QStringLiteral(" = ?");
    pattern = from;
  } else if (wholeValue) {
    condition = QStringLiteral("UPPER(%1) = ?").arg(name);
    pattern = from.toUpper();
  } else {
    condition = name + QStringLiteral(" LIKE ?");
    pattern = QLatin1Char('%') + from + QLatin1Char('%');
  }
  if (!where.trimmed().isEmpty())
    condition = QLatin1Char('(') + condition + QStringLiteral(") and (") + where + QLatin1Char(')');

  const bool withReferences = to.contains(QLatin1Char('{'));
  if (!withReferences && !partial && IsTextKind(column.kind) && column.size > 0 && to.size() > column.size)
    throw DbError(FormatText(QStringLiteral("Texten i fältet %s är längre än %d tecken."),
                             {name, column.size}));
  const bool markBlockService = ChangesBlockService(connection, name);

  WriteTransaction transaction(connection);
  qint64 count = 0;
  {
    // The end of the program breaks the statement under way off; the
    // transaction then rolls back whatever was replaced. The stop ends
    // before that rollback, which it must not reach.
    const StopOnEnd stop(connection);
    try {
      if (!partial && !withReferences) {
        // One statement over every card listed; on a large register it runs
        // for a minute or more. The status tells of it, and as long work it
        // is not held to the time a statement may keep a user waiting.
        const StatusPass status(QStringLiteral("Ersätter..."));
        QString sql = QStringLiteral("UPDATE QzData SET %1 = ?").arg(name);
        if (markBlockService)
          sql += QStringLiteral(", %1 = CASE WHEN %1 IN (1, 10) THEN 10 ELSE 0 END").arg(kBlockServiceColumn);
        count = connection.execute(sql + QStringLiteral(" WHERE ") + condition, {to, pattern});
      } else {
        RecordSet cards(&connection);
        cards.SetSql(QStringLiteral("select * from QzData WHERE ") + condition + QStringLiteral(" order by ID_KORT"),
                     {pattern});
        cards.Open();
        RecordField *field = cards.FieldByName(name);
        RecordField *mark = markBlockService ? cards.FieldByName(kBlockServiceColumn) : nullptr;
        ProgressPass progress(QStringLiteral("Ersätter..."), cards.RecordCount());
        for (cards.First(); !cards.Eof(); cards.Next()) {
          progress.Step(QString());
          if (EndRequested()) return std::nullopt;
          const QString value = withReferences ? ExpandFieldPlaceholders(to, &cards) : to;
          cards.Edit();
          if (partial)
            field->SetValue(field->AsString().replace(from, value, Qt::CaseSensitive));
          else
            field->SetValue(value);
          if (mark) mark->SetValue(PendingBlockServiceMark(mark));
          cards.Post();
          ++count;
        }
      }
    } catch (const AppError &) {
      // The statement broken off by the end, or any failure while it came.
      if (EndRequested()) return std::nullopt;
      throw;
    }
  }
  if (EndRequested()) return std::nullopt;
  transaction.commit();
  return count;
}

std::optional<qint64> ReplaceFieldValueGlobally(DbConnection &connection, const QString &column, const QString &from,
                                                const QString &to, bool matchCase, bool wholeValue, bool partial) {
  return ReplaceFieldValueGlobally(connection, column, from, to, matchCase, wholeValue, partial,
                                   LastCardListWhere());
}
