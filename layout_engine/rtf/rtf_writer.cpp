// QTextDocument to RTF in the rich-edit style.
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <optional>

#include "common/text/rounding.h"
#include "layout_engine/rtf/rtf_codec.h"
#include "platform/codecs.h"

namespace {

// The character state as written, with the font and colour as table indexes, which lets runWords
// compare two runs field by field.
struct RunProps {
  int font = 0;
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int color = 0;
};

// Rounds to whole twips, halves to even: 48 pixels give 720, and 0.5 pixels give 7.5 and so 8.
int Twips(qreal pixels) { return static_cast<int>(RoundHalfEven(pixels * kTwipsPerDocPixel)); }

// Writes the body first, because fonts_ and colors_ fill up while the runs are written, and then
// puts the header with the finished tables before it. An object serves one write, as the tables
// and written_ are not reset.
class RtfWriter {
 public:
  explicit RtfWriter(const QTextDocument &document) : doc_(document) {}

  QString write() {
    QString body;
    QString lastPara;
    bool first = true;
    for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
      const QString para = paragraphWords(block.blockFormat());
      // Paragraph formatting carries over \par, so it is repeated only when its words differ from
      // the last ones. \pard clears the old values first, which is why paragraphWords can leave
      // out defaults. It does not touch character formatting, so written_ stays valid.
      if (first || para != lastPara) body += QLatin1String("\\pard") + para + u' ';
      first = false;
      lastPara = para;
      bool wroteText = false;
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QString text = escaped(fragment.text());
        // A fragment with nothing to write is passed over before runWords, so it adds no font or
        // colour to the tables.
        if (text.isEmpty()) continue;
        body += runWords(fragment.charFormat()) + text;
        wroteText = true;
      }
      // An empty paragraph still states its font and size, which the reader keeps as the
      // paragraph's end format; its height would be lost otherwise. Each paragraph thus calls
      // runWords at least once.
      if (!wroteText) body += runWords(block.charFormat());
      body += QLatin1String("\\par\r\n");
    }

    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (qsizetype i = 0; i < fonts_.size(); ++i)
      out += QStringLiteral("{\\f%1\\fnil\\fcharset0 %2;}").arg(i).arg(escaped(fonts_.at(i)));
    out += QLatin1String("}\r\n");
    if (!colors_.isEmpty()) {
      // The leading semicolon is entry 0, the automatic colour, so the first real colour has index
      // 1.
      out += QLatin1String("{\\colortbl ;");
      for (QRgb rgb : colors_)
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
      out += QLatin1String("}\r\n");
    }
    out += QLatin1String("\\viewkind4\\uc1");
    out += body;
    out += QLatin1String("}\r\n");
    return out;
  }

 private:
  // Names only what differs from the state after \pard, so left alignment and zero lengths are not
  // written. The resulting string also serves write() as the key for comparing paragraphs.
  static QString paragraphWords(const QTextBlockFormat &format) {
    QString words;
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignJustify)
      words += QLatin1String("\\qj");
    else if (align & Qt::AlignHCenter)
      words += QLatin1String("\\qc");
    else if (align & Qt::AlignRight)
      words += QLatin1String("\\qr");
    const auto number = [&words](const char *word, int value) {
      if (value != 0) words += QStringLiteral("\\%1%2").arg(QLatin1String(word)).arg(value);
    };
    number("li", Twips(format.leftMargin()));
    number("ri", Twips(format.rightMargin()));
    number("fi", Twips(format.textIndent()));
    number("sb", Twips(format.topMargin()));
    number("sa", Twips(format.bottomMargin()));
    switch (format.lineHeightType()) {
      case QTextBlockFormat::ProportionalHeight:
        number("sl", static_cast<int>(RoundHalfEven(format.lineHeight() * 240.0 / 100.0)));
        words += QLatin1String("\\slmult1");
        break;
      case QTextBlockFormat::MinimumHeight:
        number("sl", Twips(format.lineHeight()));
        words += QLatin1String("\\slmult0");
        break;
      case QTextBlockFormat::FixedHeight:
        // The sign marks an exact height: 20 pixels become \sl-300, while the minimum height of 20
        // is \sl300.
        number("sl", -Twips(format.lineHeight()));
        words += QLatin1String("\\slmult0");
        break;
      default:
        break;
    }
    for (const QTextOption::Tab &tab : format.tabPositions())
      words += QStringLiteral("\\tx%1").arg(Twips(tab.position));
    return words;
  }

  // Takes the first family named by the format, or else the document's default font.
  QString familyOf(const QTextCharFormat &format) const {
    const QStringList families = format.fontFamilies().toStringList();
    for (const QString &family : families)
      if (!family.isEmpty()) return family;
    return doc_.defaultFont().family();
  }

  // Indexes follow first use and never move, as the list only grows. Words already in the body
  // therefore stay right.
  int fontIndex(const QString &family) {
    qsizetype at = fonts_.indexOf(family);
    if (at < 0) {
      fonts_.append(family);
      at = fonts_.size() - 1;
    }
    return static_cast<int>(at);
  }

  int colorIndex(const QTextCharFormat &format) {
    if (!format.hasProperty(QTextFormat::ForegroundBrush) || format.foreground().style() == Qt::NoBrush) return 0;
    // Drops the alpha, so colours that differ only in opacity share one entry.
    const QRgb rgb = format.foreground().color().rgb() & 0xFFFFFF;
    qsizetype at = colors_.indexOf(rgb);
    if (at < 0) {
      colors_.append(rgb);
      at = colors_.size() - 1;
    }
    // One higher than the list position, as 0 stands for the automatic colour.
    return static_cast<int>(at) + 1;
  }

  // Also enters the format's font and colour in the tables, so it should run only for formats that
  // get written.
  RunProps propsOf(const QTextCharFormat &format) {
    RunProps props;
    props.font = fontIndex(familyOf(format));
    qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                  : doc_.defaultFont().pointSizeF();
    // A default font sized in pixels has no point size and reports -1; 12 points stand in.
    if (points <= 0) points = 12;
    // 10.5 points become 21 half points.
    props.halfPoints = static_cast<int>(std::clamp<qint64>(RoundHalfEven(points * 2), 2, 3276));
    // RTF knows bold only as on or off, so every weight above Medium is written as bold.
    props.bold = format.fontWeight() > QFont::Medium;
    props.italic = format.fontItalic();
    props.underline = format.fontUnderline();
    props.strike = format.fontStrikeOut();
    props.color = colorIndex(format);
    return props;
  }

  // The control words that change the written state to the format's, \fs
  // last and always followed by a space, as the size scaling expects.
  QString runWords(const QTextCharFormat &format) {
    const RunProps next = propsOf(format);
    // Before the first run nothing is known to be set, so font and size are always written, but
    // flags and colour only when they are not the default. A bold first run at 10.5 points gives
    // "\b\f0\fs21 ", a plain one after it just "\b0 ".
    const bool all = !written_.has_value();
    const RunProps prev = written_.value_or(RunProps());
    QString words;
    const auto flag = [&words, all](bool before, bool now, const char *onWord, const char *offWord) {
      if (all ? now : before != now) words += QLatin1String(now ? onWord : offWord);
    };
    if (all ? next.color != 0 : next.color != prev.color) words += QStringLiteral("\\cf%1").arg(next.color);
    flag(prev.bold, next.bold, "\\b", "\\b0");
    flag(prev.italic, next.italic, "\\i", "\\i0");
    flag(prev.underline, next.underline, "\\ul", "\\ulnone");
    flag(prev.strike, next.strike, "\\strike", "\\strike0");
    if (all || next.font != prev.font) words += QStringLiteral("\\f%1").arg(next.font);
    if (all || next.halfPoints != prev.halfPoints) words += QStringLiteral("\\fs%1").arg(next.halfPoints);
    written_ = next;
    // The space ends the last word and is not text; without it a run starting with a digit would
    // change that word's number.
    if (!words.isEmpty()) words += u' ';
    return words;
  }

  static QString escaped(const QString &text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text.at(i);
      const char16_t u = c.unicode();
      if (u == u'\\' || u == u'{' || u == u'}') {
        out += u'\\';
        out += c;
      } else if (u == u'\t') {
        out += QLatin1String("\\tab ");
      } else if (u == QChar::LineSeparator) {
        out += QLatin1String("\\line ");
      } else if (u == 0x00A0) {
        out += QLatin1String("\\~");
      } else if (u == 0x00AD) {
        out += QLatin1String("\\-");
      } else if (u == 0x2011) {
        out += QLatin1String("\\_");
      } else if (u >= 0x20 && u < 0x7F) {
        out += c;
      } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter || u == QChar::ParagraphSeparator) {
        continue;
      } else {
        const QByteArray byte = platform::EncodeCp1252(QString(c));
        if (byte.size() == 1 && byte != "?" && platform::DecodeCp1252(byte) == QString(c))
          out += QStringLiteral("\\'%1").arg(static_cast<uchar>(byte.at(0)), 2, 16, QLatin1Char('0'));
        else
          out += QStringLiteral("\\u%1?").arg(static_cast<qint16>(u));
      }
    }
    return out;
  }

  const QTextDocument &doc_;
  QStringList fonts_;
  QList<QRgb> colors_;
  // The state after the last written run; empty until the first.
  std::optional<RunProps> written_;
};

}  // namespace

QString WriteRtf(const QTextDocument &document) { return RtfWriter(document).write(); }
