// The block service against a loopback HTTPS service on the test card
// register: what one card sends, which replies count as accepted, the pending
// counts, the bulk run with its summary and error file, and when the check
// after an edit sends at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "common/text/program_folder.h"
#include "database/card_data/card_log.h"
#include "database/card_data/notes.h"
#include "online/online_transport.h"
#include "tests/online/online_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

using Pairs = QList<QPair<QString, QString>>;

// Decodes the query of the newest request the peer holds. Without any request it returns an empty
// list, because last() must not be called on an empty list; a comparison with expected pairs then
// fails normally.
Pairs LastPairs(const HttpPeer &peer) {
  const QList<HttpPeerRequest> requests = peer.requests();
  return requests.isEmpty() ? Pairs() : DecodeQueryPairs(requests.last().target);
}

// Keeps order and repeats, so a caller can count a key and notice one that was sent twice.
QStringList Keys(const Pairs &pairs) {
  QStringList keys;
  for (const auto &pair : pairs) keys << pair.first;
  return keys;
}

// Returns the first match. The marker for an absent key keeps a pair that was not sent apart from
// one sent with an empty value.
QString ValueOf(const Pairs &pairs, const QString &key) {
  for (const auto &pair : pairs)
    if (pair.first == key) return pair.second;
  return QStringLiteral("<none>");
}

// What a bulk run reports on the unmodified test register. Card 10 is the approved one, card 8 the
// blocked one and card 3 the expired one, so the total is 1 + 1 + 0 + 1 = 3.
const QString kSummary = QStringLiteral("Totalt: 3\r\nGodkända: 1\r\nSpärrade: 1\r\nMakulerade: 0\r\nUtgångna: 1");

}  // namespace

ONLINE_CASE(blockservice, SendsOneCard) {
  ASSERT_TRUE(startService());
  // The log is compared with this baseline: one accepted card must add exactly one row.
  const qint64 logBefore = logRows(10, kLogBlockService);
  EXPECT_TRUE(UpdateVudarUvavStatus(card(10), false));
  const Pairs expected = {{"PermitNo", "1234-00012-70M-F"}, {"ValidUntilDT", "2023-05-28 00:00:00"},
                          {"StatusID", "3"},                {"InfoID", "0"},
                          {"FullName", "Kalle Anka(kalle)"}, {"Aktiv", "true"},
                          {"DovaRer", kTestReference}};
  // Compares whole lists, so the order of the pairs counts too, and an extra pair such as Comment
  // would fail the test.
  EXPECT_EQ(LastPairs(*service_), expected);
  EXPECT_EQ(service_->requests().value(0).method, QStringLiteral("GET"));
  EXPECT_TRUE(service_->requests().value(0).target.startsWith(kServicePath + QLatin1Char('?')));
  EXPECT_EQ(mark(10).toInt(), 1);
  EXPECT_EQ(logRows(10, kLogBlockService), logBefore + 1);
  EXPECT_TRUE(LastBlockServiceError().isEmpty());
  EXPECT_TRUE(recorder_->boxes().empty());

  // A full name that is the login in another case sends the login alone.
  CurrentUser().fullName = QStringLiteral("KALLE");
  // The first call has already set the mark to 1, yet this direct call sends again. The mark only
  // matters to the bulk run and to SyncCardVudarUvavIfPending.
  EXPECT_TRUE(UpdateVudarUvavStatus(card(10), true));
  EXPECT_EQ(ValueOf(LastPairs(*service_), QStringLiteral("FullName")), QStringLiteral("kalle"));
}

// The first line of the block note selects InfoID and the text after the first CR LF travels as
// Comment. A note with only that first line yields InfoID 0 and no Comment pair, even if the line
// is a known reason, as the third row shows.
ONLINE_CASE(blockservice, BlockReasonTravelsAsValues) {
  ASSERT_TRUE(startService());
  struct Row {
    QString note;
    QString infoId;
    QString comment;  // "<none>": no Comment pair
  };
  const Row rows[] = {
      {QStringLiteral("Polisanmälan\r\nHittat & inlämnat\tx=1"), QStringLiteral("1"),
       QStringLiteral("Hittat & inlämnat\tx=1")},
      {QStringLiteral("Annan orsak\r\nRad #1 åäö?\r\n&DovaRer=x&Aktiv=false"), QStringLiteral("2"),
       QStringLiteral("Rad #1 åäö?\r\n&DovaRer=x&Aktiv=false")},
      {QStringLiteral("Polisanmälan"), QStringLiteral("0"), QStringLiteral("<none>")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.note.toStdString());
    ASSERT_TRUE(WriteNote(*db_, kBlockReasonNote, 8, row.note));
    EXPECT_TRUE(UpdateVudarUvavStatus(card(8), false));
    const Pairs pairs = LastPairs(*service_);
    EXPECT_EQ(ValueOf(pairs, QStringLiteral("StatusID")), QStringLiteral("1"));
    EXPECT_EQ(ValueOf(pairs, QStringLiteral("InfoID")), row.infoId);
    EXPECT_EQ(ValueOf(pairs, QStringLiteral("Comment")), row.comment);
    // The second note contains text that looks like further query pairs. Unless the comment is
    // percent-encoded, it would split at each ampersand and these keys would be counted twice.
    EXPECT_EQ(Keys(pairs).count(QStringLiteral("DovaRer")), 1);
    EXPECT_EQ(Keys(pairs).count(QStringLiteral("Aktiv")), 1);
    EXPECT_EQ(ValueOf(pairs, QStringLiteral("DovaRer")), kTestReference);
  }
}

// Acceptance depends on the StatusCode text being exactly 1, not on the HTTP status: each refused
// reply here arrives with HTTP 200. A leading blank or a leading zero is enough for a refusal.
ONLINE_CASE(blockservice, OnlyStatusCodeOneIsAccepted) {
  ASSERT_TRUE(startService());
  const QString refused = QStringLiteral("Misslyckades att synkronisera post mot VudarUvav.\r\n\r\nStatusCode: ");
  const QString replies[] = {QStringLiteral("<StatusCode> 1</StatusCode><StatusMsg>nej</StatusMsg>"),
                             QStringLiteral("<StatusCode>01</StatusCode>"),
                             QStringLiteral("<StatusMsg>inget</StatusMsg>"),
                             QStringLiteral("<html><body><h1>Service Unavailable</h1></body></html>")};
  for (const QString &reply : replies) {
    SCOPED_TRACE(reply.toStdString());
    service_->route(kServicePath, 200, reply);
    // Emptied on each turn, so that the box count below belongs to this reply alone.
    recorder_->clear();
    recorder_->answerBox(IDOK);
    EXPECT_FALSE(UpdateVudarUvavStatus(card(10), false));
    EXPECT_TRUE(LastBlockServiceError().startsWith(refused));
    EXPECT_TRUE(LastBlockServiceError().endsWith(QStringLiteral("\r\n\r\n") + reply));
    ASSERT_EQ(recorder_->boxes().size(), 1u);
    EXPECT_EQ(recorder_->boxes()[0].text, LastBlockServiceError());
    // After a refusal the mark is still 0 and no log row is written, so the card remains pending
    // for a later run.
    EXPECT_EQ(mark(10).toInt(), 0);
    EXPECT_EQ(logRows(10, kLogBlockService), 0);
  }
  // Still holds the error of the last reply in the table, the HTML page. It has neither element,
  // so both values are blank and the raw reply follows them.
  EXPECT_TRUE(LastBlockServiceError().contains(QStringLiteral("StatusCode: , StatusMsg: \r\n\r\n<html>")));

  // The element name is matched without regard to case, unlike the value, which must match
  // exactly.
  service_->route(kServicePath, 200, QStringLiteral("<statuscode>1</statuscode>"));
  EXPECT_TRUE(UpdateVudarUvavStatus(card(10), true));
  EXPECT_EQ(mark(10).toInt(), 1);
}

ONLINE_CASE(blockservice, MissingReferenceSendsNothing) {
  ASSERT_TRUE(startService());
  BlockService().DovaRer.clear();
  recorder_->answerBox(IDOK);
  EXPECT_FALSE(UpdateVudarUvavStatus(card(10), false));
  EXPECT_EQ(LastBlockServiceError(), QStringLiteral("DovaRer saknas"));
  EXPECT_FALSE(UpdateVudarUvavStatus(card(10), true));  // silent: no second box
  recorder_->answerBox(IDOK);
  SyncAllVudarUvavStatus();
  ASSERT_EQ(recorder_->boxes().size(), 2u);
  EXPECT_EQ(recorder_->boxes()[1].text, QStringLiteral("DovaRer saknas"));
  EXPECT_TRUE(service_->requests().isEmpty());
  // The bulk run stops before it touches any row: card 3, which it would otherwise mark -1 without
  // contacting the service, still has a null mark.
  EXPECT_EQ(mark(3).isNull(), true);
  EXPECT_EQ(mark(10).toInt(), 0);
}

ONLINE_CASE(blockservice, RowChangedElsewhereStaysPending) {
  ASSERT_TRUE(startService());
  // The record set must be read before the update below, so that it still holds the old mark when
  // the result is written back.
  RecordSet &list = card(10);
  // Another workstation changes the card after this one read it.
  db_->execute(QStringLiteral("update QzData set DizozOvorEzuz = 10 where ID_KORT = 10"));
  recorder_->answerBox(IDOK);
  EXPECT_FALSE(UpdateVudarUvavStatus(list, false));
  // The request does go out; it is the write of the mark afterwards that fails. The other
  // workstation's 10 therefore survives, and since 10 counts as pending the card can be sent
  // again.
  EXPECT_EQ(service_->requests().size(), 1);
  EXPECT_FALSE(LastBlockServiceError().isEmpty());
  EXPECT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(mark(10).toInt(), 10);
  EXPECT_EQ(logRows(10, kLogBlockService), 0);
  // The failed write must not leave the shared record set in an edit state, or the next user of it
  // would inherit the unfinished change.
  EXPECT_EQ(list.State(), DataSetState::Browse);
}

ONLINE_CASE(blockservice, CountsPending) {
  QString counts = QStringLiteral("unchanged");
  CountPendingVudarUvav(counts);
  // Same counts as kSummary in another format: name=value, with a tab after every entry including
  // the last. The previous content of the string is replaced.
  EXPECT_EQ(counts, QStringLiteral("Totalt=3\tGodkända=1\tSpärrade=1\tMakulerade=0\tUtgångna=1\t"));
}

ONLINE_CASE(blockservice, BulkRunSendsPendingAndExpiresOld) {
  ASSERT_TRUE(startService());
  const QString errorFile = GetProgramFolder() + QStringLiteral("LastVudarUvavErrorLog.txt");
  // Removed first, so that a file found after the run can only come from this run.
  QFile::remove(errorFile);
  recorder_->answerBox(IDOK);
  SyncAllVudarUvavStatus();
  EXPECT_EQ(mark(3).toInt(), -1);
  EXPECT_EQ(mark(8).toInt(), 1);
  EXPECT_EQ(mark(10).toInt(), 1);
  // Three cards are counted but only two are sent: the expired card 3 gets the mark -1 without a
  // request.
  ASSERT_EQ(service_->requests().size(), 2);
  for (const HttpPeerRequest &request : service_->requests())
    EXPECT_NE(ValueOf(DecodeQueryPairs(request.target), QStringLiteral("PermitNo")),
              QStringLiteral("1234-00002-52M-P"));
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes()[0].text, kSummary);
  EXPECT_FALSE(QFile::exists(errorFile));
}

ONLINE_CASE(blockservice, BulkRunListsFailures) {
  ASSERT_TRUE(startService(QStringLiteral("<StatusCode>0</StatusCode><StatusMsg>Okant tillstand</StatusMsg>")));
  const QString errorFile = GetProgramFolder() + QStringLiteral("LastVudarUvavErrorLog.txt");
  QFile::remove(errorFile);
  recorder_->answerBox(IDOK);
  SyncAllVudarUvavStatus();
  // Expiry needs no answer from the service, so card 3 is marked even though the other two are
  // refused. Those two end with 10 and 0, both of which still count as pending.
  EXPECT_EQ(mark(3).toInt(), -1);
  EXPECT_EQ(mark(8).toInt(), 10);
  EXPECT_EQ(mark(10).toInt(), 0);
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  const QString text = recorder_->boxes()[0].text;
  // The counts describe what was pending, not what succeeded, so they are the same as in the
  // successful run and the failures are added below them.
  const QString head = kSummary + QStringLiteral("\r\n\r\nMisslyckades att synkronisera: 2\r\n");
  ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
  const QString lines = text.mid(head.size());
  QStringList parts = lines.split(QStringLiteral("\r\n"));
  ASSERT_EQ(parts.size(), 3);  // two lines, each ended by CR LF
  EXPECT_TRUE(parts.takeLast().isEmpty());
  parts.sort();  // the engine's row order
  // Each CR LF of the error becomes one blank, so a blank line turns into two blanks. That keeps
  // every failure on a single line.
  const QString reason = QStringLiteral(
      " - Misslyckades att synkronisera post mot VudarUvav.  StatusCode: 0, StatusMsg: Okant tillstand  "
      "<StatusCode>0</StatusCode><StatusMsg>Okant tillstand</StatusMsg>");
  EXPECT_EQ(parts[0], QStringLiteral("1234-00005-60K") + reason);
  EXPECT_EQ(parts[1], QStringLiteral("1234-00012-70M-F") + reason);
  // The file holds just the failure lines, in Latin-1 and in the order of the box, so the unsorted
  // text is compared.
  EXPECT_EQ(ReadFileBytes(errorFile), lines.toLatin1());
  QFile::remove(errorFile);
}

// A card is sent when the service is active, its status is 1, 3 or 4 and its mark is null, 0 or
// 10. Marks 1 and -1 are settled, and status 2 is not sent even with mark 0.
ONLINE_CASE(blockservice, CheckAfterEditSendsOnlyPending) {
  ASSERT_TRUE(startService());
  struct Row {
    int status;
    QVariant mark;
    bool active;
    bool sent;
  };
  const QVariant null;
  const Row rows[] = {
      {1, 0, false, false}, {1, 1, true, false},  {1, -1, true, false}, {2, 0, true, false},
      {1, null, true, true}, {1, 0, true, true},  {1, 10, true, true},  {3, null, true, true},
      {3, 0, true, true},    {3, 10, true, true}, {4, null, true, true}, {4, 0, true, true},
      {4, 10, true, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(QStringLiteral("status %1, mark %2, active %3")
                     .arg(row.status)
                     .arg(row.mark.isNull() ? QStringLiteral("NULL") : row.mark.toString())
                     .arg(row.active)
                     .toStdString());
    db_->execute(QStringLiteral("update QzData set STATUS = ?, DizozOvorEzuz = ? where ID_KORT = 10"),
                 {row.status, row.mark});
    // The update bypasses the record set, so it is closed and the card read again; otherwise the
    // check would see the previous row's status and mark.
    cards().Close();
    card(10);
    BlockService().Active = row.active;
    const int before = service_->requests().size();
    EXPECT_EQ(SyncCardVudarUvavIfPending(nullptr), row.sent);
    EXPECT_EQ(service_->requests().size(), before + (row.sent ? 1 : 0));
    if (row.sent) EXPECT_EQ(mark(10).toInt(), 1);
  }
  EXPECT_TRUE(recorder_->boxes().empty());
}

// A bulk run through an authenticating proxy on a program folder kept under
// build/test-output/ for inspection, with "log.txt" present.
CARD_REGISTER_CASE_WITH(blockservice, BulkKeepsFolder, OnlineCase, CaseEngines::None) {
  const QString folder =
      QDir(QStringLiteral(MORVIK_BUILD_DIR "/test-output/online.blockservice.BulkKeepsFolder")).absolutePath();
  // QFile::copy does not overwrite, so leftovers of an earlier run would make the copying of
  // Keys.ini fail.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Db")));
  const QByteArray previousFolder = qgetenv("MORVIK_PROGRAM_FOLDER");
  qputenv("MORVIK_PROGRAM_FOLDER", QFile::encodeName(folder));
  // A destructor does this because a failed ASSERT leaves the test early. The database is closed
  // while the variable still names this folder, and only then is the old value put back.
  struct Restore {
    QByteArray folder;
    ~Restore() {
      CloseDatabase();
      qputenv("MORVIK_PROGRAM_FOLDER", folder);
    }
  } restore{previousFolder};
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Keys.ini"), folder + QStringLiteral("/Keys.ini")));
  const QString registerFile = folder + QStringLiteral("/Db/Morvik.sqlite");
  {
    // Lives in its own block so that this connection is gone before OpenDatabase opens the same
    // file.
    DbConnection kept;
    kept.open(BuildConnectionString(registerFile, {}, {}, {}), DbConnection::OpenMode::Create);
    LoadCardRegister(kept);
  }
  RegisterUnit().DatabaseDescription = registerFile;
  ASSERT_TRUE(OpenDatabase());
  const TestCertificates &certificates = GetTestCertificates();
  SetIniValue(QStringLiteral("Kund"), QStringLiteral("Kommunkod"), QStringLiteral("1234"));
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("CAFil"), certificates.caFile);
  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/log.txt"), QByteArray()));

  const QString proxyPassword = QStringLiteral("Tp-pass-42");
  ProxyPeer proxy(QStringLiteral("proxyuser"), proxyPassword);
  ASSERT_TRUE(proxy.ok()) << proxy.why().toStdString();
  ASSERT_TRUE(startService());
  BlockService().UseProxy = true;
  BlockService().ProxyAddress = QStringLiteral("proxyuser:") + proxyPassword + QStringLiteral("@127.0.0.1");
  BlockService().ProxyPort = QString::number(proxy.port());
  recorder_->answerBox(IDOK);
  SyncAllVudarUvavStatus();
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes()[0].text, kSummary);
  // Closed before the separate sqlite3 process reads the file, which shows what was really stored
  // rather than what the program holds in memory.
  CloseDatabase();

  QProcess sqlite;
  sqlite.start(QStringLiteral("sqlite3"),
               {registerFile, QStringLiteral("select ID_KORT, DizozOvorEzuz from QzData where ID_KORT in (3,8,10) "
                                             "order by ID_KORT")});
  ASSERT_TRUE(sqlite.waitForFinished(ScaledMs(30000)));
  EXPECT_EQ(sqlite.readAllStandardOutput(), QByteArray("3|-1\n8|1\n10|1\n"));

  const QByteArray log = ReadFileBytes(folder + QStringLiteral("/log.txt"));
  EXPECT_TRUE(log.contains("DovaRer=***")) << log.toStdString();
  EXPECT_TRUE(log.contains("ProxyPassword=***")) << log.toStdString();
  EXPECT_FALSE(log.contains(kTestReference.toUtf8()));
  EXPECT_FALSE(log.contains(proxyPassword.toUtf8()));
  // One params line for each card sent, 8 and 10. Card 3 is expired without a request and leaves
  // none.
  EXPECT_EQ(log.count("UpdateVudarUvavStatus - params: "), 2);
}
