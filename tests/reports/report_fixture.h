// The card register on SQLite or the PostgreSQL test server, loaded with
// tests/fixtures/cards.sql and the clock at 2018-06-12, with the report unit
// prepared over it and a report folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <optional>

#include "common/text/date_time_value.h"
#include "database/register/register_unit.h"
#include "reports/report_definition.h"
#include "reports/report_query.h"
#include "reports/report_unit.h"
#include "tests/database/backend_fixture.h"
#include "tests/support/card_register.h"
#include "tests/support/test_support.h"
#include "common/messages/ui_hook.h"

inline const char *kReportWidths =
    "STATUS=22\tKON=22\tPassage=22\tLayout=22\tENAMN=100\tFNAMN=100\tPERSONNR=75\tCOADRESS=125\t"
    "UTADRESS=125\tPOSTNRORT=125\tTELEFON=75\tEpost=75\tDIARIENR=75\tUTFARDAT=64\tGILTIGTFRM=64\t"
    "GILTIGTTOM=64\tTILLSTNR=50\tSIGNATUR=45\tSKAPAT=64\tSENAST=64\tUTSKRIVET=64";

class ReportSqlTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!ready()) return;
    LoadCardRegister(*db_);
    clock_.emplace(CardFixtureToday());
    ReportUnit() = ReportUnitState();
    ReportUnit().ValueLists =
        QStringLiteral("Passage=0=;1=Passagerare;2=Förare\tStatus=0=Ej klart;1=Giltigt;2=Ej utskrivet;3=Spärrat;"
                       "4=Makulerat;5=Ansökan;6=Avslag");
    folder_ = reportDir_.path() + QLatin1Char('/');
    SetReportFolderSource([this] { return folder_; });
    ReportSelection selection;
    selection.FieldCaptions = GetDefaultFieldCaptions();
    selection.DefaultWidths = QString::fromUtf8(kReportWidths);
    selection.Table = QStringLiteral("QzData");
    selection.Connection = db_;
    PrepareReportSelection(selection);
  }

  void TearDown() override {
    CloseRuleQuery();
    SetReportFolderSource(nullptr);
    ReportUnit() = ReportUnitState();
    clock_.reset();
  }

  // The ID_KORT of the cards the rules select, ascending; empty with the
  // refusal when they cannot be used.
  QList<qint64> SelectedIds(const QStringList &rules, QString *refusal = nullptr) {
    const RuleCondition condition = BuildRuleFilter(rules, ReportRuleFields());
    if (refusal) *refusal = condition.refusal;
    if (!condition.refusal.isEmpty()) return {};
    QString sql = QStringLiteral("SELECT ID_KORT FROM QzData");
    if (!condition.text.isEmpty()) sql += QStringLiteral(" WHERE (") + condition.text + QLatin1Char(')');
    QList<qint64> ids;
    for (const QVariantList &row : db_->select(sql + QStringLiteral(" ORDER BY ID_KORT"), condition.values).rows)
      ids.append(row.first().toLongLong());
    return ids;
  }

  void WriteReport(const QString &name, const QByteArray &text) {
    ASSERT_TRUE(WriteFileBytes(folder_ + name + QStringLiteral(".rep"), text));
  }

  // COUNT(*) and SUM(ID_KORT) of the card table.
  QString Tally() {
    const DbRows rows = db_->select(QStringLiteral("SELECT COUNT(*), SUM(ID_KORT) FROM QzData"));
    return rows.rows.first().value(0).toString() + QLatin1Char('/') + rows.rows.first().value(1).toString();
  }

  std::optional<ScopedClock> clock_;
  QTemporaryDir reportDir_;
  QString folder_;
};

// A UI hook for report runs: records every box (answered OK) and every file
// chooser request (answered with Files, empty: cancelled).
class RunHook {
 public:
  explicit RunHook(QStringList files = {}) : files_(std::move(files)) {
    UiHook hook;
    hook.messageBox = [this](const QString &text, const QString &, unsigned, unsigned) {
      boxes.append(text);
      return 1;
    };
    hook.chooseFiles = [this](const FileChooserRequest &request) {
      requests.append(request);
      return files_;
    };
    previous_ = SetUiHook(hook);
  }
  ~RunHook() { SetUiHook(previous_); }
  RunHook(const RunHook &) = delete;
  RunHook &operator=(const RunHook &) = delete;

  QStringList boxes;
  QList<FileChooserRequest> requests;

 private:
  QStringList files_;
  UiHook previous_;
};
