// A caseworker's day on a fresh installation, through the program's entry:
// first login, a new holder, the card printed (the issuer asked for first),
// blocked with a reason, cancelled, and the card log looked at.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "app/cardlist/card_pages.h"
#include "app/cardlist/main_card_list.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/users/login_dialog.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "records/block/block_reason.h"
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

// Looks exactly one level down: entries of pmList without a submenu are skipped, and the first
// submenu item with exactly this text wins. Returns null when the menu or the item isn't found,
// and the calls below dereference the result at once, so a renamed caption crashes the test
// instead of failing an expectation.
QAction *StatusItem(TForm1 &form, const char *caption) {
  auto *menu = form.findChild<QMenu *>(QStringLiteral("pmList"));
  for (QAction *action : menu ? menu->actions() : QList<QAction *>())
    if (action->menu())
      for (QAction *item : action->menu()->actions())
        if (item->text() == QString::fromUtf8(caption)) return item;
  return nullptr;
}

// Flattens each record to one string so that a whole result compares in one expectation: ENAMN
// "Berg" and STATUS 2 become "Berg|2". A NULL field, or a column index past the end of the record,
// gives an empty part rather than an error.
QStringList Rows(DbConnection &db, const QString &sql, int columns) {
  QStringList rows;
  for (const QVariantList &row : db.select(sql).rows) {
    QStringList fields;
    for (int i = 0; i < columns; ++i) fields << row.value(i).toString();
    rows << fields.join(QLatin1Char('|'));
  }
  return rows;
}

// The program's global state back as a test starts it.
struct ProgramStateReset {
  // Being a destructor, this also runs when an ASSERT leaves the test early.
  ~ProgramStateReset() {
    SetPrintTarget(nullptr);
    Engine().resetForTests();
    SetCardPrinterSettings({});
    DocumentUnit() = {};
    PermitLayoutUnit() = {};
    IssuerSettingsState() = {};
    NewCardSettingsState() = {};
  }
};

}  // namespace

TEST(e2e, caseworker) {
  const QString folder = PrepareEmptyStartFolder();
  // The one key an office must write into the ini file before printing.
  WriteProgramIni(QStringLiteral("[Kund]\r\nKommunkod=0780\r\n"));
  // Declared ahead of the target, the recorder and the window, so it is destroyed after them: the
  // global state is reset only once the window is gone.
  ProgramStateReset reset;
  const QString pdf = QStringLiteral(MORVIK_TEST_SHOTS_DIR "/app.e2e.caseworker.pdf");
  QDir().mkpath(QStringLiteral(MORVIK_TEST_SHOTS_DIR));
  // A PDF left by an earlier run must not satisfy the text check after printing.
  QFile::remove(pdf);
  Engine().resetForTests();
  PdfFilePrinter printer;
  printer.Name = QStringLiteral("Kortskrivare");
  auto target = std::make_shared<PdfFilePrintTarget>(pdf, QList<PdfFilePrinter>{printer});
  SetPrintTarget(target);

  // First start: the first-run account is offered in the login dialog.
  UiRecorder ui;
  ui.answerBox(1);  // how to add users
  // Answers are queued before the start because StartProgram shows its box and login inside the
  // call. The cast to a reference throws if another dialog turns up.
  ui.answerDialog([](QDialog *dialog) {
    auto &logIn = dynamic_cast<TdlgLogIn &>(*dialog);
    EXPECT_EQ(logIn.eUser->text(), QStringLiteral("SYS"));
    logIn.btOKClick();
    return logIn.result();
  });
  ProgramStart start = StartProgram(StartOptions{});
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  TForm1 &form = *start.window;
  ASSERT_TRUE(frmDB() && frmDB()->ADOConnection1.isOpen());
  DbConnection &db = frmDB()->ADOConnection1;
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Db/Morvik.sqlite")));
  // Forgets the start-up box, so that the count after the first print covers that print alone.
  ui.clear();

  // "Ny person": Anna Berg, a driver, ready for production.
  ui.answerDialog(Confirm([](TdlgEditKort &e) {
    e.eEnamn->setText(QStringLiteral("Berg"));
    e.eFnamn->setText(QStringLiteral("Anna"));
    e.ePersonnr->setText(QStringLiteral("8112189868"));
    e.btDriver->click();
  }));
  form.Command(QStringLiteral("btNew"))->trigger();
  ASSERT_EQ(Rows(db, QStringLiteral("select ENAMN, STATUS from QzData"), 2), QStringList{QStringLiteral("Berg|2")});

  // Printing on a fresh installation asks for the issuer first.
  ui.answerBox(1);
  ui.answerDialog([](QDialog *dialog) {
    auto &issuer = dynamic_cast<TdlgSettingsIssuer &>(*dialog);
    issuer.eKRad1->setText(QStringLiteral("Åby kommun"));
    issuer.eKRad2->setText(QStringLiteral("Socialförvaltningen"));
    SaveTestShot(&issuer, QStringLiteral("-issuer"));
    issuer.btOK->click();
    return issuer.result();
  });
  // This first press only gets the issuer stored: one box, one dialog, no job. The card is printed
  // by the second press below, which finds the issuer filled in.
  form.Command(QStringLiteral("btPrint"))->trigger();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, QStringLiteral("Utfärdarinformation saknas."));
  EXPECT_TRUE(target->jobs().isEmpty());
  ui.clear();
  form.Command(QStringLiteral("btPrint"))->trigger();
  ASSERT_EQ(target->jobs().size(), 1);
  const QString printed = PdfText(pdf);
  for (const char *text : {"Anna Berg", "Åby kommun", "00001"})
    EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << " not in: " << printed.toStdString();

  // Blocked for a police report, then cancelled.
  ui.answerDialog([](QDialog *dialog) {
    // The reason is loaded straight into the dialog and Accepted returned, without a click on its
    // button.
    dynamic_cast<TdlgSparrAnledning &>(*dialog).LoadText(ComposeBlockReason(kPoliceReport, QString()));
    return int(QDialog::Accepted);
  });
  StatusItem(form, "Spärrat")->trigger();
  // No answer is queued for this step, unlike the blocking before it.
  StatusItem(form, "Makulerat")->trigger();
  EXPECT_TRUE(ui.boxes().empty());

  const QString today = DateToIsoStr(Today());
  // In order: the new holder with status 2, the print with status 1, then two status changes of
  // LogType 3, to 3 (blocked) and 4 (cancelled).
  EXPECT_EQ(Rows(db, QStringLiteral("select LogType, status, LogUser from Log order by LogID"), 3),
            (QStringList{QStringLiteral("1|2|SYS"), QStringLiteral("4|1|SYS"), QStringLiteral("3|3|SYS"),
                         QStringLiteral("3|4|SYS")}));
  EXPECT_EQ(Rows(db, QStringLiteral("select STATUS, UTSKRIVET, DizozOvorEzuz from QzData"), 3),
            QStringList{QStringLiteral("4|") + today + QStringLiteral("|0")});
  // A single note, from the blocking; cancelling adds none.
  EXPECT_EQ(Rows(db, QStringLiteral("select NoteType, Data from Notes"), 2),
            QStringList{QStringLiteral("3|Polisanmälan")});

  // The log page lists the card's four events, newest first.
  form.PageControl1->setCurrentWidget(form.findChild<QWidget *>(QStringLiteral("tsLog")));
  RecordSet &log = form.CardList->Pages().ADOQLog();
  QStringList events;
  for (log.First(); !log.Eof(); log.Next())
    events << log.FieldByName(QStringLiteral("LogType"))->AsString() + QLatin1Char('|') +
                  log.FieldByName(QStringLiteral("LogUser"))->AsString();
  // The reverse of the LogID order above. The two status changes look alike here, since status
  // isn't part of the string.
  EXPECT_EQ(events, (QStringList{QStringLiteral("3|SYS"), QStringLiteral("3|SYS"), QStringLiteral("4|SYS"),
                                 QStringLiteral("1|SYS")}));
  SaveTestShot(&form);
  form.close();
  // Destroys the window before the database is closed; the form reference dangles from here on.
  start.window.reset();
  CloseDatabase();
}
