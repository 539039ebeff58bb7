/*
 * Provides two modal dialogs for recognising a person already registered. One picks the fields
 * that identify a person and whether a hit is sure or to be asked about; the other lists
 * candidates with photo and signature and takes yes, no or cancel. Each is run by its Execute
 * function, which calls Setup before showing the dialog and leaves the caller's variables alone on
 * cancel. In the candidate list the grid's current row decides which record of the query is read,
 * and so whose pictures are shown and whose id is returned.
 */
#include "records/register_dialogs/person_match_dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/tagged_records.h"
#include "common/ui/dialog_parts.h"
#include "database/card_data/person_images.h"
#include "database/record_set.h"
#include "database/register/register_unit.h"
#include "database/ui/card_grid.h"
#include "database/ui/db_grid.h"

namespace {

const QString kTab = QStringLiteral("\t");

QPixmap Scaled(const QImage &image, const QSize &size) {
  // An empty pixmap clears the label, so the previous person's picture does not stay.
  if (image.isNull()) return QPixmap();
  return QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

TdlgSetFindPerson::TdlgSetFindPerson(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgSetFindPerson"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Kontrollfält"));
  setFixedSize(360, 300);
  laInfo = new QLabel(QStringLiteral("Ange de fält som identifierar en unik person."), this);
  laInfo->setObjectName(QStringLiteral("laInfo"));
  laInfo->setGeometry(12, 10, 336, 20);
  cklbFields = new QListWidget(this);
  cklbFields->setObjectName(QStringLiteral("cklbFields"));
  cklbFields->setGeometry(12, 34, 336, 150);
  // Two columns: the items run down and wrap into the next column.
  cklbFields->setFlow(QListView::TopToBottom);
  cklbFields->setWrapping(true);
  cklbFields->setResizeMode(QListView::Adjust);
  cklbFields->setGridSize(QSize(160, 20));
  rgMode = new QGroupBox(QStringLiteral("Resultat vid kontroll"), this);
  rgMode->setObjectName(QStringLiteral("rgMode"));
  rgMode->setGeometry(12, 190, 336, 52);
  auto *modes = new QHBoxLayout(rgMode);
  rbAsk = new QRadioButton(QStringLiteral("Fråga"), rgMode);
  rbAsk->setObjectName(QStringLiteral("rbAsk"));
  rbSure = new QRadioButton(QStringLiteral("Säker träff"), rgMode);
  rbSure->setObjectName(QStringLiteral("rbSure"));
  modes->addWidget(rbAsk);
  modes->addWidget(rbSure);
  rbAsk->setChecked(true);
  AddOkCancelButtons(this, 192, 260, btOK, btCancel);
}

void TdlgSetFindPerson::Setup(const QString &selected, int mode, const QString &choices,
                              const QString &caption) {
  if (!caption.isEmpty()) setWindowTitle(caption);
  const QStringList chosen = selected.split(kTab, Qt::SkipEmptyParts);
  cklbFields->clear();
  columns_.clear();
  for (const QString &entry : choices.split(kTab, Qt::SkipEmptyParts)) {
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    const QString column = (eq < 0 ? entry : entry.left(eq)).trimmed();
    const QString text = eq < 0 ? QString() : entry.mid(eq + 1);
    // Kept in step with the rows: a row shows the caption, and Selected finds the column name by
    // the row's index.
    columns_.append(column);
    auto *item = new QListWidgetItem(text.isEmpty() ? column : text, cklbFields);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    bool ticked = false;
    // Case and surrounding blanks are ignored. A chosen name that is not among the choices gets no
    // row and is therefore missing from Selected.
    for (const QString &name : chosen) ticked = ticked || name.trimmed().compare(column, Qt::CaseInsensitive) == 0;
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
  (mode == 1 ? rbSure : rbAsk)->setChecked(true);
}

// The names come in the order and spelling of the choices, not of the earlier selection.
QString TdlgSetFindPerson::Selected() const {
  QStringList ticked;
  for (int i = 0; i < cklbFields->count(); ++i)
    if (cklbFields->item(i)->checkState() == Qt::Checked) ticked.append(columns_.value(i));
  return ticked.join(kTab);
}

int TdlgSetFindPerson::Mode() const { return rbSure->isChecked() ? 1 : 0; }

bool ExecuteSetFindPerson(QString &selected, int &mode, const QString &choices, const QString &caption) {
  TdlgSetFindPerson dialog;
  dialog.Setup(selected, mode, choices, caption);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  selected = dialog.Selected();
  mode = dialog.Mode();
  return true;
}

// The query is given the address of connection, which must therefore outlive the dialog.
TdlgNewPersonMatch::TdlgNewPersonMatch(DbConnection &connection, QWidget *parent)
    : QDialog(parent), connection_(connection), query_(std::make_unique<RecordSet>(&connection)) {
  setObjectName(QStringLiteral("dlgNewPersonMatch"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Är detta samma person?"));
  setFixedSize(640, 300);
  grid = new DbGrid(this);
  grid->setObjectName(QStringLiteral("DBGrid1"));
  grid->setGeometry(8, 8, 470, 240);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  imFoto = new QLabel(this);
  imFoto->setObjectName(QStringLiteral("imFoto"));
  imFoto->setGeometry(486, 8, 146, 170);
  imFoto->setAlignment(Qt::AlignCenter);
  imFoto->setFrameShape(QFrame::Box);
  imSign = new QLabel(this);
  imSign->setObjectName(QStringLiteral("imSign"));
  imSign->setGeometry(486, 186, 146, 62);
  imSign->setAlignment(Qt::AlignCenter);
  imSign->setFrameShape(QFrame::Box);
  const auto button = [this](const char *name, const QString &text, int x) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 262, 75, 25);
    return b;
  };
  btYes = button("btYes", QStringLiteral("Ja"), 310);
  btNo = button("btNo", QStringLiteral("Nej"), 391);
  btCancel = button("btCancel", QStringLiteral("Avbryt"), 472);
  btYes->setDefault(true);
  // ExecuteNewPersonMatch tests for 1 and 2; reject() gives 0, as does Escape.
  connect(btYes, &QPushButton::clicked, this, [this] { done(1); });
  connect(btNo, &QPushButton::clicked, this, [this] { done(2); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// query_ is destroyed as a member, before the QWidget base deletes its child widgets, so the grid
// must let go of it first.
TdlgNewPersonMatch::~TdlgNewPersonMatch() { grid->SetDataSet(nullptr); }

void TdlgNewPersonMatch::Setup(const QString &ids) {
  QStringList marks;
  QVariantList values;
  // Each id that is a number gets one placeholder and one value: 12, x, 7 gives "in (?,?)" with 12
  // and 7, and x is skipped.
  for (const QString &id : ids.split(kTab, Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 number = id.trimmed().toLongLong(&ok);
    if (!ok) continue;
    marks.append(QStringLiteral("?"));
    values.append(number);
  }
  // Without an id the "in" list would be empty, so no query is run and the grid stays without
  // data.
  if (marks.isEmpty()) return;
  // The subquery finds the highest id_kort of each person, so the person's rows with a lower one
  // stay out of the list.
  query_->SetSql(QStringLiteral("Select id_person,fnamn,enamn,personnr,Senast from [QzData] where id_person in (") +
                     marks.join(QLatin1Char(',')) +
                     QStringLiteral(") and id_kort in ( Select max( id_kort ) from QzData  GROUP BY id_person ) order by id_person"),
                 values);
  query_->Open();
  ApplyCardFieldLayout(*query_);
  grid->SetDataSet(query_.get());
  BuildCardGridColumns(grid, query_.get());
  // Qt gives a view a new selection model when its model is set, so the connection is made after
  // the grid has its data; an earlier one could be left on the old selection model.
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { GuardUi([this] { RowChanged(); }); });
  // The rows are ordered by id_person, so the candidate with the highest id is preselected.
  if (query_->RecordCount() > 0) grid->selectRow(query_->RecordCount() - 1);
  // Needed when selectRow sent no signal, as with an empty result; otherwise shownPerson_ makes
  // this call return at once.
  RowChanged();
}

qint64 TdlgNewPersonMatch::CurrentPersonId() const {
  const int row = grid->selectionModel() ? grid->selectionModel()->currentIndex().row() : -1;
  if (row < 0 || row >= query_->RecordCount()) return -1;
  // The grid row is taken as the position in the query, counted from the first record. The call
  // moves the cursor of query_ and leaves it on that record.
  query_->First();
  query_->MoveBy(row);
  return query_->FieldByName(QStringLiteral("id_person"))->AsInteger();
}

void TdlgNewPersonMatch::RowChanged() {
  const qint64 person = CurrentPersonId();
  if (person == shownPerson_) return;
  shownPerson_ = person;
  QImage photo, signature;
  // With no current row the id is -1, both images stay null and the two labels are emptied.
  if (person >= 0) LoadPersonImages(connection_, person, photo, signature);
  imFoto->setPixmap(Scaled(photo, imFoto->size()));
  imSign->setPixmap(Scaled(signature, imSign->size()));
}

bool ExecuteNewPersonMatch(const QString &ids, qint64 &personId, DbConnection &connection) {
  TdlgNewPersonMatch dialog(connection);
  dialog.Setup(ids);
  const int answer = HookModalDialog(&dialog);
  // Yes returns the current row's id and no returns -1, both with true; on cancel the result is
  // false and personId is untouched.
  if (answer == 1) {
    personId = dialog.CurrentPersonId();
    return true;
  }
  if (answer == 2) {
    personId = -1;
    return true;
  }
  return false;
}
