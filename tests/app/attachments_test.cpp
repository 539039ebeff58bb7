// The main window's page "Bilagor" on the test register, on both engines:
// adding, removing, exporting and opening a holder's files, the list's
// styles, sorting and selection line, and the page icon.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolBar>
#include <QTreeWidget>

#include "app/cardlist/card_pages.h"
#include "app/cardlist/main_card_list.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/users/rights.h"
#include "common/messages/message_boxes.h"
#include "common/text/system_names.h"
#include "common/ui/file_dialog.h"
#include "common/users/current_user.h"
#include "database/card_data/attachments.h"
#include "database/settings/settings_store.h"
#include "database/sql_helpers.h"
#include "database/stored_values.h"
#include "database/ui/attachment_page.h"
#include "database/ui/db_grid.h"
#include "tests/app/attachment_window.h"
#include "tests/database/card_register_cases.h"
#include "tests/support/box_texts.h"
#include "tests/support/fifo_feeder.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/file_dialog_view.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

#define ATTACHMENT_CASE(Name) CARD_REGISTER_CASE_WITH(attachments, Name, AttachmentWindow, CaseEngines::Both)

// A file past the attachment limit is refused before it is read, with its
// name and the limit (before, a gigabyte was read whole and ended in the
// engine's "string or blob too big"); the file is sparse, so the test
// writes nothing of its size.
ATTACHMENT_CASE(fileTooLargeIsRefusedUnread) {
  UiRecorder ui;
  selectCard(2);
  showPage();
  const QString big = QDir(files_).filePath(QStringLiteral("Journal.pdf"));
  {
    QFile out(big);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(out.resize((200LL << 20) + 1));
  }
  ui.answerBox(IDOK);
  addThroughButton(ui, big);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text,
            QStringLiteral("Filen Journal.pdf är för stor (200,01 MB): högst 200 MB kan läsas in."));
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(captions().isEmpty());
}

// The attachment limit at its edge: a file of exactly 200 MB is stored
// whole, one byte more is refused with the file's name and the limit. (The
// files are sparse; SQLite alone, where the row of 200 MB is written
// quickly.)
CARD_REGISTER_CASE_WITH(attachments, fileAtTheLimitIsStored, AttachmentWindow, CaseEngines::SQLiteOnly) {
  UiRecorder ui;
  selectCard(2);
  showPage();
  const QString edge = file(QStringLiteral("Röntgen.pdf"), "%PDF-1.4 röntgen");
  {
    QFile out(edge);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    ASSERT_TRUE(out.resize(200LL << 20));
  }
  addThroughButton(ui, edge);
  EXPECT_TRUE(ui.boxes().empty()) << BoxTexts(ui);
  const QList<QVariantList> stored =
      db_->select(QStringLiteral("select FileSize, length(FileData), substr(FileData, 1, 16) from Attachments")).rows;
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0][0].toLongLong(), 200LL << 20);
  EXPECT_EQ(stored[0][1].toLongLong(), 200LL << 20);
  EXPECT_EQ(stored[0][2].toByteArray(), QByteArray("%PDF-1.4 röntgen").left(16));
  EXPECT_EQ(captions(), QStringList{QStringLiteral("Röntgen.pdf")});

  {
    QFile out(edge);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    ASSERT_TRUE(out.resize((200LL << 20) + 1));
  }
  ui.answerBox(IDOK);
  addThroughButton(ui, edge);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text,
            QStringLiteral("Filen Röntgen.pdf är för stor (200,01 MB): högst 200 MB kan läsas in."));
  EXPECT_EQ(rows(), 1);
}

// A chosen name that is no regular file is refused with its name before it
// is opened for reading: a pipe (whose writer here gives its bytes to any
// reader; without a writer a reader would wait for ever) and a folder.
ATTACHMENT_CASE(onlyRegularFilesAreStored) {
  UiRecorder ui;
  selectCard(2);
  showPage();
  const QString pipe = QDir(files_).filePath(QStringLiteral("Remiss.pdf"));
  FifoFeeder feeder(pipe, "%PDF-1.4 ur ett rör");
  ASSERT_TRUE(feeder.made());
  ASSERT_TRUE(QDir(files_).mkdir(QStringLiteral("Intyg.pdf")));
  for (const QString &name : {QStringLiteral("Remiss.pdf"), QStringLiteral("Intyg.pdf")}) {
    SCOPED_TRACE(name.toStdString());
    ui.clear();
    ui.answerBox(IDOK);
    addThroughButton(ui, QDir(files_).filePath(name));
    ASSERT_EQ(ui.boxes().size(), 1u) << BoxTexts(ui);
    EXPECT_EQ(ui.boxes().front().text,
              QStringLiteral("Filen %1 kan inte läsas in: den är ingen vanlig fil.").arg(name));
  }
  // The new person's road (no page check before it) does not read it either.
  EXPECT_FALSE(form_->SaveAttachment(pipe, 1));
  EXPECT_FALSE(feeder.read());
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(captions().isEmpty());
}

// A full disk (no file of the register may grow) while a file is added:
// said by its kind, with the file's name and that it was not stored; the
// list holds nothing of it, and with room again the same file is added.
CARD_REGISTER_CASE_WITH(attachments, fullDiskStoresNothingAndSaysSo, AttachmentWindow, CaseEngines::SQLiteOnly) {
  UiRecorder ui;
  selectCard(2);
  showPage();
  const QString journal = file(QStringLiteral("Journal.txt"), "anteckningar");
  ui.answerBox(IDOK);
  WithFileSizeLimit(0, [&] {
    addThroughButton(ui, journal);
    return true;
  });
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text,
            QStringLiteral("Disken är full: registret kan inte skrivas.\r\n\r\nBilagan Journal.txt sparades inte."));
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(captions().isEmpty());
  ui.clear();
  addThroughButton(ui, journal);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(rows(QStringLiteral("FileName = 'Journal.txt'")), 1);
  EXPECT_EQ(captions(), QStringList{QStringLiteral("Journal.txt")});
}

ATTACHMENT_CASE(addTwiceRemoveByNameOnly) {
  UiRecorder ui;
  selectCard(2);  // holder 1
  showPage();
  EXPECT_EQ(pageIcon(), kPageIconNoAttachments);
  const QString obrien = pdf(QStringLiteral("O'Brien.pdf"));
  const QString percent = file(QStringLiteral("100%_klar.txt"), "klar");
  addThroughButton(ui, obrien);
  addThroughButton(ui, obrien);
  addThroughButton(ui, percent);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(ui.calls().front().kind, UiRecorder::Kind::ChooseFiles);
  EXPECT_EQ(captions(), (QStringList{"O'Brien.pdf", "O'Brien.pdf", "100%_klar.txt"}));
  EXPECT_EQ(pageIcon(), kPageIconAttachments);
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1 and FileName = 'O''Brien.pdf'")), 2);
  // Every column as the register keeps it.
  const QList<QVariantList> stored = db_->select(QStringLiteral(
      "select FileType, FileSize, FileData, FileChanged from Attachments where FileName = '100%_klar.txt'")).rows;
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0][0].toString(), AttachmentFileType(percent));
  EXPECT_FALSE(stored[0][0].toString().isEmpty());
  EXPECT_EQ(stored[0][1].toLongLong(), 4);
  EXPECT_EQ(stored[0][2].toByteArray(), QByteArray("klar"));
  EXPECT_EQ(ParseStoredDateTime(stored[0][3].toString()), QDateTime(QDate(2017, 3, 4), QTime(10, 20, 30)));

  // Another holder's file of the same name, and a name that LIKE would match.
  ASSERT_TRUE(StoreAttachmentFile(*db_, 2, obrien, AttachmentStoring::Quiet));
  ASSERT_TRUE(StoreAttachmentFile(*db_, 1, file(QStringLiteral("OXBrien.pdf"), "x"), AttachmentStoring::Quiet));

  // One item selected, the Delete key, "Nej": nothing goes.
  selectOnly({QStringLiteral("O'Brien.pdf")});
  list().clearSelection();
  list().topLevelItem(0)->setSelected(true);
  ui.answerBox(IDNO);
  QTest::keyClick(page().lvAttachmentIcons, Qt::Key_Delete);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Är du säker på att du vill ta bort denna bilaga?"));
  EXPECT_EQ(ui.boxes()[0].caption, QStringLiteral("Ta bort bilaga"));
  EXPECT_EQ(ui.boxes()[0].flags & (kMbButtonMask | kMbIconMask), unsigned(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1")), 4);

  // "Ja": both rows of that name and holder go, and nothing else.
  ui.answerBox(IDYES);
  page().btAttachDelete->trigger();
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1 and FileName = 'O''Brien.pdf'")), 0);
  EXPECT_EQ(rows(QStringLiteral("PersonID = 2 and FileName = 'O''Brien.pdf'")), 1);
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1 and FileName = 'OXBrien.pdf'")), 1);
  EXPECT_EQ(captions(), QStringList{QStringLiteral("100%_klar.txt")});

  // Several selected: the other question; removed from the last to the first.
  page().UpdateAttachments();
  EXPECT_EQ(list().topLevelItemCount(), 2);
  selectOnly(captions());
  ui.clear();
  ui.answerBox(IDYES);
  page().btAttachDeleteClick();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Är du säker på att du vill ta bort dessa bilagor?"));
  EXPECT_EQ(ui.boxes()[0].caption, QStringLiteral("Ta bort bilagor"));
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1")), 0);
  EXPECT_EQ(list().topLevelItemCount(), 0);
  EXPECT_EQ(pageIcon(), kPageIconNoAttachments);
  EXPECT_EQ(rows(), 1);
}

// "Lägg till" asks Qt's own file dialog for a file of any type: with the
// request the button makes, the dialog lists every file of the folder, with
// or without an extension, under a Swedish caption and filter.
CARD_REGISTER_CASE_WITH(attachments, addDialogListsFilesOfEveryType, AttachmentWindow, CaseEngines::SQLiteOnly) {
  UiRecorder ui;
  selectCard(2);  // holder 1
  showPage();
  for (const char *name : {"brev.odt", "LÄSMIG", "intyg.pdf", "foto.JPG"}) file(QString::fromUtf8(name), "x");
  FileChooserRequest asked;
  ui.answerFilesWith([&asked](const FileChooserRequest &request) {
    asked = request;
    return QStringList();
  });
  page().btAttachAdd->click();
  EXPECT_FALSE(asked.caption.isEmpty());
  asked.folder = files_;
  const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(asked, nullptr);
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Alla filer (*)")});
  EXPECT_EQ(ListedFileNames(*dialog, 4), (QStringList{"LÄSMIG", "brev.odt", "foto.JPG", "intyg.pdf"}));
  SaveTestShot(dialog.get(), QStringLiteral("add_dialog"));
}

ATTACHMENT_CASE(exportInQueryOrderWithTimes) {
  UiRecorder ui;
  selectCard(4);  // holder 2
  showPage();
  QByteArray big(2 * 1024 * 1024, '\0');
  for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7 % 251);
  const QStringList originals = {pdf(QStringLiteral("intyg.pdf")), png(QStringLiteral("foto.png")),
                                 file(QStringLiteral("stor fil.bin"), big), file(QStringLiteral("tom.txt"), {})};
  for (const QString &path : originals) addThroughButton(ui, path);
  ASSERT_EQ(list().topLevelItemCount(), 4);
  // The first three selected; the chooser proposes each name in turn.
  selectOnly({QStringLiteral("intyg.pdf"), QStringLiteral("foto.png"), QStringLiteral("stor fil.bin")});
  const QString out = QDir(dir_.path()).filePath(QStringLiteral("ut"));
  QDir().mkpath(out);
  QStringList proposed;
  for (int i = 0; i < 3; ++i)
    ui.answerFilesWith([&proposed, out](const FileChooserRequest &request) {
      proposed << request.fileName;
      EXPECT_EQ(request.mode, FileChooserRequest::Mode::Save);
      return QStringList{QDir(out).filePath(request.fileName)};
    });
  page().btAttachSave->trigger();
  EXPECT_EQ(proposed, (QStringList{"intyg.pdf", "foto.png", "stor fil.bin"}));
  for (int i = 0; i < 3; ++i) {
    const QString copy = QDir(out).filePath(QFileInfo(originals[i]).fileName());
    QFile a(originals[i]), b(copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << copy.toStdString();
    EXPECT_EQ(a.readAll(), b.readAll()) << copy.toStdString();
    EXPECT_EQ(QFileInfo(copy).lastModified().toSecsSinceEpoch(),
              QFileInfo(originals[i]).lastModified().toSecsSinceEpoch());
  }

  // A cancelled chooser skips its row only.
  QDir(out).removeRecursively();
  QDir().mkpath(out);
  ui.answerFiles({});
  ui.answerFilesWith([out](const FileChooserRequest &r) { return QStringList{QDir(out).filePath(r.fileName)}; });
  ui.answerFilesWith([out](const FileChooserRequest &r) { return QStringList{QDir(out).filePath(r.fileName)}; });
  page().btAttachSaveClick();
  EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"foto.png", "stor fil.bin"}));
}

// The mouse as a user works it: a click on an attachment's icon selects it, a
// double click opens it; in every style of the list.
ATTACHMENT_CASE(clickSelectsAndDoubleClickOpens) {
  UiRecorder ui;
  selectCard(2);  // holder 1
  showPage();
  addThroughButton(ui, file(QStringLiteral("intyg.txt"), "Läkarintyg"));
  addThroughButton(ui, file(QStringLiteral("remiss.txt"), "Remiss"));
  ASSERT_EQ(list().topLevelItemCount(), 2);
  for (int style : {kAttachIcons, kAttachSmallIcons, kAttachList, kAttachDetails}) {
    SCOPED_TRACE(style);
    page().SetViewStyle(style);
    list().clearSelection();
    QApplication::processEvents();
    QAbstractItemView *view = style == kAttachDetails ? static_cast<QAbstractItemView *>(&list())
                                                      : page().lvAttachmentIcons;
    const QModelIndex second = list().model()->index(1, 0);
    const QPoint at = view->visualRect(second).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(list().selectedItems().size(), 1);
    EXPECT_EQ(list().selectedItems().first()->text(0), QStringLiteral("remiss.txt"));
    EXPECT_TRUE(page().btAttachShow->isEnabled());
    // The X11 platform has been seen to deliver the press of a double click
    // beside the item (the double-click event itself where the pointer is):
    // the double click alone selects and opens the attachment under it.
    ui.clear();
    list().clearSelection();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at + QPoint(view->viewport()->width(), 0));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(ui.openedUrls().size(), 1);
    EXPECT_TRUE(QFileInfo(ui.openedUrls().first()).fileName().startsWith(QStringLiteral("remiss")));
    ASSERT_EQ(list().selectedItems().size(), 1);
    EXPECT_EQ(list().selectedItems().first()->text(0), QStringLiteral("remiss.txt"));
  }
}

// The first click of a double click selects the attachment and fills the
// status line below the list: the item stays where the pointer is, so the
// second click lands on it too (a status line that widened the page moved
// the list away from under the pointer).
ATTACHMENT_CASE(selectingKeepsTheItemUnderThePointer) {
  UiRecorder ui;
  selectCard(2);
  showPage();
  addThroughButton(ui, file(QStringLiteral("läkarintyg från vårdcentralen i Växjö.txt"), "Läkarintyg"));
  QListView *view = page().lvAttachmentIcons;
  for (const QSize size : {QSize(1200, 720), QSize(1024, 700), QSize(800, 600)}) {
    SCOPED_TRACE(size.width());
    form_->resize(size);
    list().clearSelection();
    QApplication::processEvents();
    const QPoint before = view->viewport()->mapToGlobal(view->visualRect(list().model()->index(0, 0)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->mapFromGlobal(before));
    QApplication::processEvents();
    ASSERT_EQ(list().selectedItems().size(), 1);
    EXPECT_FALSE(page().laAttachmentStat->text().isEmpty());
    EXPECT_EQ(view->viewport()->mapToGlobal(view->visualRect(list().model()->index(0, 0)).center()), before);
  }
}

// Every command of the page's tool bar shows, also in a window of the size
// the program first opens with; the captions come back when there is room.
ATTACHMENT_CASE(toolBarShowsEveryCommand) {
  selectCard(2);
  showPage();
  const auto hidden = [this] {
    QStringList names;
    for (QAction *action : page().ToolBar6->actions()) {
      if (!action->isVisible() || action->isSeparator()) continue;
      QWidget *button = page().ToolBar6->widgetForAction(action);
      const QRect inside = page().ToolBar6->contentsRect();
      if (!button || !button->isVisible() || !inside.contains(button->geometry()))
        names << (button && qobject_cast<QToolButton *>(button) ? qobject_cast<QToolButton *>(button)->text()
                                                                : action->text());
    }
    return names;
  };
  for (const QSize size : {QSize(1024, 700), QSize(800, 600), QSize(1600, 900)}) {
    SCOPED_TRACE(size.width());
    form_->resize(size);
    QApplication::processEvents();
    EXPECT_EQ(hidden(), QStringList());
  }
  page().resize(800, page().height());
  EXPECT_EQ(page().btAttachVisa->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_EQ(page().btAttachAdd->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

ATTACHMENT_CASE(openInsidePrivateFolderOnly) {
  UiRecorder ui;
  selectCard(5);  // holder 3
  showPage();
  const auto insert = [this](qint64 person, const QString &name, const QByteArray &data) {
    ASSERT_EQ(ExecSql(QStringLiteral("insert into Attachments (PersonID, FileName, FileType, FileChanged, FileSize, "
                                     "FileData) values (?, ?, 'Text', '2016-05-06 07:08:09', ?, ?)"),
                      {person, name, qint64(data.size()), data}, *db_, true),
              1);
  };
  insert(3, QStringLiteral("../../evil.txt"), "ond");
  insert(3, QStringLiteral("evil.txt"), "annan");
  insert(3, QStringLiteral(".\x01gömd.txt"), "dold");
  insert(3, QStringLiteral("start.desktop"), "[Desktop Entry]\nType=Application\nExec=sh -c true\n");
  insert(3, QStringLiteral("run.sh"), "#!/bin/sh\necho hej\n");
  page().UpdateAttachments();
  ASSERT_EQ(list().topLevelItemCount(), 5);

  const QString temp = QDir(GetTempFolder()).canonicalPath();
  struct Case {
    int item;
    const char *written;
    const char *content;
  } cases[] = {{0, "evil.txt", "ond"}, {1, "evil (2).txt", "annan"}, {2, "gömd.txt", "dold"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.written);
    ui.clear();
    list().clearSelection();
    list().topLevelItem(c.item)->setSelected(true);
    list().setCurrentItem(list().topLevelItem(c.item));
    // A double click opens as "Granska" does.
    QListView *icons = page().lvAttachmentIcons;
    QTest::mouseDClick(icons->viewport(), Qt::LeftButton, {},
                       icons->visualRect(list().model()->index(c.item, 0)).center());
    ASSERT_EQ(ui.openedUrls().size(), 1);
    const QFileInfo opened(ui.openedUrls().first());
    EXPECT_EQ(opened.fileName(), QString::fromUtf8(c.written));
    EXPECT_EQ(QDir(opened.absolutePath()).canonicalPath(), temp);
    EXPECT_EQ(QFile::permissions(opened.absoluteFilePath()) &
                  (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_EQ(opened.lastModified(), QDateTime(QDate(2016, 5, 6), QTime(7, 8, 9)));
    QFile content(opened.absoluteFilePath());
    ASSERT_TRUE(content.open(QIODevice::ReadOnly));
    EXPECT_EQ(content.readAll(), QByteArray(c.content));
  }
  // Nothing was written where the stored name points.
  EXPECT_FALSE(QFileInfo::exists(QDir(temp).absoluteFilePath(QStringLiteral("../../evil.txt"))));

  // A desktop entry and a shell script are not handed to the desktop.
  for (int item : {3, 4}) {
    ui.clear();
    list().clearSelection();
    list().topLevelItem(item)->setSelected(true);
    ui.answerBox(IDOK);
    page().btAttachShow->trigger();
    EXPECT_TRUE(ui.openedUrls().isEmpty());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Bilagan kan inte öppnas här. Använd Exportera och öppna den själv."));
  }
  // "Exportera" still hands out the desktop entry.
  const QString saved = QDir(dir_.path()).filePath(QStringLiteral("start.desktop"));
  list().clearSelection();
  list().topLevelItem(3)->setSelected(true);
  ui.answerFiles({saved});
  page().btAttachSaveClick();
  EXPECT_TRUE(QFileInfo(saved).isFile());

  // A stored name with folders is removed by that very name.
  list().clearSelection();
  list().topLevelItem(0)->setSelected(true);
  list().topLevelItem(1)->setSelected(true);
  ui.answerBox(IDYES);
  page().btAttachDeleteClick();
  EXPECT_EQ(rows(QStringLiteral("PersonID = 3")), 3);
  EXPECT_EQ(list().topLevelItemCount(), 3);
  EXPECT_EQ(rows(QStringLiteral("FileName like '%evil%'")), 0);
}

ATTACHMENT_CASE(storedForTheNamedPersonAndReadFailures) {
  UiRecorder ui;
  selectCard(2);  // the list stands on holder 1
  showPage();
  EXPECT_TRUE(form_->SaveAttachment(file(QStringLiteral("brev.txt"), "hej"), 3));
  EXPECT_EQ(rows(QStringLiteral("PersonID = 3 and FileName = 'brev.txt'")), 1);
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1")), 0);
  EXPECT_FALSE(form_->SaveAttachment(QDir(files_).filePath(QStringLiteral("finns-inte.txt")), 3));
  EXPECT_TRUE(ui.boxes().empty());

  // A file gone between the chooser and the reading: told, nothing stored.
  const QString gone = file(QStringLiteral("borta.pdf"), "x");
  ui.answerFilesWith([gone](const FileChooserRequest &) {
    QFile::remove(gone);
    return QStringList{gone};
  });
  ui.answerBox(IDOK);
  ui.answerBox(IDOK);
  page().btAttachAdd->click();
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u) << BoxTexts(ui);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Kunde inte öppna filen - ") + gone);
  EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("Misslyckades att spara fil. ("))) << boxes[1].text.toStdString();
  EXPECT_TRUE(boxes[1].text.endsWith(QStringLiteral(") (9)"))) << boxes[1].text.toStdString();
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(list().topLevelItemCount(), 0);

  // A register error while listing: its text in a plain box, the list kept.
  addThroughButton(ui, file(QStringLiteral("kvar.txt"), "kvar"));
  ASSERT_EQ(list().topLevelItemCount(), 1);
  db_->execute(QStringLiteral("ALTER TABLE Attachments RENAME TO Bilagor_borta"));
  ui.clear();
  ui.answerBox(IDOK);
  page().UpdateAttachments();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.contains(QStringLiteral("Attachments"), Qt::CaseInsensitive));
  EXPECT_EQ(list().topLevelItemCount(), 1);
  db_->execute(QStringLiteral("ALTER TABLE Bilagor_borta RENAME TO Attachments"));
}

ATTACHMENT_CASE(selectionStylesSortAndReload) {
  UiRecorder ui;
  ASSERT_EQ(ExecSql(QStringLiteral("insert into Attachments (PersonID, FileName, FileType, FileChanged, FileSize) "
                                   "values (1, 'gammal.pdf', 'PDF', '2015-01-02 03:04:05', 10)"),
                    *db_, true),
            1);
  selectCard(4);  // holder 2, no attachments, page not shown
  showPage();
  EXPECT_EQ(list().topLevelItemCount(), 0);
  // Switching card while the page shows reloads it at once.
  selectCard(2);
  EXPECT_EQ(captions(), QStringList{QStringLiteral("gammal.pdf")});
  EXPECT_EQ(list().topLevelItem(0)->text(1), QStringLiteral("2015-01-02 03:04:05"));
  EXPECT_EQ(pageIcon(), kPageIconAttachments);

  addThroughButton(ui, file(QStringLiteral("stor.bin"), QByteArray(2 * 1024 * 1024, 'a')));
  addThroughButton(ui, file(QStringLiteral("mellan.bin"), QByteArray(900 * 1024, 'b')));
  addThroughButton(ui, png(QStringLiteral("bild.png")));
  ASSERT_EQ(list().topLevelItemCount(), 4);

  // Nothing selected: the commands are off and the line empty.
  list().clearSelection();
  EXPECT_FALSE(page().btAttachShow->isEnabled());
  EXPECT_FALSE(page().btAttachSave->isEnabled());
  EXPECT_FALSE(page().btAttachDelete->isEnabled());
  EXPECT_TRUE(page().laAttachmentStat->text().isEmpty());
  selectOnly({QStringLiteral("stor.bin")});
  EXPECT_TRUE(page().btAttachShow->isEnabled());
  const QTreeWidgetItem *big = list().currentItem();
  const QString line = QStringLiteral("Ändrad: %1, Typ: %2, Storlek: %3").arg(big->text(1), big->text(2), big->text(3));
  EXPECT_EQ(page().laAttachmentStat->text(), line);
  EXPECT_EQ(page().laAttachmentStat->toolTip(), line);
  EXPECT_EQ(big->text(1), QStringLiteral("2017-03-04 10:20:30"));

  // A click on "Storlek" sorts by the number: 2 MB after 900 kB.
  page().SetViewStyle(kAttachDetails);
  QApplication::processEvents();
  QHeaderView *header = list().header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
  // Equal sizes keep their order.
  EXPECT_EQ(captions(), (QStringList{"gammal.pdf", "bild.png", "mellan.bin", "stor.bin"}));
  page().lvAttachmentColumnClick(3);  // the other way
  EXPECT_EQ(captions().first(), QStringLiteral("stor.bin"));
  page().lvAttachmentColumnClick(0);
  EXPECT_EQ(captions(), (QStringList{"bild.png", "gammal.pdf", "mellan.bin", "stor.bin"}));

  // "Visa" steps icons, small icons, list, details and round again.
  page().SetViewStyle(kAttachIcons);
  const char *shots[] = {"ikoner", "sma-ikoner", "lista", "detaljer"};
  for (int style = 0; style < 4; ++style) {
    EXPECT_EQ(page().ViewStyle(), style);
    EXPECT_EQ(page().btAttachVisa->property("imageIndex").toInt(), 6 + style);
    EXPECT_EQ(page().lvAttachment->isVisible(), style == kAttachDetails);
    EXPECT_EQ(page().lvAttachmentIcons->isVisible(), style != kAttachDetails);
    if (style != kAttachDetails)
      EXPECT_EQ(page().lvAttachmentIcons->viewMode(), style == kAttachIcons ? QListView::IconMode : QListView::ListMode);
    SaveTestShot(form_.get(), QStringLiteral("-") + QString::fromLatin1(shots[style]));
    page().btAttachVisa->click();
  }
  EXPECT_EQ(page().ViewStyle(), kAttachIcons);
  page().pmAttachVisa->actions().at(kAttachList)->trigger();
  EXPECT_EQ(page().ViewStyle(), kAttachList);
}

}  // namespace
