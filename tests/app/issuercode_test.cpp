// A fresh installation whose ini file lacks the municipality code: the
// start-up logs it, the card editor shows the permit number alone, and
// "Skriv ut" prints nothing until the code is set; with the code, the
// printed permit text begins with it.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/users/login_dialog.h"
#include "database/register/data_module.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "records/editor/edit_kort.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/documents.h"
#include "records/printing/permit_layout.h"
#include "records/settings/new_card_settings.h"
#include "records/settings/settings_dialogs.h"
#include "tests/app/startup_fixture.h"
#include "tests/layout_engine/print_test_support.h"
#include "tests/records/editor_answers.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// How an installed program and one built from source get the code.
QString MissingCodeText() {
  return QStringLiteral("Kommunkod saknas. Ett installerat program får den med kommandot sudo dpkg-reconfigure "
                        "morvik; annars anges den i programmets ini-fil ") +
         GetProgramIniFileName() + QStringLiteral(", avsnitt Kund, nyckel Kommunkod.");
}

// Starts the program on a fresh folder with the ini text (none when empty),
// registers Anna Berg through "Ny person" and fills in the issuer, which a
// fresh installation asks for at the first print.
class issuercode : public ::testing::Test {
 protected:
  void start(const QString &ini) {
    folder_ = PrepareEmptyStartFolder();
    if (!ini.isEmpty()) WriteProgramIni(ini);
    ASSERT_TRUE(WriteFileBytes(folder_ + QStringLiteral("/log.txt"), QByteArray()));
    pdf_ = QStringLiteral(MORVIK_TEST_SHOTS_DIR "/") + CurrentTestName() + QStringLiteral(".pdf");
    QFile::remove(pdf_);
    Engine().resetForTests();
    PdfFilePrinter printer;
    printer.Name = QStringLiteral("Kortskrivare");
    target_ = std::make_shared<PdfFilePrintTarget>(pdf_, QList<PdfFilePrinter>{printer});
    SetPrintTarget(target_);

    ui_.answerBox(1);  // how to add users
    ui_.answerDialog([](QDialog *dialog) {
      auto &logIn = dynamic_cast<TdlgLogIn &>(*dialog);
      logIn.btOKClick();
      return logIn.result();
    });
    start_ = StartProgram(StartOptions{});
    ASSERT_EQ(start_.outcome, StartOutcome::Running);
    ui_.clear();

    ui_.answerDialog(Confirm([](TdlgEditKort &e) {
      e.eEnamn->setText(QStringLiteral("Berg"));
      e.eFnamn->setText(QStringLiteral("Anna"));
      e.ePersonnr->setText(QStringLiteral("8112189868"));
      e.btDriver->click();
    }));
    form().Command(QStringLiteral("btNew"))->trigger();
    ui_.answerBox(1);
    ui_.answerDialog([](QDialog *dialog) {
      auto &issuer = dynamic_cast<TdlgSettingsIssuer &>(*dialog);
      issuer.eKRad1->setText(QStringLiteral("Åby kommun"));
      issuer.btOK->click();
      return issuer.result();
    });
    form().Command(QStringLiteral("btPrint"))->trigger();
    ASSERT_EQ(ui_.boxes().size(), 1u);
    ASSERT_EQ(ui_.boxes().front().text, QStringLiteral("Utfärdarinformation saknas."));
    ui_.clear();
  }

  void TearDown() override {
    if (start_.window) start_.window->close();
    start_.window.reset();
    CloseDatabase();
    SetPrintTarget(nullptr);
    Engine().resetForTests();
    SetCardPrinterSettings({});
    DocumentUnit() = {};
    PermitLayoutUnit() = {};
    IssuerSettingsState() = {};
    NewCardSettingsState() = {};
  }

  TForm1 &form() { return *start_.window; }
  QString log() const {
    QFile file(folder_ + QStringLiteral("/log.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  QString printed() {
    return frmDB()->ADOConnection1.selectValue(QStringLiteral("select UTSKRIVET from QzData")).toString();
  }

  UiRecorder ui_;
  ProgramStart start_;
  QString folder_, pdf_;
  std::shared_ptr<PdfFilePrintTarget> target_;
};

}  // namespace

// No "Kund" section at all.
TEST_F(issuercode, missing) {
  start(QString());
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(log().contains(QStringLiteral("Kommunkod saknas"))) << log().toStdString();

  ui_.answerBox(1);
  form().Command(QStringLiteral("btPrint"))->trigger();
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes().front().text, MissingCodeText());
  EXPECT_EQ(ui_.calls().size(), 1u) << "no issuer dialog: the code is not set there";
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_EQ(printed(), QString());

  // The editor's caption: the permit number alone, not "-00001-81K-F".
  QString caption;
  ui_.answerDialog(Look([&caption](TdlgEditKort &e) { caption = e.lTillstnr->text(); }));
  form().Command(QStringLiteral("btEdit"))->trigger();
  EXPECT_EQ(caption, QStringLiteral("00001"));
}

TEST_F(issuercode, set) {
  start(QStringLiteral("[Kund]\r\nKommunkod=0780\r\n"));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(log().contains(QStringLiteral("Kommunkod saknas")));
  form().Command(QStringLiteral("btPrint"))->trigger();
  EXPECT_TRUE(ui_.boxes().empty());
  ASSERT_EQ(target_->jobs().size(), 1);
  EXPECT_TRUE(PdfText(pdf_).contains(QStringLiteral("0780-00001-81"))) << PdfText(pdf_).toStdString();
  EXPECT_FALSE(printed().isEmpty());

  QString caption;
  ui_.answerDialog(Look([&caption](TdlgEditKort &e) { caption = e.lTillstnr->text(); }));
  form().Command(QStringLiteral("btEdit"))->trigger();
  EXPECT_TRUE(caption.startsWith(QStringLiteral("0780-00001-"))) << caption.toStdString();
}
