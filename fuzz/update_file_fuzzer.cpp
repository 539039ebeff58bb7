// Feeds arbitrary names and contents to the online update's decision on a
// downloaded file (the name up to the first NUL byte, the file's bytes
// after it). Stops when anything the program could run were taken as plain
// data, when a protected name were installed, or when the verdict hung on
// the name's case.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "online/update_files.h"

namespace {

bool IsAscii(const QString &text) {
  for (const QChar c : text)
    if (c.unicode() > 0x7E) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes = FuzzBytes(data, size);
  const qsizetype split = bytes.indexOf('\0');
  const QString name = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
  const QByteArray content = split < 0 ? QByteArray() : bytes.mid(split + 1);
  const QStringList protectedNames = {QStringLiteral("morvik"), QStringLiteral("Keys.ini"), QStringLiteral("morvik.ini"),
                                      QStringLiteral("User.enc"), QStringLiteral("UserRights.enc"), QStringLiteral("Db")};
  const UpdateFileVerdict verdict = JudgeUpdateFile(name, content, protectedNames);
  const QString lower = name.toLower();
  if (verdict == UpdateFileVerdict::Data) {
    if (content.startsWith("\x7f" "ELF") || content.startsWith("#!")) FuzzFail("a program by its bytes taken as data");
    if (lower.endsWith(QLatin1String(".so")) || lower.startsWith(QLatin1String("vxplugin_")) ||
        lower.lastIndexOf(u'.') <= 0)
      FuzzFail("a library, plug-in or program by its name taken as data");
  }
  if ((protectedNames.contains(name, Qt::CaseInsensitive) || lower == QLatin1String("qt.conf")) &&
      verdict != UpdateFileVerdict::Refused)
    FuzzFail("a protected name not refused");
  if (IsAscii(name) && (JudgeUpdateFile(name.toUpper(), content, protectedNames) != verdict ||
                        JudgeUpdateFile(lower, content, protectedNames) != verdict))
    FuzzFail("the verdict depends on the name's case");
  return 0;
}
