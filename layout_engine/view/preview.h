// The print preview: a modal window showing one page picture, reduced to
// fit the screen when it is larger, with Print, Next page and Close.
#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>
#include <functional>

#include "layout_engine/layout_engine.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolBar;
class QToolButton;

class TdlgPreview : public QDialog {
 public:
  explicit TdlgPreview(QWidget *parent = nullptr);

  QScrollArea *ScrollBox;
  QWidget *Page;  // the scrolled content
  QLabel *Image1;
  QFrame *Shape1;
  QFrame *shRight;
  QFrame *shBottom;
  QImage imOrg;     // the full-size page
  QImage imSmooth;  // the reduced page
  QFrame *paButtons;
  QToolBar *tbStretch;
  QToolButton *btStretch;
  QToolButton *btScroll;
  QPushButton *btNext;
  QPushButton *btPrint;
  QPushButton *btClose;
  QFrame *Bevel2;
  QFrame *Bevel3;

  int FitWidth = 0;
  int FitHeight = 0;

  // Sizes the window for a page of that size in pixels; true.
  bool setSize(int pageHeight, int pageWidth);
  // Puts the shadow bars along Image1's right and bottom edges.
  void placeShadow();
  // Shows picture in Image1 at size.
  void showPicture(const QImage &picture, QSize size);

  void btPrintClick();
  void btNextClick();
  void btCloseClick();
  void btStretchClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  bool wasActive_ = false;
};

// The modal results of the window.
enum : int { kPreviewPrint = 6, kPreviewNext = 4, kPreviewClose = 2 };

// Which buttons left the last preview; reset by each ShowPreviewWindow.
extern bool PreviewPrintPressed;
extern bool PreviewClosePressed;
extern bool PreviewNextPressed;
// The open preview window, or null.
extern TdlgPreview *dlgPreview;

// Shows bitmap modally; the modal result. A page larger than the screen is
// shown reduced and bitmap becomes the reduced copy.
int ShowPreviewWindow(QImage &bitmap, bool showPrint, bool showNext);
// ShowPreviewWindow, then whether Print was pressed.
bool ShowPreview(QImage &bitmap, bool showPrint, bool showNext);

// A stand-in for the person in front of the preview (tests, layoutctl):
// it gets the laid-out window, shown but not modal, and gives the answer.
enum class PreviewAnswer { Print, Next, Close };
using PreviewResponder = std::function<PreviewAnswer(TdlgPreview &)>;
// Installs responder (empty: the real modal window) and returns the old one.
PreviewResponder SetPreviewResponder(PreviewResponder responder);

// The screen size the preview fits into; an empty size means the window's
// own screen.
void SetPreviewScreenSize(QSize size);

// Names that callers elsewhere in the program use for the preview flags.
inline bool &PreviewOffersPrint() { return Engine().ShowPreviewPrintButton; }
inline bool &PreviewPrintChosen() { return Engine().PreviewPrintRequested; }
inline bool &PreviewRunning() { return Engine().ShowPreviewPrintButton; }
inline bool &PrintAfterPreview() { return Engine().PreviewPrintRequested; }
