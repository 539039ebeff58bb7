// The designer's property panel (nbObjVal), a view of the document: the
// page of the selection's kind ("Nada", "Text", "Logo", "Shape", "Card",
// "Barcode", "Photo", "IF", "Image", "Rtf" in that order) filled from the
// selected objects, and its change handlers, which write the change into
// the selected objects through the document (a property change of the
// history). The page "Rtf" works on the current rich text's editor on the
// card surface; the page "Image" on the pictures the surface shows.
#pragma once

#include <QStackedWidget>
#include <functional>
#include <initializer_list>

#include "designer/core/designer_document.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QIcon;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QSpinBox;
class QTextEdit;
class QToolButton;
class TCardSurface;
class TColourCombo;
class TInsertFieldMenu;
class TTransparentRichEdit;

class TPropertyPanel : public QStackedWidget, public DocumentObserver {
 public:
  // host: the window the panel and the floating slider of the page "Image"
  // belong to.
  TPropertyPanel(DesignerDocument &document, TCardSurface &surface, QWidget *host);
  ~TPropertyPanel() override;
  // The page "Image" and its floating slider, made after the window's other
  // controls (they follow them in the focus order); keyTrap holds the
  // keyboard focus while the card is worked on.
  void BuildImagePage(QWidget *keyTrap);

  // Told when the panel fills its page for the selection (the not-print box
  // of the tool bar shows the selection's flag with it).
  std::function<void()> fillingPage;

  // The panel refreshed for the current object: SetObjInfo only calls
  // ShowPropertyPanel, the page of the selection, filled with JustExit set
  // so that no change handler writes back; FillPropertyPanel fills the page
  // shown.
  void SetObjInfo() { ShowPropertyPanel(); }
  void ShowPropertyPanel();
  void FillPropertyPanel();
  // A press on the widget hides the floating slider.
  void HideSliderOnPress(QWidget *widget);

  // The change handlers, each with the control that changed. colourTag is
  // the font colour menu's item (0 to 17) for a change from that menu.
  void cbFontNameChange(QObject *sender, int colourTag = -1);
  void ApplyTextProperty(QObject *sender, DesignObject &object, int colourTag);
  void ApplyRichTextProperty(QObject *sender, int colourTag = -1);
  void toBoldClick(QToolButton *button);
  void toJustifyLeftClick(QToolButton *button);
  void btTillRiktUpClick(int tag);
  void seShapeLineChange(QObject *sender);
  void tShapeRectClick(QToolButton *button);
  void udShapeLineChangingEx(bool up);
  void cbCardTypeChange(QObject *sender);
  void btCardFramClick(QToolButton *button);
  void btCardUpClick(QToolButton *button);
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
  // The rich-text tool bar shows the format at the editor's caret (and is
  // enabled); the data-field token editor on the current object's editor.
  void ShowRichTextFormat(TTransparentRichEdit *editor);
  void tbRtfDatafieldClick();

  // Image settings: the "Image" page for fixed pictures (104) and variable
  // pictures (105): the picture file, the proportions, the data and
  // anchoring of a variable picture, a transparent colour (a corner of the
  // picture or a colour) with its tolerance and edge search, and the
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
  void cbTransparentColorDrawItem(QPainter &painter, const QRect &rect, int index, bool selected);
  // The floating slider below the button, editing the button's "tag".
  void ShowFloatingSlider(QWidget *button, int maximum, int frequency, int minimum);
  // The colour of the picture's pixel at a keypad anchor (-1: the anchor of
  // the object's trp); kNoColour for no anchor.
  qint32 AnchorColourOf(int objectId, int anchor);
  // Chooses the first "#<n>..." item; false when there is none.
  static bool SelectAnchorItem(QComboBox *box, int n);
  // The icon of an index of the page's image list (24..28 anchoring, 38
  // grey scale, 45 no effect, 46 lines).
  static QIcon ImageListIcon(int index);
  // Keeps edPhotoData, the frame under the picture-data box, as wide as its panel.
  void paPhotoDataResize();

  void SelectionChanged() override;
  void HistoryApplied() override;

  bool JustExit = false;
  // Page "Text".
  QComboBox *cbFontName;
  QComboBox *cbFontSize;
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
  TColourCombo *cbShapePenColor;
  TColourCombo *cbShapeBrushColor;
  // Page "Card".
  QComboBox *cbCardType;
  QLabel *laCardTypeLabel;
  QToolButton *btCardFram;
  QToolButton *btCardBak;
  QToolButton *btCardUp;     // tag 0
  QToolButton *btCardRight;  // tag 90
  QToolButton *btCardDown;   // tag 180
  QToolButton *btCardLeft;   // tag 270
  // Page "Barcode".
  QComboBox *cbBarType;
  QLabel *laBarTypeLabel;
  QToolButton *btBarcodeText;
  QCheckBox *ckBarCheck;
  QComboBox *cbBarCheckType;
  QWidget *paBarCodeDatamatrix;
  QComboBox *cbBarCodeDatamatrixType;
  QComboBox *cbBarCodeDatamatrixSize;
  QWidget *paBarLineBreak;
  QComboBox *cbBarLineBreak;
  // Page "IF".
  QComboBox *cbIFFontName;
  QComboBox *cbIFFontSize;
  QToolButton *btIFBold;
  QToolButton *btIFItalic;
  QToolButton *btIFFontColor;
  QToolButton *btIFFillColor;
  QComboBox *cbIFDatafield;
  QCheckBox *ckIFLabel;
  QCheckBox *ckIFFreeHeight;
  QLineEdit *edIFFixedText;
  QLabel *laIFFixedText;
  // Page "Rtf".
  QComboBox *cbRtfFontName;
  QComboBox *cbRtfFontSize;
  QToolButton *tbRtfBold;
  QToolButton *tbRtfItalic;
  QToolButton *tbRtfColor;
  QToolButton *tbRtfAlignLeft;    // tag 1
  QToolButton *tbRtfAlignCenter;  // tag 2
  QToolButton *tbRtfAlignRight;   // tag 3
  QToolButton *tbRtfDatafield;
  // The font colour menu (items tagged 0 to 17) and the data-field popup of
  // the rich-text editors and of the variable picture's data box.
  QMenu *pmFontColor;
  TInsertFieldMenu *pmInsertField;
  // Page "Image".
  QStackedWidget *nbImage;  // pages "Logo", "Photo"
  QLabel *laFileNameLabel;
  QLineEdit *eFileName;  // its tool tip holds the full path
  QToolButton *btnOpenFile;
  QLabel *laPhotoData;
  QWidget *paPhotoData;
  QTextEdit *rePhotoData;
  QLineEdit *edPhotoData;
  QToolButton *btPhotoData;
  QToolButton *btPhotoAdjust;
  QMenu *pmDbImageAdjust;
  QStackedWidget *nbTypImage;  // pages "Default", "Sign", "DB"
  QToolButton *btRatio;
  QLabel *laTransparent;
  TColourCombo *cbTransparentColor;
  QLabel *laTolerance;
  QToolButton *btTolerance;  // "tag": the tolerance
  QToolButton *btTransparentMagic;
  QSpinBox *udTransparentFeather;  // the edge growth with its arrows
  QToolButton *btImageFX;
  QMenu *pmImageFX;
  QAction *miImFxNone;
  QAction *miImFxGray;
  QAction *miImFxLines;
  QFrame *paFloating;  // "tag": the button the slider edits
  QSlider *tbFloating;

 private:
  void BuildPropertyPages();
  void ConnectPropertyPanel();
  void FillTextPage(const QList<DesignObject *> &objects);
  void FillShapePage(const QList<DesignObject *> &objects);
  void FillCardPage(const QList<DesignObject *> &objects);
  void FillBarcodePage(const QList<DesignObject *> &objects);
  void FillIFPage(const QList<DesignObject *> &objects);

  DesignerDocument &document_;
  DesignLayout &layout_;
  TCardSurface &surface_;
  QWidget *host_;
  QWidget *keyTrap_ = nullptr;
  QObject *sliderWatcher_ = nullptr;
  QWidget *fontColourSource_ = nullptr;
  QString fontSizeShown_;
  QString lineWidthShown_;
};
