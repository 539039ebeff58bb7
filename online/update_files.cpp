/*
 * Sorts a downloaded file into refused, signature needed or plain data by its name and first
 * bytes, and builds the path of the signature file beside it.
 */
#include "online/update_files.h"

namespace {

// The literal is split because E is a hex digit: written in one piece, the escape would take it in
// as \x7fE.
bool RunnableBytes(const QByteArray &head) { return head.startsWith("\x7f" "ELF") || head.startsWith("#!"); }

// A shared library's name: "x.so" or a versioned "x.so.1.2".
bool LibraryName(const QString &lower) {
  if (lower.endsWith(QLatin1String(".so"))) return true;
  // For "x.so.1.2" the match is at 1 and the rest, "1.2", holds only digits and dots.
  const qsizetype at = lower.lastIndexOf(QLatin1String(".so."));
  if (at <= 0) return false;
  for (const QChar c : lower.mid(at + 4))
    if (!c.isDigit() && c != u'.') return false;
  return true;
}

bool RunnableName(const QString &name) {
  const QString lower = name.toLower();
  if (LibraryName(lower) || lower.startsWith(QLatin1String("vxplugin_"))) return true;
  const qsizetype dot = lower.lastIndexOf(u'.');
  if (dot <= 0) return true;  // no extension: a program's name
  static const QStringList kRunnable = {QStringLiteral("sh"),  QStringLiteral("py"),  QStringLiteral("pl"),
                                        QStringLiteral("exe"), QStringLiteral("dll")};
  return kRunnable.contains(lower.mid(dot + 1));
}

}  // namespace

UpdateFileVerdict JudgeUpdateFile(const QString &name, const QByteArray &head, const QStringList &protectedNames) {
  // Refusal is decided first, so a protected name stays refused whatever its bytes are.
  if (name.compare(QLatin1String("qt.conf"), Qt::CaseInsensitive) == 0 ||
      protectedNames.contains(name, Qt::CaseInsensitive))
    return UpdateFileVerdict::Refused;
  if (RunnableBytes(head.left(16)) || RunnableName(name)) return UpdateFileVerdict::NeedsSignature;
  return UpdateFileVerdict::Data;
}

QString UpdateFileSignaturePath(const QString &path) { return path + QStringLiteral(".sig"); }
