/*
 * Turns the dat of a layout line into the text, image path or barcode value to be drawn. A text
 * goes through RawTextLines, which looks up fixed texts, fields and memo lines, then through the
 * expansion of "!!special:" tokens, and last through function_mod10. Images and barcodes use the
 * same token expansion, and for images card values are also checked as path parts. The overloads
 * without FieldValues work on the engine's current values. For a layout picture, texts are taken
 * as written instead of being looked up.
 */
#include "layout_engine/reader/field_expressions.h"

#include "common/text/check_digits.h"
#include "common/text/text_helpers.h"
#include "common/text/value_format.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"

namespace {

const QString kSpecial = QStringLiteral("!!special:");
const int kMemoLines = 256;

QString Typ(const QString &line) { return GetLayValue(QStringLiteral("typ"), line); }
QString Dat(const QString &line) { return GetLayValue(QStringLiteral("dat"), line); }

bool IsSpecialText(const QString &text) { return text.left(kSpecial.size()).compare(kSpecial, Qt::CaseInsensitive) == 0; }

// Characters from..to (1-based, inclusive) of text; empty when the range is
// empty or outside the text.
QString Chars(const QString &text, qsizetype from, qsizetype to) {
  // The range is clamped before it is tested, so Chars("abc", 2, 9) gives "bc" and a range that
  // ends before it starts gives an empty text.
  if (from < 1) from = 1;
  if (to > text.size()) to = text.size();
  return to < from ? QString() : text.mid(from - 1, to - from + 1);
}

// The memo prefix ("memokd" or "memopd") of a field name, or empty.
QString MemoPrefix(const QString &name) {
  // Only the first six characters count, so a number after the prefix makes no difference: the
  // memo is read from its first line either way.
  const QString head = AsciiLowerCaseStr(name.left(6));
  return head == QLatin1String("memokd") || head == QLatin1String("memopd") ? head : QString();
}

// Memo values by line number, up to "***" or 256 variables.
QList<DrawnTextLine> MemoLines(const QString &prefix, const FieldValues &values) {
  QList<DrawnTextLine> lines;
  for (int i = 0; i < kMemoLines; ++i) {
    const QString value = GetFieldValue(prefix + QString::number(i + 1), values);
    if (value == QLatin1String("***")) break;
    if (!value.isEmpty()) lines.append({i, value});
  }
  return lines;
}

// Format and field name of a field reference: the format follows the first
// "[DB]", and the name is what is left when every marker is gone.
void SplitFieldReference(const QString &dat, QString *name, QString *format) {
  *format = GetDbMarkerSuffix(dat);
  *name = RemoveDbMarkers(format->isEmpty() ? dat : CutAfterDbMarker(dat));
}

// The lines of a text object before special texts and function_mod10.
QList<DrawnTextLine> RawTextLines(const QString &line, PrintAtMode mode, const FieldValues &values) {
  const QString typ = Typ(line);
  const QString dat = Dat(line);
  QString value;
  if (typ == QLatin1String("ftx")) {
    const std::optional<QStringList> &fixed = values.FixedTexts;
    // FixedTexts is optional; a null list is passed when there is none.
    value = mode == PrintAtMode::LayoutPicture ? dat : LookupListValueOrName(dat, fixed ? &*fixed : nullptr);
  } else if (typ == QLatin1String("dtx")) {
    if (mode == PrintAtMode::LayoutPicture) {
      value = dat;
    } else {
      QString name, format;
      SplitFieldReference(dat, &name, &format);
      const QString prefix = MemoPrefix(name);
      // Memos leave before the format step, so a format after "[DB]" has no effect on them.
      if (!prefix.isEmpty()) return MemoLines(prefix, values);
      value = GetFieldValue(name, values);
      if (!format.isEmpty()) value = ApplyValueFormat(format, value);
    }
  }
  // An empty value gives no line at all, not one empty line, so callers have nothing to draw.
  if (value.isEmpty()) return {};
  return {{0, value}};
}

}  // namespace

QList<DrawnTextLine> TextObjectValue(const QString &line, PrintAtMode mode) {
  return TextObjectValue(line, mode, EngineFieldValues());
}

QList<DrawnTextLine> TextObjectValue(const QString &line, PrintAtMode mode, const FieldValues &values) {
  QList<DrawnTextLine> lines = RawTextLines(line, mode, values);
  // The order matters: function_mod10 runs after the tokens are expanded, so its argument may be
  // built from field values.
  for (DrawnTextLine &drawn : lines) {
    if (mode != PrintAtMode::LayoutPicture && IsSpecialText(drawn.Text))
      drawn.Text = ExpandSpecialText(drawn.Text, values);
    drawn.Text = EvalFunctionMod10(drawn.Text);
  }
  return lines;
}

bool IsMemoReference(const QString &line, PrintAtMode mode) {
  // Splits the reference as RawTextLines does, so both agree on what a memo is, but reads no
  // values.
  if (mode == PrintAtMode::LayoutPicture || Typ(line) != QLatin1String("dtx")) return false;
  QString name, format;
  SplitFieldReference(Dat(line), &name, &format);
  return !MemoPrefix(name).isEmpty();
}

QString GetRecordText(const QString &line) { return GetRecordText(line, EngineFieldValues()); }

QString GetRecordText(const QString &line, const FieldValues &values) {
  QStringList texts;
  // Printer mode is fixed here so that fields give their values. The lines are the raw ones,
  // before special texts and function_mod10, and blank memo lines leave no gap in the joined text.
  for (const DrawnTextLine &drawn : RawTextLines(line, PrintAtMode::Printer, values)) texts.append(drawn.Text);
  return texts.join(QStringLiteral("\r\n"));
}

QString CollectMemoLines(const QString &prefix) {
  QStringList texts;
  for (const DrawnTextLine &drawn : MemoLines(prefix, EngineFieldValues())) texts.append(drawn.Text);
  return texts.join(QStringLiteral("\r\n"));
}

namespace {

bool IsCardValueName(const QString &name, const FieldValues &values) {
  return values.CardValueNames.contains(name, Qt::CaseInsensitive);
}

// The field's value, refusing a card value that is no plain path part when
// the text builds an image path (badField set: the first refused name).
QString TokenValue(const QString &name, const FieldValues &values, QString *badField) {
  const QString value = GetFieldValue(name, values);
  // A null badField turns the check off. With the check on, a refused value becomes empty and the
  // expansion goes on; the caller sees from badField that the result must not be used.
  if (badField && IsCardValueName(name, values) && !IsPlainPathValue(value)) {
    if (badField->isEmpty()) *badField = name;
    return QString();
  }
  return value;
}

QString ExpandSpecialTextChecked(const QString &text, const FieldValues &values, QString *badField) {
  // Positions below are 1-based, as the token layout is described:
  // code (2 characters), content, "!".
  QString rest = text.mid(kSpecial.size());
  QString out;
  qsizetype bang;
  // The + 1 turns "not found" into 0, which ends the loop. Text after the last "!" is therefore
  // dropped, as are tokens with an unknown code.
  while ((bang = rest.indexOf(QLatin1Char('!')) + 1) > 0) {
    const QString code = AsciiLowerCaseStr(rest.left(2));
    // A literal ends at its closing quote followed by "!", so it may hold
    // "!" itself; without such an end the token ends at the first "!".
    if (code == QLatin1String("ft") && rest.size() >= 3 && rest.at(2) == QLatin1Char('"')) {
      // Example: in ft"Hi!"! the first "!" is at position 6, but the closing pair moves bang to 8,
      // and characters 4 to 6 give Hi!.
      const qsizetype close = rest.indexOf(QStringLiteral("\"!"), 3);
      if (close >= 0) bang = close + 2;
    }
    if (code == QLatin1String("ft")) {
      out += Chars(rest, 4, bang - 2);
    } else if (code == QLatin1String("kd") && rest.size() >= 3 && rest.at(2) == QLatin1Char('"')) {
      out += TokenValue(Chars(rest, 4, bang - 2), values, badField);
    } else if (code == QLatin1String("kd")) {
      // kd<format>"name"!: the format runs to the first double quote, which
      // must lie inside the token.
      const qsizetype quote = rest.indexOf(QLatin1Char('"')) + 1;
      // Example: in kdF"nr"! the quote is at 4 and bang at 8, so the format is F and the name is
      // nr. Without a quote inside the token nothing is added.
      if (quote > 0 && quote < bang) {
        const QString format = Chars(rest, 3, quote - 1);
        const QString name = Chars(rest, quote + 1, bang - 2);
        out += ApplyValueFormat(format, TokenValue(name, values, badField));
      }
    }
    rest = rest.mid(bang);
  }
  // function_if is evaluated on the finished text, so its condition can compare field values that
  // the tokens have put in.
  return EvalFunctionIf(out);
}

void LogRefusedPathValue(const QString &field) {
  WriteEngineLog(QStringLiteral("Bild: värdet i fältet %s kan inte ingå i en sökväg och används inte"), {field});
}

}  // namespace

QString ExpandSpecialText(const QString &text) { return ExpandSpecialTextChecked(text, EngineFieldValues(), nullptr); }

QString ExpandSpecialText(const QString &text, const FieldValues &values) {
  return ExpandSpecialTextChecked(text, values, nullptr);
}

bool CardPathValueAllowed(const QString &name, const QString &value) {
  return CardPathValueAllowed(name, value, EngineFieldValues());
}

bool CardPathValueAllowed(const QString &name, const QString &value, const FieldValues &values) {
  // The check applies to names listed in CardValueNames; values of other fields pass unchanged.
  if (!IsCardValueName(name, values) || IsPlainPathValue(value)) return true;
  LogRefusedPathValue(name);
  return false;
}

bool IsPlainPathValue(const QString &value) {
  // Refuses separators, "..", and below a drive prefix such as "C:", so that a value can name one
  // part of a path but not lead to another folder.
  if (value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\')) || value.contains(QLatin1String("..")))
    return false;
  return !(value.size() >= 2 && value.at(1) == QLatin1Char(':') && value.at(0).isLetter());
}

QString EvalFunctionIf(const QString &text) {
  static const QString kCall = QStringLiteral("function_if(");
  // One call is evaluated, the first in the text. It ends at the first ")", so its parts cannot
  // contain one; without a ")" the text is returned unchanged.
  const qsizetype at = text.indexOf(kCall, 0, Qt::CaseInsensitive);
  if (at < 0) return text;
  const qsizetype open = at + kCall.size();
  const qsizetype close = text.indexOf(QLatin1Char(')'), open);
  if (close < 0) return text;

  QString inner = text.mid(open, close - open);
  // Both spellings are brought to one form: "A=B then x else y" becomes "A=B|x|y", which is cut
  // into the condition "A=B", the then part "x" and the else part "y". As A and B differ, the call
  // is replaced by "y".
  inner.replace(QStringLiteral(" then "), QStringLiteral("|"));
  inner.replace(QStringLiteral(" else "), QStringLiteral("|"));
  // Without "|" or "=" the missing parts are empty.
  const qsizetype bar = inner.indexOf(QLatin1Char('|'));
  const QString condition = bar < 0 ? QString() : inner.left(bar);
  const QString parts = bar < 0 ? QString() : inner.mid(bar + 1);
  const qsizetype bar2 = parts.indexOf(QLatin1Char('|'));
  const QString elsePart = bar2 < 0 ? QString() : parts.mid(bar2 + 1);
  const QString thenPart = elsePart.isEmpty() ? parts : parts.left(bar2);
  const qsizetype eq = condition.indexOf(QLatin1Char('='));
  const QString a = eq < 0 ? QString() : condition.left(eq);
  const QString b = eq < 0 ? QString() : condition.mid(eq + 1);
  return text.left(at) + (SameTextStr(a, b) ? thenPart : elsePart) + text.mid(close + 1);
}

QString EvalFunctionMod10(const QString &text) {
  static const QString kCall = QStringLiteral("function_mod10(");
  // Unlike function_if, the name must be in lower case. Here too only the first call is evaluated.
  const qsizetype at = text.indexOf(kCall);
  if (at < 0) return text;
  const qsizetype open = at + kCall.size();
  const qsizetype close = text.indexOf(QLatin1Char(')'), open);
  if (close < 0) return text;

  QString inner = text.mid(open, close - open);
  QString lead;
  // With "+=" the number itself is kept in front of the check digit: (+=123) gives 123 and then
  // the digit, while (123) gives the digit alone. An argument that is not a whole number leaves an
  // empty text.
  if (inner.startsWith(QLatin1String("+="))) {
    inner = inner.mid(2);
    lead = inner;
  }
  inner = IsIntegerStr(inner) ? lead + LuhnCheckDigit(inner) : QString();
  return text.left(at) + inner + text.mid(close + 1);
}

QString RecordImageValue(const QString &line, PrintAtMode mode) {
  return RecordImageValue(line, mode, EngineFieldValues());
}

QString RecordImageValue(const QString &line, PrintAtMode mode, const FieldValues &values) {
  const QString dat = Dat(line);
  if (mode != PrintAtMode::LayoutPicture && IsSpecialText(dat)) {
    QString refused;
    const QString path = ExpandSpecialTextChecked(dat, values, &refused);
    // One refused field empties the whole path, since a path with a part missing could point to
    // another file.
    if (refused.isEmpty()) return path;
    LogRefusedPathValue(refused);
    return QString();
  }
  const int width = GetDbMarkerWidth(dat);
  const qsizetype marker = dat.indexOf(QLatin1String("[DB]"), 0, Qt::CaseInsensitive);
  const QString name = marker < 0 ? dat : dat.left(marker);
  QString value = GetFieldValue(name, values);
  // The full value is checked before it is cut to the width, so the outcome does not depend on the
  // width.
  if (!CardPathValueAllowed(name, value, values)) return QString();
  // A negative width means that none is given. With a width of 6, "1234567" is cut to "123456" and
  // "42" is filled to "000042", while a short value that is not a whole number stays as it is.
  if (width >= 0) {
    if (value.size() > width)
      value.truncate(width);
    else if (IsIntegerStr(value))
      value = QString(width - value.size(), QLatin1Char('0')) + value;
  }
  return value;
}

QString BarcodeValue(const QString &line, PrintAtMode mode) { return BarcodeValue(line, mode, EngineFieldValues()); }

QString BarcodeValue(const QString &line, PrintAtMode mode, const FieldValues &values) {
  if (mode == PrintAtMode::LayoutPicture) return GetLayValue(QStringLiteral("tdt"), line);
  const QString dat = Dat(line);
  if (IsSpecialText(dat)) return ExpandSpecialText(dat, values);
  // The width after "[DB]" belongs to the barcode painter, not to the name.
  QString name, tail;
  SplitFieldReference(dat, &name, &tail);
  const std::optional<QStringList> &variables = values.Variables;
  const QString value = LookupListValueOrName(name, variables ? &*variables : nullptr);
  // A result equal to the name counts as not found, so that an unknown variable gives no barcode
  // instead of one holding its own name.
  return value == name ? QString() : value;
}
