// The question before a captured photo or signature replaces the file that
// already holds one: the new picture beside the old, each with its date.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QPushButton;

class TdlgNewFoto : public QDialog {
 public:
  // kind 2 the signature, anything else a photo. The old file is loaded at
  // once; oldLoaded() tells whether that worked.
  TdlgNewFoto(int kind, const QString &fileName, const QImage &newPicture, QWidget *parent = nullptr);

  bool oldLoaded() const { return oldLoaded_; }
  // The information text for an old file that did not load.
  QString loadFailureText() const;

  QLabel *laLine1;
  QLabel *laLine2;
  QLabel *imNew;
  QLabel *imOld;
  QLabel *laNewDate;
  QLabel *laOldDate;
  QPushButton *btYes;
  QPushButton *btNo;

 private:
  int kind_;
  bool oldLoaded_ = false;
};

// Shows the question (after an information box when the old file does not
// load); true when the user answers "Ja".
bool ConfirmReplacePhoto(const QString &fileName, const QImage &newPicture);
bool ConfirmReplaceSignature(const QString &fileName, const QImage &newPicture);
