// The card editor's pages "Bilagor" and "Logg" on the test register, on both
// engines: a new person's files kept until he is saved, files stored at once
// while a card is changed, the list filled only where it belongs, and the
// card's log newest first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "common/messages/message_boxes.h"
#include "common/users/current_user.h"
#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/sql_helpers.h"
#include "database/ui/attachment_page.h"
#include "database/ui/db_grid.h"
#include "records/editor/card_flows.h"
#include "records/settings/new_card_settings.h"
#include "tests/database/card_register_cases.h"
#include "tests/records/editor_answers.h"
#include "tests/records/editor_pages_case.h"
#include "tests/support/box_texts.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Adds to the shared base a folder of real files on disk, since the page is given paths and reads
// the files itself.
class EditorPagesCase : public EditorPagesBase {
 public:
  using EditorPagesBase::EditorPagesBase;

 protected:
  // GTEST_SKIP and the ASSERT macros return only from the function they stand in. A skip or
  // failure in the base's SetUp therefore comes back here, and has to be checked before anything
  // is built on it.
  void SetUp() override {
    EditorPagesBase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    files_ = QDir(dir_.path()).filePath(QStringLiteral("filer"));
    QDir().mkpath(files_);
  }

  // Writes the bytes and returns the full path. The QFile closes when the function returns, so the
  // content is on disk before a caller uses the path. EXPECT is used because ASSERT needs a
  // function returning void.
  QString file(const QString &name, const QByteArray &bytes) {
    const QString path = QDir(files_).filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }

  QString files_;
};

#define EDITOR_PAGES_CASE(Name) CARD_REGISTER_CASE_WITH(editorpages, Name, EditorPagesCase, CaseEngines::Both)

// The function given to answerDialog is only queued here. It runs when NewPersonCardOn opens the
// editor, so the checks inside it see the unsaved person and the checks after that call see what
// was stored.
EDITOR_PAGES_CASE(newPersonFilesStoredOnSave) {
  UiRecorder ui;
  const QString letter = file(QStringLiteral("ansökan 1.pdf"), "%PDF-1.4 ansökan");
  const QString certificate = file(QStringLiteral("intyg.txt"), "intyg");
  const QString moved = file(QStringLiteral("flyttad.txt"), "flyttad");
  // The condition matches every row, so this counts the whole table. Comparing with the count from
  // before allows for rows the test register already holds.
  const int before = rows(QStringLiteral("1 = 1"));
  ui.answerDialog(Confirm([&](TdlgEditKort &e) {
    e.eEnamn->setText(QStringLiteral("Nyman"));
    e.eFnamn->setText(QStringLiteral("Eva"));
    e.ePersonnr->setText(QStringLiteral("8112189876"));
    e.btDriver->click();
    show(e, e.tsAttachments);
    AttachmentPage &page = *e.Attachments;
    EXPECT_EQ(page.lvAttachment->topLevelItemCount(), 0);  // never filled for a new person
    // The file answer has to be queued before the click, because the click is what asks for a
    // file. One file is given at a time, so the rows keep the order letter, certificate, moved.
    for (const QString &path : {letter, certificate, moved}) {
      ui.answerFiles({path});
      page.btAttachAdd->click();
    }
    ASSERT_EQ(page.lvAttachment->topLevelItemCount(), 3);
    EXPECT_EQ(rows(QStringLiteral("1 = 1")), before);  // nothing stored yet
    // A pending file has no row in the database yet. Its item shows this with the id -1 and blue
    // text, and the path is kept in the item until the save.
    for (int i = 0; i < 3; ++i) {
      const QTreeWidgetItem *item = page.lvAttachment->topLevelItem(i);
      EXPECT_EQ(AttachmentItemId(item), -1);
      EXPECT_EQ(item->foreground(0).color(), QColor(Qt::blue));
    }
    EXPECT_EQ(AttachmentItemPath(page.lvAttachment->topLevelItem(0)), letter);
    // A pending file opens from where it was chosen.
    page.lvAttachment->topLevelItem(1)->setSelected(true);
    // The icon view is asked for the place of an index from the list's model, which works because
    // both views show the same model. Row 1 is intyg.txt, the second file added.
    QTest::mouseDClick(page.lvAttachmentIcons->viewport(), Qt::LeftButton, {},
                       page.lvAttachmentIcons->visualRect(page.lvAttachment->model()->index(1, 0)).center());
    EXPECT_EQ(ui.openedUrls(), QStringList{certificate});
    page.SetViewStyle(kAttachDetails);
    SaveTestShot(&e, QStringLiteral("-bilagor"));
    QFile::remove(moved);  // gone before the person is saved
    ui.answerBox(IDOK);  // the permit number proposed is saved as it stands
    // This answers the second box, the list of files that could not be stored, which comes up
    // because flyttad.txt is gone.
    ui.answerBox(IDOK);
  }));
  ASSERT_TRUE(NewPersonCardOn(cardSet(QString())));
  // The highest id is taken to be the new person's. The name check that follows confirms that it
  // is the right row.
  const qint64 person = db_->selectValue(QStringLiteral("select max(ID_PERSON) from QzData")).toLongLong();
  EXPECT_EQ(db_->selectValue(QStringLiteral("select ENAMN from QzData where ID_PERSON = ?"), {person}).toString(),
            QStringLiteral("Nyman"));
  // Three files were chosen and one was removed, so two rows remain: a file that can't be read
  // stops neither the person nor the other files from being stored.
  EXPECT_EQ(rows(QStringLiteral("PersonID = %1").arg(person)), 2);
  // Both the name and the content hold an "ö", so this also shows that the name is found again as
  // a query parameter and that the bytes come back unchanged.
  EXPECT_EQ(db_->selectValue(QStringLiteral("select FileData from Attachments where FileName = ?"),
                             {QStringLiteral("ansökan 1.pdf")})
                .toByteArray(),
            QByteArray("%PDF-1.4 ansökan"));
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u) << BoxTexts(ui);
  EXPECT_EQ(boxes[1].text, QStringLiteral("Dessa bilagor kunde inte sparas:\nflyttad.txt"));
}

// A new person's file that grew past the attachment limit after it was
// chosen (the page's own check lies behind it) is refused when the person
// is saved, with its name and the limit; the other file is stored.
EDITOR_PAGES_CASE(newPersonFileGrownPastTheLimitIsRefused) {
  UiRecorder ui;
  const QString grown = file(QStringLiteral("journal.pdf"), "%PDF-1.4 journal");
  const QString letter = file(QStringLiteral("brev.txt"), "brev");
  ui.answerDialog(Confirm([&](TdlgEditKort &e) {
    e.eEnamn->setText(QStringLiteral("Nyman"));
    e.eFnamn->setText(QStringLiteral("Eva"));
    e.ePersonnr->setText(QStringLiteral("8112189876"));
    e.btDriver->click();
    show(e, e.tsAttachments);
    AttachmentPage &page = *e.Attachments;
    for (const QString &path : {grown, letter}) {
      ui.answerFiles({path});
      page.btAttachAdd->click();
    }
    ASSERT_EQ(page.lvAttachment->topLevelItemCount(), 2);
    // The page has already accepted the file when it grows. ReadWrite keeps the old content, while
    // WriteOnly alone would empty the file on opening.
    QFile out(grown);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    // 200 << 20 is 209 715 200 bytes, exactly 200 MB, so one byte more is the smallest size that
    // must be refused.
    ASSERT_TRUE(out.resize((200LL << 20) + 1));  // sparse
    ui.answerBox(IDOK);  // the permit number proposed is saved as it stands
    ui.answerBox(IDOK);
  }));
  ASSERT_TRUE(NewPersonCardOn(cardSet(QString())));
  const qint64 person = db_->selectValue(QStringLiteral("select max(ID_PERSON) from QzData")).toLongLong();
  EXPECT_EQ(rows(QStringLiteral("PersonID = %1").arg(person)), 1);
  EXPECT_EQ(rows(QStringLiteral("FileName = 'journal.pdf'")), 0);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u) << BoxTexts(ui);
  // One byte over the limit is shown as 200,01 MB. Rounded to the nearest it would read 200,00,
  // and the message would seem to refuse a file of the permitted size.
  EXPECT_EQ(boxes[1].text, QStringLiteral("Dessa bilagor kunde inte sparas:\nFilen journal.pdf är för stor (200,01 MB): "
                                          "högst 200 MB kan läsas in."));
}

// Opens card 2, which belongs to person 1, three times: to change it, to view it, and to change it
// with the pages turned off. The stored row lets a filled list be told from one that was never
// filled.
EDITOR_PAGES_CASE(changeModeFillsOnceAndStoresAtOnce) {
  UiRecorder ui;
  ASSERT_EQ(ExecSql(QStringLiteral("insert into Attachments (PersonID, FileName, FileSize) values (1, 'gammal.pdf', 5)"),
                    *db_, true),
            1);
  const QString added = file(QStringLiteral("ny.txt"), "ny");
  ui.answerDialog(Look([&](TdlgEditKort &e) {
    AttachmentPage &page = *e.Attachments;
    EXPECT_EQ(page.lvAttachment->topLevelItemCount(), 0);  // not before the page shows
    show(e, e.tsAttachments);
    ASSERT_EQ(page.lvAttachment->topLevelItemCount(), 1);
    EXPECT_EQ(page.lvAttachment->topLevelItem(0)->text(0), QStringLiteral("gammal.pdf"));
    ui.answerFiles({added});
    page.btAttachAdd->click();
    // The editor is still open here, so the row can't come from a save on closing. The new item
    // also has a real id at once, where a new person's pending file has -1.
    EXPECT_EQ(rows(QStringLiteral("PersonID = 1 and FileName = 'ny.txt'")), 1);
    EXPECT_GE(AttachmentItemId(page.lvAttachment->topLevelItem(1)), 0);
    // Only the first showing fills the list.
    page.lvAttachment->clear();
    // The list was just emptied by hand, so a second fill would bring back two rows. Leaving the
    // page and returning must keep it at 0.
    show(e, e.tsKort);
    show(e, e.tsAttachments);
    EXPECT_EQ(page.lvAttachment->topLevelItemCount(), 0);
  }));
  EXPECT_FALSE(EditCard(cardSet(QStringLiteral("where ID_KORT = 2"))));
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1")), 2);  // stored although the editor was cancelled

  // Viewing a card never fills the list.
  ui.answerDialog(Look([&](TdlgEditKort &e) {
    show(e, e.tsAttachments);
    EXPECT_EQ(e.Attachments->lvAttachment->topLevelItemCount(), 0);
  }));
  ShowCard(cardSet(QStringLiteral("where ID_KORT = 2")));

  // Nor do the pages show without the main window's.
  CardEditorPages() = EditorPages{true, false, false};
  ui.answerDialog(Look([&](TdlgEditKort &e) {
    EXPECT_FALSE(e.PageControl1->isTabVisible(e.PageControl1->indexOf(e.tsAttachments)));
    EXPECT_FALSE(e.PageControl1->isTabVisible(e.PageControl1->indexOf(e.tsLog)));
  }));
  EditCard(cardSet(QStringLiteral("where ID_KORT = 2")));
}

EDITOR_PAGES_CASE(logNewestFirst) {
  UiRecorder ui;
  // The rows go in oldest first, so the order expected below can't simply be the order of
  // insertion.
  for (const auto &[type, date] : {std::pair{1, "2016-02-10 09:00:00"}, std::pair{3, "2016-03-01 10:00:00"},
                                   std::pair{4, "2016-03-02 11:00:00"}})
    ASSERT_EQ(ExecSql(QStringLiteral("insert into Log (LogType, id, pid, status, LogUser, LogDate) "
                                     "values (?, 2, 1, 1, 'kalle', ?)"),
                      {type, QString::fromLatin1(date)}, *db_, true),
              1);
  // This row belongs to another card and has the latest date of them all. If the log were not
  // limited to card 2 it would come first and the count would be 4.
  ASSERT_EQ(ExecSql(QStringLiteral("insert into Log (LogType, id, pid, status, LogUser, LogDate) "
                                   "values (3, 4, 2, 1, 'lisa', '2018-01-01 00:00:00')"),
                    *db_, true),
            1);
  ui.answerDialog(Look([&](TdlgEditKort &e) {
    show(e, e.tsLog);
    RecordSet *log = e.dbgLog->DataSet();
    ASSERT_TRUE(log);
    ASSERT_EQ(log->RecordCount(), 3);
    QStringList captions;
    // Walks the grid's own data set, so the order checked is the one the user sees. Types 4, 3 and
    // 1 give the captions Utskrivet, Ändrat and Skapat.
    for (log->First(); !log->Eof(); log->Next())
      captions << LogTypeCaption(int(log->FieldByName(QStringLiteral("LogType"))->AsInteger()));
    EXPECT_EQ(captions, (QStringList{"Utskrivet", "Ändrat", "Skapat"}));
    // The listed columns only, with their captions.
    QStringList titles;
    // The title is taken from the field's display label, as the column itself is used only for its
    // field name and visibility.
    for (const DbGridColumn &column : e.dbgLog->Columns())
      if (column.Visible) titles << log->FieldByName(column.FieldName)->DisplayLabel();
    EXPECT_EQ(titles, (QStringList{"Händelse", "St", "Användare", "Datum"}));
    // The loop above left the data set at its end. Going back to the first row makes the picture
    // show the log from the top.
    log->First();
    SaveTestShot(&e, QStringLiteral("-logg"));
  }));
  EditCard(cardSet(QStringLiteral("where ID_KORT = 2")));
}

}  // namespace
