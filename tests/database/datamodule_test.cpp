// The data module: its image lists, the log-type captions, the compact
// command and the timer that applies the main grid's widths.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "common/messages/message_boxes.h"
#include "database/connection_string.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/ui/card_grid.h"
#include "database/ui/db_grid.h"
#include "tests/support/card_register.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

class datamodule : public ::testing::Test {
 protected:
  // RegisterUnit() is state shared by the whole program. Resetting it before and after each test
  // keeps an order mode or database path from reaching the next one.
  void SetUp() override { RegisterUnit() = RegisterUnitState{}; }
  void TearDown() override {
    CloseDatabase();
    // The main grid is a local variable of the test that sets it, so the pointer must not outlive
    // that test.
    SetMainCardGrid(nullptr);
    RegisterUnit() = RegisterUnitState{};
  }
};

// Blank means fully transparent: one pixel with any alpha, whatever its colour, is enough to give
// false. An image of zero size has no pixels to look at and counts as blank.
bool IsBlank(const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

// One row of a list's images: each at its size and enlarged four times.
int DrawRow(QPainter &painter, int y, const QString &label, const ImageList &list) {
  painter.setPen(Qt::black);
  painter.drawText(QRect(4, y, 150, 64), Qt::AlignLeft | Qt::AlignVCenter, label);
  const int zoom = 4;
  // A 16-pixel image takes 16 * 4 + 8 = 72 pixels, which is the cell width the sheet is sized for:
  // fourteen cells after the 160 pixels kept for the label.
  const int cell = list.Size().width() * zoom + 8;
  for (int i = 0; i < list.Count(); ++i) {
    const int x = 160 + i * cell;
    painter.drawImage(x, y, list.Image(i));
    painter.drawImage(QRect(x, y + list.Size().height() + 4, list.Size().width() * zoom, list.Size().height() * zoom),
                      list.Image(i));
    painter.drawText(QRect(x, y + list.Size().height() * (zoom + 1) + 6, cell, 14), Qt::AlignLeft, QString::number(i));
  }
  // The number under an image ends at five image heights plus 20, so 26 leaves a gap of 6. A row
  // of 16-pixel images moves y on by 106, one of 8-pixel images by 66.
  return y + list.Size().height() * (zoom + 1) + 26;
}

}  // namespace

TEST_F(datamodule, image_lists) {
  TfrmDB printing(nullptr);
  // Switched between the two constructions on purpose. The first module's images are read after
  // this and still differ from the second's, so a module's list depends on the mode it was built
  // in.
  RegisterUnit().OrderMode = true;
  TfrmDB ordering(nullptr);

  EXPECT_EQ(printing.ilFlikar_8.Count(), 14);
  EXPECT_EQ(printing.ilFlikar_8.Size(), QSize(8, 8));
  EXPECT_EQ(printing.ilFlikar_16.Count(), 14);
  EXPECT_EQ(printing.ilFlikar_16.Size(), QSize(16, 16));
  EXPECT_EQ(printing.ilStatus.Count(), 8);
  EXPECT_EQ(printing.ilLogTypeNet.Count(), 1);
  ASSERT_EQ(printing.ilLogType.Count(), 10);
  for (int i = 0; i < 14; ++i) {
    EXPECT_FALSE(IsBlank(printing.ilFlikar_8.Image(i))) << i;
    EXPECT_FALSE(IsBlank(printing.ilFlikar_16.Image(i))) << i;
  }
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(IsBlank(printing.ilStatus.Image(i))) << i;
  // Drawn for the log types 1, 3, 4, 6 and 9 only; in order mode "printed"
  // shows the sent image.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(IsBlank(printing.ilLogType.Image(i)), i != 1 && i != 3 && i != 4 && i != 6 && i != 9) << i;
  EXPECT_EQ(ordering.ilLogType.Image(4), ordering.ilLogTypeNet.Image(0));
  EXPECT_NE(printing.ilLogType.Image(4), printing.ilLogTypeNet.Image(0));
  EXPECT_EQ(ordering.ilLogType.Image(3), printing.ilLogType.Image(3));
  EXPECT_TRUE(IsBlank(printing.ilStatus.Image(8)));  // past the end

  QImage sheet(160 + 14 * 72, 600, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  int y = 6;
  y = DrawRow(painter, y, QStringLiteral("ilFlikar_8"), printing.ilFlikar_8);
  y = DrawRow(painter, y, QStringLiteral("ilFlikar_16"), printing.ilFlikar_16);
  y = DrawRow(painter, y, QStringLiteral("ilLogType"), printing.ilLogType);
  y = DrawRow(painter, y, QStringLiteral("ilLogType (beställning)"), ordering.ilLogType);
  y = DrawRow(painter, y, QStringLiteral("ilLogTypeNet"), printing.ilLogTypeNet);
  DrawRow(painter, y, QStringLiteral("ilStatus"), printing.ilStatus);
  // The painter must let go of the image before the image is saved.
  painter.end();
  SaveTestShot(sheet);
}

TEST_F(datamodule, LogTypeCaption) {
  struct Case {
    int type;
    const char *printing;
    const char *ordering;
  };
  const Case cases[] = {{1, "Skapat", "Skapat"},       {3, "Ändrat", "Ändrat"},     {4, "Utskrivet", "Skickat"},
                        {6, "Spärrtjänst", "Spärrtjänst"}, {9, "Borttaget", "Borttaget"}, {0, "", ""},
                        {2, "", ""},                   {-1, "", ""}};
  // Both modes are tried on each type with no module built, so the caption follows the mode at the
  // time of the call. Only type 4 differs; types without a caption give an empty text, also for a
  // negative number.
  for (const Case &c : cases) {
    RegisterUnit().OrderMode = false;
    EXPECT_EQ(LogTypeCaption(c.type), QString::fromUtf8(c.printing)) << c.type;
    RegisterUnit().OrderMode = true;
    EXPECT_EQ(LogTypeCaption(c.type), QString::fromUtf8(c.ordering)) << c.type;
  }
}

// The one data module: the compact command follows the register's engine,
// and the timer, when fired, applies the settings' widths to the main grid.
TEST_F(datamodule, CompactCommandAndWidthTimer) {
  UiRecorder ui;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Kort.sqlite"));
  {
    // The inner scope closes this connection before OpenDatabase opens the same file.
    DbConnection db;
    db.open(BuildConnectionString(file, {}, {}, {}), DbConnection::OpenMode::Create);
    LoadCardRegister(db);
  }
  RegisterUnit().DatabaseDescription = file;
  ASSERT_TRUE(OpenDatabase());
  TfrmDB *module = frmDB();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->parent(), QCoreApplication::instance());
  EXPECT_FALSE(module->timInitGridWidths.isActive());
  EXPECT_EQ(module->timInitGridWidths.interval(), 100);
  EXPECT_TRUE(module->timInitGridWidths.isSingleShot());

  QAction compact(QStringLiteral("Packa och reparera"));
  // Starts out disabled, so that finding it enabled below proves that OpenDatabase did it.
  compact.setEnabled(false);
  // The module outlives this test's local action, which is why the pointer is cleared again at the
  // end.
  module->Packaochreparera1 = &compact;
  ASSERT_TRUE(OpenDatabase());
  EXPECT_EQ(frmDB(), module);  // reused
  EXPECT_TRUE(compact.isEnabled());

  // The set must be open before the grid's columns are built and before its fields can be looked
  // up by name.
  module->TKort.SetSql(QStringLiteral("select * from QzData"));
  module->TKort.Open();
  DbGrid grid;
  SetMainCardGrid(&grid);
  ASSERT_TRUE(BuildCardGridColumns(nullptr, nullptr));
  RegisterUnit().UserColumnWidths = QStringLiteral("ENAMN=150\t");
  module->timInitGridWidths.start();
  // Waiting runs the event loop, without which the timer could not fire. Being single-shot it is
  // inactive once it has, so the widths are applied when the wait succeeds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !module->timInitGridWidths.isActive(); }, ScaledMs(60000)));
  // The field's index serves as the column's section number in the grid.
  const int enamn = module->TKort.FieldByName(QStringLiteral("ENAMN"))->Index();
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(enamn), 150);
  grid.resize(900, 330);
  SaveTestShot(&grid);

  // A register that cannot be opened: the command is disabled, the sets closed.
  RegisterUnit().DatabaseDescription = dir.filePath(QStringLiteral("Saknas.sqlite"));
  // The failed opening reports itself in a box, which needs its answer beforehand.
  ui.answerBox(IDOK);
  EXPECT_FALSE(OpenDatabase());
  EXPECT_FALSE(compact.isEnabled());
  EXPECT_FALSE(module->TKort.Active());
  module->Packaochreparera1 = nullptr;
}
