// Windows metafiles (placeable WMF and EMF) turned into SVG in memory: EMF
// through libemf2svg, placeable WMF through libwmf's SVG device. Nothing is
// written to disk. The natural size comes from the metafile's own header.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace platform {

enum class MetafileKind { None, Wmf, Emf };

// The kind by the header: an EMF header record (type 1 with the " EMF"
// signature) or the placeable WMF key. None for anything else.
MetafileKind SniffMetafile(const QByteArray &data);

struct MetafileSvg {
  MetafileKind kind = MetafileKind::None;
  QByteArray svg;
  // Size in pixels at 96 dpi, unrounded: the EMF frame, or the placeable
  // WMF bounding box over its units per inch.
  QSizeF naturalSize;
};

// Converts the metafile; false with a reason when its records do not hold
// together or the library cannot read it.
bool ConvertMetafileToSvg(const QByteArray &data, MetafileSvg *out, QString *error);

}  // namespace platform
