/*
 * Holds the fixed tables behind the coded card columns and the status tabs. CodeCaptionsOf picks a
 * column's code and caption pairs, and the three conversions read them from there, so both
 * directions work from one list. Only CodesToCaptions heeds the whole-line flag.
 * StatusTabCondition stands apart: it matches a tab caption and fills that tab's SQL pattern.
 */
#include "database/queries/card_codes.h"

#include <QList>
#include <utility>

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/format_text.h"
#include "database/register/register_unit.h"
#include "database/sql_helpers.h"

namespace {

using CodeList = QList<std::pair<QString, QString>>;  // code, caption

// The codes and captions of a coded column in table order; false for any
// other column.
bool CodeCaptionsOf(const QString &column, CodeList &codes, bool &wholeLines) {
  const auto is = [&column](const char *name) {
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  };
  wholeLines = false;
  if (is("Kon")) {
    codes = {{"0", "Kvinnor"}, {"1", "Män"}};
  } else if (is("Status")) {
    // "-1" must stay ahead of "1": the codes are replaced one after another, so the other order
    // would turn "-1" into "-Aktuellt".
    codes = {{"-1", "Okänt"},      {"1", "Aktuellt"},  {"2", "Ej utskrivet"}, {"3", "Spärrat"},
             {"4", "Makulerat"},   {"5", "Ansökan"},   {"6", "Avslag"},       {"7", "Utgånget"}};
  } else if (is("Passage")) {
    codes = {{"0", "Ej valt"}, {"1", "Passagerare"}, {"2", "Förare"}};
  } else if (is("Layout")) {
    // These captions hold digits that are codes themselves. Replaced plainly, "-1" would become
    // "Morvik 2010" and its zeros would then be replaced in turn, hence whole lines only.
    codes = {{"-1", "Morvik 2010"}, {"0", "Morvik 2003"}, {"1", "Morvik 1999"}};
    wholeLines = true;
  } else if (is("LogType")) {
    codes = {{"1", "Skapat"},
             {"3", "Ändrat"},
             {"4", RegisterUnit().OrderMode ? "Skickat" : "Utskrivet"},
             {"6", "Spärrtjänst"}};
    wholeLines = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

QString StatusTabCondition(const QString &caption, bool jet) {
  const QString today = SqlDateLiteral(DateToIsoStr(Today()), jet);
  struct Tab {
    const char *caption;
    const char *format;
    QVariantList args;
  };
  // Built anew on each call because today is among the arguments; a static table would keep the
  // date of its first use. A card still counts as valid on its last day (>=). BuildCardListWhere
  // looks for the exact text "( Status < 0 )" that "Borttagna" yields, and adds "(status > -1)"
  // when it is absent, so keep its spacing.
  const Tab tabs[] = {
      {"Alla", "", {}},
      {"Personer", "pFilter = 1", {}},
      {"Ansökningar", "( Status = %d )", {5}},
      {"Klara för tillv.", "( Status = %d )", {2}},
      {"Giltiga", "( Status = %d and GiltigtTom >= %s )", {1, today}},
      {"Utgångna", "((Status = 1 or Status = 3 or Status = 4) and ( GiltigtTom < %s ))", {today}},
      {"Avslag", "( Status = %d )", {6}},
      {"Spärrade", "( Status = %d and GiltigtTom >= %s )", {3, today}},
      {"Makulerade", "( Status = %d and GiltigtTom >= %s )", {4, today}},
      {"Förare", "( Passage = %d )", {2}},
      {"Passagerare", "( Passage = %d )", {1}},
      {"Kvinnor", "( Kon = %d )", {0}},
      {"Män", "( Kon = %d )", {1}},
      {"Borttagna", "( Status < %d )", {0}},
  };
  for (const Tab &tab : tabs)
    if (caption.compare(QString::fromUtf8(tab.caption), Qt::CaseInsensitive) == 0)
      return FormatText(QString::fromUtf8(tab.format), tab.args);
  return QString();
}

bool CodesToCaptions(const QString &column, QString &text) {
  CodeList codes;
  bool wholeLines = false;
  if (!CodeCaptionsOf(column, codes, wholeLines)) return false;
  if (!wholeLines) {
    for (const auto &[code, caption] : codes) text.replace(code, caption);
    return true;
  }
  const QString crlf = QStringLiteral("\r\n");
  // The added breaks let the first and last lines match too: "0" is framed, becomes "Morvik 2003",
  // and mid cuts the frame off again. Lines must be parted by CR LF to match.
  QString framed = crlf + text + crlf;
  for (const auto &[code, caption] : codes) framed.replace(crlf + code + crlf, crlf + caption + crlf);
  text = framed.mid(crlf.size(), framed.size() - 2 * crlf.size());
  return true;
}

QString CodeCaption(const QString &column, const QString &code) {
  CodeList codes;
  bool wholeLines = false;
  if (!CodeCaptionsOf(column, codes, wholeLines)) return QString();
  for (const auto &[listed, caption] : codes)
    if (listed == code) return caption;
  return QString();
}

bool CaptionsToCodes(const QString &column, QString &text) {
  CodeList codes;
  bool wholeLines = false;
  if (!CodeCaptionsOf(column, codes, wholeLines)) return false;
  // Plain replacement leaves a filter's operator in place: "<>Män" in Kon becomes "<>1". Case
  // counts here, so "män" stays as typed.
  for (const auto &[code, caption] : codes) text.replace(caption, code);
  return true;
}
