/*
 * Runs the HTTP helper against a local HttpTestServer and compares what the caller gets back with
 * what the server recorded. A request is a tagged record built by Params; GetBytes sends it
 * through HttpGetEx into a memory buffer, while uploads call HttpPostMultipartEx directly. Error
 * and status text are not part of a result but are kept by the helper between calls, so a test
 * must read them before its next request. Tests that change the "Internet" section of the
 * program's ini file delete their keys again, because the other tests run with the same file.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtNetwork/QTcpServer>

#include "common/config/ini_file.h"
#include "common/net/http_helper.h"
#include "common/net/network_limits.h"
#include "common/text/errors.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "tests/common/http_test_server.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Starts from an empty record and passes each result of SetTagValue into the next call, so the
// entries are set in the order given. Tag names are read as Latin-1; the values are QStrings and
// may hold other characters.
QString Params(std::initializer_list<std::pair<const char *, QString>> entries) {
  QString record;
  for (const auto &entry : entries) record = SetTagValue(QString::fromLatin1(entry.first), entry.second, record);
  return record;
}

// Success and body are kept apart because a failed request may have delivered some bytes before it
// was stopped; the size limit test below allows for that.
struct Get {
  bool ok = false;
  QByteArray body;
};

// Takes the body from the buffer whether or not the request succeeded, so a test can also check
// that a failure left nothing in the caller's stream. An empty progress function means a request
// without a callback.
Get GetBytes(const QString &params, const HttpProgress &progress = {}) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  Get result;
  result.ok = HttpGetEx(buffer, params, progress);
  result.body = buffer.data();
  return result;
}

// A port on 127.0.0.1 that nothing listens on.
quint16 ClosedPort() {
  // Port 0 lets the system pick a free port. The number is read before the server goes out of
  // scope and stops listening, so a later connection to it is refused.
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();
}

// Names a CA file in the program's ini file for its lifetime.
struct ScopedCaFile {
  // The destructor deletes the key instead of putting an earlier value back. Two of these must
  // therefore not overlap: when the inner one ends, the outer one has lost its CA file too.
  explicit ScopedCaFile(const QString &path) { IniFile(GetProgramIniFileName()).WriteValue(QStringLiteral("Internet"), QStringLiteral("CAFil"), path); }
  ~ScopedCaFile() { IniFile(GetProgramIniFileName()).DeleteKey(QStringLiteral("Internet"), QStringLiteral("CAFil")); }
};

// Gives the full path, or an empty string if the file could not be written. The file disappears
// with dir, so dir must outlive the requests that read it.
QString WriteTempFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  const QString path = dir.filePath(name);
  return WriteFileBytes(path, bytes) ? path : QString();
}

}  // namespace

// The file really exists and the port really answers, so a scheme that slipped through would have
// something to reach. "FILE" checks that upper case does not get round the scheme test.
TEST(http, OnlyHttpAndHttpsAreFetched) {
  HttpTestServer server;
  QTemporaryDir dir;
  const QString secret = WriteTempFile(dir, QStringLiteral("secret.txt"), "do not read me");
  const QString port = QString::number(server.port());
  for (const QString &url : {QStringLiteral("file://") + secret, QStringLiteral("FILE://") + secret,
                             QStringLiteral("ftp://127.0.0.1:") + port + QStringLiteral("/x"),
                             QStringLiteral("dict://127.0.0.1:") + port + QStringLiteral("/x"),
                             QStringLiteral("gopher://127.0.0.1:") + port + QStringLiteral("/x")}) {
    const Get got = GetBytes(Params({{"Url", url}}));
    EXPECT_FALSE(got.ok) << url.toStdString();
    EXPECT_TRUE(got.body.isEmpty()) << url.toStdString();
    EXPECT_FALSE(HttpLastErrorText().isEmpty()) << url.toStdString();
  }
  EXPECT_TRUE(server.requests().isEmpty());
}

// The percent sign is encoded like other special characters, so text that is already encoded is
// encoded twice: "%20" becomes "%2520". The characters that divide a URL, such as ":", "/", "?",
// "&" and "=", stay, and "ä" becomes its two UTF-8 bytes, %C3%A4.
TEST(http, UrlEncoding) {
  struct Case { QString in, out; };
  const Case cases[] = {
      {QStringLiteral("http://h/a b"), QStringLiteral("http://h/a%20b")},
      {QStringLiteral("http://h/a%20b"), QStringLiteral("http://h/a%2520b")},
      {QStringLiteral("http://h/p?x=1&y=ä"), QStringLiteral("http://h/p?x=1&y=%C3%A4")},
      {QStringLiteral("\"*<>#{}|\\^[]`+"), QStringLiteral("%22%2A%3C%3E%23%7B%7D%7C%5C%5E%5B%5D%60%2B")},
      {QStringLiteral("a\tb~c:/;@!$'(),"), QStringLiteral("a%09b~c:/;@!$'(),")},
  };
  for (const Case &c : cases) EXPECT_EQ(UrlEncodeText(c.in), c.out) << c.in.toStdString();

  HttpTestServer server;
  // HttpGetEx encodes "Url" itself, so callers must pass the plain address. Here the space arrives
  // as "%20" and the literal "%20" as "%2520".
  ASSERT_TRUE(GetBytes(Params({{"Url", server.url(QStringLiteral("/kort bild%20.jpg?id=5"))}})).ok);
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].target, QByteArray("/kort%20bild%2520.jpg?id=5"));
}

TEST(http, ByteLimitCutsTheBodyAndStillSucceeds) {
  HttpTestServer server;
  // Stopping at MaxBytes is what the caller asked for: of 5000 bytes exactly the first 1000 are
  // kept, and the stop must not show up as an error.
  const Get got = GetBytes(Params({{"Url", server.url(QStringLiteral("/bytes/5000"))}, {"MaxBytes", QStringLiteral("1000")}}));
  EXPECT_TRUE(got.ok) << HttpLastErrorText().toStdString();
  EXPECT_EQ(got.body.size(), 1000);
  EXPECT_TRUE(HttpLastErrorText().isEmpty());

  // A limit that is no integer is no limit.
  const Get whole = GetBytes(Params({{"Url", server.url(QStringLiteral("/bytes/5000"))}, {"MaxBytes", QStringLiteral("1k")}}));
  // Reading only the leading digit of "1k" would cut the body to one byte; all 5000 must come.
  EXPECT_TRUE(whole.ok);
  EXPECT_EQ(whole.body.size(), 5000);
}

TEST(http, FailuresGiveFalseWithLastError) {
  HttpTestServer server;
  const Get missing = GetBytes(Params({{"Url", server.url(QStringLiteral("/missing"))}}));
  EXPECT_FALSE(missing.ok);
  // The user's text names the host and the code in Swedish; the server's own status line is kept
  // apart in detail.
  EXPECT_EQ(HttpLastErrorText(), QStringLiteral("Servern 127.0.0.1 avvisade begäran (svarskod 404)."));
  EXPECT_EQ(HttpLastError().detail, QStringLiteral("HTTP/1.1 404 Not Found"));
  EXPECT_TRUE(missing.body.isEmpty());

  // A refused connection is no success, even with a byte limit.
  const QString refused = QStringLiteral("http://127.0.0.1:%1/x").arg(ClosedPort());
  // Reaching MaxBytes ends a transfer early and still counts as success, so this checks that other
  // early ends do not.
  EXPECT_FALSE(GetBytes(Params({{"Url", refused}, {"MaxBytes", QStringLiteral("1000")}})).ok);
  EXPECT_FALSE(HttpLastErrorText().isEmpty());

  // A server that stops sending: the read time-out ends the wait.
  EXPECT_FALSE(GetBytes(Params({{"Url", server.url(QStringLiteral("/stall"))}, {"ReadTimeout", QStringLiteral("1000")}})).ok);
  EXPECT_FALSE(HttpLastErrorText().isEmpty());

  // The next request clears the error.
  EXPECT_TRUE(GetBytes(Params({{"Url", server.url(QStringLiteral("/bytes/10"))}})).ok);
  EXPECT_TRUE(HttpLastErrorText().isEmpty());
}

// A reply larger than its kind allows fails, announced or not; the
// upload's answer is held to the same limit.
TEST(http, RepliesLargerThanTheirKindFail) {
  HttpTestServer server;
  const QString tooLarge = QStringLiteral("Svaret från servern 127.0.0.1 är större än tillåtet.");
  // 5000000 bytes is more than 4 MiB (4194304), so the default kind refuses it while "Picture"
  // takes it whole. Without an announced length the limit can only act on the bytes counted as
  // they arrive.
  for (const char *path : {"/bytes/5000000", "/nolength/5000000"}) {
    SCOPED_TRACE(path);
    const Get text = GetBytes(Params({{"Url", server.url(QString::fromLatin1(path))}}));
    EXPECT_FALSE(text.ok);
    EXPECT_EQ(HttpLastErrorText(), tooLarge);
    // The body need not be empty, as bytes may have been written before the limit was met, but it
    // must never pass the limit.
    EXPECT_LE(text.body.size(), 4 * 1024 * 1024);
    // A layout picture may be larger.
    const Get picture = GetBytes(Params({{"Url", server.url(QString::fromLatin1(path))}, {"ReplyKind", QStringLiteral("Picture")}}));
    EXPECT_TRUE(picture.ok) << HttpLastErrorText().toStdString();
    EXPECT_EQ(picture.body.size(), 5000000);
  }
  QTemporaryDir dir;
  const QString file = WriteTempFile(dir, QStringLiteral("order.prn"), "order");
  QString response;
  HttpPostMultipartEx(server.url(QStringLiteral("/bytes/5000000")), QStringLiteral("fname=order.prn\t"),
                      QStringLiteral("fname=") + file + QLatin1Char('\t'), QString(), QString(), {}, response);
  // A failed post puts the error text in response, where the server's answer would otherwise be.
  // Only the last error tells the two apart.
  EXPECT_EQ(response, tooLarge);
  EXPECT_EQ(HttpLastErrorText(), tooLarge);
}

// The ini's "Internet" time-outs (milliseconds) change the limits of every
// kind but the directory's. A read or whole time-out that is not whole
// seconds is rounded up: never down to 0, which would lift the limit, nor
// to the second below. No positive number keeps the table's own.
TEST(http, IniTimeOutsChangeEveryKindButTheDirectory) {
  const QString section = QStringLiteral("Internet");
  const char *const keys[] = {"ConnectTimeout", "ReadTimeout", "TotalTimeout"};
  struct Case {
    const char *connect, *read, *total;  // null: not in the ini
    long connectMs, stallSec, overallSec;  // -1: the table's own
  };
  // Connect stays in milliseconds while read and total become seconds. In the third case "1" stays
  // 1 ms, "1000" is exactly 1 s and "1001" becomes 2 s. Zero, negative and unreadable values such
  // as "1 s" all leave the table's limits.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, -1, -1, -1},
      {"2500", "500", "500", 2500, 1, 1},
      {"1", "1000", "1001", 1, 1, 2},
      {nullptr, "1500", "2999", -1, 2, 3},
      {nullptr, "59999", "3600000", -1, 60, 3600},
      {"0", "0", "-1500", -1, -1, -1},
      {"x", "", "1 s", -1, -1, -1},
  };
  // The ini file keeps its values from one case to the next, so a null must delete its key;
  // otherwise the previous case's time-out would still apply.
  IniFile ini(GetProgramIniFileName());
  for (const Case &c : cases) {
    const char *const values[] = {c.connect, c.read, c.total};
    for (int i = 0; i < 3; ++i) {
      if (values[i])
        ini.WriteValue(section, QString::fromLatin1(keys[i]), QString::fromLatin1(values[i]));
      else
        ini.DeleteKey(section, QString::fromLatin1(keys[i]));
    }
    for (const NetLimitRow &row : NetworkLimitTable()) {
      SCOPED_TRACE(row.name.toStdString() + " with " + (c.connect ? c.connect : "-") + " " +
                   (c.read ? c.read : "-") + " " + (c.total ? c.total : "-"));
      const NetLimits got = NetworkLimits(row.kind);
      const bool own = row.kind == NetKind::Directory;
      // The table's own value is expected for the directory and wherever the case says -1. With
      // "2500" in the ini, each other kind must give 2500 ms and the directory still its own
      // figure.
      EXPECT_EQ(got.connectMs, own || c.connectMs < 0 ? row.limits.connectMs : c.connectMs);
      EXPECT_EQ(got.stallSec, own || c.stallSec < 0 ? row.limits.stallSec : c.stallSec);
      EXPECT_EQ(got.overallSec, own || c.overallSec < 0 ? row.limits.overallSec : c.overallSec);
      // Time-outs must leave the limits on size and number of entries alone.
      EXPECT_EQ(got.maxReplyBytes, row.limits.maxReplyBytes);
      EXPECT_EQ(got.maxEntries, row.limits.maxEntries);
    }
  }
  // Later tests would otherwise run with the last case's keys. The checks above are EXPECTs, which
  // do not leave the test, so this is reached even when one fails.
  for (const char *key : keys) ini.DeleteKey(section, QString::fromLatin1(key));
}

TEST(http, ProgressReports) {
  HttpTestServer server;
  struct Call { int percent; QString record; };
  std::vector<Call> calls;
  const HttpProgress record = [&calls](int percent, const QString &text) { calls.push_back({percent, text}); };

  // No length known: the plain form is never called.
  const Get plainUnknown = GetBytes(Params({{"Url", server.url(QStringLiteral("/nolength/3000"))}}), record);
  EXPECT_TRUE(plainUnknown.ok);
  EXPECT_EQ(plainUnknown.body.size(), 3000);
  EXPECT_TRUE(calls.empty());

  // The extended form reports TotalBytes=-1 and the bytes so far, no Percent.
  const Get extUnknown = GetBytes(Params({{"Url", server.url(QStringLiteral("/nolength/3000"))}, {"ProgressEx", QStringLiteral("1")}}), record);
  EXPECT_TRUE(extUnknown.ok);
  // An ASSERT, because calls.back() below needs at least one call.
  ASSERT_FALSE(calls.empty());
  for (const Call &call : calls) {
    // The default of 0 differs from the expected -1, so a record without TotalBytes fails too.
    EXPECT_EQ(GetTagInt(QStringLiteral("TotalBytes"), call.record, 0), -1);
    EXPECT_FALSE(HasTag(QStringLiteral("Percent"), call.record));
    EXPECT_TRUE(HasTag(QStringLiteral("HttpComp"), call.record));
  }
  EXPECT_EQ(GetTagInt(QStringLiteral("ProgressBytes"), calls.back().record, 0), 3000);

  // A known length (from a HEAD request first) gives percentages up to 100.
  calls.clear();
  // Requests are counted from here, as the server already holds those of the two downloads above.
  const int before = server.requests().size();
  EXPECT_TRUE(GetBytes(Params({{"Url", server.url(QStringLiteral("/bytes/3000"))}}), record).ok);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().percent, 100);
  // The plain form gives its figure in the percent argument only; the record is for the extended
  // form.
  EXPECT_TRUE(calls.back().record.isEmpty());
  ASSERT_EQ(server.requests().size(), before + 2);
  EXPECT_EQ(server.requests()[before].method, QByteArray("HEAD"));
  EXPECT_EQ(server.requests()[before + 1].method, QByteArray("GET"));
  EXPECT_EQ(HttpLastStatusText(), QStringLiteral("Disconnected. (4)"));

  // "NoHeader": no HEAD request, so no total and no plain report.
  calls.clear();
  EXPECT_TRUE(GetBytes(Params({{"Url", server.url(QStringLiteral("/bytes/3000"))}, {"NoHeader", QStringLiteral("1")}}), record).ok);
  EXPECT_TRUE(calls.empty());
  // Two requests from the download before and a single GET from this one make three.
  EXPECT_EQ(server.requests().size(), before + 3);

  // Without a callback no status is kept.
  EXPECT_TRUE(GetBytes(Params({{"Url", server.url(QStringLiteral("/bytes/10"))}})).ok);
  EXPECT_TRUE(HttpLastStatusText().isEmpty());
}

TEST(http, ProxyGetsAbsoluteFormWithCredentials) {
  HttpTestServer proxy;
  const Get got = GetBytes(Params({{"Url", QStringLiteral("http://tjanst.example/status?id=7")},
                                   {"ProxyServer", QStringLiteral("127.0.0.1")},
                                   {"ProxyPort", QString::number(proxy.port())},
                                   {"ProxyUserID", QStringLiteral("anna")},
                                   {"ProxyPassword", QStringLiteral("hemligt")}}));
  EXPECT_TRUE(got.ok) << HttpLastErrorText().toStdString();
  EXPECT_EQ(got.body, QByteArray("proxied"));
  // One request is enough: the proxy credentials go along at once, unlike a server's credentials
  // over http, which wait for a challenge.
  ASSERT_EQ(proxy.requests().size(), 1);
  const RecordedRequest request = proxy.requests()[0];
  EXPECT_EQ(request.target, QByteArray("http://tjanst.example/status?id=7"));
  EXPECT_EQ(request.headers.value("proxy-authorization"), "Basic " + QByteArray("anna:hemligt").toBase64());
}

TEST(http, RequestHeadersAndCredentials) {
  HttpTestServer server;
  // Over http the credentials wait for the server's challenge.
  EXPECT_TRUE(GetBytes(Params({{"Url", server.url(QStringLiteral("/auth"))}, {"Username", QStringLiteral("kalle")},
                               {"Password", QStringLiteral("pw")}, {"Accept", QStringLiteral("image/jpeg")},
                               {"Content-Type", QStringLiteral("text/plain")}})).ok);
  const QList<RecordedRequest> requests = server.requests();
  // The first request goes without credentials and is challenged; the second repeats it with them
  // and must still carry the caller's own headers.
  ASSERT_EQ(requests.size(), 2);
  EXPECT_FALSE(requests[0].headers.contains("authorization"));
  EXPECT_EQ(requests[1].headers.value("authorization"), "Basic " + QByteArray("kalle:pw").toBase64());
  EXPECT_EQ(requests[1].headers.value("accept"), QByteArray("image/jpeg"));
  EXPECT_EQ(requests[1].headers.value("content-type"), QByteArray("text/plain"));
}

TEST(http, GetToStringDecodesWindows1252AndTestBoxShowsFigures) {
  HttpTestServer server;
  UiRecorder ui;
  // The answer is set before the request because the box opens while HttpGetToString is running.
  ui.answerBox(1);
  QString text;
  EXPECT_TRUE(HttpGetToString(text, Params({{"Url", server.url(QStringLiteral("/reply"))}, {"Test", QStringLiteral("1")},
                                            {"Filename", QStringLiteral("logo.jpg")}}), {}));
  // The reply is 15 characters and, in Windows-1252, also 15 bytes, the figure the box shows. In
  // UTF-8 the "ö" would take two bytes and make it 16.
  EXPECT_EQ(text, QStringLiteral("tack för ordern"));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Url: %1\r\n\r\nFil: logo.jpg\r\n\r\nRapporterad storlek: -1 bytes\r\n\r\nHämtad storlek: 15 bytes")
                                    .arg(server.url(QStringLiteral("/reply"))));
}

TEST(http, PostMultipartForm) {
  HttpTestServer server;
  QTemporaryDir dir;
  const QString order = WriteTempFile(dir, QStringLiteral("order.enc"), QByteArray(4000, 'x'));
  const QString photo = WriteTempFile(dir, QStringLiteral("foto.png"), "PNGDATA");
  std::vector<int> percents;
  QString response;
  // Fields, files and content types are each tab-ended lists of name=value. "fname" is both a
  // field and a file, which gives two parts of the same name. A content type is matched to its
  // file by name: "bild" gets image/png, while "fname" has no entry and falls back to image/pjpeg.
  HttpPostMultipartEx(server.url(QStringLiteral("/reply")), QStringLiteral("fname=order.enc\tkund=12\t"),
                      QStringLiteral("fname=") + order + QStringLiteral("\tbild=") + photo + QLatin1Char('\t'),
                      QStringLiteral("bild=image/png\t"), QString(),
                      [&percents](int percent, const QString &) { percents.push_back(percent); }, response);
  EXPECT_EQ(response, QStringLiteral("tack för ordern"));
  EXPECT_TRUE(HttpLastErrorText().isEmpty());
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);

  ASSERT_EQ(server.requests().size(), 1);
  const RecordedRequest request = server.requests()[0];
  EXPECT_EQ(request.method, QByteArray("POST"));
  EXPECT_TRUE(request.headers.value("content-type").startsWith("multipart/form-data; boundary="));
  const QByteArray body = request.body;
  // indexOf gives -1 for text that is absent, so a position of 0 or more means the part is in the
  // body.
  const auto at = [&body](const QByteArray &text) { return body.indexOf(text); };
  EXPECT_GE(at("name=\"fname\"\r\n\r\norder.enc\r\n"), 0);
  EXPECT_GE(at("name=\"kund\"\r\n\r\n12\r\n"), 0);
  // Only the file's name is sent, not its folder, and the 4000 bytes must follow the part's
  // headers unchanged.
  EXPECT_GE(at("name=\"fname\"; filename=\"order.enc\"\r\nContent-Type: image/pjpeg\r\n\r\n" + QByteArray(4000, 'x')), 0)
      << body.left(600).toStdString();
  EXPECT_GE(at("name=\"bild\"; filename=\"foto.png\"\r\nContent-Type: image/png\r\n\r\nPNGDATA\r\n"), 0);
  EXPECT_LT(at("name=\"kund\""), at("filename=\"order.enc\""));  // fields first, in order

  // A refused post says so, in Swedish; the status line goes to the log.
  HttpPostMultipartEx(server.url(QStringLiteral("/missing")), QStringLiteral("a=1\t"), QString(), QString(), QString(), {}, response);
  // response still held the first post's answer, so this also shows that a failure replaces it.
  EXPECT_EQ(response, QStringLiteral("Servern 127.0.0.1 avvisade begäran (svarskod 404)."));
  EXPECT_EQ(HttpLastErrorText(), response);
  EXPECT_EQ(HttpLastError().detail, QStringLiteral("HTTP/1.1 404 Not Found"));
}

TEST(http, PostWithUnreadableFileSendsNothing) {
  HttpTestServer server;
  const QString missing = QStringLiteral("/nonexistent/order.enc");
  QString response = QStringLiteral("old");
  // A local file that cannot be read is thrown as a FileError, not returned in response as a
  // refusal by the server is. FAIL catches a call that returns normally.
  try {
    HttpPostMultipartEx(server.url(QStringLiteral("/reply")), QStringLiteral("fname=order.enc\t"),
                        QStringLiteral("fname=") + missing + QLatin1Char('\t'), QString(), QString(), {}, response);
    FAIL() << "no FileError";
  } catch (const FileError &error) {
    EXPECT_EQ(error.message(), QStringLiteral("Filen \"/nonexistent/order.enc\" kan inte läsas."));
  }
  // The file must be found unreadable before anything is sent, so that the server never gets an
  // order without its file.
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST(http, HttpsVerifiesThePeer) {
  const TestCertificates &certificates = GetTestCertificates();
  ASSERT_TRUE(certificates.ok) << "the openssl command could not make the test certificates";
  HttpTestServer server(certificates.serverCert, certificates.serverKey);
  const QString url = server.url(QStringLiteral("/bytes/100"));

  // A certificate from a CA nobody named is refused.
  EXPECT_FALSE(GetBytes(Params({{"Url", url}})).ok);
  // This must run before the CA is named below, since the same server is accepted from then on.
  EXPECT_FALSE(HttpLastErrorText().isEmpty());

  {
    // The CA counts only inside this block.
    ScopedCaFile ca(certificates.caFile);
    // Any "sslv", even SSL 3.0, negotiates TLS 1.2 or later.
    for (const QString &sslv : {QStringLiteral("SSLv3"), QStringLiteral("TLSv1"), QStringLiteral("2"), QString()}) {
      const int before = server.requests().size();
      const Get got = GetBytes(Params({{"Url", url}, {"sslv", sslv}, {"Username", QStringLiteral("u")},
                                       {"Password", QStringLiteral("p")}}));
      EXPECT_TRUE(got.ok) << sslv.toStdString() << ": " << HttpLastErrorText().toStdString();
      EXPECT_EQ(got.body.size(), 100);
      // Exactly one request for each pass shows that the credentials were not held back for a
      // challenge, as they are over http.
      ASSERT_EQ(server.requests().size(), before + 1);
      const RecordedRequest request = server.requests().back();
      EXPECT_TRUE(request.protocol == QSsl::TlsV1_2 || request.protocol == QSsl::TlsV1_3) << request.protocol;
      // Over https the credentials go with the first request.
      EXPECT_EQ(request.headers.value("authorization"), "Basic " + QByteArray("u:p").toBase64());
    }

    QString response;
    HttpPostMultipartEx(server.url(QStringLiteral("/reply")), QStringLiteral("fname=a\t"), QString(), QString(), QString(), {}, response);
    EXPECT_EQ(response, QStringLiteral("tack för ordern"));

    // A trusted CA does not excuse a certificate for another name.
    HttpTestServer otherName(certificates.otherCert, certificates.otherKey);
    // The CA is still named here. Outside the block the refusal could come from an unknown CA and
    // would prove nothing about the name.
    EXPECT_FALSE(GetBytes(Params({{"Url", otherName.url(QStringLiteral("/bytes/100"))}})).ok);
    EXPECT_FALSE(HttpLastErrorText().isEmpty());
  }
}
