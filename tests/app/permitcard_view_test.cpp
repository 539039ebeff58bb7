// The main window's card view on a fresh installation: the shipped permit
// layout with the selected card's texts, photo and signature.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>

#include "app/cardlist/card_pages.h"
#include "app/cardlist/main_card_list.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "database/card_data/person_images.h"
#include "database/register/data_module.h"
#include "layout_engine/view/rotate_label.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Puts one permit card into a fresh database and checks that the main window draws it. The test
// writes the card row and its person's two JPEG images, has the card list search and load the card
// view, and then compares the label captions on both panels and the photo holder with what was
// stored. The data goes in before the search, since the view is filled from the list's card. A
// second window, created once the first is gone, must show the same texts.
QByteArray Jpeg(const QImage &image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);
  return bytes;
}

// Only direct children are looked at, because children() does not descend; a label nested deeper
// in the panel would be missing from the result.
QStringList Texts(const QWidget *panel) {
  QStringList texts;
  for (QObject *child : panel->children())
    if (auto *label = dynamic_cast<TzrRotateLabel *>(child)) texts.append(label->Caption());
  return texts;
}

// The card's texts on the front and the back of the main window's card view.
void ExpectCardView(const TForm1 &form) {
  // A failed ASSERT here leaves only this function, so the calling test still runs on.
  const QWidget *front = form.findChild<QWidget *>(QStringLiteral("pFram"));
  const QWidget *back = form.findChild<QWidget *>(QStringLiteral("pBak"));
  ASSERT_NE(front, nullptr);
  ASSERT_NE(back, nullptr);
  for (const char *text : {"PARKERINGSTILLSTÅND", "0180-00042-56K-F", "31-MAJ-2019"})
    EXPECT_TRUE(Texts(front).contains(QString::fromUtf8(text))) << text;
  EXPECT_TRUE(Texts(back).contains(QStringLiteral("Anna Berg")));
}

}  // namespace

TEST(permitcard, MainWindowCardViewShowsTheShippedLayout) {
  PrepareStartFolder();
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  StartOptions options;
  ProgramStart start = StartProgram(options);
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  TForm1 &form = *start.window;

  DbConnection &db = frmDB()->ADOConnection1;
  // ID_PERSON 7 ties this row to the images stored below and to the tooltip "7". The date
  // 2019-05-31 is expected on the card as "31-MAJ-2019", and 00042 inside "0180-00042-56K-F".
  db.execute(QStringLiteral(
      "insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, LAYOUT, TILLSTNR, ENAMN, FNAMN, "
      "PERSONNR, GILTIGTTOM, SIGNATUR) values "
      "(1, 7, 1, 2, 0, 2, -1, '00042', 'Berg', 'Anna', '19560412-1234', '2019-05-31', 'anna')"));
  QImage photo(120, 160, QImage::Format_RGB32);
  photo.fill(QColor(0x5A, 0x7D, 0xA8));
  const QImage drawn(FixturePath(QStringLiteral("img/signature.png")));
  QImage signature(drawn.size(), QImage::Format_RGB32);
  signature.fill(Qt::white);
  // The unnamed painter is destroyed at the end of this statement, so the drawing is finished
  // before Jpeg reads the image.
  QPainter(&signature).drawImage(0, 0, drawn);
  ASSERT_TRUE(WritePersonImageStreams(db, 7, Jpeg(photo), Jpeg(signature)));

  form.CardList->FirstSearch();
  form.CardList->Pages().LoadCardView();
  form.PageControl1->setCurrentWidget(form.findChild<QWidget *>(QStringLiteral("tsKort")));
  QApplication::processEvents();

  ExpectCardView(form);
  auto *holder = form.findChild<QLabel *>(QStringLiteral("ImFoto"));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->toolTip(), QStringLiteral("7"));
  EXPECT_EQ(holder->pixmap().size(), QSize(120, 160));
  SaveTestShot(&form);
  form.close();

  // A later main window of the same process has new, empty panels: the same
  // layout file is built on them again.
  start.window.reset();
  TForm1 later;
  later.CardList->FirstSearch();
  later.CardList->Pages().LoadCardView();
  ExpectCardView(later);
}
