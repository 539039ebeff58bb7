/*
 * Puts a picture behind a text edit by clearing every opaque layer of the widget, then painting
 * the pixmap before the base class draws the text; the free functions pass the edit's document on
 * to the rich-text helpers.
 */
#include "layout_engine/view/transparent_rich_edit.h"

#include <QPaintEvent>
#include <QPainter>

#include "layout_engine/painters/rich_text_painter.h"
#include "layout_engine/rtf/rich_text.h"

TTransparentRichEdit::TTransparentRichEdit(QWidget *parent) : QTextEdit(parent) {
  setFrameStyle(QFrame::NoFrame);
  setAttribute(Qt::WA_TranslucentBackground);
  viewport()->setAutoFillBackground(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  setPalette(pal);
}

void TTransparentRichEdit::setBackground(const QPixmap &picture) {
  background_ = picture.copy();
  viewport()->update();
}

void TTransparentRichEdit::paintEvent(QPaintEvent *event) {
  if (!background_.isNull()) {
    // This painter must be gone before the base class paints, since a viewport takes one active
    // painter at a time; the block's end destroys it.
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, background_);
  }
  QTextEdit::paintEvent(event);
}

void LoadRichText(TTransparentRichEdit &edit, const QString &text) { LoadRichText(*edit.document(), text); }

QString GetRichText(const TTransparentRichEdit &edit) { return GetRichText(*edit.document()); }

void ScaleRichTextFonts(TTransparentRichEdit &edit) { ScaleRichTextFonts(*edit.document()); }

void RenderRichEdit(const TTransparentRichEdit &edit, QPainter &painter, double ppi) {
  RenderRichText(*edit.document(), edit.geometry(), painter, ppi);
}
