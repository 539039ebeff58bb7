// The editor of a layout's three magnetic track texts ("Kodning"): one-line
// edits with coloured data-field tokens, the token dialog behind "..." and
// the field popup.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;
class QToolButton;
class TInsertFieldMenu;
struct DesignLayout;

class TdlgMag : public QDialog {
 public:
  // fieldList: the TAB-separated field list the token dialog offers.
  TdlgMag(const QString (&tracks)[3], const QString &fieldList, QWidget *parent = nullptr);

  // The edits' texts as a layout's header line can hold them: TAB, CR and
  // LF become blanks.
  QString TrackText(int index) const;

  QTextEdit *edTr[3];
  QToolButton *btField[3];  // "..." beside each edit
  TInsertFieldMenu *pmInsertField;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  QString fieldList_;
};

// Edits the three texts; true on OK, and then they hold the edits' texts.
bool EditMagneticTracks(QString (&tracks)[3], const QString &fieldList);
// Edits the layout's track texts with its data fields.
bool EditMagneticTracks(DesignLayout &layout);
