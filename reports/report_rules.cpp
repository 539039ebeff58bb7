/*
 * Turns rule texts into an SQL condition and sort entries into an ORDER BY. BuildRuleFilter splits
 * each rule into field, operator and value and checks them. Date-typed fields then go through
 * BuildDateRuleCondition to BuildPeriodCondition, other fields to AddTextTerm, with date macros
 * expanded on the way. Text and values grow together, because the "?" are matched by order alone.
 * A refusal at any step replaces the whole result, so a caller must look at refusal before it uses
 * the text.
 */
#include "reports/report_rules.h"

#include <QDate>
#include <QRegularExpression>

#include "common/text/date_time_value.h"
#include "common/text/format_text.h"

namespace {

const QChar kTab = QLatin1Char('\t');

QString RuleRefusal(const QString &rule, const char *what) {
  return FormatText(QStringLiteral("Regeln \"%s\" kan inte användas: ") + QString::fromUtf8(what), {rule});
}

QString DateRefusal(const QString &rule, const QString &value) {
  return FormatText(QStringLiteral("Regeln \"%s\" kan inte användas: \"%s\" är inte ett giltigt datum."),
                    {rule, value});
}

// Starts from an empty condition, so the terms built before the refusal are dropped with it.
RuleCondition Refused(const QString &message) {
  RuleCondition condition;
  condition.refusal = message;
  return condition;
}

QDate TodayDate() { return DateTimeToQDateTime(Today()).date(); }

QString IsoDay(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// A day written yyyy-mm-dd that exists.
QDate ParseDay(const QString &text) {
  static const QRegularExpression day(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
  const QRegularExpressionMatch m = day.match(text);
  if (!m.hasMatch()) return QDate();
  // The pattern checks only the shape. A day such as 2023-02-30 passes it and becomes an invalid
  // QDate, which is why callers test isValid.
  return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString StripQuotes(const QString &value) {
  // The length test keeps a single quote character from counting as both the opening and the
  // closing one. Just one pair is removed.
  if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
    return value.mid(1, value.size() - 2);
  return value;
}

// Leading and trailing blanks and control characters.
QString TrimControls(const QString &text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
  while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
  return text.mid(begin, end - begin);
}

// "=" turns into LIKE for a value ending in "*" or "%" ("*" becomes "%") or
// holding "_".
void ApplyWildcards(QString &op, QString &value) {
  // An empty value keeps "=", since AddTextTerm has forms of its own for it.
  if (op != QLatin1String("=") || value.isEmpty()) return;
  if (value.endsWith(QLatin1Char('*')) || value.endsWith(QLatin1Char('%'))) {
    op = QStringLiteral("LIKE");
    // Each "*" is replaced, not just the last: "A*B*" becomes "A%B%". A value such as "A*B", with
    // no wildcard at its end, keeps "=" and its star.
    value.replace(QLatin1Char('*'), QLatin1Char('%'));
  } else if (value.contains(QLatin1Char('_'))) {
    // Under LIKE "_" stands for one character of any kind, so "A_1" also finds "AB1".
    op = QStringLiteral("LIKE");
  }
}

// One term: "UPPER([F]) op ?" with the value upper-cased, or the forms of
// the empty value. On a text column the empty value is an empty text or
// NULL (a card saved with a field left empty holds the empty text), on
// other columns NULL.
void AddTextTerm(const QString &function, const QString &field, bool textColumn, const QString &op,
                 const QString &value, QString &text, QVariantList &values) {
  const QString head = function + QLatin1Char('(') + field + QStringLiteral(") ");
  if (value.isEmpty()) {
    if (op == QLatin1String("=") && textColumn) {
      // The brackets hold the OR together when BuildRuleFilter joins this term to others with AND,
      // which binds tighter.
      text += QLatin1Char('(') + head + QStringLiteral("= ? OR ") + head + QStringLiteral("is null)");
      values.append(QString(QLatin1String("")));
    } else if (op == QLatin1String("<>") && textColumn) {
      // One test is enough here: comparing NULL with anything is not true in SQL, so rows with
      // NULL drop out along with the empty texts.
      text += head + QStringLiteral("<> ?");
      values.append(QString(QLatin1String("")));
    } else if (op == QLatin1String("=")) {
      text += head + QStringLiteral("is null");
    } else if (op == QLatin1String("<>")) {
      text += head + QStringLiteral("is not null");
    } else {
      // In SQL no comparison with null is true, so "<", ">", "LIKE" and the rest select no row for
      // an empty value.
      text += head + op + QStringLiteral(" null");
    }
    return;
  }
  text += head + op + QStringLiteral(" ?");
  // Upper-cased because the column side is wrapped in the upper-case function; the comparison then
  // ignores case.
  values.append(value.toUpper());
}

}  // namespace

// Returns the table's own spelling rather than the caller's, so what goes into the SQL comes from
// the column list and not from the rule.
QString RuleFields::column(const QString &name) const {
  for (const QString &c : columns)
    if (c.compare(name, Qt::CaseInsensitive) == 0) return c;
  return QString();
}

bool RuleFields::isDateTyped(const QString &name) const {
  // Entries are separated by tabs, as in "Start=DateTime". The first entry for the name decides,
  // and entries without "=" are skipped.
  for (const QString &entry : fieldTypeList.split(kTab, Qt::SkipEmptyParts)) {
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0 || entry.left(eq).compare(name, Qt::CaseInsensitive) != 0) continue;
    return entry.mid(eq + 1).compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0;
  }
  return false;
}

QString QuoteIdentifier(const QString &name, const QString &open, const QString &close) {
  if (name.isEmpty()) return QString();
  QStringList parts = name.split(QLatin1Char('.'));
  for (QString &part : parts) part = open + part + close;
  return parts.join(QLatin1Char('.'));
}

QString UpperFunctionName(bool jet) { return jet ? QStringLiteral("UCASE") : QStringLiteral("UPPER"); }

QString RuleValueProblem(const QString &value) {
  if (value.contains(QChar(u'\0'))) return QStringLiteral("värdet innehåller ett NUL-tecken.");
  return QString();
}

QString CheckedRuleOperator(const QString &op) {
  // simplified() also joins inner blanks, so "not   like" is accepted as "NOT LIKE".
  const QString simple = op.trimmed().toUpper().simplified();
  static const QStringList allowed = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                      QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">="),
                                      QStringLiteral("LIKE"), QStringLiteral("NOT LIKE")};
  return allowed.contains(simple) ? simple : QString();
}

QString ExpandDateMacro(const QString &value, bool textField, bool *isMacro) {
  // Anchored at the start but not at the end: text after the macro and its offset is dropped,
  // because the result is built from the captured parts alone.
  static const QRegularExpression macro(
      QStringLiteral("^\\{(dagens datum|denna månad|detta år|denna nyårsafton)\\}([+-]?\\d+)?"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = macro.match(value);
  if (isMacro) *isMacro = m.hasMatch();
  if (!m.hasMatch()) return value;
  const QString which = m.captured(1).toLower();
  // An offset too large for a date keeps today.
  bool ok = false;
  const qint64 offset = m.captured(2).isEmpty() ? 0 : m.captured(2).toLongLong(&ok);
  // Without an offset ok stays false, hence the separate test for an empty capture. The limit also
  // keeps the later multiplication by 12 within an int: 99999 * 12 is 1199988.
  const qint64 bounded = (ok || m.captured(2).isEmpty()) && std::llabs(offset) < 100000 ? offset : 0;
  const QDate today = TodayDate();
  const QString percent = textField ? QStringLiteral("%") : QString();
  // On a text field the "%" lets the pattern match a stored day followed by a time, as in
  // "2024-05-17%".
  if (which == QStringLiteral("dagens datum")) return IsoDay(today.addDays(bounded)) + percent;
  // addMonths shortens the day when the target month needs it: from 2024-01-31 an offset of +1
  // lands on 2024-02-29, so the month text is 2024-02 and not March.
  if (which == QStringLiteral("denna månad"))
    return today.addMonths(int(bounded)).toString(QStringLiteral("yyyy-MM")) +
           (textField ? QStringLiteral("-%") : QString());
  if (which == QStringLiteral("detta år"))
    return today.addMonths(int(bounded) * 12).toString(QStringLiteral("yyyy")) +
           (textField ? QStringLiteral("-%") : QString());
  // The result is one full day, so no "%" is added for text fields either. The offset counts
  // years: in 2024, +1 gives 2025-12-31.
  return QDate(today.year(), 12, 31).addMonths(int(bounded) * 12).toString(QStringLiteral("yyyy")) +
         QStringLiteral("-12-31");
}

RuleCondition BuildPeriodCondition(const QString &field, const QString &period) {
  QString from = period;
  QString to = period;
  // Without the separator from and to stay equal, which makes the period one day.
  const qsizetype dash = period.indexOf(QStringLiteral(" - "));
  if (dash >= 0) {
    from = period.left(dash);
    to = period.mid(dash + 3);
  }
  RuleCondition condition;
  const QString name = QuoteIdentifier(field, QStringLiteral("["), QStringLiteral("]"));
  if (!from.isEmpty()) {
    condition.text = QStringLiteral("(%1 >= ?)").arg(name);
    condition.values.append(from);
  }
  if (!to.isEmpty()) {
    const QDate day = ParseDay(to);
    // The upper bound has to be a real day, since the day after it is calculated below.
    if (!day.isValid()) return Refused(DateRefusal(field + QStringLiteral(":<=:") + to, to));
    if (!condition.text.isEmpty()) condition.text += QStringLiteral(" and ");
    condition.text += QStringLiteral("(%1 < ?)").arg(name);
    // Binding the next day with "<" takes in times during the last day: "2024-05-01 - 2024-05-31"
    // becomes >= 2024-05-01 and < 2024-06-01.
    condition.values.append(IsoDay(day.addDays(1)));
  }
  return condition;
}

RuleCondition BuildDateRuleCondition(const QString &field, const QString &operatorAndValue,
                                     const QString &ruleText) {
  const QString rule = ruleText.isEmpty() ? field + QLatin1Char(':') + operatorAndValue : ruleText;
  QString op;
  QString value = operatorAndValue;
  // The two-character operators come first. Otherwise "<=2024" would be read as "<" and leave
  // "=2024" as the value.
  for (const char *candidate : {"<>", "<=", ">=", "=", "<", ">"}) {
    if (value.startsWith(QLatin1String(candidate))) {
      op = QLatin1String(candidate);
      value = value.mid(op.size());
      break;
    }
  }
  value = value.trimmed();
  // "=" means the same as no operator; both end in the last branch of each date form below, which
  // sets both bounds.
  if (op == QLatin1String("=")) op.clear();
  const QString name = QuoteIdentifier(field, QStringLiteral("["), QStringLiteral("]"));
  if (value.compare(QLatin1String("(Tomt)"), Qt::CaseInsensitive) == 0 ||
      value.compare(QLatin1String("(Empty)"), Qt::CaseInsensitive) == 0) {
    RuleCondition condition;
    // No value is bound here. "<>" asks for a filled field, and any other operator gives "is
    // null".
    condition.text = QStringLiteral("(%1 %2)").arg(name, op == QLatin1String("<>") ? QStringLiteral("is not null")
                                                                                     : QStringLiteral("is null"));
    return condition;
  }
  QString from;
  QString to;
  static const QRegularExpression month(QStringLiteral("^(\\d{4})-(\\d{2})$"));
  static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
  // The form is told by its length: ten characters for a day, seven for a month and four for a
  // year. An empty value fits none of them and is refused.
  if (value.size() == 10) {
    const QDate day = ParseDay(value);
    if (!day.isValid()) return Refused(DateRefusal(rule, value));
    // Bounds are whole, inclusive days. "<2024-05-17" sets to to 2024-05-16, which
    // BuildPeriodCondition turns back into < 2024-05-17.
    if (op == QLatin1String(">="))
      from = IsoDay(day);
    else if (op == QLatin1String(">"))
      from = IsoDay(day.addDays(1));
    else if (op == QLatin1String("<="))
      to = IsoDay(day);
    else if (op == QLatin1String("<"))
      to = IsoDay(day.addDays(-1));
    else
      from = to = IsoDay(day);
  } else if (const QRegularExpressionMatch m = month.match(value); value.size() == 7 && m.hasMatch()) {
    const int y = m.captured(1).toInt();
    const int mo = m.captured(2).toInt();
    const QDate first(y, mo, 1);
    if (!first.isValid() || y < 1) return Refused(DateRefusal(rule, value));
    // Stepping one month on and one day back finds the month's last day whatever its length:
    // 2024-02 ends on 2024-02-29.
    const QDate last = first.addMonths(1).addDays(-1);
    // A month counts as a whole: ">2024-05" starts at 2024-06-01 and "<2024-05" ends at
    // 2024-04-30.
    if (op == QLatin1String(">="))
      from = IsoDay(first);
    else if (op == QLatin1String(">"))
      from = IsoDay(first.addMonths(1));
    else if (op == QLatin1String("<="))
      to = IsoDay(last);
    else if (op == QLatin1String("<"))
      to = IsoDay(first.addDays(-1));
    else {
      from = IsoDay(first);
      to = IsoDay(last);
    }
  } else if (year.match(value).hasMatch() && value.toInt() >= 1) {
    const int y = value.toInt();
    // Pads the year to four digits, the width ParseDay requires of the upper bound.
    auto day = [](int yy, const char *rest) {
      return QStringLiteral("%1").arg(yy, 4, 10, QLatin1Char('0')) + QLatin1String(rest);
    };
    if (op == QLatin1String(">="))
      from = day(y, "-01-01");
    else if (op == QLatin1String(">"))
      from = day(y + 1, "-01-01");
    else if (op == QLatin1String("<="))
      to = day(y, "-12-31");
    else if (op == QLatin1String("<"))
      to = day(y - 1, "-12-31");
    else {
      from = day(y, "-01-01");
      to = day(y, "-12-31");
    }
  } else {
    return Refused(DateRefusal(rule, value));
  }
  // An open side leaves its part of the period empty, as in "2024-05-17 - ", and
  // BuildPeriodCondition then writes no bound for it.
  RuleCondition condition =
      BuildPeriodCondition(field, from == to ? from : from + QStringLiteral(" - ") + to);
  // Reached by "<0001", for example: its bound 0000-12-31 is no valid QDate. The refusal is worded
  // again so that it names the whole rule.
  if (!condition.refusal.isEmpty()) return Refused(DateRefusal(rule, value));
  // Negates the whole range, so "<>2024-05" selects the days before and after May. Rows with NULL
  // stay out, as NOT of an unknown result is still unknown.
  if (op == QLatin1String("<>")) condition.text = QStringLiteral("NOT (") + condition.text + QLatin1Char(')');
  return condition;
}

RuleCondition BuildRuleFilter(const QStringList &rules, const RuleFields &fields) {
  RuleCondition result;
  const QString function = UpperFunctionName(fields.jet);
  for (const QString &rule : rules) {
    QString parts = rule;
    // Colons become tabs, so a rule may separate its parts with either.
    parts.replace(QLatin1Char(':'), kTab);
    const QStringList split = parts.split(kTab);
    const QString fieldPart = split.value(0);
    if (fieldPart.isEmpty()) continue;
    const QString column = fields.column(fieldPart.trimmed());
    if (column.isEmpty()) return Refused(RuleRefusal(rule, "fältet finns inte i kortregistret."));
    const QString storedOp = split.value(1);
    // A rule with too few parts gives an empty operator here and is refused, not skipped.
    QString op = CheckedRuleOperator(storedOp);
    if (op.isEmpty())
      return Refused(
          FormatText(QStringLiteral("Regeln \"%s\" kan inte användas: villkoret \"%s\" är inte tillåtet."),
                     {rule, storedOp}));
    QString value = split.value(2);
    if (const QString problem = RuleValueProblem(value); !problem.isEmpty()) {
      // The rule is shown with its NUL written out: a message would end there.
      QString shown = rule;
      shown.replace(QChar(u'\0'), QStringLiteral("\\0"));
      return Refused(RuleRefusal(shown, problem.toUtf8().constData()));
    }
    const QString name = QuoteIdentifier(column, QStringLiteral("["), QStringLiteral("]"));
    const bool textColumn = fields.textColumns.contains(column, Qt::CaseInsensitive);

    QString term;
    QVariantList termValues;
    if (fields.isDateTyped(column)) {
      // "LIKE" and "NOT LIKE" are put straight before the value, match no date form and are
      // refused by the call. Expanded month and year macros, such as 2024-05, are read there as a
      // month or a year.
      const RuleCondition date =
          BuildDateRuleCondition(column, (op == QLatin1String("=") ? QString() : op) + ExpandDateMacro(value, false),
                                 rule);
      if (!date.refusal.isEmpty()) return date;
      term = date.text;
      termValues = date.values;
    } else if (op == QLatin1String("=") && value.contains(QStringLiteral("+="))) {
      QStringList terms;
      for (const QString &raw : value.split(QStringLiteral("+="))) {
        QString alternative = StripQuotes(TrimControls(raw));
        // Each alternative chooses its own operator: "Lund+=Mal*" gives one "=" term and one LIKE
        // term, joined by OR. Their values are appended to termValues in the same order.
        QString altOp = QStringLiteral("=");
        ApplyWildcards(altOp, alternative);
        QString one;
        AddTextTerm(function, name, textColumn, altOp, alternative, one, termValues);
        terms.append(one);
      }
      term = QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    } else {
      value = StripQuotes(value);
      ApplyWildcards(op, value);
      bool isMacro = false;
      const QString expanded = ExpandDateMacro(value, true, &isMacro);
      if (isMacro) {
        value = expanded;
        // A macro expands to a pattern ending in "%" for days, months and years. That happens
        // after ApplyWildcards has run, so "=" has to be changed to LIKE here.
        if (op == QLatin1String("=")) op = QStringLiteral("LIKE");
      }
      AddTextTerm(function, name, textColumn, op, value, term, termValues);
    }
    if (term.isEmpty()) continue;
    if (!result.text.isEmpty()) result.text += QStringLiteral(" AND ");
    result.text += term;
    // Appended in step with the text above; any other order would pair values with the wrong "?".
    result.values += termValues;
  }
  return result;
}

RuleCondition BuildSortClause(const QStringList &sorting, const RuleFields &fields, DbBackend backend,
                              bool swedishCollation) {
  QStringList entries;
  for (const QString &entry : sorting) {
    QString name = entry.trimmed();
    if (name.isEmpty()) continue;
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
      name = name.mid(1, name.size() - 2);
    // Sort names can't be bound as values, so they are looked up among the table's columns and
    // refused when unknown.
    const QString column = fields.column(name);
    if (column.isEmpty())
      return Refused(FormatText(
          QStringLiteral("Sorteringen \"%s\" kan inte användas: fältet finns inte i kortregistret."), {entry}));
    QString item = QuoteIdentifier(column, QStringLiteral("["), QStringLiteral("]"));
    const bool text = fields.textColumns.contains(column, Qt::CaseInsensitive);
    if (backend == DbBackend::SQLite) {
      // The collation has to stand before NULLS FIRST in the SQL.
      if (text && swedishCollation) item += QStringLiteral(" COLLATE SWEDISH");
      item += QStringLiteral(" NULLS FIRST");
    } else if (backend == DbBackend::PostgreSQL) {
      // PostgreSQL puts NULL last in ascending order unless told otherwise.
      item += QStringLiteral(" NULLS FIRST");
    }
    entries.append(item);
  }
  RuleCondition clause;
  if (!entries.isEmpty()) clause.text = QStringLiteral("Order By ") + entries.join(QStringLiteral(", "));
  return clause;
}
