/*
 * Drives the item-ticking dialog in two ways: through CheckItemsDialog, where a handler queued on
 * UiRecorder plays the user, and directly on TdlgCheckItems after Setup. Items go in as
 * TAB-separated key=text entries and the selection as TAB-separated keys, and the ticks are turned
 * back into keys on the way out. The handler has to be queued before the call that opens the
 * dialog, because its return value decides how that call ends.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/dialogs/check_items_dialog.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

QStringList ShownTexts(const TdlgCheckItems *dialog) {
  QStringList texts;
  for (int i = 0; i < dialog->cklbCheck->count(); ++i) texts << dialog->cklbCheck->item(i)->text();
  return texts;
}

// Flips the state on the item itself and not by a mouse event, so whatever the dialog does in
// response hangs on the list's change signal.
void ClickItem(TdlgCheckItems *dialog, int row) {
  QListWidgetItem *item = dialog->cklbCheck->item(row);
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

}  // namespace

TEST(dialogs, checkitemsSplitTickAndReturnKeys) {
  struct Case {
    const char *name;
    QString items;
    QString selection;
    QStringList shown;
    QList<bool> ticks;
    QString okSelection;  // what OK returns without any click
  };
  // In "key and text" the selection "a" ticks key A despite its case, and OK gives back the list's
  // spelling, "A". "Gamma" has no "=", so it is both key and text. "C=x=y" is split at the first
  // "=" only, into key C and text "x=y".
  const Case cases[] = {
      {"key and text", "A=Alpha\tB=Beta\tGamma", "a\tGamma", {"Alpha", "Beta", "Gamma"},
       {true, false, true}, "A\tGamma"},
      {"unknown keys dropped", "A=Alpha\tB=Beta", "X\tB\tY", {"Alpha", "Beta"}, {false, true}, "B"},
      {"empty list", "", "A\tB", {}, {}, ""},
      {"trailing TAB", "A=Alpha\tB=Beta\t", "B", {"Alpha", "Beta"}, {false, true}, "B"},
      {"duplicate keys", "A=Ett\tA=Två", "A", {"Ett", "Två"}, {true, true}, "A\tA"},
      {"empty text or key", "A=\t=Alpha\tC=x=y", "A\tC", {"", "Alpha", "x=y"},
       {true, false, true}, "A\tC"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UiRecorder ui;
    ui.answerDialog([&c](QDialog *dialog) {
      auto *form = static_cast<TdlgCheckItems *>(dialog);
      EXPECT_EQ(ShownTexts(form), c.shown);
      EXPECT_EQ(form->Ticks(), c.ticks);
      SaveTestShot(form);
      return int(QDialog::Accepted);
    });
    QString selection = c.selection;
    // The selection is both input and output: "X\tB\tY" goes in, and with only A and B in the list
    // "B" comes out.
    EXPECT_TRUE(CheckItemsDialog(selection, c.items, QString(), QString(), QString()));
    EXPECT_EQ(selection, c.okSelection);
  }

  // "Avbryt" leaves the selection as it was, ticks or not.
  UiRecorder ui;
  ui.answerDialog([](QDialog *dialog) {
    auto *form = static_cast<TdlgCheckItems *>(dialog);
    // Ticks A beside the selected B, so a cancel that still copied the ticks would return "A\tB"
    // and be noticed.
    ClickItem(form, 0);
    form->btCancel->click();
    return form->result();
  });
  QString selection = QStringLiteral("X\tB");
  EXPECT_FALSE(CheckItemsDialog(selection, QStringLiteral("A=Alpha\tB=Beta"), QString(), QString(),
                                QString()));
  EXPECT_EQ(selection, QStringLiteral("X\tB"));
}

TEST(dialogs, checkitemsAllBoxFollowsTheList) {
  // An empty list is neither all ticked nor all unticked, so it counts as mixed.
  EXPECT_EQ(AllState({}), Qt::PartiallyChecked);
  EXPECT_EQ(AllState({true, true}), Qt::Checked);
  EXPECT_EQ(AllState({false}), Qt::Unchecked);
  EXPECT_EQ(AllState({false, true, false}), Qt::PartiallyChecked);

  TdlgCheckItems empty;
  empty.Setup(QString(), QString(), QString(), QString(), QString());
  EXPECT_EQ(empty.cklbAll->checkState(), Qt::PartiallyChecked);

  TdlgCheckItems form;
  form.Setup(QStringLiteral("1\t2\t3"), QStringLiteral("1=Ett\t2=Två\t3=Tre"),
             QStringLiteral("Markera alla"), QStringLiteral("Välj vilka kolumner som visas."),
             QStringLiteral("Kolumner"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Kolumner"));
  EXPECT_EQ(form.laLabel->text(), QStringLiteral("Markera alla"));
  EXPECT_EQ(form.cklbAll->checkState(), Qt::Checked);

  ClickItem(&form, 1);
  EXPECT_EQ(form.cklbAll->checkState(), Qt::PartiallyChecked);
  SaveTestShot(&form);

  // The box's own cycle: grey -> ticked (every item), ticked -> unticked
  // (every item), unticked -> ticked.
  const struct {
    Qt::CheckState box;
    QList<bool> ticks;
  } cycle[] = {{Qt::Checked, {true, true, true}},
               {Qt::Unchecked, {false, false, false}},
               {Qt::Checked, {true, true, true}}};
  // The steps build on each other: the first click starts from the grey state left by unticking
  // row 1.
  for (const auto &step : cycle) {
    form.cklbAll->click();
    EXPECT_EQ(form.cklbAll->checkState(), step.box);
    EXPECT_EQ(form.Ticks(), step.ticks);
  }
  // The cycle ended with every row ticked, so these three clicks untick them all. Ticking row 2
  // again gives a mixed list, and its key "3" is returned, not its text.
  ClickItem(&form, 0);
  ClickItem(&form, 1);
  ClickItem(&form, 2);
  EXPECT_EQ(form.cklbAll->checkState(), Qt::Unchecked);
  ClickItem(&form, 2);
  EXPECT_EQ(form.cklbAll->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(form.TickedKeys(), QStringLiteral("3"));
}

TEST(dialogs, checkitemsWithoutInfoIsNarrower) {
  TdlgCheckItems withInfo;
  withInfo.Setup(QString(), QStringLiteral("A"), QString(), QStringLiteral("Förklaring"), QString());
  TdlgCheckItems without;
  without.Setup(QString(), QStringLiteral("A"), QString(), QString(), QString());
  // isVisibleTo is asked because neither dialog has been shown; isVisible would be false for both.
  EXPECT_TRUE(withInfo.paInfo->isVisibleTo(&withInfo));
  EXPECT_FALSE(without.paInfo->isVisibleTo(&without));
  EXPECT_EQ(withInfo.width() - without.width(), withInfo.paInfo->width());
  // An empty caption falls back on this title.
  EXPECT_EQ(without.windowTitle(), QStringLiteral("Välj"));
  // Nothing of the list lies under the hidden panel's old place or off the window.
  EXPECT_LT(without.cklbCheck->x(), without.paInfo->width());
  EXPECT_LE(without.btCancel->geometry().right(), without.width());
  SaveTestShot(&without);
}
