#include "database/filter_clauses.h"

#include <QVariant>

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/odd_characters.h"
#include "common/text/text_helpers.h"
#include "database/db_connection.h"
#include "database/register/register_unit.h"
#include "database/sql_dialect.h"

namespace database {
namespace {

const QString kPeriodPrefix = QStringLiteral("period:");
const QString kDatePrefix = QStringLiteral("date:");
const QString kNothing = QStringLiteral("(1 = 0)");

QString Quoted(const QString &value) {
  // Quotes are doubled in the cleaned text: no lone surrogate can pair with
  // one of them on the way to the engine.
  QString s = CleanSearchValue(value);
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Step 1 of the value grammar: the operator cut off, the rest trimmed.
QString TakeOperator(QString &value) {
  for (const char *op : {"=", "<>", "<", ">"}) {
    const QString text = QString::fromLatin1(op);
    if (value.startsWith(text)) {
      value = TrimBlanks(value.mid(text.size()));
      return text;
    }
  }
  return QString();
}

bool IsTomt(const QString &value) {
  return value.compare(QStringLiteral("(Tomt)"), Qt::CaseInsensitive) == 0 ||
         value.compare(QStringLiteral("(Empty)"), Qt::CaseInsensitive) == 0;
}

// An optional sign, digits, an optional "." and digits.
bool IsPlainNumber(const QString &value) {
  int i = 0;
  if (i < value.size() && (value[i] == QLatin1Char('+') || value[i] == QLatin1Char('-'))) ++i;
  const auto digits = [&value, &i]() {
    const int start = i;
    while (i < value.size() && value[i] >= QLatin1Char('0') && value[i] <= QLatin1Char('9')) ++i;
    return i > start;
  };
  if (!digits()) return false;
  if (i < value.size() && value[i] == QLatin1Char('.')) {
    ++i;
    if (!digits()) return false;
  }
  return i == value.size();
}

bool IsPlainNamePart(const QString &part) {
  QString name = part;
  if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')) && name.size() > 2)
    name = name.mid(1, name.size() - 2);
  if (name.isEmpty()) return false;
  for (const QChar c : name) {
    const bool ok = c.isLetter() || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                    c == QLatin1Char('_');
    if (!ok) return false;
  }
  return true;
}

// The name after the first occurrence of Prefix (ignoring case), or the whole
// name when it lacks the prefix.
QString CutAfter(const QString &name, const QString &prefix) {
  const int at = name.indexOf(prefix, 0, Qt::CaseInsensitive);
  return at < 0 ? name : name.mid(at + prefix.size());
}

bool IsTextField(const QString &name, const QString &textFields) {
  return textFields == QLatin1String("*") || ColumnListHas(textFields, name);
}

// Reads a bound of a period: an ISO date (or date and time) or a date in the
// locale's short form with "-" or "/" as separator; 0 when it is no date.
double ReadPeriodDate(const QString &text) {
  double value = StrToDateTimeIso(text);
  if (value == 0 && !TryReadLocaleDate(NormalizeDateSeparators(text), value)) value = 0;
  return DateOfDateTime(value);
}

QString IsoDayAfter(double date, int days) {
  double moved = 0;
  if (!TryAddDaysToDateTime(date, days, moved)) return QString();
  return DateToIsoStr(moved);
}

QString IsoDate(int year, int month, int day) {
  return QStringLiteral("%1-%2-%3")
      .arg(year, 4, 10, QLatin1Char('0'))
      .arg(month, 2, 10, QLatin1Char('0'))
      .arg(day, 2, 10, QLatin1Char('0'));
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// A whole number of the given digits, else -1.
int ReadNumberPart(const QString &text) {
  if (text.isEmpty() || !IsDigitsOnly(text)) return -1;
  return text.toInt();
}

// The period a date value stands for, "" when the value has no date form,
// or no period at all (Ok false) when its parts are no date.
QString DateValueToPeriod(const QString &op, const QString &value, bool &ok) {
  ok = true;
  if (value.size() == 10) {
    const double day = ReadPeriodDate(value);
    if (day <= 0) {
      ok = false;
      return QString();
    }
    if (op == QLatin1String(">")) return IsoDayAfter(day, 1) + QStringLiteral(" - ");
    if (op == QLatin1String("<")) return QStringLiteral(" - ") + IsoDayAfter(day, -1);
    return DateToIsoStr(day);
  }
  if (value.size() == 7) {
    const int dash = value.indexOf(QLatin1Char('-'));
    const int year = dash < 0 ? -1 : ReadNumberPart(value.left(dash));
    const int month = dash < 0 ? -1 : ReadNumberPart(value.mid(dash + 1));
    if (year < 1 || year > 9999 || month < 1 || month > 12) {
      ok = false;
      return QString();
    }
    if (op == QLatin1String(">"))
      return (month == 12 ? IsoDate(year + 1, 1, 1) : IsoDate(year, month + 1, 1)) +
             QStringLiteral(" - ");
    if (op == QLatin1String("<")) {
      const int y = month == 1 ? year - 1 : year;
      const int m = month == 1 ? 12 : month - 1;
      return QStringLiteral(" - ") + IsoDate(y, m, DaysInMonth(y, m));
    }
    return IsoDate(year, month, 1) + QStringLiteral(" - ") +
           IsoDate(year, month, DaysInMonth(year, month));
  }
  if (value.size() == 4) {
    const int year = ReadNumberPart(value);
    if (year < 1 || year > 9999) {
      ok = false;
      return QString();
    }
    if (op == QLatin1String(">")) return IsoDate(year + 1, 1, 1) + QStringLiteral(" - ");
    if (op == QLatin1String("<")) return QStringLiteral(" - ") + IsoDate(year - 1, 12, 31);
    return IsoDate(year, 1, 1) + QStringLiteral(" - ") + IsoDate(year, 12, 31);
  }
  return QString();
}

QString BuildEntryCondition(const QString &name, const QString &rawValue, const QString &searchFields,
                            const QString &textFields, bool jet, WordStart wordStart) {
  if (SearchValueRefused(rawValue)) return kNothing;
  const QString value = CleanSearchValue(rawValue);
  if (name.isEmpty()) return BuildLikeCondition(value, searchFields, wordStart);
  if (name.startsWith(kPeriodPrefix, Qt::CaseInsensitive))
    return BuildPeriodCondition(name, value, jet);
  if (name.startsWith(kDatePrefix, Qt::CaseInsensitive)) return BuildDateCondition(name, value, jet);
  if (!IsPlainFieldName(name)) return QString();
  return BuildTextCondition(name, value, IsTextField(name, textFields));
}

}  // namespace

bool IsPlainFieldName(const QString &name) {
  const QStringList parts = name.split(QLatin1Char('.'));
  if (parts.size() > 2) return false;
  for (const QString &part : parts)
    if (!IsPlainNamePart(part)) return false;
  return true;
}

QStringList FilterListNames(const QString &list) {
  QStringList names;
  for (QString item : SplitColumnList(list)) {
    const int eq = item.indexOf(QLatin1Char('='));
    if (eq >= 0) item = item.left(eq).trimmed();
    if (!item.isEmpty()) names << item;
  }
  return names;
}

QString BuildPeriodCondition(const QString &fieldName, const QString &value, bool jet) {
  if (SearchValueRefused(value)) return kNothing;
  const QString field = CutAfter(fieldName, kPeriodPrefix);
  if (!IsPlainFieldName(field)) return QString();
  const QString separator = QStringLiteral(" - ");
  const int at = value.indexOf(separator);
  const QString from = at < 0 ? value : value.left(at);
  QString to = at < 0 ? value : value.mid(at + separator.size());

  QString result;
  if (!from.isEmpty()) {
    if (!jet)
      result = QStringLiteral("(%1 >= %2)").arg(field, Quoted(from));
    else if (IsDateLiteralContent(from))
      result = QStringLiteral("(%1 >= #%2#)").arg(field, from);
  }
  if (!to.isEmpty()) {
    // A text that is no date reads as day 0.
    to = IsoDayAfter(ReadPeriodDate(to), 1);
    const QString upper = jet ? QStringLiteral("(%1 < #%2#)").arg(field, to)
                              : QStringLiteral("(%1 < %2)").arg(field, Quoted(to));
    result = result.isEmpty() ? upper : result + QStringLiteral(" and ") + upper;
  }
  return result;
}

QString BuildDateCondition(const QString &fieldName, const QString &value, bool jet) {
  if (SearchValueRefused(value)) return kNothing;
  const QString field = CutAfter(fieldName, kDatePrefix);
  if (!IsPlainFieldName(field)) return QString();
  QString rest = value;
  QString op = TakeOperator(rest);
  if (IsTomt(rest)) {
    rest.clear();
    if (op.isEmpty()) op = QStringLiteral("=");
  }
  bool ok = true;
  const QString period = DateValueToPeriod(op, rest, ok);
  if (!ok) return kNothing;
  if (period.isEmpty()) return QString();
  return BuildPeriodCondition(field, period, jet);
}

namespace {

// A text field's value read as its comparison: the operator (empty for a
// prefix match), the value it compares with, "(Null)" for NULL.
struct TextComparison {
  QString op;
  QString value;
};

TextComparison ReadTextComparison(const QString &value) {
  QString v = value;
  QString op = TakeOperator(v);
  if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) {
    v = v.mid(1, v.size() - 2);
    if (op.isEmpty()) op = QStringLiteral("=");
  }
  if (IsTomt(v)) {
    v.clear();
    if (op.isEmpty()) op = QStringLiteral("=");
  } else if (v.compare(QStringLiteral("(Null)"), Qt::CaseInsensitive) == 0 ||
             v.compare(QStringLiteral("(nil)"), Qt::CaseInsensitive) == 0) {
    v = QStringLiteral("(Null)");
    if (op.isEmpty()) op = QStringLiteral("=");
  }
  return {op, v};
}

// Characters of a prefix that the collation SWEDISH orders as the
// prefix match finds them: base characters that form no contraction with
// their neighbours, and whose every case-folded partner (K and the Kelvin
// sign, s and the long s, Å and the Ångström sign) differs from them in case
// or form only.
bool IsRangeSafe(QChar c) {
  const char16_t u = c.unicode();
  if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) return true;
  return QStringView(u" -'.åäöÅÄÖéÉüÜ").contains(c);
}

}  // namespace

QString BuildTextCondition(const QString &fieldName, const QString &value, bool textField) {
  if (SearchValueRefused(value)) return kNothing;
  const TextComparison comparison = ReadTextComparison(value);
  const QString &op = comparison.op;
  const QString &v = comparison.value;

  if (op.isEmpty()) return QStringLiteral("(%1 Like %2)").arg(fieldName, Quoted(v + QLatin1Char('%')));
  if (v == QLatin1String("(Null)")) return QStringLiteral("(%1 is null)").arg(fieldName);
  if (v.isEmpty()) {
    return textField ? QStringLiteral("(%1 = '') or (%1 is null)").arg(fieldName)
                     : QStringLiteral("(%1 is null)").arg(fieldName);
  }
  if (textField) return QStringLiteral("%1 %2 %3").arg(fieldName, op, Quoted(v));
  if (!IsPlainNumber(v)) return kNothing;
  return QStringLiteral("%1 %2 %3").arg(fieldName, op, v);
}

QString BuildPrefixRangeCondition(const QString &fieldName, const QString &value, const QString &collation) {
  if (SearchValueRefused(value)) return QString();
  const TextComparison comparison = ReadTextComparison(CleanSearchValue(value));
  if (!comparison.op.isEmpty()) return QString();
  // The literal start of the pattern, up to its first wildcard, as far as
  // its characters are safe. Its last character is left out of the range:
  // a combining mark after it in a stored text (a + ring is å) moves that
  // text elsewhere in the order. Every text the match finds then starts
  // with the kept characters, up to case, followed by a safe base
  // character, so it lies between the kept characters and the kept
  // characters followed by U+FFFD, which the collation puts after every
  // letter, digit and mark.
  const QString &v = comparison.value;
  qsizetype safe = 0;
  while (safe < v.size() && v[safe] != QLatin1Char('%') && v[safe] != QLatin1Char('_') && IsRangeSafe(v[safe]))
    ++safe;
  if (safe < 2) return QString();
  const QString kept = v.left(safe - 1);
  const QString key = collation.isEmpty() ? fieldName : QStringLiteral("%1 COLLATE %2").arg(fieldName, collation);
  return QStringLiteral("%1 >= %2 and %1 < %3").arg(key, Quoted(kept), Quoted(kept + QChar(0xFFFD)));
}

QString BuildLikeCondition(const QString &words, const QString &searchFields, WordStart wordStart) {
  if (SearchValueRefused(words)) return kNothing;
  QStringList fields;
  for (const QString &field : FilterListNames(searchFields))
    if (IsPlainFieldName(field)) fields << field;
  if (fields.isEmpty()) return QString();

  QStringList groups;
  for (const QString &word : words.split(QLatin1Char(' '))) {
    QStringList terms;
    const QString start = Quoted(word + QLatin1Char('%'));
    const QString later = Quoted(QStringLiteral("% ") + word + QLatin1Char('%'));
    for (const QString &field : fields) {
      QString term = QStringLiteral("%1 Like %2").arg(field, start);
      if (wordStart == WordStart::On) term += QStringLiteral(" or %1 Like %2").arg(field, later);
      terms << term;
    }
    groups << QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
  }
  return groups.join(QStringLiteral(" and "));
}

QString BuildFilterWhereCore(const QStringList &fieldNames, const QStringList &values,
                             const QString &searchFields, const QString &textFields, bool jet,
                             WordStart wordStart) {
  const QString searchList = SemicolonsToTabs(searchFields);
  const QString textList = SemicolonsToTabs(textFields);
  QString result;
  const qsizetype count = std::min(fieldNames.size(), values.size());
  for (qsizetype i = 0; i < count; ++i) {
    if (values[i].isEmpty()) continue;
    const QString condition =
        BuildEntryCondition(fieldNames[i], values[i], searchList, textList, jet, wordStart);
    if (condition.isEmpty()) continue;
    if (!result.isEmpty()) result += QStringLiteral(" AND ");
    result += QStringLiteral(" ( ") + condition + QStringLiteral(" ) ");
  }
  return result;
}

QString BuildFilterWhere(const QStringList &fieldNames, const QStringList &values,
                         const QString &searchFields, const QString &textFields,
                         const DbConnection *connection, WordStart wordStart) {
  return BuildFilterWhereCore(fieldNames, values, searchFields, textFields,
                              IsJetConnection(connection), wordStart);
}

QString BuildWhereFromHintedTexts(const QList<HintedText> &entries, const QString &searchFields,
                                  const QString &textFields, const DbConnection *connection) {
  const bool jet = IsJetConnection(connection);
  QString result;
  for (const HintedText &entry : entries) {
    if (SearchValueRefused(entry.text)) {
      if (!result.isEmpty()) result += QStringLiteral(" and ");
      result += QLatin1Char('(') + kNothing + QLatin1Char(')');
      continue;
    }
    const QString text = CleanSearchValue(entry.text);
    if (text.isEmpty()) continue;
    const QString &hint = entry.hint;
    QString condition;
    if (hint.isEmpty()) {
      condition = BuildLikeCondition(text, searchFields, WordStart::On);
    } else if (hint.startsWith(kPeriodPrefix, Qt::CaseInsensitive)) {
      condition = BuildPeriodCondition(hint, text, jet);
    } else if (IsPlainFieldName(hint)) {
      condition = BuildTextCondition(hint, text, IsTextField(hint, textFields));
    }
    if (condition.isEmpty()) continue;
    if (!result.isEmpty()) result += QStringLiteral(" and ");
    result += QLatin1Char('(') + condition + QLatin1Char(')');
  }
  return result;
}

}  // namespace database
