// The rulers along the card and the position display, a view of the
// document: the rulers (Linjalx2 on top in Panel2, Linjalx1 at the left in
// Panel3) take the card's millimetres and the zoom and follow the scroll
// box; markers on them show the current object's edges and middle and the
// pointer, and the position boxes its measures. The rulers, with the
// scroll box holding the card, are the layout page, shown once a layout is.
#pragma once

#include <QObject>

#include "designer/core/designer_document.h"
#include "designer/ui/designer_bars.h"

class QScrollArea;
class TLinjalx;

class TRulers : public QObject, public DocumentObserver {
 public:
  // The rulers' panels are made in parent; the scroll box holds the card.
  TRulers(DesignerDocument &document, DesignerBars &bars, QScrollArea *scrollBox, QWidget *parent);
  ~TRulers() override;

  // The rulers take the card's millimetres and the zoom, and follow the
  // scroll box.
  void AlignRulers();
  // The position boxes and the ruler markers of an object.
  void ShowObjectPosition(int objectId);
  void ShowCurrentObjectPosition();
  // The current object's position, when there is one.
  void SetObjPos();
  void HidePositionMarkers();
  // The pointer's markers at (x, y) on the card.
  void ShowPointer(int x, int y);

  bool NoShowCompPos = false;  // no position display while a band selects

  QWidget *Panel2;
  QWidget *Panel3;
  TLinjalx *Linjalx1;  // left
  TLinjalx *Linjalx2;  // top
  QWidget *ImPosLeftTop;    // top ruler: the current object's left, middle, right
  QWidget *ImPosMidTop;
  QWidget *ImPosWidthTop;
  QWidget *ImPosMouseTop;   // and the pointer
  QWidget *ImPosTopLeft;    // left ruler: top, middle, bottom
  QWidget *ImPosMidLeft;
  QWidget *ImPosHeightLeft;
  QWidget *ImPosMouseLeft;

  void LayoutPageShown() override;
  void ZoomChanged() override;
  void CurrentObjectPlaced() override;
  void HistoryApplied() override;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  DesignerDocument &document_;
  DesignerBars &bars_;
  QScrollArea *scrollBox_;
};
