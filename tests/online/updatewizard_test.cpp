// The update wizard's steps against the update server (the tests' HTTPS
// peer serving a fixture tree): the rows it offers, the downloads, the
// program replaced from a signed pack, and the installed files.
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <QTest>
#include <QTreeWidget>
#include <QPushButton>
#include <QToolButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>

#include "common/messages/message_boxes.h"
#include "online/ui/update_wizard_dialog.h"
#include "online/update_pack.h"
#include "online/update_wizard_steps.h"
#include "tests/online/update_fixture.h"
#include "tests/support/time_scale.h"

namespace {

// Drives the update steps from search to finish against a local peer and judges them by what is
// left behind: the rows, the files on disk, the texts of the message boxes and the delete requests
// the peer received. A test starts the server, fills it, builds a session around a small script
// standing as the program, and then calls SearchUpdates, DownloadUpdates and FinishUpdate in that
// order on one UpdateWizardState. Between the calls it may change which rows are checked, which
// decides what is fetched. The dialog tests go the same way by mouse clicks. Ini values and files
// in the program folder are shared between tests, so the fixture has to undo them.
const QDateTime kOld(QDate(2000, 1, 2), QTime(3, 4, 5), Qt::UTC);
// The installed script is written while the test runs, so its time lies between the two: a pack
// served with kFuture is newer than the program, one served with kOld is older.
const QDateTime kFuture(QDate(2099, 1, 2), QTime(3, 4, 5), Qt::UTC);
// The two versions differ in what they print, so running the installed script tells which one is
// in place: "1\n" before a swap and "2\n" after it.
const QByteArray kProgramOne = "#!/bin/sh\necho 1\n";
const QByteArray kProgramTwo = "#!/bin/sh\necho 2\n";

// A failed start or a timeout comes back as the text "did not run", which matches no expected
// output, so the comparison in the test fails with a readable reason.
QByteArray RunScript(const QString &program) {
  QProcess process;
  process.start(program, {});
  if (!process.waitForFinished(ScaledMs(60000))) return "did not run";
  return process.readAllStandardOutput();
}

// The program lives in the temporary install_, but help files, customer files and layouts go to
// the real GetProgramFolder(), which outlasts the test.
class updatewizard : public UpdateCase {
 protected:
  void SetUp() override {
    UpdateCase::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so the failure has to
    // be asked for here before going on.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(install_.isValid());
    SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("Kundnummer"), QStringLiteral("1234"));
    MenuStartFlag() = true;
  }
  void TearDown() override {
    // GemensammaFiler and Kommunkod are set by SharedMunicipalityFiles alone; left behind, they
    // would make later tests ask for the shared files too.
    for (const char *key : {"Kundnummer", "GemensammaFiler", "Kommunkod"})
      SetUpdateIniValue(QStringLiteral("Kund"), QString::fromLatin1(key), QString());
    SetUpdatePublicKey(QString());
    MenuStartFlag() = false;
    RemoveUpdateDownloads();
    // A local copy influences which rows start checked. A morvik.chm left here would be newer than
    // the served one, dated kOld, and the next test could find its row unchecked, as morvik.pdf
    // is.
    for (const char *name : {"morvik.chm", "morvik.pdf", "server_qz.enc", "1234-logo.jpg"})
      QFile::remove(GetProgramFolder() + QString::fromLatin1(name));
    QDir(GetProgramFolder() + QStringLiteral("client")).removeRecursively();
    QDir(GetProgramFolder() + QStringLiteral("layout")).removeRecursively();
    UpdateCase::TearDown();
  }

  // The program script in the installation folder "prog/morvik".
  QString installProgram(const QString &folder) {
    // The program gets a folder of its own because install_ also holds the signing key; a test can
    // then list "prog" and expect nothing but the program.
    const QString program = folder + QStringLiteral("/prog/morvik");
    QDir().mkpath(folder + QStringLiteral("/prog"));
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(WriteFileBytes(program, kProgramOne));
    // RunScript starts the file directly, which needs the owner's run bit.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
  }

  // The server's tree; the pack newer than the local program unless told.
  void fillServer(const QDateTime &packTime = kFuture, const QByteArray &programEntry = kProgramTwo) {
    serve(QStringLiteral("download/auto/auto_morvik.txt"), "Version=3.0.1.0\r\n");
    TestPackEntry entry;
    entry.name = QStringLiteral("morvik");
    entry.data = programEntry;
    entry.written = QStringLiteral("2099-01-01 00:00:00");
    const QString pack = serve(QStringLiteral("download/auto/auto_morvik.dpk"), WriteTestPack({entry}), packTime);
    // The key pair is new for each test and stays in key_, so that a test can sign further files
    // that match the public key set below.
    key_ = std::make_unique<TestSigningKey>(install_.path());
    ASSERT_TRUE(key_->ok);
    // The signature covers the bytes of the file as served, so signing comes after serve(). A test
    // that serves another pack has to sign again.
    ASSERT_TRUE(key_->sign(pack));
    SetUpdatePublicKey(key_->publicBase64);
    serve(QStringLiteral("updates/morvik.chm"), "help", kOld);
    serve(QStringLiteral("updates/morvik.pdf"), "manual", kOld);
    serve(QStringLiteral("updates/server_qz.enc"), "order server", kOld);
    // This local manual is written now and is newer than the served one, which is why the
    // morvik.pdf row is expected to start unchecked.
    ASSERT_TRUE(WriteFileBytes(GetProgramFolder() + QStringLiteral("morvik.pdf"), "local manual"));
    // Each body is "server " plus the file's own name, so a test can work out the expected bytes
    // from the name. Keys.ini is served here but is offered only when a test's customer list names
    // it.
    for (const char *name : {"1234-logo.jpg", "1234 kort.vxb", "1234.clt", "gemensam.vxm", "Keys.ini"})
      serve(QStringLiteral("kundfiler/") + QString::fromLatin1(name), QByteArray("server ") + name, kOld);
    serve(QStringLiteral("kundfiler/1234-mess.txt"), "Hej kontoret!", kOld);
    // The fields are name, size and time, parted by tabs. Of these six lines four become rows,
    // "../evil.clt" is refused for leading out of the folder, and the message is shown in a box.
    // The size need not agree with what is served: 1234.clt is listed with 30 but has 15 bytes,
    // and still installs.
    customerList(QStringLiteral("1234"), {"1234-logo.jpg\t20\t2014-04-23 08:00:00", "1234 kort.vxb\t20\t2014-04-23 08:00:00",
                                         "1234.clt\t30\t2014-04-23 08:00:00", "gemensam.vxm\t40\t2014-04-23 08:00:00",
                                         "../evil.clt\t5\t2014-04-23 08:00:00", "1234-mess.txt\t5\t2014-04-23 08:00:00"});
    peer_->route(QStringLiteral("/cgi-bin/kundfiler.asp"), 200, QStringLiteral("OK"));
  }
  // Sets the answer for one customer number. Tests call it again after fillServer() to put their
  // own list in place of the default one.
  void customerList(const QString &number, const QList<const char *> &lines) {
    QStringList text;
    for (const char *line : lines) text.append(QString::fromLatin1(line));
    peer_->routeAnswer(QStringLiteral("/cgi-bin/kundfiler.asp?kundnr=") + number,
                       QJsonObject{{QStringLiteral("body"), text.join(QStringLiteral("\r\n"))}});
  }
  // Collects the "fil" values of the requests with proc=delete, in the order the peer received
  // them. The query is decoded, so a name with a space, such as "1234 kort.vxb", compares as
  // written.
  QStringList deleteRequests() const {
    QStringList names;
    for (const HttpPeerRequest &request : peer_->requests())
      for (const auto &[key, value] : DecodeQueryPairs(request.target))
        if (key == QLatin1String("fil") && request.target.contains(QStringLiteral("proc=delete"))) names.append(value);
    return names;
  }
  UpdateSession session(const QString &program) {
    UpdateSession made;
    SetUpUpdateSession(made, program, QStringLiteral("Morvik"), QString(), QString());
    return made;
  }
  // The pointer goes into state.rows and holds only as long as the rows are not changed. A missing
  // caption is recorded as a failure before null is returned.
  const UpdateRow *row(const UpdateWizardState &state, const QString &caption) {
    for (const UpdateRow &item : state.rows)
      if (item.caption == caption) return &item;
    ADD_FAILURE() << "no row " << caption.toStdString();
    return nullptr;
  }

  // Declared before key_, which is made in this folder: members are destroyed in reverse order, so
  // the key goes first and the folder is removed last.
  QTemporaryDir install_;
  std::unique_ptr<TestSigningKey> key_;
};

}  // namespace

TEST_F(updatewizard, RowsFromTheServer) {
  ASSERT_TRUE(startServer());
  fillServer();
  UpdateSession made = session(installProgram(install_.path()));
  UpdateWizardState state(made);
  PackBoxes boxes;
  ASSERT_TRUE(SearchUpdates(state));
  QStringList listed;
  for (const UpdateRow &item : state.rows)
    listed.append(item.caption + u'|' + item.type + u'|' + (item.checked ? u'x' : u'-'));
  // The order is the program, the program's own files, then the customer's in the order of the
  // server's list. A caption drops the customer number and the separator after it, so
  // "1234-logo.jpg" shows as "logo.jpg"; "1234.clt" has no such separator and stays whole.
  EXPECT_EQ(listed, (QStringList{QStringLiteral("Programuppdatering|Ver 3.0.1.0|x"), QStringLiteral("morvik.chm|Hjälpfil|x"),
                                 QStringLiteral("morvik.pdf|Manual|-"),
                                 QStringLiteral("server_qz.enc|Inställningar för beställning|x"),
                                 QStringLiteral("logo.jpg|Bildfil|x"), QStringLiteral("kort.vxb|Layout|x"),
                                 QStringLiteral("1234.clt|Klientfil|x"), QStringLiteral("gemensam.vxm|Kortmall|x")}));
  // The full name has to survive beside the shortened caption, since the file is stored on the
  // server under it.
  EXPECT_EQ(row(state, QStringLiteral("logo.jpg"))->serverName, QStringLiteral("1234-logo.jpg"));
  EXPECT_TRUE(state.log.contains(QStringLiteral("Ogiltigt filnamn från servern: ../evil.clt")));
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(boxes.texts[0], QStringLiteral("Hej kontoret!"));
  EXPECT_EQ(boxes.captions[0], QStringLiteral("Kundmeddelande"));
  // The search alone removes the message from the server once it has been shown; nothing has been
  // downloaded yet, so no other file may be deleted.
  EXPECT_EQ(deleteRequests(), QStringList{QStringLiteral("1234-mess.txt")});
}

TEST_F(updatewizard, ProgramAsNewAsTheServers) {
  ASSERT_TRUE(startServer());
  // The pack is older than the script just installed, so the program row is still listed but
  // starts unchecked.
  fillServer(kOld);
  UpdateSession made = session(installProgram(install_.path()));
  UpdateWizardState state(made);
  PackBoxes boxes;
  ASSERT_TRUE(SearchUpdates(state));
  EXPECT_FALSE(row(state, QStringLiteral("Programuppdatering"))->checked);
  for (UpdateRow &item : state.rows) item.checked = item.caption == QLatin1String("morvik.chm");
  EXPECT_TRUE(DownloadUpdates(state, {}));
  // The result tells whether the program was replaced, not whether anything was installed: it is
  // false here although the help file arrives.
  EXPECT_FALSE(FinishUpdate(state));
  EXPECT_EQ(ReadFileBytes(GetProgramFolder() + QStringLiteral("morvik.chm")), QByteArray("help"));
  EXPECT_EQ(RunScript(made.ProgramFile), QByteArray("1\n"));
}

TEST_F(updatewizard, SharedMunicipalityFiles) {
  ASSERT_TRUE(startServer());
  fillServer();
  SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("Kundnummer"), QStringLiteral("12345678"));
  SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("GemensammaFiler"), QStringLiteral("1"));
  SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("Kommunkod"), QStringLiteral("0780"));
  customerList(QStringLiteral("12345678"), {"12345678-a.clt\t1\t2014-01-01"});
  customerList(QStringLiteral("0780"), {"0780 gemensam.vxm\t1\t2014-01-01", "0780-mess.txt\t1\t2014-01-01"});
  // The byte 0xE4 is "ä" in Windows-1252 and is not valid UTF-8 before an "n", so the expected
  // text below comes out only if the message is decoded as Windows-1252.
  serve(QStringLiteral("kundfiler/0780-mess.txt"), "Till alla i l\xe4net", kOld);  // Windows-1252
  UpdateSession made = session(installProgram(install_.path()));
  UpdateWizardState state(made);
  PackBoxes boxes;
  SearchUpdates(state);
  QStringList customers;
  for (const UpdateRow &item : state.rows)
    if (item.kind == UpdateRow::Kind::Customer) customers.append(item.caption);
  // The customer's own number is cut from the caption, but the municipality's code is kept:
  // "12345678-a.clt" becomes "a.clt", while "0780 gemensam.vxm" is unchanged.
  EXPECT_EQ(customers, (QStringList{QStringLiteral("a.clt"), QStringLiteral("0780 gemensam.vxm")}));
  EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Till alla i länet")});
  // Unlike the customer's own message in RowsFromTheServer, one found under the municipality's
  // code is left on the server.
  EXPECT_TRUE(deleteRequests().isEmpty());
}

TEST_F(updatewizard, DownloadInstallAndReplace) {
  ASSERT_TRUE(startServer());
  fillServer();
  // Leaves out the message and the bad name, so that no box is expected below, and adds Keys.ini,
  // which must be refused.
  customerList(QStringLiteral("1234"), {"1234-logo.jpg\t20\t2014-04-23 08:00:00", "1234 kort.vxb\t20\t2014-04-23 08:00:00",
                                       "1234.clt\t30\t2014-04-23 08:00:00", "gemensam.vxm\t40\t2014-04-23 08:00:00",
                                       "Keys.ini\t40\t2014-04-23 08:00:00"});
  // Read before the update, to show afterwards that the local Keys.ini is untouched.
  const QByteArray keys = ReadFileBytes(GetProgramFolder() + QStringLiteral("Keys.ini"));
  UpdateSession made = session(installProgram(install_.path()));
  UpdateWizardState state(made);
  PackBoxes boxes;
  ASSERT_TRUE(SearchUpdates(state));
  QList<int> progress;
  ASSERT_TRUE(DownloadUpdates(state, [&progress](const QString &, int percent) { progress.append(percent); }));
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
  EXPECT_TRUE(state.log.contains(QStringLiteral("Programuppdatering nedladdad OK")));
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.last(), 100);
  EXPECT_TRUE(FinishUpdate(state));
  EXPECT_EQ(RunScript(made.ProgramFile), QByteArray("2\n"));
  // The replaced program is kept beside the new one with ".old" added, and can still be run.
  EXPECT_EQ(RunScript(made.ProgramFile + QStringLiteral(".old")), QByteArray("1\n"));
  const QString folder = GetProgramFolder();
  // The ending picks the folder: .clt goes to "client", .vxb and .vxm to "layout", and the picture
  // to the program folder itself. On disk the files keep their full server names.
  for (const char *name : {"client/1234.clt", "layout/1234 kort.vxb", "layout/gemensam.vxm", "1234-logo.jpg"})
    EXPECT_EQ(ReadFileBytes(folder + QString::fromLatin1(name)),
              QByteArray("server ") + QFileInfo(QString::fromLatin1(name)).fileName().toLatin1())
        << name;
  EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("morvik.chm")), QByteArray("help"));
  EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("server_qz.enc")), QByteArray("order server"));
  EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("Keys.ini")), keys);
  EXPECT_TRUE(state.log.contains(QStringLiteral("Filen Keys.ini får inte ersättas av en uppdatering.")));
  EXPECT_TRUE(state.customerFilesInstalled);
  QStringList deleted = deleteRequests();
  deleted.sort();
  // Only files that bear the customer's number are deleted after installation; gemensam.vxm is
  // installed too but stays on the server. Sorting makes the order fixed: space comes before "-",
  // which comes before ".".
  EXPECT_EQ(deleted, (QStringList{QStringLiteral("1234 kort.vxb"), QStringLiteral("1234-logo.jpg"), QStringLiteral("1234.clt")}));
}

TEST_F(updatewizard, UncheckedPacksReplaceNothing) {
  ASSERT_TRUE(startServer());
  fillServer();
  const QString pack = served_.filePath(QStringLiteral("download/auto/auto_morvik.dpk"));
  // Kept in memory because the loop overwrites both files in the served tree.
  const QByteArray goodPack = ReadFileBytes(pack);
  const QByteArray goodSignature = ReadFileBytes(PackSignaturePath(pack));
  customerList(QStringLiteral("1234"), {"1234-logo.jpg\t20\t2014-04-23 08:00:00"});  // no message to the office
  TestSigningKey other(install_.path(), QStringLiteral("other"));
  ASSERT_TRUE(other.ok);
  QByteArray changed = goodPack;
  // Flips the lowest bit of the last byte but one. The size stays the same and the signature is
  // the one made for the good pack, so only the content differs from what was signed.
  changed[changed.size() - 2] = char(changed[changed.size() - 2] ^ 1);
  const struct {
    const char *what;
    QByteArray pack;
    bool signature, otherKey;
  } cases[] = {{"no .sig", goodPack, false, false}, {"another key", goodPack, true, true}, {"one byte changed", changed, true, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    serve(QStringLiteral("download/auto/auto_morvik.dpk"), c.pack, kFuture);
    // Removes the signature of fillServer() or of the previous case; without this the "no .sig"
    // case would still find one.
    QFile::remove(PackSignaturePath(pack));
    if (c.signature) {
      if (c.otherKey)
        ASSERT_TRUE(other.sign(pack));
      else
        ASSERT_TRUE(WriteFileBytes(PackSignaturePath(pack), goodSignature));
    }
    // A new folder for each case, so that the listing at the end shows what this case alone left
    // there.
    QTemporaryDir folder;
    UpdateSession made = session(installProgram(folder.path()));
    UpdateWizardState state(made);
    PackBoxes boxes;
    ASSERT_TRUE(SearchUpdates(state));
    for (UpdateRow &item : state.rows) item.checked = item.kind == UpdateRow::Kind::Program || item.caption == QLatin1String("morvik.chm");
    ASSERT_TRUE(DownloadUpdates(state, {}));
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Uppdateringen kunde inte kontrolleras och installeras inte: ")))
        << boxes.texts[0].toStdString();
    EXPECT_FALSE(FinishUpdate(state));
    EXPECT_EQ(RunScript(made.ProgramFile), QByteArray("1\n"));
    // A refused pack does not hold back the other checked files.
    EXPECT_EQ(ReadFileBytes(GetProgramFolder() + QStringLiteral("morvik.chm")), QByteArray("help"));
    // Hidden files are listed too: neither an ".old" copy nor a half-written new program may
    // remain after a refusal.
    EXPECT_EQ(QDir(folder.path() + QStringLiteral("/prog")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("morvik")});
  }
  // No key in Keys.ini.
  serve(QStringLiteral("download/auto/auto_morvik.dpk"), goodPack, kFuture);
  // Pack and signature belong together again, so the missing public key is the one reason left for
  // refusing.
  ASSERT_TRUE(WriteFileBytes(PackSignaturePath(pack), goodSignature));
  SetUpdatePublicKey(QString());
  UpdateSession made = session(installProgram(install_.path()));
  UpdateWizardState state(made);
  PackBoxes boxes;
  ASSERT_TRUE(SearchUpdates(state));
  ASSERT_TRUE(DownloadUpdates(state, {}));
  ASSERT_FALSE(boxes.texts.isEmpty());
  EXPECT_EQ(boxes.texts.last(), QStringLiteral("Uppdateringen kunde inte kontrolleras och installeras inte: "
                                               "nyckel för uppdateringar saknas i Keys.ini"));
  EXPECT_FALSE(FinishUpdate(state));
  EXPECT_EQ(RunScript(made.ProgramFile), QByteArray("1\n"));
}

// A customer file the program could load or run (a shared library, a
// plug-in's name, a program, a script) is installed only with a signature
// by the update key. A signed program that is run (a name without an
// extension, a script starting with "#!") gets the run bit; a library, only
// loaded, and data files are written without it.
TEST_F(updatewizard, RunnableCustomerFilesOnlyWhenSigned) {
  ASSERT_TRUE(startServer());
  fillServer();
  // One file on the server and what is expected of it; runBit matters only when installed is true.
  struct File {
    const char *name;
    QByteArray bytes;
    bool signedByKey;
    bool installed;
    bool runBit;
  };
  // The names cover endings in another case, versioned libraries and names without an ending; two
  // files with harmless names are given away by their first bytes. qt.conf is refused even when
  // signed. "\x7f" stands as a string of its own because the E of "ELF" would otherwise be read as
  // another hex digit.
  const File files[] = {
      {"vxPlugin_ePad.so", "a plug-in", false, false, false},
      {"1234-data.bin", "\x7f" "ELF\x02\x01\x01 a program by its bytes", false, false, false},
      {"VXPLUGIN_CANON.SO", "a library by another case", false, false, false},
      {"libhelper.so.1", "a versioned library", false, false, false},
      {"vxPlugin_CanonQZ_CL", "a plug-in program", false, false, false},
      {"morvik-scan", "a helper program", false, false, false},
      {"1234-start.txt", "#!/bin/sh\necho hej\n", false, false, false},
      {"qt.conf", "[Paths]\nPlugins=/tmp\n", true, false, false},
      {"vxPlugin_CanonEOS.so", "a signed plug-in", true, true, false},
      {"vxPlugin_CanonR_CL", "a signed plug-in program", true, true, true},
      {"1234-rapport.txt", "#!/bin/sh\necho rapport\n", true, true, true},
      {"1234-bild.jpg", "a picture", false, true, false},
  };
  QStringList lines;
  for (const File &file : files) {
    const QString name = QString::fromLatin1(file.name);
    const QString path = serve(QStringLiteral("kundfiler/") + name, file.bytes, kOld);
    // A customer file's signature is served beside it, under the full name with ".sig" added.
    if (file.signedByKey) ASSERT_TRUE(key_->sign(path, path + QStringLiteral(".sig")));
    lines << name + QStringLiteral("\t%1\t2014-04-23 08:00:00").arg(file.bytes.size());
  }
  peer_->routeAnswer(QStringLiteral("/cgi-bin/kundfiler.asp?kundnr=1234"),
                     QJsonObject{{QStringLiteral("body"), lines.join(QStringLiteral("\r\n"))}});
  UpdateSession made = session(installProgram(install_.path()));
  UpdateWizardState state(made);
  PackBoxes boxes;
  ASSERT_TRUE(SearchUpdates(state));
  for (UpdateRow &item : state.rows) item.checked = item.kind == UpdateRow::Kind::Customer;
  ASSERT_TRUE(DownloadUpdates(state, {}));
  // False because the program row is unchecked; the customer files are installed all the same.
  EXPECT_FALSE(FinishUpdate(state));
  const QString folder = GetProgramFolder();
  for (const File &file : files) {
    SCOPED_TRACE(file.name);
    const QString path = folder + QString::fromLatin1(file.name);
    EXPECT_EQ(QFileInfo::exists(path), file.installed);
    if (file.installed) {
      EXPECT_EQ(ReadFileBytes(path), file.bytes);
      const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
      EXPECT_EQ(bool(permissions & QFile::ExeOwner), file.runBit);
      // The check above looks at the owner's bit alone; a file that is not to be run must not have
      // the bit for group or others either.
      if (!file.runBit) EXPECT_FALSE(permissions & (QFile::ExeGroup | QFile::ExeOther));
    } else {
      // A refused file must be named to the user in a box, not just left out.
      EXPECT_TRUE(boxes.texts.join(u'\n').contains(QString::fromLatin1(file.name))) << boxes.texts.join(u'\n').toStdString();
    }
  }
  // The signed script runs as installed.
  EXPECT_EQ(RunScript(folder + QStringLiteral("1234-rapport.txt")), QByteArray("rapport\n"));
  // TearDown does not know these names, so they are removed here.
  for (const File &file : files) QFile::remove(folder + QString::fromLatin1(file.name));
}

TEST_F(updatewizard, DamagedProgramEntryKeepsTheProgram) {
  ASSERT_TRUE(startServer());
  fillServer();
  // A signed pack whose program entry's stream is cut short.
  TestPackEntry entry;
  entry.name = QStringLiteral("morvik");
  // A fixed seed gives the same bytes in each run. Random bytes hardly compress, so the entry
  // stays near 20000 bytes and losing the last 2000 cuts into its data.
  QRandomGenerator random(11);
  for (int i = 0; i < 20000; ++i) entry.data += char(random.bounded(256));
  entry.written = QStringLiteral("2099-01-01 00:00:00");
  QByteArray damaged = WriteTestPack({entry});
  damaged.chop(2000);
  const QString pack = serve(QStringLiteral("download/auto/auto_morvik.dpk"), damaged, kFuture);
  // Signed after the cut, so the signature matches and the damage first shows when the entry is
  // unpacked.
  ASSERT_TRUE(key_->sign(pack));
  UpdateSession made = session(installProgram(install_.path()));
  UpdateWizardState state(made);
  PackBoxes boxes;
  ASSERT_TRUE(SearchUpdates(state));
  ASSERT_TRUE(DownloadUpdates(state, {}));
  ASSERT_FALSE(boxes.texts.isEmpty());
  EXPECT_EQ(boxes.texts.last(), QStringLiteral("Programmet kunde inte bytas ut: Paketet är skadat: morvik"));
  EXPECT_FALSE(FinishUpdate(state));
  EXPECT_EQ(RunScript(made.ProgramFile), QByteArray("1\n"));
}

TEST_F(updatewizard, PackagedProgramIsNotOffered) {
  ASSERT_TRUE(startServer());
  fillServer();
  // The pack's name follows the program's file name, here "version", and its time is kFuture. A
  // newer pack is thus at hand, and the row is missing because of where the program lies.
  serve(QStringLiteral("download/auto/auto_version.dpk"), "pack", kFuture);
  UpdateSession made = session(QStringLiteral("/proc/version"));
  UpdateWizardState state(made);
  PackBoxes boxes;
  ASSERT_TRUE(SearchUpdates(state));
  for (const UpdateRow &item : state.rows) EXPECT_NE(item.kind, UpdateRow::Kind::Program);
  // The user is told once why the program is not offered, not once for each step.
  EXPECT_EQ(boxes.texts.count(PackagedProgramMessage()), 1);
}

TEST_F(updatewizard, SwapKeepsFolder) {
  const QString folder =
      QDir(QStringLiteral(MORVIK_BUILD_DIR "/test-output/online.updatewizard.SwapKeepsFolder")).absolutePath();
  // This folder lies in the build tree and is not removed after the test, so a program and an
  // ".old" copy from an earlier run have to go first.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(startServer());
  fillServer();
  UpdateSession made = session(installProgram(folder));
  UpdateWizardState state(made);
  PackBoxes boxes;
  ASSERT_TRUE(SearchUpdates(state));
  for (UpdateRow &item : state.rows) item.checked = item.kind == UpdateRow::Kind::Program;
  ASSERT_TRUE(DownloadUpdates(state, {}));
  EXPECT_TRUE(FinishUpdate(state));
  EXPECT_EQ(RunScript(folder + QStringLiteral("/prog/morvik")), QByteArray("2\n"));
  EXPECT_EQ(RunScript(folder + QStringLiteral("/prog/morvik.old")), QByteArray("1\n"));
}

TEST_F(updatewizard, WizardPages) {
  ASSERT_TRUE(startServer());
  fillServer();
  UpdateSession made = session(installProgram(install_.path()));
  made.Caption = QStringLiteral("Uppdatera Morvik");
  PackBoxes boxes;
  TdlgGetUpdate dialog(made);
  dialog.show();
  EXPECT_EQ(dialog.Page(), 0);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Uppdatera Morvik"));
  EXPECT_EQ(dialog.size(), QSize(552, 280));
  EXPECT_FALSE(dialog.btPrior->isEnabled());
  SaveTestShot(&dialog, QStringLiteral("-page0"));
  QTest::mouseClick(dialog.btNext, Qt::LeftButton);
  // Next on the first page runs the search and goes straight to the list of files.
  ASSERT_EQ(dialog.Page(), 3);
  EXPECT_FALSE(dialog.btProxy->isEnabled());
  ASSERT_EQ(dialog.lvFileList->topLevelItemCount(), 8);
  EXPECT_EQ(dialog.lvFileList->topLevelItem(0)->text(2), QStringLiteral("Ver 3.0.1.0"));
  // Row 2 is morvik.pdf, unchecked because of the newer local copy; the rows stand in the order
  // that RowsFromTheServer expects.
  EXPECT_EQ(dialog.lvFileList->topLevelItem(2)->checkState(0), Qt::Unchecked);
  SaveTestShot(&dialog, QStringLiteral("-page3"));
  // No row checked: Next is off.
  for (int i = 0; i < dialog.lvFileList->topLevelItemCount(); ++i)
    dialog.lvFileList->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(dialog.btNext->isEnabled());
  // Rows 0 and 1 are the program and morvik.chm, the two files looked at when the wizard is done.
  dialog.lvFileList->topLevelItem(0)->setCheckState(0, Qt::Checked);
  dialog.lvFileList->topLevelItem(1)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(dialog.btNext->isEnabled());
  QTest::mouseClick(dialog.btNext, Qt::LeftButton);
  ASSERT_EQ(dialog.Page(), 7);
  EXPECT_EQ(dialog.btNext->text(), QStringLiteral("Slutför"));
  EXPECT_TRUE(dialog.laRestart->isVisible());
  EXPECT_TRUE(dialog.Memo2->toPlainText().contains(QStringLiteral("Programuppdatering nedladdad OK")));
  EXPECT_EQ(dialog.pg->value(), 100);
  // An index in nb is not the number Page() gives: index 5 is the page numbered 7. The pages are
  // switched by hand for the pictures, and index 5 comes last so that the click on Next below is
  // made on the final page.
  dialog.nb->setCurrentIndex(4);
  SaveTestShot(&dialog, QStringLiteral("-page6"));
  dialog.nb->setCurrentIndex(5);
  SaveTestShot(&dialog, QStringLiteral("-page7"));
  QTest::mouseClick(dialog.btNext, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_EQ(RunScript(made.ProgramFile), QByteArray("2\n"));
  EXPECT_EQ(ReadFileBytes(GetProgramFolder() + QStringLiteral("morvik.chm")), QByteArray("help"));
}

// A server that cannot be reached, or none named, is not "no update": the
// wizard says what failed, under the error icon.
TEST_F(updatewizard, ServerGoneAndCancel) {
  ASSERT_TRUE(startServer());
  // Stopped after the start, so the ini still names a server but nothing answers there.
  peer_->stop();
  struct Row {
    const char *what;
    bool named;
    QString box, page;
  };
  const Row rows[] = {
      {"a server that refuses", true,
       QStringLiteral("Kunde inte ansluta till uppdateringsservern.\r\n\r\nServern 127.0.0.1 kunde inte nås."),
       QStringLiteral("Kunde inte ansluta till uppdateringsservern")},
      {"no server named", false, QStringLiteral("Ingen adress till uppdateringsservern är angiven."),
       QStringLiteral("Ingen adress till uppdateringsservern är angiven")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // The emptied address stays for the rest of the loop, so the row without a server has to come
    // last.
    if (!row.named) SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("OnlineServer"), QString());
    UpdateSession made = session(installProgram(install_.path()));
    PackBoxes boxes;
    TdlgGetUpdate dialog(made);
    dialog.show();
    QTest::mouseClick(dialog.btNext, Qt::LeftButton);
    EXPECT_EQ(dialog.Page(), 2);
    EXPECT_FALSE(dialog.btNext->isEnabled());
    EXPECT_FALSE(dialog.btPrior->isEnabled());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], row.box);
    EXPECT_EQ(boxes.flags[0] & kMbIconMask, unsigned(MB_ICONERROR));
    QStringList shown;
    // Looks at the labels of the current page only, since the stacked widget holds the other
    // pages' texts as well.
    for (const QLabel *label : dialog.nb->currentWidget()->findChildren<QLabel *>()) shown << label->text();
    EXPECT_TRUE(shown.contains(row.page)) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Kunde inte hitta någon uppdatering")));
    SaveTestShot(&dialog, QStringLiteral("-") + QString::fromLatin1(row.what).replace(u' ', u'-'));
    QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
  }
}
