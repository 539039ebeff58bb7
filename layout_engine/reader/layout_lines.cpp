/*
 * Reads and rewrites single fields of a layout line, a TAB-separated record where a value follows
 * its key directly, and holds the switch that silences the engine log. Except in
 * GetLayValueAnywhere, a search is for TAB plus key with a TAB put before the record if needed, so
 * a key matches only at the start of a field. GetLayValue and GetLayFloat scale positions and
 * sizes by LayoutZoom, while the case-ignoring readers return the raw text.
 */
#include "layout_engine/reader/layout_lines.h"

#include <QFontMetrics>
#include <QPainter>

#include "common/text/locale_formats.h"
#include "common/text/log_file.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "layout_engine/layout_engine.h"

namespace {

const QChar kTab('\t');

bool IsZoomedKey(const QString &key) {
  return key == QLatin1String("top") || key == QLatin1String("lft") || key == QLatin1String("wid") ||
         key == QLatin1String("hei") || key == QLatin1String("fsz");
}

// Position of the value of the key's field in record (which begins with a
// TAB), or -1. valueEnd receives the position of the closing TAB or the end.
qsizetype FindField(const QString &record, const QString &key, qsizetype *valueEnd) {
  // The first match wins. In TAB top12.5 TAB lft3 the key top is found at 0, its value runs from 4
  // to the TAB at 8, giving 12.5. Nothing separates key and value, so a key also matches a longer
  // one that begins with it.
  const qsizetype at = record.indexOf(kTab + key);
  if (at < 0) return -1;
  const qsizetype start = at + 1 + key.size();
  qsizetype end = record.indexOf(kTab, start);
  if (end < 0) end = record.size();
  *valueEnd = end;
  return start;
}

QString WithLeadingTab(const QString &record) {
  return record.startsWith(kTab) ? record : kTab + record;
}

QString RawValue(const QString &key, const QString &record, bool *found) {
  const QString line = WithLeadingTab(record);
  qsizetype end = 0;
  const qsizetype start = FindField(line, key, &end);
  *found = start >= 0;
  return *found ? line.mid(start, end - start) : QString();
}

// General number format: at most 15 significant digits, no trailing zeros,
// the decimal separator of LocaleFormats.
QString FormatLayNumber(double value) {
  // Fifteen digits hide binary remainders: 0.1 + 0.2 comes out as 0.3.
  QString text = QString::number(value, 'g', 15);
  text.replace(QLatin1Char('.'), CurrentLocaleFormats().decimalSeparator);
  return text;
}

}  // namespace

QString GetLayValue(const QString &key, const QString &record) {
  return GetLayValueAt(key, record, Engine().LayoutZoom);
}

double GetLayFloat(const QString &key, const QString &record) { return GetLayFloatAt(key, record, Engine().LayoutZoom); }

QString GetLayValueAt(const QString &key, const QString &record, double zoomPercent) {
  bool found = false;
  const QString value = RawValue(key, record, &found);
  // A missing field stays an empty string instead of turning into a formatted number.
  if (!found || !IsZoomedKey(key)) return value;
  // At zoom 50 a wid of 85.6 gives 42.8. Even at 100 the number is written anew, so 10.50 loses
  // its last zero.
  return FormatLayNumber(LayStrToFloat(value) * zoomPercent / 100.0);
}

double GetLayFloatAt(const QString &key, const QString &record, double zoomPercent) {
  bool found = false;
  const double value = LayStrToFloat(RawValue(key, record, &found));
  return IsZoomedKey(key) ? value * zoomPercent / 100.0 : value;
}

QString GetLayValueNoCase(const QString &key, const QString &record) {
  QString line = WithLeadingTab(record);
  if (!line.endsWith(kTab)) line += kTab;
  // The search runs on the lowered copy but the value is cut from line, so lowering must not shift
  // positions; the value keeps its case.
  const QString lowered = AsciiLowerCaseStr(line);
  const QString lowKey = AsciiLowerCaseStr(key);
  qsizetype end = 0;
  const qsizetype start = FindField(lowered, lowKey, &end);
  return start < 0 ? QString() : line.mid(start, end - start);
}

QString GetLayEntryValue(const QString &name, const QString &record) {
  if (name.isEmpty()) return QString();
  // The equals sign ends the name, so Size does not match an entry SizeMax=3.
  return GetLayValueNoCase(name.endsWith(QLatin1Char('=')) ? name : name + QLatin1Char('='), record);
}

QString GetLayValueAnywhere(const QString &search, const QString &record) {
  if (search.isEmpty()) return QString();
  const qsizetype at = record.indexOf(search);
  if (at < 0) return QString();
  // The value is taken to start three characters after the match, which fits three-letter keys.
  const qsizetype start = at + 3;
  if (start >= record.size()) return QString();
  qsizetype end = record.indexOf(kTab, start);
  if (end < 0) end = record.size();
  return record.mid(start, end - start);
}

// Replaces the first field with this key, appends it when missing, or deletes it when value is
// empty. Setting lft to 7 in top5 TAB lft3 TAB gives top5 TAB lft7 TAB.
QString SetLayValue(const QString &key, const QString &value, const QString &record) {
  if (key.isEmpty()) return record;
  if (record.isEmpty()) return value.isEmpty() ? QString() : key + value + kTab;

  const bool addedLead = !record.startsWith(kTab);
  QString line = addedLead ? kTab + record : record;
  const qsizetype at = line.indexOf(kTab + key);
  if (at < 0) {
    if (value.isEmpty()) return record;
    return record + (record.endsWith(kTab) ? QString() : QString(kTab)) + key + value + kTab;
  }
  // The TABs added at either end guarantee that a closing TAB is found; they are taken off again
  // so the record keeps its outer form.
  const bool addedTrail = !line.endsWith(kTab);
  if (addedTrail) line += kTab;
  const qsizetype closing = line.indexOf(kTab, at + 1);
  QString result = line.left(at + 1);
  if (!value.isEmpty()) result += key + value + kTab;
  result += line.mid(closing + 1);
  if (addedLead && result.startsWith(kTab)) result.remove(0, 1);
  if (addedTrail && result.endsWith(kTab)) result.chop(1);
  return result;
}

int GetFontAscent(const QPainter &canvas) {
  // The device is passed because its resolution decides how many pixels a point size takes.
  return QFontMetrics(canvas.font(), canvas.device()).ascent();
}

double LayStrToFloat(const QString &text) { return StrToFloatAnySep(text); }

int CountFieldsBySeparator(const QString &text, const QString &separator) {
  // TABs already in the text count as separators too.
  return CountTabFields(ReplaceAllStr(separator, QStringLiteral("\t"), text));
}

namespace {

// A count, not a flag, so the end of an inner pause does not resume logging while an outer one
// lasts.
int g_logPauses = 0;

}  // namespace

void WriteEngineLog(const QString &format, const QVariantList &args) {
  if (g_logPauses > 0) return;
  WriteLogFileFmt(format, args, false, QStringLiteral("log.txt"));
}

EngineLogPause::EngineLogPause(bool pause) : pause_(pause) {
  // pause_ makes the destructor undo only what was done here; an object built with false has no
  // effect.
  if (pause_) ++g_logPauses;
}

EngineLogPause::~EngineLogPause() {
  if (pause_) --g_logPauses;
}
