// The card surface of the designer (the card panel pCard): a view of the
// document. The objects are drawn by the print engine's painters at the
// zoom, with the field values the document holds (samples for the fields
// without one) and the surface's photo and signature (ImP34, ImP41). Each
// design object has a control that lies over it unpainted, as the target
// of the mouse and of the accessibility interface, and each selected object
// a selection handle above the controls. A rich text has an editor of its
// own over its control, shown while the text is edited in place.
//
// The surface follows the document's notices; the mouse events of the card,
// its objects and its handles go to the input given (the designer's card
// commands), which changes the document.
#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "designer/core/card_surface.h"
#include "designer/core/design_pictures.h"
#include "designer/core/designer_document.h"
#include "designer/core/object_rotation.h"

class ImageControl;
class QLabel;
class QLineEdit;
class TExShape;
class TInsertFieldMenu;
class TTransparentRichEdit;
class TExShapeAtt;

// What the selection handles report: a press, a move and a release on one
// (x, y in the handle's coordinates).
class HandleInput {
 public:
  virtual ~HandleInput() = default;
  virtual void ShHookMouseDown(TExShapeAtt *handle, Qt::MouseButton button, bool shift, int x, int y) = 0;
  virtual void ShHookMouseMove(TExShapeAtt *handle, int x, int y) = 0;
  virtual void ShHookMouseUp(Qt::MouseButton button) = 0;
};

// A selection handle: the dotted frame with its sizing squares and the
// object's number, over a selected object.
class TExShapeAtt : public QWidget {
 public:
  TExShapeAtt(HandleInput *input, QWidget *card);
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
  HandleInput *input_;
  bool firstOne_ = false;
  int ordinal_ = 0;
};

// What the card surface shows besides what prints: guides (the background
// picture, the drawn sheet of a label or list layout) and marks (objects the
// print leaves out, hatched and dimmed; the frames of rich texts and
// pictures; the edit boxes of an interface form's data fields). With both
// off the surface is exactly what prints.
struct SurfaceOptions {
  bool guides = true;
  bool marks = true;
};

class TCardSurface : public QWidget, public DocumentObserver {
 public:
  explicit TCardSurface(DesignerDocument &document, QWidget *parent = nullptr);
  ~TCardSurface() override;

  DesignerDocument &document() { return document_; }

  // The mouse events of the card, its background, its band and every
  // object's control go through the filter; the handles report to handles.
  void SetInput(QObject *mouseFilter, HandleInput *handles);
  // The data-field popup every rich-text editor gets.
  void SetFieldMenu(TInsertFieldMenu *menu) { fieldMenu_ = menu; }
  // Told when the caret or the selection of a rich-text editor moved (the
  // rich-text tool bar shows the format there).
  std::function<void(TTransparentRichEdit *)> richTextCaretMoved;

  // --- What the surface shows -------------------------------------------------
  void SetSurfaceOptions(const SurfaceOptions &options);
  const SurfaceOptions &surfaceOptions() const { return surfaceOptions_; }
  // Told when the options changed (the view menu's check follows).
  std::function<void(const SurfaceOptions &)> surfaceOptionsChanged;
  // The values the surface is drawn with: the given ones and the samples.
  FieldValues SurfaceValues() const;
  // The surface as it is shown now, without the selection.
  QImage CardSurfaceImage() const;

  // --- The controls of the objects and the handles ---------------------------
  // The control of an object, the object of a control (nullptr when it is
  // none: the background, handles, helpers).
  QWidget *ControlOf(int objectId) const;
  DesignObject *ObjectOfControl(const QWidget *control);
  ImageControl *ImageOf(int objectId) const;
  bool IsSelectedOrHandle(const QWidget *control) const;
  // The handle controls, in selection order.
  QList<TExShapeAtt *> HandleControls() const;

  // --- Pictures -------------------------------------------------------------------
  // Draws the pictures of image objects again: one object (its handle is
  // hidden meanwhile), the selected ones (or the one given), every one.
  void RefreshImageObject(int objectId);
  void RefreshSelectedImages(int objectId = 0);
  void RefreshAllImages();
  // A barcode picture drawn again when its picture's size is not its own.
  void RefreshBarcodeImage(int objectId);
  // Fits a picture object to its picture's proportions (and its handle);
  // metafiles are drawn again at the new size.
  void KeepPictureProportions(int objectId, bool withHandle);
  // Before a turn of the object by angle: the picture without its effects.
  void PrepareTurn(int objectId, int angle);
  // After the turn: the picture turned by what the turn did.
  void TurnPicture(int objectId, const RotationResult &result);
  // A picture chosen for a fixed picture object (see ReadChosenPicture),
  // for a box of the card's size. A file that gives no picture is shown as
  // such and leaves the object's picture as it was: false.
  bool LoadChosenPicture(int objectId, const QString &file);
  // Clears the background picture.
  void ClearBackgroundPicture();
  // Set while the properties of a list are confirmed: the list page drawn
  // sets the list's rows per page.
  bool takeDrawnRows = false;

  // --- Rich text in place -------------------------------------------------------------
  // The editor of a rich-text object takes its bounds; shown with show.
  void PlaceRtfEditor(int objectId, bool show);
  TTransparentRichEdit *RtfEditorOf(int objectId) const;
  // The other control of an rtf pair, found by the object id in its name.
  TTransparentRichEdit *RtfEditorOfImage(const QWidget *control) const;
  ImageControl *RtfImageOfEditor(const QWidget *control) const;
  // Draws the picture of an rtf object (given its picture or its editor)
  // from the editor: the text one pixel to the right in a dotted silver
  // frame, only the frame while the editor is shown.
  void RefreshRtfPicture(QWidget *control);
  // The object's stored dat read into its editor again (the object counts
  // as unchanged) and its picture drawn.
  void LoadRtfObject(int objectId);
  // True once the object's text was changed in its editor.
  bool IsRtfEdited(int objectId) const;
  // Open editors are closed and their pictures drawn.
  void RefreshRichTextPictures();
  static void LoadRtfIntoEditor(TTransparentRichEdit &editor, const QString &rtf);
  static QString SaveRtfFromEditor(const TTransparentRichEdit &editor);
  // The handlers every rtf editor gets (sender: the editor). Exit keeps the
  // editor open when the focus went to the tool bar's font name or size.
  void tpreDummyEnter(TTransparentRichEdit *editor);
  void tpreDummyExit(TTransparentRichEdit *editor, const QWidget *newFocus);
  void tpreDummyMouseUp(TTransparentRichEdit *editor);
  // The token around the caret (selStart, or just inside a selected "{"):
  // true with its start and length, braces included.
  static bool SelectFieldTokenAtCaret(const TTransparentRichEdit *editor, int &selStart, int &selLength);

  // The background picture, the placeholders of photo objects (photo,
  // signature, "11", "DB"), the controls that measure lists and data
  // fields, and the dotted band of a selection.
  ImageControl *imBG;
  ImageControl *ImP34;
  ImageControl *ImP41;
  ImageControl *ImP11;
  ImageControl *ImDb;
  QLabel *lListObject;
  QLineEdit *eDataField;
  TExShape *shMark;

  // What the document tells.
  void LayoutReset() override;
  void CardResized() override;
  void BackgroundChanged() override;
  void ZoomChanged() override;
  void ObjectsAdded(const QList<int> &ids) override;
  void ObjectsRemoved(const QList<int> &ids) override;
  void ObjectsChanged(const QList<int> &ids, ObjectChange change) override;
  void StackingChanged() override;
  void HandlesChanged() override;
  void HistoryApplied() override;
  void ModifiedChanged() override;
  void FieldValuesChanged() override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  friend class DataFieldBox;
  friend class RtfEditorEvents;
  QWidget *AddObjectControl(DesignObject &object);
  QWidget *MakeControl(DesignObject &object);
  void LoadPicture(DesignObject &object, ImageControl &image);
  void RefreshControl(DesignObject &object, ObjectChange change);
  void UpdateHandleControls();
  void ShowBackgroundPicture();
  void DrawSheetBackground();
  DataFieldMeasures MeasuresFor(const DesignObject &object) const;

  // The surface's picture.
  bool IsShownOnSurface(const DesignObject &object) const;
  QList<SurfaceLine> CurrentSurfaceLines() const;
  SurfacePaintInputs SurfaceInputs(const QList<SurfaceLine> &lines) const;
  QString SurfaceKey(const QList<SurfaceLine> &lines) const;
  QImage ComposeSurface(const QList<SurfaceLine> &lines) const;
  void RenderOwnControls(QImage &image, const QList<SurfaceLine> &lines, const std::function<bool(int)> &kind) const;
  bool SuppressesPaint(const QObject *watched) const;

  // Rich text in place.
  // The filter of the editors' events (no child of the card: the card's
  // children are its background, its band and the objects' controls).
  void ConnectRichTextInPlace();
  void ReleaseRichTextInPlace();
  void PairRtfEditor(DesignObject &object, ImageControl &image);
  void RtfEditorChanged(TTransparentRichEdit *editor);

  DesignerDocument &document_;
  DesignLayout &layout_;
  QObject *mouseFilter_ = nullptr;
  HandleInput *handleInput_ = nullptr;
  TInsertFieldMenu *fieldMenu_ = nullptr;
  SurfaceOptions surfaceOptions_;
  QImage surface_;
  QString surfaceKey_;
  mutable bool proxiesPaint_ = false;  // set while the marks render controls
  QHash<int, QPointer<QWidget>> controls_;
  QHash<int, QPointer<TTransparentRichEdit>> rtfEditors_;
  QHash<int, QPointer<TExShapeAtt>> handles_;
  class RtfEditorEvents *rtfEvents_ = nullptr;
  QHash<int, bool> rtfEdited_;
  bool rtfLoading_ = false;
};
