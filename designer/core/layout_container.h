// The designer's side of layout containers: packing a layout text with the
// pictures its fim lines name, saving the bytes in one safe write, and
// reading a container back into lines and a logo store. The header scheme
// itself is the engine's (layout_engine/reader/layout_files.h).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class LogoStore;

// True when the designer saves the file as a container: ".vxb", ".vxc",
// ".vxm", ".vxl", ".vxe" and ".vxi" in any case. Everything else is plain text.
bool IsContainerLayoutFile(const QString &fileName);

// The bytes of the picture a fim line names: from the store when it holds
// anything under the name, else for a "bgb_" name the background picture's
// file, else the name expanded against the program folder (found without
// regard to case). Nothing when it is found nowhere, cannot be read or is
// empty.
std::optional<QByteArray> FindLayoutPicture(const QString &name, const LogoStore &store,
                                            const QString &backgroundFile = QString());

struct LayoutContainerBytes {
  QByteArray bytes;
  // The fim names whose picture was not found: each was packed with the
  // count 0, so every later picture keeps its own line.
  QStringList missing;
};

// The container of the layout text (its bytes as saved, and the same text
// as lines) with the picture of every fim line after the header line.
LayoutContainerBytes BuildDesignerContainer(const QByteArray &textBytes, const QStringList &lines,
                                            const LogoStore &store, const QString &backgroundFile = QString());

// Replaces the file with the bytes in one write. False, with the reason in
// error, when that fails; the old file then stays whole.
bool SaveLayoutBytes(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

// BuildDesignerContainer of the text, then SaveLayoutBytes. The names not
// found go to missing. False when the write failed.
bool WriteLayoutContainer(const QString &fileName, const QByteArray &textBytes, const QStringList &lines,
                          const LogoStore &store, const QString &backgroundFile = QString(),
                          QStringList *missing = nullptr, QString *error = nullptr);

// The parts of a layout file as the designer reads them.
struct DesignerLayoutFile {
  bool container = false;
  QByteArray text;           // the text block, or the whole plain file
  QList<QByteArray> files;   // the embedded files in header order
};

// Splits the bytes of a layout file. A wrong text size is repaired by
// measuring the text; a damaged header throws FileError
// "Layoutfilen är skadad: <file name>".
DesignerLayoutFile SplitDesignerLayout(const QByteArray &data, const QString &fileName);

// Fills lines with the layout text of the bytes and the store with their
// embedded pictures, each under the dat of its fim line (fim lines without
// a dat are dropped first; an empty picture is not stored). Everything is
// checked before anything is stored: a damaged header, or more pictures
// than fim lines, throws FileError "Layoutfilen är skadad: <file name>"
// and leaves the store empty and lines unchanged.
void ReadLayoutContainerBytes(const QByteArray &data, const QString &fileName, LogoStore &store,
                              QStringList &lines);

// The same for a file; a file that cannot be read throws FileError.
void ReadLayoutContainer(const QString &fileName, LogoStore &store, QStringList &lines);
