// Four small modal dialogs of single designer commands. Each function makes
// its dialog, shows it through the UI hook and returns its answer as text.
#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;

// --- Missing logo -----------------------------------------------------------

class TdlgFelSokvag : public QDialog {
 public:
  explicit TdlgFelSokvag(const QString &missingFile, QWidget *parent = nullptr);
  // Asks for another file; ends the dialog with OK only for an existing one.
  void btOKClick();
  const QString &chosenFile() const { return chosen_; }

  QLabel *laText;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  QString missing_;
  QString chosen_;
};

// The file chosen in place of the missing logo; empty when the user gives up.
QString ShowMissingLogoDialog(const QString &missingFile);

// --- Paste special ----------------------------------------------------------

// Which of text, metafile and bitmap the clipboard's data holds.
struct ClipboardFormats {
  bool text = false;
  bool metafile = false;
  bool bitmap = false;
};
ClipboardFormats ClipboardFormatsOf(const QMimeData *data);

// The rectangle of a picture shown stretched in a frame: the frame less 2
// pixels, cut in width or height so the picture keeps its aspect ratio, and
// centred.
QRect PreviewRect(const QSize &picture, const QSize &frame);

class TdlgPasteSpec : public QDialog {
 public:
  TdlgPasteSpec(const QMimeData *data, const ClipboardFormats &present, QWidget *parent = nullptr);
  // "1" or "0" and a TAB for text, metafile and bitmap: ticked and present.
  QString Result() const;

  QCheckBox *ckText;
  QCheckBox *ckMetafile;
  QCheckBox *ckBitmap;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  ClipboardFormats present_;
};

// Three flags for text, metafile and bitmap, each "1" or "0" and a TAB;
// empty when the clipboard holds none of them or the user cancels. With
// exactly one present no dialog is shown.
QString ShowPasteSpecialDialog();

// --- Move -------------------------------------------------------------------

class TdlgMove : public QDialog {
 public:
  explicit TdlgMove(QWidget *parent = nullptr);
  QLineEdit *edX;
  QLineEdit *edY;
  QCheckBox *ckCopy;
  QPushButton *btOK;
  QPushButton *btCancel;
};

// X, TAB, Y, TAB as typed, and "1" when "Flytta kopia" is ticked; empty on
// Cancel.
QString ShowMoveDialog();

// --- Leading label ------------------------------------------------------------

class TdlgTextAsLabel : public QDialog {
 public:
  TdlgTextAsLabel(const QString &currentField, const QString &fields, QWidget *parent = nullptr);
  QComboBox *cbField;
  QPushButton *btOK;
  QPushButton *btCancel;
};

// The field the text is to lead; empty when it leads none; "-1" on Cancel.
// Fields are TAB-separated.
QString ShowTextAsLabelDialog(const QString &currentField, const QString &fields);
