#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "common/messages/progress_reporter.h"
#include "common/ui/status_windows.h"
#include "common/ui/window_progress_reporter.h"
#include "platform/version.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

// A button click that waits in the event queue, as one does while the main
// thread is busy.
void PostClick(QWidget *button) {
  const QPointF pos(button->width() / 2.0, button->height() / 2.0);
  const QPointF global = button->mapToGlobal(pos);
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, pos, global,
                                                      Qt::LeftButton, Qt::LeftButton,
                                                      Qt::NoModifier));
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, pos, global,
                                                      Qt::LeftButton, Qt::NoButton,
                                                      Qt::NoModifier));
}

void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

QImage StartupPicture() {
  QImage picture(300, 100, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 300, 100);
  gradient.setColorAt(0, QColor(0x20, 0x50, 0x90));
  gradient.setColorAt(1, QColor(0x90, 0xc0, 0xe0));
  painter.fillRect(picture.rect(), gradient);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(36);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Morvik 3"));
  return picture;
}

}  // namespace

TEST(ui, ProgressStepsCountAndTitle) {
  StepProgress();  // without a window: nothing
  EXPECT_EQ(ProgressDlg(), nullptr);

  ShowProgressDlg(QStringLiteral("Konverterar"), 10);
  TdlgProgress *window = ProgressDlg();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(392, 51));
  EXPECT_FALSE(window->btAbort->isVisible());
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);

  StepProgress();
  StepProgress();
  EXPECT_EQ(window->lStat->text(), QStringLiteral("2/10"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Konverterar"));
  StepProgressDlg(QStringLiteral("Kopierar"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Konverterar (3/10)"));
  EXPECT_EQ(window->lStat->text(), QStringLiteral("Kopierar"));
  EXPECT_EQ(window->ProgressBar1->value(), 3);
  EXPECT_EQ(window->ProgressBar1->maximum(), 10);
  StepProgress();
  EXPECT_EQ(window->lStat->text(), QStringLiteral("4/10"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Konverterar (3/10)"));
  SaveTestShot(window);

  // Showing again starts the count over in the same window.
  ShowProgressDlg(QStringLiteral("Tom"), 0);
  EXPECT_EQ(ProgressDlg(), window);
  StepProgressDlg(QStringLiteral("Ett"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tom (1/0)"));

  CloseProgressDlg();
  EXPECT_EQ(ProgressDlg(), nullptr);
  CloseProgressDlg();
  StepProgressDlg(QStringLiteral("efter"));
  EXPECT_EQ(ProgressDlg(), nullptr);
}

// Stepped in a tight loop, the progress window takes every step's count but
// paints a new one at most ten times a second; the last count is painted
// after the loop, from the event loop.
TEST(ui, ProgressPaintsAtMostTenTimesASecond) {
  ShowProgressDlg(QStringLiteral("Skriver ut kort"), 400);
  TdlgProgress *window = ProgressDlg();
  ASSERT_NE(window, nullptr);
  // A paint that shows a count the bar did not show before.
  struct PaintCounter : QObject {
    QProgressBar *bar = nullptr;
    int shown = -1;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() == QEvent::Paint && bar->value() != shown) {
        shown = bar->value();
        ++paints;
      }
      return false;
    }
  } counter;
  counter.bar = window->ProgressBar1;
  window->ProgressBar1->installEventFilter(&counter);
  QElapsedTimer clock;
  clock.start();
  for (int i = 1; i <= 400; ++i) {
    StepProgress();
    EXPECT_EQ(window->ProgressBar1->value(), i);
    QCoreApplication::processEvents();  // as a job pumps between its objects
    QThread::usleep(500);
  }
  const qint64 elapsed = clock.elapsed();
  EXPECT_EQ(window->lStat->text(), QStringLiteral("400/400"));
  EXPECT_LE(counter.paints, elapsed / 100 + 2) << counter.paints << " paints in " << elapsed << " ms";
  // The last count is painted from the event loop, a tenth of a second
  // after the last step on a quiet machine: waited for until it is there.
  EXPECT_TRUE(QTest::qWaitFor([&counter] { return counter.shown == 400; }, ScaledMs(60000)));
  EXPECT_EQ(counter.shown, 400);
  SaveTestShot(window);
  CloseProgressDlg();
}

// A window shown again for a new pass whose steps come at once goes on
// painting them. Before, the window's own updates were turned off to hold
// its paint: the new pass let them on (a paint asked for) and its first
// step turned them off again before the event loop had run, Qt handled the
// paint's request while they were off, kept what was to be painted and
// never asked for a paint again. The text and the bar stayed where they
// were for the rest of the run while the title counted on.
TEST(ui, ProgressPaintsTheStepsOfAPassBegunInTheShownWindow) {
  ShowProgressDlgAbortable(QStringLiteral("Läser kort"), 10, QStringLiteral("Avbryt"));
  TdlgProgress *window = ProgressDlg();
  ASSERT_NE(window, nullptr);
  struct PaintWatch : QObject {
    QLabel *line = nullptr;
    QStringList texts;
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() == QEvent::Paint && !texts.contains(line->text())) texts << line->text();
      return false;
    }
  } watch;
  watch.line = window->lStat;
  window->lStat->installEventFilter(&watch);
  QTest::qWait(150);
  ShowProgressDlgAbortable(QStringLiteral("Synkroniserar unika personer"), 400, QStringLiteral("Avbryt"));
  for (int i = 1; i <= 300; ++i) {
    StepProgressDlg(QStringLiteral("kort %1").arg(i));
    QThread::msleep(3);  // the work of a card
  }
  const QString last = window->lStat->text();
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.texts.contains(last); }, ScaledMs(5000)))
      << "painted: " << watch.texts.join(QStringLiteral(" | ")).toStdString();
  EXPECT_GE(watch.texts.size(), 4) << "painted: " << watch.texts.join(QStringLiteral(" | ")).toStdString();
  window->lStat->removeEventFilter(&watch);
  CloseProgressDlg();
}

TEST(ui, ProgressReporterShowsTheWindows) {
  // The default reporter shows nothing and is never cancelled.
  {
    ProgressSteps steps(QStringLiteral("Skapar logg..."), 2);
    steps.Step();
    EXPECT_EQ(ProgressDlg(), nullptr);
  }
  Progress().Status(QStringLiteral("Läser..."));
  EXPECT_EQ(DispStatusDlg(), nullptr);
  EXPECT_FALSE(Progress().CancelRequested());

  WindowProgressReporter reporter;
  SetProgressReporter(&reporter);
  {
    ProgressSteps steps(QStringLiteral("Skapar logg..."), 4);
    TdlgProgress *window = ProgressDlg();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    steps.Step();
    steps.Step(QStringLiteral("Kort 2"));
    EXPECT_EQ(window->ProgressBar1->maximum(), 4);
    EXPECT_EQ(window->ProgressBar1->value(), 2);
    EXPECT_EQ(window->lStat->text(), QStringLiteral("Kort 2"));
  }
  EXPECT_EQ(ProgressDlg(), nullptr);

  Progress().Status(QStringLiteral("Läser inställningar..."));
  TdlgDispStatus *status = DispStatusDlg();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->lStat->text(), QStringLiteral("Läser inställningar..."));
  Progress().Status(QStringLiteral("Skriver..."));
  EXPECT_EQ(DispStatusDlg(), status);
  EXPECT_EQ(status->lStat->text(), QStringLiteral("Skriver..."));
  Progress().Status(QString());
  EXPECT_EQ(DispStatusDlg(), nullptr);

  // Cancel in the progress window reaches the poll.
  ShowProgressDlgAbortable(QStringLiteral("Konverterar"), 3, QString());
  EXPECT_FALSE(Progress().CancelRequested());
  PostClick(ProgressDlg()->btAbort);
  Progress().Step(QStringLiteral("Kopierar"));
  EXPECT_TRUE(Progress().CancelRequested());
  Progress().EndSteps();
  SetProgressReporter(nullptr);
  EXPECT_FALSE(Progress().CancelRequested());
}

TEST(ui, ProgressAbortable) {
  ShowProgressDlgAbortable(QStringLiteral("Konverterar databasen"), 5, QString());
  TdlgProgress *window = ProgressDlg();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->btAbort->text(), QStringLiteral("Avbryt"));

  SetProgressCancelText(QStringLiteral("Avbryt konverteringen"));
  ShowProgressDlgAbortable(QStringLiteral("Konverterar databasen"), 5, QString());
  EXPECT_EQ(window->size(), QSize(392, 87));
  EXPECT_TRUE(window->btAbort->isVisible());
  EXPECT_EQ(window->btAbort->text(), QStringLiteral("Avbryt konverteringen"));
  StepProgressDlg(QStringLiteral("Kopierar QzData"));
  SaveTestShot(window);

  // The click waits in the queue until the next step lets it through.
  PostClick(window->btAbort);
  EXPECT_FALSE(ProgressAborted());
  StepProgressDlg(QStringLiteral("Kopierar Settings"));
  EXPECT_TRUE(ProgressAborted());
  StepProgress();
  EXPECT_TRUE(ProgressAborted());

  ShowProgressDlg(QStringLiteral("Ny omgång"), 3);
  EXPECT_FALSE(ProgressAborted());
  EXPECT_FALSE(window->btAbort->isVisible());
  ShowProgressDlgAbortable(QStringLiteral("Egen text"), 3, QStringLiteral("Stopp"));
  EXPECT_EQ(window->btAbort->text(), QStringLiteral("Stopp"));
  CloseProgressDlg();
}

TEST(ui, StatusWindowTextGaugeAndCancel) {
  SetDispStatusProgress(50);  // without a window: nothing
  EXPECT_EQ(DispStatusDlg(), nullptr);

  SetDispStatusText(QStringLiteral("Läser inställningar..."), true);
  TdlgDispStatus *window = DispStatusDlg();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QString());
  EXPECT_EQ(window->size(), QSize(392, 67));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(window->lStat->text(), QStringLiteral("Läser inställningar..."));
  EXPECT_FALSE(window->pbStat2->isVisible());

  SetDispStatusCaption(QString());
  SetDispStatusText(QStringLiteral("Hämtar"), false);
  EXPECT_EQ(window->windowTitle(), QString());
  SetDispStatusText(QStringLiteral("Hämtar"), true);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Status"));

  SetDispStatusProgress(50);
  EXPECT_TRUE(window->pbStat2->isVisible());
  EXPECT_EQ(window->pbStat2->value(), 50);
  EXPECT_EQ(window->pbStat2->maximum(), 100);
  SaveTestShot(window, QStringLiteral("-gauge"));
  SetDispStatusProgress(-1);
  EXPECT_FALSE(window->pbStat2->isVisible());

  SetDispStatusCaption(QStringLiteral("Uppdatering"));
  SetDispStatusCancelText(QStringLiteral("Avbryt"));
  ShowDispStatusAbortable(QStringLiteral("Hämtar uppdatering..."), true);
  EXPECT_EQ(DispStatusDlg(), window);
  EXPECT_EQ(window->size(), QSize(392, 100));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Uppdatering"));
  EXPECT_TRUE(window->btAbort->isVisible());
  EXPECT_TRUE(window->Bevel1->isVisible());
  EXPECT_EQ(window->btAbort->text(), QStringLiteral("Avbryt"));
  EXPECT_LE(window->btAbort->geometry().right(), window->width() - 1);
  SaveTestShot(window, QStringLiteral("-abortable"));
  QTest::mouseClick(window->btAbort, Qt::LeftButton);
  EXPECT_TRUE(DispStatusAborted());
  EXPECT_FALSE(window->btAbort->isEnabled());
  ShowDispStatusAbortable(QStringLiteral("igen"), false);
  EXPECT_FALSE(DispStatusAborted());
  EXPECT_TRUE(window->btAbort->isEnabled());

  // The user closes it from its system menu: it is freed and forgotten.
  window->close();
  FlushDeletes();
  EXPECT_EQ(DispStatusDlg(), nullptr);
  SetDispStatusProgress(10);
  ShowDispStatus(QStringLiteral("Ny"), false);
  ASSERT_NE(DispStatusDlg(), nullptr);
  EXPECT_EQ(DispStatusDlg()->size(), QSize(392, 67));
  CloseDispStatus();
  CloseDispStatus();
  EXPECT_EQ(DispStatusDlg(), nullptr);
}

TEST(ui, StatusStartup) {
  SetStatusVersionText(QStringLiteral("Version ") + QString::fromLatin1(platform::kVersionText));
  ShowStatus(QString(), QStringLiteral("Startar..."),
             QStringLiteral("Parkeringstillstånd för rörelsehindrade"), StartupPicture(),
             QStringLiteral("Color=e8f0f8\t"));
  TdlgImStatus *window = StatusDlg();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvik 3"));
  EXPECT_EQ(window->size(), QSize(308, 100 + 32 + 32 + 8));
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xe8, 0xf0, 0xf8));
  EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window->laVer->text(), QStringLiteral("Version 3.0.0.0"));
  EXPECT_EQ(window->laStatusText->text(), QStringLiteral("Startar..."));

  // A second show only changes the text.
  ShowStatus(QStringLiteral("Annat"), QStringLiteral("Läser inställningar..."), QString(),
             QImage(), QStringLiteral("NoBorder=1\t"));
  EXPECT_EQ(StatusDlg(), window);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvik 3"));
  EXPECT_EQ(window->size(), QSize(308, 172));
  UpdateStatus(QStringLiteral("Öppnar databaser..."));
  EXPECT_EQ(window->laStatusText->text(), QStringLiteral("Öppnar databaser..."));

  const QImage shot(SaveTestShot(window));
  ASSERT_FALSE(shot.isNull());
  // The background colour shows at the lower left corner of the window.
  EXPECT_EQ(shot.pixelColor(1, shot.height() - 2), QColor(0xe8, 0xf0, 0xf8));
  CloseStatus();
  EXPECT_EQ(StatusDlg(), nullptr);
}

TEST(ui, StatusStartupOptionsAndUpdateFirst) {
  // UpdateStatus before any ShowStatus shows the window with the title.
  UpdateStatus(QStringLiteral("Startar..."));
  ASSERT_NE(StatusDlg(), nullptr);
  EXPECT_EQ(StatusDlg()->windowTitle(), QStringLiteral("Morvik 3"));
  EXPECT_EQ(StatusDlg()->laStatusText->text(), QStringLiteral("Startar..."));
  EXPECT_EQ(StatusDlg()->size(), QSize(472, 32));
  EXPECT_FALSE(StatusDlg()->paImage->isVisible());
  CloseStatus();

  const QColor standard = QWidget().palette().color(QPalette::Window);
  struct Case {
    QString options;
    bool frameless;
    QColor colour;
  };
  const Case cases[] = {
      {QStringLiteral("NoBorder=0\t"), false, standard},
      {QStringLiteral("NoBorder=1\t"), true, standard},
      {QStringLiteral("NoBorder=ja\tColor=00ff00\t"), false, QColor(0x00, 0xff, 0x00)},
      {QStringLiteral("Color=blå\t"), false, standard},
      {QStringLiteral("Color=zzzzzz\t"), false, standard},
      {QStringLiteral("Color=\t"), false, standard},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options.toStdString());
    ShowStatus(QStringLiteral("Start"), QStringLiteral("t"), QStringLiteral("andra raden"),
               QImage(), c.options);
    TdlgImStatus *window = StatusDlg();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Start"));
    EXPECT_EQ(bool(window->windowFlags() & Qt::FramelessWindowHint), c.frameless);
    EXPECT_EQ(window->palette().color(QPalette::Window), c.colour);
    EXPECT_EQ(window->size(), QSize(472, 64));
    CloseStatus();
  }
}
