// The global-replace dialog and its request.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/ui/control_helpers.h"
#include "database/register/register_unit.h"
#include "records/replace/change_value.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Each test starts with no remembered column and no remembered request. Both live outside the
// fixture and survive from one dialog run to the next within a test, which
// ShiftRestoresTheLastRequest relies on.
class changevalue : public ::testing::Test {
 protected:
  void SetUp() override {
    LastReplaceField().clear();
    ChangeValueState().clear();
    // Stands in for the register's value lists. Status gives code=(caption) pairs split by tabs
    // after the !!AliasValues mark; other columns give plain values, one to a line.
    SetReplaceValueListProvider([](const QString &column) {
      if (column.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("!!AliasValues\t5=(Ansökan)\t1=(Giltigt)\t3=(Spärrat)");
      return QStringLiteral("Lund\r\nMalmö");
    });
  }
  void TearDown() override {
    // The provider and the Shift override are global as well. ShiftRestoresTheLastRequest ends
    // with the override at 0, which would otherwise carry over into later tests.
    SetReplaceValueListProvider({});
    SetShiftDownOverride(-1);
  }
  // Runs the dialog on the register's columns; Fill sets it up and the
  // dialog is confirmed with OK when it allows it.
  ChangeValueRequest run(const std::function<void(TdlgChangeValue &)> &fill, bool partialAllowed = true) {
    UiRecorder ui;
    ui.answerDialog([&](QDialog *dialog) {
      auto &change = dynamic_cast<TdlgChangeValue &>(*dialog);
      fill(change);
      // Must be read before the click. A disabled button ignores click(), so the dialog's result
      // stays unaccepted and the request comes back empty.
      okEnabled_ = change.btOK->isEnabled();
      change.btOK->click();
      return change.result();
    });
    return ShowChangeValue(GetFieldCaptionsWithoutPersonId(), partialAllowed);
  }
  static void chooseColumn(TdlgChangeValue &d, const QString &caption) {
    // An unknown caption makes findText give -1, which deselects the column without failing here;
    // the test then fails later, on the request.
    d.cbFields->setCurrentIndex(d.cbFields->findText(caption));
  }
  static void type(QComboBox *box, const QString &text) {
    // Selecting everything first makes the insert replace the old text; with an empty text it just
    // empties the box.
    box->lineEdit()->selectAll();
    box->lineEdit()->insert(text);
  }
  bool okEnabled_ = false;
};

}  // namespace

TEST_F(changevalue, StatusCaptionGivesItsCode) {
  const ChangeValueRequest request = run([](TdlgChangeValue &d) {
    chooseColumn(d, QStringLiteral("Status"));
    // The list is filled by the drop-down handler, so it has to run before findText can find a
    // caption. The same handler serves both boxes, told apart by its argument.
    d.ComboBox1DropDown(d.ComboBox1);
    EXPECT_EQ(d.ComboBox1->itemText(0), QStringLiteral("%"));
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("(Spärrat)")));
    d.ComboBox1DropDown(d.ComboBox2);
    d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QStringLiteral("(Giltigt)")));
    d.show();
    d.ComboBox1->showPopup();
    SaveTestShot(&d);
    d.ComboBox1->hidePopup();
  });
  EXPECT_EQ(request.column, QStringLiteral("Status"));
  // The request carries codes, not captions: (Spärrat) goes back to 3 through the pair
  // 3=(Spärrat), and (Giltigt) to 1.
  EXPECT_EQ(request.from, QStringLiteral("3"));
  EXPECT_EQ(request.to, QStringLiteral("1"));
  EXPECT_EQ(LastReplaceField(), QStringLiteral("Status"));
}

TEST_F(changevalue, OkNeedsTwoDifferentValues) {
  const struct {
    QString from, to;
    // Only equality blocks OK: an empty search value is allowed as long as the new value differs
    // from it.
    bool ok;
  } cases[] = {{"%", "X", true}, {"Lund", "Lund", false}, {"", "", false}, {"", "X", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.from.toStdString() + "/" + c.to.toStdString());
    const ChangeValueRequest request = run([&c](TdlgChangeValue &d) {
      type(d.ComboBox1, c.from);
      type(d.ComboBox2, c.to);
    });
    EXPECT_EQ(okEnabled_, c.ok);
    EXPECT_EQ(request.IsEmpty(), !c.ok);
  }
}

TEST_F(changevalue, RequestTextAndReferences) {
  ChangeValueRequest request = run([](TdlgChangeValue &d) {
    chooseColumn(d, QStringLiteral("Adress"));
    type(d.ComboBox1, QStringLiteral("Storgatan 1"));
    // TAB, CR and LF cannot stand in a value, pasted or typed.
    type(d.ComboBox2, QStringLiteral("{Förnamn}\t {Efternamn}\r\n"));
    d.ckCase->setChecked(true);
  });
  EXPECT_EQ(request.to, QStringLiteral("{Fnamn} {Enamn}"));
  // The order is column, from, to, then the flags for case, whole value and partial, each closed
  // by a tab. Here case was ticked, whole is ticked from the start, and partial is 0 because of
  // that.
  EXPECT_EQ(request.ToTabLine(), QStringLiteral("UtAdress\tStorgatan 1\t{Fnamn} {Enamn}\t1\t1\t0\t"));
  EXPECT_EQ(ChangeValueRequest::FromTabLine(request.ToTabLine()).ToTabLine(), request.ToTabLine());

  // Partial replacement only while the whole value need not match, and
  // never when the caller does not allow it.
  request = run([](TdlgChangeValue &d) {
    type(d.ComboBox1, QStringLiteral("gatan"));
    type(d.ComboBox2, QStringLiteral("vägen"));
    EXPECT_FALSE(d.ckOnlyMatching->isEnabled());
    d.ckWhole->setChecked(false);
    EXPECT_TRUE(d.ckOnlyMatching->isEnabled());
  });
  // Nothing ticked ckOnlyMatching, so partial is its starting choice once ckWhole is off.
  EXPECT_TRUE(request.partial);
  request = run(
      [](TdlgChangeValue &d) {
        type(d.ComboBox1, QStringLiteral("gatan"));
        type(d.ComboBox2, QStringLiteral("vägen"));
        d.ckWhole->setChecked(false);
        d.ckOnlyMatching->setChecked(true);
      },
      false);
  // Whole and partial are both 0: the tick set by the code is ignored when the caller forbids
  // partial replacement.
  EXPECT_TRUE(request.ToTabLine().endsWith(QStringLiteral("\t0\t0\t")));
}

TEST_F(changevalue, ShiftRestoresTheLastRequest) {
  run([](TdlgChangeValue &d) {
    chooseColumn(d, QStringLiteral("Postnr & ort"));
    type(d.ComboBox1, QStringLiteral("Lund"));
    type(d.ComboBox2, QStringLiteral("Malmö"));
    d.ckWhole->setChecked(false);
    d.ckCase->setChecked(true);
  });
  SetShiftDownOverride(1);
  // The empty fill leaves the dialog as it opened, so both the values and the flags must come from
  // the kept request.
  const ChangeValueRequest again = run([](TdlgChangeValue &) {});
  EXPECT_EQ(again.ToTabLine(), QStringLiteral("Postnrort\tLund\tMalmö\t1\t0\t1\t"));
  // Without Shift the dialog starts afresh on the same column.
  SetShiftDownOverride(0);
  const ChangeValueRequest fresh = run([](TdlgChangeValue &d) {
    EXPECT_TRUE(d.ComboBox1->currentText().isEmpty());
    type(d.ComboBox2, QStringLiteral("x"));
  });
  // The column is remembered without Shift too, while the search value is empty and the flags are
  // back to 0, 1, 0.
  EXPECT_EQ(fresh.ToTabLine(), QStringLiteral("Postnrort\t\tx\t0\t1\t0\t"));
}
