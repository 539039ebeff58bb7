// Field references in "Ersätt med": a double click inside one opens the
// data-field dialog on it, and its answer replaces the reference.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "designer/fields/edit_field.h"
#include "records/replace/change_value.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// A double click in "Ersätt med" with the caret at position.
void DoubleClickAt(TdlgChangeValue &dialog, const QString &text, int position) {
  QLineEdit *edit = dialog.ComboBox2->lineEdit();
  dialog.ComboBox2->setEditText(text);
  edit->setCursorPosition(position);
  const QPointF at(edit->width() / 2.0, edit->height() / 2.0);
  QMouseEvent event(QEvent::MouseButtonDblClick, at, edit->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &event);
}

struct Shown {
  QString caption;
  QString field;
  int letterCase = -1;
};

// Answers the field dialog with the field and case (0 as is, 1 upper, 2
// lower), noting what it showed first.
void AnswerField(UiRecorder &ui, Shown &shown, const QString &field, int letterCase) {
  ui.answerDialog([&shown, field, letterCase](QDialog *dialog) {
    auto *fields = dynamic_cast<TdlgEditField *>(dialog);
    if (!fields) {
      ADD_FAILURE() << "not the field dialog";
      return int(QDialog::Rejected);
    }
    shown = {fields->windowTitle(), fields->cbFields->currentText(), fields->cbCase->currentIndex()};
    SaveTestShot(dialog);
    fields->cbFields->setCurrentText(field);
    fields->cbCase->setCurrentIndex(letterCase);
    return int(QDialog::Accepted);
  });
}

}  // namespace

TEST(fieldref, DoubleClickInsideAReferenceChangesItsFieldAndFormat) {
  struct Case {
    const char *fields;
    const char *shownField;
    const char *answer;
    const char *text;  // "Ersätt med" afterwards
    const char *to;    // the request's new value
  };
  const Case cases[] = {
      {"Fnamn\tEnamn\t", "Fnamn", "Enamn", "Namn {Enamn:lc} x", "Namn {Enamn:lc} x"},
      // Captions are shown and answered; the request carries the columns.
      {"Fnamn=Förnamn\tEnamn=Efternamn\t", "Förnamn", "Efternamn", "Namn {Efternamn:lc} x", "Namn {Enamn:lc} x"},
  };
  for (const Case &c : cases) {
    UiRecorder ui;
    TdlgChangeValue dialog(QString::fromUtf8(c.fields), false);
    Shown shown;
    AnswerField(ui, shown, QString::fromUtf8(c.answer), 2);
    DoubleClickAt(dialog, QStringLiteral("Namn {Fnamn:uc} x"), 8);
    EXPECT_EQ(shown.caption, QStringLiteral("Ändra datafält")) << c.fields;
    EXPECT_EQ(shown.field, QString::fromUtf8(c.shownField)) << c.fields;
    EXPECT_EQ(shown.letterCase, 1) << c.fields;
    EXPECT_EQ(dialog.ComboBox2->currentText(), QString::fromUtf8(c.text)) << c.fields;
    EXPECT_EQ(dialog.ComboBox2->lineEdit()->cursorPosition(), QString::fromUtf8(c.text).indexOf(u'}') + 1);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(dialog.Request().to, QString::fromUtf8(c.to)) << c.fields;
  }
}

TEST(fieldref, OutsideNothingEmptyInsertsCancelKeeps) {
  UiRecorder ui;
  TdlgChangeValue dialog(QStringLiteral("Fnamn\tEnamn\t"), false);

  // Outside the braces: no dialog, the text as it was.
  DoubleClickAt(dialog, QStringLiteral("Namn {Fnamn:uc} x"), 2);
  EXPECT_TRUE(ui.calls().empty());
  EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Namn {Fnamn:uc} x"));

  // "{}" names no column: the dialog inserts one.
  Shown shown;
  AnswerField(ui, shown, QStringLiteral("Enamn"), 0);
  DoubleClickAt(dialog, QStringLiteral("A {} B"), 3);
  EXPECT_EQ(shown.caption, QStringLiteral("Infoga datafält"));
  EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("A {Enamn} B"));

  // Cancelled: the text stays.
  ui.answerDialog(QDialog::Rejected);
  DoubleClickAt(dialog, QStringLiteral("Namn {Fnamn:uc} x"), 8);
  EXPECT_EQ(ui.calls().size(), 2u);
  EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Namn {Fnamn:uc} x"));
}
