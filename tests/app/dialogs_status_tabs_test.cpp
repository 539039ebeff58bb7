/*
 * Checks the chooser that edits a tab-separated string of tab names through a checkable list. The
 * first test drives ChooseStatusTabs from outside: a recorder answers the modal dialog, looks at
 * its ticks, may change them, and the test then compares the string that comes back. The second
 * builds the dialog directly with the data module's image list to check its order, icons and size.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "app/dialogs/status_tabs_dialog.h"
#include "database/register/data_module.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Captions come in list order, not in the order of the input string, so comparing the result
// checks the order as well as the ticks.
QStringList Ticked(const TdlgFlikar *dialog) {
  QStringList ticked;
  for (int i = 0; i < dialog->lvFlikar->count(); ++i)
    if (dialog->lvFlikar->item(i)->checkState() == Qt::Checked) ticked << dialog->lvFlikar->item(i)->text();
  return ticked;
}

}  // namespace

TEST(dialogs, tabsChooserTicksAndReplacesFlikar) {
  struct Case {
    const char *name;
    QString flikar;
    QStringList ticked;                 // when the dialog opens
    // A null edit leaves the ticks as they opened, so the case shows what OK alone does to the
    // string.
    std::function<void(TdlgFlikar *)> edit;
    QString result;
  };
  const auto untickAll = [](TdlgFlikar *d) {
    for (int i = 0; i < d->lvFlikar->count(); ++i) d->lvFlikar->item(i)->setCheckState(Qt::Unchecked);
  };
  // In the first case "Okänd" matches no item and is dropped, while "giltiga" and "ALLA" come back
  // in the list's own spelling and order. Ticking item 1 beside "Borttagna", the last item, gives
  // "Personer\tBorttagna".
  const Case cases[] = {
      {"case ignored, list order", "giltiga\tALLA\tOkänd\tmän", {"Alla", "Giltiga", "Män"}, nullptr,
       "Alla\tGiltiga\tMän"},
      {"untick everything", "Alla\tGiltiga", {"Alla", "Giltiga"}, untickAll, ""},
      {"tick one more", "Borttagna", {"Borttagna"},
       [](TdlgFlikar *d) { d->lvFlikar->item(1)->setCheckState(Qt::Checked); },
       "Personer\tBorttagna"},
      {"empty", "", {}, nullptr, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UiRecorder ui;
    // The answer must be registered before ChooseStatusTabs runs, since the dialog opens and
    // closes inside that call.
    ui.answerDialog([&c](QDialog *dialog) {
      auto *form = static_cast<TdlgFlikar *>(dialog);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("Flikar"));
      EXPECT_EQ(form->lvFlikar->count(), 14);
      EXPECT_EQ(Ticked(form), c.ticked);
      if (c.edit) c.edit(form);
      SaveTestShot(form);
      form->btOK->click();
      return form->result();
    });
    QString flikar = c.flikar;
    EXPECT_TRUE(ChooseStatusTabs(flikar));
    EXPECT_EQ(flikar, c.result);
  }

  UiRecorder ui;
  ui.answerDialog([&untickAll](QDialog *dialog) {
    untickAll(static_cast<TdlgFlikar *>(dialog));
    return int(QDialog::Rejected);
  });
  // After a rejection the string must be unchanged, even though every item was unticked in the
  // dialog.
  QString flikar = QStringLiteral("Alla\tMän");
  EXPECT_FALSE(ChooseStatusTabs(flikar));
  EXPECT_EQ(flikar, QStringLiteral("Alla\tMän"));
}

TEST(dialogs, tabsChooserShowsTheDataModuleIcons) {
  TfrmDB module(nullptr);
  ASSERT_EQ(module.ilFlikar_16.Count(), 14);
  TdlgFlikar form;
  form.Setup(QStringLiteral("Alla\tAnsökningar\tKlara för tillv.\tGiltiga\tAvslag\tSpärrade\t"
                            "Makulerade\tUtgångna"),
             &module.ilFlikar_16);
  EXPECT_EQ(form.lvFlikar->item(0)->text(), QStringLiteral("Alla"));
  EXPECT_EQ(form.lvFlikar->item(13)->text(), QStringLiteral("Borttagna"));
  // First, middle and last item; both images are converted to one format so that only the pixels
  // decide.
  for (int i : {0, 6, 13})
    EXPECT_EQ(form.lvFlikar->item(i)->icon().pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32),
              module.ilFlikar_16.Image(i).convertToFormat(QImage::Format_ARGB32))
        << i;
  SaveTestShot(&form);
  // Every item is in view: the list needs no scrolling.
  for (int i = 0; i < form.lvFlikar->count(); ++i)
    EXPECT_TRUE(form.lvFlikar->viewport()->rect().contains(
        form.lvFlikar->visualItemRect(form.lvFlikar->item(i))))
        << i;
}
