/*
 * Prepares a layout that is made from nothing by setting its size, kind flags, font for new texts
 * and empty contents. Each function covers one of these steps, and StartNewPageTemplate shows them
 * combined.
 */
#include "designer/core/new_layout.h"

#include "common/text/rounding.h"
#include "common/text/text_helpers.h"
#include "designer/core/units.h"

void SizeLayoutCard(DesignLayout &layout, const QString &width, const QString &height) {
  layout.cardWidth = MMToPixels(width.trimmed(), layout.zoom);
  layout.cardHeight = MMToPixels(height.trimmed(), layout.zoom);
  // The hint takes its measures from the typed millimetres, not from the pixels, which depend on
  // the zoom.
  layout.cardHint = QStringLiteral("typcsz\twid%1\thei%2\t")
                        .arg(FormatFixed2(StrToFloatAnySep(width.trimmed())),
                             FormatFixed2(StrToFloatAnySep(height.trimmed())));
}

DesignFont NewTextFont(const QString &name, int points) {
  DesignFont font;
  font.name = name;
  // The minus sign marks a height in pixels without the spacing above the letters: 11 points give
  // -15.
  font.height = -int(RoundHalfEven(points * 96.0 / 72.0));
  return font;
}

void SetNewCardKind(DesignLayout &layout, bool interface) {
  layout.isMould = layout.isList = layout.isLabel = false;
  layout.isInterface = interface;
  for (QString &track : layout.tracks) track.clear();
  layout.chip.clear();
  if (interface) layout.lastFont = NewTextFont(QStringLiteral("Ms Sans Serif"), 8);
}

void SetSheetKind(DesignLayout &layout, bool label) {
  // Exactly one of list and label is set; tracks and chip are not touched.
  layout.isLabel = label;
  layout.isList = !label;
  layout.isInterface = layout.isMould = false;
  layout.lastFont = NewTextFont(QStringLiteral("Arial"), 11);
}

void StartEmptyLayout(DesignLayout &layout) {
  layout.objects.clear();
  ForgetLinesAsRead(layout);
  layout.logos.EmptyLogoDir();
}

void StartNewPageTemplate(DesignLayout &layout) {
  SizeLayoutCard(layout, QStringLiteral("210"), QStringLiteral("297"));
  StartEmptyLayout(layout);
  SetNewCardKind(layout, false);
  // Must come after SetNewCardKind, which clears this flag.
  layout.isMould = true;
}
