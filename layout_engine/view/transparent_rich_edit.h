// A rich-text edit whose viewport is transparent, so that what lies beneath
// shows through, with a background picture painted under the text. It
// loads and saves its text through the RTF codec.
#pragma once

#include <QPixmap>
#include <QTextEdit>

class QPainter;

class TTransparentRichEdit : public QTextEdit {
 public:
  explicit TTransparentRichEdit(QWidget *parent = nullptr);

  const QPixmap &Background() const { return background_; }
  // Takes a copy of the picture and repaints.
  void setBackground(const QPixmap &picture);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QPixmap background_;
};

// The rich-text value helpers on the edit's document.
void LoadRichText(TTransparentRichEdit &edit, const QString &text);
QString GetRichText(const TTransparentRichEdit &edit);
void ScaleRichTextFonts(TTransparentRichEdit &edit);

// Draws the edit's text into the edit's own box (its geometry) on the
// painter, laid out for a device of ppi dots per inch.
void RenderRichEdit(const TTransparentRichEdit &edit, QPainter &painter, double ppi);
