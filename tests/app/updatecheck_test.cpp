// The check at start asks the update server (the tests' HTTPS peer) through
// the online update's own provider.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include "app/dialogs/message_dialog.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "tests/app/startup_fixture.h"
#include "tests/online/loopback_peer.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The update server with an information file for the running program.
struct UpdateServer {
  UpdateServer() {
    const TestCertificates &certificates = GetTestCertificates();
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLower();
    QDir().mkpath(served.filePath(QStringLiteral("download/auto")));
    WriteFileBytes(served.filePath(QStringLiteral("download/auto/auto_%1.txt").arg(name)), "Version=9.0.0.0\r\n");
    HttpPeer::Options options{certificates.serverCertFile, certificates.serverKeyFile};
    options.folder = served.path();
    peer = std::make_unique<HttpPeer>(options);
  }
  // Can be called only once the peer exists, since the port is read from it. CAFil names the
  // tests' own certificate authority, which the client needs to accept the peer's certificate.
  QString ini() const {
    return QStringLiteral("OnlineServer=127.0.0.1:%1\r\n[Internet]\r\nCAFil=%2\r\n")
        .arg(peer->port())
        .arg(GetTestCertificates().caFile);
  }
  // Declared before the peer, so it is destroyed after it and the folder outlives the server that
  // reads it.
  QTemporaryDir served;
  std::unique_ptr<HttpPeer> peer;
};

}  // namespace

TEST(updatecheck, AsksWhenTheServerHasANewerVersion) {
  UpdateServer server;
  ASSERT_TRUE(server.peer->ok()) << server.peer->why().toStdString();
  PrepareStartFolder(server.ini());
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  QString question;
  recorder.answerDialog([&question](QDialog *dialog) {
    auto *box = dynamic_cast<TdlgMessage *>(dialog);
    // A dialog of another type is turned down and leaves the question empty, which then fails the
    // check on its text.
    if (!box) return int(QDialog::Rejected);
    question = box->laMess->text();
    return 7;  // Nej
  });
  ProgramStart start = StartProgram(StartOptions());
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  EXPECT_TRUE(question.contains(QStringLiteral("Uppdatering - version: 9.0.0.0"))) << question.toStdString();
  // The information file first (then the pack's time, as it names no Date).
  const QList<HttpPeerRequest> requests = server.peer->requests();
  ASSERT_FALSE(requests.isEmpty());
  EXPECT_TRUE(requests[0].target.endsWith(QStringLiteral("/download/auto/auto_app_tests.txt")))
      << requests[0].target.toStdString();
}

TEST(updatecheck, SilentWhenTheServerIsGone) {
  UpdateServer server;
  ASSERT_TRUE(server.peer->ok()) << server.peer->why().toStdString();
  PrepareStartFolder(server.ini());
  // Stopped only after ini() has read the port, so the program is sent to an address where nothing
  // answers any more.
  server.peer->stop();
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  ProgramStart start = StartProgram(StartOptions());
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  // A question or an error message about the update would have been a second call.
  EXPECT_EQ(recorder.calls().size(), 1u);  // the login only
}
