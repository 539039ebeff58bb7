// The tests' writer of update packs: header, directory, 0xFF, one zlib
// stream (compress2) per entry. A line given in full replaces the entry's
// own, so tests can craft bad directories.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct TestPackEntry {
  QString name;
  QString subFolder;  // "" or ending "\"
  QByteArray data;
  QString written = QStringLiteral("2020-05-06 07:08:09");
  qint64 declaredSize = -1;  // -1: the data's size
  QString line;              // when set, the directory line as written
};

// The pack's bytes; header defaults to "DravonicPack\t1\tNoEnc".
QByteArray WriteTestPack(const QList<TestPackEntry> &entries,
                         const QString &header = QStringLiteral("DravonicPack\t1\tNoEnc"));
// The directory line the writer makes for entry at offset.
QString TestPackLine(const TestPackEntry &entry, qint64 offset);
// The byte offset of the data section (after 0xFF) in a pack.
qsizetype TestPackDataStart(const QByteArray &pack);

#include <QStringList>

#include "common/messages/ui_hook.h"

// Answers every message box OK and keeps "caption|text" of each while it
// lives (the pack reader's boxes carry no question).
class PackBoxes {
 public:
  PackBoxes();
  ~PackBoxes();
  PackBoxes(const PackBoxes &) = delete;
  PackBoxes &operator=(const PackBoxes &) = delete;
  QStringList texts;     // the box texts
  QStringList captions;  // their captions
  QList<unsigned> flags;

 private:
  UiHook previous_;
};

// Every file below folder with its bytes and last-write time, for "nothing
// changed" checks.
QString TreeSnapshot(const QString &folder);

// An Ed25519 key pair made by the openssl command in Folder, signing with
// "openssl pkeyutl -sign -rawin".
struct TestSigningKey {
  explicit TestSigningKey(const QString &folder, const QString &name = QStringLiteral("update"));
  bool ok = false;
  QString privatePem, publicPem;  // "<name>-key.pem", "<name>-pub.pem"
  QString publicBase64;           // the DER SubjectPublicKeyInfo as base64
  // Writes "<pack>.sig" (or Signature) for the pack file; false on failure.
  bool sign(const QString &pack, const QString &signature = QString()) const;
};

// Sets the test program folder's Keys.ini entry "Update.PublicKey"; a null
// text removes the entry.
void SetUpdatePublicKey(const QString &base64);
