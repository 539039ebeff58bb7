/*
 * Edits and reads ini-shaped text directly in the caller's string list. Nothing is parsed ahead or
 * cached, so each call scans from the first line, and where a section or key occurs twice the
 * first one found is used. A section ends at the next line beginning with "[" or at the end of the
 * list.
 */
#include "common/text/ini_text.h"

#include "common/text/text_helpers.h"

namespace {

QString Header(const QString &section) { return QLatin1Char('[') + section + QLatin1Char(']'); }

bool IsHeaderLine(const QString &line) { return line.startsWith(QLatin1Char('[')); }

// Whether the line is Key=... under `cs`.
bool HasKey(const QString &line, const QString &key, Qt::CaseSensitivity cs) {
  // The text before "=" is not trimmed, so "Key =1" does not match "Key".
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq >= 0 && QString::compare(line.left(eq), key, cs) == 0;
}

}  // namespace

bool HasIniTextSection(const QString &section, const QStringList &lines) {
  const QString header = Header(section);
  return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return SameTextStr(line, header); });
}

int SetIniTextValue(const QString &section, const QString &key, const QString &value, QStringList &lines) {
  const QString header = Header(section);
  qsizetype start = -1;
  for (qsizetype i = 0; i < lines.size() && start < 0; ++i)
    if (SameTextStr(lines[i], header)) start = i;

  if (start < 0) {
    if (!lines.isEmpty() && !lines.last().isEmpty()) lines << QString();
    lines << header << key + QLatin1Char('=') + value;
    return int(lines.size() - 1);
  }

  qsizetype end = start + 1;
  for (; end < lines.size() && !IsHeaderLine(lines[end]); ++end) {
    if (HasKey(lines[end], key, Qt::CaseInsensitive)) {
      // Keeps the line up to and including its first "=": "Name=old" given "new" becomes
      // "Name=new".
      lines[end] = lines[end].left(lines[end].indexOf(QLatin1Char('=')) + 1) + value;
      return int(end);
    }
  }
  // Here end is the index of the next header or the list's size, so the line lands after any empty
  // lines closing the section.
  lines.insert(end, key + QLatin1Char('=') + value);
  return int(end);
}

QString GetIniTextSection(const QString &section, const QStringList &lines, bool withHeader, bool keepEmpty) {
  const QString header = Header(section);
  qsizetype i = 0;
  while (i < lines.size() && !SameTextStr(TrimBlanks(lines[i]), header)) ++i;
  if (i >= lines.size()) return QString();
  QString out = withHeader ? lines[i] : QString();
  for (++i; i < lines.size() && !IsHeaderLine(lines[i]); ++i) {
    if (lines[i].isEmpty() && !keepEmpty) continue;
    // Tests the text gathered so far, not a line count: "", "a", "", "b" with keepEmpty and no
    // header gives "a", two CR LF, "b".
    if (!out.isEmpty()) out += QLatin1String("\r\n");
    out += lines[i];
  }
  return out;
}

bool StringsContain(const QString &text, const QStringList &lines, Qt::CaseSensitivity caseSensitivity) {
  return lines.contains(text, caseSensitivity);
}

QString GetStringsValue(const QString &name, const QStringList &lines, Qt::CaseSensitivity caseSensitivity) {
  for (const QString &line : lines)
    if (HasKey(line, name, caseSensitivity)) return line.mid(line.indexOf(QLatin1Char('=')) + 1);
  return QString();
}
