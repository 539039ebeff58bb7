// The card list's visible columns and the extra person fields.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSet>
#include <QPushButton>
#include <QTest>

#include "database/record_set.h"
#include "records/columns/display_fields.h"
#include "tests/database/card_register_cases.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The lookup goes by the column name stored under kColumnRole, not by the visible text, because a
// caption can be renamed. A miss records a failure and returns null, so callers must pass a column
// that is in the list.
QListWidgetItem *ItemOf(QListWidget *list, const QString &column) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(kColumnRole).toString().compare(column, Qt::CaseInsensitive) == 0) return list->item(i);
  ADD_FAILURE() << "no item for " << column.toStdString();
  return nullptr;
}

// Clicks an extra field's item until its rename box shows, types Text and
// clicks another item.
void Rename(TdlgDisplayFields &d, const QString &column, const QString &text, bool shot = false) {
  QListWidgetItem *item = ItemOf(d.CheckListBox2, column);
  for (int i = 0; i < 3; ++i) d.CheckListBox2Click(item);
  // An ASSERT here leaves just this helper: the calling lambda goes on to its next step, though
  // the test is marked as failed.
  ASSERT_FALSE(d.Edit1->isHidden());
  // The old caption is emptied first, so an empty text leaves the box empty and the loop below
  // types nothing.
  d.Edit1->selectAll();
  d.Edit1->del();
  // Typed key by key (QTest types only ASCII; other letters are inserted
  // as a keyboard layout would).
  for (const QChar ch : text) {
    // In "F;är=g" the ";" and "=" go in as real key presses, while "ä" (228) is inserted.
    if (ch.unicode() < 128)
      QTest::keyClick(d.Edit1, ch.toLatin1());
    else
      d.Edit1->insert(QString(ch));
  }
  if (shot) {
    d.show();
    SaveTestShot(&d);
  }
  // Leaving the item is what ends the rename, so the click must land on a different one: Extra2
  // after Extra1, otherwise Extra1. Both must be in the list.
  d.CheckListBox2Click(ItemOf(d.CheckListBox2, column == QLatin1String("Extra1") ? QStringLiteral("Extra2")
                                                                                  : QStringLiteral("Extra1")));
}

// The answer is queued before ShowDisplayFields opens the dialog. The handler holds fill by
// reference, so it must run before this function returns. A dialog of another class makes the
// reference cast throw.
bool RunDialog(const std::function<void(TdlgDisplayFields &)> &fill) {
  UiRecorder ui;
  ui.answerDialog([&fill](QDialog *dialog) {
    auto &d = dynamic_cast<TdlgDisplayFields &>(*dialog);
    fill(d);
    d.btOK->click();
    return d.result();
  });
  return ShowDisplayFields();
}

}  // namespace

CARD_REGISTER_CASE_PLAIN(displayfields, HideRenameAndDropExtraFields) {
  RecordSet &cards = frmDB()->TKort;
  // The record set is open before the dialog runs, so the test can see the choice reach the
  // field's visibility as well as the stored list.
  cards.SetSql(QStringLiteral("select * from QzData"));
  cards.Open();
  // Names in these lists are closed by a tab, which is why the checks below compare with
  // "Enamn\t".
  RegisterUnit().ActiveExtraFields = QStringLiteral("Extra1\tExtra2\tExtra3\t");
  ASSERT_TRUE(RunDialog([](TdlgDisplayFields &d) {
    ItemOf(d.CheckListBox1, QStringLiteral("Enamn"))->setCheckState(Qt::Unchecked);
    EXPECT_EQ(ItemOf(d.CheckListBox1, QStringLiteral("Enamn"))->text(), QStringLiteral("Efternamn"));
    // ";" and "=" never reach the name.
    Rename(d, QStringLiteral("Extra2"), QStringLiteral("F;är=g"), true);
    ItemOf(d.CheckListBox2, QStringLiteral("Extra3"))->setCheckState(Qt::Unchecked);
  }));
  EXPECT_TRUE(RegisterUnit().HiddenColumns.startsWith(QStringLiteral("Enamn\t")))
      << RegisterUnit().HiddenColumns.toStdString();
  EXPECT_FALSE(cards.FindField(QStringLiteral("ENAMN"))->Visible());
  EXPECT_EQ(GetFieldCaption(QStringLiteral("Extra2")), QStringLiteral("Färg"));
  EXPECT_FALSE(ColumnListHas(RegisterUnit().ActiveExtraFields, QStringLiteral("Extra3")));
  EXPECT_TRUE(ColumnListHas(RegisterUnit().ActiveExtraFields, QStringLiteral("Extra2")));

  // An empty name brings the built-in caption back; the column order stays.
  const QString order = RegisterUnit().ColumnOrder;
  // The item is found although its caption is now "Färg", since ItemOf compares column names.
  ASSERT_TRUE(RunDialog([](TdlgDisplayFields &d) { Rename(d, QStringLiteral("Extra2"), QString()); }));
  EXPECT_EQ(GetFieldCaption(QStringLiteral("Extra2")), QStringLiteral("Övrigt 2"));
  EXPECT_EQ(RegisterUnit().ColumnOrder, order);

  // Cancel changes nothing.
  const QString hidden = RegisterUnit().HiddenColumns;
  UiRecorder ui;
  ui.answerDialog([](QDialog *dialog) {
    auto &d = dynamic_cast<TdlgDisplayFields &>(*dialog);
    ItemOf(d.CheckListBox1, QStringLiteral("Fnamn"))->setCheckState(Qt::Unchecked);
    // Rejected is returned without a click on OK, which is why RunDialog is not used here.
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ShowDisplayFields());
  EXPECT_EQ(RegisterUnit().HiddenColumns, hidden);
}

CARD_REGISTER_CASE_PLAIN(displayfields, ItemKeepsItsColumn) {
  // Extra1 gets the same caption as the built-in Enamn column. Hiding must follow the item's
  // column, as a lookup by caption could hit the wrong one.
  RegisterUnit().UserFieldCaptions = QStringLiteral("Extra1=Efternamn");
  RegisterUnit().HiddenColumns.clear();
  ASSERT_TRUE(RunDialog([](TdlgDisplayFields &d) {
    ItemOf(d.CheckListBox1, QStringLiteral("Enamn"))->setCheckState(Qt::Unchecked);
  }));
  EXPECT_EQ(RegisterUnit().HiddenColumns, QStringLiteral("Enamn\t"));
}

// Every column's check box is in sight, in two columns, with the default 24
// columns and with a longer stored order; the lower part moves down with the
// list.
CARD_REGISTER_CASE_PLAIN(displayfields, EveryColumnInSightInTwoColumns) {
  // The leading tab separates Extra4 from the last default name.
  for (const QString &extra : {QString(), QStringLiteral("\tExtra4\tExtra5\tExtra6\tExtra7")}) {
    RegisterUnit().ColumnOrder = QString::fromUtf8(kDefaultColumnOrder) + extra;
    TdlgDisplayFields d;
    d.Setup();
    d.show();
    QListWidget *list = d.CheckListBox1;
    ASSERT_GE(list->count(), 24);
    // Items in the same visual column share a left edge, so two distinct values mean two columns.
    QSet<int> lefts;
    for (int i = 0; i < list->count(); ++i) {
      const QRect shown = list->visualItemRect(list->item(i));
      EXPECT_TRUE(list->viewport()->rect().contains(shown)) << list->item(i)->text().toStdString();
      lefts.insert(shown.left());
    }
    EXPECT_EQ(lefts.size(), 2);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // Together these three checks run down the dialog: list above the label, second list above the
    // buttons, buttons inside the window.
    EXPECT_LE(list->geometry().bottom(), d.laOther->y());
    EXPECT_LE(d.CheckListBox2->geometry().bottom(), d.btOK->y());
    EXPECT_LE(d.btOK->geometry().bottom(), d.height());
    // The item count in the picture's name keeps the two rounds apart.
    SaveTestShot(&d, QString::number(list->count()));
  }
}
