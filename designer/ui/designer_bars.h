// The designer window's tool bars, menus and commands: the widgets and
// actions the window builds (designer_composition.cpp) and places, which the
// tool-bar state view keeps in step with the document and the commands
// enable, check and trigger.
#pragma once

#include <QList>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolBar;
class QToolButton;
class QWidget;

struct DesignerBars {
  // The main tool bar.
  QToolBar *tbLayoutEdit = nullptr;
  QToolButton *btNew = nullptr;
  QToolButton *btOpen = nullptr;
  QToolButton *btSave = nullptr;
  QAction *ToolButton16 = nullptr;  // separator
  QToolButton *btLayoutProperties = nullptr;
  QToolButton *btMag = nullptr;
  QToolButton *btObjectList = nullptr;
  QToolButton *btUndo = nullptr;
  QToolButton *btRedo = nullptr;
  QToolButton *btZoom = nullptr;
  // The position panel: X, Y, width and height of the current object (tags
  // 1 to 4).
  QWidget *paPosSize = nullptr;
  QLabel *laPosX = nullptr;
  QLabel *laPosY = nullptr;
  QLabel *laPosW = nullptr;
  QLabel *laPosH = nullptr;
  QLineEdit *eLeft = nullptr;
  QLineEdit *eTop = nullptr;
  QLineEdit *eWidth = nullptr;
  QLineEdit *eHeight = nullptr;
  QToolButton *btAlign = nullptr;
  QToolButton *btRotLeft = nullptr;
  QToolButton *btRotRight = nullptr;
  QToolButton *btToBack = nullptr;   // tag 1
  QToolButton *btToFront = nullptr;  // tag 2
  QWidget *btNotPrint = nullptr;
  QCheckBox *ckNotPrint = nullptr;
  QToolButton *btOpacity = nullptr;
  QSpinBox *spOpacity = nullptr;
  QLabel *laOpacityLabel = nullptr;
  QLabel *laOpacity = nullptr;
  QLineEdit *eTrap = nullptr;  // holds the keyboard focus while the card is worked on
  // The menus of the tool bar's buttons: alignment (the items' tags are the
  // alignment codes, 1 "Gruppera", 0 "Ta bort gruppering") and zoom.
  QMenu *pmAlign = nullptr;
  QMenu *pmZoom = nullptr;
  QAction *N1001 = nullptr;
  QAction *N2001 = nullptr;
  QAction *N4001 = nullptr;
  QAction *miDesignAids = nullptr;  // "Visa hjälpmarkeringar": the surface's guides and marks
  // The object popup and its alignment submenu.
  QMenu *pmObject = nullptr;
  QMenu *pmObjectAlign = nullptr;
  // The background's popup: the export, enabled with a background picture
  // file, and the layout properties.
  QMenu *pmBg = nullptr;
  QAction *miExportBackground = nullptr;
  QAction *miBgLayoutProperties = nullptr;

  // The object tool bar.
  QToolBar *ToolBar2 = nullptr;
  QToolButton *ToolButton1 = nullptr;  // "Markera"
  QToolButton *tbFixedText = nullptr;
  QToolButton *tbRtf = nullptr;
  QToolButton *tbBarCodeM = nullptr;
  QToolButton *btShape = nullptr;
  QToolButton *tbFixedImage = nullptr;
  QToolButton *tbPhotoData = nullptr;
  QToolButton *toPhoto = nullptr;
  QToolButton *tbPhotoSignature = nullptr;
  QToolButton *toCard = nullptr;
  QToolButton *toListObject = nullptr;
  QToolButton *tbDataText = nullptr;
  QToolButton *tbCombo = nullptr;
  QToolButton *toDataField = nullptr;

  // The menu's commands, never shown in a menu: code triggers them.
  QAction *New1 = nullptr;
  QAction *Newmould1 = nullptr;
  QAction *NyLista1 = nullptr;
  QAction *Nyetikettlayout1 = nullptr;
  QAction *NyInterfacelayout2 = nullptr;
  QAction *NyInterfacelayout1 = nullptr;
  QAction *CardSize1 = nullptr;
  QAction *Save1 = nullptr;
  QAction *Copy1 = nullptr;
  QAction *Paste1 = nullptr;
  QAction *Delete1 = nullptr;
  QAction *Undo1 = nullptr;
  QAction *Redo1 = nullptr;
  QAction *Visalista1 = nullptr;

  // The tool buttons of ToolBar2, in their order.
  QList<QToolButton *> ObjectTools() const;
};

// The tool bar's action of one of its buttons (hides and shows it).
QAction *ToolAction(const QToolButton *button);
