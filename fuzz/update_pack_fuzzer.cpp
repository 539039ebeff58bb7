// Feeds arbitrary bytes to the update pack reader, unpacking into a folder
// of its own; stops when anything appears outside that folder.
#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "common/messages/ui_hook.h"
#include "online/update_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QTemporaryDir dir;
  static const bool silenced = [] {
    UiHook hook;
    hook.messageBox = [](const QString &, const QString &, unsigned, unsigned) { return 1; };
    SetUiHook(hook);
    return QDir().mkpath(dir.filePath(QStringLiteral("target")));
  }();
  (void)silenced;
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  QStringList result;
  ExtractPackData(bytes, QStringLiteral("fuzz.dpk"), dir.filePath(QStringLiteral("target")), QString(), result);
  if (QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) !=
      QStringList{QStringLiteral("target")})
    std::abort();
  QDir(dir.filePath(QStringLiteral("target"))).removeRecursively();
  QDir().mkpath(dir.filePath(QStringLiteral("target")));
  return 0;
}
