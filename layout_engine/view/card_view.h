// The on-screen card view: every line of a card layout (and of its back
// side) becomes a control on a panel the caller owns, the card fitted to the
// panel and centred in it; afterwards the caller fills the controls field by
// field without building them again. Main thread only.
//
// The panels stay the caller's: the view never resizes them, keeps no
// pointer to them after a call, and never frees a component whose Tag is
// 999. A panel's Hint is its dynamic property "hint"; a component's Tag is
// the member of the view's controls, or the dynamic property "tag" of any
// other widget.
#pragma once

#include <QString>

class ImageControl;
class Picture;
class QObject;
class QPainter;
class QWidget;
class TzrRotateLabel;

// The two panels, each optional, as distinct types so that they cannot be
// swapped in a call.
struct FrontPanel {
  explicit FrontPanel(QWidget *widget = nullptr) : Widget(widget) {}
  QWidget *Widget;
};
struct BackPanel {
  explicit BackPanel(QWidget *widget = nullptr) : Widget(widget) {}
  QWidget *Widget;
};
// The record field a value belongs to.
struct FieldName {
  explicit FieldName(QString name) : Name(std::move(name)) {}
  QString Name;
};

// Kind codes of the view's controls besides the object kinds 101 to 113.
constexpr int kCallerTag = 999;       // the caller's own components
constexpr int kMagneticFieldTag = 9991;
constexpr int kBackFieldTagBase = 1000;

// Builds the view of the layout file on the front panel and of its back side
// (the header's bak, ".vxc" beside the file) on the back panel, which is
// hidden when there is no back file. The line lists are shared with the
// print jobs and read again only when a file's key changed. False, with
// nothing changed, while a print job runs or when the file does not exist.
bool ShowLayoutOnPanel(const QString &FileName, FrontPanel front, BackPanel back);

// Builds the control of one layout line on the panel; the header ("csz")
// fits the card to the panel instead. Throws when the line's values are bad;
// a control that is not yet on the panel then is not shown.
void CreateLayoutObjectControl(const QString &line, QWidget &panel);

// Photo boxes of the kind (Tag 105): "34" photo, "41" signature take
// Source's picture (cleared without one); "DB" loads each box's database
// image named by its print variable. Labels with that Tag show Kind.
void FillLayoutControls(const QString &Kind, int Tag, QWidget &panel, const Picture *Source);
void FillLayoutControlsAll(const QString &Kind, int Tag, FrontPanel front, BackPanel back, const Picture *Source);

// Gives the value of one record field to the data texts, database images
// and barcode pictures that name the field.
void UpdateDataTexts(const QString &Value, const FieldName &name, QWidget &panel);
void UpdateDataTextsAll(const QString &Value, const FieldName &name, FrontPanel front, BackPanel back);

// A field value shaped by the width after the "[DB]" marker of dat: a longer
// value is cut, a shorter whole number gets zeros in front, anything else
// stays.
QString ApplyFieldWidth(const QString &value, const QString &dat);

// Grows a label's box to the lines of a text holding CR LF.
void GrowMultiLineLabel(TzrRotateLabel &label, const QString &text);
// The last label of the same text group placed on the panel before the
// label, or null.
TzrRotateLabel *FindGroupPredecessor(const TzrRotateLabel &label, const QWidget &panel);
// Puts the label right after (or, right-justified, right before) the text
// of its group predecessor.
void PlaceAfterGroupPredecessor(TzrRotateLabel &label, const QWidget &panel);
// Shrinks the font of a label whose text is longer than its box, and gives
// back the font it had once a shorter text is set. Measured with the
// canvas's font metrics, or the label's own when canvas is null.
void FitLabelFont(TzrRotateLabel &label, QPainter *canvas);

// A barcode picture ("bam") of its line's tdt, and again of a field value
// with the line's check characters and width.
void DrawBarcodeImage(ImageControl &image, const QString &line);
void RedrawBarcodeImage(ImageControl &image, const QString &value);

// The Tag and the Hint of a panel's component as the view reads them.
int ComponentTag(const QObject &component);
QString ComponentHint(const QObject &component);
