/*
 * Draws one layout twice, through the designer's card surface and through the engine's print path,
 * and measures how far two pictures differ. DrawDesignerAndEngine opens the layout in a designer
 * document and grabs its surface, then hands the field values and pictures that surface ended up
 * with to RenderLayoutWithEngine, so both drawings start from the same data. The engine render
 * works through the state reached by Engine(), which has to be filled before PrintOut runs.
 * ComparePictures is a separate step that takes any two images.
 */
#include "tools/layoutctl/wysiwyg.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include "common/text/rounding.h"
#include "designer/core/designer_document.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/legacy_import.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/image_placement.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

// The largest single-channel difference decides, and alpha is ignored: (10, 20, 30) against (10,
// 60, 35) gives 40.
int ChannelDistance(QRgb a, QRgb b) {
  return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// A new QImage holds uninitialised pixels, so the white fill must come before the translucent
// drawing. At 0.3 opacity black ends up a light grey near 178, which lets red marks stand out.
QImage Faded(const QImage &image) {
  QImage faded(image.size(), QImage::Format_RGB32);
  faded.fill(Qt::white);
  QPainter painter(&faded);
  painter.setOpacity(0.3);
  painter.drawImage(0, 0, image);
  return faded;
}

}  // namespace

// Overwrites the engine's zoom, layout lines, variables, pictures and print mode and does not put
// the earlier values back. The error text is written only on failure, so a caller should pass in
// an empty string.
QImage RenderLayoutWithEngine(const QString &layout, const QStringList &variables, const Picture &photo,
                              const Picture &signature, double dotsPerMm, QString *error) {
  LayoutEngine &engine = Engine();
  engine.LayoutZoom = 100;
  engine.LoadedLayoutKey = LoadedLayoutKeys();
  if (!OpenLayoutFile(layout, engine.LayoutLines) || engine.LayoutLines.isEmpty()) {
    *error = QStringLiteral("the engine cannot read ") + layout;
    return QImage();
  }
  engine.FixedTextList.emplace();
  engine.PrintVariableList = variables;
  CreatePrintImages();
  *engine.PrintPhotoImage = photo;
  *engine.PrintSignatureImage = signature;
  engine.CurrentPrintMode = PrintAtMode::Printer;
  const QString header = engine.LayoutLines.value(0);
  // The first layout line carries the card size in millimetres: a width of 85.6 at 4 dots per mm
  // is 342.4, giving 342 pixels.
  const int width = int(RoundHalfEven(GetLayFloat(QStringLiteral("wid"), header) * dotsPerMm));
  const int height = int(RoundHalfEven(GetLayFloat(QStringLiteral("hei"), header) * dotsPerMm));
  if (width < 1 || height < 1 || width > 32767 || height > 32767) {
    *error = QStringLiteral("the layout's size gives no picture");
    return QImage();
  }
  QImage image(width, height, QImage::Format_RGB32);
  // QImage stores resolution per metre, hence the factor 1000: 4 dots per mm becomes 4000.
  image.setDotsPerMeterX(int(RoundHalfEven(dotsPerMm * 1000)));
  image.setDotsPerMeterY(image.dotsPerMeterX());
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is returned, and PrintCanvas is cleared
    // first so the engine keeps no pointer to a destroyed painter.
    QPainter canvas(&image);
    engine.PrintCanvas = &canvas;
    SetCanvasResolution(image);
    PrintOut(engine.LayoutLines, PrintAtMode::Printer, PageRotation(0), MmOffset{});
    engine.PrintCanvas = nullptr;
  }
  return image;
}

namespace {

// An empty name, a failed load or an empty picture leaves the control's present picture untouched.
void TakePicture(ImageControl *target, const QString &file) {
  if (file.isEmpty()) return;
  Picture picture;
  if (LoadImageSourceIntoImage(picture, file) && !picture.isEmpty()) target->picture().setImage(picture.toImage());
}

// The card surface as the designer shows it, with its guides and marks off
// and nothing selected.
QImage GrabDesignerSurface(DesignerDocument &document, TCardSurface &surface) {
  document.ClearObjectRegistry();
  surface.SetSurfaceOptions(SurfaceOptions{false, false});
  return surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

PictureDifference ComparePictures(const QImage &a, const QImage &b, int shift, int threshold) {
  PictureDifference result;
  // RGB32 stores each pixel as one 32-bit QRgb, which the scan line casts below depend on.
  const QImage left = a.convertToFormat(QImage::Format_RGB32);
  const QImage right = b.convertToFormat(QImage::Format_RGB32);
  const int width = qMin(left.width(), right.width());
  const int height = qMin(left.height(), right.height());
  // The difference picture has the size of b; the loops stay within the common size, so setPixel
  // never falls outside it.
  result.diff = Faded(right);
  result.total = qint64(width) * height;
  for (int y = 0; y < height; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(left.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      bool matched = false;
      // Searches a square around the same position in b, stopping at the first match: shift 1
      // tries up to 9 pixels, shift 0 just one. Positions beyond b's edge are skipped. Because
      // only b is searched, swapping the images can change the count.
      for (int dy = -shift; dy <= shift && !matched; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= right.height()) continue;
        const auto *other = reinterpret_cast<const QRgb *>(right.constScanLine(yy));
        for (int dx = -shift; dx <= shift && !matched; ++dx) {
          const int xx = x + dx;
          if (xx < 0 || xx >= right.width()) continue;
          matched = ChannelDistance(row[x], other[xx]) <= threshold;
        }
      }
      if (matched) continue;
      ++result.differing;
      result.diff.setPixel(x, y, qRgb(230, 0, 0));
    }
  }
  return result;
}

WysiwygResult DrawDesignerAndEngine(const WysiwygInputs &inputs) {
  WysiwygResult result;
  WysiwygInputs engineInputs = inputs;
  Picture photo, signature;
  {
    // The designer's document and its card surface, as the designer window
    // holds them.
    DesignerDocument document;
    TCardSurface surface(document);
    TakePicture(surface.ImP34, inputs.photoFile);
    TakePicture(surface.ImP41, inputs.signatureFile);
    document.SetFieldValues(inputs.variables);
    const LegacyLayoutImporter engineImport = SetLegacyLayoutImporter(ImportLegacyLayout);
    const OpenOutcome opened = document.Open(inputs.layout);
    // Restored before the outcome is checked, so the early return also leaves the previous
    // importer in place.
    SetLegacyLayoutImporter(engineImport);
    if (opened.result != OpenOutcome::Opened) {
      result.error = QStringLiteral("the designer cannot open ") + inputs.layout;
      return result;
    }
    if (inputs.zoom != 100) document.SetDesignerZoom(inputs.zoom);
    result.designer = GrabDesignerSurface(document, surface);
    // The engine prints with what the designer drew with: the values given
    // and its samples for the fields without one.
    engineInputs.variables = surface.SurfaceValues().Variables.value_or(QStringList());
    // Taken inside the block because the surface and its document are destroyed at its end.
    photo = surface.ImP34->picture();
    signature = surface.ImP41->picture();
  }
  // Zoom 150 gives 6 dots per mm. If this render fails, the designer picture is still returned,
  // beside a null engine picture and the error.
  result.engine = RenderLayoutWithEngine(engineInputs.layout, engineInputs.variables, photo, signature,
                                         4.0 * inputs.zoom / 100.0, &result.error);
  return result;
}

// A file that cannot be opened gives an empty list, with no error reported.
QStringList ReadFieldValues(const QString &file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  return LayoutTextLines(in.readAll());
}
