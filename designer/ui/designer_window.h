// The designer window: a layout open for editing, its design objects shown
// as the card view's controls on the card panel pCard, over the background
// picture imBG, with a selection handle over every selected object. The
// layout itself, its objects and the selection live in plain records
// (designer_core); the window builds a control for each object and keeps
// the controls in step with the records.
#pragma once

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPointer>

#include "designer/core/design_objects.h"
#include "designer/core/design_pictures.h"
#include "designer/core/layout_document.h"
#include "designer/core/selection_registry.h"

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

class TMain : public QDialog {
 public:
  explicit TMain(QWidget *parent = nullptr);
  ~TMain() override;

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
  // (UndoKind codes); the history itself records nothing yet.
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

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void done(int result) override;

 private:
  void BuildMainToolBar();
  void BuildObjectToolBar();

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
