// The two questions of the holder synchronisation.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "card_data_fixture.h"
#include "database/card_data/person_images.h"
#include "database/register/register_unit.h"
#include "database/ui/db_grid.h"
#include "records/register_dialogs/person_match_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

// Each test queues a handler with UiRecorder before the call that opens the dialog. The handler
// inspects and clicks the live dialog, and copies out what must be checked once it has closed. The
// return value and the in-out arguments then show what the caller gets back from each button.
MORVIK_CARD_DATA_SUITE(matchdialogs);

TEST_P(matchdialogs, SetFindPerson) {
  UiRecorder ui;
  QStringList ticked;
  ui.answerDialog([&ticked](QDialog *dialog) {
    auto &find = dynamic_cast<TdlgSetFindPerson &>(*dialog);
    for (int i = 0; i < find.cklbFields->count(); ++i)
      if (find.cklbFields->item(i)->checkState() == Qt::Checked) ticked.append(find.cklbFields->item(i)->text());
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Kontrollfält"));
    EXPECT_TRUE(find.rbSure->isChecked());
    find.rbAsk->setChecked(true);
    SaveTestShot(dialog);
    find.btOK->click();
    return find.result();
  });
  // The list is tab-separated. "enamn" ticks the choice "Efternamn" despite its case, and comes
  // back spelled "Enamn"; the unknown "NoSuch" ticks nothing and is dropped from the result.
  QString selected = QStringLiteral("enamn\tNoSuch");
  // Mode 1 opens with rbSure checked; the handler's switch to rbAsk brings back 0.
  int mode = 1;
  ASSERT_TRUE(ExecuteSetFindPerson(selected, mode, GetPersonFieldChoices(), QString()));
  EXPECT_EQ(ticked, QStringList{QStringLiteral("Efternamn")});
  EXPECT_EQ(selected, QStringLiteral("Enamn"));
  EXPECT_EQ(mode, 0);
  // Cancel leaves both.
  ui.answerDialog(QDialog::Rejected);
  EXPECT_FALSE(ExecuteSetFindPerson(selected, mode, GetPersonFieldChoices(), QStringLiteral("Egen")));
  EXPECT_EQ(selected, QStringLiteral("Enamn"));
}

TEST_P(matchdialogs, NewPersonMatch) {
  cardRegister();
  // Holder 2 gets a photo because his row is the current one when the dialog opens, so imFoto has
  // a picture to show.
  QImage photo(60, 80, QImage::Format_RGB32);
  photo.fill(Qt::darkGreen);
  ASSERT_TRUE(SavePersonImages(*db_, 2, photo, QImage()));
  UiRecorder ui;
  QStringList rows;
  ui.answerDialog([&rows](QDialog *dialog) {
    auto &match = dynamic_cast<TdlgNewPersonMatch &>(*dialog);
    QAbstractItemModel *model = match.grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < model->columnCount(); ++c)
        cells.append(model->index(r, c).data().toString());
      // The cells are kept as plain text because the model is read only while the dialog is open.
      rows.append(cells.join(QLatin1Char('|')));
    }
    EXPECT_EQ(match.CurrentPersonId(), rows.size() == 2 ? 2 : -1);
    EXPECT_FALSE(match.imFoto->pixmap().isNull());
    SaveTestShot(dialog);
    match.btCancel->click();
    return match.result();
  });
  // A value that is no holder's answer here: cancelling must return false and leave it at 77.
  qint64 kept = 77;
  EXPECT_FALSE(ExecuteNewPersonMatch(QStringLiteral("1\t2"), kept, *db_));
  EXPECT_EQ(kept, 77);
  ASSERT_EQ(rows.size(), 2);
  // Each holder once, with his latest card (holder 2's card 4 was changed on
  // 2018-06-05).
  EXPECT_TRUE(rows.join(QLatin1Char('\n')).contains(QStringLiteral("Erik"))) << rows.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(rows.join(QLatin1Char('\n')).contains(QStringLiteral("2018-06-05")));
  EXPECT_FALSE(rows.join(QLatin1Char('\n')).contains(QStringLiteral("2013-06-11")));

  // "Ja" keeps the current row's holder, "Nej" none.
  ui.answerDialog([](QDialog *dialog) {
    dynamic_cast<TdlgNewPersonMatch &>(*dialog).btYes->click();
    return dialog->result();
  });
  EXPECT_TRUE(ExecuteNewPersonMatch(QStringLiteral("1\t2"), kept, *db_));
  EXPECT_EQ(kept, 2);
  ui.answerDialog([](QDialog *dialog) {
    dynamic_cast<TdlgNewPersonMatch &>(*dialog).btNo->click();
    return dialog->result();
  });
  // "Nej" is an answer too, so the call returns true as for "Ja"; only the -1 in kept tells them
  // apart.
  EXPECT_TRUE(ExecuteNewPersonMatch(QStringLiteral("1\t2"), kept, *db_));
  EXPECT_EQ(kept, -1);
}
