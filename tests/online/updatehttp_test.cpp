// The online update's HTTP client against the HTTPS peer and tinyproxy.
#include <QJsonObject>

#include "common/text/date_time_value.h"
#include "online/update_http.h"
#include "tests/online/update_fixture.h"

namespace {

class updatehttp : public UpdateCase {};

// Repeats the letters A to W: byte 0 is 'A', byte 22 is 'W' and byte 23 is 'A' again. As 23
// divides no power of two, a lost or repeated block of such a size shifts the letters after it and
// the comparison fails.
QByteArray Document(int size) {
  QByteArray bytes;
  bytes.reserve(size);
  for (int i = 0; i < size; ++i) bytes += char('A' + i % 23);
  return bytes;
}

}  // namespace

TEST_F(updatehttp, GetTextFileAndHead) {
  ASSERT_TRUE(startServer());
  const QDateTime time(QDate(2014, 4, 23), QTime(23, 30, 0), Qt::UTC);
  serve(QStringLiteral("download/auto/auto_morvik.txt"), "Version=3.0.1.0\r\nDate=2014-04-23\r\n", time);
  serve(QStringLiteral("download/auto/auto_morvik.dpk"), Document(70000), time);
  const QString base = peer_->url(QStringLiteral("/download/auto/"));

  // The second argument of HttpGetSync works both ways: left empty it receives the reply as text,
  // and holding a path it names the file to write, as with target below.
  QString text;
  ASSERT_TRUE(HttpGetSync(base + QStringLiteral("auto_morvik.txt"), text, QString())) << HttpSyncLastError().toStdString();
  EXPECT_EQ(text, QStringLiteral("Version=3.0.1.0\r\nDate=2014-04-23\r\n"));
  // Both lines are 15 characters plus "\r\n", so 2 * 17 = 34 bytes.
  EXPECT_EQ(HttpLastContentLength(), 34);
  // Comparing seconds since the epoch checks the same instant whatever time zone the converted
  // value is in.
  EXPECT_EQ(DateTimeToQDateTime(HttpLastModified()).toSecsSinceEpoch(), time.toSecsSinceEpoch());

  QTemporaryDir local;
  QString target = local.filePath(QStringLiteral("auto_morvik.dpk"));
  ASSERT_TRUE(HttpGetSync(base + QStringLiteral("auto_morvik.dpk"), target, QString()));
  EXPECT_EQ(ReadFileBytes(target), Document(70000));
  EXPECT_EQ(HttpLastContentLength(), 70000);

  QString header;
  ASSERT_TRUE(HttpHeadSync(base + QStringLiteral("auto_morvik.dpk"), header, QString()));
  EXPECT_TRUE(header.contains(QStringLiteral("Content-Length: 70000\r\n"))) << header.toStdString();
  EXPECT_TRUE(header.contains(QStringLiteral("Last-Modified: Wed, 23 Apr 2014 23:30:00 GMT\r\n"))) << header.toStdString();
  // The header text starts with the first field; the status line is not part of it.
  EXPECT_FALSE(header.startsWith(QStringLiteral("HTTP/")));
  const QList<HttpPeerRequest> requests = peer_->requests();
  // One request each for the text, the file and the head, in that order, so index 2 is the HEAD.
  // The list is taken before the missing file is asked for.
  ASSERT_EQ(requests.size(), 3);
  EXPECT_EQ(requests[2].method, QStringLiteral("HEAD"));

  // A missing file fails with its status line and leaves no file.
  QString missing = local.filePath(QStringLiteral("missing.dpk"));
  EXPECT_FALSE(HttpGetSync(base + QStringLiteral("missing.dpk"), missing, QString()));
  EXPECT_TRUE(HttpSyncLastError().contains(QStringLiteral("404"))) << HttpSyncLastError().toStdString();
  // Hidden files are listed too, so a leftover partial file would show whatever its name. Only the
  // earlier download may remain.
  EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("auto_morvik.dpk")});
}

TEST_F(updatehttp, ProgressOnlyWithALength) {
  ASSERT_TRUE(startServer());
  serve(QStringLiteral("big.bin"), Document(400000));
  // The same 400000 bytes under a second address, sent without a Content-Length.
  peer_->routeAnswer(QStringLiteral("/nolength.bin"),
                     QJsonObject{{QStringLiteral("file"), QStringLiteral("big.bin")}, {QStringLiteral("nolength"), true}});
  QList<int> steps;
  const auto progress = [&steps](int percent) { steps.append(percent); };
  QTemporaryDir local;
  QString target = local.filePath(QStringLiteral("big.bin"));
  ASSERT_TRUE(HttpGetSync(peer_->url(QStringLiteral("/big.bin")), target, QString(), progress));
  ASSERT_FALSE(steps.isEmpty());
  EXPECT_EQ(steps.last(), 100);
  // The percentages must rise strictly, so no value is reported twice.
  for (qsizetype i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]);

  steps.clear();
  QString text;
  ASSERT_TRUE(HttpGetSync(peer_->url(QStringLiteral("/nolength.bin")), text, QString(), progress));
  EXPECT_EQ(text.size(), 400000);
  // Without a length there is no total to take a percentage of: the callback is not called at all,
  // and the length reads -1 instead of keeping the 400000 of the request before.
  EXPECT_TRUE(steps.isEmpty());
  EXPECT_EQ(HttpLastContentLength(), -1);
}

// The second request is made from the first one's progress callback, which runs while the first is
// still in progress. It must fail at once without disturbing the outer one.
TEST_F(updatehttp, OneRequestAtATime) {
  ASSERT_TRUE(startServer());
  serve(QStringLiteral("big.bin"), Document(400000));
  QString inner = QStringLiteral("unchanged");
  // Starts as true, so the EXPECT_FALSE below passes only if the inner call really returned false.
  bool innerResult = true;
  QString innerError;
  bool asked = false;
  QString text;
  ASSERT_TRUE(HttpGetSync(peer_->url(QStringLiteral("/big.bin")), text, QString(), [&](int) {
    // Progress is reported repeatedly; only the first report starts the inner request.
    if (asked) return;
    asked = true;
    QString second;
    innerResult = HttpGetSync(peer_->url(QStringLiteral("/big.bin")), second, QString());
    // Read immediately, because the last error is shared by all requests and the outer one may
    // replace it when it ends.
    innerError = HttpSyncLastError();
  }));
  EXPECT_TRUE(asked);
  EXPECT_FALSE(innerResult);
  EXPECT_EQ(innerError, QStringLiteral("En hämtning pågår redan."));
  // The refused request never reached the server, so only the outer one is counted.
  EXPECT_EQ(peer_->requests().size(), 1);
}

TEST_F(updatehttp, ThroughTheUpdateProxy) {
  ASSERT_TRUE(startServer());
  serve(QStringLiteral("download/auto/auto_morvik.txt"), "Version=3.0.1.0\r\n");
  ProxyPeer proxy(QStringLiteral("proxyuser"), QStringLiteral("Up-pass-7"));
  ASSERT_TRUE(proxy.ok()) << proxy.why().toStdString();
  const QString port = QString::number(proxy.port());
  const QString url = peer_->url(QStringLiteral("/download/auto/auto_morvik.txt"));
  QString text;
  // The proxy turns the wrong password away before a connection to the server is opened, which is
  // why the server has seen no request.
  EXPECT_FALSE(HttpGetSync(url, text, MakeHttpProxyParams(true, QStringLiteral("proxyuser:wrong@127.0.0.1"), port)));
  EXPECT_TRUE(peer_->requests().isEmpty());
  // A non-empty text would be taken as the name of a target file, so whatever the failed call left
  // there is removed.
  text.clear();
  EXPECT_TRUE(HttpGetSync(url, text, MakeHttpProxyParams(true, QStringLiteral("proxyuser:Up-pass-7@127.0.0.1"), port)))
      << HttpSyncLastError().toStdString();
  EXPECT_EQ(text, QStringLiteral("Version=3.0.1.0\r\n"));
  // Only the request with the right password got through.
  EXPECT_EQ(peer_->requests().size(), 1);
  // The proxy is off: the address is not used.
  EXPECT_TRUE(MakeHttpProxyParams(false, QStringLiteral("proxyuser:Up-pass-7@127.0.0.1"), port).isEmpty());
}

TEST_F(updatehttp, RefusedAndCutRequests) {
  QString text;
  // Refused because of the address itself, so no server is needed yet. Names under ".invalid" are
  // reserved and never resolve, so the test depends on no outside host.
  EXPECT_FALSE(HttpGetSync(QStringLiteral("http://example.invalid/auto_morvik.txt"), text, QString()));
  EXPECT_TRUE(HttpSyncLastError().startsWith(QStringLiteral("Adressen http://example.invalid/auto_morvik.txt är inte tillåten")))
      << HttpSyncLastError().toStdString();
  QString header;
  EXPECT_FALSE(HttpHeadSync(QStringLiteral("http://example.invalid/auto_morvik.dpk"), header, QString()));

  ASSERT_TRUE(startServer());
  serve(QStringLiteral("pack.dpk"), Document(50000));
  // The reply for the 50000 byte file breaks off after 20000 bytes.
  peer_->routeAnswer(QStringLiteral("/cut.dpk"),
                     QJsonObject{{QStringLiteral("file"), QStringLiteral("pack.dpk")}, {QStringLiteral("cut"), 20000}});
  QTemporaryDir local;
  QString target = local.filePath(QStringLiteral("cut.dpk"));
  EXPECT_FALSE(HttpGetSync(peer_->url(QStringLiteral("/cut.dpk")), target, QString()));
  // A broken download must leave nothing behind, neither under its own name nor as a hidden
  // partial file.
  EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(updatehttp, EncodedQueries) {
  ASSERT_TRUE(startServer());
  peer_->route(QStringLiteral("/cgi-bin/kundfiler.asp"), 200, QStringLiteral("ok"));
  QString text;
  // "UrlEncoded=1" says the address is already encoded, so "%26" goes out unchanged. Encoding it
  // again would give "%2526", and the server would read a different file name.
  ASSERT_TRUE(HttpGetSync(peer_->url(QStringLiteral("/cgi-bin/kundfiler.asp?fil=a%26b")), text,
                          QStringLiteral("UrlEncoded=1\t")));
  // Without the option the address is encoded on the way out, and the space arrives as "%20".
  ASSERT_TRUE(HttpGetSync(peer_->url(QStringLiteral("/cgi-bin/kundfiler.asp?fil=a b")), text, QString()));
  const QList<HttpPeerRequest> requests = peer_->requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].target, QStringLiteral("/cgi-bin/kundfiler.asp?fil=a%26b"));
  EXPECT_EQ(requests[1].target, QStringLiteral("/cgi-bin/kundfiler.asp?fil=a%20b"));
}

// Every reply has its limits: a text reply a few megabytes, a download the
// size the update information announces, or the table's largest download
// when it announces none (or 0), and each the whole time the limits table
// (or the ini's "TotalTimeout") gives it, however slowly the bytes come.
TEST_F(updatehttp, RepliesKeepTheirLimits) {
  ASSERT_TRUE(startServer());
  peer_->routeAnswer(QStringLiteral("/big.txt"), QJsonObject{{QStringLiteral("repeat"), 5 * 1024 * 1024}});
  peer_->routeAnswer(QStringLiteral("/endless.txt"),
                     QJsonObject{{QStringLiteral("repeat"), 5 * 1024 * 1024}, {QStringLiteral("nolength"), true}});
  peer_->routeAnswer(QStringLiteral("/slow.txt"),
                     QJsonObject{{QStringLiteral("body"), QString(40, u'x')}, {QStringLiteral("drip"), 0.25}});
  peer_->routeAnswer(QStringLiteral("/file.bin"), QJsonObject{{QStringLiteral("repeat"), 5000}});
  peer_->routeAnswer(QStringLiteral("/unannounced.bin"),
                     QJsonObject{{QStringLiteral("repeat"), 5000}, {QStringLiteral("nolength"), true}});
  // A reply that announces one byte more than any download may have.
  peer_->routeAnswer(QStringLiteral("/huge.bin"), QJsonObject{{QStringLiteral("repeat"), 5000},
                                                              {QStringLiteral("length"), 256 * 1024 * 1024 + 1}});
  // Applies to every row below, so the oversized replies must reach their size limit within this
  // time as well. It counts the whole reply, not the pause between bytes, which is why the
  // dripping reply fails although bytes keep coming.
  SetUpdateIniValue(QStringLiteral("Internet"), QStringLiteral("TotalTimeout"), QStringLiteral("2000"));
  // The message names the host without its port.
  const QString tooLarge = QStringLiteral("Svaret från servern 127.0.0.1 är större än tillåtet.");
  struct Row {
    const char *what, *path;
    bool download;             // else a text reply
    const char *expectedSize;  // the download's "ExpectedSize"; null: none
    QString error;             // empty: it arrives
  };
  // The 5000 byte reply fails against an announced 4000 and passes against 5000, so the limit
  // itself is allowed. The "/huge.bin" rows send only 5000 bytes but declare 268435457, so it is
  // the declared length that gets them refused.
  const Row rows[] = {
      {"text larger than a text reply", "/big.txt", false, nullptr, tooLarge},
      {"text without a length, larger than a text reply", "/endless.txt", false, nullptr, tooLarge},
      {"text dripping past the whole time", "/slow.txt", false, nullptr,
       QStringLiteral("Servern 127.0.0.1 svarade inte i tid.")},
      {"download larger than announced", "/file.bin", true, "4000", tooLarge},
      {"download larger than announced, without a length", "/unannounced.bin", true, "4000", tooLarge},
      {"download as announced", "/file.bin", true, "5000", QString()},
      {"download announced as 0, larger than any download", "/huge.bin", true, "0", tooLarge},
      {"download of no announced size, larger than any download", "/huge.bin", true, nullptr, tooLarge},
      {"download of no announced size", "/file.bin", true, nullptr, QString()},
  };
  QTemporaryDir local;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    const QString file = local.filePath(QStringLiteral("download.bin"));
    // An empty target asks for a text reply, a path for a download.
    QString target = row.download ? file : QString();
    const QString options = row.expectedSize ? SetTagValue(QStringLiteral("ExpectedSize"),
                                                           QString::fromLatin1(row.expectedSize), QString())
                                             : QString();
    EXPECT_EQ(HttpGetSync(peer_->url(QString::fromLatin1(row.path)), target, options), row.error.isEmpty());
    // A success must also clear the error: "download as announced" follows a refused row and still
    // expects an empty text.
    EXPECT_EQ(HttpSyncLastError(), row.error);
    if (row.download) EXPECT_EQ(QFileInfo::exists(file), row.error.isEmpty());
    // All rows share one file name, so a file left by one row would spoil the next row's check
    // that none exists.
    QFile::remove(file);
  }
}
