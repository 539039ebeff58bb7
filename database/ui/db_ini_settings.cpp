/*
 * Lets a user filter, add, change and delete settings rows of a database table through one record
 * set shown in a grid. A view (table, column widths, fixed condition) is chosen first; Get then
 * turns the view and the search boxes into SQL, reopens the record set and sets up the grid
 * columns. The record set's cursor and the grid's current row are kept in step both ways, with
 * syncing_ breaking the loop. Edits go through a small modal dialog, and a change or deletion is
 * written after the stored row has been compared with the loaded one. User actions run inside
 * GuardUi, so the handlers let their exceptions pass up to it.
 */
#include "database/ui/db_ini_settings.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/format_text.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "database/dataset_utils.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/filter_clauses.h"
#include "database/ui/filter_controls.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"
#include "database/ui/db_grid.h"
#include "database/ui/grid_utils.h"

namespace {

// The order matches cbSearch: index 0 is the workstation box, 1 the section box, 2 the name box.
// Get uses these names as hints until lineUpSearchBoxes has real grid columns to take them from.
const QString kSearchFields[3] = {QStringLiteral("WorkStation"), QStringLiteral("Section"),
                                  QStringLiteral("Name")};

// A search box whose list is filled as it opens.
class SearchComboBox : public QComboBox {
 public:
  explicit SearchComboBox(QWidget *parent) : QComboBox(parent) { setEditable(true); }
  std::function<void()> onDropDown;
  // The list is filled before the base class opens the popup, so the popup is laid out with the
  // fresh entries.
  void showPopup() override {
    if (onDropDown) GuardUi([this] { onDropDown(); });
    QComboBox::showPopup();
  }
};

// A memo shown on one line: its line breaks as blanks.
class PlainTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant &value, const QLocale &locale) const override {
    QString text = QStyledItemDelegate::displayText(value, locale);
    // The pair goes first: "a\r\nb" becomes "a b", whereas replacing the single characters first
    // would leave two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
  }
};

// A column the set lacks reads as an empty string, so callers can ask for WorkStation or Section
// on a table without them.
QString FieldText(const RecordSet &set, const QString &name) {
  const RecordField *field = set.FindField(name);
  return field ? field->AsString() : QString();
}

// LoadedValues stores its values in this order and CheckRowUnchanged finds them again by index, so
// both must go on using this one list.
const QStringList kRowColumns = {QStringLiteral("WorkStation"), QStringLiteral("Section"), QStringLiteral("Name"),
                                 QStringLiteral("Value")};

// The current row's columns as loaded.
QVariantList LoadedValues(const RecordSet &set) {
  QVariantList values;
  for (const QString &name : kRowColumns) {
    const RecordField *field = set.FindField(name);
    // A missing column still takes a slot, as an invalid value, so that position i keeps meaning
    // kRowColumns[i].
    values.append(field ? field->Value() : QVariant());
  }
  return values;
}

// Throws the record set's conflict error when the stored row is gone or
// differs from what was loaded. The record set compares no memo column
// when it writes, so a value another workstation changed meanwhile would
// otherwise be overwritten.
void CheckRowUnchanged(DbConnection &connection, const RecordSet &set, const QString &table, const QString &idField,
                       const QVariantList &loaded) {
  const RecordField *key = set.FindField(idField);
  // The table and key names become part of the SQL text, so they must be plain names; the key's
  // value is passed as a parameter. Without a key field in the set, or with other names, the
  // method returns without comparing.
  if (!key || !database::IsPlainFieldName(idField) || !database::IsPlainFieldName(table)) return;
  QStringList columns;
  // Maps each selected column back to its slot in the loaded values. For a table with just Name
  // and Value, positions is {2, 3}: column 0 of the stored row is compared with loaded value 2,
  // column 1 with loaded value 3.
  QList<int> positions;
  for (int i = 0; i < kRowColumns.size(); ++i)
    if (set.FindField(kRowColumns.at(i))) {
      columns.append(QLatin1Char('[') + kRowColumns.at(i) + QLatin1Char(']'));
      positions.append(i);
    }
  const DbRows stored = connection.select(
      FormatText(QStringLiteral("select %s from [%s] where [%s] = ?"), {columns.join(QStringLiteral(", ")), table, idField}),
      {key->Value()});
  // No row means it was deleted meanwhile; more than one row for the key is treated as a conflict
  // too.
  bool same = stored.rows.size() == 1;
  for (int i = 0; same && i < positions.size(); ++i) {
    const QVariant &now = stored.rows.first().value(i);
    const QVariant &then = loaded.value(positions.at(i));
    // Null and the empty string count as different, though both give an empty text. Comparing as
    // text lets the same value pass when the two reads deliver it as different variant types.
    same = now.isNull() == then.isNull() && now.toString() == then.toString();
  }
  if (!same)
    throw DbError(QStringLiteral("Posten har ändrats eller tagits bort av en annan användare sedan den lästes."));
}

}  // namespace

DbIniSettingsParams DbIniSettingsParams::Parse(const QString &params) {
  DbIniSettingsParams result;
  result.table = GetTagValueDef(QStringLiteral("table"), params, QStringLiteral("settings"));
  result.idField = GetTagValueDef(QStringLiteral("idfield"), params, QStringLiteral("settingID"));
  result.systemTable = GetTagValueDef(QStringLiteral("systemtable"), params, QStringLiteral("system"));
  return result;
}

bool DbIniSettingsParams::SameTables() const { return SameTextStr(table, systemTable); }

DbIniSettingsView SettingsViewOf(const DbIniSettingsParams &params) {
  DbIniSettingsView view;
  view.table = params.table;
  // lineUpSearchBoxes counts on the key in grid column 0 and the three searched fields in columns
  // 1 to 3, so a change of this list must keep to that. With the default key the text starts
  // "settingID=50;WorkStation=140".
  view.widthList = params.idField + QStringLiteral("=50;WorkStation=140;Section=140;Name=140;Value=220");
  view.captionList = params.idField + QStringLiteral("=ID");
  view.defaultWidth = 140;
  return view;
}

DbIniSettingsView SystemViewOf(const DbIniSettingsParams &params) {
  DbIniSettingsView view;
  view.table = params.systemTable;
  view.widthList = QStringLiteral("Name=346;Value=346");
  // When both kinds of value share a table, this condition picks out the system-wide rows: those
  // with neither workstation nor section. A separate system table is shown whole.
  if (params.SameTables()) view.fixedCondition = QStringLiteral("([WorkStation] = '') and ([Section] = '')");
  view.defaultWidth = 346;
  return view;
}

// The table name goes in unquoted, so the caller checks it first, as Get does. With "settings" as
// the shared table and no search, the system view gives "select * from settings where
// ([WorkStation] = '') and ([Section] = '')". In this dialog the two conditions don't meet: Get
// builds a search condition for the settings view alone, which has no fixed one.
QString DbIniSettingsSql(const DbIniSettingsView &view, const QString &searchCondition) {
  QString condition = searchCondition;
  if (!view.fixedCondition.isEmpty())
    condition = condition.isEmpty() ? view.fixedCondition : condition + QStringLiteral(" and ") + view.fixedCondition;
  QString sql = FormatText(QStringLiteral("select * from %s"), {view.table});
  if (!condition.isEmpty()) sql += QStringLiteral(" where ") + condition;
  return sql;
}

// ---------------------------------------------------------------------------

TdlgEditDbSetting::TdlgEditDbSetting(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgEditDbSetting"));
  setWindowTitle(QStringLiteral("Edit setting"));
  setFixedSize(420, 268);
  // A label sits 3 pixels below its row's y so that its text lines up with the taller edit box
  // beside it.
  const auto label = [this](const char *name, const QString &text, int y) {
    auto *result = new QLabel(text, this);
    result->setObjectName(QString::fromLatin1(name));
    result->setGeometry(8, y + 3, 80, 20);
    return result;
  };
  const auto edit = [this](const char *name, int y) {
    auto *result = new QLineEdit(this);
    result->setObjectName(QString::fromLatin1(name));
    result->setGeometry(92, y, 320, 24);
    return result;
  };
  laWorkStation = label("laWorkStation", QStringLiteral("Workstation"), 8);
  edWorkStation = edit("edWorkStation", 8);
  laSection = label("laSection", QStringLiteral("Section"), 38);
  edSection = edit("edSection", 38);
  laName = label("laName", QStringLiteral("Name"), 68);
  edName = edit("edName", 68);
  laValue = label("laValue", QStringLiteral("Value"), 98);
  meValue = new QPlainTextEdit(this);
  meValue->setObjectName(QStringLiteral("meValue"));
  meValue->setGeometry(92, 98, 320, 128);
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setGeometry(252, 234, 75, 26);
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setGeometry(336, 234, 75, 26);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgEditDbSetting::SetValues(const QString &ws, const QString &section, const QString &name,
                                  const QString &value) {
  // The marker is looked for in the workstation alone; it decides for the section as well.
  const bool noWorkstation = ws == kNoWorkstationMarker;
  for (QWidget *control : {static_cast<QWidget *>(laWorkStation), static_cast<QWidget *>(edWorkStation),
                           static_cast<QWidget *>(laSection), static_cast<QWidget *>(edSection)})
    control->setVisible(!noWorkstation);
  if (noWorkstation) {
    edWorkStation->clear();
    edSection->clear();
    // Closes the gap left by the hidden rows: the name box moves from y 68 to y 8 and its label
    // from 71 to 11. Nothing moves them back, which suits a dialog made anew for each call of
    // ExecuteEditDbSetting.
    laName->move(laName->x(), laWorkStation->y());
    edName->move(edName->x(), edWorkStation->y());
  } else {
    edWorkStation->setText(ws);
    edSection->setText(section);
  }
  edName->setText(name);
  QString lines = value;
  // The memo works with single line feeds; ValueText puts the CR LF pairs back. A stored value
  // with bare line feeds therefore comes back with CR LF after OK, even if the user changed
  // nothing.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  meValue->setPlainText(lines);
  setWindowTitle(name.isEmpty() ? QStringLiteral("New setting") : QStringLiteral("Edit setting"));
}

QString TdlgEditDbSetting::ValueText() const {
  return meValue->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}

// The four strings are both input and output, and on Cancel they keep what the caller passed in.
// On OK a marker passed as the workstation comes back as an empty string, so a caller must
// remember for itself that the field was hidden.
bool ExecuteEditDbSetting(QString &ws, QString &section, QString &name, QString &value) {
  TdlgEditDbSetting dialog;
  dialog.SetValues(ws, section, name, value);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  ws = dialog.edWorkStation->text();
  section = dialog.edSection->text();
  name = dialog.edName->text();
  value = dialog.ValueText();
  return true;
}

// ---------------------------------------------------------------------------

TdlgDbIniSettings::TdlgDbIniSettings(DbConnection &connection, const QString &params, QWidget *parent)
    : QDialog(parent),
      connection_(connection),
      params_(DbIniSettingsParams::Parse(params)),
      query_(std::make_unique<RecordSet>(&connection)) {
  setObjectName(QStringLiteral("dlgDbIniSettings"));
  setWindowTitle(QStringLiteral("Db Ini Settings"));
  resize(820, 520);
  setSizeGripEnabled(true);

  auto *top = new QWidget(this);
  top->setObjectName(QStringLiteral("paSearchBar"));
  auto *bar = new QHBoxLayout(top);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  paViews = new QWidget(top);
  paViews->setObjectName(QStringLiteral("paViews"));
  auto *views = new QHBoxLayout(paViews);
  views->setContentsMargins(4, 0, 4, 0);
  rbSettings = new QRadioButton(QStringLiteral("Settings"), paViews);
  rbSettings->setObjectName(QStringLiteral("rbSettings"));
  rbSystem = new QRadioButton(QStringLiteral("System"), paViews);
  rbSystem->setObjectName(QStringLiteral("rbSystem"));
  views->addWidget(rbSettings);
  views->addWidget(rbSystem);
  views->addStretch();
  Bevel1 = new QFrame(paViews);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::VLine);
  views->addWidget(Bevel1);
  bar->addWidget(paViews);
  const char *panelNames[3] = {"paWorkStation", "paSection", "paName"};
  const char *boxNames[3] = {"cbWorkStation", "cbSection", "cbName"};
  for (int i = 0; i < 3; ++i) {
    paSearch[i] = new QWidget(top);
    paSearch[i]->setObjectName(QString::fromLatin1(panelNames[i]));
    auto *column = new QVBoxLayout(paSearch[i]);
    // This left margin uses up the extra pixel that lineUpSearchBoxes adds to the panel, leaving
    // the box exactly as wide as its grid column.
    column->setContentsMargins(1, 0, 0, 0);
    column->setSpacing(1);
    laSearch[i] = new QLabel(paSearch[i]);
    auto *box = new SearchComboBox(paSearch[i]);
    box->setObjectName(QString::fromLatin1(boxNames[i]));
    box->onDropDown = [this, i] { FillSearchBox(i); };
    cbSearch[i] = box;
    column->addWidget(laSearch[i]);
    column->addWidget(box);
    bar->addWidget(paSearch[i]);
    // The activated signal comes from the user's choice and not from setCurrentText, so clearing
    // or refilling a box in code doesn't start a query here.
    connect(box, &QComboBox::activated, this, [this] { GuardUi([this] { Get(); }); });
  }
  btClear = new QPushButton(QStringLiteral("Clear"), top);
  btClear->setObjectName(QStringLiteral("btClear"));
  bar->addWidget(btClear, 0, Qt::AlignBottom);
  bar->addStretch();

  dgSettings = new DbGrid(this);
  dgSettings->setObjectName(QStringLiteral("dgSettings"));
  dgSettings->setItemDelegate(new PlainTextDelegate(dgSettings));
  // The grid works on the record set from here on without owning it; the destructor has to detach
  // it again.
  dgSettings->SetDataSet(query_.get());

  auto *bottom = new QHBoxLayout;
  laStatus = new QLabel(this);
  laStatus->setObjectName(QStringLiteral("laStatus"));
  bottom->addWidget(laStatus, 1);
  const auto button = [this, bottom](const char *name, const QString &text) {
    auto *result = new QPushButton(text, this);
    result->setObjectName(QString::fromLatin1(name));
    // Keeps the dialog from picking one of these as the default button, which Enter would press.
    result->setAutoDefault(false);
    bottom->addWidget(result);
    return result;
  };
  btNew = button("btNew", QStringLiteral("New"));
  btEdit = button("btEdit", QStringLiteral("Edit"));
  btDelete = button("btDelete", QStringLiteral("Delete"));
  btClose = button("btClose", QStringLiteral("Close"));

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(dgSettings, 1);
  layout->addLayout(bottom);

  // Turns a member function into a slot that runs inside GuardUi. The returned lambda copies the
  // handler, since the parameter is gone by the time of the click. It takes no arguments, and Qt
  // drops those the signal carries, such as the index of doubleClicked.
  const auto guarded = [this](void (TdlgDbIniSettings::*handler)()) {
    return [this, handler] { GuardUi([&] { (this->*handler)(); }); };
  };
  // The clicked signal is not sent by setChecked, so the views can check their own button without
  // being called again.
  connect(rbSettings, &QRadioButton::clicked, this, guarded(&TdlgDbIniSettings::ShowSettingsView));
  connect(rbSystem, &QRadioButton::clicked, this, guarded(&TdlgDbIniSettings::ShowSystemView));
  connect(btClear, &QPushButton::clicked, this, guarded(&TdlgDbIniSettings::btClearClick));
  connect(btNew, &QPushButton::clicked, this, guarded(&TdlgDbIniSettings::btNewClick));
  connect(btEdit, &QPushButton::clicked, this, guarded(&TdlgDbIniSettings::btEditClick));
  connect(btDelete, &QPushButton::clicked, this, guarded(&TdlgDbIniSettings::btDeleteClick));
  connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(dgSettings, &QAbstractItemView::doubleClicked, this, guarded(&TdlgDbIniSettings::btEditClick));
  connect(dgSettings, &DbGrid::TitleClick, this, [this](const QString &field) {
    GuardUi([&] {
      // Sorting changes which row the current record stands on, so the grid's current cell and the
      // position text are brought up to date afterwards.
      SortGridByColumn(field, dgSettings);
      syncGridToCursor();
      UpdateStatus();
    });
  });
  // A moved column goes back to its place.
  connect(dgSettings->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
    // Waits for the event loop, so the header has finished its own move before the columns are set
    // up again. The set may have been closed by then, hence the test inside.
    QTimer::singleShot(0, this, [this] {
      if (query_->Active())
        ConfigureGridColumns(view_.widthList, view_.captionList, QStringLiteral("*"), view_.defaultWidth,
                             query_.get(), dgSettings, false, QString());
    });
  });
  connect(dgSettings->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdateStatus(); });
  connect(dgSettings->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            // Skips changes that syncGridToCursor makes itself, where the record set is already in
            // place, and the invalid index that comes when no row is current.
            if (syncing_ || !current.isValid() || !query_->Active()) return;
            // Grid rows count from 0 and records from 1: a click on row 4 wants record 5, reached
            // by going to the first record and moving 4 on.
            if (query_->RecNo() != current.row() + 1) {
              query_->First();
              query_->MoveBy(current.row());
            }
            UpdateStatus();
          });

  // The "System" choice only where the connection has that table.
  rbSystem->setVisible(TableExists(params_.systemTable, connection_));
  rbSettings->setChecked(true);
  // Comes last because it uses the boxes, grid and status label created above and runs the first
  // query.
  ShowSettingsView();
}

// The members, query_ among them, are destroyed before the base class deletes the child widgets,
// so the grid would otherwise outlive the record set it points to.
TdlgDbIniSettings::~TdlgDbIniSettings() { dgSettings->SetDataSet(nullptr); }

void TdlgDbIniSettings::ShowSettingsView() {
  // The flag and view_ must both be set before Get, which reads them to build the SQL. Lining up
  // the boxes comes after it, since it measures the columns Get has just configured.
  system_ = false;
  rbSettings->setChecked(true);
  Bevel1->show();
  btClear->show();
  for (QWidget *panel : paSearch) panel->show();
  view_ = SettingsViewOf(params_);
  Get();
  lineUpSearchBoxes();
}

void TdlgDbIniSettings::ShowSystemView() {
  // The search boxes are hidden but keep their texts. Get ignores them while this flag is set, and
  // they filter again on return to the settings view.
  system_ = true;
  rbSystem->setChecked(true);
  Bevel1->hide();
  btClear->hide();
  for (QWidget *panel : paSearch) panel->hide();
  view_ = SystemViewOf(params_);
  Get();
}

void TdlgDbIniSettings::lineUpSearchBoxes() {
  if (system_) return;
  const QList<DbGridColumn> &columns = dgSettings->Columns();
  // The boxes need columns 1 to 3 beside the key column; with fewer, the earlier widths, captions
  // and hints stay.
  if (columns.size() < 4) return;
  // The grid has no indicator column and stands at the bar's left edge:
  // column 0 begins after the grid's frame.
  paViews->setFixedWidth(columns.at(0).Width + 1 + dgSettings->frameWidth());
  for (int i = 0; i < 3; ++i) {
    const DbGridColumn &column = columns.at(i + 1);
    const RecordField *field = query_->FindField(column.FieldName);
    // The caption is the column's title, failing that the field's display label, failing that the
    // bare field name.
    laSearch[i]->setText(!column.Title.isEmpty() ? column.Title : field ? field->DisplayLabel() : column.FieldName);
    // The hint is more than a help text: FillSearchBox reads the field to query from it.
    cbSearch[i]->setToolTip(column.FieldName);
    paSearch[i]->setFixedWidth(column.Width + 1);
  }
}

void TdlgDbIniSettings::Get() {
  // Closing the set loses the sort order, so it is read first and applied again once the new rows
  // are open.
  const QString sort = query_->Active() ? query_->Sort() : QString();
  dgSettings->setUpdatesEnabled(false);
  query_->Close();
  QString condition;
  if (!system_) {
    for (int i = 0; i < 3; ++i)
      if (cbSearch[i]->toolTip().isEmpty()) cbSearch[i]->setToolTip(kSearchFields[i]);
    condition = database::BuildWhereFromControls(nullptr, {cbSearch[0], cbSearch[1], cbSearch[2]}, QString(),
                                                 QStringLiteral("*"), &connection_);
  }
  bool opened = false;
  // The view's table name comes from the parameter text and enters the SQL unquoted, so nothing is
  // opened unless it is a plain name.
  if (database::IsPlainFieldName(view_.table)) {
    query_->SetSql(DbIniSettingsSql(view_, condition));
    // A table that fails to open with an AppError leaves the set closed: the new, edit and delete
    // handlers then return at once and the status reads "0 / 0".
    try {
      query_->Open();
      opened = true;
    } catch (const AppError &) {
      query_->Close();
    }
  }
  if (opened) {
    ConfigureGridColumns(view_.widthList, view_.captionList, QStringLiteral("*"), view_.defaultWidth, query_.get(),
                         dgSettings, false, QString());
    if (!sort.isEmpty()) {
      // The order may not fit the new view, for instance one by WorkStation carried over to a
      // table without that column. A failure here must not keep the rows from being shown.
      try {
        query_->SetSort(sort);
      } catch (const AppError &) {
      }
      MarkGridSortColumn(dgSettings);
    }
    // Sorting may have moved the cursor, so going to the first row comes after it.
    query_->First();
  }
  dgSettings->setUpdatesEnabled(true);
  syncGridToCursor();
  UpdateStatus();
}

void TdlgDbIniSettings::syncGridToCursor() {
  if (!query_->Active() || query_->RecNo() == 0 || !dgSettings->model()) return;
  // Setting the current index raises currentRowChanged; the flag keeps that handler from moving
  // the record cursor in turn.
  syncing_ = true;
  int column = 0;
  while (column < dgSettings->model()->columnCount() && dgSettings->isColumnHidden(column)) ++column;
  // Record 5 is grid row 4. The cell is taken in the first column that isn't hidden, so that the
  // current cell can be seen.
  dgSettings->setCurrentIndex(dgSettings->model()->index(query_->RecNo() - 1, column));
  syncing_ = false;
}

void TdlgDbIniSettings::UpdateStatus() {
  const int count = query_->Active() ? query_->RecordCount() : 0;
  const int current = query_->Active() ? query_->RecNo() : 0;
  laStatus->setText(FormatText(QStringLiteral("%d / %d"), {current, count}));
}

void TdlgDbIniSettings::btClearClick() {
  // All three boxes are emptied before one common query.
  for (QComboBox *box : cbSearch) box->setCurrentText(QString());
  Get();
}

void TdlgDbIniSettings::FillSearchBox(int index) {
  QComboBox *box = cbSearch[index];
  const QString field = box->toolTip();
  if (field.isEmpty()) return;
  // Passing the box itself leaves its own text out of the condition, so the list offers other
  // values than the one now chosen. Get passes nullptr there and so uses all three.
  const QString where = database::BuildWhereFromControls(
      box, {cbSearch[0], cbSearch[1], cbSearch[2]}, QString(), QStringLiteral("*"), &connection_);
  const QString values = SelectDistinctValues(field, where, view_.table, connection_, 0, true, true);
  // Clearing the list also wipes the text being edited, so it is kept and put back at the end.
  // Signals are blocked meanwhile because the refill is no choice by the user.
  const QString text = box->currentText();
  box->blockSignals(true);
  box->clear();
  box->addItem(QString());
  box->addItem(QStringLiteral("(Empty)"));
  // The values arrive as one text with CR LF between them. Empty ones are skipped because the
  // blank line has been added above: "A\r\n\r\nB" adds just A and B.
  for (const QString &line : values.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) box->addItem(line);
  box->setCurrentText(text);
  box->blockSignals(false);
}

// The field must have a grid column, that column must be visible, and the open set must contain
// the field. btEditClick uses this to decide what may be edited.
bool TdlgDbIniSettings::columnShown(const QString &field) const {
  const int index = dgSettings->FindColumn(field);
  return index >= 0 && dgSettings->Columns().at(index).Visible && query_->FindField(field);
}

void TdlgDbIniSettings::btNewClick() {
  if (!query_->Active()) return;
  // Four empty strings make the dialog show all its boxes under the title "New setting", in the
  // system view too.
  QString ws, section, name, value;
  if (!ExecuteEditDbSetting(ws, section, name, value)) return;
  query_->Append();
  // Any failure while filling or posting must take the appended row back, or the set would stay in
  // the middle of an insert. The exception then goes on to GuardUi, and modified_ stays as it was.
  try {
    // These two columns may be absent from a separate system table and are then passed over; Name
    // and Value are asked for without such a test.
    if (RecordField *field = query_->FindField(QStringLiteral("WorkStation"))) field->SetValue(ws);
    if (RecordField *field = query_->FindField(QStringLiteral("Section"))) field->SetValue(section);
    query_->FieldByName(QStringLiteral("Name"))->SetValue(name);
    query_->FieldByName(QStringLiteral("Value"))->SetValue(value);
    query_->Post();
  } catch (...) {
    query_->Cancel();
    throw;
  }
  modified_ = true;
  syncGridToCursor();
  UpdateStatus();
}

void TdlgDbIniSettings::btEditClick() {
  if (!query_->Active() || query_->RecNo() == 0) return;
  const bool withWorkstation = columnShown(QStringLiteral("WorkStation"));
  const bool withSection = columnShown(QStringLiteral("Section"));
  // The marker hides the workstation and section boxes, which then come back empty. The two flags
  // above, taken before the dialog opens, keep those empty texts from overwriting the stored
  // values further down.
  QString ws = withWorkstation ? FieldText(*query_, QStringLiteral("WorkStation")) : kNoWorkstationMarker;
  QString section = withSection ? FieldText(*query_, QStringLiteral("Section")) : kNoWorkstationMarker;
  QString name = FieldText(*query_, QStringLiteral("Name"));
  QString value = FieldText(*query_, QStringLiteral("Value"));
  // Taken before the dialog opens, so the later check covers changes made by others while the user
  // was typing.
  const QVariantList loaded = LoadedValues(*query_);
  if (!ExecuteEditDbSetting(ws, section, name, value)) return;
  // Begins after the dialog has closed, so no transaction stays open while the user types. The
  // check and the write share it, and the commit is reached only when both have succeeded.
  WriteTransaction transaction(connection_);
  CheckRowUnchanged(connection_, *query_, view_.table, params_.idField, loaded);
  query_->Edit();
  try {
    if (withWorkstation) query_->FieldByName(QStringLiteral("WorkStation"))->SetValue(ws);
    if (withSection) query_->FieldByName(QStringLiteral("Section"))->SetValue(section);
    query_->FieldByName(QStringLiteral("Name"))->SetValue(name);
    query_->FieldByName(QStringLiteral("Value"))->SetValue(value);
    query_->Post();
  } catch (...) {
    query_->Cancel();
    throw;
  }
  transaction.commit();
  modified_ = true;
}

void TdlgDbIniSettings::btDeleteClick() {
  if (!query_->Active() || query_->RecNo() == 0) return;
  if (MsgBox(QStringLiteral("Är du säker på att du vill ta bort den här uppgiften?"),
             MB_ICONQUESTION | MB_YESNO) != IDYES)
    return;
  {
    // The block ends the transaction before the grid and status are refreshed. A conflict found by
    // the check throws before Delete, leaving modified_ untouched.
    WriteTransaction transaction(connection_);
    CheckRowUnchanged(connection_, *query_, view_.table, params_.idField, LoadedValues(*query_));
    query_->Delete();
    transaction.commit();
  }
  modified_ = true;
  // The cursor now stands on another record, or on none when the last one went; in that case the
  // sync does nothing.
  syncGridToCursor();
  UpdateStatus();
}

bool ShowDbIniSettings(DbConnection &connection, const QString &params) {
  TdlgDbIniSettings dialog(connection, params);
  // The dialog's result is ignored: Close ends it with reject even after rows were written, so
  // modified_ is what tells the caller.
  HookModalDialog(&dialog);
  return dialog.Modified();
}
