#include "app/users/enciphered_lines.h"

#include "common/crypto/encrypted_files.h"
#include "common/crypto/key_file.h"
#include "common/files/file_utils.h"

QStringList LoadEncipheredLines(const QString &keyName, const QString &fileName) {
  const QString keyText = KeyText(keyName + QStringLiteral(".Key"));
  const QString ivText = KeyText(keyName + QStringLiteral(".IV"));
  QString text = LoadEncryptedTextFile(keyText, ivText, fileName);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (text.isEmpty()) return {};
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.split(QLatin1Char('\n'));
}

bool SaveEncipheredLines(const QString &keyName, const QString &fileName, const QStringList &lines) {
  QString text;
  for (const QString &line : lines) text += line + QStringLiteral("\r\n");
  const QString keyText = KeyText(keyName + QStringLiteral(".Key"));
  const QString ivText = KeyText(keyName + QStringLiteral(".IV"));
  // The list holds the users' password hashes: for its owner alone, or for
  // the office's group in a program folder it shares, whose members all log
  // in through the list.
  return SaveEncryptedTextFile(keyText, ivText, fileName, text) && KeepFileToProgramUsers(fileName);
}
