// "Ersätt..." on the main window: the question, the replacement in the
// listed cards, the count, and the two hidden values.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "commands_fixture.h"
#include "common/messages/message_boxes.h"
#include "records/register_dialogs/image_import_dialog.h"
#include "records/replace/change_value.h"
#include "tests/support/test_support.h"

namespace {

void AnswerReplace(UiRecorder &recorder, const QString &caption, const QString &from, const QString &to) {
  recorder.answerDialog([=](QDialog *dialog) {
    auto &d = dynamic_cast<TdlgChangeValue &>(*dialog);
    d.cbFields->setCurrentIndex(d.cbFields->findText(caption));
    d.ComboBox1->setEditText(from);
    d.ComboBox2->setEditText(to);
    d.btOK->click();
    return d.result();
  });
}

QStringList BoxTexts(const UiRecorder &recorder) {
  QStringList texts;
  for (const auto &box : recorder.boxes()) texts.append(box.text);
  return texts;
}

}  // namespace

CARD_REGISTER_CASE_WITH(replace, ReplacesInTheListedCards, CommandsCase, CaseEngines::Both) {
  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Alla")));
  db_->execute(QStringLiteral("update QzData set POSTNRORT = 'Lund' where ID_KORT = 2"));
  db_->execute(QStringLiteral("update QzData set POSTNRORT = 'LUND' where ID_KORT = 4"));
  db_->execute(QStringLiteral("update QzData set POSTNRORT = 'lund' where ID_KORT = 13"));
  form_->CardList->btSokClick();

  AnswerReplace(*recorder_, QStringLiteral("Postnr & ort"), QStringLiteral("Lund"), QStringLiteral("Malmö"));
  recorder_->answerBox(IDOK);
  recorder_->answerBox(IDOK);
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  EXPECT_EQ(BoxTexts(*recorder_),
            (QStringList{QStringLiteral("Ersätt i fältet \"Postnrort\"\r\n\r\nNär värdet i fältet är \"Lund\" ersätts "
                                        "det med värdet \"Malmö\"."),
                         QStringLiteral("3 poster har ändrats.")}));
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where POSTNRORT = 'Malmö'")), 3);
  goTo(cards(), 13);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("PostNrOrt"))->AsString(), QStringLiteral("Malmö"));

  // One card; then Cancel at the question changes nothing.
  recorder_->clear();
  AnswerReplace(*recorder_, QStringLiteral("Postnr & ort"), QStringLiteral("123 45 Åby"), QStringLiteral("Åby"));
  recorder_->answerBox(IDOK);
  recorder_->answerBox(IDOK);
  db_->execute(QStringLiteral("update QzData set POSTNRORT = 'x' where ID_KORT <> 1 and POSTNRORT = '123 45 Åby'"));
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  EXPECT_EQ(BoxTexts(*recorder_).value(1), QStringLiteral("1 post har ändrats."));
  recorder_->clear();
  AnswerReplace(*recorder_, QStringLiteral("Postnr & ort"), QStringLiteral("Malmö"), QStringLiteral("Lund"));
  recorder_->answerBox(IDCANCEL);
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where POSTNRORT = 'Malmö'")), 3);
}

CARD_REGISTER_CASE_WITH(replace, HiddenValues, CommandsCase, CaseEngines::Both) {
  AnswerReplace(*recorder_, QStringLiteral("Efternamn"), QStringLiteral("!!special"), QString());
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where PFILTER <> 0")), 0);

  AnswerReplace(*recorder_, QStringLiteral("Efternamn"), QStringLiteral("!!BildImport"), QString());
  bool opened = false;
  recorder_->answerDialog([&opened](QDialog *dialog) {
    auto &d = dynamic_cast<TdlgImportImages &>(*dialog);
    opened = d.windowTitle() == QStringLiteral("Bildimport");
    d.cbType->setCurrentIndex(2);
    EXPECT_FALSE(d.edPhotoPrefix->isEnabled());
    d.show();
    SaveTestShot(dialog);
    return int(QDialog::Rejected);
  });
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(recorder_->boxes().empty());
}
