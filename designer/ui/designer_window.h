// The designer window: a layout open for editing, its design objects shown
// as the card view's controls on the card panel pCard, over the background
// picture imBG, with a selection handle over every selected object. The
// layout itself, its objects and the selection live in plain records
// (designer_core); the window builds a control for each object and keeps
// the controls in step with the records.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <functional>

#include "designer/core/card_surface.h"
#include "designer/core/design_objects.h"
#include "designer/core/design_pictures.h"
#include "designer/core/layout_document.h"
#include "designer/core/selection_registry.h"
#include "designer/core/copy_paste.h"
#include "designer/core/undo_history.h"
#include "designer/ui/object_list.h"

class ImageControl;
class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TExShape;
class TLinjalx;
class TTransparentRichEdit;

// A selection handle: the dotted frame with its sizing squares and the
// object's number, over a selected object.
class TMain;

class TExShapeAtt : public QWidget {
 public:
  TExShapeAtt(TMain &window, QWidget *card);
  bool FirstOne() const { return firstOne_; }
  void setFirstOne(bool on);
  void setOrdinal(int ordinal);
  int objectId = 0;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  TMain &window_;
  bool firstOne_ = false;
  int ordinal_ = 0;
};

// The fixed first entries of the template and back-side lists:
// "[Ingen]" and "[Plastkort fram och baksida]" (through the text layer).
QString NoneEntryText();
QString CardFrontBackEntryText();

// What the card surface shows besides what prints: guides (the background
// picture, the drawn sheet of a label or list layout) and marks (objects the
// print leaves out, hatched and dimmed; the frames of rich texts and
// pictures; the edit boxes of an interface form's data fields). With both
// off the surface is exactly what prints.
struct SurfaceOptions {
  bool guides = true;
  bool marks = true;
};

class TMain : public QDialog, public UndoTarget, public ObjectListSurface {
 public:
  explicit TMain(QWidget *parent = nullptr);
  ~TMain() override;

  // The card surface (designer_surface.cpp): the objects drawn by the print
  // engine's painters at the zoom, with the field values given (samples for
  // the fields without one) and the window's photo and signature (ImP34,
  // ImP41); the design objects' controls lie over it unpainted, as the
  // targets of the mouse, with the selection handles above them.
  void SetSurfaceOptions(const SurfaceOptions &options);
  const SurfaceOptions &surfaceOptions() const { return surfaceOptions_; }
  // The field values the objects print (lines of name, TAB, value).
  void SetFieldValues(const QStringList &values);
  // The values the surface is drawn with: the given ones and the samples.
  FieldValues SurfaceValues() const;
  // The surface as it is shown now, without the selection.
  QImage CardSurfaceImage() const;
  // Paints the card panel: the surface, drawn again when what it shows changed.
  void PaintCardPanel(class QPainter &painter, const QRect &rect);
  // The font a text object prints in, at the zoom's resolution, and what is
  // measured with it: the width of the text it prints, the height of one
  // line and the ascent.
  QFont PrintFontOf(const DesignObject &object) const;
  int PrintTextWidth(const DesignObject &object) const;
  int PrintLineHeight(const DesignObject &object) const;
  int PrintFontAscent(const DesignObject &object) const;

  DesignLayout &designLayout() { return layout_; }
  ObjectRegistry &registry() { return registry_; }

  // Opens the file and shows its objects; the messages of the read are
  // shown. False when the file was missing or could not be read (a damaged
  // file leaves an empty card).
  bool OpenLayout(const QString &fileName);
  // Saves the layout; a failure is shown and changes nothing.
  bool saveToFile(const QString &fileName);

  // Builds the controls of every object again, in stacking order.
  void ShowDesignObjects();
  // The control of an object, the object of a control (nullptr when it is
  // none: the background, handles, helpers).
  QWidget *ControlOf(int objectId) const;
  DesignObject *ObjectOfControl(const QWidget *control);

  // The selection, shown by handles.
  void InitObjectRegistry();
  void ClearObjectRegistry();
  void SelectObject(int objectId);
  void DeselectObject(int objectId);
  bool IsSelectedOrHandle(const QWidget *control) const;
  // Destroys the selected objects (a rich-text object's editor first), their
  // controls and handles; the selection is empty afterwards, no notice.
  void DeleteSelectedObjects();
  // Selects the other members of the object's group.
  void SelectGroupOf(int objectId);
  // The handle controls, in selection order.
  QList<TExShapeAtt *> HandleControls() const;

  // Draws the pictures of image objects again: one object (its handle is
  // hidden meanwhile), the selected ones (or the one given), every one.
  void RefreshImageObject(int objectId);
  void RefreshSelectedImages(int objectId = 0);
  void RefreshAllImages();
  // Fits a picture object to its picture's proportions (and its handle);
  // metafiles are drawn again at the new size.
  void KeepPictureProportions(int objectId, bool withHandle);
  void KeepCurrentPictureProportions();

  // A press, move and release on a handle (x, y in its coordinates).
  void HandleMouseDown(TExShapeAtt *handle, bool shift, int x, int y);
  void HandleMouseMove(TExShapeAtt *handle, int x, int y);
  void HandleMouseUp();
  // The selected objects' controls take their objects' bounds, and the
  // handles theirs.
  void SyncSelectionControls();
  // The editor of a rich-text object takes its bounds; shown with show.
  void PlaceRtfEditor(int objectId, bool show);
  TTransparentRichEdit *RtfEditorOf(int objectId) const;

  // The alignment commands (4012 lines up the text baselines), grouping
  // (1 "Gruppera", 0 "Ta bort gruppering", then to the front) and the
  // stacking order of the selection; the controls follow.
  void AlignSelection(int code);
  void SetSelectionGroup(bool on);
  void SendSelectionToBack();
  void SendSelectionBackOneStep();
  void BringSelectionToFront();
  void BringSelectionForwardOneStep();
  // The controls in the layout's stacking order, the handles above them.
  void RestackControls();

  // The zoom in percent: the card and every object placed again; false
  // when the zoom is already that.
  bool SetDesignerZoom(int percent);

  // The background picture from the layout's reference.
  void SetBackgroundImage(const QString &reference);
  void ClearBackgroundPicture();

  // New layouts and the layout properties (layout_commands.cpp): the
  // new-layout command of each kind, the layout properties command and the
  // properties commands of list and label layouts.
  void New1Click();
  void NyInterfacelayout2Click();
  void Newmould1Click();
  void NyLista1Click();
  void Nyetikettlayout1Click();
  void CardSize1Click();
  void tLayoutPropertiesClick();
  void ApplyListLayoutProperties();
  void ApplyLabelLayoutProperties();
  // The sheet or list page drawn into imBG (label and list layouts), and
  // the card panel of such a layout shown again at its size.
  void DrawSheetBackground();
  void ShowSheetLayout();
  // A layout being made starts from an empty card; a list or label layout
  // then shows its page or sheet.
  void StartNewLayoutPage();
  void FinishSheetLayout();
  // A layout just made: its objects, the layout page (rulers, card, tools
  // enabled) and the tools of its kind shown.
  void ShowNewLayoutPage();

 private:
  bool takeDrawnRows_ = false;  // the list page drawn sets the rows per page

 public:

  // Card surface: keyboard and position boxes (designer_surface_keys.cpp).
  // The window's key handler: every key pressed inside the window reaches
  // it before the focused control, which gets the key as well. Arrows move
  // the selection (4 pixels, Shift 1), with Ctrl they size it; Delete,
  // Ctrl+C and Ctrl+V click Delete1, Copy1 and Paste1.
  void eTrapKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // A position box left (tag 1 left, 2 top, 3 width, 4 height): the current
  // object takes its millimetres; Enter in a box leaves it for eTrap.
  void eLeftExit(QLineEdit *box);
  void eLeftKeyDown(int key);
  // A text's thickness fitted to its font (the current object, or one
  // object keeping the edge its text stands on) and its length grown to its
  // caption; the handle follows.
  void FitLabelToFont();
  void FitLabelThickness(int objectId);
  void GrowLabelToText(int objectId);
  // A barcode picture drawn again when its picture's size is not its own.
  void RefreshBarcodeImage(int objectId);
  // The background's popup: the export, enabled with a background picture
  // file, and the layout properties.
  void pmBgPopup();
  void miExportBackgroundClick();
  void miBgLayoutPropertiesClick();
  QMenu *pmBg = nullptr;
  QAction *miExportBackground = nullptr;
  QAction *miBgLayoutProperties = nullptr;

 private:
  void BuildSurfaceKeys();
  // The bounds of a fitted text given to its control and handle.
  void PlaceFittedObject(DesignObject &object, const QRect &bounds);
  std::unique_ptr<QObject> surfaceKeys_;  // the application key filter

 public:

  int Fcomponent = 0;  // the current object's id, 0 for none
  QString Ffilsave;    // the file OK saves to

  // OK saves the layout to Ffilsave first; when that fails the message
  // shows and the window stays open.
  void accept() override;
  // The rulers take the card's millimetres and the zoom, and follow the
  // scroll box.
  void AlignRulers();
  // The tools by the layout's kind: the card object on page templates, the
  // data field on interface layouts (without barcode and photo tools).
  void ShowKindTools();
  // The tool buttons of ToolBar2, in their order.
  QList<QToolButton *> ObjectTools() const;
  // The tool bar's action of one of its buttons (hides and shows it).
  static QAction *ToolAction(const QToolButton *button);

  // The tools and layout commands are enabled exactly while a layout page
  // is shown; ShowLayoutPage shows the rulers and the card and enables them.
  void UpdateToolsEnabled();
  void ShowLayoutPage();
  // A separator of the main tool bar shown or hidden.
  void HideToolSeparator(bool visible, QAction *separator);
  // Paste1 is enabled when the clipboard holds the designer's copy text, a
  // picture, a metafile or text (run whenever the clipboard changes).
  void UpdatePasteEnabled();
  // The data fields of the program folder: the first of "Auto.cfg",
  // "Datafld.cfg" and "Datafields.cfg" there (any letter case); none, an
  // empty list.
  void LoadDataFieldFiles();
  // The program's arguments after its name: a first argument naming an
  // existing layout file is opened, with the captions of an argument
  // "vxnf:" (second, else third) for the generic fields.
  void OpenFromCommandLine(const QStringList &arguments);
  // The modified mark: Save1's enabled state, which btSave follows.
  void SetModified(bool modified);
  bool IsModified() const;
  // The new-layout command of a file to save's kind (vxm, vxl, vxe, vxi,
  // else a card layout).
  QAction *NewLayoutCommandFor(const QString &saveFile) const;
  // The data fields as the field editors list them (caption "[DB]" TAB ...).
  QString GetDataFields() const;
  // The copy of the photo placeholder taken when the window was made; the
  // layout thumbnails show it as the photo.
  QImage PreviewSamplePhoto() const { return previewPhoto_; }

  // The editing commands on the selection and the view.
  // The undo history's points: the state before a change and the change
  // (UndoKind codes), recorded in the window's history.
  void CaptureUndoState(int kind);
  void RecordLayoutChange(int kind);
  // The property panel's page for the selection; the current object's
  // position in the position boxes.
  void SetObjInfo();
  void SetObjPos();
  // lft, top, wid and hei of every selected object's key text from its
  // bounds.
  void UpdateHintPos();
  // Mode 1: two or more combined texts selected; mode 0: one or more, all
  // combined texts with a group number.
  bool CanGroupSelection(int mode) const;
  void UpdateSelectionCommands();
  // The selection changed: the current object is its first entry.
  void ShHookDragDrop();
  // A handle's mouse events around the registry's (x, y in the handle).
  void ShHookMouseDown(TExShapeAtt *handle, Qt::MouseButton button, bool shift, int x, int y);
  void ShHookMouseMove(TExShapeAtt *handle, int x, int y);
  void ShHookMouseUp(Qt::MouseButton button);
  // Delete asks first; true when the objects were deleted. Delete1Click
  // leaves the key to a focused text box.
  bool DeleteObj();
  void Delete1Click();
  // An alignment or group item; the align button repeats its code.
  void miAlignClick(QAction *item);
  void ToolButton8Click();
  void btGroupClick(int tag);
  // Stacking: 29 one step forward, 30 one step back, 31 to the front, 32 to
  // the back; the stacking buttons (tag 1 back, 2 front, Shift one step).
  void StackSelection(int icon);
  void shToBackMouseDown(int tag, bool shift);
  // Turns one object (an angle above 500 is relative, see
  // RotateDesignObject); the rotation buttons (tag 90 left, -90 right) turn
  // the current object or the selection as a block.
  void RotateObject(int objectId, int angle);
  void spRot90LeftClick(int tag);
  // ckNotPrint shows the selection's prn; a click writes it when the box has
  // the focus.
  void ShowNotPrintState();
  void ckNotPrintClick();
  void miMoveClick();
  void miLabelTextClick();
  void miExportImageClick();
  void Copy1Click();
  void Paste1Click();
  // The wheel: delta in eighths of a degree, sideways with Shift.
  void FormMouseWheel(int delta, bool shift);
  void pmObjectPopup();
  // A size halved until it fits the card.
  QSize FitToCard(QSize size) const;
  // A new object from a layout line, with its control.
  DesignObject *AddObjectFromLine(const QString &line);
  QWidget *AddObjectControl(DesignObject &object);

  // Property panel
  // The page of the selection, filled with JustExit set so that no change
  // handler writes back; FillPropertyPanel fills the page shown.
  void ShowPropertyPanel();
  void FillPropertyPanel();
  // The change handlers, each with the control that changed. colourTag is
  // the font colour menu's item (0 to 17) for a change from that menu.
  void cbFontNameChange(QObject *sender, int colourTag = -1);
  void ApplyTextProperty(QObject *sender, DesignObject &object, int colourTag);
  void ApplyRichTextProperty(QObject *sender, int colourTag = -1);
  void toBoldClick(class QToolButton *button);
  void toJustifyLeftClick(class QToolButton *button);
  void btTillRiktUpClick(int tag);
  void seShapeLineChange(QObject *sender);
  void tShapeRectClick(class QToolButton *button);
  void udShapeLineChangingEx(bool up);
  void cbCardTypeChange(QObject *sender);
  void btCardFramClick(class QToolButton *button);
  void btCardUpClick(class QToolButton *button);
  void cbBarTypeChange(QObject *sender);
  void cbBarCodeDatamatrixTypeChange();
  void cbBarCodeDatamatrixSizeChange();
  void cbBarLineBreakChange();
  void btBarcodeTextClick();
  void cbIFFontNameChange(QObject *sender, int colourTag = -1);
  // An item of pmFontColor, dropped down from source.
  void Black1Click(int tag, QWidget *source);
  // The colour of a menu item for an object whose colour is current;
  // "Other..." asks the colour dialog, its first custom colour preset to
  // current (a cancel gives current).
  qint32 FontMenuColour(int tag, qint32 current);

  bool JustExit = false;
  // Page "Text".
  class QComboBox *cbFontName;
  class QComboBox *cbFontSize;
  QToolButton *toBold;
  QToolButton *toItalic;
  QToolButton *btFontColor;
  QToolButton *toJustifyLeft;    // tag 1
  QToolButton *toJustifyCenter;  // tag 2
  QToolButton *toJustifyRight;   // tag 3
  QToolButton *btWordWrap;
  QLineEdit *edExtraSpace;
  QToolButton *btTillRiktUp;    // tag 1
  QToolButton *btTillRiktDown;  // tag -1
  // Page "Shape".
  QToolButton *tShapeRect;
  QToolButton *tShapeEllips;
  QToolButton *tShapeHorz;
  QToolButton *tShapeVert;
  QToolButton *tShapeDiag1;
  QToolButton *tShapeDiag2;
  QLineEdit *seShapeLine;
  QWidget *udShapeLine;
  QToolButton *udShapeLineUp;
  QToolButton *udShapeLineDown;
  class TColourCombo *cbShapePenColor;
  class TColourCombo *cbShapeBrushColor;
  // Page "Card".
  class QComboBox *cbCardType;
  QLabel *laCardTypeLabel;
  QToolButton *btCardFram;
  QToolButton *btCardBak;
  QToolButton *btCardUp;     // tag 0
  QToolButton *btCardRight;  // tag 90
  QToolButton *btCardDown;   // tag 180
  QToolButton *btCardLeft;   // tag 270
  // Page "Barcode".
  class QComboBox *cbBarType;
  QLabel *laBarTypeLabel;
  QToolButton *btBarcodeText;
  QCheckBox *ckBarCheck;
  class QComboBox *cbBarCheckType;
  QWidget *paBarCodeDatamatrix;
  class QComboBox *cbBarCodeDatamatrixType;
  class QComboBox *cbBarCodeDatamatrixSize;
  QWidget *paBarLineBreak;
  class QComboBox *cbBarLineBreak;
  // Page "IF".
  class QComboBox *cbIFFontName;
  class QComboBox *cbIFFontSize;
  QToolButton *btIFBold;
  QToolButton *btIFItalic;
  QToolButton *btIFFontColor;
  QToolButton *btIFFillColor;
  class QComboBox *cbIFDatafield;
  QCheckBox *ckIFLabel;
  QCheckBox *ckIFFreeHeight;
  QLineEdit *edIFFixedText;
  QLabel *laIFFixedText;
  // Page "Rtf".
  class QComboBox *cbRtfFontName;
  class QComboBox *cbRtfFontSize;
  QToolButton *tbRtfBold;
  QToolButton *tbRtfItalic;
  QToolButton *tbRtfColor;
  QToolButton *tbRtfAlignLeft;    // tag 1
  QToolButton *tbRtfAlignCenter;  // tag 2
  QToolButton *tbRtfAlignRight;   // tag 3
  QToolButton *tbRtfDatafield;
  // The font colour menu (items tagged 0 to 17) and the data-field popup of
  // the rich-text editors.
  QMenu *pmFontColor;
  class TInsertFieldMenu *pmInsertField;

 private:
  void BuildPropertyPages();
  void ConnectPropertyPanel();
  void FillTextPage(const QList<DesignObject *> &objects);
  void FillShapePage(const QList<DesignObject *> &objects);
  void FillCardPage(const QList<DesignObject *> &objects);
  void FillBarcodePage(const QList<DesignObject *> &objects);
  void FillIFPage(const QList<DesignObject *> &objects);
  // The selected objects of a kind set, in selection order.
  QList<DesignObject *> SelectedOfKinds(std::initializer_list<int> kinds);
  // The object's control shows its record again.
  void RefreshPanelControl(DesignObject &object);
  // Runs change on every selected object of the kinds inside the undo
  // frame of a property change (kind 5), the layout marked modified.
  // `fitted` runs on each changed object once its control shows the change.
  void ApplyToSelection(std::initializer_list<int> kinds, const std::function<void(DesignObject &)> &change,
                        const std::function<void(DesignObject &)> &fitted = {});
  QWidget *fontColourSource_ = nullptr;
  QString fontSizeShown_;
  QString lineWidthShown_;

 public:
  // Undo, copy and object list
  // Undo1, Redo1, btUndo and btRedo follow the history: enabled when there
  // is something to undo or redo, captioned "Ångra flytta texter", the
  // buttons with the caption as tool tip (empty when disabled).
  void UpdateUndoMenus();
  void Undo1Click();
  void Redo1Click();
  // The card was cleared (a layout opened, a new one, a failed opening).
  void ClearUndoHistory();
  UndoHistory &undoHistory() { return undo_; }
  // An object's state for the history; kind 3 carries its layout line.
  UndoObjectState UndoStateOf(int objectId, UndoKind kind) const;
  // The words of the selection ("texter", "figur", ...).
  QString SelectionKindWords() const;
  // The id this window writes into its copy texts, and its paste count.
  const QString &WindowId() const { return windowId_; }
  const PasteState &pasteState() const { return pasteState_; }
  // The copy text of the selected objects (the paste count starts again).
  QString SelectionCopyText();
  // A copy text of design objects pasted; false when the text is none (the
  // paste of pictures and plain text goes on).
  bool PasteCopyText(const QString &text);
  // The object list on the window's card (btObjectList, Visalista1).
  void spObjectListClick();
  // What the history asks of the window.
  bool HasObject(quint64 id) const override;
  void ApplyObjectState(UndoKind kind, const UndoObjectState &state) override;
  void ClearSelection() override;
  quint64 RemakeObject(const QString &layoutLine) override;
  void DeleteObject(quint64 id) override;
  void RefreshAfterUndo() override;
  // What the object list asks of the window (with SetObjInfo, DeleteObj and
  // the stacking steps above).
  bool IsSelectedOrHandle(QWidget *object) const override;
  void SelectObject(QWidget *object) override;
  void DeselectObject(QWidget *object) override;
  void ExtObjectValues() override;
  double Zoom() const override { return layout_.zoom; }

 private:
  QVector<UndoObjectState> SelectionUndoStates(UndoKind kind) const;
  UndoHistory undo_;
  PasteState pasteState_;
  QString windowId_ = NewDesignerWindowId();
  QList<int> undoIds_;  // the objects captured for the change being made

 public:
  // End of undo, copy and object list

  bool NoShowCompPos = false;  // no position display while a band selects

  QString FExeDir;             // the program folder, with a trailing separator
  QString FDefTable;           // the table of a new layout given by the caller
  bool FNewLayout = false;     // a new layout is being set up
  bool FLayPropEdited = false; // the last layout properties dialog was confirmed
  int FToolType = 100;         // the creation tool's kind, 100 the selection

  // The main tool bar.
  QToolBar *tbLayoutEdit;
  QToolButton *btNew;
  QToolButton *btOpen;
  QToolButton *btSave;
  QAction *ToolButton16;  // separator
  QToolButton *btLayoutProperties;
  QToolButton *btMag;
  QToolButton *btObjectList;
  QToolButton *btUndo;
  QToolButton *btRedo;
  QToolButton *btZoom;
  QWidget *paPosSize;
  QLabel *laPosX;
  QLabel *laPosY;
  QLabel *laPosW;
  QLabel *laPosH;
  QLineEdit *eLeft;
  QLineEdit *eTop;
  QLineEdit *eWidth;
  QLineEdit *eHeight;
  QToolButton *btAlign;
  QToolButton *btRotLeft;
  QToolButton *btRotRight;
  QToolButton *btToBack;   // tag 1
  QToolButton *btToFront;  // tag 2
  QWidget *btNotPrint;
  QCheckBox *ckNotPrint;
  QToolButton *btOpacity;
  QSpinBox *spOpacity;
  QLabel *laOpacityLabel;
  QLabel *laOpacity;
  QLineEdit *eTrap;  // holds the keyboard focus while the card is worked on
  // The menus of the tool bar's buttons: alignment (the items' tags are the
  // alignment codes, 1 "Gruppera", 0 "Ta bort gruppering") and zoom.
  QMenu *pmAlign;
  QMenu *pmZoom;
  // The object popup and its alignment submenu.
  QMenu *pmObject;
  QMenu *pmObjectAlign;
  QAction *N1001;
  QAction *N2001;
  QAction *N4001;
  QAction *miDesignAids = nullptr;  // "Visa hjälpmarkeringar": the surface's guides and marks

  // The object tool bar.
  QToolBar *ToolBar2;
  QToolButton *ToolButton1;  // "Markera"
  QToolButton *tbFixedText;
  QToolButton *tbRtf;
  QToolButton *tbBarCodeM;
  QToolButton *btShape;
  QToolButton *tbFixedImage;
  QToolButton *tbPhotoData;
  QToolButton *toPhoto;
  QToolButton *tbPhotoSignature;
  QToolButton *toCard;
  QToolButton *toListObject;
  QToolButton *tbDataText;
  QToolButton *tbCombo;
  QToolButton *toDataField;

  // The property panel: pages "Nada", "Text", "Logo", "Shape", "Card",
  // "Barcode", "Photo", "IF", "Image", "Rtf" in that order.
  QStackedWidget *nbObjVal;

  // The menu's commands, never shown in a menu: code triggers them.
  QAction *New1;
  QAction *Newmould1;
  QAction *NyLista1;
  QAction *Nyetikettlayout1;
  QAction *NyInterfacelayout2;
  QAction *NyInterfacelayout1;
  QAction *CardSize1;
  QAction *Save1;
  QAction *Copy1;
  QAction *Paste1;
  QAction *Delete1;
  QAction *Undo1;
  QAction *Redo1;
  QAction *Visalista1;

  QWidget *Panel1;
  QWidget *Panel2;
  QWidget *Panel3;
  TLinjalx *Linjalx1;  // left
  TLinjalx *Linjalx2;  // top
  QWidget *paDialog;
  QPushButton *btOK;
  QPushButton *btCancel;
  QWidget *Panel18;
  QStatusBar *StatusBar1;

  QScrollArea *ScrollBox1;
  QWidget *pCard;
  ImageControl *imBG;
  ImageControl *ImP34;
  ImageControl *ImP41;
  ImageControl *ImP11;
  ImageControl *ImDb;
  QLabel *lListObject;
  QLineEdit *eDataField;
  TTransparentRichEdit *tpreDummy;
  QWidget *ShHook;
  TExShape *shMark;   // the dotted band of a selection drawn on the card
  QTimer *startTimer;  // once, 200 ms after the window shows

  // Card surface: mouse. Choosing a tool, placing the new object, the
  // rubber band, panning, the ruler markers and the design objects' own
  // mouse events (designer_surface_mouse.cpp).
  // The markers and the tool buttons' presses; the mouse events of the card,
  // its band, the scroll box and the objects (true when taken).
  void ConnectCardMouse();
  bool CardMouseEvent(QObject *watched, QEvent *event);
  // A creation tool button clicked: a new invisible object of its kind waits
  // for the pointer (a fixed picture's file is chosen when the card is
  // pressed).
  void ToolButton1Click(QToolButton *tool);
  // A new object of a creation kind as the current object, with its hidden
  // control; 0 when the kind makes none or the picture was not chosen.
  int NewToolObject(int kind);
  // The picture chooser of a new fixed picture, opened by the press on the
  // card at (card coordinates): chosen, the object takes the picture's size
  // (one larger than the card 16 pixels less than the card, in proportion)
  // and lands centred there at once; cancelled, the object is deleted.
  bool ChooseNewFixedPicture(int objectId, const QPoint &at);
  // True for a new fixed picture whose file is still to be chosen.
  bool IsPictureToChoose(int objectId) const;
  // The top left corner of a new object of the size placed at the pointer:
  // centred on it, on the grid, on the card when it fits.
  QPoint NewObjectPlace(const QPoint &at, const QSize &size) const;
  // Fits a text to its font and makes it as wide as its caption prints.
  void FitTextToCaption(int objectId);
  // The card's (and its background's) mouse events, in card coordinates.
  void pCardMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void pCardMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void pCardMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void pCardDblClick();
  // The objects the band touches (enabled ones) or encloses join the
  // selection, topmost first, then leftmost, then the earliest made.
  void SelectTouchedByBand();
  void SelectEnclosedByBand();
  // A design object's mouse events (x, y in the object).
  void ObjectMouseDown(QWidget *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void ObjectMouseMove(QWidget *sender, Qt::KeyboardModifiers shift, int x, int y);
  void ObjectMouseUp(QWidget *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  // The position boxes and the ruler markers of an object.
  void ShowObjectPosition(int objectId);
  void ShowCurrentObjectPosition();
  void HidePositionMarkers();
  void RefreshRichTextPictures();
  void ResetCardMarkers();
  // A press on the grey area around the card.
  void ScrollBox1MouseDown();
  // A right press on a creation tool: every object of its kind joins the
  // selection; on the select tool: the selection is cleared.
  void SelectAllOfKind(int kind);
  void ToolButton1MouseDown();
  // The text editor on a text object; true when confirmed (the object takes
  // the edited text).
  bool EditTextOfObject(int objectId, bool selectAll);
  int FToolPhotoTyp = -1;   // 1 signature, 2 data picture, 0 photo, -1 no photo tool
  int FshX = 0;             // where the last press on the card began
  int FshY = 0;
  bool FRight = false;      // panning with the right button
  bool FDouble = false;     // a double click on the card: its next press is ignored
  bool FObjDown = false;    // an object is dragged by its grip
  int FObjDX = 0;
  int FObjDY = 0;
  QElapsedTimer FLabClick;  // the last press on a text object; invalid otherwise
  QWidget *ImPosLeftTop;    // top ruler: the current object's left, middle, right
  QWidget *ImPosMidTop;
  QWidget *ImPosWidthTop;
  QWidget *ImPosMouseTop;   // and the pointer
  QWidget *ImPosTopLeft;    // left ruler: top, middle, bottom
  QWidget *ImPosMidLeft;
  QWidget *ImPosHeightLeft;
  QWidget *ImPosMouseLeft;
  // Image settings: the "Image" page of nbObjVal for fixed pictures (104)
  // and variable pictures (105): the picture file, the proportions, the
  // data and anchoring of a variable picture, a transparent colour (a corner
  // of the picture or a colour) with its tolerance and edge search, and the
  // grey-scale and line effects. The pictures are drawn with the engine's
  // effects. Transparency and effect changes take no undo entry and leave
  // the modified mark alone.
  // The page filled for the selection (JustExit set meanwhile);
  // FillImagePage is the filling itself, for a caller that has set JustExit.
  void ShowImagePage();
  void FillImagePage();
  // Without a sender the transparency controls are filled from the current
  // object; with one (cbTransparentColor, btTransparentMagic, btTolerance,
  // btImageFX) its value goes into the current object only.
  void cbTransparentColorChange(QObject *sender);
  void btnOpenFileClick();
  void btRatioClick();
  // rePhotoData writes dat, an item of pmDbImageAdjust writes pos, into
  // every selected variable picture.
  void cbPhotoTypeChange(QObject *sender);
  void ToolButton30Click();
  void btPhotoAdjustClick();
  void pmDbImageAdjustPopup();
  void btTransparentMagicClick();
  void udTransparentFeatherClick();
  void btToleranceClick();
  void laToleranceClick();  // the tolerance label clicked: as its button
  void btImageFXClick();
  void miImFxNoneClick(QAction *item);
  void tbFloatingChange();
  void tbFloatingExit();
  void tbLayoutEditClick();
  // Draws item index of the transparency box: "(Ingen)", a corner with the
  // picture's colour there, a colour, or "Välj..." in the hint's colour.
  void cbTransparentColorDrawItem(class QPainter &painter, const QRect &rect, int index, bool selected);
  // The floating slider below the button, editing the button's "tag".
  void ShowFloatingSlider(QWidget *button, int maximum, int frequency, int minimum);
  // The colour of the picture's pixel at a keypad anchor (-1: the anchor of
  // the object's trp); kNoColour for no anchor.
  qint32 AnchorColourOf(int objectId, int anchor);
  // Chooses the first "#<n>..." item; false when there is none.
  static bool SelectAnchorItem(class QComboBox *box, int n);
  // The icon of an index of the page's image list (24..28 anchoring, 38
  // grey scale, 45 no effect, 46 lines).
  static class QIcon ImageListIcon(int index);
  void BuildImagePage();
  // Keeps edPhotoData, the frame under the picture-data box, as wide as its panel.
  void paPhotoDataResize();

  QStackedWidget *nbImage;  // pages "Logo", "Photo"
  QLabel *laFileNameLabel;
  QLineEdit *eFileName;  // its tool tip holds the full path
  QToolButton *btnOpenFile;
  QLabel *laPhotoData;
  QWidget *paPhotoData;
  class QTextEdit *rePhotoData;
  QLineEdit *edPhotoData;
  QToolButton *btPhotoData;
  QToolButton *btPhotoAdjust;
  QMenu *pmDbImageAdjust;
  QStackedWidget *nbTypImage;  // pages "Default", "Sign", "DB"
  QToolButton *btRatio;
  QLabel *laTransparent;
  class TColourCombo *cbTransparentColor;
  QLabel *laTolerance;
  QToolButton *btTolerance;  // "tag": the tolerance
  QToolButton *btTransparentMagic;
  QSpinBox *udTransparentFeather;  // the edge growth with its arrows
  QToolButton *btImageFX;
  QMenu *pmImageFX;
  QAction *miImFxNone;
  QAction *miImFxGray;
  QAction *miImFxLines;
  class QFrame *paFloating;  // "tag": the button the slider edits
  class QSlider *tbFloating;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void done(int result) override;

 private:
  void BuildMainToolBar();
  void BuildObjectToolBar();
  void ConnectOverflowMenu(QToolBar *bar);

  void BuildPropertyPanel();
  void BuildCommandObjects();
  void BuildObjectPopup();
  void ConnectCommands();
  void UpdateControlHint(int objectId);
  // The grid steps and MoveDirect of the ini section "Layout Editor".
  void LoadDesignerSettings();
  QWidget *MakeControl(DesignObject &object);
  void LoadPicture(DesignObject &object, ImageControl &image);
  void ShowBackgroundPicture();
  void UpdateHandleControls();
  void PlaceControl(DesignObject &object);
  DataFieldMeasures MeasuresFor(const DesignObject &object) const;

  // The card surface.
  bool IsShownOnSurface(const DesignObject &object) const;
  QList<SurfaceLine> CurrentSurfaceLines() const;
  SurfacePaintInputs SurfaceInputs(const QList<SurfaceLine> &lines) const;
  QString SurfaceKey(const QList<SurfaceLine> &lines) const;
  QImage ComposeSurface(const QList<SurfaceLine> &lines) const;
  void RenderOwnControls(QImage &image, const QList<SurfaceLine> &lines, const std::function<bool(int)> &kind) const;
  bool SuppressesPaint(const QObject *watched) const;
  SurfaceOptions surfaceOptions_;
  QStringList fieldValues_;
  QImage surface_;
  QString surfaceKey_;
  mutable bool proxiesPaint_ = false;  // set while the marks render controls

  DesignLayout layout_;
  OpenState openState_;
  ObjectRegistry registry_;
  QHash<int, QPointer<QWidget>> controls_;
  QHash<int, QPointer<TTransparentRichEdit>> rtfEditors_;
  QHash<int, QPointer<TExShapeAtt>> handles_;
  QImage previewPhoto_;
  friend class DataFieldBox;

  // Rich text in place (rtf_in_place.cpp): the in-place editor of each rtf
  // object, the picture drawn from it and the popup the editors share. An
  // object's stored dat is written back as read until its text is changed
  // in the editor.
 public:
  // The data-field popup "pmInsertField" of the rtf editors (and of the
  // variable picture's data box), made on first use; the start timer fills
  // its "Datafält" submenu.
  class TInsertFieldMenu *RtfFieldMenu();
  // The handlers every rtf editor gets (sender: the editor). Exit keeps the
  // editor open when the focus went to the tool bar's font name or size.
  void tpreDummyEnter(TTransparentRichEdit *editor);
  void tpreDummyExit(TTransparentRichEdit *editor, const QWidget *newFocus);
  void tpreDummySelectionChange(TTransparentRichEdit *editor);
  void tpreDummyMouseUp(TTransparentRichEdit *editor);
  // The data-field token editor on the current object's rtf editor.
  void tbRtfDatafieldClick();
  // The token around the caret (selStart, or just inside a selected "{"):
  // true with its start and length, braces included.
  static bool SelectFieldTokenAtCaret(const TTransparentRichEdit *editor, int &selStart, int &selLength);
  // Draws the picture of an rtf object (given its picture or its editor)
  // from the editor: the text one pixel to the right in a dotted silver
  // frame, only the frame while the editor is shown.
  void RefreshRtfPicture(QWidget *control);
  // The other control of an rtf pair, found by the object id in its name.
  TTransparentRichEdit *RtfEditorOfImage(const QWidget *control) const;
  ImageControl *RtfImageOfEditor(const QWidget *control) const;
  static void LoadRtfIntoEditor(TTransparentRichEdit &editor, const QString &rtf);
  static QString SaveRtfFromEditor(const TTransparentRichEdit &editor);
  // The object's stored dat read into its editor again (the object counts
  // as unchanged) and its picture drawn.
  void LoadRtfObject(int objectId);
  // True once the object's text was changed in its editor.
  bool IsRtfEdited(int objectId) const;

 private:
  void ConnectRichTextInPlace();
  void PairRtfEditor(DesignObject &object, ImageControl &image);
  void RtfEditorChanged(TTransparentRichEdit *editor);
  class RtfEditorEvents *rtfEvents_ = nullptr;
  QHash<int, bool> rtfEdited_;
  bool rtfLoading_ = false;
};
