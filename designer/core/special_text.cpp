/*
 * Converts texts between the form shown to the user, with fields as {caption[DB]format}, and the
 * special form, with fields by name. EncodeSpecialText and SpecialToDisplay walk their text from
 * left to right and pass each field to FieldCaptionToName or FieldNameToCaption, which cut it at
 * the marker and look it up in a DataFieldList. With the entry "Namn=fnamn", "Hej {Namn[DB]}"
 * becomes !!special:ft"Hej "!kd"fnamn"! and converts back to the same text.
 */
#include "designer/core/special_text.h"

#include "common/text/tagged_records.h"

namespace {

const QString kSpecial = QStringLiteral("!!special:");
const QString kMarker = QStringLiteral("[DB]");
const QChar kQuote(u'"');

// The text split at its first "[DB]" (any case) into the part before and
// the suffix after it (at most 255 characters); false without a marker.
bool SplitAtMarker(const QString &text, QString *head, QString *suffix) {
  // The marker is found in any case, but callers write it back as kMarker, so "Namn[db]02" comes
  // out with "[DB]02".
  const qsizetype at = text.indexOf(kMarker, 0, Qt::CaseInsensitive);
  if (at < 0) {
    *head = text;
    suffix->clear();
    return false;
  }
  *head = text.left(at);
  *suffix = text.mid(at + kMarker.size(), 255);
  return true;
}

}  // namespace

QString DataFieldList::nameOf(const QString &caption) const {
  for (const QString &entry : entries_) {
    // Only the first "=" divides an entry, so a name may hold "=" and a caption may not.
    const qsizetype eq = entry.indexOf(u'=');
    if (eq < 0) continue;
    if (entry.left(eq).compare(caption, Qt::CaseInsensitive) == 0) return entry.mid(eq + 1);
  }
  return QString();
}

bool DataFieldList::captionOf(const QString &name, QString *caption) const {
  for (const QString &entry : entries_) {
    const qsizetype eq = entry.indexOf(u'=');
    // A bare entry counts as having an empty name, so a search for a real name passes over it and
    // FieldNameToCaption falls back to the name itself.
    const QString field = eq < 0 ? QString() : entry.mid(eq + 1);
    if (field.compare(name, Qt::CaseInsensitive) != 0) continue;
    *caption = eq < 0 ? QString() : entry.left(eq);
    return true;
  }
  return false;
}

QString FieldCaptionToName(const QString &text, const DataFieldList &fields) {
  QString caption, suffix;
  const bool marked = SplitAtMarker(text, &caption, &suffix);
  const QString name = fields.nameOf(caption);
  // An entry with nothing after its "=" also gives an empty name and is treated like an unknown
  // caption.
  QString result = name.isEmpty() ? caption : name;
  if (marked) result += kMarker + suffix;
  return result;
}

QString FieldNameToCaption(const QString &text, const DataFieldList &fields) {
  QString name, suffix;
  SplitAtMarker(text, &name, &suffix);
  QString caption;
  if (!fields.captionOf(name, &caption)) caption = name;
  return caption + kMarker + suffix;
}

QString EncodeSpecialText(const QString &text, const DataFieldList &fields) {
  QString r = kSpecial;
  QString rest = text;
  while (!rest.isEmpty()) {
    const qsizetype close = rest.indexOf(u'}');
    // Since rest starts with "{" here, close > 0 simply means that a "}" was found.
    if (rest.startsWith(u'{') && close > 0) {
      const QString token = rest.mid(1, close - 1);
      rest = rest.mid(close + 1);
      QString name = token;
      QString format;
      const qsizetype bracket = token.indexOf(u']');
      if (bracket >= 0) {
        format = token.mid(bracket + 1);
        // "{Pris[DB]2}" gets the format "02". A format of two characters is left alone, so
        // encoding the displayed "{Pris[DB]02}" again adds no further zero.
        if (format.size() == 1) format.prepend(u'0');
      }
      const qsizetype open = token.indexOf(u'[');
      if (open >= 0) name = token.left(open);
      r += QStringLiteral("kd") + format + kQuote + FieldCaptionToName(name, fields) + kQuote + u'!';
      continue;
    }
    // A literal up to the next "{". A "{" that no "}" follows starts a
    // literal holding the rest, so the loop always ends.
    const qsizetype open = rest.startsWith(u'{') ? -1 : rest.indexOf(u'{');
    const QString literal = open < 0 ? rest : rest.left(open);
    rest = open < 0 ? QString() : rest.mid(open);
    r += QStringLiteral("ft") + kQuote + literal + kQuote + u'!';
  }
  return r;
}

QString SpecialToDisplay(const QString &text, const DataFieldList &fields) {
  if (text.left(kSpecial.size()).toLower() != kSpecial) return text;
  QString result;
  qsizetype i = kSpecial.size();
  const qsizetype n = text.size();
  while (i < n) {
    const QString kind = text.mid(i, 2).toLower();
    if (kind == QLatin1String("ft")) {
      const qsizetype start = i + 3;  // past "ft" and the opening quote
      const qsizetype end = text.indexOf(QStringLiteral("\"!"), start);
      // A literal without its closing quote and "!" runs to the end of the text and is kept.
      if (end < 0) {
        result += text.mid(start);
        break;
      }
      result += text.mid(start, end - start);
      i = end + 2;
    } else if (kind == QLatin1String("kd")) {
      const qsizetype quote = text.indexOf(kQuote, i + 2);
      if (quote < 0) break;
      const QString format = text.mid(i + 2, quote - i - 2);
      qsizetype close = text.indexOf(kQuote, quote + 1);
      // A missing closing quote makes the field run to the end; i then lands past n and the loop
      // stops.
      if (close < 0) close = n;
      const QString field = text.mid(quote + 1, close - quote - 1);
      QString caption = FieldNameToCaption(field, fields);
      if (!caption.contains(u'[')) caption += kMarker;
      result += u'{' + caption + format + u'}';
      i = close + 2;
    } else {
      break;
    }
  }
  return result;
}

QString AppendTagIfPresent(const QString &key, const QString &keyText, const QString &line, bool always) {
  const QString value = FindTagValueExact(key, keyText);
  // With always set, an empty value still writes the key and the TAB.
  if (value.isEmpty() && !always) return line;
  return line + key + value + u'\t';
}
