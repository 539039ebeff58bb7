/*
 * Copies the state behind a property page out of a design object's widget and puts it back for
 * undo and redo. Both directions find the widget's class by a chain of dynamic casts, and the page
 * number stored in the snapshot tells which fields were filled. Capturing and restoring therefore
 * have to change together: a field added to one needs its counterpart in the other. A null widget
 * or one of another class yields a snapshot with just the page, and restoring to it does nothing.
 */
#include "designer/ui/undo_objects.h"

#include "common/text/tagged_records.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/pixel_effects.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/two_of_five.h"

namespace {

// This and ColourOf are a pair for storing colours as numbers. Alpha is not carried, so a restored
// colour is opaque.
qint32 ColourValue(const QColor &colour) { return RgbToColorValue(colour.rgb()); }
QColor ColourOf(qint32 value) { return QColor(ColorValueToRgb(value)); }

int AlignmentCode(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify:
      return 1;
    case taCenter:
      return 2;
    default:
      return 0;
  }
}

// Reverses AlignmentCode: 1 is right, 2 is centre, and 0 or an unknown code falls back to left.
TAlignment AlignmentOf(int code) { return code == 1 ? taRightJustify : code == 2 ? taCenter : taLeftJustify; }

// A missing or empty trp and the value 0 mean opaque; anything else means transparent.
bool TransparentByKey(const QString &keyText) {
  const QString trp = FindTagValueExact(QStringLiteral("trp"), keyText);
  return !trp.isEmpty() && trp != QLatin1String("0");
}

}  // namespace

PropertySnapshot ObjectPropertyText(const QWidget *object, int page) {
  PropertySnapshot s;
  s.page = page;
  if (const auto *label = dynamic_cast<const TzrRotateLabel *>(object)) {
    s.keyText = label->Hint;
    // Other pages of a text record only its key text. The font fields then keep their defaults, so
    // restoring must test the page before it uses them.
    if (page == 1) {
      s.fontName = label->font().family();
      s.fontSize = label->FontHeight();
      s.bold = label->font().bold();
      s.italic = label->font().italic();
      s.fontColour = ColourValue(label->FontColor);
      s.alignment = AlignmentCode(label->Alignment);
      s.caption = label->Caption();
      s.extraSpacing = label->ExtraSpace;
    }
  } else if (const auto *image = dynamic_cast<const ImageControl *>(object)) {
    s.keyText = image->picture().Hint;
    s.transparent = image->picture().Transparent;
  } else if (const auto *shape = dynamic_cast<const TExShape *>(object)) {
    s.keyText = shape->Hint;
    if (page == 3) {
      s.penColour = ColourValue(shape->Pen().color());
      s.penWidth = shape->Pen().width();
      s.brushColour = ColourValue(shape->Brush().color());
      s.shapeType = int(shape->Shape());
    } else if (page == 4) {
      s.width = shape->width();
      s.height = shape->height();
    }
  } else if (const auto *bar = dynamic_cast<const Tzr2of5 *>(object)) {
    s.keyText = bar->Hint;
  }
  return s;
}

void ApplyPropertyText(QWidget *object, const PropertySnapshot &s, const PictureRedraw &redraw) {
  if (auto *label = dynamic_cast<TzrRotateLabel *>(object)) {
    const int kind = label->Tag;
    // Labels of other kinds are left untouched, key text included.
    if (kind != 101 && kind != 102 && kind != 107) return;
    if (s.page == 1) {
      // Starting from the present font keeps the attributes that the snapshot does not hold. That
      // copy also carries the present size, so the height is set after the font.
      QFont font = label->font();
      font.setFamily(s.fontName);
      font.setBold(s.bold);
      font.setItalic(s.italic);
      label->setFont(font);
      label->setFontHeight(s.fontSize);
      label->FontColor = ColourOf(s.fontColour);
      label->Alignment = AlignmentOf(s.alignment);
      label->ExtraSpace = s.extraSpacing;
      label->setCaption(s.caption);
    }
    label->Hint = s.keyText;
    label->update();
  } else if (auto *image = dynamic_cast<ImageControl *>(object)) {
    const int kind = image->picture().Tag;
    if (kind == 104 || kind == 105) {
      image->picture().Hint = s.keyText;
      // Transparency is worked out from the restored key text, not from the snapshot's own flag,
      // so the two cannot disagree.
      image->setTransparent(TransparentByKey(s.keyText));
      // The redraw comes last so that it sees the new key text and transparency. Either callback
      // may be empty, as it is by default, and calling an empty std::function would throw.
      if (redraw.RefreshImageObject) redraw.RefreshImageObject(*image);
    } else if (kind == 113) {
      image->picture().Hint = s.keyText;
      if (redraw.DrawBarcodeImage) redraw.DrawBarcodeImage(*image);
    }
  } else if (auto *shape = dynamic_cast<TExShape *>(object)) {
    // Kind and page must both fit. A kind 106 shape given a page 4 snapshot is left unchanged, so
    // default pen and brush values are never written to it.
    if (shape->Tag == 106 && s.page == 3) {
      QPen pen = shape->Pen();
      pen.setColor(ColourOf(s.penColour));
      pen.setWidth(s.penWidth);
      shape->setPen(pen);
      // Working on copies of the pen and brush changes only colour and width and keeps their
      // style.
      QBrush brush = shape->Brush();
      brush.setColor(ColourOf(s.brushColour));
      shape->setBrush(brush);
      shape->setShape(TShapeType(s.shapeType));
      shape->Hint = s.keyText;
    } else if (shape->Tag == 121 && s.page == 4) {
      // Only the size is restored; the position is not part of this page.
      shape->resize(s.width, s.height);
      shape->Hint = s.keyText;
    }
  } else if (auto *bar = dynamic_cast<Tzr2of5 *>(object)) {
    // The key text is all that a snapshot of this widget holds, so no page test is needed.
    if (bar->Tag == 103) bar->Hint = s.keyText;
  }
}
