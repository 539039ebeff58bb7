/*
 * Checks what the about dialog shows for given inputs and what its links do. The memory text is
 * compared with fixed byte counts, while the machine's own figures can only be tested against each
 * other. The dialog is examined both through ShowImAbout, where the recorder's answer makes the
 * checks while it is open, and on objects filled directly by Setup. Mouse events are sent straight
 * to the link labels, and a catcher that stands in for the desktop's URL handlers must exist
 * before the clicks.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include "app/dialogs/about_dialog.h"
#include "common/files/file_utils.h"
#include "common/text/locale_formats.h"
#include "platform/memory_status.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Takes the URLs the desktop would open for a scheme while it lives.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // The handler is called by its name, "open", through the meta-object system. It must therefore
  // stay a slot with that name, and the class needs Q_OBJECT and the moc include at the end.
  explicit UrlCatcher(const QStringList &schemes) : schemes_(schemes) {
    for (const QString &scheme : schemes_) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  // Gives the schemes back, so that URLs opened by later tests do not come here.
  ~UrlCatcher() override {
    for (const QString &scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
  }
  QStringList opened;

 public slots:
  void open(const QUrl &url) { opened << url.toString(); }

 private:
  QStringList schemes_;
};

// sendEvent delivers at once, so the effect of the click is complete on return. The release
// carries no held buttons, because the left one has just been let go.
void Click(QWidget *widget) {
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}

QColor TextColor(const QWidget *widget) { return widget->palette().color(QPalette::WindowText); }

}  // namespace

TEST(dialogs, aboutMemoryFigure) {
  // The expected texts group digits with a no-break space, so the Swedish formats must be in force
  // before the figures are built.
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  const QString nbsp(QChar(0x00A0));
  struct Case {
    qint64 bytes;
    QString text;
  };
  // The text is bytes divided by 1048576: 8 << 30 gives 8192. The 2.5 case also becomes 2, since
  // halves go to the even number. The qint64 casts keep the large products from overflowing int.
  const Case cases[] = {
      {qint64(8) << 30, "8" + nbsp + "192 MB"},
      {qint64(1536) * 1048576 * 1024, "1" + nbsp + "572" + nbsp + "864 MB"},
      {1048576 + 524288, "2 MB"},  // 1.5 rounds to the even 2
      {1048576 * 2 + 524288, "2 MB"},
      {0, "0 MB"},
      {-1, "?"},
  };
  for (const Case &c : cases) EXPECT_EQ(PhysicalMemoryText(c.bytes), c.text) << c.bytes;

  const qint64 total = platform::GetMemoryStatus(0);
  EXPECT_GT(total, 0);
  EXPECT_GE(platform::GetMemoryStatus(1), 0);
  EXPECT_LE(platform::GetMemoryStatus(1), total);
  EXPECT_GE(platform::GetMemoryStatus(2), platform::GetMemoryStatus(3));
  // Indexes outside 0 to 3 give -1, the value that the text function above shows as "?".
  EXPECT_EQ(platform::GetMemoryStatus(4), -1);
  EXPECT_EQ(platform::GetMemoryStatus(-1), -1);
}

TEST(dialogs, aboutShowsVersionInfoAndHidesEmptyAddresses) {
  UiRecorder ui;
  // The checks sit in the answer because the dialog exists only while ShowImAbout runs. The
  // static_cast checks no type, so the about dialog must be the one that opens.
  ui.answerDialog([](QDialog *dialog) {
    auto *about = static_cast<TdlgImAbout *>(dialog);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Om"));
    EXPECT_EQ(about->laVersion->text(), QStringLiteral("Version: 3.0.0.0"));
    EXPECT_EQ(about->laInfo->text(), QString());
    // This repository's addresses are empty: both rows are hidden.
    for (QWidget *w : {static_cast<QWidget *>(about->laWeb), static_cast<QWidget *>(about->VogLabel1),
                       static_cast<QWidget *>(about->laEmail),
                       static_cast<QWidget *>(about->VogLabel2)})
      EXPECT_FALSE(w->isVisibleTo(about)) << w->objectName().toStdString();
    EXPECT_EQ(about->laMem->text(), PhysicalMemoryText(platform::GetMemoryStatus(0)));
    // An empty picture was passed in, yet the image is filled, so the dialog has one of its own to
    // fall back on.
    EXPECT_FALSE(about->Image2->pixmap().isNull());
    SaveTestShot(about);
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(ShowImAbout(QStringLiteral("3.0.0.0"), QPixmap(), QString()));

  // The info line: the info text wins; without it the flag shows the
  // program file's date.
  TdlgImAbout given;
  given.Setup(QStringLiteral("3.1"), QPixmap(), QStringLiteral("Licens: Testkommun"), true,
              QString(), QString());
  EXPECT_EQ(given.laInfo->text(), QStringLiteral("Licens: Testkommun"));
  TdlgImAbout dated;
  dated.Setup(QStringLiteral("3.1"), QPixmap(), QString(), true, QString(), QString());
  const QString fileDate = GetFileDateText(QCoreApplication::applicationFilePath());
  // Without a date the comparison below would accept a bare label.
  ASSERT_FALSE(fileDate.isEmpty());
  EXPECT_EQ(dated.laInfo->text(), QStringLiteral("Datum: ") + fileDate);

  QPixmap picture(309, 127);
  picture.fill(Qt::darkGreen);
  TdlgImAbout pictured;
  pictured.Setup(QStringLiteral("3.1"), picture, QString(), false, QString(), QString());
  // One pixel inside the 309 by 127 picture is enough to show that the given picture is used and
  // not the fallback.
  EXPECT_EQ(pictured.Image2->pixmap().toImage().pixelColor(10, 10), QColor(Qt::darkGreen));
}

TEST(dialogs, aboutLinksOpenAndChangeColourUnderTheMouse) {
  TdlgImAbout about;
  about.Setup(QStringLiteral("3.0.0.0"), QPixmap(), QString(), false,
              QStringLiteral("www.example.se"), QStringLiteral("support@example.se"));
  about.adjustSize();
  // The dialog is never shown here; isVisibleTo tells whether the label would be visible if its
  // parent were.
  EXPECT_TRUE(about.VogLabel1->isVisibleTo(&about));
  EXPECT_TRUE(about.laEmail->isVisibleTo(&about));
  SaveTestShot(&about);

  const QColor navy(0, 0, 0x80), blue(0, 0, 0xFF);
  // Each label must go from navy to blue on entering and back on leaving, so a colour that sticks
  // fails the last check.
  for (TLinkLabel *link : {about.VogLabel1, about.VogLabel2}) {
    EXPECT_TRUE(link->font().bold());
    EXPECT_EQ(TextColor(link), navy);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(link, &enter);
    EXPECT_EQ(TextColor(link), blue);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    EXPECT_EQ(TextColor(link), navy);
  }

  // Plain http is caught as well, so a link with the wrong scheme lands in the list and fails the
  // comparison instead of starting a browser.
  UrlCatcher catcher({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("mailto")});
  Click(about.VogLabel1);
  Click(about.VogLabel2);
  // The bare web address gets https in front and the mail address gets mailto. Comparing the whole
  // list also shows that each click opened exactly one URL.
  EXPECT_EQ(catcher.opened, QStringList({QStringLiteral("https://www.example.se"),
                                         QStringLiteral("mailto:support@example.se")}));
}

#include "dialogs_about_test.moc"
