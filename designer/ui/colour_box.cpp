/*
 * Fills, paints and reads the combo boxes in which a colour is chosen. An item's kind is told from
 * its text alone: "(" opens the no-colour item, "#" a corner anchor, "..." marks the free colour,
 * and other texts not starting with "_" count as table colours. A table colour is found by the
 * item's distance from the first such item, so the same functions serve boxes with and without
 * anchors. The free colour lives in the box's "hint" property, which choosing or selecting a
 * colour writes and painting reads back.
 */
#include "designer/ui/colour_box.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/text_helpers.h"
#include "designer/core/property_values.h"
#include "layout_engine/images/bitmap_helpers.h"
#include "layout_engine/images/pixel_effects.h"

namespace {

// Indexed by an item's distance from the first colour item, so the order has to agree with
// StandardColourNames() and with the index IndexOfVgaColor() gives.
const char *const kColourHex[] = {"000000", "800000", "008000", "808000", "000080", "800080",
                                  "008080", "808080", "C0C0C0", "FF0000", "00FF00", "FFFF00",
                                  "0000FF", "FF00FF", "00FFFF", "FFFFFF"};
const char *const kCorners[] = {"#1:Nere till vänster", "#7:Uppe till vänster", "#9:Uppe till höger",
                                "#3:Nere till höger"};
const char kHintProperty[] = "hint";

// Sends the list's rows through the box's virtual DrawItem, so one override changes the list and
// the closed box together.
class ColourItemDelegate : public QStyledItemDelegate {
 public:
  ColourItemDelegate(TColourCombo *box) : QStyledItemDelegate(box), box_(box) {}
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    box_->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
  }

 private:
  TColourCombo *box_;
};

bool IsNoneItem(const QString &text) { return text.startsWith(QLatin1Char('(')); }
bool IsFreeItem(const QString &text) { return text.contains(QStringLiteral("...")); }
bool IsCornerItem(const QString &text) { return text.startsWith(QLatin1Char('#')); }

// Gives -1 when no item passes the test; callers have to allow for it.
int FirstIndex(const QComboBox *box, bool (*test)(const QString &)) {
  for (int i = 0; i < box->count(); ++i)
    if (test(box->itemText(i))) return i;
  return -1;
}

// In a TColourCombo this is 1 without anchors and 5 with the four anchors after "(Ingen)".
int FirstColourIndex(const QComboBox *box) {
  for (int i = 0; i < box->count(); ++i) {
    const QString text = box->itemText(i);
    if (!IsNoneItem(text) && !IsCornerItem(text) && !IsFreeItem(text) && !text.startsWith(QLatin1Char('_')))
      return i;
  }
  return -1;
}

QString HintOf(const QComboBox *box) { return box->property(kHintProperty).toString(); }

// A changed dynamic property does not repaint a widget, hence the update.
void SetHintOf(QComboBox *box, const QString &hint) {
  box->setProperty(kHintProperty, hint);
  box->update();
}

// The colour of the hint, black when it is not six hex digits.
QColor HintColour(const QComboBox *box) {
  quint8 r = 0;
  quint8 g = 0;
  quint8 b = 0;
  // The parse can fail by returning false or by throwing; both end at black.
  try {
    if (ParseHexRgb(HintOf(box), r, g, b)) return QColor(r, g, b);
  } catch (const ConversionError &) {
  }
  return QColor(0, 0, 0);
}

QColor FromValue(qint32 colour) { return QColor(ColorValueToRgb(colour)); }

qint32 ToValue(const QColor &colour) { return RgbToColorValue(colour.rgb()); }

}  // namespace

// The order of the items matters: the colours have to stand together, as their positions are
// turned into table indexes.
TColourCombo::TColourCombo(QWidget *parent, bool withCorners) : QComboBox(parent) {
  addItem(QStringLiteral("(Ingen)"));
  if (withCorners)
    for (const char *corner : kCorners) addItem(QString::fromUtf8(corner));
  for (const QString &name : StandardColourNames()) addItem(name);
  addItem(QStringLiteral("Välj..."));
  setItemDelegate(new ColourItemDelegate(this));
  setHint(QStringLiteral("000000"));
}

QString TColourCombo::Hint() const { return HintOf(this); }

void TColourCombo::setHint(const QString &hint) { SetHintOf(this, hint); }

// The style draws the frame and arrow, and DrawItem the content, so the closed box shows the
// swatch too. With no current item the field stays empty.
void TColourCombo::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  if (currentIndex() >= 0) DrawItem(painter, field, currentIndex(), false);
}

void TColourCombo::DrawItem(QPainter &painter, const QRect &rect, int index, bool selected) const {
  cbShapeBrushColorDrawItem(painter, rect, this, index, selected);
}

// A table colour gives the first colour item plus its table index: index 2 in a box with anchors
// is item 5 + 2 = 7. Other colours give the free item, or -1 when the box has none.
int ComboColourIndex(qint32 colour, const QComboBox *box) {
  if (colour == kNoColour) return qMax(0, FirstIndex(box, IsNoneItem));
  const int table = IndexOfVgaColor(quint32(colour));
  if (table >= 0 && FirstColourIndex(box) >= 0) return FirstColourIndex(box) + table;
  return FirstIndex(box, IsFreeItem);
}

bool IsNoColourChosen(const QComboBox *box) {
  // Without the first test an empty choice (-1) would equal the -1 of a box that has no such item.
  return box->currentIndex() >= 0 && box->currentIndex() == FirstIndex(box, IsNoneItem);
}

qint32 ColourFromCombo(QComboBox *box, qint32 current, bool *cancelled) {
  if (cancelled) *cancelled = false;
  const QString text = box->currentText();
  if (box->currentIndex() < 0 || IsNoneItem(text) || IsCornerItem(text) || text.startsWith(QLatin1Char('_')))
    return kNoColour;
  if (IsFreeItem(text)) {
    QColorDialog dialog(box);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // kNoColour is a marker and no real colour, so the dialog then opens at black.
    dialog.setCurrentColor(current == kNoColour ? QColor(0, 0, 0) : FromValue(current));
    if (HookModalDialog(&dialog) != QDialog::Accepted) {
      // The box still stands on the free item after a cancel; a caller that wants the old item
      // back has to select it.
      if (cancelled) *cancelled = true;
      return current;
    }
    const qint32 chosen = ToValue(dialog.currentColor());
    SetHintOf(box, ColorToHexRgb(chosen));
    return chosen;
  }
  // In a box without anchors item 10 gives 10 - 1 = 9, "FF0000". The range check keeps an item
  // beyond the 16 colours from reading past the table.
  const int table = box->currentIndex() - FirstColourIndex(box);
  if (table < 0 || table >= 16) return kNoColour;
  return HexRgbToColor(QString::fromLatin1(kColourHex[table]));
}

qint32 ColourOfChoice(const QComboBox *box) {
  const QString text = box->currentText();
  if (box->currentIndex() < 0 || IsNoneItem(text) || IsCornerItem(text) || text.startsWith(QLatin1Char('_')))
    return kNoColour;
  if (IsFreeItem(text)) return ToValue(HintColour(box));
  const int table = box->currentIndex() - FirstColourIndex(box);
  if (table < 0 || table >= 16) return kNoColour;
  return HexRgbToColor(QString::fromLatin1(kColourHex[table]));
}

// A cancelled dialog gives current back here, with no sign that it was cancelled.
QString ColourFromComboHex(QComboBox *box, qint32 current) {
  const qint32 colour = ColourFromCombo(box, current);
  return colour == kNoColour ? QString() : ColorToHexRgb(colour);
}

void SelectColourInCombo(QComboBox *box, qint32 colour) {
  // The hint is set before the index, because setCurrentIndex can signal a change and a receiver
  // may read the hint.
  SetHintOf(box, colour == kNoColour ? QStringLiteral("000000") : ColorToHexRgb(colour));
  box->setCurrentIndex(ComboColourIndex(colour, box));
  box->update();
}

void SelectColourInComboHex(QComboBox *box, const QString &hex) {
  qint32 colour = -1;
  try {
    colour = HexRgbToColor(hex);
  } catch (const ConversionError &) {
    colour = 0;  // not six hex digits: black
  }
  // A negative result of the parse counts as no colour, while an unreadable text has become black
  // above.
  SelectColourInCombo(box, colour < 0 ? kNoColour : colour);
}

void cbShapeBrushColorDrawItem(QPainter &painter, const QRect &rect, const QComboBox *box, int index,
                               bool selected) {
  const QPalette palette = box->palette();
  painter.save();
  painter.fillRect(rect, selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
  const QString text = box->itemText(index);
  // Centred in the height: a row 20 high puts the swatch (20 - 11) / 2 = 4 pixels down.
  const QRect swatch(rect.left() + 2, rect.top() + (rect.height() - 11) / 2, 11, 11);
  painter.setPen(QPen(palette.color(QPalette::Text), 1));
  if (IsNoneItem(text) || IsCornerItem(text)) {
    painter.setBrush(Qt::NoBrush);
  } else if (IsFreeItem(text)) {
    painter.setBrush(HintColour(box));
  } else {
    const int table = index - FirstColourIndex(box);
    painter.setBrush(table >= 0 && table < 16 ? FromValue(HexRgbToColor(QString::fromLatin1(kColourHex[table])))
                                              : QColor(0, 0, 0));
  }
  // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so it is shrunk
  // to stay 11 wide.
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
  painter.setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
  const QRect textRect(swatch.right() + 1 + 4, rect.top(), rect.width() - (swatch.right() + 5 - rect.left()),
                       rect.height());
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
  painter.restore();
}
