/*
 * Changes the zoom of an open layout and recomputes the pixel values that depend on it.
 * SetDesignerZoom stores the new factor and then calls RescaleDesignObjects, which works from the
 * millimetre and point texts where they exist. Those texts are not altered, so repeated zooming
 * adds no rounding error to such values.
 */
#include "designer/core/design_zoom.h"

#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "designer/core/units.h"

namespace {

bool IsTextKind(int kind) {
  return kind == DesignKind::FixedText || kind == DesignKind::DataText || kind == DesignKind::Text;
}

// The pixels of the key's millimetres, or the old pixels scaled when the
// key text has no such value.
int Rescaled(const QString &keyText, const char *key, int oldPixels, double ratio, double zoom) {
  const QString mm = FindTagValueExact(QLatin1String(key), keyText);
  // Scaling old pixels is the fallback and can drift: 11 at a quarter is 2.75, stored as 3, and
  // four times that is 12.
  if (mm.trimmed().isEmpty()) return int(RoundHalfEven(oldPixels * ratio));
  return ZoomedPixels(mm, zoom);
}

}  // namespace

int ZoomedPixels(const QString &mm, double zoom) {
  // Rounds twice, at 4 pixels per millimetre and again after zooming, so each zoom scales the
  // whole pixels of 100 %. 10.1 mm at 1.5 gives 40.4, 40, then 60; rounding once would give 61.
  return int(RoundHalfEven(double(RoundHalfEven(StrToFloatAnySep(mm) * 4)) * zoom));
}

bool SetDesignerZoom(DesignLayout &layout, int percent) {
  const int current = int(RoundHalfEven(layout.zoom * 100));
  if (current == percent || percent <= 0) return false;
  const double oldZoom = layout.zoom;
  // Must be set before the rescale, which reads the new factor from the layout and gets only the
  // old one as an argument.
  layout.zoom = percent / 100.0;
  RescaleDesignObjects(layout, oldZoom);
  return true;
}

void RescaleDesignObjects(DesignLayout &layout, double oldZoom) {
  const double z = layout.zoom;
  const double ratio = oldZoom > 0 ? z / oldZoom : 1.0;
  layout.cardWidth = Rescaled(layout.cardHint, "wid", layout.cardWidth, ratio, z);
  layout.cardHeight = Rescaled(layout.cardHint, "hei", layout.cardHeight, ratio, z);
  for (const std::unique_ptr<DesignObject> &object : layout.objects) {
    const QString &k = object->keyText;
    QRect &b = object->bounds;
    b = QRect(Rescaled(k, "lft", b.left(), ratio, z), Rescaled(k, "top", b.top(), ratio, z),
              Rescaled(k, "wid", b.width(), ratio, z), Rescaled(k, "hei", b.height(), ratio, z));
    if (IsTextKind(object->kind)) {
      const QString fsp = FindTagValue(QStringLiteral("fsp"), k);
      // Without fsp the font keeps its pixel height at the new zoom.
      if (!fsp.trimmed().isEmpty()) object->font.height = CardFontHeightOfPoints(StrToFloatAnySep(fsp), z);
    }
    if (object->kind == DesignKind::Shape) {
      const QString psz = FindTagValueExact(QStringLiteral("psz"), k);
      object->penWidth = psz.trimmed().isEmpty() ? 1 : ZoomedPixels(psz, z);
    }
  }
}
