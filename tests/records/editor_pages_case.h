// The fixture of the card editor's pages on the test register: the editor
// with its three pages as user "lisa", the default new-card settings, and a
// record set on the card table.
#pragma once

#include <QApplication>
#include <QTabWidget>

#include <memory>

#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "records/editor/card_flows.h"
#include "records/editor/edit_kort.h"
#include "records/settings/new_card_settings.h"
#include "tests/database/card_register_cases.h"

class EditorPagesBase : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  void SetUp() override {
    CardRegisterCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetCurrentLogin(QStringLiteral("lisa"));
    NewCardSettingsState() = NewCardSettings();
    CardEditorPages() = EditorPages{true, true, true};
    EditorPageIndex() = 0;
    set_ = std::make_unique<RecordSet>(&frmDB()->ADOConnection1);
  }
  void TearDown() override {
    set_.reset();
    CardEditorPages() = EditorPages();
    EditorPageIndex() = 0;
    NewCardSettingsState() = NewCardSettings();
    SetCurrentLogin(QString());
    CardRegisterCase::TearDown();
  }

  RecordSet &cardSet(const QString &where) {
    set_->Close();
    set_->SetSql(QStringLiteral("select * from QzData ") + where + QStringLiteral(" order by ID_KORT"));
    set_->Open();
    return *set_;
  }
  int rows(const QString &where) {
    return db_->selectValue(QStringLiteral("select count(*) from Attachments where ") + where).toInt();
  }
  static void show(TdlgEditKort &e, QWidget *page) {
    e.PageControl1->setCurrentWidget(page);
    QApplication::processEvents();
  }

  std::unique_ptr<RecordSet> set_;
};
