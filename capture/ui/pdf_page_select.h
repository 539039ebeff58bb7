// "Välj sida": the page of a PDF document of two or more pages, with a
// preview. Each page chosen is rendered into the caller's picture at once.
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;
class QSpinBox;

class TdlgGsPdfSelect : public QDialog {
 public:
  TdlgGsPdfSelect(QImage &Bitmap, const QString &Params, QWidget *parent = nullptr);

  QLabel *imPreview;
  QSpinBox *udPage;
  QLabel *lPageCount;
  QPushButton *btOK;
  QPushButton *btCancel;

  // True once the first 100 ms after showing have passed.
  bool Ready() const { return ready_; }

 protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void udPageChange();
  void DrawPreview();

  QImage &bitmap_;
  QString params_;
  bool ready_ = false;
};

// Shows the chooser on the rendered first page; true on OK, when Bitmap
// holds the chosen page at the rendered resolution. Cancel leaves the page
// rendered last.
bool SelectPdfPage(QImage &Bitmap, QString &Params);

// The page of Params into Bitmap (RenderPdfPage); without a "Page" and with
// two or more pages the chooser follows, and its cancel gives false.
bool LoadPdfPageToBitmap(QImage &Bitmap, QString &Params);
