// The designer window: a layout open for editing, its design objects shown
// as the card view's controls on the card panel pCard, over the background
// picture imBG, with a selection handle over every selected object. The
// layout itself, its objects and the selection live in plain records
// (designer_core); the window builds a control for each object and keeps
// the controls in step with the records.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

#include "designer/core/design_objects.h"
#include "designer/core/design_pictures.h"
#include "designer/core/layout_document.h"
#include "designer/core/selection_registry.h"

class ImageControl;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolBar;
class QToolButton;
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
  bool FNewLayout = false;      // a new layout is being set up
  bool FLayPropEdited = false;  // the last properties dialog was confirmed
  bool FLayoutModified = false;
  QString FDefTable;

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

  QToolBar *tbLayoutEdit;
  QToolButton *btLayoutProperties;
  QToolButton *btMag;
  QToolBar *ToolBar2;
  QToolButton *ToolButton1;  // "Markera"
  QToolButton *tbBarCodeM;
  QToolButton *btShape;
  QToolButton *toPhoto;
  QToolButton *toCard;
  QToolButton *toListObject;
  QToolButton *toDataField;
  QWidget *Panel1;
  QWidget *Panel2;
  QWidget *Panel3;
  TLinjalx *Linjalx1;  // left
  TLinjalx *Linjalx2;  // top
  QWidget *paDialog;
  QPushButton *btOK;
  QPushButton *btCancel;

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

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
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
  friend class DataFieldBox;
};
