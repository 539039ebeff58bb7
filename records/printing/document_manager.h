// The document template manager: the templates of the document folder with
// a preview filled from the card list's current card, new, copied, edited
// and deleted templates (through the layout designer the program installs),
// and printing a template for one holder or for every card of the list.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QToolBar;
class QAction;
class RecordSet;

// The designer's entry points for document layouts: the layout file, the
// field list (tagged record name=caption) and the designer options; true
// when the user confirmed and the layout was saved. The designer sits above
// the records, so the program installs them.
using DocumentLayoutEntry =
    std::function<bool(const QString &layoutFile, const QString &fields, const QString &options)>;
struct DocumentDesigner {
  DocumentLayoutEntry newLayout;   // opens the file, saves to "SaveFile" (else the file)
  DocumentLayoutEntry editLayout;  // opens and saves the file
};
// Installs the entry points and returns those replaced. Without them the
// manager's designer commands change nothing.
DocumentDesigner SetDocumentDesigner(DocumentDesigner designer);

// The single header line a new template starts with: an A4 page.
QString NewDocumentTemplateHeader();
// Writes the header line (CR LF) as the whole file; false when it cannot.
bool WriteNewDocumentTemplate(const QString &file);

// The file of a template in the document folder (found ignoring case).
QString DocumentTemplateFile(const QString &name);

// Why a typed name cannot become a new template.
enum class TemplateNameCheck { Usable, NotAFileName, Taken };
// A name must be a plain file name and name no file of the document folder
// (its ".vxb" file, compared ignoring case).
TemplateNameCheck CheckNewTemplateName(const QString &name);

// The designer options for a new template and for a copy saved to saveFile.
QString NewTemplateOptions();
QString CopyTemplateOptions(const QString &saveFile);

// The template filled with the card's values and holder's pictures (null
// cards or no current card: empty values and pictures) drawn at two pixels
// per millimetre on white in 24 bits, framed in grey; a null image when
// the template is missing or has no page size.
QImage PreviewDocument(const QString &name, const RecordSet *cards);

// The number of cards in the card list (its last condition).
int DocumentListCardCount();

// Runs the template's print job (mode 1 preview, 2 print) on the document
// printer and tray: with a count below 2 for the card list's current card,
// else for every card the list's condition selects, in its order, read in
// batches of their own, under a cancellable progress window. A card gone
// meanwhile is skipped. False when nothing could be printed or the printer
// choice was cancelled.
bool PrintDocumentForPerson(const QString &name, int mode, int count);

class TdlgDok : public QDialog {
 public:
  explicit TdlgDok(QWidget *parent = nullptr);

  // Lists the templates and selects the one named (ignoring case), else the
  // first.
  void FillList(const QString &selectName);
  // The selected template's name; empty when none.
  QString SelectedName() const;
  // The commands that need a selection, and the preview.
  void lvLayoutSelectItem();

  void btNewClick();
  void btCopyClick();
  void btEditClick();
  void btDeleteClick();
  void btDocPrinterClick();
  void btPrintClick();
  void btPreviewClick();

  QToolBar *ToolBar1;
  QAction *btNew;
  QAction *btCopy;
  QAction *btEdit;
  QAction *btDelete;
  QListWidget *lvLayout;
  QScrollArea *sbPreview;
  QLabel *imgPreview;
  QPushButton *btPrint;
  QPushButton *btPreview;
  QPushButton *btDocPrinter;
  QPushButton *btClose;

 private:
  // Asks with the caption until the answer is cancelled or can be a new
  // template's name; empty when cancelled.
  QString AskNewName(const QString &caption, const QString &proposal);
  void SelectName(const QString &name);
};

// Shows the manager; true when the document printer, its tray or the last
// template differ afterwards from before.
bool ShowDokDialog();
