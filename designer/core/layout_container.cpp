#include "designer/core/layout_container.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/files/save_file.h"
#include "common/text/errors.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "designer/core/logo_store.h"
#include "layout_engine/reader/layout_files.h"

namespace {

[[noreturn]] void ThrowDamaged(const QString &fileName) {
  throw FileError(QStringLiteral("Layoutfilen är skadad: ") + fileName);
}

bool IsFimLine(const QString &line) {
  return FindTagValueExact(QStringLiteral("typ"), line).toLower() == QLatin1String("fim");
}

// The file's bytes when it is a readable, non-empty file.
std::optional<QByteArray> ReadPictureFile(const QString &path) {
  if (path.isEmpty()) return std::nullopt;
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  // readAll can return part of a file when reading fails, so the error state is tested as well as
  // the size.
  if (file.error() != QFileDevice::NoError || bytes.isEmpty()) return std::nullopt;
  return bytes;
}

}  // namespace

bool IsContainerLayoutFile(const QString &fileName) {
  static const QStringList kExtensions = {QStringLiteral("vxb"), QStringLiteral("vxc"), QStringLiteral("vxm"),
                                          QStringLiteral("vxl"), QStringLiteral("vxe"), QStringLiteral("vxi")};
  return kExtensions.contains(ExtractFileExtNoDot(fileName).toLower());
}

std::optional<QByteArray> FindLayoutPicture(const QString &name, const LogoStore &store,
                                            const QString &backgroundFile) {
  if (!store.isEmpty()) {
    const std::optional<QByteArray> stored = store.LoadLogoStream(name);
    // A stored picture without bytes counts as not found, and the search goes on to the files.
    if (stored && !stored->isEmpty()) return stored;
  }
  // An unreadable background file does not end the search; the name itself is still tried below.
  // The prefix test is case-sensitive.
  if (name.startsWith(QLatin1String("bgb_")) && !backgroundFile.isEmpty())
    if (auto bytes = ReadPictureFile(ResolvePathNoCase(backgroundFile))) return bytes;
  if (name.isEmpty()) return std::nullopt;
  return ReadPictureFile(ResolvePathNoCase(ExpandRelativePath(name)));
}

LayoutContainerBytes BuildDesignerContainer(const QByteArray &textBytes, const QStringList &lines,
                                            const LogoStore &store, const QString &backgroundFile) {
  LayoutContainerBytes out;
  QList<QByteArray> blocks;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (!IsFimLine(lines.at(i))) continue;
    const QString name = FindTagValueExact(QStringLiteral("dat"), lines.at(i));
    const std::optional<QByteArray> bytes = FindLayoutPicture(name, store, backgroundFile);
    if (!bytes) out.missing.append(name);
    // A picture that was not found still adds an empty block. With three fim lines and the second
    // picture missing, the blocks are first, empty, third; without the placeholder the third
    // picture would land on the second line.
    blocks.append(bytes.value_or(QByteArray()));
  }
  out.bytes = BuildLayoutContainer(textBytes, blocks);
  return out;
}

// QSaveFile writes to a temporary file that replaces the target on commit, so a failure before
// that leaves the old file in place.
bool SaveLayoutBytes(const QString &fileName, const QByteArray &bytes, QString *error) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  if (file.write(bytes) != bytes.size()) {
    // The reason is read before cancelWriting, which sets an error text of its own.
    if (error) *error = file.errorString();
    file.cancelWriting();
    file.commit();  // removes the temporary file
    return false;
  }
  if (!CommitSaveFile(file)) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

bool WriteLayoutContainer(const QString &fileName, const QByteArray &textBytes, const QStringList &lines,
                          const LogoStore &store, const QString &backgroundFile, QStringList *missing,
                          QString *error) {
  const LayoutContainerBytes built = BuildDesignerContainer(textBytes, lines, store, backgroundFile);
  // Set before the save, so the caller gets the names even if the write fails. Missing pictures do
  // not stop the save.
  if (missing) *missing = built.missing;
  return SaveLayoutBytes(fileName, built.bytes, error);
}

DesignerLayoutFile SplitDesignerLayout(const QByteArray &data, const QString &fileName) {
  DesignerLayoutFile out;
  QList<QByteArray> blocks;
  out.container = SplitLayoutContainer(data, fileName, &blocks, ContainerTextSize::RepairByMeasuring);
  if (!out.container) {
    out.text = data;
    return out;
  }
  // The first block is the layout text; taking it out leaves just the embedded files, so index 0
  // of files is the first picture.
  out.text = blocks.takeFirst();
  out.files = blocks;
  return out;
}

void ReadLayoutContainerBytes(const QByteArray &data, const QString &fileName, LogoStore &store,
                              QStringList &lines) {
  // Comes before the split, which may throw, and runs for plain text files too, so pictures of the
  // previous layout do not stay behind.
  store.PrepareLogoDir(true);
  const DesignerLayoutFile parts = SplitDesignerLayout(data, fileName);
  QStringList text = LayoutTextLines(parts.text);
  if (!parts.container) {
    lines = text;
    return;
  }
  // Runs backwards so that removing a line does not shift those still to be visited. It must
  // finish before the names are gathered, since a nameless line would push later pictures onto the
  // wrong name.
  for (qsizetype i = text.size() - 1; i >= 1; --i)
    if (IsFimLine(text.at(i)) && FindTagValueExact(QStringLiteral("dat"), text.at(i)).isEmpty()) text.removeAt(i);
  QStringList names;
  for (qsizetype i = 1; i < text.size(); ++i)
    if (IsFimLine(text.at(i))) names.append(FindTagValueExact(QStringLiteral("dat"), text.at(i)));
  // Keeps names.at(k) below in range and must precede the first store. Three pictures for two
  // names throw; two pictures for three names pass, and the last name gets none.
  if (parts.files.size() > names.size()) ThrowDamaged(fileName);
  for (qsizetype k = 0; k < parts.files.size(); ++k)
    if (!parts.files.at(k).isEmpty()) store.StoreLogoFile(names.at(k), parts.files.at(k));
  // Assigned last, so an exception above leaves the caller's lines as they were.
  lines = text;
}

// The whole file is read before the store is touched, so a failed open or read leaves the store's
// present pictures alone.
void ReadLayoutContainer(const QString &fileName, LogoStore &store, QStringList &lines) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw FileError(fileName + QStringLiteral(": ") + file.errorString());
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) throw FileError(fileName + QStringLiteral(": ") + file.errorString());
  ReadLayoutContainerBytes(data, fileName, store, lines);
}
