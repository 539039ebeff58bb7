/*
 * Paints a layout's image objects. PrintImageObject picks the source from the object's typ and
 * knd, and the chosen route gets a Picture from an embedded logo, a file, a URL or the holder's
 * images. The routes meet in DoPrintTempImage, which turns the picture, renders a metafile to
 * pixels where needed, applies the effects against the card copy and picks one of three drawing
 * calls by mode, canvas and format. That function changes the picture it is given, so callers pass
 * a working copy.
 */
#include "layout_engine/painters/image_painter.h"

#include <QFileInfo>
#include <exception>

#include "common/messages/message_boxes.h"
#include "layout_engine/images/image_effects.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/opacity.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/images/rotation.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/painters/object_dispatch.h"
#include "layout_engine/reader/field_expressions.h"
#include "layout_engine/reader/image_placement.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/logo_files.h"

namespace {

// Matches the bare base name or the base plus one digit from 2 to 6: "stream" and "stream6" pass,
// "stream1" and "stream22" do not.
bool IsSlot(const QString &name, const QString &base) {
  if (name == base) return true;
  if (name.size() != base.size() + 1 || !name.startsWith(base)) return false;
  const QChar digit = name.back();
  return digit >= QLatin1Char('2') && digit <= QLatin1Char('6');
}

QString LowerSuffix(const QString &name) { return QFileInfo(name).suffix().toLower(); }

bool StartsWithHttp(const QString &text) { return text.startsWith(QLatin1String("http"), Qt::CaseInsensitive); }

void ShowLogoFailure(const PaintContext &paint, const QString &name) {
  if (paint.ShowFailures) MsgBox(QStringLiteral("Failed to load logo ") + name, MB_OK | MB_ICONINFORMATION);
}

bool PrintFixedImage(ObjectContext &ctx, const PaintContext &paint) {
  const QString name = GetLayValue(QStringLiteral("dat"), ctx.Line);
  Picture work;
  WriteEngineLog(QStringLiteral("PrintOutRow fim: %s"), {name});
  QByteArray stream;
  if (paint.EmbeddedLogo && paint.EmbeddedLogo(name, &stream)) {
    if (!LoadImageFromStream(work, name, &stream)) {
      WriteEngineLog(QStringLiteral("PrintOutRow fim: %s LoadLayLogo Failed"), {name});
      ShowLogoFailure(paint, name);
      return false;
    }
    WriteEngineLog(QStringLiteral("PrintOutRow fim: %s LoadLayLogo OK"), {name});
  } else {
    // A file that is missing or empty is reported but still counts as handled, so the result is
    // true; an embedded logo that cannot be decoded returns false above.
    if (!LoadImageSourceIntoImage(work, ResolveLayoutPath(name)) || work.isEmpty()) {
      ShowLogoFailure(paint, name);
      return true;
    }
    WriteEngineLog(QStringLiteral("PrintOutRow fim: %s OpenAsBitmap OK"), {name});
  }
  DoPrintTempImage(ctx, name, work);
  return true;
}

bool PrintRecordImage(ObjectContext &ctx, const PaintContext &paint) {
  QString source = RecordImageValue(ctx.Line, ctx.Mode, paint.Values);
  // Slot names and http addresses skip the file lookup. Any other source that FindLogoFile does
  // not find draws nothing, without a message.
  if (!IsAnyStreamImageName(source) && !StartsWithHttp(source) && !FindLogoFile(source)) return true;
  WriteEngineLog(QStringLiteral("Var Logo - fil: %s, exists: %d"),
                 {source, QFileInfo(source).isFile() ? 1 : 0});
  Picture work;  // a slot's picture is always empty
  // A slot name goes on with an empty picture, which DoPrintTempImage turns away before it draws
  // or sets Pos.
  if (!IsAnyStreamImageName(source) && !LoadImageSourceIntoImage(work, source)) return true;
  DoPrintTempImage(ctx, source, work);
  return true;
}

// The holder's photo or signature, when the caller put one there. A
// failure while drawing is logged and the job goes on.
void PrintPersonImage(ObjectContext &ctx, const Picture *image, const QString &okFormat,
                      const QString &errorFormat, const QString &shownName) {
  if (!image || image->isEmpty()) return;
  try {
    // Turning and effects alter the picture, so they are applied to this copy, which starts
    // without the cached image of the original.
    Picture work = *image;
    work.Cache = QImage();
    DoPrintTempImage(ctx, QString(), work);
    WriteEngineLog(okFormat, {shownName});
  } catch (const std::exception &error) {
    WriteEngineLog(errorFormat, {QString::fromUtf8(error.what())});
  }
}

}  // namespace

bool IsStreamImageName(const QString &name) { return IsSlot(name, QStringLiteral("stream")); }

bool IsPngStreamImageName(const QString &name) { return IsSlot(name, QStringLiteral("pngstream")); }

bool IsAnyStreamImageName(const QString &name) { return IsStreamImageName(name) || IsPngStreamImageName(name); }

bool PrintImageObject(ObjectContext &ctx) {
  const PaintOf paint(ctx);
  // The copy carries the resolved paint context down to DoPrintTempImage without changing the
  // caller's Paint. Pos is the one field handed back at the end.
  ObjectContext local = ctx;
  local.Paint = paint.get();
  const QString typ = GetLayValue(QStringLiteral("typ"), ctx.Line);
  bool result = true;
  // Read for every object but used only when typ is not "fim": "DB" is a record image, "41" the
  // signature, "11" draws nothing, and any other value, an empty one included, means the photo.
  const QString kind = GetLayValue(QStringLiteral("knd"), ctx.Line);
  if (typ == QLatin1String("fim")) {
    result = PrintFixedImage(local, *paint);
  } else if (kind == QLatin1String("DB")) {
    result = PrintRecordImage(local, *paint);
  } else if (kind == QLatin1String("11")) {
  } else if (kind == QLatin1String("41")) {
    PrintPersonImage(local, paint->Signature.get(), QStringLiteral("PrintOut DoPrintTempImage 41: %s OK "),
                     QStringLiteral("PrintOut DoPrintTempImage 41: err %s "), QString());
  } else {
    PrintPersonImage(local, paint->Photo.get(), QStringLiteral("PrintOut DoPrintTempImage: %s OK "),
                     QStringLiteral("PrintOut DoPrintTempImage: err %s "), kind);
  }
  ctx.Pos = local.Pos;
  return result;
}

bool DoPrintTempImage(ObjectContext &ctx, QString sourceName, Picture &workImage) {
  const PaintOf paint(ctx);
  QPainter &canvas = *ctx.Canvas;
  const int x = ctx.X, y = ctx.Y, w = ctx.W, h = ctx.H;
  workImage.Hint = ctx.Line;
  if (workImage.isEmpty() || w <= 0 || h <= 0) return true;

  bool angleOk = false;
  int angle = GetLayValue(QStringLiteral("ang"), ctx.Line).toInt(&angleOk);
  // An ang that is missing or not a whole number counts as 0 here and does not throw, so the page
  // rotation alone applies.
  if (!angleOk) angle = 0;
  angle += ctx.Rotation.Degrees;
  if (angle > 270) angle -= 180;

  // The proportions are given up only for a "fim" object whose rat is exactly "0". A missing rat
  // keeps them, and other object types keep them whatever rat says.
  const bool keepRatio =
      GetLayValue(QStringLiteral("typ"), ctx.Line).compare(QLatin1String("fim"), Qt::CaseInsensitive) != 0 ||
      GetLayValue(QStringLiteral("rat"), ctx.Line) != QLatin1String("0");

  // Without a source name the object's dat stands in for it. If that is empty too, the format is
  // taken from the picture itself further down.
  if (sourceName.isEmpty()) {
    const QString dat = GetLayValue(QStringLiteral("dat"), ctx.Line);
    if (!dat.isEmpty()) sourceName = ResolveLayoutPath(dat);
  }
  bool png = LowerSuffix(sourceName) == QLatin1String("png") || IsPngStreamImageName(sourceName);
  const bool http = StartsWithHttp(sourceName);
  bool meta = false;
  if (sourceName.isEmpty()) {
    meta = workImage.isMetafile();
    png = workImage.kind() == Picture::Kind::Png;
  } else {
    const QString suffix = LowerSuffix(sourceName);
    meta = suffix == QLatin1String("wmf") || suffix == QLatin1String("emf");
  }
  // A picture that carries transparency keeps it, whatever the object's
  // name says (a signature object's is "sign.jpg").
  png = png || workImage.kind() == Picture::Kind::Png || workImage.image().hasAlphaChannel();

  bool rendered = false;
  if (angle != 0) {
    if (meta) {
      // Rendered to pixels before the turn. For angles other than 180 the sides are swapped, so
      // the turned picture fits the box: a 300 by 200 box at 90 degrees is rendered 200 by 300 and
      // comes out 300 by 200.
      RenderPictureTransparentAtSize(0, 0, workImage, angle == 180 ? QSize(w, h) : QSize(h, w));
      rendered = true;
    }
    RotateImagePicture(angle, workImage);
  } else if (meta && HasImageEffects(workImage)) {
    RenderPictureTransparentAtSize(0, 0, workImage, QSize(w, h));
    rendered = true;
  }

  // Every picture takes its object's effects, whatever its format and
  // wherever it came from, as the designer's card shows it; one without
  // effects keeps its own transparency.
  if (!meta || rendered) {
    workImage.Stretch = true;
    WriteEngineLog(QStringLiteral("DoPrintTempImage MakeImageAdvancedPrintBitmapx1 - od: %s"), {ctx.Line});
    if (paint->CardCopy != nullptr && !paint->CardCopy->isNull()) {
      WriteEngineLog(QStringLiteral("DoPrintTempImage MakeImageAdvancedPrintBitmapx2 - od: %s OK"), {ctx.Line});
      const QPoint origin = paint->CardCopyOrigin;
      // The position is counted from the card copy's origin: a box at x 150 with the origin at x
      // 30 is looked up at x 120.
      MakeImageAdvancedPrintBitmap(x - origin.x(), y - origin.y(), w, h, &workImage, paint->CardCopy);
    }
  }

  QString anchor;
  // A metafile that was not rendered gets an empty anchor, and ctx.Pos keeps the value it had.
  if (!meta || rendered) anchor = ctx.Pos = GetLayValue(QStringLiteral("pos"), ctx.Line);

  // This route is for plain pixel pictures on a printer canvas that needs raster output. PNG and
  // other transparent pictures, http sources, metafiles left as they are and painting onto the
  // card copy itself take the routes below.
  const bool dib = CheckIfPrinter(ctx.Mode) && CheckRaster(&canvas) && (!meta || rendered) && !png && !http &&
                   !paint->DrawingCardCopy;
  if (dib) {
    WriteEngineLog(QStringLiteral("BltTBitmapAsDib ex - ObjData: %s"), {ctx.Line});
    // The three drawing calls order their arguments differently; here height comes before width at
    // the end.
    DrawGraphicFitted(canvas, x, y, keepRatio, anchor, workImage, h, w);
  } else if (png && (ctx.Mode == PrintAtMode::Printer || ctx.Mode == PrintAtMode::LayoutPictureAsPrinted)) {
    // Transparent pictures are drawn over the page only for a printer or an as-printed layout
    // picture. In the other modes, preview and PDF page among them, they go through
    // StretchDrawFitted.
    DrawPngOverPage(x, y, w, keepRatio, anchor, canvas, workImage, h);
  } else {
    StretchDrawFitted(x, y, w, keepRatio, anchor, canvas, workImage, h);
  }
  return true;
}
