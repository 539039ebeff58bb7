/*
 * Decodes embedded image bytes into pictures, works out the rectangle a picture takes inside its
 * layout box, draws it or sets a control's geometry, and reads the card size from layout headers.
 * The decoders choose by file name suffix and take the caller's bytes or the engine's
 * LastLogoStream. FitPictureRect is the shared centre: the fitted drawing functions and
 * PlaceImageControl get their rectangle from it. The engine object supplies the print images, the
 * view zoom and offsets, and the name of the loaded layout.
 */
#include "layout_engine/reader/image_placement.h"

#include <QFileInfo>
#include <QPainter>
#include <memory>

#include "common/text/rounding.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/images/resample.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/engine_messages.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

// A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int Round(double v) { return int(RoundHalfEven(v)); }

bool IsAnchor(const QString &anchor, const char *name) {
  return anchor.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

void ShowFailedToOpen(const QString &fileName) {
  ShowEngineMessage(QStringLiteral("Failed to open ") + fileName);
}

bool IsMetafileSuffix(const QString &suffix) {
  return suffix == QLatin1String("wmf") || suffix == QLatin1String("emf");
}

// Stores the size from this header, then recurses into the template named by mal, whose size
// replaces it. The visited list is shared by the whole recursion: with A naming B and B naming A,
// the walk ends in B and B's size stands.
bool GetLayoutSizeFollowing(const QString &fileName, double &width, double &height, bool followTemplate,
                            QStringList &visited) {
  const QString header = GetLayoutHeaderLine(fileName);
  if (header.isEmpty()) return false;
  // The raw reader is used, so LayoutZoom does not change the card size.
  width = LayStrToFloat(GetLayValueNoCase(QStringLiteral("wid"), header));
  height = LayStrToFloat(GetLayValueNoCase(QStringLiteral("hei"), header));
  if (!followTemplate) return true;
  const QString mal = GetLayValue(QStringLiteral("mal"), header);
  if (mal.isEmpty() || mal == QLatin1String("BacksideNewPage")) return true;
  const QString layout = fileName.isEmpty() ? Engine().CurrentLayoutName : fileName;
  // Backslashes are turned first because QFileInfo does not split at them on every platform. With
  // layout cards\front.vxm and mal Back the template is cards/Back.vxm.
  QString folder = QFileInfo(QString(layout).replace(QLatin1Char('\\'), QLatin1Char('/'))).path();
  const QString templateFile = folder + QLatin1Char('/') + mal + QStringLiteral(".vxm");
  if (!QFileInfo(templateFile).isFile()) return true;
  // Added before the comparison below, so a layout naming itself as its template also ends the
  // walk.
  visited.append(QFileInfo(layout).absoluteFilePath());
  const QString templatePath = QFileInfo(templateFile).absoluteFilePath();
  for (const QString &seen : visited) {
    if (seen.compare(templatePath, Qt::CaseInsensitive) == 0) return true;  // came round again
  }
  return GetLayoutSizeFollowing(templateFile, width, height, true, visited);
}

}  // namespace

void CreatePrintImages() {
  LayoutEngine &engine = Engine();
  if (!engine.PrintPhotoImage) engine.PrintPhotoImage = std::make_shared<Picture>();
  if (!engine.PrintSignatureImage) engine.PrintSignatureImage = std::make_shared<Picture>();
}

// Drops the engine's references only; a picture lives on while another shared pointer holds it.
void FreePrintImages() {
  Engine().PrintPhotoImage.reset();
  Engine().PrintSignatureImage.reset();
}

// The suffix alone picks the decoder. A JPEG, PNG or BMP is handed to the picture only after it
// has decoded, so a failure there leaves the old image in place.
bool LoadImageFromStream(Picture &picture, const QString &fileName, const QByteArray *stream) {
  const QByteArray &data = stream ? *stream : Engine().LastLogoStream;
  if (data.isEmpty()) {
    ShowFailedToOpen(fileName);
    return false;
  }
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
    const QImage jpeg = DecodeImageData(data, "jpeg");
    if (jpeg.isNull()) return false;
    picture.setImage(jpeg.convertToFormat(QImage::Format_RGB32), Picture::Kind::Bitmap);
    return true;
  }
  if (suffix == QLatin1String("png")) {
    QImage png = DecodeImageData(data, "png");
    if (png.isNull()) return false;
    // Every PNG with transparency, also a palette one, ends in the same 32-bit layout; one without
    // alpha keeps the format it was decoded to.
    if (png.hasAlphaChannel()) png = png.convertToFormat(QImage::Format_ARGB32);
    picture.setImage(png, Picture::Kind::Png);
    return true;
  }
  if (IsMetafileSuffix(suffix)) {
    if (LoadMetafileIntoPicture(picture, data, fileName)) return true;
    ShowFailedToOpen(fileName);
    return false;
  }
  if (suffix == QLatin1String("bmp")) {
    const QImage bitmap = DecodeImageData(data, "bmp");
    if (!bitmap.isNull()) {
      picture.setImage(bitmap.convertToFormat(QImage::Format_RGB32), Picture::Kind::Bitmap);
      return true;
    }
    ShowFailedToOpen(fileName);
  }
  // Reached by an undecodable bitmap, already reported above, and by an unknown suffix, which
  // stays quiet.
  return false;
}

bool LoadImageFromStream(ImageControl &control, const QString &fileName, const QByteArray *stream) {
  const bool ok = LoadImageFromStream(control.picture(), fileName, stream);
  control.update();
  return ok;
}

void LoadImageFromStreamForView(Picture &picture, const QString &fileName, const QByteArray *stream) {
  LoadImageFromStream(picture, fileName, stream);
}

void LoadImageFromStreamForView(ImageControl &control, const QString &fileName, const QByteArray *stream) {
  // An empty stream skips the metafile attempt, so the plain load below shows the message.
  const QByteArray &data = stream ? *stream : Engine().LastLogoStream;
  // A metafile is drawn at the control's size first; the plain load decides
  // (and reports) when that declines.
  if (!data.isEmpty() && IsMetafileSuffix(QFileInfo(fileName).suffix().toLower()) &&
      LoadMetafileStreamIntoImage(control, data, false))
    return;
  LoadImageFromStream(control, fileName, stream);
}

// The axis where the picture is smaller relative to the box gives way, the other fills the box. A
// 300 x 400 picture in a 200 x 200 box has ratios 1.5 and 2.0, so the height stays 200 and the
// width becomes 150. Equal ratios fill the whole box.
QRect FitPictureRect(int x, int y, int width, int height, int pictureWidth, int pictureHeight,
                     bool keepRatio, const QString &anchor) {
  QRect rect(x, y, width, height);
  // Sizes of zero or less return the box unchanged, which also keeps the divisions below from
  // dividing by zero.
  if (!keepRatio || width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return rect;
  const double rw = double(pictureWidth) / width;
  const double rh = double(pictureHeight) / height;
  if (rw < rh) {
    const int newWidth = Round(double(pictureWidth) / pictureHeight * height);
    // Only the width has slack in this branch, so upper and lower anchors act alike. With 50
    // pixels to spare the right anchors shift by 50 and Center by 25.
    if (IsAnchor(anchor, "UpperRight") || IsAnchor(anchor, "LowerRight"))
      rect.moveLeft(x + width - newWidth);
    else if (IsAnchor(anchor, "Center"))
      rect.moveLeft(x + Round((width - newWidth) / 2.0));
    rect.setWidth(newWidth);
  } else if (rw > rh) {
    // The mirrored case: 400 x 300 in a 200 x 200 box becomes 150 high, and the lower anchors move
    // the top down by 50.
    const int newHeight = Round(double(pictureHeight) / pictureWidth * width);
    if (IsAnchor(anchor, "LowerLeft") || IsAnchor(anchor, "LowerRight"))
      rect.moveTop(y + height - newHeight);
    else if (IsAnchor(anchor, "Center"))
      rect.moveTop(y + Round((height - newHeight) / 2.0));
    rect.setHeight(newHeight);
  }
  return rect;
}

// The parameters take height before width. Resizing to the exact target size first means the
// canvas has no scaling left to do, unless it carries a transform of its own.
bool DrawGraphicViaDib(QPainter &canvas, int x, int y, const Picture &graphic, int height, int width) {
  if (graphic.isEmpty() || width < 1 || height < 1) return false;
  QImage source = ToOpaqueBitmap(graphic.toImage());
  QImage sized(width, height, QImage::Format_RGB32);
  if (!ResizeBitmapFiltered(source, sized)) return false;
  canvas.drawImage(x, y, sized);
  return true;
}

bool DrawGraphicFitted(QPainter &canvas, int x, int y, bool keepRatio, const QString &anchor,
                       const Picture &graphic, int height, int width) {
  const QRect r = FitPictureRect(x, y, width, height, graphic.width(), graphic.height(), keepRatio, anchor);
  return DrawGraphicViaDib(canvas, r.x(), r.y(), graphic, r.height(), r.width());
}

bool StretchDrawFitted(int x, int y, int width, bool keepRatio, const QString &anchor, QPainter &canvas,
                       const Picture &graphic, int height) {
  const QRect r = FitPictureRect(x, y, width, height, graphic.width(), graphic.height(), keepRatio, anchor);
  // A very thin picture can round away: 1 x 1000 in a 100 x 100 box gets width 0.1, rounded to 0,
  // and nothing is drawn.
  if (graphic.isEmpty() || r.isEmpty()) return false;
  graphic.draw(canvas, r);
  return true;
}

void DrawPngOverPage(int x, int y, int width, bool keepRatio, const QString &anchor, QPainter &canvas,
                     const Picture &picture, int height) {
  StretchDrawFitted(x, y, width, keepRatio, anchor, canvas, picture, height);
}

// Works in steps of a quarter millimetre: 10.5 gives 42, and 0.1 gives 0.
int MmToQuarterMm(const QString &millimetres) { return Round(LayStrToFloat(millimetres) * 4); }

// Rounds twice, first to quarter millimetres, then after offset and zoom. With LayoutZoom 100, a
// top of 10.1 mm gives 40; offset 5 and view zoom 150 make that 67.5, placed at 68.
void PlaceImageControl(ImageControl &control, bool rotated) {
  const LayoutEngine &engine = Engine();
  // A zoom of 0 counts as 100; taken literally it would shrink the control to nothing.
  const double f = (engine.ViewZoomPercent == 0 ? 100 : engine.ViewZoomPercent) / 100.0;
  const QString &line = control.picture().Hint;
  const int top = Round((MmToQuarterMm(GetLayValue(QStringLiteral("top"), line)) + engine.ViewOffsetTop) * f);
  const int left = Round((MmToQuarterMm(GetLayValue(QStringLiteral("lft"), line)) + engine.ViewOffsetLeft) * f);
  const int width = Round(MmToQuarterMm(GetLayValue(QStringLiteral("wid"), line)) * f);
  const int height = Round(MmToQuarterMm(GetLayValue(QStringLiteral("hei"), line)) * f);
  QRect r(left, top, width, height);
  const Picture &picture = control.picture();
  if (!picture.isEmpty()) {
    // A quarter turn swaps the sides, so the fit must see the picture as it will appear.
    const QSize size = rotated ? picture.size().transposed() : picture.size();
    r = FitPictureRect(left, top, width, height, size.width(), size.height(), true,
                       GetLayValue(QStringLiteral("pos"), line));
  }
  control.setGeometry(r);
}

// The caller's boxRatio, width over height, decides which side is kept; it is not derived from the
// control here. For a 300 x 400 picture, a 200 x 200 control and boxRatio 1, the height stays and
// the width becomes 150.
void FitControlToPicture(ImageControl &control, double boxRatio) {
  const Picture &picture = control.picture();
  if (control.width() <= 0 || control.height() <= 0 || picture.width() <= 0 || picture.height() <= 0) return;
  const double r = double(picture.width()) / picture.height();
  if (boxRatio >= r)
    control.resize(Round(control.height() * r), control.height());
  else
    control.resize(control.width(), Round(control.width() / r));
}

bool GetLayoutSize(const QString &fileName, double &width, double &height, int followTemplate) {
  // The list starts empty for each call. When the first header is empty, width and height keep the
  // caller's values.
  QStringList visited;
  return GetLayoutSizeFollowing(fileName, width, height, followTemplate != 0, visited);
}
