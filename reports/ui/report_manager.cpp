/*
 * Runs the report list window, where a row carries its report's name and output kind as item data.
 * The commands work on the selected row, and new names pass AskReportName before the editor opens.
 * Renaming is done in the row itself and reaches RenameReport through itemChanged, a signal that
 * the window's own writes to a row send too; renaming_ is set around those writes so that they are
 * not taken for a rename. ShowReportManager fills the list, shows it and then remembers the
 * selected report.
 */
#include "reports/ui/report_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/files/plain_file_name.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/format_text.h"
#include "common/ui/gen_edit_string.h"
#include "reports/report_definition.h"
#include "reports/report_editing.h"
#include "reports/report_run.h"
#include "reports/report_unit.h"
#include "reports/ui/edit_report.h"
#include "reports/ui/report_icons.h"

namespace {

// The name role holds the name the report's file has, apart from the visible text, so RenameReport
// still knows the old name once the text is edited. The kind role holds 0 for printer or 1 for
// file, as EditReport returns it.
constexpr int kNameRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

QToolButton *ToolButton(QToolBar *bar, const char *name, const QString &caption) {
  auto *button = new QToolButton(bar);
  button->setObjectName(QLatin1String(name));
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addWidget(button);
  return button;
}

// Says why a typed name cannot be a report's name; true when it can.
bool CheckReportName(const QString &name) {
  // The name is turned into a file name by ReportFilePath, so it has to be usable as one.
  if (IsPlainFileBaseName(name)) return true;
  MsgInfo(FormatText(QStringLiteral("Rapportnamnet \"%s\" kan inte användas. Ett namn får inte börja med punkt eller "
                                    "innehålla / \\ : * ? \" < > | eller styrtecken."),
                     {name}));
  return false;
}

}  // namespace

TdlgReport::TdlgReport(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgReport"));
  setWindowTitle(QStringLiteral("Rapporter"));
  auto *layout = new QVBoxLayout(this);
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  btNew = ToolButton(ToolBar1, "btNew", QStringLiteral("Ny"));
  btEdit = ToolButton(ToolBar1, "btEdit", QStringLiteral("Ändra"));
  btCopy = ToolButton(ToolBar1, "btCopy", QStringLiteral("Kopiera"));
  btDelete = ToolButton(ToolBar1, "btDelete", QStringLiteral("Ta bort"));
  ToolBar1->addSeparator();
  btPrintReport = ToolButton(ToolBar1, "btPrintReport", QStringLiteral("Rapport"));
  lvReports = new QTreeWidget(this);
  lvReports->setObjectName(QStringLiteral("lvReports"));
  lvReports->setHeaderLabels({QStringLiteral("Rapport")});
  lvReports->header()->resizeSection(0, 350);
  lvReports->setRootIsDecorated(false);
  lvReports->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvReports->setSelectionMode(QAbstractItemView::SingleSelection);
  // Renaming starts with the edit key or a click on the row already selected. Double click is left
  // out because it opens the editor.
  lvReports->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  lvReports->setMinimumSize(370, 260);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addAction(QStringLiteral("Byt namn"));
  lvReports->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lvReports, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { PopupMenu1->popup(lvReports->viewport()->mapToGlobal(at)); });
  laStatus = new QLabel(this);
  laStatus->setObjectName(QStringLiteral("laStatus"));
  btClose = new QPushButton(QStringLiteral("Stäng"), this);
  btClose->setObjectName(QStringLiteral("btClose"));
  layout->addWidget(ToolBar1);
  layout->addWidget(lvReports, 1);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(laStatus, 1);
  bottom->addWidget(btClose);
  layout->addLayout(bottom);

  connect(btNew, &QToolButton::clicked, this, [this] { btNewClick(); });
  connect(btEdit, &QToolButton::clicked, this, [this] { btEditClick(); });
  connect(btCopy, &QToolButton::clicked, this, [this] { btCopyClick(); });
  connect(btDelete, &QToolButton::clicked, this, [this] { btDeleteClick(); });
  connect(btPrintReport, &QToolButton::clicked, this, [this] { btPrintReportClick(); });
  // ShowReportManager does not look at the dialog's result, so closing by reject loses nothing:
  // changes are reported through FModified.
  connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(lvReports, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateReportButtons(); });
  connect(lvReports, &QTreeWidget::itemDoubleClicked, this, [this] { btEditClick(); });
  connect(lvReports, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { RenameReport(item); });
}

// The row belongs to lvReports from its construction and goes last in the list. The caller gives
// the order: FillReportList adds the names sorted, while a report saved later stays at the bottom
// until the list is filled again. The flags, data and icon set here would otherwise arrive in
// RenameReport.
QTreeWidgetItem *TdlgReport::AddReportRow(const QString &name, int kind) {
  renaming_ = true;
  auto *item = new QTreeWidgetItem(lvReports, {name});
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  item->setData(0, kNameRole, name);
  item->setData(0, kKindRole, kind);
  item->setIcon(0, ReportKindIcon(kind));
  renaming_ = false;
  return item;
}

void TdlgReport::SavedAsNewRow(const QString &name, int kind) {
  // The editor was cancelled: no row is added and FModified keeps its value.
  if (kind == -1) return;
  FModified = true;
  QTreeWidgetItem *item = AddReportRow(name, kind);
  lvReports->setCurrentItem(item);
  lvReports->setFocus();
  UpdateReportButtons();
}

QTreeWidgetItem *TdlgReport::SelectedRow() const {
  const QList<QTreeWidgetItem *> rows = lvReports->selectedItems();
  return rows.isEmpty() ? nullptr : rows.first();
}

void TdlgReport::FillReportList() {
  lvReports->clear();
  for (const QString &name : SortedReportNames()) {
    QTreeWidgetItem *item = AddReportRow(name, GetReportOutputKind(name));
    // LastReport is matched without regard to case. When no name matches, no row is selected here
    // and the commands end up disabled.
    if (name.compare(ReportUnit().LastReport, Qt::CaseInsensitive) == 0) {
      lvReports->setCurrentItem(item);
      item->setSelected(true);
    }
  }
  UpdateReportButtons();
}

void TdlgReport::UpdateReportButtons() {
  QTreeWidgetItem *row = SelectedRow();
  const bool selected = row != nullptr;
  btEdit->setEnabled(selected);
  btCopy->setEnabled(selected);
  btDelete->setEnabled(selected);
  btPrintReport->setEnabled(selected);
  // The button shows where the selected report goes. Without a selection it keeps the last icon
  // and is merely disabled.
  if (row) btPrintReport->setIcon(ReportKindIcon(row->data(0, kKindRole).toInt()));
}

// A refused name becomes the next proposal, so the user corrects it rather than typing it again.
// An empty entry ends the command just as a cancel does, so a returned name that is not empty is
// both usable and free.
QString TdlgReport::AskReportName(const QString &caption, QString proposal) {
  for (;;) {
    const QString name = GenEditString(caption, QStringLiteral("Namn"), proposal);
    if (name == kGenEditCancelled || name.isEmpty()) return QString();
    proposal = name;
    if (!CheckReportName(name)) continue;
    if (ReportFolderHas(name)) {
      MsgInfo(QStringLiteral("Det finns redan en rapport med detta namn. Ange ett annat namn."));
      continue;
    }
    return name;
  }
}

void TdlgReport::btNewClick() {
  const QString name = AskReportName(QStringLiteral("Ny rapport"), FLastNewName);
  if (name.isEmpty()) return;
  // Stored before the editor opens, so a name whose report was then cancelled is proposed again
  // the next time.
  FLastNewName = name;
  SavedAsNewRow(name, EditReport(name));
}

void TdlgReport::btEditClick() {
  QTreeWidgetItem *row = SelectedRow();
  if (!row) return;
  const int kind = EditReport(row->text(0));
  if (kind == -1) return;
  FModified = true;
  // The output may have changed between printer and file in the editor, so the stored kind and the
  // icon are both renewed.
  renaming_ = true;
  row->setData(0, kKindRole, kind);
  row->setIcon(0, ReportKindIcon(kind));
  renaming_ = false;
  UpdateReportButtons();
}

void TdlgReport::btCopyClick() {
  QTreeWidgetItem *row = SelectedRow();
  if (!row) return;
  const QString source = row->text(0);
  QString proposal = source + QStringLiteral(" - kopia");
  // "Kunder" is proposed as "Kunder - kopia"; if a report of that name exists, the name field
  // starts empty. The row for the copy appears after the editor has saved it.
  if (ReportFolderHas(proposal)) proposal.clear();
  const QString name = AskReportName(QStringLiteral("Kopiera rapport"), proposal);
  if (name.isEmpty()) return;
  SavedAsNewRow(name, EditReport(source, name));
}

void TdlgReport::btDeleteClick() {
  QTreeWidgetItem *row = SelectedRow();
  if (!row) return;
  if (MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna rapport?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const QString name = row->text(0);
  const QString file = ReportFilePath(ReportFolder(), name);
  // exists() follows a symbolic link and is false when the target is gone, so isSymLink() is asked
  // too; such a link is still an entry to remove. An empty path counts as a failure.
  const QFileInfo info(file);
  // A file already gone counts as deleted; one that stays keeps its row.
  if (file.isEmpty() || ((info.exists() || info.isSymLink()) && !QFile::remove(file))) {
    MsgInfo(FormatText(QStringLiteral("Det gick inte att ta bort rapporten %s."), {name}));
    return;
  }
  FModified = true;
  delete row;
  // Deleting the item takes it out of the tree. The row that is current afterwards is selected, so
  // the commands have a report to work on, unless the list is now empty.
  if (QTreeWidgetItem *focused = lvReports->currentItem()) focused->setSelected(true);
  UpdateReportButtons();
}

void TdlgReport::btPrintReportClick() {
  QTreeWidgetItem *row = SelectedRow();
  if (!row) return;
  // Preview is passed for printer and file reports alike.
  RunReport(row->text(0), ReportMode::Preview, false);
}

// Called for each change of a row, so it first sorts out the window's own writes and changes that
// leave the name as it was. The file is renamed before the stored name; a refusal at any step
// restores the old text, which keeps row and file in agreement.
void TdlgReport::RenameReport(QTreeWidgetItem *item) {
  if (renaming_ || !item) return;
  const QString oldName = item->data(0, kNameRole).toString();
  const QString newName = item->text(0);
  if (newName == oldName) return;
  auto putBack = [&] {
    renaming_ = true;
    item->setText(0, oldName);
    renaming_ = false;
  };
  if (!CheckReportName(newName)) return putBack();
  if (ReportFolderHas(newName)) {
    MsgInfo(FormatText(QStringLiteral("Det finns redan en rapport med namnet %s."), {newName}));
    return putBack();
  }
  const QString from = ReportFilePath(ReportFolder(), oldName);
  const QString to = ReportFilePath(ReportFolder(), newName);
  // QFile::rename does not overwrite: if the target exists after all, it fails and the old name is
  // put back.
  if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isFile() || !QFile::rename(from, to)) {
    MsgInfo(FormatText(QStringLiteral("Det gick inte att byta rapportens namn till %s."), {newName}));
    return putBack();
  }
  renaming_ = true;
  // Updated after the file has moved, so that the next rename starts from the name the file really
  // has.
  item->setData(0, kNameRole, newName);
  renaming_ = false;
}

bool ShowReportManager() {
  TdlgReport dialog;
  dialog.FillReportList();
  HookModalDialog(&dialog);
  // value(0) gives a null pointer for an empty selection, and LastReport then keeps its former
  // value.
  if (QTreeWidgetItem *row = dialog.lvReports->selectedItems().value(0)) ReportUnit().LastReport = row->text(0);
  CloseRuleQuery();
  return dialog.FModified;
}
