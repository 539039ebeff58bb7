// The main window on the test register with its page "Bilagor" at hand,
// for the tests of that page.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QToolButton>
#include <QTreeWidget>

#include "app/cardlist/card_pages.h"
#include "app/cardlist/main_card_list.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/users/rights.h"
#include "common/users/current_user.h"
#include "database/settings/settings_store.h"
#include "database/ui/attachment_page.h"
#include "database/ui/db_grid.h"
#include "tests/database/card_register_cases.h"
#include "tests/support/ui_recorder.h"

// Tests act through page() and the helpers below, then check both sides: rows() counts what the
// table holds, captions() tells what the list shows.
class AttachmentWindow : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  void SetUp() override {
    CardRegisterCase::SetUp();
    // A skip or fatal failure in the base only leaves the base's SetUp; without this check the
    // window would be built on a register that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    // The rights and the user type are shared by the whole program, so they are set before the
    // window is built, and TearDown resets the rights.
    ResetUserRights();
    UserRights().rows = QStringList{QStringLiteral("Lägga till/ändra kort\t1\t0"), QStringLiteral("Bilagor\t1\t0")};
    CurrentUser().userType = 1;
    form_ = std::make_unique<TForm1>();
    form_->resize(1200, 720);
    SetSettingsConnection(&frmDB()->ADOConnection1);
    SetSettingsRedirect(true);
    settings_.Set(QStringLiteral("Databas"), QStringLiteral("Flikar"), QString());
    // The sort order is set before ApplySettings, and the first search comes after both, so the
    // cards are listed by Id_Kort.
    settings_.Set(QStringLiteral("Databas"), QStringLiteral("Sortering"), QStringLiteral("Id_Kort"));
    form_->CardList->ApplySettings(settings_);
    form_->CardList->FirstSearch();
    form_->show();
    QApplication::processEvents();
    files_ = QDir(dir_.path()).filePath(QStringLiteral("filer"));
    QDir().mkpath(files_);
  }

  void TearDown() override {
    // The window is destroyed first, while its connection still exists; then the settings let go
    // of their pointer to that connection before the base cleans up.
    form_.reset();
    SetSettingsConnection(nullptr);
    ResetUserRights();
    CardRegisterCase::TearDown();
  }

  AttachmentPage &page() { return *form_->Attachments; }
  QTreeWidget &list() { return *form_->Attachments->lvAttachment; }
  QWidget *tsAttachments() { return form_->findChild<QWidget *>(QStringLiteral("tsAttachments")); }
  int pageIcon() { return form_->CardList->Pages().PageIcon(tsAttachments()); }

  // Takes the card's id, not the holder's: card 2 belongs to holder 1. A card that is not listed
  // is a non-fatal failure, so the test goes on with the former selection.
  void selectCard(qint64 id) {
    RecordSet &set = cards();
    for (int row = 0; row < set.RecordCount(); ++row) {
      if (set.CellValue(row, set.FieldByName(QStringLiteral("Id_Kort"))->Index()).toLongLong() != id) continue;
      form_->DBGrid1->setCurrentIndex(
          form_->DBGrid1->model()->index(row, set.FieldByName(QStringLiteral("Enamn"))->Index()));
      QApplication::processEvents();
      return;
    }
    ADD_FAILURE() << "card " << id << " not in the list";
  }
  void showPage() {
    form_->PageControl1->setCurrentWidget(tsAttachments());
    QApplication::processEvents();
  }

  QString file(const QString &name, const QByteArray &bytes) {
    const QString path = QDir(files_).filePath(name);
    QFile out(path);
    // EXPECT, since ASSERT returns without a value and does not compile in a method that returns a
    // QString.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // A last-write time of its own, in whole seconds, to compare with.
    QFile times(path);
    // Done after the file is written and closed, as writing would set the time anew. Tests expect
    // exactly 2017-03-04 10:20:30 in the register.
    if (times.open(QIODevice::ReadWrite))
      times.setFileTime(QDateTime(QDate(2017, 3, 4), QTime(10, 20, 30)), QFileDevice::FileModificationTime);
    return path;
  }
  QString pdf(const QString &name) {
    const QString path = QDir(files_).filePath(name);
    {
      // The block ends the painter first and then the writer, so the PDF is complete on disk
      // before its path is returned.
      QPdfWriter writer(path);
      writer.setPageSize(QPageSize(QPageSize::A5));
      QPainter painter(&writer);
      painter.drawText(QPointF(200, 400), QStringLiteral("Läkarintyg"));
    }
    return path;
  }
  QString png(const QString &name) {
    QImage image(40, 30, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels until it is filled.
    image.fill(Qt::darkGreen);
    const QString path = QDir(files_).filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  // Adds a file through "Lägg till" as the user does.
  void addThroughButton(UiRecorder &ui, const QString &path) {
    // The answer must be waiting before the click, which asks for the file at once.
    ui.answerFiles({path});
    page().btAttachAdd->click();
  }
  // The condition goes into the SQL as it stands, so the caller doubles quotes, as in "FileName =
  // 'O''Brien.pdf'". Without one, the rows of all holders are counted.
  int rows(const QString &where = QString()) {
    return db_->selectValue(QStringLiteral("select count(*) from Attachments") +
                            (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
        .toInt();
  }
  // Items sharing a name are all selected, and names not in the list are passed over without a
  // failure.
  void selectOnly(const QStringList &names) {
    list().clearSelection();
    for (int i = 0; i < list().topLevelItemCount(); ++i)
      if (names.contains(list().topLevelItem(i)->text(0))) {
        list().topLevelItem(i)->setSelected(true);
        // The Select flag makes the item current while keeping those selected before it; the last
        // match ends as the current item.
        list().setCurrentItem(list().topLevelItem(i), 0, QItemSelectionModel::Select);
      }
  }
  // In the order shown, so tests can check sorting with it.
  QStringList captions() {
    QStringList names;
    for (int i = 0; i < list().topLevelItemCount(); ++i) names << list().topLevelItem(i)->text(0);
    return names;
  }

  std::unique_ptr<TForm1> form_;
  MainSettings settings_;
  QString files_;
};

