// Signed update packs: only a pack whose detached Ed25519 signature verifies
// against the key file's "Update.PublicKey" is unpacked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "online/update_pack.h"
#include "tests/online/pack_writer.h"
#include "tests/support/test_support.h"

namespace {

// Fixed opening of the refusal box. The extraction test appends the error it got back and compares
// the whole text, so box and returned error have to agree.
const QString kRefused = QStringLiteral("Uppdateringen kunde inte kontrolleras och installeras inte: ");

// Lays out one folder with a signed pack and a target that already holds morvik. The file in place
// ends in "echo 1" and the one in the pack in "echo 2", so the target's bytes tell whether an
// unpacking took place.
struct SignedPackFolder {
  explicit SignedPackFolder(const QString &folder)
      : folder(folder), key(folder), other(folder, QStringLiteral("other")) {
    target = folder + QStringLiteral("/target");
    pack = folder + QStringLiteral("/pack.dpk");
    TestPackEntry entry;
    entry.name = QStringLiteral("morvik");
    entry.data = "#!/bin/sh\necho 2\n";
    QDir().mkpath(target);
    WriteFileBytes(target + QStringLiteral("/morvik"), "#!/bin/sh\necho 1\n");
    bytes = WriteTestPack({entry});
    // The order matters: sign() reads the pack from disk, so the && chain writes it first. Callers
    // must test ok before using anything else here, since openssl may fail.
    ok = key.ok && other.ok && WriteFileBytes(pack, bytes) && key.sign(pack);
  }
  QString folder, target, pack;
  QByteArray bytes;
  TestSigningKey key, other;
  bool ok = false;
};

class packsignature : public ::testing::Test {
 protected:
  // The key entry sits in the program folder's Keys.ini, outside the temporary folder, so it would
  // outlive the test. A null text removes it.
  void TearDown() override { SetUpdatePublicKey(QString()); }
};

}  // namespace

// Checks the good pack first without unpacking, then the refused variants, and unpacks the good
// one last. That order is needed because unpacking replaces the "echo 1" file which the refused
// rows compare against.
TEST_F(packsignature, SignedPackIsExtractedAndEveryOtherRefused) {
  QTemporaryDir dir;
  SignedPackFolder f(dir.path());
  ASSERT_TRUE(f.ok) << "the openssl command could not make or use the test key";
  SetUpdatePublicKey(f.key.publicBase64);

  QString error;
  EXPECT_TRUE(VerifyPackSignature(f.pack, PackSignaturePath(f.pack), error)) << error.toStdString();

  const QString changed = dir.filePath(QStringLiteral("changed.dpk"));
  QByteArray flipped = f.bytes;
  // Flips the lowest bit of the third byte from the end, inside the single entry's zlib stream.
  // Length, header and directory stay as they were.
  flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 1);
  ASSERT_TRUE(WriteFileBytes(changed, flipped));
  // The genuine signature goes beside the changed pack, so this row fails on the pack's bytes and
  // not on a missing file.
  ASSERT_TRUE(QFile::copy(PackSignaturePath(f.pack), PackSignaturePath(changed)));
  const QString unsignedPack = dir.filePath(QStringLiteral("unsigned.dpk"));
  ASSERT_TRUE(WriteFileBytes(unsignedPack, f.bytes));
  const QString shortSig = dir.filePath(QStringLiteral("short.dpk"));
  ASSERT_TRUE(WriteFileBytes(shortSig, f.bytes));
  // An Ed25519 signature is 64 bytes, so this one is a single byte short.
  ASSERT_TRUE(WriteFileBytes(PackSignaturePath(shortSig), ReadFileBytes(PackSignaturePath(f.pack)).left(63)));
  const QString otherKey = dir.filePath(QStringLiteral("other.dpk"));
  ASSERT_TRUE(WriteFileBytes(otherKey, f.bytes));
  // A well-formed signature over the right bytes, made with a key that Keys.ini does not name.
  ASSERT_TRUE(f.other.sign(otherKey));

  // Each reason is compared as a prefix of the error. The row without a .sig file fixes only the
  // first word, while the empty and the removed key entry must give the same text.
  const struct {
    const char *what;
    QString pack;
    QString key;  // null: the entry removed
    const char *reason;
  } refused[] = {
      {"one changed byte", changed, f.key.publicBase64, "signaturen stämmer inte"},
      {"no .sig", unsignedPack, f.key.publicBase64, "signaturen "},
      {"63-byte .sig", shortSig, f.key.publicBase64, "signaturen stämmer inte"},
      {"another key's signature", otherKey, f.key.publicBase64, "signaturen stämmer inte"},
      {"empty key entry", f.pack, QStringLiteral(""), "nyckel för uppdateringar saknas i Keys.ini"},
      {"no key entry", f.pack, QString(), "nyckel för uppdateringar saknas i Keys.ini"},
      {"no key at all", f.pack, QStringLiteral("bm90IGEga2V5"), "signaturen stämmer inte"},
  };
  for (const auto &r : refused) {
    SCOPED_TRACE(r.what);
    SetUpdatePublicKey(r.key);
    // Made anew in each row, so the count of one box below covers this row alone.
    PackBoxes boxes;
    QStringList result;
    EXPECT_FALSE(VerifyPackSignature(r.pack, PackSignaturePath(r.pack), error));
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(r.reason))) << error.toStdString();
    // Overwrites error, which is why the row's reason is checked before this call. The box is then
    // compared with the error from the extraction itself.
    EXPECT_FALSE(ExtractVerifiedPack(r.pack, f.target, QString(), result, error));
    EXPECT_TRUE(result.isEmpty());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], kRefused + error);
    EXPECT_EQ(ReadFileBytes(f.target + QStringLiteral("/morvik")), QByteArray("#!/bin/sh\necho 1\n"));
    // Hidden files are listed too, so a temporary file left behind in the target would also fail
    // the row.
    EXPECT_EQ(QDir(f.target).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("morvik")});
  }

  // The last row left an unusable key in Keys.ini, so the right one has to be put back before the
  // pack can pass.
  SetUpdatePublicKey(f.key.publicBase64);
  PackBoxes boxes;
  QStringList result;
  EXPECT_TRUE(ExtractVerifiedPack(f.pack, f.target, QString(), result, error)) << error.toStdString();
  EXPECT_TRUE(boxes.texts.isEmpty());
  EXPECT_EQ(ReadFileBytes(f.target + QStringLiteral("/morvik")), QByteArray("#!/bin/sh\necho 2\n"));
}

// Leaves a pack, its signature, a changed pack and the public key in the build folder, and proves
// that the kept files give the expected verdicts.
TEST_F(packsignature, KeepsFiles) {
  const QString folder =
      QDir(QStringLiteral(MORVIK_BUILD_DIR "/test-output/online.packsignature.KeepsFiles")).absolutePath();
  // Files from an earlier run would break the exact listing further down.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  SignedPackFolder f(folder);
  ASSERT_TRUE(f.ok);
  QByteArray flipped = f.bytes;
  flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 1);
  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/changed.dpk"), flipped));
  // What stays is what the maker's own tool can check.
  for (const QString &name : {QStringLiteral("update-key.pem"), QStringLiteral("update-pub.der"),
                              QStringLiteral("other-key.pem"), QStringLiteral("other-pub.der"),
                              QStringLiteral("other-pub.pem")})
    QFile::remove(folder + u'/' + name);
  QDir(f.target).removeRecursively();
  // Sorted by name, so the expected list must stay in alphabetical order.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("changed.dpk"), QStringLiteral("pack.dpk"), QStringLiteral("pack.dpk.sig"),
                         QStringLiteral("update-pub.pem")}));
  // The key text is held in memory by f, so deleting the .der files above does not affect it.
  SetUpdatePublicKey(f.key.publicBase64);
  QString error;
  EXPECT_TRUE(VerifyPackSignature(folder + QStringLiteral("/pack.dpk"), folder + QStringLiteral("/pack.dpk.sig"), error));
  // Uses the same signature file as the line before, so only the flipped bit separates the two
  // verdicts.
  EXPECT_FALSE(VerifyPackSignature(folder + QStringLiteral("/changed.dpk"), folder + QStringLiteral("/pack.dpk.sig"), error));
}
