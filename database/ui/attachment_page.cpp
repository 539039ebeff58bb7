/*
 * Builds an attachment list with its toolbar and runs the file commands on it. The tree widget
 * owns the items, and the icon view is a second window on its model and selection, so commands
 * read the tree whichever view is showing. An item with a negative id is a pending file known by
 * its path; any other id names a stored row. Buttons, menu entries, the Delete key and double
 * clicks end in the same handlers, which check the user's right and ask the owner's callbacks for
 * the connection and person when they need them. Removal goes by caption, so items sharing a name
 * disappear together.
 */
#include "database/ui/attachment_page.h"

#include "common/files/input_limits.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/files/file_utils.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/format_text.h"
#include "common/text/locale_formats.h"
#include "database/ui/grid_utils.h"

namespace {

// Column 4 keeps a pending file's path and is never shown; the item's id
// rides on column 0.
constexpr int kPathColumn = 4;
// The id is kept under a role of its own, so it never shows as text and moves with its item when
// the list is sorted.
constexpr int kIdRole = Qt::UserRole + 1;

// An invalid time gives an empty cell instead of a formatted nonsense date. The locale is read at
// each call, so rows added later follow the formats current at that moment.
QString ChangedText(const QDateTime &time) {
  if (!time.isValid()) return QString();
  const LocaleFormats &formats = CurrentLocaleFormats();
  return FormatDatePicture(formats.shortDateFormat + QLatin1Char(' ') + formats.longTimeFormat,
                           QDateTimeToDateTime(time));
}

// The suffix is what follows the last dot, so "scan.tar.gz" is looked up as "gz". An index outside
// the icon list, negative included, falls back to the style's plain file icon.
QIcon FileIcon(const QString &fileName) {
  const int index = GetShellIconIndexForExt(QFileInfo(fileName).suffix());
  const QList<QIcon> &icons = FileTypeIconList();
  if (index >= 0 && index < icons.size()) return icons.at(index);
  return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

// The view button's picture for a style (the details style has its own).
QIcon StyleIcon(int style) {
  // Indexed by the kAttach values 0 to 3, so the order must match that enum. There is no range
  // check here: SetViewStyle turns other values away before it asks for a picture.
  static const QStyle::StandardPixmap pictures[] = {QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogListView,
                                                   QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView};
  return QApplication::style()->standardIcon(pictures[style]);
}

}  // namespace

// A null item reads as -1, the same answer as a pending file, so a caller that must tell them
// apart has to check the pointer first.
qint64 AttachmentItemId(const QTreeWidgetItem *item) {
  return item ? item->data(0, kIdRole).toLongLong() : -1;
}

QString AttachmentItemPath(const QTreeWidgetItem *item) { return item ? item->text(kPathColumn) : QString(); }

// Widgets are made first, then the connections, then the starting state. SetViewStyle and
// lvAttachmentSelectItem use the buttons, both views and the status label, so they can run only
// after all of these exist. The pointer members have no initial value, so nothing may read one
// before it is assigned here.
AttachmentPage::AttachmentPage(AttachmentPageOptions options, QWidget *parent)
    : QWidget(parent), options_(std::move(options)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  ToolBar6 = new QToolBar(this);
  ToolBar6->setObjectName(QStringLiteral("ToolBar6"));
  ToolBar6->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar6->setIconSize(QSize(16, 16));

  btAttachAdd = new QToolButton(ToolBar6);
  btAttachAdd->setObjectName(QStringLiteral("btAttachAdd"));
  btAttachAdd->setText(QStringLiteral("Lägg till"));
  btAttachAdd->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  btAttachAdd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btAttachAdd->setToolTip(btAttachAdd->text());
  // In this mode only the arrow opens the menu. A click on the button itself emits clicked, which
  // is connected below to the same handler as the menu's file entry.
  btAttachAdd->setPopupMode(QToolButton::MenuButtonPopup);
  pmAttachImport = new QMenu(btAttachAdd);
  pmAttachImport->setObjectName(QStringLiteral("pmAttachImport"));
  Fil1 = pmAttachImport->addAction(QStringLiteral("Fil..."));
  Fil1->setObjectName(QStringLiteral("Fil1"));
  // The scanners follow the hidden entry and the separator; their owner
  // lists them each time the drop-down opens.
  QAction *twain = pmAttachImport->addAction(QStringLiteral("Twain"));
  twain->setObjectName(QStringLiteral("miAttachTwain"));
  twain->setVisible(false);
  pmAttachImport->addSeparator();
  btAttachAdd->setMenu(pmAttachImport);
  ToolBar6->addWidget(btAttachAdd);

  // The toolbar creates and owns each action. Disabling or hiding the QAction does the same to its
  // button, which is how lvAttachmentSelectItem greys the commands out.
  const auto command = [this](const char *name, const QString &caption, QStyle::StandardPixmap picture) {
    QAction *action = ToolBar6->addAction(style()->standardIcon(picture), caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  btAttachSave = command("btAttachSave", QStringLiteral("Exportera"), QStyle::SP_DialogSaveButton);
  btAttachDelete = command("btAttachDelete", QStringLiteral("Ta bort"), QStyle::SP_TrashIcon);
  btAttachShow = command("btAttachShow", QStringLiteral("Granska"), QStyle::SP_FileDialogContentsView);
  // Without export the action is hidden but still exists, so lvAttachmentSelectItem can enable or
  // disable it without a null check.
  btAttachSave->setVisible(options_.withExport);

  btAttachVisa = new QToolButton(ToolBar6);
  btAttachVisa->setObjectName(QStringLiteral("btAttachVisa"));
  btAttachVisa->setText(QStringLiteral("Visa"));
  btAttachVisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btAttachVisa->setToolTip(btAttachVisa->text());
  btAttachVisa->setPopupMode(QToolButton::MenuButtonPopup);
  pmAttachVisa = new QMenu(btAttachVisa);
  pmAttachVisa->setObjectName(QStringLiteral("pmAttachVisa"));
  const char *styleNames[] = {"Ikoner1", "Smikoner1", "Lista1", "Detaljeradlista1"};
  const char *styleCaptions[] = {"Ikoner", "Små ikoner", "Lista", "Detaljerad lista"};
  // The style value is both the index into the two arrays and the argument for SetViewStyle. The
  // outer lambda captures it by value because the loop variable is gone by the time an entry is
  // triggered.
  for (int style = kAttachIcons; style <= kAttachDetails; ++style) {
    QAction *item = pmAttachVisa->addAction(QString::fromUtf8(styleCaptions[style]));
    item->setObjectName(QString::fromLatin1(styleNames[style]));
    connect(item, &QAction::triggered, this, [this, style] { GuardUi([&] { SetViewStyle(style); }); });
  }
  btAttachVisa->setMenu(pmAttachVisa);
  ToolBar6->addWidget(btAttachVisa);
  layout->addWidget(ToolBar6);

  // Created without a parent; adding it to the stacked widget below gives it one, and with that an
  // owner.
  lvAttachment = new QTreeWidget;
  lvAttachment->setObjectName(QStringLiteral("lvAttachment"));
  lvAttachment->setColumnCount(5);
  lvAttachment->setHeaderLabels({QStringLiteral("Filnamn"), QStringLiteral("Senast ändrad"), QStringLiteral("Typ"),
                                 QStringLiteral("Storlek"), QString()});
  // Only the four visible columns have a width in the options; the fifth holds the path and is
  // hidden just below.
  for (int c = 0; c < 4; ++c) lvAttachment->setColumnWidth(c, options_.widths[c]);
  lvAttachment->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
  lvAttachment->setColumnHidden(kPathColumn, true);
  lvAttachment->setRootIsDecorated(false);
  lvAttachment->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvAttachment->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvAttachment->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvAttachment->header()->setSectionsClickable(true);
  lvAttachment->header()->setStretchLastSection(false);

  // The other styles show the same items and the same selection.
  lvAttachmentIcons = new QListView;
  lvAttachmentIcons->setObjectName(QStringLiteral("lvAttachmentIcons"));
  // The model must be set before the selection model: setModel gives the view a fresh selection
  // model of its own, which would undo the sharing if it came second. The selection mode belongs
  // to each view and is therefore set on both.
  lvAttachmentIcons->setModel(lvAttachment->model());
  lvAttachmentIcons->setSelectionModel(lvAttachment->selectionModel());
  lvAttachmentIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvAttachmentIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvAttachmentIcons->setResizeMode(QListView::Adjust);
  lvAttachmentIcons->setWordWrap(true);

  views_ = new QStackedWidget(this);
  views_->addWidget(lvAttachmentIcons);
  views_->addWidget(lvAttachment);
  layout->addWidget(views_, 1);

  laAttachmentStat = new QLabel(this);
  laAttachmentStat->setObjectName(QStringLiteral("laAttachmentStat"));
  laAttachmentStat->setVisible(options_.withExport);
  // The status line of the selected attachment takes the width the page has
  // (its whole text is its tool tip): it never widens the page, which would
  // move the list from under the pointer between the clicks of a double click.
  laAttachmentStat->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(laAttachmentStat);

  connect(btAttachAdd, &QToolButton::clicked, this, [this] { GuardUi([this] { Fil1Click(); }); });
  connect(Fil1, &QAction::triggered, this, [this] { GuardUi([this] { Fil1Click(); }); });
  connect(btAttachSave, &QAction::triggered, this, [this] { GuardUi([this] { btAttachSaveClick(); }); });
  connect(btAttachDelete, &QAction::triggered, this, [this] { GuardUi([this] { btAttachDeleteClick(); }); });
  connect(btAttachShow, &QAction::triggered, this, [this] { GuardUi([this] { btAttachShowClick(); }); });
  connect(btAttachVisa, &QToolButton::clicked, this, [this] { GuardUi([this] { btAttachVisaClick(); }); });
  // Only the tree has a header, so sorting by click is offered in the details style alone; the
  // icon view shows the resulting order because it reads the same model.
  connect(lvAttachment->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { GuardUi([&] { lvAttachmentColumnClick(column); }); });
  // One connection serves both views, since a selection made in the icon view goes through the
  // tree's selection model.
  connect(lvAttachment, &QTreeWidget::itemSelectionChanged, this, [this] { lvAttachmentSelectItem(); });
  // Key presses reach the view itself while mouse events reach its viewport, so eventFilter has to
  // be installed on both objects of each view.
  lvAttachment->installEventFilter(this);
  lvAttachmentIcons->installEventFilter(this);
  lvAttachment->viewport()->installEventFilter(this);
  lvAttachmentIcons->viewport()->installEventFilter(this);

  SetViewStyle(kAttachIcons);
  lvAttachmentSelectItem();
}

void AttachmentPage::resizeEvent(QResizeEvent *event) {
  FitToolBar(event->size().width());
  QWidget::resizeEvent(event);
}

// Captions are switched on first so that the size hint measures the full width; measuring while
// only icons show would never bring the captions back. With margins of 2 on each side, a page 300
// wide leaves 296, and a hint of 297 gives icons only. The two tool buttons are set separately
// because they were added as widgets and do not take the toolbar's style.
void AttachmentPage::FitToolBar(int width) {
  const QMargins margins = layout()->contentsMargins();
  const auto setStyle = [this](Qt::ToolButtonStyle style) {
    ToolBar6->setToolButtonStyle(style);
    btAttachAdd->setToolButtonStyle(style);
    btAttachVisa->setToolButtonStyle(style);
  };
  setStyle(Qt::ToolButtonTextBesideIcon);
  if (ToolBar6->sizeHint().width() > width - margins.left() - margins.right()) setStyle(Qt::ToolButtonIconOnly);
}

// Null both when the owner gave no callback and when the callback has no open register, so callers
// need only one check. It is asked again for each command and not kept.
DbConnection *AttachmentPage::Connection() const { return options_.connection ? options_.connection() : nullptr; }

// A missing callback counts as no saved person, so deletions then touch the list only.
qint64 AttachmentPage::PersonId() const { return options_.personId ? options_.personId() : -1; }

// A missing callback means the commands may run.
bool AttachmentPage::Allowed() const { return !options_.allowed || options_.allowed(); }

bool AttachmentPage::eventFilter(QObject *watched, QEvent *event) {
  // A double click opens the attachment under the pointer by itself: on X11
  // the press before it, and at times the double click too, can arrive with a
  // position beside the item (the position on the screen is right), and the
  // view then takes the double click for a new press and opens nothing.
  if (event->type() == QEvent::MouseButtonDblClick &&
      (watched == lvAttachment->viewport() || watched == lvAttachmentIcons->viewport())) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Other buttons go on to the view untouched; only a left double click opens an attachment.
    if (mouse->button() != Qt::LeftButton) return false;
    QAbstractItemView *view = watched == lvAttachment->viewport() ? static_cast<QAbstractItemView *>(lvAttachment)
                                                                   : lvAttachmentIcons;
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(mouse->globalPosition().toPoint()));
    // A double click on empty space is consumed, so the view does not act on it either.
    if (!index.isValid()) return true;
    // The item hit becomes both current and the only one selected, because btAttachShowClick opens
    // the current item when it is selected. Without this it could open an attachment picked
    // earlier.
    view->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    GuardUi([this] { btAttachShowClick(); });
    return true;
  }
  if ((watched == lvAttachment || watched == lvAttachmentIcons) && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
    GuardUi([this] { btAttachDeleteClick(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void AttachmentPage::SetPageIcon() {
  if (options_.pageIcon)
    options_.pageIcon(lvAttachment->topLevelItemCount() > 0 ? kPageIconAttachments : kPageIconNoAttachments);
}

// Walks the items from the top, so the result is in list order and not in the order of clicking.
// The pointers are borrowed from the tree and end with the next removal or refill.
QList<QTreeWidgetItem *> AttachmentPage::SelectedItems() const {
  QList<QTreeWidgetItem *> selected;
  for (int i = 0; i < lvAttachment->topLevelItemCount(); ++i)
    if (lvAttachment->topLevelItem(i)->isSelected()) selected << lvAttachment->topLevelItem(i);
  return selected;
}

bool AttachmentPage::AttachmentExists(const QString &fileName) const {
  for (int i = 0; i < lvAttachment->topLevelItemCount(); ++i)
    if (lvAttachment->topLevelItem(i)->text(0).compare(fileName, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The caller passes either a stored row or a pending file; the sign of the id decides the colour
// and, later, how the item is opened, exported or collected by PendingFiles. No check for a
// duplicate name is made here; AttachmentExists answers that question.
void AttachmentPage::AddAttachToList(const AttachmentItem &attachment) {
  auto *item = new QTreeWidgetItem;
  item->setText(0, attachment.fileName);
  item->setText(1, ChangedText(attachment.changed));
  item->setText(2, attachment.fileType);
  item->setText(3, FormatSizeKB(attachment.size));
  item->setText(kPathColumn, attachment.path);
  item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
  item->setIcon(0, FileIcon(attachment.fileName));
  item->setData(0, kIdRole, attachment.id);
  item->setToolTip(0, attachment.fileName);
  if (attachment.id < 0)  // not yet stored
    for (int c = 0; c < 4; ++c) item->setForeground(c, QColor(Qt::blue));
  lvAttachment->addTopLevelItem(item);
  SetPageIcon();
}

// Goes from the last item to the first, so taking one out does not shift those still to be looked
// at. takeTopLevelItem hands the item over to the caller, which is why it is deleted here.
void AttachmentPage::RemoveAttachFromList(const QString &fileName) {
  for (int i = lvAttachment->topLevelItemCount() - 1; i >= 0; --i)
    if (lvAttachment->topLevelItem(i)->text(0).compare(fileName, Qt::CaseInsensitive) == 0)
      delete lvAttachment->takeTopLevelItem(i);
  SetPageIcon();
  lvAttachmentSelectItem();
}

void AttachmentPage::ClearAttachments() {
  lvAttachment->clear();
  SetPageIcon();
  lvAttachmentSelectItem();
}

QStringList AttachmentPage::PendingFiles() const {
  QStringList files;
  for (int i = 0; i < lvAttachment->topLevelItemCount(); ++i)
    if (AttachmentItemId(lvAttachment->topLevelItem(i)) < 0) files << AttachmentItemPath(lvAttachment->topLevelItem(i));
  return files;
}

// The size limit is checked before either path. A pending file needs neither connection nor
// person. A file to be stored is listed only after StoreAttachmentFile succeeds, from the row it
// filled in, so that item carries what the storing returned and not the local file's details.
void AttachmentPage::AddAttachment(const QString &fileName, bool saveNow) {
  // A file past the limit is not even listed for a new person.
  if (const QString refusal = FileSizeRefusal(fileName, kAttachmentFileLimitBytes); !refusal.isEmpty()) {
    MsgInfo(refusal);
    return;
  }
  if (!saveNow) {
    AddAttachToList(PendingAttachment(fileName));
    return;
  }
  DbConnection *connection = Connection();
  if (!connection) {
    // The register's session was lost (its server went away) or never
    // opened: the file is not stored, and the user hears of it.
    MsgBoxEx(FormatText(QStringLiteral("Bilagan %s sparades inte: programmet har ingen förbindelse med registret."),
                        {QFileInfo(fileName).fileName()}),
             QString(), MB_ICONERROR | MB_OK, 0);
    return;
  }
  AttachmentItem stored;
  if (StoreAttachmentFile(*connection, PersonId(), fileName, AttachmentStoring::Added, &stored))
    AddAttachToList(stored);
}

// With no connection this gives false and leaves refusal as it was, so an empty refusal does not
// mean that the file was stored.
bool AttachmentPage::SaveAttachment(const QString &fileName, qint64 personId, QString *refusal) {
  DbConnection *connection = Connection();
  return connection && StoreAttachmentFile(*connection, personId, fileName, AttachmentStoring::Quiet, nullptr, refusal);
}

// A given name is cut down to its file part, so a full path works too. The selected item's caption
// is passed on uncut, since it is already the name the rows are matched by.
void AttachmentPage::DeleteAttachment(const QString &fileName) {
  if (!fileName.isEmpty()) {
    DeleteByName(QFileInfo(fileName).fileName());
    return;
  }
  const QList<QTreeWidgetItem *> selected = SelectedItems();
  if (!selected.isEmpty()) DeleteByName(selected.first()->text(0));
}

// The register comes first: if there is no connection or the rows could not be deleted, the items
// stay and the list still agrees with what is stored. With no saved person there are no rows, and
// only the list changes.
void AttachmentPage::DeleteByName(const QString &name) {
  const qint64 person = PersonId();
  if (person >= 0) {
    DbConnection *connection = Connection();
    if (!connection || !DeleteAttachmentRows(*connection, person, name)) return;
  }
  RemoveAttachFromList(name);
}

// No connection or no person empties the list, while a failed read keeps the old content. The -1
// is replaced by the page's person, which may itself be negative, so the sign is tested after
// that.
void AttachmentPage::UpdateAttachments(qint64 personId) {
  if (personId == -1) personId = PersonId();
  DbConnection *connection = Connection();
  QList<AttachmentItem> rows;
  if (!connection || personId < 0) {
    ClearAttachments();
    return;
  }
  if (!ListAttachments(*connection, personId, rows)) return;  // the list stays as it was
  lvAttachment->setUpdatesEnabled(false);
  lvAttachment->clear();
  for (const AttachmentItem &row : rows) AddAttachToList(row);
  lvAttachment->setUpdatesEnabled(true);
  // AddAttachToList sets the icon for each row, but with no rows it is never called; this call
  // covers the empty result.
  SetPageIcon();
  lvAttachmentSelectItem();
}

void AttachmentPage::Fil1Click() {
  if (!Allowed()) return;
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Open;
  request.caption = QStringLiteral("Lägg till bilaga");
  request.filter = QStringLiteral("Alla filer (*)");
  const QStringList chosen = HookChooseFiles(request);
  if (chosen.isEmpty()) return;
  // Only the first chosen file is taken. Without a storeAtOnce callback the file is stored at
  // once.
  AddAttachment(chosen.first(), !options_.storeAtOnce || options_.storeAtOnce());
}

void AttachmentPage::btAttachSaveClick() {
  if (!Allowed()) return;
  QList<qint64> ids;
  // Pending items have no stored row to export and are skipped; if nothing else is selected, the
  // command ends silently.
  for (QTreeWidgetItem *item : SelectedItems())
    if (AttachmentItemId(item) >= 0) ids << AttachmentItemId(item);
  DbConnection *connection = Connection();
  if (ids.isEmpty() || !connection) return;
  ExportAttachments(*connection, ids);
}

void AttachmentPage::btAttachDeleteClick() {
  if (!Allowed()) return;
  const QList<QTreeWidgetItem *> selected = SelectedItems();
  if (selected.isEmpty()) return;
  if (selected.size() == 1) {
    if (MsgBoxEx(QStringLiteral("Är du säker på att du vill ta bort denna bilaga?"), QStringLiteral("Ta bort bilaga"),
                 MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
      return;
    DeleteAttachment();
  } else {
    if (MsgBoxEx(QStringLiteral("Är du säker på att du vill ta bort dessa bilagor?"),
                 QStringLiteral("Ta bort bilagor"), MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
      return;
    // Works by index and not from the selected list, because DeleteByName deletes every item with
    // the same caption and would leave pointers in that list dangling. With items 0 to 4 where 2,
    // 3 and 4 share a name, handling 4 leaves two items, so indexes 3 and 2 are skipped by the
    // check below.
    for (int i = lvAttachment->topLevelItemCount() - 1; i >= 0; --i) {
      if (i >= lvAttachment->topLevelItemCount()) continue;  // a name removed several items
      QTreeWidgetItem *item = lvAttachment->topLevelItem(i);
      if (item->isSelected()) DeleteByName(item->text(0));
    }
  }
  // The view may have moved the current item to a neighbour. Selecting it lets the user carry on
  // with the next command without clicking; on an emptied list there is no current item.
  if (SelectedItems().isEmpty() && lvAttachment->currentItem()) lvAttachment->currentItem()->setSelected(true);
}

void AttachmentPage::btAttachShowClick() {
  if (!Allowed()) return;
  const QList<QTreeWidgetItem *> selected = SelectedItems();
  if (selected.isEmpty()) return;
  // With several selected, the current item wins if it is among them, otherwise the topmost
  // selected one. The status line picks its item by the same rule.
  QTreeWidgetItem *item = lvAttachment->currentItem() && lvAttachment->currentItem()->isSelected()
                              ? lvAttachment->currentItem()
                              : selected.first();
  const qint64 id = AttachmentItemId(item);
  // A pending file is opened from its own path and needs no connection; a stored one is fetched by
  // id and does nothing without a connection.
  if (id < 0) {
    OpenAttachmentFile(AttachmentItemPath(item));
    return;
  }
  if (DbConnection *connection = Connection()) OpenStoredAttachment(*connection, id);
}

// The style is kept only in the button's "tag" property; before SetViewStyle has set it, this
// reads as 0, which is kAttachIcons.
int AttachmentPage::ViewStyle() const { return btAttachVisa->property("tag").toInt(); }

// Steps 0, 1, 2, 3 and then back to 0, as (3 + 1) % 4 is 0.
void AttachmentPage::btAttachVisaClick() { SetViewStyle((ViewStyle() + 1) % 4); }

// An unknown style is ignored and the current one stays. The details style just brings the tree
// forward; the other three reshape the one icon view, so each property that differs between them
// is set on every change.
void AttachmentPage::SetViewStyle(int style) {
  if (style < kAttachIcons || style > kAttachDetails) return;
  btAttachVisa->setProperty("tag", style);
  btAttachVisa->setProperty("imageIndex", 6 + style);
  btAttachVisa->setIcon(StyleIcon(style));
  if (style == kAttachDetails) {
    views_->setCurrentWidget(lvAttachment);
    return;
  }
  const bool large = style == kAttachIcons;
  lvAttachmentIcons->setViewMode(large ? QListView::IconMode : QListView::ListMode);
  lvAttachmentIcons->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
  // The list style fills a column downwards and wraps into the next one to the right; both icon
  // styles fill rows.
  lvAttachmentIcons->setFlow(style == kAttachList ? QListView::TopToBottom : QListView::LeftToRight);
  lvAttachmentIcons->setWrapping(true);
  // The empty size for the list style switches the fixed grid off, so items there take their own
  // size.
  lvAttachmentIcons->setGridSize(large ? QSize(90, 64) : style == kAttachSmallIcons ? QSize(140, 20) : QSize());
  lvAttachmentIcons->setMovement(QListView::Static);
  views_->setCurrentWidget(lvAttachmentIcons);
}

// Only the four visible columns sort; the hidden path column and anything out of range are turned
// away.
void AttachmentPage::lvAttachmentColumnClick(int column) {
  if (column < 0 || column > 3) return;
  SortListViewByColumn(column, lvAttachment, 0, column == 3);
}

// Runs on each selection change and is also called after removals and refills, so that buttons and
// status line match the list even if no selection signal came. Its text comes from the item's
// cells and needs no register access.
void AttachmentPage::lvAttachmentSelectItem() {
  const QList<QTreeWidgetItem *> selected = SelectedItems();
  const bool any = !selected.isEmpty();
  for (QAction *action : {btAttachSave, btAttachDelete, btAttachShow}) action->setEnabled(any);
  if (!options_.withExport) return;
  QString text;
  if (any) {
    QTreeWidgetItem *item = lvAttachment->currentItem() && lvAttachment->currentItem()->isSelected()
                                ? lvAttachment->currentItem()
                                : selected.first();
    text = FormatText(QStringLiteral("Ändrad: %s, Typ: %s, Storlek: %s"), {item->text(1), item->text(2), item->text(3)});
  }
  laAttachmentStat->setText(text);
  laAttachmentStat->setToolTip(text);
}
