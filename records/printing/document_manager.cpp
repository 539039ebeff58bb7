/*
 * Manages document templates and prints them with card data. The dialog lists the template files,
 * and each change of selection ends in lvLayoutSelectItem, which draws a preview for the card
 * list's current row. Creating, copying and editing are handed to designer functions registered
 * through SetDocumentDesigner; without them those commands change nothing. Printing goes through
 * PrintDocumentForPerson, which prints the current card or walks the whole list in batches. The
 * last used template, the printer and the tray live in the shared DocumentUnit state, which
 * ShowDokDialog compares before and after to report a change.
 */
#include "records/printing/document_manager.h"

#include "common/files/file_utils.h"
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/files/plain_file_name.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/paths.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "database/card_data/progress_pass.h"
#include "database/db_connection.h"
#include "database/queries/card_list.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/jobs/layout_pictures.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/image_placement.h"
#include "records/fields/field_controls.h"
#include "records/printing/card_field_values.h"
#include "records/printing/documents.h"
#include "records/printing/dok_print_dialog.h"
#include "records/printing/print_images.h"

namespace {

const QString kExtension = QStringLiteral(".vxb");
// Cards read at a time when a template is printed for the whole list.
constexpr int kPrintBatchRows = 200;

// Both entries are empty until SetDocumentDesigner is called, so the click handlers test them
// before use.
DocumentDesigner &Designer() {
  static DocumentDesigner designer;
  return designer;
}

// Null stands for "no card to show": no data module, a closed list, or a list without a current
// row. Callers must check for it.
RecordSet *CardListCurrent() {
  TfrmDB *module = frmDB();
  if (!module || !module->TKort.Active() || module->TKort.RecNo() == 0) return nullptr;
  return &module->TKort;
}

// Builds the tagged record PrintDocuments takes; the dialog passes mode 2 for printing and 1 for
// previewing.
QString PrintParams(const QString &name, int mode) {
  QString params = SetTagValue(QStringLiteral("Layout"), name, QString());
  return SetTagValue(QStringLiteral("Location"), QString::number(mode), params);
}

void ReportMissing(const QString &file) { MsgBox(QStringLiteral("Failed to open ") + file, MB_OK | MB_ICONINFORMATION); }

// Every card of the card list, in its order, by batches read whole before
// their cards print; stops at the first card that does not print or when
// the user cancels.
bool PrintForEveryListCard(const QString &name, int mode) {
  TfrmDB *module = frmDB();
  if (!module) return false;
  DbConnection &connection = module->ADOConnection1;
  QString sql = QStringLiteral("select ID_KORT from QzData");
  if (!LastCardListWhere().trimmed().isEmpty()) sql += QStringLiteral(" where ") + LastCardListWhere();
  // Only the ids are read up front, with the list's own condition and sort order. They fix the
  // print order for the whole run, while the full rows are fetched later, batch by batch.
  const DbRows idRows = connection.select(sql + QStringLiteral(" order by ") + CurrentCardListOrderBy());
  QList<qint64> ids;
  ids.reserve(idRows.rows.size());
  for (const QVariantList &row : idRows.rows) ids.append(row.value(0).toLongLong());
  if (ids.isEmpty()) return false;

  const QString params = PrintParams(name, mode);
  ProgressPass progress(QStringLiteral("Skriver ut dokument"), int(ids.size()), QStringLiteral("Avbryt"));
  bool printed = false;
  // With 450 cards this makes batches of 200, 200 and 50, so at most 200 full rows are held at a
  // time.
  for (qsizetype first = 0; first < ids.size(); first += kPrintBatchRows) {
    const QList<qint64> batch = ids.mid(first, kPrintBatchRows);
    QVariantList values;
    for (qint64 id : batch) values.append(id);
    QStringList marks;
    for (qsizetype i = 0; i < batch.size(); ++i) marks.append(QStringLiteral("?"));
    RecordSet cards(&connection);
    cards.SetSql(QStringLiteral("select * from QzData where ID_KORT in (") + marks.join(QLatin1Char(',')) +
                     QLatin1Char(')'),
                 values);
    cards.Open();
    // Walks the ids and not the fetched rows, because an "in" condition promises no order;
    // LocateRow also makes the card the current row, which PrintDocuments is given.
    for (qint64 id : batch) {
      // A card deleted since the list was read is left out.
      if (!cards.LocateRow(QStringLiteral("ID_KORT"), id)) continue;
      progress.Step(QString());
      // The result tells whether anything was printed: a failure on the first card gives false,
      // one on the fifth gives true.
      if (!PrintDocuments(&cards, params)) return printed;
      printed = true;
      // Cancelling is looked at after a card has printed, so the card in progress is finished
      // first.
      if (progress.Aborted()) return printed;
    }
  }
  return printed;
}

}  // namespace

// Hands back the earlier pair so that a caller can put it back afterwards.
DocumentDesigner SetDocumentDesigner(DocumentDesigner designer) {
  DocumentDesigner previous = Designer();
  Designer() = std::move(designer);
  return previous;
}

QString NewDocumentTemplateHeader() { return QStringLiteral("typcsz\tver4.12\twid210,00\thei297,00"); }

// Truncates whatever the file held, so the name has to be checked first, as AskNewName does. True
// means that the whole line was written and flushed and the file shared with the office group.
bool WriteNewDocumentTemplate(const QString &file) {
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray line = NewDocumentTemplateHeader().toLatin1() + "\r\n";
  return out.write(line) == line.size() && out.flush() && ShareWithOfficeGroup(file, out.handle());
}

// The lookup ignores case, so the path returned may be spelled differently from the name given.
QString DocumentTemplateFile(const QString &name) { return ResolvePathNoCase(DocumentFolder() + name + kExtension); }

// The form of the name is tested before the disk is looked at. Since the lookup ignores case,
// "brev" is Taken when "Brev.vxb" exists.
TemplateNameCheck CheckNewTemplateName(const QString &name) {
  if (!IsPlainFileBaseName(name)) return TemplateNameCheck::NotAFileName;
  if (QFileInfo::exists(DocumentTemplateFile(name))) return TemplateNameCheck::Taken;
  return TemplateNameCheck::Usable;
}

QString NewTemplateOptions() {
  QString options;
  for (const char *key : {"NoLayProp", "NoMag", "NoShape", "NoBarcode"})
    options = SetTagValue(QString::fromLatin1(key), QStringLiteral("1"), options);
  return options;
}

// Extends the options for a new template with "NoPhoto" and the target, because the designer opens
// the source file but is to save under another name.
QString CopyTemplateOptions(const QString &saveFile) {
  QString options = SetTagValue(QStringLiteral("NoPhoto"), QStringLiteral("1"), NewTemplateOptions());
  return SetTagValue(QStringLiteral("SaveFile"), saveFile, options);
}

// Gives a null image for an empty name, a missing file or a layout without a usable size. Drawing
// reads the engine's shared lists and images, so they are refilled here first and hold this
// preview's data afterwards.
QImage PreviewDocument(const QString &name, const RecordSet *cards) {
  if (name.isEmpty()) return QImage();
  const QString file = DocumentTemplateFile(name);
  if (!QFileInfo(file).isFile()) return QImage();
  if (cards && cards->Active() && cards->RecNo() > 0) {
    BuildCardFieldValues(cards);
    LoadPrintImages(*cards);
  } else {
    // Without a card the lists and images are emptied, or the preview would show what the previous
    // card left behind.
    LayoutEngine &engine = Engine();
    engine.PrintVariableList.emplace();
    engine.FixedTextList.emplace();
    CreatePrintImages();
    engine.PrintPhotoImage->clear();
    engine.PrintSignatureImage->clear();
  }
  double width = 0;
  double height = 0;
  if (!GetLayoutSize(file, width, height, 0) || width <= 0 || height <= 0) return QImage();
  // Two pixels per millimetre: a page of 210 x 297 becomes 420 x 594 pixels. The 2000 dots per
  // metre set below state the same scale to the painter.
  const int w = int(RoundHalfEven(width * 2));
  const int h = int(RoundHalfEven(height * 2));
  QImage picture(w, h, QImage::Format_RGB888);
  picture.setDotsPerMeterX(2000);
  picture.setDotsPerMeterY(2000);
  picture.fill(Qt::white);
  QPainter canvas(&picture);
  PrintLayoutFile(file, canvas, -1);
  // The layout may leave a clip area or a transform on the painter; the frame is drawn in plain
  // pixels and needs both gone.
  canvas.setClipping(false);
  canvas.resetTransform();
  canvas.setPen(QPen(QColor(0xBF, 0xBF, 0xBF), 0));
  canvas.setBrush(Qt::NoBrush);
  // An outline one pixel wide extends one pixel past the given width and height, so w - 1 and h -
  // 1 put it on the last column and row.
  canvas.drawRect(0, 0, w - 1, h - 1);
  return picture;
}

int DocumentListCardCount() {
  if (!frmDB()) return 0;
  return int(CountCardList().cards);
}

// A count of 2 or more means the whole card list, whatever the exact number; anything lower, 0
// included, prints just the current card, and without one the result is false.
bool PrintDocumentForPerson(const QString &name, int mode, int count) {
  if (name.isEmpty()) return false;
  if (count >= 2) return PrintForEveryListCard(name, mode);
  RecordSet *cards = CardListCurrent();
  if (!cards) return false;
  return PrintDocuments(cards, PrintParams(name, mode));
}

// --- The manager -------------------------------------------------------------

TdlgDok::TdlgDok(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgDok"));
  setWindowTitle(QStringLiteral("Dokument"));
  resize(760, 560);
  auto *layout = new QVBoxLayout(this);
  ToolBar1 = new QToolBar(this);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  const auto command = [this](const char *name, QStyle::StandardPixmap icon, const QString &hint) {
    QAction *action = ToolBar1->addAction(style()->standardIcon(icon), hint);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    return action;
  };
  btNew = command("btNew", QStyle::SP_FileIcon, QStringLiteral("Ny"));
  btCopy = command("btCopy", QStyle::SP_FileDialogNewFolder, QStringLiteral("Kopiera"));
  btEdit = command("btEdit", QStyle::SP_FileDialogDetailedView, QStringLiteral("Ändra"));
  btDelete = command("btDelete", QStyle::SP_TrashIcon, QStringLiteral("Ta bort"));
  layout->addWidget(ToolBar1);

  auto *middle = new QHBoxLayout;
  lvLayout = new QListWidget(this);
  lvLayout->setObjectName(QStringLiteral("lvLayout"));
  lvLayout->setViewMode(QListView::ListMode);
  lvLayout->setSelectionMode(QAbstractItemView::SingleSelection);
  lvLayout->setFixedWidth(220);
  middle->addWidget(lvLayout);
  sbPreview = new QScrollArea(this);
  imgPreview = new QLabel(sbPreview);
  imgPreview->setObjectName(QStringLiteral("imgPreview"));
  imgPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  sbPreview->setWidget(imgPreview);
  sbPreview->setWidgetResizable(true);
  middle->addWidget(sbPreview, 1);
  layout->addLayout(middle, 1);

  auto *buttons = new QHBoxLayout;
  const auto button = [this, buttons](const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default otherwise, and Enter could then set off a print.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  btPrint = button("btPrint", QStringLiteral("Skriv ut"));
  btPreview = button("btPreview", QStringLiteral("Granska"));
  btDocPrinter = button("btDocPrinter", QStringLiteral("Skrivare"));
  buttons->addStretch(1);
  btClose = button("btClose", QStringLiteral("Stäng"));
  layout->addLayout(buttons);

  // Wraps a handler so that it runs inside GuardUi. Every command but Close, which just accepts
  // the dialog, is connected this way.
  const auto guarded = [this](void (TdlgDok::*handler)()) { return [this, handler] { GuardUi([&] { (this->*handler)(); }); }; };
  connect(btNew, &QAction::triggered, this, guarded(&TdlgDok::btNewClick));
  connect(btCopy, &QAction::triggered, this, guarded(&TdlgDok::btCopyClick));
  connect(btEdit, &QAction::triggered, this, guarded(&TdlgDok::btEditClick));
  connect(btDelete, &QAction::triggered, this, guarded(&TdlgDok::btDeleteClick));
  connect(btDocPrinter, &QPushButton::clicked, this, guarded(&TdlgDok::btDocPrinterClick));
  connect(btPrint, &QPushButton::clicked, this, guarded(&TdlgDok::btPrintClick));
  connect(btPreview, &QPushButton::clicked, this, guarded(&TdlgDok::btPreviewClick));
  connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
  // Fires for the user's own selections; FillList and SelectName block it and update the preview
  // themselves.
  connect(lvLayout, &QListWidget::itemSelectionChanged, this, guarded(&TdlgDok::lvLayoutSelectItem));
  connect(lvLayout, &QListWidget::itemDoubleClicked, this, guarded(&TdlgDok::btEditClick));
}

void TdlgDok::FillList(const QString &selectName) {
  {
    // Signals are off while the list is rebuilt, so the preview isn't drawn for passing
    // selections. The block ends before SelectName, which draws it once.
    const QSignalBlocker quiet(lvLayout);
    lvLayout->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString &name : GetDocumentTemplateList().split(QLatin1Char('\t'), Qt::SkipEmptyParts))
      new QListWidgetItem(icon, name, lvLayout);
  }
  SelectName(selectName);
}

// Selects the template by name ignoring case, or the first one when the name is not found, so a
// list with entries never stays without a selection.
void TdlgDok::SelectName(const QString &name) {
  QListWidgetItem *chosen = nullptr;
  for (int i = 0; i < lvLayout->count() && !chosen; ++i)
    if (lvLayout->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) chosen = lvLayout->item(i);
  if (!chosen && lvLayout->count() > 0) chosen = lvLayout->item(0);
  {
    const QSignalBlocker quiet(lvLayout);
    lvLayout->clearSelection();
    if (chosen) {
      lvLayout->setCurrentItem(chosen);
      chosen->setSelected(true);
    }
  }
  // Called by hand because the signal was blocked. With an empty list this also disables the
  // commands and clears the preview.
  lvLayoutSelectItem();
}

QString TdlgDok::SelectedName() const {
  const QList<QListWidgetItem *> selected = lvLayout->selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->text();
}

void TdlgDok::lvLayoutSelectItem() {
  const QString name = SelectedName();
  // Copy, edit and delete need a template; creating a new one is possible with an empty list too.
  for (QAction *action : {btCopy, btEdit, btDelete}) action->setEnabled(!name.isEmpty());
  const QImage picture = PreviewDocument(name, CardListCurrent());
  imgPreview->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

// Asks until the name is usable or the user gives up; an empty result means giving up, and callers
// then stop without a message.
QString TdlgDok::AskNewName(const QString &caption, const QString &proposal) {
  QString name = proposal;
  while (true) {
    if (!InputQuery(caption, QStringLiteral("Namn"), name)) return QString();
    const QString typed = name;
    name = name.trimmed();
    // Only a box left completely empty counts as giving up. Blanks alone are trimmed and go on to
    // the name check.
    if (name.isEmpty() && typed.isEmpty()) return QString();
    switch (CheckNewTemplateName(name)) {
      case TemplateNameCheck::Usable:
        return name;
      case TemplateNameCheck::NotAFileName:
        MsgBox(QStringLiteral("\"%1\" kan inte användas som namn på en dokumentmall.").arg(typed),
               MB_OK | MB_ICONWARNING);
        break;
      case TemplateNameCheck::Taken:
        MsgBox(QStringLiteral("Det finns redan en dokumentmall med detta namn. Ange ett annat namn."),
               MB_OK | MB_ICONWARNING);
        break;
    }
    // The next round shows the text as the user typed it, not the trimmed form.
    name = typed;
  }
}

void TdlgDok::btNewClick() {
  const QString name = AskNewName(QStringLiteral("Ny dokumentmall"), QStringLiteral("Dokument1"));
  if (name.isEmpty()) return;
  const QString file = DocumentFolder() + name + kExtension;
  // The designer opens an existing file, so an empty template is written first. If no designer is
  // set or it reports no save, that file is removed again and the list stays as it was.
  if (!WriteNewDocumentTemplate(file)) {
    MsgBox(QStringLiteral("Misslyckades att skriva filen ") + file, MB_OK | MB_ICONERROR);
    return;
  }
  const DocumentLayoutEntry &designer = Designer().newLayout;
  if (!designer || !designer(file, GetAvailableDataFields(), NewTemplateOptions())) {
    QFile::remove(file);
    return;
  }
  DocumentUnit().last = name;
  FillList(name);
}

void TdlgDok::btCopyClick() {
  const QString source = SelectedName();
  if (source.isEmpty()) return;
  const QString name = AskNewName(QStringLiteral("Kopiera dokumentmall"), source + QStringLiteral("_kopia"));
  if (name.isEmpty()) return;
  const QString sourceFile = DocumentTemplateFile(source);
  if (!QFileInfo(sourceFile).isFile()) {
    ReportMissing(sourceFile);
    return;
  }
  const QString file = DocumentFolder() + name + kExtension;
  const DocumentLayoutEntry &designer = Designer().newLayout;
  // The copy is not created here, so there is nothing to remove when the designer reports no save.
  if (!designer || !designer(sourceFile, GetAvailableDataFields(), CopyTemplateOptions(file))) return;
  DocumentUnit().last = name;
  FillList(name);
}

void TdlgDok::btEditClick() {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  const QString file = DocumentTemplateFile(name);
  if (!QFileInfo(file).isFile()) {
    ReportMissing(file);
    return;
  }
  const DocumentLayoutEntry &designer = Designer().editLayout;
  if (!designer) return;
  btEdit->setEnabled(false);
  const bool saved = designer(file, GetAvailableDataFields(), NewTemplateOptions());
  btEdit->setEnabled(true);
  if (!saved) return;
  DocumentUnit().last = name;
  // The selection hasn't changed, so no signal comes; the call redraws the preview from the saved
  // file.
  lvLayoutSelectItem();
}

void TdlgDok::btDeleteClick() {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  if (MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna dokumentmall?"), MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  const QString file = DocumentTemplateFile(name);
  QFile::remove(file);
  // Success is judged by the file being gone and not by the result of remove, so a template
  // already deleted elsewhere also leaves the list.
  if (QFileInfo::exists(file)) {
    MsgBoxFmt(QStringLiteral("Misslyckades att ta bort filen %s"), {file}, MB_OK | MB_ICONERROR);
    return;
  }
  const int row = lvLayout->row(lvLayout->selectedItems().first());
  delete lvLayout->takeItem(row);
  // After the removal the same row holds the next template. Deleting row 2 of three leaves two
  // entries, and qMin(2, 1) picks the new last one; an emptied list gives index -1 and no item.
  QListWidgetItem *focused = lvLayout->item(qMin(row, lvLayout->count() - 1));
  SelectName(focused ? focused->text() : QString());
}

void TdlgDok::btDocPrinterClick() {
  DocumentUnitState &unit = DocumentUnit();
  // The count is not used afterwards; this command is about the printer and tray alone.
  int count = -1;
  ExecuteDokPrint(unit.printer, unit.tray, count);
}

void TdlgDok::btPrintClick() {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  DocumentUnitState &unit = DocumentUnit();
  // Starts as the number of cards in the list; its value after the dialog decides between the
  // current card and the whole list.
  int count = DocumentListCardCount();
  if (!ExecuteDokPrint(unit.printer, unit.tray, count)) return;
  if (PrintDocumentForPerson(name, 2, count)) unit.last = name;
}

void TdlgDok::btPreviewClick() {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  // Count 1 keeps a preview to the current card, however long the list is.
  if (PrintDocumentForPerson(name, 1, 1)) DocumentUnit().last = name;
}

bool ShowDokDialog() {
  // Has to be a copy: the dialog's handlers write to the same shared state, and a reference would
  // compare equal to itself.
  const DocumentUnitState before = DocumentUnit();
  TdlgDok dialog;
  dialog.FillList(before.last);
  HookModalDialog(&dialog);
  const DocumentUnitState &after = DocumentUnit();
  return after.printer != before.printer || after.tray != before.tray || after.last != before.last;
}
