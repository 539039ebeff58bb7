/*
 * Loads the pictures of design objects and paints data-field boxes. A fixed picture enters at
 * LoadFixedPicture, which hands metafiles to LoadMetafileObject and takes other names from the
 * layout's logo store or, when the store has no entry, from disk through OpenAsBitmap. The name's
 * extension, not the content, decides which decoder is called here. Loaders fill the Picture they
 * are given and report by their bool, and some failures also show a message box.
 * DataFieldBoxHeight and PaintDataFieldBox reserve the same caption strip, so they need the same
 * measures.
 */
#include "designer/core/design_pictures.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>

#include "common/files/input_limits.h"
#include "common/messages/message_boxes.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/images/rotation.h"
#include "layout_engine/painters/object_dispatch.h"

namespace {

QString Key(const char *key, const QString &keyText) { return FindTagValueExact(QLatin1String(key), keyText); }

QString LowerSuffix(const QString &name) { return QFileInfo(name).suffix().toLower(); }

// Reads the turn from the key text; a missing or non-numeric ang counts as 0. Only metafiles use
// it, other fixed pictures turn by the object's pictureAngle.
int AngleOf(const DesignObject &object) {
  bool ok = false;
  const int angle = Key("ang", object.keyText).trimmed().toInt(&ok);
  return ok ? angle : 0;
}

}  // namespace

QString StripFieldMarkers(const QString &text) {
  QString result = text;
  result.remove(QStringLiteral("[DB]"), Qt::CaseInsensitive);
  return result;
}

bool IsMetafileName(const QString &name) {
  const QString suffix = LowerSuffix(name);
  return suffix == QLatin1String("wmf") || suffix == QLatin1String("emf");
}

QColor DesignColour(qint64 value) {
  if (value < 0) {
    // The low byte picks the system colour: kWindowColour, -16777211, is 0xFF000005 in 32 bits, so
    // it gives 5 and white. Indexes without a case fall back to mid grey.
    switch (value & 0xFF) {
      case 5: return Qt::white;                  // window
      case 8: return Qt::black;                  // window text
      case 15: return QColor(0xF0, 0xF0, 0xF0);  // button face
      case 16: return QColor(0xA0, 0xA0, 0xA0);  // button shadow
      default: return QColor(0x80, 0x80, 0x80);
    }
  }
  return LayColor(int(value & 0xFFFFFF));
}

bool OpenAsBitmap(Picture &picture, QSize box, const QString &name) {
  const QString file = ResolvePathNoCase(ExpandRelativePath(name));
  if (!QFileInfo::exists(file)) {
    MsgBox(LangText(QStringLiteral("Could not find"), QStringLiteral("Kunde inte hitta")) + u' ' + name, MB_ICONERROR);
    return false;
  }
  const QString suffix = LowerSuffix(file);
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
    QImage bitmap;
    // Decoding goes into a local image first, so a JPEG that fails leaves the caller's picture
    // untouched; clear() runs only after success.
    if (!LoadPictureEx(file, bitmap)) return false;
    picture.clear();
    picture.setImage(bitmap.convertToFormat(QImage::Format_RGB32), Picture::Kind::Bitmap);
    return true;
  }
  if (IsMetafileName(file)) return LoadMetafileFileIntoImage(picture, box, file, false);
  return LoadImageSourceIntoImage(picture, file);
}

bool ReadChosenPicture(Picture &picture, QSize box, const QString &file) {
  // A file past the program's limits is refused unread, with its name and
  // the limit.
  QString refusal = FileSizeRefusal(file, kPictureFileLimitBytes);
  // The picture-size check runs only for a file that passed the byte limit, and both come before
  // any decoding, so an oversized file is never loaded.
  if (refusal.isEmpty()) refusal = PictureSizeRefusal(file);
  if (!refusal.isEmpty()) {
    MsgBox(refusal, MB_ICONERROR);
    return false;
  }
  bool ok = false;
  if (QFileInfo(file).isFile()) {
    // PNG is read here rather than through OpenAsBitmap so that its alpha channel and the Png kind
    // are kept.
    if (LowerSuffix(file) == QLatin1String("png")) {
      QImage png;
      ok = png.load(file, "PNG");
      if (ok) picture.setImage(png, Picture::Kind::Png);
    } else {
      // A load that reports success but leaves an empty picture counts as a failure and gets the
      // message below.
      ok = OpenAsBitmap(picture, box, file) && !picture.isEmpty();
    }
  }
  if (!ok)
    MsgBox(LangText(QStringLiteral("Could not open"), QStringLiteral("Kunde inte öppna")) + u' ' + file, MB_ICONERROR);
  return ok;
}

bool LoadPictureFromStream(Picture &picture, QSize box, const QByteArray &stream, const QString &name) {
  if (stream.isEmpty()) {
    MsgBox(LangText(QStringLiteral("Could not open"), QStringLiteral("Kunde inte öppna")) + u' ' + name, MB_ICONERROR);
    return false;
  }
  const QString suffix = LowerSuffix(name);
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
    picture.clear();
    LoadJpegStreamToBitmap(picture, stream);
    return !picture.isEmpty();
  }
  if (suffix == QLatin1String("png")) {
    picture.clear();
    const QImage image = DecodeImageData(stream, "png");
    picture.setImage(image, Picture::Kind::Png);
    return !image.isNull();
  }
  if (IsMetafileName(name)) {
    // Drawing at box size comes first; only if that fails are the same bytes kept as a vector
    // metafile.
    if (LoadMetafileStreamIntoImage(picture, box, stream, false)) return true;
    return LoadMetafileIntoPicture(picture, stream, name);
  }
  if (suffix == QLatin1String("bmp")) {
    const QImage image = DecodeImageData(stream, "bmp");
    // Tested before setImage, so undecodable BMP bytes leave the picture as it was, whereas the
    // JPEG and PNG branches have replaced it by the time they report failure.
    if (image.isNull()) return false;
    picture.setImage(image, Picture::Kind::Bitmap);
    return true;
  }
  return false;
}

bool LoadStreamLogo(const LogoStore &logos, Picture &picture, QSize box, const QString &name) {
  const std::optional<QByteArray> stream = logos.LoadLogoStream(name);
  if (!stream) return false;
  // The result is dropped on purpose of the contract: true means the store has the name, not that
  // its bytes decoded. Callers must look at the picture itself.
  LoadPictureFromStream(picture, box, *stream, name);
  return true;
}

bool LoadMetafileObject(const LogoStore &logos, const DesignObject &object, Picture &picture) {
  const int angle = AngleOf(object);
  // A quarter turn swaps width and height, so the loader has to know of it before it draws for the
  // box; the turn itself follows in RotateImagePicture, and only for a drawn picture.
  const bool rotated = angle == 90 || angle == 270;
  const QString fln = Key("fln", object.keyText);
  const QSize box = object.bounds.size();
  bool drawn = false;
  if (const std::optional<QByteArray> stream = logos.LoadLogoStream(fln))
    drawn = LoadMetafileStreamIntoImage(picture, box, *stream, rotated);
  else
    drawn = LoadMetafileFileIntoImage(picture, box, ResolvePathNoCase(ExpandRelativePath(fln)), rotated);
  if (drawn && angle != 0) RotateImagePicture(angle, picture);
  return drawn;
}

// Shrinks one side and never enlarges. A 100 x 100 box with a 200 x 100 picture compares 20000 >=
// 10000 and gets height 50; a 200 x 100 box with a 400 x 300 picture compares 40000 >= 60000,
// fails, and gets width 133. Only bounds change: the wid and hei texts in keyText stay, and
// RescaleDesignObjects reads those when they are present.
bool KeepPictureProportions(DesignObject &object, QSize pictureSize) {
  if (object.kind != DesignKind::FixedPicture && object.kind != DesignKind::Photo) return false;
  if (Key("rat", object.keyText) == QLatin1String("0")) return false;
  if (object.kind == DesignKind::Photo && Key("knd", object.keyText) == QLatin1String("DB")) return false;
  const int pw = pictureSize.width();
  const int ph = pictureSize.height();
  if (pw <= 0 || ph <= 0) return false;
  const QRect before = object.bounds;
  const int w = before.width();
  const int h = before.height();
  // h / ph >= w / pw, compared without division.
  if (qint64(h) * pw >= qint64(w) * ph)
    object.bounds.setHeight(qRound(double(w) * ph / pw));
  else
    object.bounds.setWidth(qRound(double(h) * pw / ph));
  return object.bounds != before;
}

bool LoadFixedPicture(const DesignLayout &layout, const DesignObject &object, Picture &picture) {
  const QString fln = Key("fln", object.keyText);
  if (fln.isEmpty()) return false;
  // Returns at once because LoadMetafileObject has already applied ang; going on would turn the
  // picture a second time by pictureAngle.
  if (IsMetafileName(fln)) return LoadMetafileObject(layout.logos, object, picture);
  bool loaded = false;
  // A stored entry wins over a file of the same name, and the file is not tried even if the stored
  // bytes fail to decode.
  if (layout.logos.LoadLogoStream(fln))
    loaded = LoadStreamLogo(layout.logos, picture, object.bounds.size(), fln);
  else
    loaded = OpenAsBitmap(picture, object.bounds.size(), fln);
  if (loaded && object.pictureAngle != 0) RotateImagePicture(object.pictureAngle, picture);
  return loaded && !picture.isEmpty();
}

int DataFieldBoxHeight(const DesignObject &object, const DataFieldMeasures &measures) {
  // Tested before the caption, since a multi-line box's own height already includes the caption
  // strip. With the default measures a one-line box is 21 high, or 21 + 13 + 2 = 36 with a
  // caption.
  if (Key("mul", object.keyText) == QLatin1String("1")) return object.bounds.height();
  const bool caption = Key("lon", object.keyText) == QLatin1String("1");
  return measures.editHeight + (caption ? measures.captionHeight + 2 : 0);
}

QFont DesignQFont(const DesignFont &font) {
  QFont result(font.name);
  // Qt accepts only pixel sizes above zero, so the sign is dropped and a height of 0 becomes 1;
  // -11 gives 11.
  result.setPixelSize(qMax(1, qAbs(font.height)));
  result.setBold(font.style == 1 || font.style == 3);
  result.setItalic(font.style == 2 || font.style == 3);
  return result;
}

void PaintDataFieldBox(QPainter &painter, const DesignObject &object, QSize size, const DataFieldMeasures &measures,
                       const QColor &cardColour) {
  const int width = size.width();
  const int height = size.height();
  const QString dat = Key("dat", object.keyText);
  painter.save();
  painter.setFont(DesignQFont(object.font));
  const QColor textColour = DesignColour(object.font.color);
  int lh = 0;
  if (Key("lon", object.keyText) == QLatin1String("1")) {
    // Everything below is offset by lh, which stays 0 without a caption. The sum must match the
    // one in DataFieldBoxHeight, or the edit area comes out too high or too low.
    lh = measures.captionHeight + 2;
    painter.fillRect(QRect(0, 0, width, height), cardColour);
    QString caption = Key("lfx", object.keyText);
    // Only the caption loses its markers: dat "[DB]Name" is captioned "Name", while the field
    // below still shows "[DB]Name".
    if (caption.isEmpty()) caption = StripFieldMarkers(dat);
    painter.setPen(textColour);
    painter.drawText(QRect(0, 0, width, lh), Qt::AlignLeft | Qt::AlignTop, caption);
  }
  painter.setPen(Qt::white);
  painter.setBrush(DesignColour(object.fillColor));
  // A one-pixel outline covers one pixel more than the rectangle's width and height, hence the - 1
  // on both.
  painter.drawRect(QRect(0, lh, width - 1, height - lh - 1));
  painter.setPen(textColour);
  painter.drawText(QRect(3, lh + 3, qMax(0, width - 3), qMax(0, height - lh - 3)), Qt::AlignLeft | Qt::AlignTop, dat);
  // A sunken frame; the lines leave out their end point.
  const auto line = [&painter](QColor colour, int x1, int y1, int x2, int y2) {
    painter.setPen(colour);
    const int dx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    const int dy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    // QPainter draws the end point too, so it is pulled back one pixel along the line's direction:
    // 0 to 10 paints 0 to 9. A line of no length paints nothing.
    if (x1 != x2 || y1 != y2) painter.drawLine(x1, y1, x2 - dx, y2 - dy);
  };
  line(QColor(0x7F, 0x7F, 0x7F), 0, lh, width - 1, lh);
  line(QColor(0x7F, 0x7F, 0x7F), 0, lh, 0, height - 1);
  line(Qt::white, 0, height, width, height);
  line(Qt::white, width, lh, width, height);
  line(QColor(0xDF, 0xDF, 0xDF), 1, height - 1, width - 1, height - 1);
  line(QColor(0xDF, 0xDF, 0xDF), width - 1, lh + 1, width - 1, height - 1);
  line(Qt::black, 1, lh + 1, width - 2, lh + 1);
  line(Qt::black, 1, lh + 1, 1, height - 2);
  painter.restore();
}
