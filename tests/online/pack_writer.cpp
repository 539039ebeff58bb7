/*
 * Builds update packs for the tests and supplies the helpers around them. A pack is a header line,
 * one directory line per entry, a 0xFF byte and then the zlib streams end to end, so offsets count
 * from the byte after 0xFF. Message boxes are recorded while a PackBoxes object lives, and a
 * folder can be turned into text to compare it before and after. Signing goes through the openssl
 * program, which makes a key pair whose public half is kept as Base64, the form that is written to
 * Keys.ini.
 */
#include "tests/online/pack_writer.h"

#include <zlib.h>

// A negative declaredSize means the real size of the data; zero or more is written as given, so a
// test can declare 5000 for 20000 bytes.
QString TestPackLine(const TestPackEntry &entry, qint64 offset) {
  const qint64 size = entry.declaredSize >= 0 ? entry.declaredSize : entry.data.size();
  return QStringList{entry.name,
                     QString::number(offset),
                     QStringLiteral("0"),
                     entry.subFolder,
                     QString::number(size),
                     QStringLiteral("2019-01-02 03:04:05"),
                     entry.written,
                     entry.written}
      .join(u'\t');
}

QByteArray WriteTestPack(const QList<TestPackEntry> &entries, const QString &header) {
  QByteArray directory, data;
  for (const TestPackEntry &entry : entries) {
    // The length goes in as the room available and comes back as the bytes used, hence the
    // truncation below.
    uLongf length = compressBound(static_cast<uLong>(entry.data.size()));
    QByteArray packed(static_cast<qsizetype>(length), '\0');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &length,
              reinterpret_cast<const Bytef *>(entry.data.constData()), static_cast<uLong>(entry.data.size()), 9);
    packed.truncate(static_cast<qsizetype>(length));
    // The size of the data so far is the offset of the stream about to be added: 0 for the first,
    // and the first stream's length for the second.
    const QString line = entry.line.isEmpty() ? TestPackLine(entry, data.size()) : entry.line;
    directory += line.toLatin1() + "\r\n";
    data += packed;
  }
  return header.toLatin1() + "\r\n" + directory + char(0xFF) + data;
}

// Without a separator indexOf gives -1, so the result is 0.
qsizetype TestPackDataStart(const QByteArray &pack) { return pack.indexOf(char(0xFF)) + 1; }

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>

#include "tests/support/test_support.h"

PackBoxes::PackBoxes() {
  UiHook hook;
  // The hook holds this object's address, so the object must stay in place until its destructor
  // restores the previous hook.
  hook.messageBox = [this](const QString &text, const QString &caption, unsigned boxFlags, unsigned) {
    texts.append(text);
    captions.append(caption);
    flags.append(boxFlags);
    return 1;
  };
  previous_ = SetUiHook(hook);
}

PackBoxes::~PackBoxes() { SetUiHook(previous_); }

QString TreeSnapshot(const QString &folder) {
  QStringList lines;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    // The time has milliseconds, so a rewrite with the same content still changes the line.
    QString line = path.mid(folder.size()) + u' ' + info.lastModified().toString(Qt::ISODateWithMs);
    // Links are tested first because isFile() follows them; a link is recorded by its target, not
    // by the content behind it.
    if (info.isSymLink())
      line += QStringLiteral(" -> ") + info.symLinkTarget();
    else if (info.isFile())
      line += u' ' + QString::fromLatin1(
                         QCryptographicHash::hash(ReadFileBytes(path), QCryptographicHash::Sha256).toHex());
    lines.append(line);
  }
  // The iterator promises no order, so two equal trees could otherwise differ.
  lines.sort();
  return lines.join(u'\n');
}

#include <QProcess>

#include "common/config/ini_file.h"
#include "tests/support/time_scale.h"

namespace {

bool RunOpenssl(const QStringList &arguments) {
  QProcess process;
  process.start(QStringLiteral("openssl"), arguments);
  // This is also false when openssl cannot be started.
  if (!process.waitForFinished(ScaledMs(30000))) return false;
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

TestSigningKey::TestSigningKey(const QString &folder, const QString &name) {
  privatePem = folder + u'/' + name + QStringLiteral("-key.pem");
  publicPem = folder + u'/' + name + QStringLiteral("-pub.pem");
  const QString der = folder + u'/' + name + QStringLiteral("-pub.der");
  // The steps stop at the first failure, since the later ones read the private key made by the
  // first.
  ok = RunOpenssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                   QStringLiteral("-out"), privatePem}) &&
       RunOpenssl({QStringLiteral("pkey"), QStringLiteral("-in"), privatePem, QStringLiteral("-pubout"),
                   QStringLiteral("-out"), publicPem}) &&
       RunOpenssl({QStringLiteral("pkey"), QStringLiteral("-in"), privatePem, QStringLiteral("-pubout"),
                   QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), der});
  publicBase64 = QString::fromLatin1(ReadFileBytes(der).toBase64());
  ok = ok && !publicBase64.isEmpty();
}

// Ed25519 signs the message itself and not a digest, hence -rawin. An empty signature path means
// the pack's path plus ".sig".
bool TestSigningKey::sign(const QString &pack, const QString &signature) const {
  return RunOpenssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                     QStringLiteral("-inkey"), privatePem, QStringLiteral("-in"), pack, QStringLiteral("-out"),
                     signature.isEmpty() ? pack + QStringLiteral(".sig") : signature});
}

void SetUpdatePublicKey(const QString &base64) {
  IniFile keys(TestProgramFolder() + QStringLiteral("/Keys.ini"));
  // A null string removes the key, while one that is empty but not null is stored as a value.
  if (base64.isNull())
    keys.DeleteKey(QStringLiteral("Keys"), QStringLiteral("Update.PublicKey"));
  else
    keys.WriteValue(QStringLiteral("Keys"), QStringLiteral("Update.PublicKey"), base64);
}
