// The memory figures and gauges, the detail window and the designer's about
// box "Om".
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>

#include "common/ui/about_parts.h"
#include "designer/ui/resource_display.h"
#include "platform/memory_status.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Held in 64 bits because the figures below are byte counts: 8000 * kMb is over eight thousand
// million, far past a 32-bit int.
constexpr qint64 kMb = 1048576;

// The window tests further down expect the same absence: hidden resource labels in the about box
// and a null ResourceGauge().
TEST(about, NoResourceFigures) {
  for (int kind : {0, 1, 2}) EXPECT_EQ(GetFreeResources(kind), -1) << kind;
  EXPECT_FALSE(ResourcesAvailable());
}

TEST(about, MemoryDisplayFollowsTheFigures) {
  // The gauge's colour goes by the free sum of physical and virtual memory.
  const struct {
    qint64 physical, virtualFree;
    QRgb colour;
  } colours[] = {
      {5 * kMb, 4 * kMb, qRgb(255, 0, 0)},
      {10 * kMb, 5 * kMb, qRgb(255, 255, 0)},
      {150 * kMb, 50 * kMb, qRgb(0, 128, 0)},
      {10 * kMb - 1, 0, qRgb(255, 0, 0)},
      {20 * kMb, 0, qRgb(0, 128, 0)},
  };
  for (const auto &c : colours) {
    // The totals stay at 1024 and 2048 MB, so only the free sum varies. 9 MB gives red, 15 MB
    // yellow and 200 MB green; one byte under 10 MB is still red, and exactly 20 MB is already
    // green.
    const MemoryDisplay d = MemoryDisplayOf({1024 * kMb, c.physical, 2048 * kMb, c.virtualFree});
    EXPECT_EQ(d.gaugeColour, c.colour) << (c.physical + c.virtualFree);
  }

  // 1 000 of 4 000 MB physical, 3 000 of 8 000 MB virtual: 4 000 of 12 000.
  const MemoryDisplay d = MemoryDisplayOf({4000 * kMb, 1000 * kMb, 8000 * kMb, 3000 * kMb});
  EXPECT_EQ(d.gaugePercent, 33);
  // The thousands are grouped with a no-break space (U+00A0); an ordinary space in the expected
  // text would not compare equal.
  EXPECT_EQ(d.gaugeHint, QStringLiteral("4\u00a0000 MB ledigt (1\u00a0000 + 3\u00a0000)"));
  EXPECT_EQ(d.physicalPercent, 25);
  EXPECT_EQ(d.physicalText, QStringLiteral("1\u00a0000 MB / 4\u00a0000 MB (25%) ledigt"));
  EXPECT_EQ(d.virtualPercent, 38);  // 37.5 rounds to the even neighbour
  EXPECT_EQ(d.virtualText, QStringLiteral("3\u00a0000 MB / 8\u00a0000 MB (38%) ledigt"));
  // Unknown totals give no division by zero.
  EXPECT_EQ(MemoryDisplayOf({}).gaugePercent, 0);
}

TEST(about, AboutBoxShowsVersionAndMemory) {
  UiRecorder ui;
  QString version, memory;
  // Starting as true makes the three EXPECT_FALSE checks fail if the dialog handler never runs.
  bool resourcesShown = true, webShown = true, emailShown = true;
  // The handler is set before the box is opened, and copies what it reads into locals so that the
  // checks can run after the box has closed.
  ui.answerDialog([&](QDialog *d) {
    auto *about = static_cast<TdlgAbout *>(d);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Om"));
    version = about->Version->text();
    memory = about->laMem->text();
    // Read before show(), when isVisible() would be false for every label; isHidden() is true only
    // for those explicitly hidden.
    resourcesShown = !about->laRes->isHidden() || !about->laResCaption->isHidden();
    webShown = !about->VogLabel1->isHidden() || !about->laWeb->isHidden();
    emailShown = !about->VogLabel2->isHidden() || !about->laEmail->isHidden();
    about->show();
    SaveTestShot(about);
    about->btOK->click();
    return about->result();
  });
  ShowDesignerAbout(QStringLiteral("4.20"));
  EXPECT_EQ(version, QStringLiteral("Version  4.20"));
  // The main window's about box shows the same text for the same figure.
  EXPECT_EQ(memory, PhysicalMemoryText(platform::GetMemoryStatus(0)));
  EXPECT_TRUE(memory.endsWith(QStringLiteral(" MB")));
  EXPECT_FALSE(resourcesShown);
  EXPECT_FALSE(webShown);
  EXPECT_FALSE(emailShown);
}

TEST(about, MemoryGaugeInTheStatusBar) {
  UiRecorder ui;
  QMainWindow window;
  window.resize(400, 200);
  QStatusBar *bar = window.statusBar();
  window.show();
  bar->resize(400, bar->height());
  AttachStatusGauges(bar);
  QProgressBar *gauge = MemoryGauge();
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(ResourceGauge(), nullptr);
  EXPECT_EQ(gauge->width(), 8);
  EXPECT_EQ(gauge->x(), 376);
  EXPECT_EQ(gauge->orientation(), Qt::Vertical);
  EXPECT_TRUE(gauge->toolTip().contains(QStringLiteral(" MB ledigt (")));

  QString caption;
  // No page has index -1, so a detail window that never opened fails the page check.
  int page = -1;
  QString physical;
  ui.answerDialog([&](QDialog *d) {
    auto *detail = static_cast<TdlgSysresourcesDisp *>(d);
    caption = detail->windowTitle();
    page = detail->nbResMem->currentIndex();
    physical = detail->laF->text();
    detail->show();
    SaveTestShot(detail);
    return int(QDialog::Accepted);
  });
  // The click opens the detail window, which the handler above answers.
  QTest::mouseClick(gauge, Qt::LeftButton);
  EXPECT_EQ(caption, QStringLiteral("Minne"));
  EXPECT_EQ(page, 1);
  EXPECT_TRUE(physical.startsWith(QStringLiteral("Fysiskt minne: "))) << physical.toStdString();
  EXPECT_TRUE(physical.endsWith(QStringLiteral("%) ledigt"))) << physical.toStdString();

  bar->resize(600, bar->height());
  PositionStatusGauges();
  // The left edge stays 24 pixels from the bar's right end: 400 - 24 = 376 before, 600 - 24 = 576
  // now.
  EXPECT_EQ(gauge->x(), 576);
  // The gauge is reached through free functions, not the window, so it is detached while the bar
  // still exists; the gauge pointer is not used after this.
  DetachStatusGauges();
  EXPECT_EQ(MemoryGauge(), nullptr);
}

}  // namespace
