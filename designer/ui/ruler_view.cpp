/*
 * Keeps two rulers, their position markers and the position boxes in step with a card that scrolls
 * and zooms. Document notifications, scroll bar changes and panel resizes all lead to one of two
 * paths: AlignRulers rescales and shifts the rulers, ShowObjectPosition fills the boxes and moves
 * the object markers. Both read the layout and the scroll values afresh on each call, so no
 * position is cached. Card x coordinates map to Panel2 by adding 24, the width of the left ruler,
 * and subtracting the horizontal scroll; y coordinates map to Panel3 by subtracting the vertical
 * scroll alone.
 */
#include "designer/ui/ruler_view.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "designer/core/units.h"
#include "designer/ui/linjalx.h"

namespace {

// A marker on a ruler: a thin line across it with a small arrow at the
// card's side.
class RulerMarker : public QWidget {
 public:
  // The sizes match the panels' fixed 20 pixel height and 24 pixel width, so a marker spans its
  // ruler. The line runs at offset 2 of the 5 pixel thickness, which is why callers place a marker
  // 2 pixels before the spot it marks.
  RulerMarker(QWidget *ruler, const char *name, bool top, QColor colour)
      : QWidget(ruler), top_(top), colour_(colour) {
    setObjectName(QLatin1String(name));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (top)
      resize(5, 20);
    else
      resize(24, 5);
    // An explicitly hidden child stays hidden when its panel is shown, so no marker appears before
    // it has been given a position.
    hide();
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setPen(colour_);
    painter.setBrush(colour_);
    if (top_) {
      painter.drawLine(2, 0, 2, height());
      // At height 20 the triangle is (0,16), (4,16), (2,19), with its tip on the line at the
      // card's edge.
      painter.drawPolygon(QPolygon({QPoint(0, height() - 4), QPoint(4, height() - 4), QPoint(2, height() - 1)}));
    } else {
      painter.drawLine(0, 2, width(), 2);
      painter.drawPolygon(QPolygon({QPoint(width() - 4, 0), QPoint(width() - 4, 4), QPoint(width() - 1, 2)}));
    }
  }

 private:
  bool top_;
  QColor colour_;
};

QString KeyEntry(const DesignObject &object, const char *key) {
  return FindTagValueExact(QLatin1String(key), object.keyText);
}

}  // namespace

// The panels belong to parent and are not deleted here. The document must outlive this object,
// because the destructor deregisters from it.
TRulers::TRulers(DesignerDocument &document, DesignerBars &bars, QScrollArea *scrollBox, QWidget *parent)
    : document_(document), bars_(bars), scrollBox_(scrollBox) {
  Panel2 = new QWidget(parent);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedHeight(20);
  Panel3 = new QWidget(parent);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setFixedWidth(24);
  Linjalx2 = new TLinjalx(Panel2);
  Linjalx2->setObjectName(QStringLiteral("Linjalx2"));
  Linjalx2->setSida(lsTop);
  Linjalx1 = new TLinjalx(Panel3);
  Linjalx1->setObjectName(QStringLiteral("Linjalx1"));
  Linjalx1->setSida(lsLeft);
  ImPosLeftTop = new RulerMarker(Panel2, "ImPosLeftTop", true, Qt::blue);
  ImPosMidTop = new RulerMarker(Panel2, "ImPosMidTop", true, Qt::blue);
  ImPosWidthTop = new RulerMarker(Panel2, "ImPosWidthTop", true, Qt::blue);
  ImPosMouseTop = new RulerMarker(Panel2, "ImPosMouseTop", true, Qt::red);
  ImPosTopLeft = new RulerMarker(Panel3, "ImPosTopLeft", false, Qt::blue);
  ImPosMidLeft = new RulerMarker(Panel3, "ImPosMidLeft", false, Qt::blue);
  ImPosHeightLeft = new RulerMarker(Panel3, "ImPosHeightLeft", false, Qt::blue);
  ImPosMouseLeft = new RulerMarker(Panel3, "ImPosMouseLeft", false, Qt::red);
  // The rulers follow their panels' sizes and the scroll box.
  Panel2->installEventFilter(this);
  Panel3->installEventFilter(this);
  connect(scrollBox_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { AlignRulers(); });
  connect(scrollBox_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { AlignRulers(); });
  // The rulers and the card appear with a layout.
  Panel2->hide();
  Panel3->hide();
  document_.AddObserver(this);
}

TRulers::~TRulers() { document_.RemoveObserver(this); }

bool TRulers::eventFilter(QObject *watched, QEvent *event) {
  // AlignRulers resizes only the rulers inside the panels, so it does not trigger this filter
  // again. The event is still passed on.
  if ((watched == Panel2 || watched == Panel3) && event->type() == QEvent::Resize) AlignRulers();
  return QObject::eventFilter(watched, event);
}

void TRulers::AlignRulers() {
  const DesignLayout &layout = document_.layout();
  const int h = scrollBox_->horizontalScrollBar()->value();
  const int v = scrollBox_->verticalScrollBar()->value();
  const QString hint = layout.cardHint;
  Linjalx2->setZr(layout.zoom);
  Linjalx1->setZr(layout.zoom);
  const QString wid = FindTagValueExact(QStringLiteral("wid"), hint);
  const QString hei = FindTagValueExact(QStringLiteral("hei"), hint);
  // A width given in the card hint wins. Otherwise it is worked out from pixels at 4 per
  // millimetre times the zoom: 800 pixels at zoom 2 give 100.
  Linjalx2->setActiveSz(wid.isEmpty() ? layout.cardWidth / 4.0 / layout.zoom : StrToFloatAnySep(wid));
  Linjalx1->setActiveSz(hei.isEmpty() ? layout.cardHeight / 4.0 / layout.zoom : StrToFloatAnySep(hei));
  // The ruler grows by the amount it is shifted, so its far end stays at the panel's edge. With a
  // panel 800 wide and a scroll of 100 it starts at -76 and is 876 wide, ending at 800.
  Linjalx2->setGeometry(24 - h, 0, Panel2->width() - 24 + h, Panel2->height());
  Linjalx1->setGeometry(0, -v, Panel3->width(), Panel3->height() + v);
}

void TRulers::ShowObjectPosition(int objectId) {
  const DesignLayout &layout = document_.layout();
  const DesignObject *object = FindDesignObject(layout, objectId);
  // An early return leaves the boxes and markers as they were; it does not clear them.
  if (NoShowCompPos || object == nullptr) return;
  const QRect b = object->bounds;
  const auto show = [object, &layout](QLineEdit *edit, const char *key, int pixels) {
    // An object with key text shows its stored entry as written; only one without it has its
    // pixels converted at the current zoom.
    edit->setText(object->keyText.isEmpty() ? PixelsToMM(pixels, layout.zoom) : KeyEntry(*object, key));
  };
  show(bars_.eTop, "top", b.top());
  show(bars_.eLeft, "lft", b.left());
  show(bars_.eWidth, "wid", b.width());
  show(bars_.eHeight, "hei", b.height());
  const int h = scrollBox_->horizontalScrollBar()->value();
  const int v = scrollBox_->verticalScrollBar()->value();
  // With top 40, height 30 and scroll 10 the marker goes to 43, so its line falls on 45, the
  // middle at 55 less the scroll.
  ImPosMidLeft->move(ImPosMidLeft->x(), b.height() / 2 + b.top() - v - 2);
  ImPosTopLeft->move(ImPosTopLeft->x(), b.top() - v - 2);
  ImPosHeightLeft->move(ImPosHeightLeft->x(), b.top() + b.height() - v - 2);
  // The 22 is the 24 pixel offset of the card less the 2 pixels to the marker's line.
  ImPosMidTop->move(b.width() / 2 + b.left() - h + 22, ImPosMidTop->y());
  ImPosLeftTop->move(b.left() - h + 22, ImPosLeftTop->y());
  ImPosWidthTop->move(b.left() + b.width() - h + 22, ImPosWidthTop->y());
  for (QWidget *marker : {ImPosMidLeft, ImPosTopLeft, ImPosHeightLeft, ImPosMidTop, ImPosLeftTop, ImPosWidthTop}) {
    marker->show();
    // The ruler is a sibling widget in the same panel, so the marker has to be stacked above it.
    marker->raise();
  }
}

void TRulers::ShowCurrentObjectPosition() { ShowObjectPosition(document_.Fcomponent); }

void TRulers::SetObjPos() {
  // An id of 0 means no current object; the display is then left unchanged.
  if (document_.Fcomponent != 0) ShowCurrentObjectPosition();
}

void TRulers::HidePositionMarkers() {
  for (QWidget *marker :
       {ImPosLeftTop, ImPosMidTop, ImPosWidthTop, ImPosTopLeft, ImPosMidLeft, ImPosHeightLeft, ImPosMouseTop})
    marker->hide();
}

void TRulers::ShowPointer(int x, int y) {
  const int h = scrollBox_->horizontalScrollBar()->value();
  const int v = scrollBox_->verticalScrollBar()->value();
  ImPosMouseTop->move(x + 22 - h, ImPosMouseTop->y());
  ImPosMouseLeft->move(ImPosMouseLeft->x(), y - v - 1);
  ImPosMouseTop->show();
  ImPosMouseTop->raise();
  ImPosMouseLeft->show();
  ImPosMouseLeft->raise();
}

void TRulers::LayoutPageShown() {
  // The constructor hid both panels, so this is what first makes the rulers visible. Aligning
  // afterwards picks up the new layout's card size and zoom even when no panel changes size.
  Panel2->show();
  Panel3->show();
  scrollBox_->show();
  AlignRulers();
}

void TRulers::ZoomChanged() { AlignRulers(); }

void TRulers::CurrentObjectPlaced() { ShowCurrentObjectPosition(); }

void TRulers::HistoryApplied() { SetObjPos(); }
