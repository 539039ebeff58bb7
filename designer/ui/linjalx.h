// TLinjalx: the millimetre ruler along an edge of a drawing area. A tick
// every millimetre at the zoom, a long tick every linLong-th, a labelled
// major tick every linText-th; the part the card (or page) covers, ActiveSz
// millimetres from the start, is shaded. The ruler has no mouse behaviour.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QPainter;

enum TLinjalxSida { lsLeft, lsTop, lsRight, lsBottom };

struct LinjalxScale {
  double linPix = 4.0;  // pixels per millimetre at zoom 1.0
  int linText = 10;     // every linText-th tick is major, with a label
  int linTextOut = 1;   // the label of tick i is i div linTextOut
  int linLong = 5;      // every linLong-th other tick is long
};

enum class RulerTickKind { Major, Long, Short };

struct RulerTick {
  RulerTickKind kind;
  int pos;        // along the ruler
  int start;      // across the ruler, where the tick begins; it runs to the card-side edge
  QString label;  // major ticks only
};

// The pixels between ticks at the zoom: linPix x zoom rounded (halves to
// even), at least 1 so that painting always ends.
int RulerStep(double linPix, double zoom);

// The ticks of a ruler of width x height pixels on the side, in order.
QList<RulerTick> RulerTicks(TLinjalxSida side, double zoom, const LinjalxScale &scale, int width, int height);

class TLinjalx : public QWidget {
 public:
  explicit TLinjalx(QWidget *parent = nullptr);

  TLinjalxSida Sida() const { return sida_; }
  void setSida(TLinjalxSida sida);
  double Zr() const { return zr_; }
  void setZr(double zoom);
  double ActiveSz() const { return activeSz_; }
  void setActiveSz(double millimetres);
  QColor ActiveColor() const { return activeColor_; }
  void setActiveColor(const QColor &colour);
  // The ruler's own fill (the inherited Color).
  QColor Color() const { return palette().color(QPalette::Window); }

  void SetProp(double lPix, int lText, int lTextOut, int lLong);
  const LinjalxScale &scale() const { return scale_; }

  // Draws the ruler as it shows on a painter of its size.
  void PaintRuler(QPainter &painter) const;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  TLinjalxSida sida_ = lsTop;
  double zr_ = 1.0;
  double activeSz_ = 0.0;
  QColor activeColor_;
  LinjalxScale scale_;
};
