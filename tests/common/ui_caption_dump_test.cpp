// The raw captions of a window, written to the dump file a test names, "&"
// marks and all.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/ui/caption_dump.h"

namespace {

TEST(captiondump, RawCaptionsOfShownWindowsGoToTheNamedFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("captions.txt"));
  // The variable is set only around the install call. The dump still appears after it is unset, so
  // the path is taken at installation.
  qputenv("MORVIK_CAPTION_DUMP", QFile::encodeName(file));
  InstallCaptionDumpFromEnvironment();
  qunsetenv("MORVIK_CAPTION_DUMP");

  QDialog window;
  window.setWindowTitle(QStringLiteral("Kort"));
  auto *layout = new QVBoxLayout(&window);
  auto *import = new QToolButton(&window);
  import->setObjectName(QStringLiteral("btImport"));
  import->setText(QStringLiteral("&Importera"));
  auto *popup = new QMenu(import);
  // Neither menu is ever opened, yet the submenu's title and its action are expected in the dump.
  popup->addMenu(QStringLiteral("Mer"))->addAction(QStringLiteral("Foto & signatur"));
  import->setMenu(popup);
  layout->addWidget(import);
  layout->addWidget(new QPushButton(QStringLiteral("Postnr && ort"), &window));
  // The tab is there on purpose: the dump separates its fields with tabs, so one inside a caption
  // has to be written as a backslash and a "t".
  auto *group = new QGroupBox(QStringLiteral("Kön\tval"), &window);
  layout->addWidget(group);
  auto *tabs = new QTabBar(&window);
  tabs->addTab(QStringLiteral("Giltiga"));
  layout->addWidget(tabs);
  window.show();
  // Lets the event loop run while the window is still up.
  QTest::qWait(20);
  window.hide();

  QFile dump(file);
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(dump.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The fields are window title, class, object name and caption; a widget without a name leaves
  // the third empty, hence two tabs in a row. Order and extra lines are not checked.
  for (const char *line : {"Kort\tQToolButton\tbtImport\t&Importera", "Kort\tQMenu\t\tMer",
                           "Kort\tQAction\t\tFoto & signatur", "Kort\tQPushButton\t\tPostnr && ort",
                           "Kort\tQGroupBox\t\tKön\\tval", "Kort\tQTabBar\t\tGiltiga"})
    EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << lines.join('\n').toStdString();
}

}  // namespace
