/*
 * Shows the design objects among a widget's direct children as rows and passes row selection,
 * locking, reordering and deletion back to the designer through ObjectListSurface. PopObjectList
 * rebuilds the rows and the parallel objects_ list from the widget; each row stores its index
 * there, and ObjectOf turns that index back into a widget. Selection travels both ways: filling
 * reads it from the surface, and SyncSelectionFromList writes it back. JustExit mutes the list's
 * signal handlers while code, not the user, changes the rows. ShowObjectList fills the dialog
 * before it is shown.
 */
#include "designer/ui/object_list.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/two_of_five.h"

namespace {

// The icons, drawn here: a coloured tile with a letter per kind.
QIcon KindIcon(int index) {
  // An index outside the table gives an empty icon, so the row simply has no picture.
  struct Look {
    QColor colour;
    const char *letter;
  };
  static const Look looks[] = {
      {QColor(40, 90, 200), "T"},   {QColor(120, 120, 120), "?"}, {QColor(0, 0, 0), "|"},
      {QColor(200, 120, 0), "□"},   {QColor(0, 140, 60), "B"},    {QColor(150, 60, 160), "F"},
      {QColor(90, 90, 160), "K"},   {QColor(120, 120, 120), "?"}, {QColor(0, 120, 140), "D"},
      {QColor(60, 60, 60), "L"},    {QColor(150, 60, 100), "S"},  {QColor(100, 60, 160), "V"},
      {QColor(180, 40, 40), "R"}};
  if (index < 0 || index >= int(sizeof(looks) / sizeof(looks[0]))) return QIcon();
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setBrush(looks[index].colour);
  painter.setPen(looks[index].colour.darker());
  // The one-pixel outline adds to the given size, so 15 by 15 covers the full 16-pixel tile.
  painter.drawRect(0, 0, 15, 15);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(looks[index].letter));
  return QIcon(pixmap);
}

QIcon ShowAllIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  for (int i = 0; i < 3; ++i) painter.drawLine(2, 3 + i * 5, 13, 3 + i * 5);
  return QIcon(pixmap);
}

}  // namespace

// The class is tried first, then the "designKind" property. A control without that property gives
// 0, and so does null, so callers may pass the result of a failed cast.
int DesignObjectKind(const QWidget *control) {
  if (const auto *label = dynamic_cast<const TzrRotateLabel *>(control)) return label->Tag;
  if (const auto *image = dynamic_cast<const ImageControl *>(control)) return image->picture().Tag;
  // Only shapes tagged 106 or 121 count as design objects; a shape tagged 107, for example, gives
  // 0 and is left out of the list.
  if (const auto *shape = dynamic_cast<const TExShape *>(control))
    return shape->Tag == 106 || shape->Tag == 121 ? shape->Tag : 0;
  if (const auto *bar = dynamic_cast<const Tzr2of5 *>(control)) return bar->Tag;
  return control ? control->property("designKind").toInt() : 0;
}

// Gathers what the caption and the row's icon are derived from. For a null control only kind (0)
// and zoom are filled in. Fields that do not apply to a class, such as picture for a label, keep
// their defaults.
DesignObjectFacts DesignObjectFactsOf(const QWidget *control, double zoom) {
  DesignObjectFacts facts;
  facts.kind = DesignObjectKind(control);
  facts.zoom = zoom;
  if (!control) return facts;
  facts.fontName = control->font().family();
  facts.controlWidth = control->width();
  if (const auto *label = dynamic_cast<const TzrRotateLabel *>(control)) {
    facts.keyText = label->Hint;
    facts.caption = label->Caption();
    facts.fontHeight = label->FontHeight();
  } else if (const auto *image = dynamic_cast<const ImageControl *>(control)) {
    facts.keyText = image->picture().Hint;
    facts.picture = image->picture().size();
    facts.transparent = image->picture().Transparent;
  } else if (const auto *shape = dynamic_cast<const TExShape *>(control)) {
    facts.keyText = shape->Hint;
  } else if (const auto *bar = dynamic_cast<const Tzr2of5 *>(control)) {
    facts.keyText = bar->Hint;
  } else {
    facts.keyText = control->property("hint").toString();
    // Negative means a height in pixels here: a 12-pixel font gives -12.
    facts.fontHeight = -control->font().pixelSize();
  }
  return facts;
}

TdlgObjectList::TdlgObjectList(ObjectListSurface &surface, QWidget *parent) : QDialog(parent), surface_(surface) {
  setObjectName(QStringLiteral("dlgObjectList"));
  setWindowTitle(QStringLiteral("Objekt Lista"));
  // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent runs only
  // after the list and label below exist.
  resize(420, 360);

  auto *gbFilter = new QGroupBox(QStringLiteral("Filter"), this);
  gbFilter->setObjectName(QStringLiteral("gbFilter"));
  gbFilter->setGeometry(8, 4, 260, 52);
  cbToolFilter = new QComboBox(gbFilter);
  cbToolFilter->setObjectName(QStringLiteral("cbToolFilter"));
  cbToolFilter->setGeometry(8, 20, 244, 24);
  const QStringList captions = ObjectListFilterCaptions();
  // Read by caption index, so it must keep the order and at least the length of
  // ObjectListFilterCaptions. The -1 belongs to the first entry, which gets ShowAllIcon instead.
  static const int filterIcons[] = {-1, 0, 8, 2, 3, 4, 5, 9};
  for (int i = 0; i < captions.size(); ++i)
    cbToolFilter->addItem(i == 0 ? ShowAllIcon() : KindIcon(filterIcons[i]), captions.at(i));
  cbToolFilter->setMaxVisibleItems(captions.size());

  auto *gbOrder = new QGroupBox(QStringLiteral("Ordning"), this);
  gbOrder->setGeometry(276, 4, 136, 52);
  btUp = new QPushButton(QStringLiteral("Upp"), gbOrder);
  btUp->setObjectName(QStringLiteral("btUp"));
  btUp->setGeometry(8, 20, 56, 24);
  btUp->setEnabled(false);
  btDown = new QPushButton(QStringLiteral("Ner"), gbOrder);
  btDown->setObjectName(QStringLiteral("btDown"));
  btDown->setGeometry(70, 20, 56, 24);
  btDown->setEnabled(false);

  lvObjectList = new QTreeWidget(this);
  lvObjectList->setObjectName(QStringLiteral("lvObjectList"));
  lvObjectList->setColumnCount(1);
  lvObjectList->setHeaderLabels({QStringLiteral("Objekt")});
  lvObjectList->setRootIsDecorated(false);
  lvObjectList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvObjectList->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvObjectList->header()->setStretchLastSection(false);
  // The focused list receives the key presses, so the dialog has to watch them there; see
  // eventFilter.
  lvObjectList->installEventFilter(this);
  laInfo = new QLabel(QStringLiteral("Kryssa i checkboxen för att låsa objektet"), this);
  laInfo->setObjectName(QStringLiteral("laInfo"));

  connect(lvObjectList, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (JustExit) return;
    GuardUi([this] { SyncSelectionFromList(); });
  });
  // A ticked row is a disabled widget. The signal also comes when only the text changes, and then
  // the same state is just set again.
  connect(lvObjectList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
    if (JustExit) return;
    if (QWidget *object = ObjectOf(item)) object->setEnabled(item->checkState(0) != Qt::Checked);
  });
  connect(lvObjectList, &QTreeWidget::itemDoubleClicked, this, [this] {
    GuardUi([this] {
      surface_.ExtObjectValues();
      // The captions are built afresh from the widgets, since the call above may have changed what
      // they describe.
      for (QTreeWidgetItem *item : lvObjectList->selectedItems())
        if (QWidget *object = ObjectOf(item)) item->setText(0, CaptionOf(object));
    });
  });
  connect(btUp, &QPushButton::clicked, this, [this] { GuardUi([this] { btUpClick(); }); });
  connect(btDown, &QPushButton::clicked, this, [this] { GuardUi([this] { btDownClick(); }); });
  connect(cbToolFilter, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    if (JustExit || !objCom_) return;
    PopObjectList(objCom_);
  });
  JustExit = true;
  cbToolFilter->setCurrentIndex(0);
  JustExit = false;
  // From here on the handlers ignore the list. Showing the same dialog again would need
  // PopObjectList first, which clears the flag.
  connect(this, &QDialog::finished, this, [this] { JustExit = true; });
}

QString TdlgObjectList::CaptionOf(QWidget *object) const {
  return ObjectListCaption(DesignObjectFactsOf(object, surface_.Zoom()));
}

// Null for a null item, an index out of range or a destroyed widget, whose QPointer has cleared
// itself.
QWidget *TdlgObjectList::ObjectOf(const QTreeWidgetItem *item) const {
  if (!item) return nullptr;
  const int index = item->data(0, Qt::UserRole).toInt();
  return index >= 0 && index < objects_.size() ? objects_.at(index).data() : nullptr;
}

// Rebuilds everything, so earlier item pointers become invalid. Qt keeps child widgets in stacking
// order, rearmost first, and the rows follow it.
void TdlgObjectList::PopObjectList(QWidget *component) {
  // Without this, selecting the first row below would run SyncSelectionFromList, which deselects
  // on the surface every listed object whose row is not yet selected.
  JustExit = true;
  objCom_ = component;
  lvObjectList->setUpdatesEnabled(false);
  lvObjectList->clear();
  objects_.clear();
  const int filter = cbToolFilter->currentIndex();
  if (component) {
    for (QObject *child : component->children()) {
      auto *object = qobject_cast<QWidget *>(child);
      const int kind = DesignObjectKind(object);
      if (kind == 0) continue;
      if (filter > 0 && !ObjectListFilterAccepts(filter, kind)) continue;
      const DesignObjectFacts facts = DesignObjectFactsOf(object, surface_.Zoom());
      auto *item = new QTreeWidgetItem(lvObjectList);
      item->setText(0, ObjectListCaption(facts));
      item->setIcon(0, KindIcon(ObjectListIconIndex(kind, facts.keyText)));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, object->isEnabled() ? Qt::Unchecked : Qt::Checked);
      // The size before the append is the index the object is about to get; swapping these two
      // lines would point each row one too far.
      item->setData(0, Qt::UserRole, objects_.size());
      objects_.append(object);
      item->setSelected(surface_.IsSelectedOrHandle(object));
    }
  }
  FitColumn();
  lvObjectList->setUpdatesEnabled(true);
  const bool any = !lvObjectList->selectedItems().isEmpty();
  btUp->setEnabled(any);
  btDown->setEnabled(any);
  JustExit = false;
}

// An empty row selection leaves the surface's selection as it was. Objects hidden by the filter
// have no row, so they too keep their state.
void TdlgObjectList::SyncSelectionFromList() {
  const bool any = !lvObjectList->selectedItems().isEmpty();
  if (any) {
    for (int i = 0; i < lvObjectList->topLevelItemCount(); ++i) {
      QTreeWidgetItem *item = lvObjectList->topLevelItem(i);
      QWidget *object = ObjectOf(item);
      if (!object) continue;
      if (item->isSelected())
        surface_.SelectObject(object);
      else
        surface_.DeselectObject(object);
    }
    surface_.SetObjInfo();
  }
  btUp->setEnabled(any);
  btDown->setEnabled(any);
}

// Leaves 4 pixels free when all rows fit and 20 when they do not, making room for the scroll bar.
// With a 404-pixel list and 20 rows of 18 pixels in a 240-pixel viewport, 360 exceeds 240 and the
// column becomes 384. The first row's height stands for all.
void TdlgObjectList::FitColumn() {
  const int rows = lvObjectList->topLevelItemCount();
  const int rowHeight = rows > 0 ? lvObjectList->visualItemRect(lvObjectList->topLevelItem(0)).height() : 0;
  const bool fits = rowHeight == 0 || rows * rowHeight <= lvObjectList->viewport()->height();
  lvObjectList->setColumnWidth(0, qMax(0, lvObjectList->width() - (fits ? 4 : 20)));
}

// The row at the bottom of the viewport, or -1 when there is nothing to scroll. With 30 rows of 18
// pixels, a 240-pixel viewport and row 5 on top, 13 whole rows fit and the result is 5 + 13 - 1 =
// 17.
int TdlgObjectList::LastVisibleEntry() const {
  const int rows = lvObjectList->topLevelItemCount();
  if (rows == 0) return -1;
  QTreeWidgetItem *top = lvObjectList->itemAt(QPoint(1, 1));
  if (!top) return -1;
  const int rowHeight = lvObjectList->visualItemRect(top).height();
  if (rowHeight <= 0 || rows * rowHeight <= lvObjectList->viewport()->height()) return -1;
  const int visible = lvObjectList->viewport()->height() / rowHeight;
  return qMin(rows - 1, lvObjectList->indexOfTopLevelItem(top) + visible - 1);
}

void TdlgObjectList::ShowEntry(int index) {
  if (index < 0 || index >= lvObjectList->topLevelItemCount()) return;
  lvObjectList->scrollToItem(lvObjectList->topLevelItem(index), QAbstractItemView::PositionAtBottom);
}

void TdlgObjectList::MoveSelection(bool forward) {
  // Must be measured before the refill, which discards the rows and with them the scroll position.
  // ShowEntry then brings the same index back to the bottom and ignores -1.
  const int last = LastVisibleEntry();
  if (forward)
    surface_.BringSelectionForwardOneStep();
  else
    surface_.SendSelectionBackOneStep();
  PopObjectList(objCom_);
  ShowEntry(last);
}

// Rows run from back to front, so moving up the list means sending the object back.
void TdlgObjectList::btUpClick() { MoveSelection(false); }

void TdlgObjectList::btDownClick() { MoveSelection(true); }

bool TdlgObjectList::eventFilter(QObject *watched, QEvent *event) {
  if (watched == lvObjectList && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Delete) {
      GuardUi([this] {
        // These returns leave only the lambda; the key is consumed even if nothing is deleted.
        if (lvObjectList->selectedItems().isEmpty()) return;
        if (!surface_.DeleteObj()) return;
        JustExit = true;
        const QList<QTreeWidgetItem *> selected = lvObjectList->selectedItems();
        // Runs from the end because taking a row shifts those after it. The taken item belongs to
        // the caller, hence the delete. objects_ is not shortened, so the indexes stored in the
        // remaining rows stay right.
        for (int i = lvObjectList->topLevelItemCount() - 1; i >= 0; --i)
          if (selected.contains(lvObjectList->topLevelItem(i))) delete lvObjectList->takeTopLevelItem(i);
        JustExit = false;
      });
      return true;
    }
    // Handled here because Enter passed on to the dialog could click a default push button instead
    // of closing.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TdlgObjectList::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  // At the initial height of 360 the list spans 62 to 330 and the label starts at 334. The column
  // is fitted last, as it depends on the new list size.
  lvObjectList->setGeometry(8, 62, width() - 16, height() - 92);
  laInfo->setGeometry(8, height() - 26, width() - 16, 20);
  FitColumn();
}

// The dialog keeps a reference to the surface, which must outlive the call. The dialog itself is a
// local and is destroyed on return.
void ShowObjectList(ObjectListSurface &surface, QWidget *cardSurface) {
  TdlgObjectList dialog(surface);
  dialog.PopObjectList(cardSurface);
  HookModalDialog(&dialog);
}
