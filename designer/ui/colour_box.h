// The designer's colour boxes: "(Ingen)", optionally the picture corners
// ("#1:Nere till vänster" ...), the 16 standard colours "Svart" ... "Vit" and
// "Välj...", whose colour is kept in the box's hint as RRGGBB. Colours are
// layout colour values (red in the low byte); no colour is kNoColour.
#pragma once

#include <QComboBox>
#include <QString>

class QPainter;
class QRect;

inline constexpr qint32 kNoColour = 0x1FFFFFFF;

class TColourCombo : public QComboBox {
 public:
  // With corners the four picture corner anchors follow "(Ingen)".
  explicit TColourCombo(QWidget *parent = nullptr, bool withCorners = false);

  // The free colour as RRGGBB.
  QString Hint() const;
  void setHint(const QString &hint);
  // Draws item index into rect (the list's rows and the closed box): by
  // default cbShapeBrushColorDrawItem.
  virtual void DrawItem(QPainter &painter, const QRect &rect, int index, bool selected) const;

 protected:
  void paintEvent(QPaintEvent *event) override;
};

int ComboColourIndex(qint32 colour, const QComboBox *box);
bool IsNoColourChosen(const QComboBox *box);
// The chosen colour: none for "(Ingen)" and the anchors; "Välj..." asks the
// colour dialog preset to current (a cancel gives current and sets
// *cancelled); otherwise the table colour.
qint32 ColourFromCombo(QComboBox *box, qint32 current, bool *cancelled = nullptr);
// The colour the box shows without asking: none, the hint's colour for
// "Välj...", or the table colour.
qint32 ColourOfChoice(const QComboBox *box);
QString ColourFromComboHex(QComboBox *box, qint32 current);
void SelectColourInCombo(QComboBox *box, qint32 colour);
void SelectColourInComboHex(QComboBox *box, const QString &hex);
// Draws item index of the box into rect: a swatch 11 pixels wide, 2 pixels
// in, and the text 4 pixels right of it.
void cbShapeBrushColorDrawItem(QPainter &painter, const QRect &rect, const QComboBox *box, int index,
                               bool selected);
