// The program's Swedish for Qt's own windows: the default locale, Qt's own
// dialogs, and a Swedish answer to every text Qt asks its translators for
// while it builds the dialogs, buttons and menus the program can show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

#include "common/ui/file_dialog.h"
#include "common/ui/swedish_ui.h"
#include "tests/support/test_support.h"

namespace {

// Installed before the program's translators, so asked last: it sees the
// texts that none of them answered.
class UnansweredTexts : public QTranslator {
 public:
  // No translation file is loaded, so the base class would report this translator as empty, and
  // installTranslator() returns false for an empty one.
  bool isEmpty() const override { return false; }
  // Both the disambiguation and the count are ignored, so one source text asked for in several
  // ways is a single entry.
  QString translate(const char *context, const char *source, const char *, int) const override {
    asked_.insert(QString::fromUtf8(context) + QStringLiteral(" | ") + QString::fromUtf8(source));
    // A null string tells Qt that there is no translation here, so it falls back to the source
    // text; the listener records without changing what is shown.
    return QString();
  }
  // Compares the whole context, the part before the first " | ", so "QFileDialog" does not match a
  // longer name that begins with it. The set has no order; sorting keeps a failure's output
  // stable.
  QStringList In(const QStringList &contexts) const {
    QStringList found;
    for (const QString &entry : asked_)
      if (contexts.contains(entry.section(QStringLiteral(" | "), 0, 0))) found << entry;
    found.sort();
    return found;
  }

 private:
  // Mutable because Qt calls translate() on a const translator.
  mutable QSet<QString> asked_;
};

// The program's Swedish for one test; the process's locale and translators
// as they were afterwards.
class SwedishUi {
 public:
  SwedishUi() { QCoreApplication::installTranslator(&unanswered); }
  ~SwedishUi() {
    // The listener has no parent, so this search does not find it: it is a member and must not be
    // deleted here. findChildren() returns a list of its own, so deleting while looping is sound.
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>()) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
    QCoreApplication::removeTranslator(&unanswered);
    QLocale::setDefault(previous_);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
  }
  UnansweredTexts unanswered;

 private:
  // Default-constructed, so it holds the default locale from before InstallSwedishUi() changes it.
  QLocale previous_;
};

// The texts of the visible widgets of one kind below parent, sorted.
template <class Widget>
QStringList ShownTexts(const QWidget &parent, QString (Widget::*text)() const) {
  QStringList texts;
  // isVisible() is true only once the parents are shown as well, so a dialog must go through
  // Settle() before its texts are read.
  for (const Widget *widget : parent.findChildren<Widget *>())
    if (widget->isVisible() && !(widget->*text)().isEmpty()) texts << (widget->*text)();
  texts.sort();
  return texts;
}
// Widget is deduced from the member pointer as QAbstractButton, so tool buttons and check boxes
// count along with push buttons.
QStringList ButtonTexts(const QWidget &parent) { return ShownTexts(parent, &QAbstractButton::text); }
QStringList LabelTexts(const QWidget &parent) { return ShownTexts(parent, &QLabel::text); }

// Runs the event loop for a moment, since some texts are asked for only when a window is laid out
// or painted.
void Settle(QWidget &widget) {
  widget.show();
  QTest::qWait(50);
}

TEST(swedishui, QtDialogsButtonsAndMenusAreSwedish) {
  // Must come before InstallSwedishUi(), both to save the old locale and to be asked last.
  SwedishUi swedish;
  ASSERT_TRUE(InstallSwedishUi());
  EXPECT_EQ(QLocale().language(), QLocale::Swedish);
  EXPECT_EQ(QLocale().territory(), QLocale::Sweden);
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));

  FileChooserRequest request;
  request.folder = QDir::tempPath();
  request.filter = QStringLiteral("PDF-filer (*.pdf)");
  std::unique_ptr<QFileDialog> open = MakeFileDialog(request, nullptr);
  Settle(*open);
  // The detail view has column headings, whose texts the file model supplies.
  open->setViewMode(QFileDialog::Detail);
  QTest::qWait(50);
  EXPECT_TRUE(LabelTexts(*open).contains(QStringLiteral("Leta i:")));
  EXPECT_TRUE(LabelTexts(*open).contains(QStringLiteral("Fil&namn:")));
  EXPECT_TRUE(LabelTexts(*open).contains(QStringLiteral("Filformat:")));
  EXPECT_TRUE(ButtonTexts(*open).contains(QStringLiteral("Avbryt")));
  EXPECT_TRUE(ButtonTexts(*open).contains(QStringLiteral("&Öppna")));
  SaveTestShot(open.get(), QStringLiteral("open"));
  request.mode = FileChooserRequest::Mode::Save;
  std::unique_ptr<QFileDialog> save = MakeFileDialog(request, nullptr);
  Settle(*save);
  EXPECT_TRUE(ButtonTexts(*save).contains(QStringLiteral("&Spara")));
  // No expectation of its own: what this dialog asks for is judged by the last check, as with the
  // input, page setup and preview dialogs.
  std::unique_ptr<QFileDialog> folder = MakeFolderDialog(QString(), QDir::tempPath(), nullptr);
  Settle(*folder);

  QColorDialog colour;
  colour.setOption(QColorDialog::DontUseNativeDialog);
  Settle(colour);
  EXPECT_EQ(colour.windowTitle(), QStringLiteral("Välj färg"));
  EXPECT_TRUE(ButtonTexts(colour).contains(QStringLiteral("&Hämta färg från skärmen")));
  SaveTestShot(&colour, QStringLiteral("colour"));
  QFontDialog font;
  font.setOption(QFontDialog::DontUseNativeDialog);
  Settle(font);
  EXPECT_EQ(font.windowTitle(), QStringLiteral("Välj teckensnitt"));
  QInputDialog input;
  input.setInputMode(QInputDialog::IntInput);
  Settle(input);

  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                           QDialogButtonBox::No | QDialogButtonBox::Close);
  Settle(buttons);
  // The whole list is compared, in sorted and not on-screen order: "&" sorts before the letters,
  // so "&Ja" and "&Nej" precede "Avbryt".
  EXPECT_EQ(ButtonTexts(buttons), (QStringList{"&Ja", "&Nej", "Avbryt", "OK", "Stäng"}));
  QMessageBox box(QMessageBox::Information, QStringLiteral("Morvik 3"), QStringLiteral("Text"),
                  QMessageBox::Yes | QMessageBox::No);
  // Detailed text is what makes the message box add its "Visa detaljer..." button.
  box.setDetailedText(QStringLiteral("Detaljer"));
  Settle(box);
  EXPECT_TRUE(ButtonTexts(box).contains(QStringLiteral("Visa detaljer...")));

  QLineEdit line;
  // Building the menu is enough to ask for its texts, so it is never shown; the caller owns it.
  delete line.createStandardContextMenu();
  QTextEdit text;
  delete text.createStandardContextMenu();

  // Declared before the three dialogs that point to it, so it outlives them.
  QPrinter printer;
  QPrintDialog print(&printer);
  Settle(print);
  QPageSetupDialog page(&printer);
  Settle(page);
  QPrintPreviewDialog preview(&printer);
  Settle(preview);

  // Comes last, when every window above has asked for its texts. Contexts not named here are
  // ignored, and comparing with an empty list makes a failure print the unanswered texts.
  EXPECT_EQ(swedish.unanswered.In({"QFileDialog", "QFileSystemModel", "QAbstractFileIconProvider", "QColorDialog",
                                   "QFontDialog", "QInputDialog", "QPlatformTheme", "QMessageBox", "QLineEdit",
                                   "QWidgetTextControl", "QPrintDialog", "QPrintPreviewDialog",
                                   "QPageSetupWidget", "QPrintSettingsOutput", "QPrintWidget"}),
            QStringList());
}

}  // namespace
