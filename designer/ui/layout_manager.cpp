/*
 * Lets the user manage the layouts of one folder and offers the entry points for a single
 * document's layout. ManageLayouts gives the dialog its folder, types and fields, and
 * FillLayoutList shows the matching files. The commands find their file through SelectedFileName
 * and pass folder plus name to EditLayoutSimple. New, copy and delete then raise FChanged and fill
 * the list again, and the first two also leave the new name in LastCreatedLayout.
 */
#include "designer/ui/layout_manager.h"

#include <QCollator>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/files/file_utils.h"
#include "common/files/plain_file_name.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "designer/core/layout_kinds.h"
#include "designer/ui/layout_entry.h"

namespace {

// Holds the file name with its extension, as the visible column shows it without.
const int kFileNameRole = Qt::UserRole;

QString Lang(const char *key, const char *text) {
  return LangText(QLatin1String(key), QString::fromUtf8(text));
}

}  // namespace

// The kind is the index into the table below, so the order of the rows must match the kind
// numbers: 0 gives a green F and 3 an orange L. A kind outside the table gives an empty icon.
QIcon LayoutKindIcon(int kind) {
  static const struct {
    QColor colour;
    char letter;
  } kLooks[] = {{QColor(0x2E, 0x7D, 0x32), 'F'}, {QColor(0x15, 0x65, 0xC0), 'B'}, {QColor(0x8E, 0x24, 0xAA), 'M'},
                {QColor(0xEF, 0x6C, 0x00), 'L'}, {QColor(0xC6, 0x28, 0x28), 'E'}};
  if (kind < 0 || kind >= int(std::size(kLooks))) return QIcon();
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(kLooks[kind].colour.darker(140));
  painter.setBrush(kLooks[kind].colour);
  painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QLatin1Char(kLooks[kind].letter)));
  return QIcon(pixmap);
}

// --- New layout -----------------------------------------------------------

TdlgNewLayout::TdlgNewLayout(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgNewLayout"));
  setWindowTitle(Lang("New layout", "Ny layout"));
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  cbTypes = new QComboBox(this);
  cbTypes->setObjectName(QStringLiteral("cbTypes"));
  cbTypes->setIconSize(QSize(16, 16));
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(Lang("Cancel", "Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  // Labels that a screen reader reads as the boxes' names.
  auto *boxes = new QFormLayout;
  auto *nameLabel = new QLabel(Lang("&Name:", "&Namn:"), this);
  nameLabel->setObjectName(QStringLiteral("laName"));
  nameLabel->setBuddy(edName);
  auto *typeLabel = new QLabel(Lang("&Type:", "&Typ:"), this);
  typeLabel->setObjectName(QStringLiteral("laType"));
  typeLabel->setBuddy(cbTypes);
  boxes->addRow(nameLabel, edName);
  boxes->addRow(typeLabel, cbTypes);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(boxes);
  layout->addLayout(buttons);
  // OK goes through btOKClick and not straight to accept, so an unusable name keeps the dialog
  // open.
  connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last, when the widgets to be translated exist.
  TranslateForm(this, QString());
}

// The name is later joined to a folder to make a path, so it must be a plain base name. The
// extension is not typed but comes from the type box.
void TdlgNewLayout::btOKClick() {
  const QString name = edName->text();
  if (!IsPlainFileBaseName(name)) {
    MsgBoxFmtExt(Lang("\"%s\" cannot be used as a layout name.", "\"%s\" kan inte användas som namn på en layout."),
                 {name}, MB_OK | MB_ICONWARNING, 0);
    edName->setFocus();
    return;
  }
  accept();
}

// Takes the types as a tab-separated list and returns name and extension, or an empty text on
// cancel. With the types "vxa" and "vxl", the default name "Lista.vxl" fills in "Lista", selects
// entry 1 and, confirmed unchanged, gives "Lista.vxl" back.
QString ShowNewLayoutDialog(const QString &defaultName, const QString &types) {
  TdlgNewLayout dialog;
  dialog.FNewTypes = types;
  QString defaultExt = ExtractFileExtNoDot(defaultName);
  // A proposal without an extension, such as "Ny layout", starts on the first type.
  if (defaultExt.isEmpty()) defaultExt = GetTabField(0, types);
  const int count = CountTabFields(types);
  for (int i = 0; i < count; ++i) {
    const QString type = GetTabField(i, types);
    // One entry is added per type in the same order, so the box's index can be used at the end to
    // look up the extension.
    dialog.cbTypes->addItem(LayoutKindIcon(LayoutKindFromExt(type)), LayoutKindCaption(type));
    if (SameTextStr(type, defaultExt)) dialog.cbTypes->setCurrentIndex(i);
  }
  dialog.edName->setText(ExtractFileNameEx(defaultName, false));
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QString();
  return dialog.edName->text() + u'.' + GetTabField(dialog.cbTypes->currentIndex(), types);
}

// --- Managing the layouts of a folder -------------------------------------

QString &LastCreatedLayout() {
  // Returned by reference so the commands can assign to it. It outlives the dialog, and a caller
  // can read it after ManageLayouts returns.
  static QString name;
  return name;
}

TdlgManageLayoutsSimple::TdlgManageLayoutsSimple(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgManageLayoutsSimple"));
  setWindowTitle(Lang("Layouts", "Layouter"));
  auto *toolBar = new QToolBar(this);
  toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Each button belongs to the tool bar and takes its caption in Swedish; TranslateForm handles
  // the form at the end of the constructor.
  auto makeButton = [&](const char *name, const char *caption, const char *hint, QStyle::StandardPixmap icon) {
    auto *button = new QToolButton(toolBar);
    button->setObjectName(QLatin1String(name));
    button->setText(QString::fromUtf8(caption));
    button->setToolTip(QString::fromUtf8(hint));
    button->setIcon(style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->addWidget(button);
    return button;
  };
  btNew = makeButton("btNew", "Ny", "Skapa ny layout", QStyle::SP_FileIcon);
  btEdit = makeButton("btEdit", "Ändra", "Ändra vald layout", QStyle::SP_FileDialogDetailedView);
  btCopy = makeButton("btCopy", "Kopiera", "Skapa ny layout med vald layout som mall", QStyle::SP_FileDialogNewFolder);
  btDelete = makeButton("btDelete", "Ta bort", "Ta bort vald layout", QStyle::SP_TrashIcon);
  btClose = new QPushButton(QStringLiteral("&Stäng"), this);
  btClose->setObjectName(QStringLiteral("btClose"));
  btClose->setFlat(true);

  lvList = new QTreeWidget(this);
  lvList->setObjectName(QStringLiteral("lvList"));
  lvList->setRootIsDecorated(false);
  lvList->setSelectionMode(QAbstractItemView::SingleSelection);
  lvList->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvList->setHeaderLabels({QStringLiteral("Namn"), QStringLiteral("Typ")});
  lvList->setColumnWidth(0, 160);
  lvList->setColumnWidth(1, 70);

  auto *foot = new QHBoxLayout;
  foot->addStretch();
  foot->addWidget(btClose);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(toolBar);
  layout->addWidget(lvList);
  layout->addLayout(foot);
  resize(300, 320);

  connect(btNew, &QToolButton::clicked, this, [this] { btNewClick(); });
  connect(btEdit, &QToolButton::clicked, this, [this] { btEditClick(); });
  connect(btCopy, &QToolButton::clicked, this, [this] { btCopyClick(); });
  connect(btDelete, &QToolButton::clicked, this, [this] { btDeleteClick(); });
  connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
  // The clicked item is not passed on; btEditClick works on the selected row.
  connect(lvList, &QTreeWidget::itemDoubleClicked, this, [this] { btEditClick(); });
  connect(lvList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateCommands(); });
  // No selection signal has come yet, so the commands are switched off by hand for the empty list.
  UpdateCommands();
  TranslateForm(this, QString());
}

void TdlgManageLayoutsSimple::UpdateCommands() {
  const bool selected = !SelectedFileName().isEmpty();
  btEdit->setEnabled(selected);
  btCopy->setEnabled(selected);
  btDelete->setEnabled(selected);
}

// The list allows one selected row, so the first is the only one. An empty text means no
// selection, which the commands use as their test.
QString TdlgManageLayoutsSimple::SelectedFileName() const {
  const QList<QTreeWidgetItem *> items = lvList->selectedItems();
  return items.isEmpty() ? QString() : items.first()->data(0, kFileNameRole).toString();
}

void TdlgManageLayoutsSimple::FillLayoutList(const QString &selectName) {
  QStringList masks;
  const int count = CountTabFields(FTypes);
  // The types "vxa" and "vxl" give the masks "*.vxa;*.vxl".
  for (int i = 0; i < count; ++i) masks.append(QStringLiteral("*.") + GetTabField(i, FTypes));
  // The names arrive in a shared list, so a copy of it is sorted below and the shared one keeps
  // its order.
  ListFileNamesByMasks(FsimDir, masks.join(u';'));
  // By kind in the order of the types, within a kind by name for people:
  // Swedish order, upper and lower case alike.
  QStringList files = SharedFileList();
  const QCollator &collator = SwedishCollator();
  // A stable sort, so names the collator finds equal stay in the order they were listed.
  std::stable_sort(files.begin(), files.end(), [this, &collator](const QString &a, const QString &b) {
    const int kindA = TypeIndex(ExtractFileExtNoDot(a)), kindB = TypeIndex(ExtractFileExtNoDot(b));
    if (kindA != kindB) return kindA < kindB;
    return collator.compare(ExtractFileNameEx(a, false), ExtractFileNameEx(b, false)) < 0;
  });
  lvList->clear();
  for (const QString &file : files) {
    auto *item = new QTreeWidgetItem(lvList);
    item->setText(0, ExtractFileNameEx(file, false));
    item->setText(1, LayoutKindCaption(file));
    item->setData(0, kFileNameRole, file);
    item->setIcon(0, LayoutKindIcon(LayoutKindFromExt(file)));
    // A name that matches no file, or an empty one, selects no row, and the commands are then
    // disabled below.
    if (SameTextStr(file, selectName)) {
      lvList->setCurrentItem(item);
      item->setSelected(true);
    }
  }
  UpdateCommands();
}

// An extension not among the types gives the count, one past the last index, and so sorts after
// the known kinds.
int TdlgManageLayoutsSimple::TypeIndex(const QString &extension) const {
  const int count = CountTabFields(FTypes);
  for (int i = 0; i < count; ++i)
    if (SameTextStr(GetTabField(i, FTypes), extension)) return i;
  return count;
}

// Asks until the name is free or the user cancels, which gives an empty text. The rejected name is
// offered again, so it can be changed and need not be typed anew.
QString TdlgManageLayoutsSimple::AskNewName(const QString &proposal) {
  QString name = ShowNewLayoutDialog(proposal, FTypes);
  while (!name.isEmpty() && QFileInfo::exists(ResolvePathNoCase(FsimDir + name))) {
    MsgBoxExt(Lang("A layout with this name already exists. Enter another name.",
                   "Det finns redan en layout med detta namn. Ange ett annat namn."),
              MB_OK | MB_ICONWARNING, 0);
    name = ShowNewLayoutDialog(name, FTypes);
  }
  return name;
}

// The empty first argument asks for a new layout. The list and FChanged are touched only when the
// editor reports that the layout was saved.
void TdlgManageLayoutsSimple::btNewClick() {
  const QString name = AskNewName(Lang("New layout", "Ny layout"));
  if (name.isEmpty()) return;
  if (!EditLayoutSimple(QString(), FsimDir + name, QString(), FDF)) return;
  FChanged = true;
  LastCreatedLayout() = name;
  FillLayoutList(name);
}

// Reads from and saves to the same file. The names in the list stay the same, so the list is not
// filled again and FChanged is not raised: ManageLayouts reports new, copied and deleted layouts,
// not edited ones.
void TdlgManageLayoutsSimple::btEditClick() {
  const QString file = SelectedFileName();
  if (file.isEmpty()) return;
  EditLayoutSimple(FsimDir + file, FsimDir + file, QString(), FDF);
}

void TdlgManageLayoutsSimple::btCopyClick() {
  const QString file = SelectedFileName();
  if (file.isEmpty()) return;
  // "Kort.vxl" is proposed as "Kort_Kopia.vxl".
  const QString proposal = ExtractFileNameEx(file, false) + QStringLiteral("_Kopia.") + ExtractFileExtNoDot(file);
  const QString name = AskNewName(proposal);
  if (name.isEmpty()) return;
  // Opens the selected file but saves under the new name, so no copy appears when the user cancels
  // the editor.
  if (!EditLayoutSimple(FsimDir + file, FsimDir + name, QString(), FDF)) return;
  FChanged = true;
  LastCreatedLayout() = name;
  FillLayoutList(name);
}

void TdlgManageLayoutsSimple::btDeleteClick() {
  const QString file = SelectedFileName();
  if (file.isEmpty()) return;
  if (MsgBoxExt(Lang("Delete this layout?", "Är du säker på att du vill ta bort denna layout?"),
                MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
    return;
  const QString path = ResolvePathNoCase(FsimDir + file);
  QFile::remove(path);
  // Success is judged by whether the file is still there, not by the result of remove, so a file
  // already gone counts as deleted.
  if (QFileInfo::exists(path)) {
    MsgBoxFmtExt(Lang("Could not delete the file %s", "Misslyckades att ta bort filen %s"), {FsimDir + file},
                 MB_OK | MB_ICONERROR, 0);
    return;
  }
  // With the row removed, the view's current item is a neighbouring row, whose name is kept so
  // that it is selected after the refill. After the last row there is none, and the name is empty.
  delete lvList->selectedItems().first();
  const QTreeWidgetItem *focused = lvList->currentItem();
  const QString select = focused ? focused->data(0, kFileNameRole).toString() : QString();
  FChanged = true;
  FillLayoutList(select);
}

// The folder must end with a separator, because the commands join it directly to the file name.
bool ManageLayouts(const QString &folder, const QString &selectName, const QString &fields,
                   const QString &types) {
  TdlgManageLayoutsSimple dialog;
  // Cleared first, so an empty name afterwards means that no layout was created in this run.
  LastCreatedLayout().clear();
  dialog.FDF = JoinFieldList(fields);
  dialog.FsimDir = folder;
  dialog.FTypes = types.isEmpty() ? QString::fromLatin1(kDefaultLayoutTypes) : types;
  // Callers may separate the types with semicolons, but the field functions read tabs. This must
  // be done before FillLayoutList, which builds its masks from them.
  dialog.FTypes.replace(u';', u'\t');
  dialog.FillLayoutList(selectName);
  dialog.FChanged = false;
  HookModalDialog(&dialog);
  return dialog.FChanged;
}

// --- Document layouts -------------------------------------------------------

bool EditDocumentLayout(const QString &layoutFile, const QString &fields, const QString &options) {
  return EditLayout(layoutFile, layoutFile, QString(), JoinFieldList(fields), QString(), options);
}

bool NewDocumentLayout(const QString &layoutFile, const QString &fields, const QString &options) {
  QString saveFile = layoutFile;
  // A SaveFile tag lets an existing layout serve as the pattern: with "Mall.vxa" as layoutFile and
  // "Ny.vxa" in the tag, the first is opened and the second is written. Without the tag the layout
  // is saved to its own file.
  if (HasTag(QStringLiteral("SaveFile"), options)) saveFile = GetTagValue(QStringLiteral("SaveFile"), options);
  return EditLayout(layoutFile, saveFile, QString(), JoinFieldList(fields), QString(), options);
}
