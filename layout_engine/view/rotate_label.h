// The text control of the card view and the designer: a label that draws its
// text turned by 0, 90, 180 or 270 degrees (counter-clockwise on screen),
// with extra space between the characters, an opacity, and optional
// clipping to its box. It has no background of its own while Transparent is
// on, so the controls beneath show through.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "layout_engine/view/layout_control.h"

class QPainter;

enum TzrAngle { ang0, ang90, ang180, ang270 };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

class TzrRotateLabel : public QWidget, public LayoutControl {
 public:
  // Transparent on, AutoSize off, ang0, opacity 100.
  explicit TzrRotateLabel(QWidget *parent = nullptr);

  const QString &Caption() const { return caption_; }
  // Repaints; with AutoSize the box takes the text's size.
  void setCaption(const QString &text);

  TzrAngle Angle() const { return angle_; }
  // Exchanges width and height when the new angle turns the text between
  // horizontal and vertical, except while loading; repaints.
  void setAngle(TzrAngle angle);

  bool WordWrap() const { return wordWrap_; }
  void setWordWrap(bool on);

  // Set by whoever builds the control from stored properties: an angle
  // change then keeps the box as it is.
  bool isLoading() const { return loading_; }
  void setLoading(bool on) { loading_ = on; }

  // The font height in the sense of layouts: negative values are the
  // character height in pixels (the font's pixel size).
  int FontHeight() const;
  void setFontHeight(int height);

  // Copies the box, the text, Color, Alignment, Transparent, the font,
  // Angle, ClipText and ExtraSpace; WordWrap and Opacity stay.
  void Assign(const TzrRotateLabel &source);

  // The line height of the control's font (the height of "ABC").
  int GetTxHeight() const;

  // Draws the text on canvas with (x, y) as the top-left corner of the box.
  // The four integers scale the box for the text origin only.
  void CustomPaint(int x, int y, QPainter &canvas, int widthNum, int widthDen, int heightNum,
                   int heightDen) const;

  // PaintLabelAt of this label.
  bool paintAt(QPainter &painter) const override;

  // Plain properties, read at the next paint.
  QColor FontColor = Qt::black;
  QColor Color = Qt::white;  // the text's background when not Transparent
  TAlignment Alignment = taLeftJustify;
  TTextLayout Layout = tlTop;
  bool Transparent = true;
  bool AutoSize = false;
  bool ClipText = false;
  int ExtraSpace = 0;  // percent of the text height
  int Opacity = 100;   // percent
  // The layout line the control was built from (with the view's own
  // entries), and its kind code.
  QString Hint;
  int Tag = 0;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QString caption_;
  TzrAngle angle_ = ang0;
  bool wordWrap_ = false;
  bool loading_ = false;
};

// Draws the label onto another canvas at the label's own position, with its
// opacity.
void PaintLabelAt(const TzrRotateLabel &label, QPainter &canvas);

// The opacity a painter draws with for an opacity percentage: what is left
// when the background keeps the blend alpha round((100 - percent) x 2.55).
double PainterOpacity(int percent);
