/*
 * Turns the facts of one design object into the texts, filter answer and icon number of an object
 * list. The kind number selects the branch, and further values are read from the object's key text
 * by exact key. The texts build on each other: the tool hint is set in brackets at the start of
 * the description, and the description together with the main text makes the list caption. Nothing
 * is stored and the object is not changed, so the functions can be called in any order.
 */
#include "designer/core/object_description.h"

#include <QStringList>

#include "common/text/lang.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "designer/core/units.h"

namespace {

QString Key(const char *key, const QString &keyText) {
  return FindTagValueExact(QString::fromLatin1(key), keyText);
}

QString PointSizeText(int fontHeight) {
  // Font heights are negative pixels, so the factor is negative too: -15 gives 11.25 and is shown
  // as 11.
  return QString::number(RoundHalfEven(fontHeight * -72.0 / 96.0));
}

}  // namespace

QString CreationToolHint(int kind, const QString &keyText) {
  switch (kind) {
    case 101:
    case 107:
      return QStringLiteral("Fast text");
    case 102:
      return QStringLiteral("Data text");
    case 104:
      return QStringLiteral("Fast bild");
    case 105: {
      // Kind 105 covers three sorts of picture, told apart by knd; any other value, also an empty
      // one, counts as a photo. ObjectListIconIndex makes the same distinction, so the two must
      // change together.
      const QString knd = Key("knd", keyText);
      if (SameTextStr(knd, QStringLiteral("41"))) return QStringLiteral("Signatur");
      if (SameTextStr(knd, QStringLiteral("db"))) return QStringLiteral("Variabel bild");
      return QStringLiteral("Foto");
    }
    case 106:
      return QStringLiteral("Figur");
    case 113:
      return QStringLiteral("Streckkod");
    case 117:
      return QStringLiteral("Rtf-text");
    case 121:
      return QStringLiteral("Kortobjekt");
    case 131:
      return QStringLiteral("Data fält");
    case 141:
      return QStringLiteral("Listobjekt");
    default:
      return QString();
  }
}

QString ObjectDescription(const DesignObjectFacts &o) {
  const QString prefix = QStringLiteral("[ ") + CreationToolHint(o.kind, o.keyText) + QStringLiteral(" ] ");
  switch (o.kind) {
    case 101:
    case 102:
    case 107: {
      const QString fsz = Key("fsz", o.keyText);
      // The millimetre size is preferred because it keeps fractions: 2,54 mm is 7,2 points. The
      // pixel height, which gives whole points only, serves when fsz is absent.
      const QString size = fsz.isEmpty() ? PointSizeText(o.fontHeight)
                                         : FormatUpTo2(StrToFloatAnySep(fsz) * 72.0 / 25.4);
      return prefix + o.fontName + QLatin1Char(' ') + size;
    }
    case 131:
    case 141:
      return prefix + QLatin1Char('(') + Key("dat", o.keyText) + QLatin1Char(')') + o.fontName +
             QLatin1Char(' ') + PointSizeText(o.fontHeight);
    case 104: {
      QString p;
      if (Key("rat", o.keyText) == QLatin1String("1")) p += QStringLiteral("Propotionel ");
      if (o.transparent) p += QStringLiteral("Transparent ");
      // A negative width or height, as an empty size can report, is shown as 0.
      const int width = qMax(0, o.picture.width());
      const int height = qMax(0, o.picture.height());
      QString result = prefix + Key("fln", o.keyText) + QStringLiteral(" (") + QString::number(width) +
                       QLatin1Char('x') + QString::number(height) + QLatin1Char(')');
      // The resolution needs all three values above zero; otherwise the division would have no
      // meaning and the text goes without dpi.
      if (width > 0 && o.controlWidth > 0 && o.zoom > 0) {
        // The control has 4 pixels per millimetre at zoom 1. A picture 1000 pixels wide in a
        // control of 400 pixels covers 100 mm or 3.94 inches, which is 254 dpi.
        const double inches = o.controlWidth / 4.0 / o.zoom / 25.4;
        result += QStringLiteral(" (") + QString::number(RoundHalfEven(width / inches)) +
                  QStringLiteral(" dpi) ") + p;
      } else {
        result += QLatin1Char(' ') + p;
      }
      return result;
    }
    case 113: {
      QString result = prefix;
      const QString parts[][2] = {{QStringLiteral("Type "), Key("btp", o.keyText)},
                                  {QStringLiteral("Field "), Key("dat", o.keyText)},
                                  {QStringLiteral("Value "), Key("tdt", o.keyText)},
                                  {QStringLiteral("Angle "), Key("ang", o.keyText)}};
      // Empty values are left out together with their label, so the text shows only what the
      // barcode has.
      for (const auto &part : parts)
        if (!part[1].isEmpty()) result += part[0] + part[1] + QStringLiteral("  ");
      return result;
    }
    case 121:
      return Key("bak", o.keyText) == QLatin1String("1")
                 ? prefix + LangText(QStringLiteral("Backside"), QStringLiteral("Baksida"))
                 : prefix;
    case 105:
    case 106:
    case 117:
      return prefix;
    // An unknown kind gives an empty text, without the brackets.
    default:
      return QString();
  }
}

QString ObjectMainText(const DesignObjectFacts &o) {
  switch (o.kind) {
    case 101:
    case 102:
    case 107:
      return o.caption;
    case 104:
      return Key("fln", o.keyText);
    case 113:
      return Key("tdt", o.keyText);
    default:
      return QString();
  }
}

QString ObjectListCaption(const DesignObjectFacts &o) {
  QString caption = ObjectDescription(o);
  // The description of a fixed picture already holds its file name, which is also its main text,
  // so it is not repeated.
  if (o.kind != 104) caption += QStringLiteral(" (") + ObjectMainText(o) + QLatin1Char(')');
  return caption;
}

QStringList ObjectListFilterCaptions() {
  // The order is the filterIndex that ObjectListFilterAccepts expects; a caption added or moved
  // here needs the same change there.
  return {QLatin1Char('{') + LangText(QStringLiteral("Show all"), QStringLiteral("Visa allt")) + QLatin1Char('}'),
          QStringLiteral("Fast text"),
          QStringLiteral("Data fält"),
          QStringLiteral("Streckkod"),
          QStringLiteral("Figur"),
          QStringLiteral("Fast bild"),
          QStringLiteral("Foto"),
          QStringLiteral("Kortobjekt")};
}

bool ObjectListFilterAccepts(int filterIndex, int kind) {
  switch (filterIndex) {
    case 0:
      return true;
    case 1:
      // "Fast text" also takes data texts and combined texts. Kinds 117 and 141 have no filter of
      // their own and appear only under index 0.
      return kind == 101 || kind == 102 || kind == 107;
    case 2:
      return kind == 131;
    case 3:
      return kind == 113;
    case 4:
      return kind == 106;
    case 5:
      return kind == 104;
    case 6:
      return kind == 105;
    case 7:
      return kind == 121;
    default:
      return false;
  }
}

int ObjectListIconIndex(int kind, const QString &keyText) {
  switch (kind) {
    case 101:
    case 102:
    case 107:
      return 0;
    case 113:
      return 2;
    case 106:
      return 3;
    case 104:
      return 4;
    case 105: {
      const QString knd = Key("knd", keyText);
      if (SameTextStr(knd, QStringLiteral("41"))) return 10;
      if (SameTextStr(knd, QStringLiteral("db"))) return 11;
      return 5;
    }
    case 121:
      return 6;
    case 131:
      return 8;
    case 117:
      return 12;
    default:
      // Kinds without an icon, among them 141, give -1, so the caller must expect it.
      return -1;
  }
}
