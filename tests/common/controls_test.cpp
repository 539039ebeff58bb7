/*
 * Exercises small helpers for forms: fitting a size, decoding escaped names, selecting list
 * entries, colouring controls, finding components, and a stopwatch kept per thread. The tests
 * share no state of their own; widgets live on the stack or belong to a form there, which deletes
 * them. Where a helper reports success and also changes something, both the result and the state
 * left behind are checked, since a failed call has defined effects too.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "common/text/escaped_names.h"
#include "common/text/fit_size.h"
#include "common/text/tick_timer.h"
#include "common/ui/control_helpers.h"
#include "tests/support/test_support.h"

TEST(controls, FitSizeKeepAspect) {
  struct Case {
    int width, height, maxWidth, maxHeight;
    bool fits;
    int newWidth, newHeight;
  };
  // The side with the larger ratio of size to limit fills its limit and the other is scaled with
  // it: for 400x300 into 200x200 the ratios are 2 and 1.5, so width becomes 200 and height 300 *
  // 200 / 400 = 150. A zero size or a limit below 1 is refused.
  const Case cases[] = {
      {400, 300, 200, 200, true, 200, 150},   // shrinks, width fills
      {100, 50, 400, 400, true, 400, 200},    // grows
      {300, 400, 200, 200, true, 150, 200},   // height fills
      {200, 100, 200, 100, true, 200, 100},   // equal ratios: height fills
      {3, 2, 5, 100, true, 5, 3},             // 3.33 -> 3
      {2, 4, 100, 5, true, 2, 5},             // 2.5 -> 2 (half to even)
      {6, 4, 100, 5, true, 8, 5},             // 7.5 -> 8 (half to even)
      {0, 50, 100, 100, false, 0, 50},
      {50, 0, 100, 100, false, 50, 0},
      {50, 50, 0, 100, false, 50, 50},
      {50, 50, 100, -1, false, 50, 50},
  };
  for (const Case &c : cases) {
    // The function changes its arguments in place, so it gets copies; on refusal they must come
    // back unchanged.
    int width = c.width;
    int height = c.height;
    EXPECT_EQ(FitSizeKeepAspect(width, height, c.maxWidth, c.maxHeight), c.fits)
        << c.width << "x" << c.height << " into " << c.maxWidth << "x" << c.maxHeight;
    EXPECT_EQ(width, c.newWidth) << c.width << "x" << c.height;
    EXPECT_EQ(height, c.newHeight) << c.width << "x" << c.height;
  }
}

TEST(controls, UnescapeNameChars) {
  // Each code has its own two underscores on both sides, so __23____24__ reads as # and then $. A
  // code cut short, such as __2, stays as it is.
  const std::pair<QString, QString> cases[] = {
      {"ed__E4__ndrat__20__datum", "edändrat datum"},
      {"a__2D__b", "a.b"},   // a point, not a dash
      {"a__2e__b", "a-b"},   // a dash, codes ignore case
      {"x__3E__y", "x=y"},   // "=", not ">"
      {"__23____24____25____26____28____29____2B____2C__", "#$%&()+,"},
      {"__3A____3F____40____5E__", ":?@^"},
      {"G__F6__teborg__FC____E5__", "Göteborgüå"},
      {"__41__ ok __2", "__41__ ok __2"},   // not in the table: unchanged
      {"", ""},
  };
  for (const auto &[name, text] : cases) EXPECT_EQ(UnescapeNameChars(name), text) << name.toStdString();
}

TEST(controls, SelectComboItem) {
  QWidget form;
  auto *layout = new QVBoxLayout(&form);
  auto *list = new QComboBox(&form);
  list->addItems({"Giltigt", "Spärrat", "Makulerat"});
  auto *editable = new QComboBox(&form);
  editable->setEditable(true);
  editable->addItems({"Stockholm", "Göteborg"});
  layout->addWidget(list);
  layout->addWidget(editable);

  EXPECT_TRUE(SelectComboItem(list, QStringLiteral("SPÄRRAT"), -1));
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_FALSE(SelectComboItem(list, QStringLiteral("Okänd"), 2));
  EXPECT_EQ(list->currentIndex(), 2);
  // The fallback index is used if it names an entry, here 0 to 2; 3 is the count and so already
  // outside, and the selection is cleared.
  for (const int outside : {-1, 3, 99}) {
    EXPECT_FALSE(SelectComboItem(list, QStringLiteral("Okänd"), outside));
    EXPECT_EQ(list->currentIndex(), -1) << outside;
  }

  // An editable combo takes the unknown text into its field with no entry selected, yet the result
  // is still false.
  EXPECT_FALSE(SelectComboItem(editable, QStringLiteral("Malmö"), -1));
  EXPECT_EQ(editable->currentIndex(), -1);
  EXPECT_EQ(editable->currentText(), QStringLiteral("Malmö"));
  // A hit replaces the typed text with the entry's own spelling.
  EXPECT_TRUE(SelectComboItem(editable, QStringLiteral("göteborg"), -1));
  EXPECT_EQ(editable->currentText(), QStringLiteral("Göteborg"));
  SelectComboItem(editable, QStringLiteral("Malmö"), -1);
  form.show();
  SaveTestShot(&form);

  QListWidget box;
  box.addItems({"Alfa", "Beta"});
  EXPECT_TRUE(SelectListBoxItem(&box, QStringLiteral("beta"), -1));
  EXPECT_EQ(box.currentRow(), 1);
  EXPECT_FALSE(SelectListBoxItem(&box, QStringLiteral("Gamma"), 0));
  EXPECT_EQ(box.currentRow(), 0);
  EXPECT_FALSE(SelectListBoxItem(&box, QStringLiteral("Gamma"), 5));
  EXPECT_EQ(box.currentRow(), -1);
}

TEST(controls, SelectComboItemByNumber) {
  QComboBox combo;
  combo.addItems({"1 - Stockholm", "112 - Solna", "12 - Norrköping", "12 - Motala"});
  // The whole number must match: 112 ends in 12 and stands earlier in the list, but is passed
  // over. Of the two entries with 12 the first wins.
  EXPECT_TRUE(SelectComboItemByNumber(&combo, 12, -1));
  EXPECT_EQ(combo.currentText(), QStringLiteral("12 - Norrköping"));
  EXPECT_TRUE(SelectComboItemByNumber(&combo, 1, -1));
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_FALSE(SelectComboItemByNumber(&combo, 7, 1));
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_FALSE(SelectComboItemByNumber(&combo, 7, 4));
  EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(controls, EnabledColours) {
  QWidget form;
  auto *layout = new QVBoxLayout(&form);
  auto *edit = new QLineEdit(QStringLiteral("Namn"), &form);
  auto *combo = new QComboBox(&form);
  auto *button = new QPushButton(QStringLiteral("Spara"), &form);
  layout->addWidget(edit);
  layout->addWidget(combo);
  layout->addWidget(button);
  const QPalette standard = QApplication::palette();
  const QColor window = standard.color(QPalette::Base);
  const QColor face = standard.color(QPalette::Button);
  // If the palette gave both roles one colour, the checks below could not tell the enabled look
  // from the disabled one.
  ASSERT_NE(window, face);

  SetEditEnabledColored(edit, false);
  SetComboEnabledColored(combo, false);
  SetButtonEnabledColored(button, true);
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base), face);
  EXPECT_EQ(combo->palette().color(QPalette::Disabled, combo->backgroundRole()), face);
  EXPECT_EQ(button->palette().color(QPalette::Active, button->backgroundRole()), window);
  form.show();
  SaveTestShot(&form);

  SetEditEnabledColored(edit, true);
  EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), window);
  edit->setEnabled(false);
  // setEnabled alone bypasses the colouring helper, so the colour is brought in line with the
  // current state afterwards.
  ColorByEnabled(edit);
  EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base), face);
}

TEST(controls, FindComponentByNameAndClass) {
  QWidget form;
  auto *group = new QGroupBox(&form);
  group->setObjectName(QStringLiteral("gbPerson"));
  auto *inGroup = new QLineEdit(group);
  inGroup->setObjectName(QStringLiteral("edNamn"));
  auto *onForm = new QLineEdit(&form);
  onForm->setObjectName(QStringLiteral("edNamn2"));
  auto *label = new QLabel(QStringLiteral("Namn"), &form);
  // A plain QObject is a component of the form but no widget, which separates the two kinds of
  // search below.
  auto *helper = new QObject(&form);
  helper->setObjectName(QStringLiteral("Timer1"));

  EXPECT_EQ(FindComponentByName(QStringLiteral("EDNAMN"), &form), inGroup);
  EXPECT_EQ(FindControlByName(QStringLiteral("edNamn"), &form, group), inGroup);
  // The third argument asks for the direct parent: the form holds this field through the group, so
  // it does not count.
  EXPECT_EQ(FindControlByName(QStringLiteral("edNamn"), &form, &form), nullptr);
  EXPECT_EQ(FindComponentByName(QStringLiteral("timer1"), &form), helper);
  EXPECT_EQ(FindControlByName(QStringLiteral("Timer1"), &form), nullptr);   // no control
  EXPECT_EQ(FindComponentByName(QString(), &form), nullptr);
  EXPECT_EQ(FindComponentByName(QStringLiteral("edNamn"), nullptr), nullptr);

  EXPECT_EQ(FindControlByClass(QLineEdit::staticMetaObject, &form), inGroup);
  EXPECT_EQ(FindControlByClass(QLineEdit::staticMetaObject, &form, &form), onForm);
  // QLabel derives from QFrame, while QGroupBox and QLineEdit do not, so the label is the match.
  EXPECT_EQ(FindControlByClass(QFrame::staticMetaObject, &form), label);   // derived class
  EXPECT_EQ(FindComponentByClass(QPushButton::staticMetaObject, &form), nullptr);
  form.show();
  SaveTestShot(&form);
}

// Each thread has its own stopwatch: a thread that never started it reads 0,
// and a restart on another thread does not reset this thread's.
TEST(controls, TickTimerPerThread) {
  StartTickTimer();
  while (TickTimerElapsed() < 3) QThread::yieldCurrentThread();
  const quint32 before = TickTimerElapsed();
  // Starts at 99 so that a worker that never ran could not pass the check for 0.
  quint32 freshThread = 99;
  quint32 restartedThread = 0;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    freshThread = TickTimerElapsed();
    StartTickTimer();
    restartedThread = TickTimerElapsed();
  }));
  worker->start();
  // The worker writes to locals of this test, so they may be read only after wait has returned.
  worker->wait();
  EXPECT_EQ(freshThread, 0u);
  EXPECT_LE(restartedThread, TickTimerElapsed());
  EXPECT_GE(TickTimerElapsed(), before);
}
