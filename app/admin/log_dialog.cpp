/*
 * Builds and runs the log viewer. The texts of the filter boxes and the search field go through
 * LogQuerySql into one select, which RefreshLog runs on aqLog_, the record set behind the grid,
 * before it updates the count label. The buttons, Enter, a choice from a list and a chosen period
 * all lead to RefreshLog. Each box carries its column name in its tool tip, and FilterDropDown
 * reads it back when the list opens. Queries started from the widgets run inside GuardUi, while a
 * direct call of RefreshLog leaves errors to its caller.
 */
#include "app/admin/log_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/cardlist/filter_box.h"
#include "app/cardlist/filter_values.h"
#include "app/cardlist/grid_cells.h"
#include "app/cardlist/main_card_list.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/format_text.h"
#include "database/db_error.h"
#include "database/filter_clauses.h"
#include "database/queries/card_codes.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/sql_helpers.h"
#include "database/ui/db_grid.h"
#include "database/ui/grid_utils.h"

namespace {

// The left join keeps log rows whose id matches no card, with null holder fields. The text must
// end in a space, because LogQuerySql appends "where" or "order by" straight to it.
const QString kBaseSql = QStringLiteral(
    "select [log].*, qzData.Fnamn, qzData.Enamn, qzData.Personnr, qzData.tillstnr from [log] left join QzData on "
    "qzData.id_kort = [log].id ");
const QString kSearchColumns = QStringLiteral("Fnamn;Enamn;Personnr;tillstnr");
const QString kTextColumns = QStringLiteral("LogUser;LogDate;Fnamn;Enamn;Personnr;tillstnr");

// A caption typed or chosen in a coded box as its code with "=" in front;
// an empty box stays empty.
QString CodeFilter(const QString &column, const QString &caption) {
  // CaptionsToCodes rewrites code in place. A box holding only spaces counts as empty, and
  // returning before the "=" is added keeps it from becoming a condition on an empty value.
  QString code = caption.trimmed();
  if (code.isEmpty()) return QString();
  CaptionsToCodes(column, code);
  return QStringLiteral("=") + code;
}

bool IsPeriodHint(const QString &hint) { return hint.startsWith(QStringLiteral("Period:"), Qt::CaseInsensitive); }

// Enter in a filter box or the search box runs the query.
class EnterFilter : public QObject {
 public:
  EnterFilter(QObject *parent, std::function<void()> run) : QObject(parent), run_(std::move(run)) {}
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      // Key_Return is the main key and Key_Enter the keypad's. Returning true consumes the press,
      // so neither the box nor the dialog acts on it as well.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        GuardUi([this] { run_(); });
        return true;
      }
    }
    return false;
  }

 private:
  std::function<void()> run_;
};

}  // namespace

QString LogQuerySql(const QString &type, const QString &status, const QString &user, const QString &period,
                    const QString &search, const DbConnection *connection) {
  // Columns and values pair up by position, so both lists must keep the same order and length. The
  // search text comes last, under an empty column name. The status condition names its table,
  // while its captions are looked up under plain "Status".
  const QStringList columns = {QStringLiteral("LogType"), QStringLiteral("Log.Status"), QStringLiteral("LogUser"),
                               QStringLiteral("Period:LogDate"), QString()};
  const QStringList values = {CodeFilter(QStringLiteral("LogType"), type),
                              CodeFilter(QStringLiteral("Status"), status), user, period, search};
  const QString condition = database::BuildFilterWhere(columns, values, kSearchColumns, kTextColumns, connection,
                                                       database::WordStart::Off);
  QString sql = kBaseSql;
  if (!condition.isEmpty()) sql += QStringLiteral("where ") + condition + QLatin1Char(' ');
  return sql + QStringLiteral("order by LogID desc");
}

TdlgLog::TdlgLog(DbConnection &connection, QWidget *parent)
    : QDialog(parent), connection_(connection), aqLog_(std::make_unique<RecordSet>(&connection)) {
  setObjectName(QStringLiteral("dlgLog"));
  setWindowTitle(QStringLiteral("Logg"));
  resize(820, 520);
  setSizeGripEnabled(true);

  auto *filters = new QGridLayout;
  const auto box = [this, filters](const char *name, const QString &caption, const QString &hint, int column) {
    auto *label = new QLabel(caption, this);
    auto *result = new FilterComboBox(this);
    result->setObjectName(QString::fromLatin1(name));
    // FilterDropDown takes the column from this tool tip, so changing the text changes which
    // column is listed; a text starting with "Period:" opens the period picker instead.
    result->setToolTip(hint);
    result->setMinimumWidth(110);
    result->onDropDown = [this, result] {
      // open starts as false, so if an error that GuardUi handles cuts the call short, showPopup
      // keeps the list closed.
      bool open = false;
      GuardUi([&] { open = FilterDropDown(result); });
      return open;
    };
    label->setBuddy(result);
    filters->addWidget(label, 0, column);
    filters->addWidget(result, 1, column);
    return result;
  };
  cbLogType = box("cbLogType", QStringLiteral("Händelse"), QStringLiteral("LogType"), 0);
  cbStatus = box("cbStatus", QStringLiteral("Status"), QStringLiteral("Status"), 1);
  cbLogUser = box("cbLogUser", QStringLiteral("Användare"), QStringLiteral("LogUser"), 2);
  cbLogDate = box("cbLogDate", QStringLiteral("Period"), QStringLiteral("Period:LogDate"), 3);
  filters->addWidget(new QLabel(QStringLiteral("Sök"), this), 0, 4);
  edSearch = new QLineEdit(this);
  edSearch->setObjectName(QStringLiteral("edSearch"));
  filters->addWidget(edSearch, 1, 4);
  btGet = new QPushButton(QStringLiteral("Hämta"), this);
  btGet->setObjectName(QStringLiteral("btGet"));
  // Buttons in a QDialog are auto-default unless told otherwise, and an Enter that reaches the
  // dialog would then click one of them.
  btGet->setAutoDefault(false);
  filters->addWidget(btGet, 1, 5);
  btClear = new QPushButton(QStringLiteral("Rensa"), this);
  btClear->setObjectName(QStringLiteral("btClear"));
  btClear->setAutoDefault(false);
  filters->addWidget(btClear, 1, 6);
  filters->setColumnStretch(4, 1);

  dgLog = new DbGrid(this);
  dgLog->setObjectName(QStringLiteral("dgLog"));
  dgLog->setItemDelegate(new LogCellDelegate(dgLog, true));
  dgLog->SetDataSet(aqLog_.get());

  auto *bottom = new QHBoxLayout;
  laStat = new QLabel(this);
  laStat->setObjectName(QStringLiteral("laStat"));
  bottom->addWidget(laStat, 1);
  btClose = new QPushButton(QStringLiteral("Stäng"), this);
  btClose->setObjectName(QStringLiteral("btClose"));
  btClose->setAutoDefault(false);
  bottom->addWidget(btClose);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(dgLog, 1);
  layout->addLayout(bottom);

  connect(btGet, &QPushButton::clicked, this, [this] { GuardUi([this] { RefreshLog(); }); });
  connect(btClear, &QPushButton::clicked, this, [this] { GuardUi([this] { btClearClick(); }); });
  connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
  auto *enter = new EnterFilter(this, [this] { RefreshLog(); });
  for (FilterComboBox *filter : {cbLogType, cbStatus, cbLogUser, cbLogDate}) {
    connect(filter, &QComboBox::activated, this, [this] { GuardUi([this] { RefreshLog(); }); });
    filter->installEventFilter(enter);
    if (filter->lineEdit()) filter->lineEdit()->installEventFilter(enter);
  }
  edSearch->installEventFilter(enter);
  connect(dgLog->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &at) {
    // The grid row becomes a cursor position: row 3 means First and then three steps forward. The
    // checks come first because the selection can change while the set is closed or holds fewer
    // rows.
    if (!at.isValid() || !aqLog_->Active() || at.row() >= aqLog_->RecordCount()) return;
    aqLog_->First();
    aqLog_->MoveBy(at.row());
  });
}

// aqLog_ is a member and is destroyed before the QDialog base deletes the child widgets, so the
// grid must let go of the record set here.
TdlgLog::~TdlgLog() { dgLog->SetDataSet(nullptr); }

void TdlgLog::RefreshLog() {
  // The text is complete before the set is closed, so an error while building it leaves the rows
  // shown as they were.
  const QString sql = LogQuerySql(cbLogType->currentText(), cbStatus->currentText(), cbLogUser->currentText(),
                                  cbLogDate->currentText(), edSearch->text(), &connection_);
  aqLog_->Close();
  aqLog_->SetSql(sql);
  aqLog_->Open();
  ConfigureGridColumns(
      QStringLiteral("LogDate=120;LogType=90;Status=22;LogUser=70;Fnamn=100;Enamn=100;Personnr=80;Tillstnr=60"),
      QStringLiteral("LogType=Händelse;Status=St;Loguser=Användare;LogDate=Datum;Fnamn=Förnamn;Enamn=Efternamn;"
                     "Personnr=Pnr./F.år;Tillstnr=Tillstnr.;LogUser=Användare;LogDate=Datum"),
      QStringLiteral("*"), 50, aqLog_.get(), dgLog, false, QString());
  laStat->setText(FormatText(QStringLiteral("Visar %d poster"), {aqLog_->RecordCount()}));
}

void TdlgLog::btClearClick() {
  for (FilterComboBox *filter : {cbLogType, cbStatus, cbLogUser, cbLogDate}) {
    const QSignalBlocker quiet(filter);
    // A list without an empty line gives -1 from findText and gets one at index 0. The edit text
    // is cleared separately, because selecting a line that is already current leaves typed text in
    // place.
    if (filter->findText(QString()) < 0) filter->insertItem(0, QString());
    filter->setCurrentIndex(filter->findText(QString()));
    filter->setEditText(QString());
  }
  edSearch->clear();
  RefreshLog();
}

bool TdlgLog::FilterDropDown(FilterComboBox *box) {
  const QString column = box->toolTip();
  if (IsPeriodHint(column)) {
    choosePeriod(box);
    return false;
  }
  if (column.isEmpty()) {
    box->clear();
    return false;
  }
  FillFilterBoxValues(box, column, QString(), QStringLiteral("Log"), connection_);
  return true;
}

void TdlgLog::choosePeriod(FilterComboBox *box) {
  if (ChoosePeriodIntoBox(box)) RefreshLog();
}

void ShowLogDialog() {
  TfrmDB *module = frmDB();
  if (!module) return;
  TdlgLog dialog(module->ADOConnection1);
  // The first query runs before the dialog is shown, so an error in it leaves this function
  // without opening the window.
  dialog.RefreshLog();
  HookModalDialog(&dialog);
}
