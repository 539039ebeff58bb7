// Windows metafiles (placeable WMF and EMF) turned into SVG in memory: EMF
// through libemf2svg, placeable WMF through libwmf's SVG device. Nothing is
// written to disk. The natural size comes from the metafile's own header.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <cstdio>

#include "platform/helper_process.h"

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

// The folder of Type 1 fonts libwmf reads; a WMF is not converted when it
// holds none, since libwmf then fails on every file. Tests may point it
// elsewhere; an empty folder name restores the default.
QString WmfFontFolder();
void SetWmfFontFolder(const QString &folder);

// Converts the metafile; false with a reason when its records do not hold
// together, a header or bitmap of it cannot be right (MetafilePrecheck) or
// the library cannot read it. The libraries run in the helper program
// (ConvertMetafileInHelper), once a call: the caller keeps what it needs
// again. lasting, when given, tells whether the outcome belongs to the data
// (the same data gives it again), rather than to this installation at this
// moment: libwmf's fonts missing, the helper not started.
bool ConvertMetafileToSvg(const QByteArray &data, MetafileSvg *out, QString *error, bool *lasting = nullptr);

// What the libraries are never given: an EMF header description outside
// the header record, or one whose strings the library would read past their
// record or the data (an offset set with a length of 0 included); a WMF whose largest record is larger than the data; a
// bitmap (DIB) in a WMF record whose header is shorter than 12 bytes, or
// whose size or compression cannot match the record's length. False with
// the reason.
bool MetafilePrecheck(const QByteArray &data, QString *error);

// The conversion itself, in this process and without limits: what the
// helper program runs on its input. Only the records' framing is checked
// here; MetafilePrecheck is the caller's.
bool ConvertMetafileHere(const QByteArray &data, MetafileSvg *out, QString *error);

// The helper program "morvik-metafile": MORVIK_METAFILE_HELPER when set,
// else beside the running program, else where the build puts it.
QString MetafileHelperPath();

// Limits of one helper run.
struct MetafileHelperLimits : HelperLimits {
  MetafileHelperLimits() {
    CpuSeconds = 5;
    AddressSpaceBytes = 512LL << 20;
    OutputBytes = 64LL << 20;
    WallMilliseconds = 15000;
  }
};

// Runs the helper on the data under the limits; a run that passes a limit
// is killed. False with the cause: the helper's own reason, "metafile
// conversion timed out", "... ran out of memory", "... crashed", or that
// the helper could not be started (naming it).
bool ConvertMetafileInHelper(const QByteArray &data, MetafileSvg *out, QString *error,
                             const MetafileHelperLimits &limits = MetafileHelperLimits());

// Helper runs since the start of the process.
int MetafileHelperRuns();

// The helper's side: reads the metafile from in, writes the result to out
// (the header line "kind width height" and the SVG) or the reason to err.
// Exit code: 0 converted, 1 not converted, 3 out of memory.
int RunMetafileHelper(FILE *in, FILE *out, FILE *err);

}  // namespace platform
