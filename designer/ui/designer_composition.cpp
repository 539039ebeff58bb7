// The designer window's widgets: its tool bars, menus and command objects,
// the layout page and the foot, and the routing of every command to what
// carries it out.
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "common/messages/ui_guard.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "designer/ui/card_input.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_commands.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/field_menu.h"
#include "designer/ui/layout_commands.h"
#include "designer/ui/property_panel.h"
#include "designer/ui/ruler_view.h"
#include "designer/ui/tool_bar_state.h"
#include "layout_engine/view/transparent_rich_edit.h"

namespace {

// Builds a button whose text doubles as its hint. A tool bar shows and hides an embedded widget
// through the action that addWidget returns, not through the widget's own show and hide, so that
// action is kept in the "toolAction" property. The buttons appear in the order of these calls.
QToolButton *AddButton(QToolBar *bar, const char *name, const QString &text) {
  auto *button = new QToolButton(bar);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  button->setToolTip(text);
  button->setProperty("toolAction", QVariant::fromValue<QObject *>(bar->addWidget(button)));
  return button;
}

QLabel *AddLabel(QWidget *parent, QLayout *layout, const char *name, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  layout->addWidget(label);
  return label;
}

// The tag property tells the four boxes apart, so one handler can serve them all. The width is
// fixed in pixels, which keeps the bar from changing size with the value shown.
QLineEdit *AddPositionEdit(QWidget *parent, QLayout *layout, const char *name, int tag) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setProperty("tag", tag);
  edit->setFixedWidth(52);
  layout->addWidget(edit);
  return edit;
}

QAction *AddCommand(QObject *owner, const char *name, const QString &text) {
  auto *action = new QAction(text, owner);
  action->setObjectName(QLatin1String(name));
  return action;
}

// The tag goes into the action's data and the handlers read it back with data().toInt(). Its
// meaning depends on the menu: a zoom percentage, an alignment code, an angle of rotation or a
// stacking code.
QAction *AddMenuItem(QMenu *menu, const char *name, const QString &text, int tag) {
  QAction *action = menu->addAction(text);
  action->setObjectName(QLatin1String(name));
  action->setData(tag);
  return action;
}

// The commands of the bar that its width hides, as menu items: a tool
// button is clicked (its own menu becomes a submenu), a check box toggled,
// and a number box offers five steps of its range under its label's text.
void FillOverflowMenu(QMenu *menu, QToolBar *bar) {
  // The menu is filled anew at each opening, so it reflects the width of the bar and the state of
  // the buttons at that moment.
  menu->clear();
  for (QAction *action : bar->actions()) {
    QWidget *widget = bar->widgetForAction(action);
    // An invisible action means a command switched off on purpose, such as btMag, and it must not
    // reappear here. A visible widget still has its place on the bar. What remains are the
    // commands that only lack room; a separator among them matches none of the cases below and
    // adds nothing.
    if (!action->isVisible() || widget == nullptr || widget->isVisible()) continue;
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
      // Only a button that does nothing but open its menu, like btZoom, becomes a submenu. btAlign
      // has a menu too, but its popup mode is MenuButtonPopup, so it falls through to the plain
      // item below, which clicks it and repeats the current alignment.
      if (button->menu() != nullptr && button->popupMode() == QToolButton::InstantPopup) {
        QMenu *sub = menu->addMenu(button->text());
        sub->setEnabled(button->isEnabled());
        // These are the button's own actions, not copies: check marks and handlers are shared, and
        // since the button's menu owns them, clearing this menu doesn't delete them.
        for (QAction *item : button->menu()->actions()) sub->addAction(item);
        continue;
      }
      QAction *item = menu->addAction(button->text());
      item->setEnabled(button->isEnabled());
      item->setCheckable(button->isCheckable());
      item->setChecked(button->isChecked());
      // click() sends pressed, released and clicked, so it also reaches the stacking buttons,
      // whose handler listens to pressed. With the button as context the connection ends when the
      // button is destroyed.
      QObject::connect(item, &QAction::triggered, button, [button] { button->click(); });
      continue;
    }
    // Looks inside the widget only, so a check box must sit in a container on the bar, as
    // ckNotPrint does in btNotPrint; one added to the bar directly would be missed.
    for (QCheckBox *box : widget->findChildren<QCheckBox *>()) {
      // isHidden asks whether the box itself is hidden. isVisible would be no use here, as it is
      // false for everything inside a container that has no room on the bar.
      if (box->isHidden()) continue;
      QAction *item = menu->addAction(box->text());
      item->setEnabled(box->isEnabled());
      item->setCheckable(true);
      item->setChecked(box->isChecked());
      // click() and not setChecked(), because the not-print handler is connected to clicked, which
      // setChecked() doesn't send.
      QObject::connect(item, &QAction::triggered, box, [box] { box->click(); });
    }
    for (QSpinBox *number : widget->findChildren<QSpinBox *>()) {
      if (number->isHidden()) continue;
      QString caption;
      // Takes the first label in the container, so the caption has to be created before any label
      // that shows a value. "Opacitet:" becomes "Opacitet" once the colon is removed.
      if (auto *label = widget->findChild<QLabel *>()) caption = label->text();
      caption.remove(QLatin1Char(':'));
      QMenu *sub = menu->addMenu(caption.trimmed());
      sub->setEnabled(number->isEnabled());
      const int span = number->maximum() - number->minimum();
      // Runs from the top of the range down. For 0 to 100 the span is 100 and the values are 100,
      // 75, 50, 25 and 0; the multiplication comes before the integer division so that a span not
      // divisible by four loses as little as possible.
      for (int step = 4; step >= 0; --step) {
        const int value = number->minimum() + span * step / 4;
        // A number box without a suffix is taken to hold a percentage; otherwise its own suffix
        // follows the number.
        QAction *item = sub->addAction(number->suffix().isEmpty() ? QStringLiteral("%1 %").arg(value)
                                                                  : QString::number(value) + number->suffix());
        item->setCheckable(true);
        // Only an exact match is checked: with the box at 60 none of the five steps is marked.
        item->setChecked(number->value() == value);
        QObject::connect(item, &QAction::triggered, number, [number, value] { number->setValue(value); });
      }
    }
  }
}

// A ">>" button over the bar's own extension button, which the bar's
// layout shows where the commands run out of room but keeps disabled outside
// a main window: it follows that button's place and visibility.
class OverflowButton : public QToolButton {
 public:
  // The bar needs its object name before this runs, since the button's name is derived from it.
  // Both buttons are children of the bar. The last call takes over the present place and
  // visibility; later changes arrive through the event filter.
  OverflowButton(QToolButton *extension, QToolBar *bar) : QToolButton(bar), extension_(extension) {
    setObjectName(bar->objectName() + QStringLiteral("Overflow"));
    setText(QStringLiteral(">>"));
    setToolTip(QStringLiteral("Fler kommandon"));
    setAutoRaise(true);
    extension->installEventFilter(this);
    Follow();
  }

 protected:
  // Only watches: returning false lets the extension button handle its events as usual. Follow
  // changes this button alone, so it can't set off another round of these events.
  bool eventFilter(QObject *, QEvent *event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize: Follow(); break;
      default: break;
    }
    return false;
  }

 private:
  void Follow() {
    // Geometry is relative to the parent. It can be copied as it is because both buttons have the
    // bar as parent.
    setGeometry(extension_->geometry());
    // isHidden and not isVisible, so that the answer is right even while the bar itself isn't on
    // screen.
    setVisible(!extension_->isHidden());
    // Keeps this button on top; otherwise the disabled one beneath could cover it and take the
    // clicks.
    raise();
  }
  // Not owned; the bar owns it, as it does this button.
  QToolButton *extension_;
};

}  // namespace

// The bar's own extension button ">>" only widens a bar docked in a main
// window; in the designer a button over it opens the hidden commands as a
// menu.
void TMain::ConnectOverflowMenu(QToolBar *bar) {
  // This is the object name Qt gives the button inside its tool bar. If no child has it, the bar
  // simply goes without an overflow menu.
  auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
  if (extension == nullptr) return;
  auto *button = new OverflowButton(extension, bar);
  // A window of its own, not a child of the bar among the bar's commands;
  // it goes with the bar.
  auto *menu = new QMenu;
  menu->setObjectName(bar->objectName() + QStringLiteral("OverflowMenu"));
  // Having no parent, the menu would outlive the bar without this connection.
  connect(bar, &QObject::destroyed, menu, &QObject::deleteLater);
  connect(button, &QToolButton::clicked, this, [menu, bar, button] {
    FillOverflowMenu(menu, bar);
    if (menu->isEmpty()) return;
    // Opens beside the button on a vertical bar such as ToolBar2 and below it on a horizontal one,
    // so the menu doesn't cover the bar's commands.
    const bool vertical = bar->orientation() == Qt::Vertical;
    menu->popup(button->mapToGlobal(vertical ? QPoint(button->width(), 0) : QPoint(0, button->height())));
  });
}

// Creates the main bar together with the zoom and align menus. It must run before
// BuildObjectPopup, which copies the entries of pmAlign, and before ConnectCommands, which
// connects the widgets made here. Only the zoom items and the design aids get their handlers in
// this method.
void TMain::BuildMainToolBar() {
  tbLayoutEdit = new QToolBar(this);
  tbLayoutEdit->setObjectName(QStringLiteral("tbLayoutEdit"));
  QToolBar *bar = tbLayoutEdit;
  btNew = AddButton(bar, "btNew", QStringLiteral("Ny"));
  btOpen = AddButton(bar, "btOpen", QStringLiteral("Öppna"));
  btSave = AddButton(bar, "btSave", QStringLiteral("Spara"));
  ToolButton16 = bar->addSeparator();
  ToolButton16->setObjectName(QStringLiteral("ToolButton16"));
  btLayoutProperties = AddButton(bar, "btLayoutProperties", QStringLiteral("Layoutegenskaper"));
  btMag = AddButton(bar, "btMag", QStringLiteral("Kodning"));
  // Hidden through its action, which also keeps it out of the overflow menu.
  ToolAction(btMag)->setVisible(false);
  btObjectList = AddButton(bar, "btObjectList", QStringLiteral("Objektlista"));
  btUndo = AddButton(bar, "btUndo", QStringLiteral("Ångra"));
  btRedo = AddButton(bar, "btRedo", QStringLiteral("Gör om"));
  btZoom = AddButton(bar, "btZoom", QStringLiteral("Zoom"));

  // The zoom menu of the zoom button.
  pmZoom = new QMenu(this);
  pmZoom->setObjectName(QStringLiteral("pmZoom"));
  // An action group is exclusive by default, so checking one zoom level clears the other two.
  auto *zoomGroup = new QActionGroup(pmZoom);
  N1001 = AddMenuItem(pmZoom, "N1001", QStringLiteral("100 %"), 100);
  N2001 = AddMenuItem(pmZoom, "N2001", QStringLiteral("200 %"), 200);
  N4001 = AddMenuItem(pmZoom, "N4001", QStringLiteral("400 %"), 400);
  for (QAction *item : {N1001, N2001, N4001}) {
    item->setCheckable(true);
    zoomGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] {
      document_.SetDesignerZoom(item->data().toInt());
      // setChecked doesn't send triggered, so this can't start the handler again; the same holds
      // for the first check mark set below the loop.
      item->setChecked(true);
    });
  }
  N1001->setChecked(true);
  // The designer's own marks and guides beside the objects; without them the
  // card shows exactly what prints.
  pmZoom->addSeparator();
  miDesignAids = pmZoom->addAction(QStringLiteral("Visa hjälpmarkeringar"));
  miDesignAids->setObjectName(QStringLiteral("miDesignAids"));
  miDesignAids->setCheckable(true);
  // Checked before toggled is connected, so building the bar doesn't call pCard.
  miDesignAids->setChecked(true);
  // One switch drives both options. The opposite direction, from the surface to this check mark,
  // is set up in ConnectCommands.
  connect(miDesignAids, &QAction::toggled, this, [this](bool on) { pCard->SetSurfaceOptions(SurfaceOptions{on, on}); });
  btZoom->setMenu(pmZoom);
  // The whole button opens the menu and has no click of its own, which is also what makes
  // FillOverflowMenu offer it as a submenu.
  btZoom->setPopupMode(QToolButton::InstantPopup);

  // The position panel: X, Y, width and height of the current object.
  paPosSize = new QWidget(bar);
  // Labels and boxes share one widget, so the bar treats them as a unit: they run out of room
  // together. The overflow menu offers nothing for them, as it looks for check boxes and number
  // boxes only.
  paPosSize->setObjectName(QStringLiteral("paPosSize"));
  auto *position = new QHBoxLayout(paPosSize);
  position->setContentsMargins(4, 0, 4, 0);
  position->setSpacing(2);
  laPosX = AddLabel(paPosSize, position, "laPosX", QStringLiteral("X:"));
  eLeft = AddPositionEdit(paPosSize, position, "eLeft", 1);
  laPosY = AddLabel(paPosSize, position, "laPosY", QStringLiteral("Y:"));
  eTop = AddPositionEdit(paPosSize, position, "eTop", 2);
  laPosW = AddLabel(paPosSize, position, "laPosW", QStringLiteral("B:"));
  eWidth = AddPositionEdit(paPosSize, position, "eWidth", 3);
  laPosH = AddLabel(paPosSize, position, "laPosH", QStringLiteral("H:"));
  eHeight = AddPositionEdit(paPosSize, position, "eHeight", 4);
  bar->addWidget(paPosSize);
  // Each box is named by its label.
  laPosX->setBuddy(eLeft);
  laPosY->setBuddy(eTop);
  laPosW->setBuddy(eWidth);
  laPosH->setBuddy(eHeight);

  // The align button repeats the alignment last chosen from its menu.
  btAlign = AddButton(bar, "btAlign", QStringLiteral("Justera"));
  // Until something is chosen from the menu, a click on the button aligns left, the code of
  // miAlignLeft.
  btAlign->setProperty("tag", 4001);
  pmAlign = new QMenu(this);
  pmAlign->setObjectName(QStringLiteral("pmAlign"));
  // The order is that of the menu, not of the codes. A row added here shows up in the object popup
  // as well and is connected like the rest, because BuildObjectPopup and ConnectCommands walk the
  // menu's actions.
  const struct {
    const char *name;
    int code;
    const char *caption;
  } alignments[] = {{"miAlignLeft", 4001, "Justera vänster"},
                    {"miAlignRight", 4003, "Justera höger"},
                    {"miAlignTop", 4002, "Justera överkant"},
                    {"miAlignBottom", 4004, "Justera underkant"},
                    {"miAlignCenterHorz", 4010, "Centrera horisontellt"},
                    {"miAlignCenterVert", 4011, "Centera vertikalt"},
                    {"miSameWidth", 4005, "Samma bredd"},
                    {"miSameHeight", 4006, "Samma höjd"},
                    {"miSameSize", 4007, "Samma storlek"},
                    {"miSpaceTop", 4008, "Jämnt avstånd överkant"},
                    {"miSpaceLeft", 4009, "Jämnt avstånd vänsterkant"},
                    {"miEdgeTop", 4013, "Kant i kant överkant"},
                    {"miEdgeLeft", 4014, "Kant i kant vänsterkant"},
                    {"miAlignBaseline", 4012, "Justera textobjekt i underkant"}};
  for (const auto &alignment : alignments)
    AddMenuItem(pmAlign, alignment.name, QString::fromUtf8(alignment.caption), alignment.code);
  pmAlign->addSeparator();
  // Grouping shares the handler of the alignments; its codes 1 and 0 lie clear of the 4001 to 4014
  // range used above.
  AddMenuItem(pmAlign, "miAlignGroup", QStringLiteral("Gruppera"), 1);
  AddMenuItem(pmAlign, "miAlignUnGroup", QStringLiteral("Ta bort gruppering"), 0);
  btAlign->setMenu(pmAlign);
  // The face of the button sends clicked and only the arrow opens the menu, unlike btZoom.
  btAlign->setPopupMode(QToolButton::MenuButtonPopup);

  btRotLeft = AddButton(bar, "btRotLeft", QStringLiteral("Rotera vänster"));
  btRotLeft->setProperty("tag", 90);
  btRotRight = AddButton(bar, "btRotRight", QStringLiteral("Rotera höger"));
  btRotRight->setProperty("tag", -90);
  btToBack = AddButton(bar, "btToBack", QStringLiteral("Längst bak"));
  btToBack->setProperty("tag", 1);
  btToFront = AddButton(bar, "btToFront", QStringLiteral("Längst fram"));
  btToFront->setProperty("tag", 2);

  btNotPrint = new QWidget(bar);
  btNotPrint->setObjectName(QStringLiteral("btNotPrint"));
  auto *notPrint = new QHBoxLayout(btNotPrint);
  notPrint->setContentsMargins(4, 0, 4, 0);
  ckNotPrint = new QCheckBox(QStringLiteral("Skriv inte ut"), btNotPrint);
  ckNotPrint->setObjectName(QStringLiteral("ckNotPrint"));
  notPrint->addWidget(ckNotPrint);
  bar->addWidget(btNotPrint);

  btOpacity = AddButton(bar, "btOpacity", LangText(QStringLiteral("Opacity"), QStringLiteral("Opacitet")));
  auto *opacity = new QWidget(bar);
  opacity->setObjectName(QStringLiteral("paOpacity"));
  auto *opacityRow = new QHBoxLayout(opacity);
  opacityRow->setContentsMargins(2, 0, 2, 0);
  // Must stay the first label in this widget: the overflow menu uses the first one it finds as its
  // caption, and laOpacity would give "100 %" instead.
  laOpacityLabel = AddLabel(opacity, opacityRow, "laOpacityLabel",
                            LangText(QStringLiteral("Opacity"), QStringLiteral("Opacitet")) + u':');
  spOpacity = new QSpinBox(opacity);
  spOpacity->setObjectName(QStringLiteral("spOpacity"));
  // No suffix is set, so the overflow menu writes these steps with a percent sign. The label after
  // the box starts at the same value as the box.
  spOpacity->setRange(0, 100);
  spOpacity->setValue(100);
  opacityRow->addWidget(spOpacity);
  laOpacity = AddLabel(opacity, opacityRow, "laOpacity", QStringLiteral("100 %"));
  bar->addWidget(opacity);
}

// Builds the vertical bar of tools, of which exactly one is chosen at a time. The tag holds the
// kind of object but doesn't identify the button: tbPhotoData, toPhoto and tbPhotoSignature share
// 105, and tbFixedText and tbCombo share 107. Code that must tell these apart needs the button
// itself.
void TMain::BuildObjectToolBar() {
  ToolBar2 = new QToolBar(this);
  ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
  ToolBar2->setOrientation(Qt::Vertical);
  ToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto *group = new QButtonGroup(this);
  group->setExclusive(true);
  const auto tool = [this, group](const char *name, int kind, const QString &hint) {
    QToolButton *button = AddButton(ToolBar2, name, hint);
    button->setCheckable(true);
    button->setProperty("tag", kind);
    group->addButton(button);
    return button;
  };
  ToolButton1 = tool("ToolButton1", 100, QStringLiteral("Markera"));
  // An exclusive group doesn't check a button by itself; this gives it a choice from the start,
  // and from then on a click can only move the choice, not clear it.
  ToolButton1->setChecked(true);
  tbFixedText = tool("tbFixedText", 107, QStringLiteral("Fast text"));
  tbRtf = tool("tbRtf", 117, QStringLiteral("Rtf-text"));
  tbBarCodeM = tool("tbBarCodeM", 113, QStringLiteral("Streckkod"));
  btShape = tool("btShape", 106, QStringLiteral("Figur"));
  tbFixedImage = tool("tbFixedImage", 104, QStringLiteral("Fast bild"));
  tbPhotoData = tool("tbPhotoData", 105, QStringLiteral("Variabel bild"));
  toPhoto = tool("toPhoto", 105, QStringLiteral("Foto"));
  tbPhotoSignature = tool("tbPhotoSignature", 105, QStringLiteral("Signatur"));
  toCard = tool("toCard", 121, QStringLiteral("Kortobjekt"));
  toListObject = tool("toListObject", 141, QStringLiteral("Listobjekt"));
  tbDataText = tool("tbDataText", 102, QStringLiteral("Data text"));
  tbCombo = tool("tbCombo", 107, QStringLiteral("Kombinerad text"));
  toDataField = tool("toDataField", 131, QStringLiteral("Data fält"));
  // The last five show only for their kinds of layout.
  for (QToolButton *button : {toCard, toListObject, tbDataText, tbCombo, toDataField})
    ToolAction(button)->setVisible(false);
}

// Creates the commands as actions that belong to the window and to no menu here, so that a menu, a
// tool button or a key can trigger the same one. What they do is connected later in
// ConnectCommands; here the tool buttons are only tied to them.
void TMain::BuildCommandObjects() {
  New1 = AddCommand(this, "New1", QStringLiteral("Nytt kort"));
  Newmould1 = AddCommand(this, "Newmould1", QStringLiteral("Ny blankettmall"));
  NyLista1 = AddCommand(this, "NyLista1", QStringLiteral("Ny lista"));
  Nyetikettlayout1 = AddCommand(this, "Nyetikettlayout1", QStringLiteral("Ny etikettlayout"));
  NyInterfacelayout2 = AddCommand(this, "NyInterfacelayout2", QStringLiteral("Ny interfacelayout"));
  NyInterfacelayout1 = AddCommand(this, "NyInterfacelayout1", QStringLiteral("Ny interfacelayout"));
  CardSize1 = AddCommand(this, "CardSize1", QStringLiteral("Layoutegenskaper..."));
  Save1 = AddCommand(this, "Save1", QStringLiteral("Spara"));
  Copy1 = AddCommand(this, "Copy1", QStringLiteral("Kopiera"));
  Paste1 = AddCommand(this, "Paste1", QStringLiteral("Klistra in"));
  Delete1 = AddCommand(this, "Delete1", QStringLiteral("Ta bort"));
  Undo1 = AddCommand(this, "Undo1", QStringLiteral("Ångra"));
  Redo1 = AddCommand(this, "Redo1", QStringLiteral("Gör om"));
  Visalista1 = AddCommand(this, "Visalista1", QStringLiteral("Objektlista"));

  // The tool bar's buttons run the menu's commands.
  connect(Save1, &QAction::changed, this, [this] { btSave->setEnabled(Save1->isEnabled()); });
  connect(btSave, &QToolButton::clicked, Save1, &QAction::trigger);
  connect(btLayoutProperties, &QToolButton::clicked, CardSize1, &QAction::trigger);
  connect(btObjectList, &QToolButton::clicked, Visalista1, &QAction::trigger);
  connect(btUndo, &QToolButton::clicked, Undo1, &QAction::trigger);
  connect(btRedo, &QToolButton::clicked, Redo1, &QAction::trigger);
}

// Needs pmAlign from BuildMainToolBar. The object names matter: ConnectCommands looks most of
// these items up by name, so a renamed item must be renamed there too, or the lookup gives null
// and the command stays unconnected.
void TMain::BuildObjectPopup() {
  pmObject = new QMenu(this);
  pmObject->setObjectName(QStringLiteral("pmObject"));
  AddMenuItem(pmObject, "miMove", QStringLiteral("Flytta..."), 0);
  pmObject->addSeparator();
  pmObjectAlign = pmObject->addMenu(QStringLiteral("Justera"));
  pmObjectAlign->setObjectName(QStringLiteral("miObjectAlign"));
  // The submenu takes the captions and codes of the align button's menu.
  for (QAction *item : pmAlign->actions()) {
    if (item->isSeparator()) {
      pmObjectAlign->addSeparator();
      continue;
    }
    // The item is named after its original with a 2 added, so miAlignLeft gives miAlignLeft2 with
    // the same code 4001. The names stay distinct while both items lead to the same handler.
    AddMenuItem(pmObjectAlign, "", item->text(), item->data().toInt())->setObjectName(item->objectName() + u'2');
  }
  pmObject->addSeparator();
  AddMenuItem(pmObject, "miRotLeft", QStringLiteral("Rotera vänster"), 90);
  AddMenuItem(pmObject, "miRotRight", QStringLiteral("Rotera höger"), -90);
  pmObject->addSeparator();
  AddMenuItem(pmObject, "miToFront", QStringLiteral("Längst fram"), 31);
  AddMenuItem(pmObject, "miToBack", QStringLiteral("Längst bak"), 32);
  AddMenuItem(pmObject, "miFrontStep", QStringLiteral("Fram ett steg"), 29);
  AddMenuItem(pmObject, "miBackStep", QStringLiteral("Bak ett steg"), 30);
  pmObject->addSeparator()->setObjectName(QStringLiteral("miExportSeparator"));
  AddMenuItem(pmObject, "miExportImage", QStringLiteral("E&xportera fast bild..."), 0);
  pmObject->addSeparator()->setObjectName(QStringLiteral("miLabelSeparator"));
  AddMenuItem(pmObject, "miLabelText", QStringLiteral("Ange som ledtext..."), 0);

  // The background's popup.
  pmBg = new QMenu(this);
  pmBg->setObjectName(QStringLiteral("pmBg"));
  miExportBackground = pmBg->addAction(QStringLiteral("Exportera bakgrundsbild..."));
  miExportBackground->setObjectName(QStringLiteral("miExportBackground"));
  miBgLayoutProperties = pmBg->addAction(QStringLiteral("Layoutegenskaper..."));
  miBgLayoutProperties->setObjectName(QStringLiteral("miBgLayoutProperties"));
  pmBg->setDefaultAction(miBgLayoutProperties);
}

// The order counts: TRulers takes the scroll area and Panel1, so both exist first, and the grid
// can be filled only once the rulers have their panels. Panel2 spans the top row, Panel3 stands at
// the left of the second row and the scroll area fills the rest, without gaps between them.
void TMain::BuildLayoutPage() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto *grid = new QGridLayout(Panel1);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  ScrollBox1 = new QScrollArea;
  rulers = std::make_unique<TRulers>(document_, *this, ScrollBox1, Panel1);
  ScrollBox1->setParent(Panel1);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setBackgroundRole(QPalette::Dark);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  grid->addWidget(rulers->Panel2, 0, 0, 1, 2);
  grid->addWidget(rulers->Panel3, 1, 0);
  grid->addWidget(ScrollBox1, 1, 1);
}

// The row reads Panel18, stretch, OK, Cancel: the stretch pushes the buttons to the right, and
// Panel18 is inserted at index 0 although it is created last. The foot starts hidden. Panel18 gets
// an empty layout without margins, and the status bar belongs to the window at first.
void TMain::BuildFoot() {
  paDialog = new QWidget(this);
  paDialog->setObjectName(QStringLiteral("paDialog"));
  auto *foot = new QHBoxLayout(paDialog);
  foot->addStretch(1);
  btOK = new QPushButton(QStringLiteral("OK"), paDialog);
  btOK->setObjectName(QStringLiteral("btOK"));
  btCancel = new QPushButton(QStringLiteral("Avbryt"), paDialog);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  foot->addWidget(btOK);
  foot->addWidget(btCancel);
  paDialog->hide();
  // The status bar: the entry function moves it into Panel18 and hides it.
  Panel18 = new QWidget(paDialog);
  Panel18->setObjectName(QStringLiteral("Panel18"));
  (new QHBoxLayout(Panel18))->setContentsMargins(0, 0, 0, 0);
  foot->insertWidget(0, Panel18);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  // Enter belongs to the box or the card that has the focus (a position box
  // applies its value): neither button is the default one.
  for (QPushButton *button : {btOK, btCancel}) {
    // Clearing the default flag alone isn't enough: push buttons in a dialog are auto-default, and
    // Enter would still press one of them.
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(btOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Runs after all the Build methods and once the command objects, the tool bar state, the card, the
// property panel and the start timer exist, as it uses them at once. It must run only once, since
// a second call would connect each command twice and a click would then act twice.
void TMain::ConnectCommands() {
  // Every command runs guarded: an error is shown once and the window goes on.
  const auto guarded = [](auto body) { return [body] { GuardUi(body); }; };
  // Captured as a plain pointer by the handlers below, so the object in commands must not be
  // replaced afterwards. layoutCommands, by contrast, is looked up again at each trigger.
  TDesignerCommands *run = commands.get();
  // The new-layout commands of each kind and the layout properties.
  const auto command = [this](QAction *action, void (TLayoutCommands::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { GuardUi([this, handler] { (layoutCommands.get()->*handler)(); }); });
  };
  command(New1, &TLayoutCommands::New1Click);
  command(Newmould1, &TLayoutCommands::Newmould1Click);
  command(NyInterfacelayout2, &TLayoutCommands::NyInterfacelayout2Click);
  // Both interface layout actions run the same handler.
  command(NyInterfacelayout1, &TLayoutCommands::NyInterfacelayout2Click);
  command(NyLista1, &TLayoutCommands::NyLista1Click);
  command(Nyetikettlayout1, &TLayoutCommands::Nyetikettlayout1Click);
  command(CardSize1, &TLayoutCommands::CardSize1Click);

  // Connects both align menus. Each handler gets its own item, from which the code can be read;
  // the group and ungroup items are included and only separators are skipped.
  for (QMenu *menu : {pmAlign, pmObjectAlign})
    for (QAction *item : menu->actions())
      if (!item->isSeparator())
        connect(item, &QAction::triggered, this, guarded([run, item] { run->miAlignClick(item); }));
  connect(btAlign, &QToolButton::clicked, this, guarded([run] { run->ToolButton8Click(); }));
  for (QToolButton *button : {btRotLeft, btRotRight})
    connect(button, &QToolButton::clicked, this,
            guarded([run, button] { run->spRot90LeftClick(button->property("tag").toInt()); }));
  // Connected to pressed, so Shift is read at the moment the button goes down and releasing the
  // key before the mouse button makes no difference.
  for (QToolButton *button : {btToBack, btToFront})
    connect(button, &QToolButton::pressed, this, guarded([run, button] {
              run->shToBackMouseDown(button->property("tag").toInt(),
                                     QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
            }));
  connect(ckNotPrint, &QCheckBox::clicked, this, guarded([run] { run->ckNotPrintClick(); }));
  connect(Delete1, &QAction::triggered, this, guarded([run] { run->Delete1Click(); }));
  connect(Copy1, &QAction::triggered, this, guarded([run] { run->Copy1Click(); }));
  connect(Paste1, &QAction::triggered, this, guarded([run] { run->Paste1Click(); }));
  const auto item = [this](const char *name) { return pmObject->findChild<QAction *>(QLatin1String(name)); };
  connect(item("miMove"), &QAction::triggered, this, guarded([run] { run->miMoveClick(); }));
  connect(item("miExportImage"), &QAction::triggered, this, guarded([run] { run->miExportImageClick(); }));
  connect(item("miLabelText"), &QAction::triggered, this, guarded([run] { run->miLabelTextClick(); }));
  for (const char *name : {"miRotLeft", "miRotRight"}) {
    QAction *rotation = item(name);
    connect(rotation, &QAction::triggered, this,
            guarded([run, rotation] { run->spRot90LeftClick(rotation->data().toInt()); }));
  }
  for (const char *name : {"miToFront", "miToBack", "miFrontStep", "miBackStep"}) {
    QAction *stacking = item(name);
    connect(stacking, &QAction::triggered, this,
            guarded([run, stacking] { run->StackSelection(stacking->data().toInt()); }));
  }
  // aboutToShow comes before the menu is drawn, so the items are already right for the selection
  // when it appears.
  connect(pmObject, &QMenu::aboutToShow, this, [run] { run->pmObjectPopup(); });
  // Undo, copy and object list
  connect(Undo1, &QAction::triggered, this, guarded([run] { run->Undo1Click(); }));
  connect(Redo1, &QAction::triggered, this, guarded([run] { run->Redo1Click(); }));
  connect(Visalista1, &QAction::triggered, this, guarded([run] { run->spObjectListClick(); }));
  toolBarState->UpdateUndoMenus();
  // The position boxes and the background's popup.
  for (QLineEdit *box : {eLeft, eTop, eWidth, eHeight})
    connect(box, &QLineEdit::returnPressed, this, [run] { run->eLeftKeyDown(Qt::Key_Return); });
  connect(miExportBackground, &QAction::triggered, this, guarded([run] { run->miExportBackgroundClick(); }));
  connect(miBgLayoutProperties, &QAction::triggered, this, guarded([run] { run->miBgLayoutPropertiesClick(); }));

  // The views told of what the others show: the view menu's check follows
  // the surface's options, the rich-text tool bar an editor's caret, the
  // not-print box the panel's page.
  pCard->surfaceOptionsChanged = [this](const SurfaceOptions &options) {
    // Without the blocker a changed check mark would send toggled, whose handler sets both options
    // alike. With guides on and marks off the box becomes checked, and the handler would then turn
    // the marks on as well.
    const QSignalBlocker blocker(miDesignAids);
    miDesignAids->setChecked(options.guides || options.marks);
  };
  pCard->richTextCaretMoved = [this](TTransparentRichEdit *editor) { nbObjVal->ShowRichTextFormat(editor); };
  pCard->SetFieldMenu(nbObjVal->pmInsertField);
  nbObjVal->fillingPage = [this] { toolBarState->ShowNotPrintState(); };
  nbObjVal->HideSliderOnPress(tbLayoutEdit);
  // Shown, the window draws its pictures again and fills the rich texts'
  // data-field submenu.
  connect(startTimer, &QTimer::timeout, this, [this] { pCard->RefreshAllImages(); });
  connect(startTimer, &QTimer::timeout, this, [this] {
    // The fields are fetched when the timer fires and not while connecting, so the menu gets the
    // fields the document has by then.
    nbObjVal->pmInsertField->SetFieldList(document_.GetDataFields());
    nbObjVal->pmInsertField->FillDataFieldMenu(document_.GetDataFields());
  });
  // The clipboard belongs to the application and outlives the window. With the window as context
  // the connection ends when the window is destroyed.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { toolBarState->UpdatePasteEnabled(); });
}

