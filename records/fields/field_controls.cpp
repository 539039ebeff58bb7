/*
 * Gives the edit boxes of a panel companion controls: pick lists, radio groups, check boxes and
 * small side panels, built from tab-separated property strings in the field definitions. The box
 * holds the field's value, the companion is a way to set it, and the two find each other through
 * dynamic properties. OpenFieldProperties chooses the panel and loads the definitions,
 * ApplyFieldProperties builds the companions, and SaveFieldProperties collects their lists and
 * removes them. SyncFieldCompanion carries a value from box to companion; ComboChange, ChoiceClick
 * and CompanionMouseDown carry it back.
 */
#include "records/fields/field_controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QValidator>

#include "common/ui/edit_text_dialog.h"
#include "common/messages/ui_hook.h"
#include "common/text/dates.h"
#include "common/text/tagged_records.h"
#include "common/text/hotkey_marks.h"
#include "common/ui/control_helpers.h"
#include "common/ui/get_date.h"
#include "records/fields/field_definitions.h"
#include "records/identity/date_edit.h"
#include "records/identity/personal_numbers.h"

namespace {

// The links between box and companion are plain pointers inside dynamic properties. Qt does not
// clear them when a control is deleted, so code that deletes a companion must also reset the box's
// link.
const char *const kCompanionOf = "fieldCompanion";  // on the box
const char *const kSetUp = "fieldSetUp";            // on the box
const char *const kBoxOf = "fieldBox";              // on a companion and a panel's image
const char *const kProperty = "fieldProperty";      // on a companion
const char *const kRule = "fieldRule";              // on a pick list

// Becomes null by itself when the panel is destroyed, which is why its users test it first.
QPointer<QWidget> g_panel;
// Set while code, not the user, changes a companion; ComboChange then returns at once, so the
// value is not written back into the box.
bool g_syncing = false;

// Null for a control without the link, which is how the rest of the code tells companions from
// other widgets.
QLineEdit *BoxOf(const QObject *control) {
  return qobject_cast<QLineEdit *>(control->property(kBoxOf).value<QObject *>());
}
QString PropertyOf(const QWidget *companion) { return companion->property(kProperty).toString(); }
QString Field(const QWidget *companion, int index) { return GetTabField(index, PropertyOf(companion)); }

// The label with the box's parent and the box's tag.
QLabel *FieldLabel(const QLineEdit *box) {
  const QVariant tag = box->property(kFieldTagProperty);
  for (QLabel *label : box->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
    if (label->property(kFieldTagProperty) == tag) return label;
  return nullptr;
}

void SetBoxReadOnly(QLineEdit *box, bool readOnly) {
  box->setReadOnly(readOnly);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, readOnly ? box->palette().color(QPalette::Button)
                                            : box->palette().color(QPalette::Window).lighter(200));
  // A default palette gives an editable box its inherited colours back, in place of the colour
  // worked out above.
  if (!readOnly) palette = QPalette();
  box->setPalette(palette);
  box->setProperty("buttonFace", readOnly);
}

// Turns what is typed or pasted into a box into upper or lower case.
class CaseValidator : public QValidator {
 public:
  CaseValidator(int format, QObject *parent) : QValidator(parent), format_(format) {}
  State validate(QString &input, int &) const override {
    // Changes the text in place and accepts it, so no input is refused; letters just change case.
    input = format_ == kFormatUpper ? input.toUpper() : input.toLower();
    return Acceptable;
  }

 private:
  int format_;
};

// The character case of a box: upper and lower while typing, anything else
// as typed.
void SetBoxCharCase(QLineEdit *box, int format) {
  // setValidator does not delete the previous validator. It is fetched first and deleted after the
  // box has let go of it.
  const QValidator *old = box->validator();
  box->setValidator(format == kFormatUpper || format == kFormatLower ? new CaseValidator(format, box)
                                                                       : nullptr);
  delete old;
  box->setProperty("charCase", format);
}

// The box text as the user would have typed it: the change handlers run.
void GiveBox(QLineEdit *box, const QString &text) { box->setText(text); }

// The pick list whose drop-down list view is widget; null for any other.
QComboBox *ComboOfListView(QWidget *widget) {
  // The list view sits inside the drop-down's own container, so the pick list is not its direct
  // parent. The nearest one upwards decides, and it must own exactly this view.
  for (QObject *parent = widget->parent(); parent; parent = parent->parent())
    if (auto *combo = qobject_cast<QComboBox *>(parent)) return combo->view() == widget ? combo : nullptr;
  return nullptr;
}

// One filter object serves the boxes and the companions. It looks at events and passes them on,
// apart from the Delete key in an open list, which it keeps.
class FieldEvents : public QObject {
 public:
  static FieldEvents *instance() {
    static FieldEvents *events = new FieldEvents;
    return events;
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget) return false;
    switch (event->type()) {
      case QEvent::FocusOut:
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)) FieldExit(widget);
        break;
      case QEvent::MouseButtonDblClick:
        if (auto *box = qobject_cast<QLineEdit *>(widget)) FieldDblClick(box);
        break;
      case QEvent::MouseButtonPress: {
        // A QLabel is a QFrame too, so a press on the image is looked up on the label, which has
        // no property string. The label ignores the press, Qt then offers it to the panel, and
        // there it counts.
        QWidget *panel = qobject_cast<QFrame *>(widget) ? widget : widget->parentWidget();
        if (panel && panel->property(kProperty).isValid() && !qobject_cast<QComboBox *>(panel))
          CompanionMouseDown(panel, static_cast<QMouseEvent *>(event)->button());
        break;
      }
      case QEvent::KeyPress: {
        // While the list is dropped down its view has the keys.
        auto *combo = qobject_cast<QComboBox *>(widget);
        if (!combo) combo = ComboOfListView(widget);
        if (combo && combo->view()->isVisible() &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
          // Delete removes the highlighted row from the list. SaveFieldProperties collects the
          // rows that remain, so the removal reaches the definitions as well.
          const int row = combo->view()->currentIndex().row();
          if (row >= 0) combo->removeItem(row);
          // Stops the key here, so that it does not also delete text.
          return true;
        }
        break;
      }
      default:
        break;
    }
    return false;
  }
};

// The value a radio button stands for; its caption shows it with any "&".
const char kChoiceValue[] = "choiceValue";
QString ChoiceValue(const QRadioButton *button) { return button->property(kChoiceValue).toString(); }

// One radio button per item, in rows of at most 16 columns.
void FillChoiceGroup(QGroupBox *group, const QStringList &items) {
  auto *grid = static_cast<QGridLayout *>(group->layout());
  // The old buttons go first, so the function can also refill an existing group, as
  // UpdateFieldCompanion does.
  qDeleteAll(group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly));
  const int columns = qMin(int(items.size()), 16);
  for (int i = 0; i < items.size(); ++i) {
    auto *button = new QRadioButton(EscapeHotkeyMarks(items.at(i)), group);
    // The caption is escaped for display, so the unescaped value is kept apart for comparing and
    // saving.
    button->setProperty(kChoiceValue, items.at(i));
    // With 20 items there are 16 columns, and item 17, counted from 0, lands in row 1, column 1.
    grid->addWidget(button, i / qMax(columns, 1), i % qMax(columns, 1));
    QObject::connect(button, &QRadioButton::clicked, group, [group] { ChoiceClick(group); });
  }
  group->setProperty("columns", columns);
}

// Makes the small panel at the right end inside the box, as a sibling and not a child. For a box
// at x 100, 200 wide and 24 high, the panel is 20 by 20 at x 278; a personal number's is 18 wide
// at x 280.
QFrame *MakePanel(QLineEdit *box, int type) {
  auto *panel = new QFrame(box->parentWidget());
  const int height = box->height() - 4;
  const int width = type == kFieldPersonalNumber ? height - 2 : height;
  panel->setGeometry(box->x() + box->width() - 2 - width, box->y() + 2, width, height);
  const bool raised = type == kFieldDate || type == kFieldRandom || type == kFieldNote;
  panel->setFrameShape(raised ? QFrame::Panel : QFrame::NoFrame);
  panel->setFrameShadow(QFrame::Raised);
  // A click on the panel must not take the focus from the box, as that would run FieldExit in the
  // middle of the action.
  panel->setFocusPolicy(Qt::NoFocus);
  QFont font = panel->font();
  if (type != kFieldNote) font.setBold(true);
  panel->setFont(font);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::WindowText, type == kFieldDate ? QColor(Qt::blue) : QColor(128, 128, 128));
  panel->setPalette(palette);
  panel->setAutoFillBackground(true);
  auto *image = new QLabel(panel);
  image->setObjectName(QStringLiteral("image"));
  // The image gets the link to the box but no property string, so CompanionEdit can resolve it
  // while the loops over companions pass it by.
  image->setProperty(kBoxOf, QVariant::fromValue<QObject *>(box));
  image->setAttribute(Qt::WA_TranslucentBackground);
  if (type == kFieldPersonalNumber)
    image->setGeometry(0, 0, width, height);
  else
    image->setGeometry(1, 1, width - 2, height - 2);
  image->installEventFilter(FieldEvents::instance());
  if (type == kFieldDefaultText) {
    image->setText(QStringLiteral("FT"));
    image->setAlignment(Qt::AlignCenter);
  }
  return panel;
}

}  // namespace

// Indexes 0 to 8 are the field type minus one; 9 and 10 are man and woman for the personal number.
QImage FieldTypeIcon(int index) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colours[] = {QColor(60, 90, 160), QColor(90, 90, 90),  QColor(30, 80, 200),
                            QColor(120, 70, 20), QColor(40, 120, 40), QColor(90, 90, 90),
                            QColor(150, 40, 150), QColor(20, 110, 20), QColor(170, 120, 0),
                            QColor(30, 90, 200), QColor(200, 40, 110)};
  // Must come before the colour table is read. Any other index gives a transparent image, so a
  // panel set to it shows no picture.
  if (index < 0 || index > 10) return image;
  painter.setPen(QPen(colours[index], 1.5));
  painter.setBrush(Qt::NoBrush);
  QFont font;
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  switch (index) {
    case 0:  // personal number: a card with a head
      painter.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
      painter.drawEllipse(QRectF(3.5, 5.5, 3, 3));
      painter.drawLine(QPointF(9, 6.5), QPointF(13, 6.5));
      painter.drawLine(QPointF(9, 9.5), QPointF(13, 9.5));
      break;
    case 2:  // date: a calendar leaf
      painter.drawRect(QRectF(2.5, 3.5, 11, 10));
      painter.fillRect(QRectF(2.5, 3.5, 11, 3), colours[index]);
      painter.drawText(QRectF(2, 6, 12, 8), Qt::AlignCenter, QStringLiteral("12"));
      break;
    case 3:  // counter
      painter.drawText(QRectF(0, 2, 16, 12), Qt::AlignCenter, QStringLiteral("123"));
      break;
    case 6:  // random number: a die
      painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
      painter.setBrush(colours[index]);
      for (const QPointF &dot : {QPointF(5, 5), QPointF(8, 8), QPointF(11, 11)}) painter.drawEllipse(dot, 1, 1);
      break;
    case 8:  // note: a page with lines
      painter.drawRect(QRectF(3.5, 1.5, 9, 13));
      for (int y = 5; y <= 11; y += 3) painter.drawLine(QPointF(5.5, y), QPointF(10.5, y));
      break;
    case 9:  // man
    case 10: {  // woman
      if (index == 9) {  // a circle with an arrow up and to the right
        painter.drawEllipse(QRectF(1.5, 6.5, 8, 8));
        painter.drawLine(QPointF(8.5, 7.5), QPointF(14, 2));
        painter.drawLine(QPointF(14, 2), QPointF(9.5, 2));
        painter.drawLine(QPointF(14, 2), QPointF(14, 6.5));
      } else {  // a circle with a cross below
        painter.drawEllipse(QRectF(4.5, 1.5, 7, 7));
        painter.drawLine(QPointF(8, 8.5), QPointF(8, 14.5));
        painter.drawLine(QPointF(5, 11.5), QPointF(11, 11.5));
      }
      break;
    }
    default:  // pick list, choice, default text, check box: their number
      painter.drawRect(QRectF(1.5, 1.5, 13, 13));
      painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString::number(index + 1));
      break;
  }
  return image;
}

void SetCompanionIcon(int icon, QWidget *panel) {
  if (!panel) return;
  // Only the panels from MakePanel have a child called "image"; for other companions the call does
  // nothing.
  if (auto *image = panel->findChild<QLabel *>(QStringLiteral("image"))) {
    image->setPixmap(QPixmap::fromImage(FieldTypeIcon(icon).scaled(image->size(), Qt::KeepAspectRatio,
                                                                    Qt::SmoothTransformation)));
    image->setAlignment(Qt::AlignCenter);
  }
}

QWidget *GetFieldCompanion(const QLineEdit *box) {
  return box ? qobject_cast<QWidget *>(box->property(kCompanionOf).value<QObject *>()) : nullptr;
}

// Accepts either half of a pair: a companion or a panel's image leads to its box, and a box that
// has been set up gives itself. Anything else gives null.
QLineEdit *CompanionEdit(QWidget *control) {
  if (!control) return nullptr;
  if (QLineEdit *box = BoxOf(control)) return box;
  auto *box = qobject_cast<QLineEdit *>(control);
  return box && box->property(kSetUp).isValid() ? box : nullptr;
}

int GetFieldType(const QWidget *control) {
  if (!control) return -1;
  // A companion carries the property string itself, while a box is answered through its companion.
  // Without either the type is -1, which the callers' comparisons treat as no special field.
  if (control->property(kProperty).isValid()) return GetFieldType(PropertyOf(control));
  if (const auto *box = qobject_cast<const QLineEdit *>(control))
    if (QWidget *companion = GetFieldCompanion(box)) return GetFieldType(PropertyOf(companion));
  return -1;
}

void ApplyFieldProperty(const QString &propertyString, QLineEdit *box) {
  QString property = propertyString;
  QString field0 = GetTabField(0, property);
  QString options;
  if (const int colon = field0.indexOf(QLatin1Char(':')); colon >= 0) {
    // Options follow a colon in the first field. Their ";" become tabs before GetTagValue looks
    // for "lab", which replaces the label's text when it is not empty.
    options = field0.mid(colon + 1).replace(QLatin1Char(';'), QLatin1Char('\t'));
    field0 = field0.left(colon);
  }
  const int type = GetFieldType(propertyString);
  auto *events = FieldEvents::instance();

  // Undoes an earlier setup before building a new one: focus, read-only state, event filter,
  // letter case and a label hidden by a check box. Without this the box would keep traits of its
  // former type.
  if (box->property(kSetUp).isValid()) {
    if (QWidget *old = GetFieldCompanion(box)) delete old;
    box->setFocusPolicy(Qt::StrongFocus);
    SetBoxReadOnly(box, false);
    box->removeEventFilter(events);
    SetBoxCharCase(box, LoadedFieldDefinitions().GetFieldFormat(GetFieldName(box), false));
    if (QLabel *label = FieldLabel(box)) label->show();
  }
  // Drops the link to the companion deleted above, so that a type without a companion does not
  // leave the box pointing at it.
  box->setProperty(kCompanionOf, QVariant());

  QWidget *companion = nullptr;
  QLabel *label = FieldLabel(box);
  const QString caption = GetTagValue(QStringLiteral("lab"), options);
  if (label && !caption.isEmpty()) label->setText(caption);

  switch (type) {
    case kFieldPersonalNumber:
    case kFieldDate:
    case kFieldCounter:
    case kFieldDefaultText:
    case kFieldRandom:
    case kFieldNote: {
      QFrame *panel = MakePanel(box, type);
      companion = panel;
      if (type != kFieldDefaultText) {
        panel->setProperty(kProperty, propertyString);
        SetCompanionIcon(type - 1, panel);
      }
      if (type == kFieldPersonalNumber || type == kFieldDate) box->installEventFilter(events);
      if (type == kFieldDate) {
        DateEditFilter::Attach(box);
        panel->setEnabled(box->isEnabled());
      }
      if (type == kFieldCounter || type == kFieldDefaultText || type == kFieldNote || type == kFieldDate)
        box->installEventFilter(events);
      // A counter can be typed into only when its field 4 is "1"; otherwise its value comes from
      // GetCounterValue.
      if (type == kFieldCounter)
        SetBoxReadOnly(box, GetTabField(4, propertyString) != QLatin1String("1"));
      // These boxes are filled through dialogs and defaults, not by typing.
      if (type == kFieldDefaultText || type == kFieldNote) SetBoxReadOnly(box, true);
      // Type 7 draws from the program's random generator, which the system
      // seeds once; it is never seeded again here.
      panel->installEventFilter(events);
      break;
    }
    case kFieldPickList: {
      auto *combo = new QComboBox(box->parentWidget());
      combo->setGeometry(box->geometry());
      // The rule decides how free the list is. "2" and "3" allow listed rows only, and "3" also
      // shows an alias in place of the value that is stored.
      const QString rule = GetTabField(2, propertyString);
      combo->setProperty(kRule, rule);
      combo->setEditable(rule != QLatin1String("2") && rule != QLatin1String("3"));
      QStringList items = rule == QLatin1String("3") ? AliasDisplayList(GetTabField(1, propertyString))
                                                      : SemicolonListToLines(GetTabField(1, propertyString));
      // Alias rows must keep their order, because ComboChange turns the row number into a value
      // with GetAliasValue. Sorting them would store the wrong value.
      if (rule != QLatin1String("3")) items.sort(Qt::CaseInsensitive);
      combo->addItems(items);
      combo->setMaxVisibleItems(16);
      if (combo->isEditable()) combo->setEditText(box->text());
      else combo->setCurrentIndex(-1);
      combo->setEnabled(!box->isReadOnly());
      companion = combo;
      combo->setProperty(kProperty, GetTabField(0, propertyString) + QLatin1Char('\t') +
                                        GetTabField(1, propertyString) + QLatin1Char('\t') + rule);
      // Connected after the rows and the text are in place, so filling the list does not write
      // into the box.
      QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] { ComboChange(combo); });
      if (combo->isEditable()) {
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo] { ComboChange(combo); });
        combo->lineEdit()->installEventFilter(events);
      }
      combo->installEventFilter(events);
      // An open list's view receives the keys, so the Delete handling needs the filter here too.
      combo->view()->installEventFilter(events);
      break;
    }
    case kFieldChoice: {
      auto *group = new QGroupBox(label ? EscapeHotkeyMarks(label->text()) : QString(), box->parentWidget());
      // Reaches 16 pixels above the box to cover its label: a box at y 40 and 24 high gives a
      // group at y 24 and 40 high.
      group->setGeometry(box->x(), box->y() - 16, box->width(), box->height() + 16);
      auto *grid = new QGridLayout(group);
      grid->setContentsMargins(4, 2, 4, 2);
      FillChoiceGroup(group, SemicolonListToLines(GetTabField(1, propertyString)));
      group->setEnabled(box->isEnabled());
      companion = group;
      break;
    }
    case kFieldCheckBox: {
      auto *check = new QCheckBox(label ? EscapeHotkeyMarks(label->text()) : QString(), box->parentWidget());
      check->setGeometry(box->x(), box->y() - 16, box->width(), box->height() + 16);
      // The third state shows a box text that is neither of the two values.
      check->setTristate(true);
      if (label) label->hide();
      check->setEnabled(box->isEnabled());
      companion = check;
      // clicked comes from the user and not from setCheckState, so SyncFieldCompanion can set the
      // state without the box being rewritten.
      QObject::connect(check, &QCheckBox::clicked, check, [check] { ChoiceClick(check); });
      break;
    }
    default:
      break;
  }
  // Set for types without a companion too, so that SaveFieldProperties reports the field and a
  // later call undoes this setup.
  box->setProperty(kSetUp, true);
  if (!companion) return;
  // A pick list has already stored its own shorter string of three fields, which must not be
  // overwritten.
  if (!companion->property(kProperty).isValid()) companion->setProperty(kProperty, propertyString);
  companion->setProperty(kBoxOf, QVariant::fromValue<QObject *>(box));
  companion->setObjectName(box->objectName() + QStringLiteral("Companion"));
  box->setProperty(kCompanionOf, QVariant::fromValue<QObject *>(companion));
  // A radio group or check box covers the label and the box in the
  // parent's colour.
  if (type == kFieldChoice || type == kFieldCheckBox) companion->setAutoFillBackground(true);
  // These companions stand in for the box, so they take its place in the tab order and the box no
  // longer accepts focus.
  if (type == kFieldPickList || type == kFieldChoice || type == kFieldCheckBox) {
    companion->setContextMenuPolicy(box->contextMenuPolicy());
    QWidget::setTabOrder(box, companion);
    companion->setFocusPolicy(Qt::StrongFocus);
    box->setFocusPolicy(Qt::NoFocus);
  }
  companion->show();
  companion->raise();
  if (type == kFieldCheckBox) SyncFieldCompanion(companion);
}

void OpenFieldProperties(const QString &path, QWidget *panel) {
  // Saving must come first, while the panel and the loaded definitions still belong together.
  SaveFieldProperties();
  g_panel = panel;
  LoadedFieldDefinitions().Open(path);
}

void ApplyFieldProperties() {
  if (!g_panel || !LoadedFieldDefinitions().IsLoaded()) return;
  // findChildren returns a finished list, so companions added to the same panel during the loop do
  // not disturb it.
  for (QLineEdit *box : g_panel->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly)) {
    // Asks whether the box would show once the window does, so this also works before the window
    // is open; hidden boxes get no companion.
    if (!box->isVisibleTo(g_panel->window()) || box->property(kBoxOf).isValid()) continue;
    QString property;
    if (LoadedFieldDefinitions().FindPropertyString(GetFieldName(box), property))
      ApplyFieldProperty(property, box);
  }
}

// Ends the life of the companions: it collects their state, saves it and deletes them. Boxes keep
// their text, and a new ApplyFieldProperties is needed before companions exist again.
bool SaveFieldProperties() {
  if (!LoadedFieldDefinitions().IsLoaded()) return false;
  FieldPanelState state;
  // Deletion waits until the loop is over, since deleting a child would change the list being
  // walked.
  QList<QWidget *> companions;
  if (g_panel) {
    for (QObject *child : g_panel->children()) {
      auto *widget = qobject_cast<QWidget *>(child);
      if (!widget) continue;
      if (auto *box = qobject_cast<QLineEdit *>(widget); box && box->property(kSetUp).isValid())
        state.setUpFields.append(GetFieldName(box));
      QLineEdit *box = BoxOf(widget);
      if (!box || !widget->property(kProperty).isValid()) continue;
      FieldCompanion companion;
      companion.fieldName = GetFieldName(box);
      companion.propertyString = PropertyOf(widget);
      if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        companion.kind = FieldCompanionKind::PickList;
        // Takes the rows as they are now, with values added by FieldExit and without rows removed
        // by Delete.
        for (int i = 0; i < combo->count(); ++i) companion.items.append(combo->itemText(i));
      } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        companion.kind = FieldCompanionKind::RadioGroup;
        for (QRadioButton *button : group->findChildren<QRadioButton *>()) companion.items.append(ChoiceValue(button));
      } else if (qobject_cast<QCheckBox *>(widget)) {
        companion.kind = FieldCompanionKind::CheckBox;
      }
      state.companions.append(companion);
      companions.append(widget);
    }
  }
  const bool saved = LoadedFieldDefinitions().Save(state);
  for (int i = companions.size() - 1; i >= 0; --i) {
    // The box's link is cleared before its companion is deleted, so it does not point at a dead
    // control.
    if (QLineEdit *box = BoxOf(companions.at(i))) box->setProperty(kCompanionOf, QVariant());
    delete companions.at(i);
  }
  Q_UNUSED(saved);
  return true;
}

// Shows the box's text in its companion. Date, counter, random, note and default text panels
// display no value, so nothing changes for them.
void SyncFieldCompanion(QWidget *companion) {
  QLineEdit *box = BoxOf(companion);
  if (!box) return;
  const QString text = box->text();
  const int type = GetFieldType(companion);
  // The former value is put back at the end, so a call made while the flag is already set does not
  // clear it early.
  const bool old = g_syncing;
  g_syncing = true;
  if (type == kFieldPersonalNumber) {
    SetCompanionIcon(Field(companion, 3) == QLatin1String("FIN") ? FinnishCodeGender(text)
                                                                 : SwedishNumberGender(text),
                     companion);
  } else if (auto *group = qobject_cast<QGroupBox *>(companion)) {
    const auto buttons = group->findChildren<QRadioButton *>();
    // Qt does not let the checked button of an exclusive group be unchecked. Exclusiveness is
    // lifted first, so that a text matching no button leaves them all unchecked.
    for (QRadioButton *b : buttons) b->setAutoExclusive(false), b->setChecked(false);
    for (QRadioButton *b : buttons)
      if (ChoiceValue(b).compare(text, Qt::CaseInsensitive) == 0) {
        b->setChecked(true);
        break;
      }
    for (QRadioButton *b : buttons) b->setAutoExclusive(true);
  } else if (auto *check = qobject_cast<QCheckBox *>(companion)) {
    // With "Ja;Nej" the text "nej" unchecks the box and "kanske" gives the third state. With the
    // single value "X" an empty text matches the missing second value and unchecks it.
    const QStringList values = Field(companion, 1).split(QLatin1Char(';'));
    if (text.compare(values.value(0), Qt::CaseInsensitive) == 0) check->setCheckState(Qt::Checked);
    else if (text.compare(values.value(1), Qt::CaseInsensitive) == 0) check->setCheckState(Qt::Unchecked);
    else check->setCheckState(Qt::PartiallyChecked);
  } else if (auto *combo = qobject_cast<QComboBox *>(companion)) {
    // An editable list shows any text, in the list or not; with rule "3" the alias belonging to
    // the stored value is looked up instead.
    if (combo->isEditable()) combo->setEditText(text);
    else if (Field(companion, 2) == QLatin1String("3"))
      SelectComboItem(combo, AliasOfValue(text, Field(companion, 1)), -1);
    else
      SelectComboItem(combo, text, -1);
  }
  g_syncing = old;
}

QString GetCompanionProperty(const QWidget *companion) {
  return companion && BoxOf(companion) ? PropertyOf(companion) : QString();
}

// Gives a companion new items and rules without rebuilding it. The box's text is then shown again,
// so the field's value survives the change.
void UpdateFieldCompanion(QWidget *companion, const QString &propertyString, const QStringList &items) {
  if (!companion) return;
  if (auto *combo = qobject_cast<QComboBox *>(companion)) {
    const QString rule = GetTabField(2, propertyString);
    // Clearing and refilling moves the current row, which would otherwise run ComboChange and
    // overwrite the box.
    const QSignalBlocker quiet(combo);
    const QString text = combo->currentText();
    combo->setProperty(kRule, rule);
    combo->setProperty(kProperty, GetTabField(0, propertyString) + QLatin1Char('\t') +
                                      GetTabField(1, propertyString) + QLatin1Char('\t') + rule);
    combo->clear();
    combo->addItems(items);
    const bool editable = rule != QLatin1String("2") && rule != QLatin1String("3");
    if (combo->isEditable() != editable) {
      combo->setEditable(editable);
      // Making a list editable creates a new edit line, so the connection and the filter from
      // ApplyFieldProperty must be made again.
      if (editable) {
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo] { ComboChange(combo); });
        combo->lineEdit()->installEventFilter(FieldEvents::instance());
      }
    }
    if (editable) combo->setEditText(text);
    SyncFieldCompanion(combo);
    return;
  }
  companion->setProperty(kProperty, propertyString);
  if (auto *group = qobject_cast<QGroupBox *>(companion)) {
    FillChoiceGroup(group, items);
    SyncFieldCompanion(group);
  }
}

void SyncFieldCompanions() {
  if (!g_panel) return;
  for (QWidget *child : g_panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (BoxOf(child) && child->property(kProperty).isValid()) SyncFieldCompanion(child);
}

// Fills the boxes with the defaults from their property strings. Types without a branch below,
// such as pick lists and notes, keep their text.
void SetDefaultFieldValues() {
  if (!g_panel) return;
  for (QWidget *companion : g_panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    QLineEdit *box = BoxOf(companion);
    if (!box || !companion->property(kProperty).isValid()) continue;
    const QString property = PropertyOf(companion);
    const int type = GetFieldType(property);
    if (auto *group = qobject_cast<QGroupBox *>(companion)) {
      bool ok = false;
      // The default is a row number from 0, so "1" checks the second button. An empty, non-numeric
      // or too large number checks none, and ChoiceClick then empties the box.
      const int index = Field(companion, 2).toInt(&ok);
      const auto buttons = group->findChildren<QRadioButton *>();
      for (QRadioButton *b : buttons) b->setAutoExclusive(false), b->setChecked(false);
      if (ok && index >= 0 && index < buttons.size()) buttons.at(index)->setChecked(true);
      for (QRadioButton *b : buttons) b->setAutoExclusive(true);
      ChoiceClick(group);
    } else if (auto *check = qobject_cast<QCheckBox *>(companion)) {
      const QString state = Field(companion, 2);
      check->setCheckState(state == QLatin1String("1")   ? Qt::Checked
                           : state == QLatin1String("0") ? Qt::Unchecked
                                                         : Qt::PartiallyChecked);
      // For the third state ChoiceClick writes nothing, so the box keeps its text.
      ChoiceClick(check);
    } else if (type == kFieldCounter) {
      // A counter that may be typed keeps its text here; an automatic one gets its counter value.
      const bool manual = Field(companion, 4) == QLatin1String("1");
      SetBoxReadOnly(box, !manual);
      if (!manual) GiveBox(box, GetCounterValue(property));
    } else if (type == kFieldDefaultText) {
      const QString text = GetCounterValue(property);
      if (!text.isEmpty()) GiveBox(box, text);
    } else if (type == kFieldDate) {
      const QString date = DefaultDateValue(property);
      if (!date.isEmpty()) GiveBox(box, date);
    }
  }
}

// Runs when a field loses the focus. Boxes are validated by type, and pick lists have their text
// matched against the rows.
void FieldExit(QWidget *control) {
  // A pick list's own edit line also ends up here. It has no companion, so its type is -1 and it
  // leaves without effect; the pick list itself is handled further down.
  if (auto *box = qobject_cast<QLineEdit *>(control); box && !BoxOf(box)) {
    const int type = GetFieldType(box);
    if (type == kFieldPersonalNumber) {
      int icon = kGenderIconNone;
      // Not null here, because the type was read from this companion.
      QWidget *panel = GetFieldCompanion(box);
      ValidatePersonalNumber(box, PropertyOf(panel), &icon);
      SetCompanionIcon(icon, panel);
    } else if (type == kFieldDate) {
      ValidateDateEdit(box);
    }
    return;
  }
  auto *combo = qobject_cast<QComboBox *>(control);
  if (!combo) combo = qobject_cast<QComboBox *>(control ? control->parentWidget() : nullptr);
  if (!combo) return;
  QLineEdit *box = BoxOf(combo);
  const QString rule = combo->property(kRule).toString();
  const QString text = combo->currentText();
  if (!box || rule == QLatin1String("2") || rule == QLatin1String("3") || text.isEmpty()) return;
  // MatchFixedString ignores case, so "stockholm" finds "Stockholm", and both list and box then
  // take the row's spelling.
  const int found = combo->findText(text, Qt::MatchFixedString);
  if (found >= 0) {
    combo->setEditText(combo->itemText(found));
    box->setText(combo->itemText(found));
    return;
  }
  // A value holding the list's or the file's separators would split or break
  // the definition line when written back: the box keeps it, the list not.
  static const QString separators = QStringLiteral(";\t\r\n");
  for (const QChar c : text)
    if (separators.contains(c)) return;
  // With an empty rule or "0" the list learns the new value, which SaveFieldProperties later
  // collects. Under other rules, such as "1", the box keeps the text and the list stays as it was.
  if (rule.isEmpty() || rule == QLatin1String("0")) combo->addItem(text);
}

// Carries a choice or typed text into the box and completes typed text from the rows. With rule
// "3" the box gets the value behind the alias, or an empty text when no row is chosen.
void ComboChange(QWidget *widget) {
  auto *combo = qobject_cast<QComboBox *>(widget);
  if (!combo || g_syncing) return;
  QLineEdit *box = BoxOf(combo);
  if (!box) return;
  const QString rule = combo->property(kRule).toString();
  if (rule == QLatin1String("3")) {
    const int index = combo->currentIndex();
    box->setText(index >= 0 ? GetAliasValue(index, Field(combo, 1)) : QString());
    return;
  }
  const QString text = combo->currentText();
  box->setText(text);
  if (rule == QLatin1String("2") || text.isEmpty() || !combo->isEditable()) return;
  QLineEdit *edit = combo->lineEdit();
  const int p = edit->cursorPosition();
  if (p <= 0) return;
  // What stands before the cursor counts as typed. For "sto" and the row "Stockholm" the text
  // becomes "stockholm" with the last six letters selected, so the next key replaces them. The
  // typed letters keep their case until FieldExit takes the row's spelling.
  const QString typed = text.left(p);
  for (int i = 0; i < combo->count(); ++i) {
    const QString item = combo->itemText(i);
    if (item.left(p).compare(typed, Qt::CaseInsensitive) != 0) continue;
    const QString completed = typed + item.mid(p, 255);
    // The completion is written by code, so the flag keeps it from starting another round.
    g_syncing = true;
    edit->setText(completed);
    edit->setSelection(p, completed.size() - p);
    g_syncing = false;
    box->setText(completed);
    return;
  }
}

// Serves user clicks and SetDefaultFieldValues alike. A group with no button checked empties the
// box, while a check box in its third state leaves it unchanged.
void ChoiceClick(QWidget *companion) {
  QLineEdit *box = BoxOf(companion);
  if (!box) return;
  if (auto *group = qobject_cast<QGroupBox *>(companion)) {
    QString text;
    for (QRadioButton *b : group->findChildren<QRadioButton *>())
      if (b->isChecked()) text = ChoiceValue(b);
    box->setText(text);
  } else if (auto *check = qobject_cast<QCheckBox *>(companion)) {
    const QStringList values = Field(companion, 1).split(QLatin1Char(';'));
    if (check->checkState() == Qt::Checked) box->setText(values.value(0));
    else if (check->checkState() == Qt::Unchecked) box->setText(values.value(1));
  }
}

void CompanionMouseDown(QWidget *panel, Qt::MouseButton button) {
  QLineEdit *box = BoxOf(panel);
  // The filter also sees presses on a disabled panel, so the state is tested here. A date panel is
  // disabled when its box was disabled at setup.
  if (!box || !panel->isEnabled()) return;
  switch (GetFieldType(panel)) {
    case kFieldDate: {
      if (button != Qt::LeftButton) return;
      const int answer = AskDateTime(box->text());
      // An answer of 0 leaves the box alone, 1 stores the date without a time, and any other
      // stores date and time.
      if (answer == 0) return;
      box->setText(answer == 1 ? DateToIsoStr(SelectedDate()) : DateTimeToIsoShortTime(SelectedDateTime()));
      // With the focus in the box, leaving it later runs FieldExit and its date check on the
      // chosen value.
      box->setFocus();
      break;
    }
    case kFieldRandom:
      // Field 1 gives the number of digits; each press replaces the former number.
      box->setText(RandomDigits(Field(panel, 1).toInt()));
      box->setFocus();
      break;
    case kFieldNote: {
      const QString text = EditTextDialog(box->text(), QStringLiteral("Ändra anteckning"));
      if (text != box->text()) box->setText(text);
      box->setFocus();
      break;
    }
    default:
      break;
  }
}

// A double click fetches the field's default again, over whatever the box holds. Boxes without a
// companion are left alone.
void FieldDblClick(QLineEdit *box) {
  QWidget *companion = GetFieldCompanion(box);
  if (!companion) return;
  const QString property = PropertyOf(companion);
  switch (GetFieldType(property)) {
    case kFieldCounter:
      box->setText(GetCounterValue(property));
      break;
    case kFieldDefaultText: {
      // The stored text is offered for editing first and reaches the box only if the dialog is
      // accepted.
      QString text = GetCounterValue(property);
      if (InputQuery(QStringLiteral("Förvald text"), QStringLiteral("Speciell text"), text)) box->setText(text);
      break;
    }
    case kFieldDate:
      // Unlike SetDefaultFieldValues, this also writes an empty default, which clears the box.
      box->setText(DefaultDateValue(property));
      break;
    case kFieldNote:
      CompanionMouseDown(companion, Qt::LeftButton);
      break;
    default:
      break;
  }
}

// Asks for one line of text, starting from value with all of it selected. The caller's value is
// changed only on OK; on Cancel the function returns false and leaves it as it was.
bool InputQuery(const QString &caption, const QString &prompt, QString &value) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("InputQuery"));
  dialog.setWindowTitle(caption);
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(prompt, &dialog));
  auto *edit = new QLineEdit(value, &dialog);
  edit->setObjectName(QStringLiteral("edit"));
  edit->selectAll();
  layout->addWidget(edit);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  value = edit->text();
  return true;
}
