// The dialog over the cards ready for production (status 2): every card
// selected at start; OK sends the selected ones to the card producer as
// order files (order mode) or prints them on the card printer.
#pragma once

#include <QDialog>
#include <QList>

#include "database/record_set.h"

class DbGrid;
class QLabel;
class QPushButton;

class TdlgSendQZ : public QDialog {
 public:
  explicit TdlgSendQZ(bool orderMode, QWidget *parent = nullptr);
  ~TdlgSendQZ() override;

  // "Select * From [qzdata] Where Status = 2", its columns as the card
  // list's, every row selected.
  void OpenCards();
  // "selected/rows".
  void UpdateStat();
  // The selected rows' bookmarks in row order.
  QList<RecordSet::Bookmark> SelectedCards();
  void DBGrid1DblClick(int row);

  RecordSet ADOQuery1;
  DbGrid *DBGrid1;
  QLabel *laStat;
  QPushButton *btOK, *btCancel;
};

// Runs the dialog; on OK sends (order mode) or prints the selected cards.
// True when that run reported success; false on cancel.
bool ShowSendQZ();

// Prints each selected card with its documents on the card printer, which
// marks a card not yet printed as valid and logs it. True, also with nothing
// selected. The end of the program stops it after the card under way; the
// cards of a "PDF-fil" file then stay unprinted and the file unwritten.
bool PrintSelectedCards(RecordSet &cards, const QList<RecordSet::Bookmark> &selected);

// Installs the status window as the order sending's per-file status.
void InstallOrderSendStatusWindow();
