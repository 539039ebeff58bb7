// RTF to QTextDocument. The text is read once, left to right; every step
// consumes at least one character, so no input can make it loop.
#include <QColor>
#include <QList>
#include <QMap>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "layout_engine/rtf/rtf_codec.h"
#include "platform/codecs.h"

namespace {

// Caps how many group states stack_ holds; openGroup only counts groups nested deeper than this.
constexpr int kMaxGroupDepth = 100;
// \fs counts half points, so \fs21 is 10.5 points. The writer clamps to the same 2 and 3276, so a
// change of either bound belongs in both places.
constexpr int kMinHalfPoints = 2;     // 1 point
constexpr int kMaxHalfPoints = 3276;  // 1,638 points
// Indents, spacing and tab stops beyond 22 inches are cut to it.
constexpr int kMaxTwips = 31680;
// Control-word parameters are read into this range.
constexpr qint64 kParamLimit = 0x7FFFFFFF;

// Where the characters of the current group go. It is part of GroupState, so the closing brace
// brings back the outer group's destination.
enum class Destination { Text, FontTable, ColorTable, Skip };

// The defaults are what \plain returns to: 24 half points is 12 points.
struct CharState {
  int font = -1;  // -1: the default font (\deff)
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int color = 0;  // 0: the automatic colour
  // text() starts a new run when this is false. A new field has to be compared here too, or
  // characters that differ only in it would merge into one run.
  bool operator==(const CharState &o) const {
    return font == o.font && halfPoints == o.halfPoints && bold == o.bold && italic == o.italic &&
           underline == o.underline && strike == o.strike && color == o.color;
  }
};

// Lengths are in twips. In lineSpacing 0 means natural height; with lineMultiple set 240 is single
// spacing, otherwise a positive value is a minimum height and a negative one an exact height.
struct ParaState {
  Qt::Alignment alignment = Qt::AlignLeft;
  int leftIndent = 0;
  int rightIndent = 0;
  int firstIndent = 0;
  int spaceBefore = 0;
  int spaceAfter = 0;
  int lineSpacing = 0;
  bool lineMultiple = false;
  QList<int> tabs;
};

// Everything a pair of braces saves and restores. The font and colour tables, the default font and
// the pending fallback count live in the reader itself and outlast the group.
struct GroupState {
  CharState chars;
  ParaState para;
  Destination destination = Destination::Text;
  int unicodeSkip = 1;
};

struct Run {
  QString text;
  CharState chars;
};

struct Paragraph {
  QList<Run> runs;
  ParaState para;
  // The character state at the paragraph's end. It becomes the block's character format and so
  // gives an empty paragraph its font and size.
  CharState endChars;
};

int ClampTwips(int value) { return std::clamp(value, -kMaxTwips, kMaxTwips); }

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Returns -1 for a character that is no hex digit, which controlSymbol uses as its test for the
// end of an escape.
int HexValue(QChar c) {
  if (IsAsciiDigit(c)) return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

// Parses into paragraphs_ first and touches the document only in build. step() sends each
// character to a group, control or text handler; controlWord changes state_, text() adds
// characters to current_ under that state, and finishParagraph moves current_ to paragraphs_.
// Fonts and colours are kept as numbers until build looks them up. An object serves one read, as
// nothing is reset.
class RtfReader {
 public:
  explicit RtfReader(const QString &rtf) : in_(rtf) {}

  void read(QTextDocument &document) {
    while (pos_ < in_.size() && !done_) step();
    // Picks up text that no \par closed. It also leaves at least one paragraph for build, even for
    // empty input.
    finishParagraph(true);
    build(document);
  }

 private:
  void step() {
    const QChar c = in_.at(pos_++);
    switch (c.unicode()) {
      case u'{':
        openGroup();
        return;
      case u'}':
        closeGroup();
        return;
      case u'\\':
        controlSequence();
        return;
      case 0:
        done_ = true;
        return;
      case u'\r':
      case u'\n':
        return;
      case u'\t':
        text(QChar(u'\t'));
        return;
      default:
        if (c.unicode() < 0x20) return;
        text(c);
    }
  }

  void openGroup() {
    skipFallback_ = 0;
    if (stack_.size() >= kMaxGroupDepth) {
      // Counted so that closeGroup can pair the closing braces; without it they would close outer
      // groups too early. Formatting set at this depth acts on the deepest saved group.
      ++overflow_;
      return;
    }
    stack_.append(state_);
  }

  void closeGroup() {
    skipFallback_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (stack_.size() <= 1) {  // the outermost group ends the text
      done_ = true;
      return;
    }
    // Stores a font whose name was not ended by a semicolon. It must run before the state is
    // restored, because the destination tells that a font entry was open.
    if (state_.destination == Destination::FontTable) endFont();
    state_ = stack_.takeLast();
  }

  // Reads what follows a backslash: a letter run with an optional number is a control word, any
  // other single character a symbol. For "\fi-360 x" the word is "fi", the parameter -360, and the
  // text goes on at "x".
  void controlSequence() {
    if (pos_ >= in_.size()) return;
    const QChar c = in_.at(pos_);
    if (!IsAsciiLetter(c)) {
      ++pos_;
      controlSymbol(c);
      return;
    }
    const qsizetype start = pos_;
    while (pos_ < in_.size() && IsAsciiLetter(in_.at(pos_))) ++pos_;
    const QString word = in_.mid(start, pos_ - start);
    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    // The minus belongs to the word only when a digit follows; in "\b-x" it stays in the input and
    // is read as text.
    if (pos_ + 1 < in_.size() && in_.at(pos_) == u'-' && IsAsciiDigit(in_.at(pos_ + 1))) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && IsAsciiDigit(in_.at(pos_))) {
      hasParam = true;
      // Capping at every digit keeps a long number from overflowing, and the later cast to int
      // fits with either sign.
      value = std::min(value * 10 + (in_.at(pos_).unicode() - u'0'), kParamLimit);
      ++pos_;
    }
    // One space only ends the word and is swallowed; a second one is text.
    if (pos_ < in_.size() && in_.at(pos_) == u' ') ++pos_;
    const int param = static_cast<int>(negative ? -value : value);
    // Comes before the fallback check and works in any destination, so braces and backslashes
    // inside the data are not taken for RTF. \bin3 moves on three characters; a missing or
    // negative count moves none.
    if (word == QLatin1String("bin")) {  // binary data: skipped, never past the end
      pos_ += std::clamp<qint64>(param, 0, in_.size() - pos_);
      return;
    }
    // A whole control word counts as one fallback character and has no effect.
    if (skipFallback_ > 0) {
      --skipFallback_;
      return;
    }
    controlWord(word, hasParam, param);
  }

  void controlSymbol(QChar c) {
    switch (c.unicode()) {
      case u'\'': {
        // Two hex digits; a shorter escape is dropped with what it has.
        int byte = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size() && HexValue(in_.at(pos_)) >= 0) {
          byte = byte * 16 + HexValue(in_.at(pos_++));
          ++digits;
        }
        if (digits < 2) return;
        if (skipFallback_ > 0) {
          --skipFallback_;
          return;
        }
        // The byte is a code page 1252 character: \'e4 gives U+00E4.
        const QString decoded = platform::DecodeCp1252(QByteArray(1, static_cast<char>(byte)));
        if (!decoded.isEmpty()) text(decoded.at(0));
        return;
      }
      case u'*':  // only "{\*" opens a destination to skip
        // pos_ already stands behind the asterisk, so the brace of "{\*" is three characters back.
        if (pos_ >= 3 && in_.at(pos_ - 3) == u'{') state_.destination = Destination::Skip;
        return;
      case u'\r':
      case u'\n':
        // A backslash before a line break acts as \par, while a bare line break is dropped in
        // step().
        if (consumeFallback()) return;
        if (state_.destination == Destination::Text) finishParagraph(false);
        return;
      case u'\\':
      case u'{':
      case u'}':
        if (!consumeFallback()) text(c);
        return;
      case u'~':
        if (!consumeFallback()) text(QChar(0x00A0));
        return;
      case u'-':
        if (!consumeFallback()) text(QChar(0x00AD));
        return;
      case u'_':
        if (!consumeFallback()) text(QChar(0x2011));
        return;
      default:
        consumeFallback();
        return;
    }
  }

  bool consumeFallback() {
    if (skipFallback_ <= 0) return false;
    --skipFallback_;
    return true;
  }

  void controlWord(const QString &word, bool hasParam, int param) {
    // A switch without a number turns on: \b and \b1 set bold, \b0 clears it.
    const bool on = !hasParam || param != 0;
    CharState &ch = state_.chars;
    ParaState &pa = state_.para;
    if (word == QLatin1String("fonttbl")) {
      state_.destination = Destination::FontTable;
    } else if (word == QLatin1String("colortbl")) {
      state_.destination = Destination::ColorTable;
      colorSeen_ = false;
    } else if (word == QLatin1String("stylesheet") || word == QLatin1String("info") ||
               word == QLatin1String("pict")) {
      state_.destination = Destination::Skip;
    } else if (word == QLatin1String("deff")) {
      defaultFont_ = param;
    } else if (word == QLatin1String("f")) {
      if (state_.destination == Destination::FontTable) {
        // Inside the font table \f starts an entry, so the one before it is stored first.
        endFont();
        fontIndex_ = param;
      } else {
        ch.font = param;
      }
    } else if (word == QLatin1String("red") || word == QLatin1String("green") || word == QLatin1String("blue")) {
      if (state_.destination != Destination::ColorTable) return;
      const int level = std::clamp(param, 0, 255);
      if (word == QLatin1String("red")) red_ = level;
      if (word == QLatin1String("green")) green_ = level;
      if (word == QLatin1String("blue")) blue_ = level;
      colorSeen_ = true;
    } else if (word == QLatin1String("fs")) {
      ch.halfPoints = std::clamp(param, kMinHalfPoints, kMaxHalfPoints);
    } else if (word == QLatin1String("b")) {
      ch.bold = on;
    } else if (word == QLatin1String("i")) {
      ch.italic = on;
    } else if (word == QLatin1String("ul")) {
      ch.underline = on;
    } else if (word == QLatin1String("ulnone")) {
      ch.underline = false;
    } else if (word == QLatin1String("strike")) {
      ch.strike = on;
    } else if (word == QLatin1String("cf")) {
      ch.color = param;
    } else if (word == QLatin1String("plain")) {
      ch = CharState();
    } else if (word == QLatin1String("pard")) {
      pa = ParaState();
    } else if (word == QLatin1String("par")) {
      if (state_.destination == Destination::Text) finishParagraph(false);
    } else if (word == QLatin1String("line")) {
      text(QChar(QChar::LineSeparator));
    } else if (word == QLatin1String("tab")) {
      text(QChar(u'\t'));
    } else if (word == QLatin1String("ql")) {
      pa.alignment = Qt::AlignLeft;
    } else if (word == QLatin1String("qc")) {
      pa.alignment = Qt::AlignHCenter;
    } else if (word == QLatin1String("qr")) {
      pa.alignment = Qt::AlignRight;
    } else if (word == QLatin1String("qj")) {
      pa.alignment = Qt::AlignJustify;
    } else if (word == QLatin1String("li")) {
      pa.leftIndent = ClampTwips(param);
    } else if (word == QLatin1String("ri")) {
      pa.rightIndent = ClampTwips(param);
    } else if (word == QLatin1String("fi")) {
      pa.firstIndent = ClampTwips(param);
    } else if (word == QLatin1String("sa")) {
      pa.spaceAfter = ClampTwips(param);
    } else if (word == QLatin1String("sb")) {
      pa.spaceBefore = ClampTwips(param);
    } else if (word == QLatin1String("sl")) {
      pa.lineSpacing = ClampTwips(param);
    } else if (word == QLatin1String("slmult")) {
      pa.lineMultiple = on;
    } else if (word == QLatin1String("tx")) {
      // Stops add up in the order read until \pard clears them.
      pa.tabs.append(std::clamp(param, 0, kMaxTwips));
    } else if (word == QLatin1String("uc")) {
      state_.unicodeSkip = std::clamp(param, 0, 255);
    } else if (word == QLatin1String("u")) {
      unicodeChar(param);
    }
  }

  void unicodeChar(int param) {
    const int fallback = state_.unicodeSkip;
    if (param >= -32768 && param <= 0xFFFF) {
      const char16_t code = static_cast<char16_t>(param < 0 ? param + 0x10000 : param);
      const QChar c(code);
      if (c.isHighSurrogate()) {
        pendingHigh_ = code;
      } else if (c.isLowSurrogate()) {
        if (pendingHigh_) {
          const char16_t high = pendingHigh_;
          text(QChar(high));
          text(c);
        }
      } else if (code != 0) {
        text(c);
      }
    }
    // Set last, because text() would otherwise take the character itself for its own fallback. It
    // is set even when the number gave no character, so the replacement is not shown.
    skipFallback_ = fallback;
  }

  void text(QChar c) {
    if (consumeFallback()) return;
    if (!c.isLowSurrogate()) pendingHigh_ = 0;
    switch (state_.destination) {
      case Destination::Text:
        // Control characters (from \' and \u escapes) and the object mark
        // stand for nothing a rich text shows, and cannot be written back.
        if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::ObjectReplacementCharacter) return;
        // Text between two changes of format gathers in one run; a change that is undone before
        // the next character starts none.
        if (current_.runs.isEmpty() || !(current_.runs.last().chars == state_.chars))
          current_.runs.append(Run{QString(), state_.chars});
        current_.runs.last().text.append(c);
        return;
      case Destination::FontTable:
        if (c == u';')
          endFont();
        else
          fontName_.append(c);
        return;
      case Destination::ColorTable:
        if (c == u';') {
          // An entry without any component, as in the usual leading semicolon, is stored as an
          // invalid colour so that the later indexes stay right. "\red255;" gives 255, 0, 0, as
          // the levels return to 0 after each entry.
          colors_.append(colorSeen_ ? QColor(red_, green_, blue_) : QColor());
          red_ = green_ = blue_ = 0;
          colorSeen_ = false;
        }
        return;
      case Destination::Skip:
        return;
    }
  }

  // Stores the entry read so far and gets ready for the next. The first name for a number wins, an
  // empty one is not stored, and with no entry open a call only clears the name.
  void endFont() {
    if (fontIndex_ >= 0 && !fonts_.contains(fontIndex_)) {
      const QString name = fontName_.trimmed();
      if (!name.isEmpty()) fonts_.insert(fontIndex_, name);
    }
    fontIndex_ = -1;
    fontName_.clear();
  }

  // Ends the paragraph being read. At the end of the text an empty last
  // paragraph is dropped (the final \par closes the last one) unless it is
  // the only one.
  void finishParagraph(bool atEnd) {
    if (atEnd && current_.runs.isEmpty() && !paragraphs_.isEmpty()) return;
    // The paragraph takes the formatting in force at its end, so \qc anywhere before \par centres
    // all of it. state_ is left alone and carries over to the next paragraph.
    current_.para = state_.para;
    current_.endChars = state_.chars;
    paragraphs_.append(current_);
    current_ = Paragraph();
  }

  // Falls back from the asked font to the default one, then to the one with the lowest number.
  // With no fonts at all the name is empty, and charFormat leaves the family unset.
  QString familyOf(int font) const {
    if (fonts_.contains(font)) return fonts_.value(font);
    if (fonts_.contains(defaultFont_)) return fonts_.value(defaultFont_);
    return fonts_.isEmpty() ? QString() : fonts_.first();
  }

  QTextCharFormat charFormat(const CharState &ch) const {
    QTextCharFormat format;
    const QString family = familyOf(ch.font < 0 ? defaultFont_ : ch.font);
    if (!family.isEmpty()) format.setFontFamilies(QStringList{family});
    format.setFontPointSize(ch.halfPoints / 2.0);
    format.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(ch.italic);
    format.setFontUnderline(ch.underline);
    format.setFontStrikeOut(ch.strike);
    // Colour 0, a number past the table and an entry without components leave the foreground
    // unset.
    if (ch.color > 0 && ch.color < colors_.size() && colors_.at(ch.color).isValid())
      format.setForeground(colors_.at(ch.color));
    return format;
  }

  // Turns twips into document pixels: \li720 is a margin of 48. The line spacing \sl360 with
  // \slmult1 becomes 150 percent; without it \sl300 is at least 20 pixels and \sl-300 exactly 20.
  // paragraphWords in the writer is the inverse, so the two must agree.
  static QTextBlockFormat blockFormat(const ParaState &pa) {
    QTextBlockFormat format;
    format.setAlignment(pa.alignment);
    format.setLeftMargin(pa.leftIndent / kTwipsPerDocPixel);
    format.setRightMargin(pa.rightIndent / kTwipsPerDocPixel);
    format.setTextIndent(pa.firstIndent / kTwipsPerDocPixel);
    format.setTopMargin(pa.spaceBefore / kTwipsPerDocPixel);
    format.setBottomMargin(pa.spaceAfter / kTwipsPerDocPixel);
    if (pa.lineSpacing != 0) {
      if (pa.lineMultiple)
        format.setLineHeight(std::abs(pa.lineSpacing) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
      else if (pa.lineSpacing > 0)
        format.setLineHeight(pa.lineSpacing / kTwipsPerDocPixel, QTextBlockFormat::MinimumHeight);
      else
        format.setLineHeight(-pa.lineSpacing / kTwipsPerDocPixel, QTextBlockFormat::FixedHeight);
    }
    QList<QTextOption::Tab> tabs;
    for (int twips : pa.tabs) tabs.append(QTextOption::Tab(twips / kTwipsPerDocPixel, QTextOption::LeftTab));
    if (!tabs.isEmpty()) format.setTabPositions(tabs);
    return format;
  }

  // Runs after the whole text is read, so a font or colour table counts wherever it stood.
  void build(QTextDocument &document) const {
    document.clear();
    QTextCursor cursor(&document);
    for (qsizetype i = 0; i < paragraphs_.size(); ++i) {
      const Paragraph &p = paragraphs_.at(i);
      if (i == 0) {
        // A cleared document still has one empty block. The first paragraph reuses it; inserting a
        // block here would leave a blank line on top.
        cursor.setBlockFormat(blockFormat(p.para));
        cursor.setBlockCharFormat(charFormat(p.endChars));
      } else {
        cursor.insertBlock(blockFormat(p.para), charFormat(p.endChars));
      }
      for (const Run &run : p.runs) cursor.insertText(run.text, charFormat(run.chars));
    }
  }

  // A reference, so the caller's string has to outlive the reader.
  const QString &in_;
  qsizetype pos_ = 0;
  bool done_ = false;
  QList<GroupState> stack_;
  GroupState state_;
  int overflow_ = 0;
  int skipFallback_ = 0;
  char16_t pendingHigh_ = 0;

  QMap<int, QString> fonts_;
  int defaultFont_ = 0;
  int fontIndex_ = -1;
  QString fontName_;

  QList<QColor> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSeen_ = false;

  QList<Paragraph> paragraphs_;
  Paragraph current_;
};

}  // namespace

void ReadRtf(const QString &rtf, QTextDocument &document) { RtfReader(rtf).read(document); }
