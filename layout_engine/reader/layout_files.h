// Opening layout files into lists of layout lines.
//
// A file is a container when the bytes before its first 0xFE are decimal
// digits and TABs: a header of byte counts, each ended by a TAB (the last TAB
// may be missing), then 0xFE, the layout text (first count) and the embedded
// image files (further counts) back to back. Any other file is plain layout
// text. A layout text is decoded by its byte-order mark (UTF-8, UTF-16 LE or
// BE), else as Windows-1252, and split at CR LF, CR or LF.
//
// A damaged container header (an empty or oversized count, counts past the
// end of the file) loads nothing and throws FileError
// "Layoutfilen är skadad: <file name>".
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// How SplitLayoutContainer takes the header's text size. The designer's
// reader repairs a text size that older tools wrote wrongly: when the counts
// do not add up to the bytes after 0xFE, the text block is measured
// (MeasureLayoutText) and every count is then checked as usual; a text that
// measures 0 bytes makes the container damaged.
enum class ContainerTextSize { AsWritten, RepairByMeasuring };

// The blocks of a container: the layout text first, then the images. False
// for plain text. Throws FileError for a damaged header.
bool SplitLayoutContainer(const QByteArray &data, const QString &fileName, QList<QByteArray> *blocks,
                          ContainerTextSize textSize = ContainerTextSize::AsWritten);

// A container of the layout text and the images in order: the header of
// byte counts, each ended by a TAB, 0xFE, then the blocks back to back.
QByteArray BuildLayoutContainer(const QByteArray &text, const QList<QByteArray> &blocks);

// The length in bytes of the complete leading lines from position on that
// begin with "typ" (any case), CR and LF included. Measuring stops at the
// first other line and at the end; an unfinished last line is not counted.
qsizetype MeasureLayoutText(const QByteArray &data, qsizetype position);

// Decodes a layout text and splits it into lines (a final line break adds
// no empty line).
QStringList LayoutTextLines(const QByteArray &bytes);
// A decoded text split into lines the same way.
QStringList SplitLayoutText(const QString &text);

// Fills lines from the file by its kind (a legacy ".lay" through the legacy
// converter); a missing file shows "Failed to open <name>" and leaves lines as
// they were. False when nothing was read.
bool OpenLayoutFile(const QString &fileName, QStringList &lines);

// Loads a container or plain text into lines and the container's images
// into the logo cache. False when the file could not be read.
bool OpenVXBLayoutEx(const QString &fileName, QStringList &lines);

// Loads the layout text only; true when the file exists and could be read.
bool OpenVXBLayoutExNoLogos(const QString &fileName, QStringList &lines);

// The header line of the layout text (byte-order mark and container header
// dropped; a legacy layout's converted header); empty when the file is
// missing or cannot be read.
QString ReadLayoutFirstLine(const QString &fileName);

// The first line whose typ is exactly "lob"; empty when there is none.
QString FindListObjectLine(const QStringList &lines);

// The raw wid of the file's first list object; empty when unreadable or none.
QString GetListObjectWidth(const QString &fileName);

// With an empty name and loaded LayoutLines their first line, else the
// file's first line; empty when neither exists.
QString GetLayoutHeaderLine(const QString &fileName);

// Empties the three line lists and their keys, so the next job reads again.
void FreePrintObjects();
