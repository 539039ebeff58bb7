// The settings-table editor on the register's "Settings" table, on both
// engines: the two views, the search boxes, adding, changing and deleting
// rows, a row changed meanwhile by another workstation, and the row editor.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "backend_fixture.h"
#include "common/messages/message_boxes.h"
#include "database/record_set.h"
#include "database/register/register_schema.h"
#include "database/ui/db_ini_settings.h"
#include "database/ui/db_grid.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Names the table behind the "System" view. With a table that does not exist, as at the end of the
// first test, the choice is hidden.
const QString kParams = QStringLiteral("systemtable=settings");

// Each test starts from a new register holding the same seven settings, so the counts below (7,
// then 6 after a deletion or 8 after an addition) can be read off SetUp().
class settingseditor : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!ready()) return;
    ASSERT_TRUE(CreateRegister(*db_));
    // Workstation and section are variants so that a row can hold NULL there; name and value are
    // plain text.
    const auto row = [this](const QVariant &ws, const QVariant &section, const QString &name, const QString &value) {
      db_->execute(QStringLiteral("insert into Settings (Workstation, Section, Name, Value) values (?, ?, ?, ?)"),
                   {ws, section, name, value});
    };
    row(QStringLiteral("PC1"), QStringLiteral("Utseende"), QStringLiteral("Top"), QStringLiteral("10"));
    row(QStringLiteral("PC1"), QStringLiteral("Utseende"), QStringLiteral("Left"), QStringLiteral("20"));
    // The line break in the value and the quote and percent sign in the next row are there for the
    // searches, which must take such characters literally.
    row(QStringLiteral("PC2"), QStringLiteral("Databas"), QStringLiteral("Bredd"), QStringLiteral("a\r\nb"));
    row(QStringLiteral("PC1"), QStringLiteral("O'Hara"), QStringLiteral("50%"), QStringLiteral("q"));
    // QString("") is empty but not null, so these two rows hold '' and belong to the "System"
    // view. The last row holds NULL in the same columns and must stay out of it.
    row(QString(""), QString(""), QStringLiteral("Nytt kort - Status"), QStringLiteral("1"));
    row(QString(""), QString(""), QStringLiteral("Leta efter uppdatering vid uppstart"), QStringLiteral("0"));
    row(QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::QString)), QStringLiteral("Gammal"),
        QStringLiteral("v"));
  }

  // The shown columns, left to right, as field=width.
  static QStringList shownColumns(const DbGrid &grid) {
    QStringList names;
    const QHeaderView *header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
      const int logical = header->logicalIndex(visual);
      if (header->isSectionHidden(logical)) continue;
      names.append(grid.DataSet()->Field(logical)->FieldName().toLower() + QLatin1Char('=') +
                   QString::number(header->sectionSize(logical)));
    }
    return names;
  }

  // Sorted, so the result does not depend on the order the engine returns. It leaves the set past
  // its last row, so a test that needs a current row must go to it afterwards.
  static QStringList names(RecordSet &set) {
    QStringList result;
    for (set.First(); !set.Eof(); set.Next()) result.append(set.FieldByName(QStringLiteral("Name"))->AsString());
    result.sort();
    return result;
  }

  // Selects through the grid, as a user would, and then checks that the data set followed. It
  // returns void because ASSERT and FAIL require it; they leave only this function, not the
  // calling test.
  static void goToName(TdlgDbIniSettings &dialog, const QString &name) {
    RecordSet &set = dialog.Query();
    for (set.First(); !set.Eof(); set.Next())
      if (set.FieldByName(QStringLiteral("Name"))->AsString() == name) {
        // RecNo() counts from 1 and model rows from 0, so record 3 is row 2.
        const int row = set.RecNo() - 1;
        const QModelIndex index = dialog.dgSettings->model()->index(row, set.FieldByName(QStringLiteral("Name"))->Index());
        dialog.dgSettings->setCurrentIndex(index);
        ASSERT_EQ(set.FieldByName(QStringLiteral("Name"))->AsString(), name);
        return;
      }
    FAIL() << "no row " << name.toStdString();
  }

  // Reads the table directly, not the dialog's data set, so it shows what was really saved. NULL
  // and '' both come back as empty text.
  QString stored(const QString &name, const char *column) {
    return db_->selectValue(QStringLiteral("select %1 from Settings where Name = ?").arg(QLatin1String(column)), {name})
        .toString();
  }

  // Changing a combo box from code does not emit activated(), which Qt keeps for the user's
  // choice, so it is emitted by hand. Text that is not in the list gives index -1 and stands only
  // as typed text.
  static void choose(QComboBox *box, const QString &text) {
    box->setCurrentText(text);
    const int index = box->findText(text);
    if (index >= 0) box->setCurrentIndex(index);
    emit box->activated(index);
  }
};

TEST_P(settingseditor, views_and_system_rows) {
  // A plain return from SetUp() does not stop the test body, so each test asks again before using
  // the database.
  if (!ready()) return;
  TdlgDbIniSettings dialog(*db_, kParams);
  // A fixed size keeps the column widths checked below repeatable.
  dialog.resize(900, 420);
  dialog.show();
  EXPECT_FALSE(dialog.rbSystem->isHidden());
  // These are the fields in screen order; the search boxes start at the second column, so box 0 is
  // workstation, 1 section and 2 name.
  EXPECT_EQ(shownColumns(*dialog.dgSettings),
            (QStringList{"settingid=50", "workstation=140", "section=140", "name=140", "value=220"}));
  EXPECT_EQ(dialog.dgSettings->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
  EXPECT_EQ(dialog.Query().RecordCount(), 7);
  EXPECT_EQ(dialog.laStatus->text(), QStringLiteral("1 / 7"));
  // The boxes stand above their columns and carry their fields.
  EXPECT_EQ(dialog.cbSearch[1]->toolTip().toLower(), QStringLiteral("section"));
  // The section column is 140 wide, and its search panel takes one pixel more.
  EXPECT_EQ(dialog.paSearch[1]->width(), 141);
  // The shot shows the open list over the dialog.
  dialog.cbSearch[2]->showPopup();
  SaveTestShot(&dialog, QStringLiteral("-settings"));
  dialog.cbSearch[2]->hidePopup();

  // Clicked with the mouse, so the button's own handling is tested along with the view it opens.
  QTest::mouseClick(dialog.rbSystem, Qt::LeftButton);
  EXPECT_TRUE(dialog.SystemView());
  EXPECT_TRUE(dialog.paSearch[0]->isHidden());
  // Two columns remain and share the width equally, whatever widths they had in the full view.
  EXPECT_EQ(shownColumns(*dialog.dgSettings), (QStringList{"name=346", "value=346"}));
  // Only rows with an empty (not NULL) workstation and section.
  EXPECT_EQ(names(dialog.Query()),
            (QStringList{"Leta efter uppdatering vid uppstart", "Nytt kort - Status"}));
  // The "System" view has no search boxes.
  SaveTestShot(&dialog, QStringLiteral("-system"));

  // Without the system table there is no "System" choice.
  TdlgDbIniSettings other(*db_, QStringLiteral("systemtable=nosuchtable"));
  EXPECT_TRUE(other.rbSystem->isHidden());
}

TEST_P(settingseditor, search_boxes) {
  if (!ready()) return;
  TdlgDbIniSettings dialog(*db_, kParams);
  // The list: an empty line, "(Empty)" and the values under the other boxes.
  dialog.cbSearch[0]->setCurrentText(QStringLiteral("PC2"));
  // Only PC2's section is offered, since box 0 narrows the list; "Utseende" and "O'Hara" belong to
  // PC1.
  dialog.FillSearchBox(1);
  QStringList items;
  for (int i = 0; i < dialog.cbSearch[1]->count(); ++i) items.append(dialog.cbSearch[1]->itemText(i));
  EXPECT_EQ(items, (QStringList{"", "(Empty)", "Databas"}));
  // Emptied again, so the first box does not narrow the cases below.
  dialog.cbSearch[0]->setCurrentText(QString());

  struct Case {
    int box;
    QString text;
    QStringList expected;
  };
  // Text in double quotes is searched for without them, so "50%" finds the one row with that name.
  // The last case would match the whole table if it were pasted into the SQL; as a value it finds
  // nothing.
  const Case cases[] = {
      // '' and NULL alike.
      {1, QStringLiteral("(Empty)"), {"Gammal", "Leta efter uppdatering vid uppstart", "Nytt kort - Status"}},
      {0, QStringLiteral("PC1"), {"50%", "Left", "Top"}},
      // Quotes and "%" are values, not SQL.
      {1, QStringLiteral("\"O'Hara\""), {"50%"}},
      {2, QStringLiteral("\"50%\""), {"50%"}},
      {2, QStringLiteral("x' or '1'='1"), {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // The boxes work together, so the text of the previous case has to go before the next one is
    // tried.
    dialog.btClearClick();
    choose(dialog.cbSearch[c.box], c.text);
    EXPECT_EQ(names(dialog.Query()), c.expected);
  }
  // The last case left the grid empty, so seven rows show that the button both clears the boxes
  // and runs the query again.
  QTest::mouseClick(dialog.btClear, Qt::LeftButton);
  EXPECT_EQ(dialog.Query().RecordCount(), 7);
  EXPECT_TRUE(dialog.cbSearch[1]->currentText().isEmpty());
}

TEST_P(settingseditor, delete_asks_first) {
  if (!ready()) return;
  UiRecorder recorder;
  TdlgDbIniSettings dialog(*db_, kParams);
  goToName(dialog, QStringLiteral("Left"));
  // Answering No first shows that the question comes before the deletion: the row, its value and
  // the Modified() flag are as before.
  recorder.answerBox(IDNO);
  QTest::mouseClick(dialog.btDelete, Qt::LeftButton);
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Är du säker på att du vill ta bort den här uppgiften?"));
  EXPECT_EQ(recorder.boxes()[0].flags, unsigned(MB_ICONQUESTION | MB_YESNO));
  EXPECT_FALSE(dialog.Modified());
  EXPECT_EQ(stored(QStringLiteral("Left"), "Value"), QStringLiteral("20"));

  recorder.answerBox(IDYES);
  QTest::mouseClick(dialog.btDelete, Qt::LeftButton);
  // Modified() turns true only now that a row is gone.
  EXPECT_TRUE(dialog.Modified());
  EXPECT_EQ(db_->selectValue(QStringLiteral("select count(*) from Settings where Name = 'Left'")).toInt(), 0);
  EXPECT_EQ(dialog.Query().RecordCount(), 6);
}

// A system row is edited without its workstation and section being shown, and saving must not put
// anything into them.
TEST_P(settingseditor, edit_in_system_view_leaves_workstation) {
  if (!ready()) return;
  UiRecorder recorder;
  TdlgDbIniSettings dialog(*db_, kParams);
  dialog.show();
  // The view is switched before the row is looked up, since switching changes which rows the data
  // set holds.
  dialog.ShowSystemView();
  goToName(dialog, QStringLiteral("Nytt kort - Status"));
  recorder.answerDialog([](QDialog *shown) {
    auto *editor = dynamic_cast<TdlgEditDbSetting *>(shown);
    EXPECT_TRUE(editor);
    // ASSERT cannot be used in a lambda that returns a value, so the check is written out; 0 is
    // QDialog::Rejected and closes the dialog unsaved.
    if (!editor) return 0;
    EXPECT_TRUE(editor->edWorkStation->isHidden());
    EXPECT_TRUE(editor->laSection->isHidden());
    // The name field moves up to where the hidden workstation field stands, so no gap is left.
    EXPECT_EQ(editor->edName->y(), editor->edWorkStation->y());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit setting"));
    editor->show();
    SaveTestShot(editor, QStringLiteral("-system"));
    editor->meValue->setPlainText(QStringLiteral("2"));
    return int(QDialog::Accepted);
  });
  // A double click on a row opens the editor, the same one the edit button opens in a later test.
  emit dialog.dgSettings->doubleClicked(dialog.dgSettings->currentIndex());
  EXPECT_TRUE(dialog.Modified());
  EXPECT_EQ(stored(QStringLiteral("Nytt kort - Status"), "Value"), QStringLiteral("2"));
  // Both still read as empty, so the row stays among the system rows.
  EXPECT_EQ(stored(QStringLiteral("Nytt kort - Status"), "Workstation"), QString(""));
  EXPECT_EQ(stored(QStringLiteral("Nytt kort - Status"), "Section"), QString(""));
}

// Follows the whole path from ShowDbIniSettings through the new-row button to the table, and then
// checks what the function returns.
TEST_P(settingseditor, new_row_and_result) {
  if (!ready()) return;
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *shown) {
    auto *dialog = dynamic_cast<TdlgDbIniSettings *>(shown);
    EXPECT_TRUE(dialog);
    if (!dialog) return 0;
    // The click opens the row editor and returns when that closes, so the answer queued second is
    // used up inside the first.
    QTest::mouseClick(dialog->btNew, Qt::LeftButton);
    return int(QDialog::Rejected);
  });
  // The row editor's answer follows the editor window's.
  recorder.answerDialog([](QDialog *editorShown) {
    auto *editor = static_cast<TdlgEditDbSetting *>(editorShown);
    EXPECT_FALSE(editor->edWorkStation->isHidden());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("New setting"));
    editor->show();
    SaveTestShot(editor, QStringLiteral("-editor"));
    editor->edWorkStation->setText(QStringLiteral("PC9"));
    editor->edSection->setText(QStringLiteral("Utskrift"));
    editor->edName->setText(QStringLiteral("Skrivare"));
    editor->meValue->setPlainText(QStringLiteral("rad 1\nrad 2"));
    return int(QDialog::Accepted);
  });
  // True although the dialog was closed with Rejected: the result tells whether a row was changed,
  // not how the window was left.
  EXPECT_TRUE(ShowDbIniSettings(*db_, kParams));
  EXPECT_EQ(stored(QStringLiteral("Skrivare"), "Workstation"), QStringLiteral("PC9"));
  EXPECT_EQ(stored(QStringLiteral("Skrivare"), "Section"), QStringLiteral("Utskrift"));
  // The edit box works with "\n" alone, and the line break is stored as "\r\n".
  EXPECT_EQ(stored(QStringLiteral("Skrivare"), "Value"), QStringLiteral("rad 1\r\nrad 2"));

  // Browsing only (a sort by a title, a move) gives false.
  recorder.answerDialog([](QDialog *shown) {
    auto *dialog = static_cast<TdlgDbIniSettings *>(shown);
    emit dialog->dgSettings->TitleClick(QStringLiteral("Name"));
    // Row 3 counted from 0 is the fourth, and there are eight rows after the addition, hence "4 /
    // 8".
    dialog->dgSettings->setCurrentIndex(dialog->dgSettings->model()->index(3, 3));
    EXPECT_EQ(dialog->laStatus->text(), QStringLiteral("4 / 8"));
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ShowDbIniSettings(*db_, kParams));
}

// The edit is saved against the values read earlier, so a row that has changed since then is
// refused instead of overwritten.
TEST_P(settingseditor, row_changed_by_another_workstation) {
  if (!ready()) return;
  UiRecorder recorder;
  TdlgDbIniSettings dialog(*db_, kParams);
  goToName(dialog, QStringLiteral("Top"));
  // A second connection to the same register changes the row meanwhile.
  DbConnection other;
  // It must reach the same data: the scratch database on PostgreSQL, or the same file on SQLite.
  other.open(GetParam() == DbBackend::PostgreSQL ? scratchConnectionString()
                                                  : BuildConnectionString(sqliteFile_, {}, {}, {}));
  // Made after the dialog has read the row and before its editor opens, so the dialog still holds
  // 10 while the table holds 99.
  other.execute(QStringLiteral("update Settings set Value = '99' where Name = 'Top'"));
  recorder.answerDialog([](QDialog *shown) {
    static_cast<TdlgEditDbSetting *>(shown)->meValue->setPlainText(QStringLiteral("11"));
    return int(QDialog::Accepted);
  });
  // Queued after the editor's answer, because the error appears only when the accepted edit is
  // saved.
  recorder.answerBox(IDOK);  // the error
  QTest::mouseClick(dialog.btEdit, Qt::LeftButton);
  ASSERT_EQ(recorder.boxes().size(), 1u);
  // The flags also carry the buttons, so the icon bits are masked out before the comparison.
  EXPECT_EQ(recorder.boxes()[0].flags & kMbIconMask, unsigned(MB_ICONERROR));
  EXPECT_FALSE(recorder.boxes()[0].text.isEmpty());
  EXPECT_EQ(stored(QStringLiteral("Top"), "Value"), QStringLiteral("99"));
  // The failed save leaves no edit open. The data set goes back to the 10 it had read, the table
  // keeps the other workstation's 99, and nothing counts as modified.
  EXPECT_EQ(dialog.Query().State(), DataSetState::Browse);
  EXPECT_EQ(dialog.Query().FieldByName(QStringLiteral("Value"))->AsString(), QStringLiteral("10"));
  EXPECT_FALSE(dialog.Modified());
}

TEST_P(settingseditor, row_editor_values) {
  if (!ready()) return;
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *shown) {
    auto *editor = static_cast<TdlgEditDbSetting *>(shown);
    // The "\r\n" that came in is shown as a single "\n".
    EXPECT_EQ(editor->meValue->toPlainText(), QStringLiteral("a\nb"));
    editor->meValue->setPlainText(QStringLiteral("x\ny\n"));
    return int(QDialog::Accepted);
  });
  // The four strings are passed in and written back, so they have to be variables.
  QString ws = QStringLiteral("PC1"), section = QStringLiteral("S"), name = QStringLiteral("N"),
          value = QStringLiteral("a\r\nb");
  EXPECT_TRUE(ExecuteEditDbSetting(ws, section, name, value));
  // The line break at the end is kept too: "x\ny\n" gives two "\r\n".
  EXPECT_EQ(value, QStringLiteral("x\r\ny\r\n"));
  EXPECT_EQ(ws, QStringLiteral("PC1"));

  // With Cancel the caller's strings must stay as they were, so "keep" is read back unchanged.
  recorder.answerDialog(int(QDialog::Rejected));
  value = QStringLiteral("keep");
  EXPECT_FALSE(ExecuteEditDbSetting(ws, section, name, value));
  EXPECT_EQ(value, QStringLiteral("keep"));
}

// Runs the tests above once on each engine, with no prefix before the suite's name.
INSTANTIATE_TEST_SUITE_P(, settingseditor, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL),
                         BackendName);

}  // namespace
