// The data module of the card register: the one connection through which
// the program reaches the register, the card list and the holder's earlier
// cards, and the image lists the main window and the log views draw from.
// Made by the first OpenDatabase and kept until the program ends.
#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/register/image_list.h"

class TfrmDB : public QObject {
 public:
  explicit TfrmDB(QObject *owner);
  ~TfrmDB() override;

  DbConnection ADOConnection1;
  RecordSet TKort{&ADOConnection1};         // the main window's card list
  RecordSet TKortTidigare{&ADOConnection1};  // the selected holder's cards
  // 100 ms, single shot, not started here; firing applies the column widths
  // to the main card grid (through the handler the grids install).
  QTimer timInitGridWidths;

  // The 14 status tabs from "Alla" to "Borttagna", 8 and 16 pixels.
  ImageList ilFlikar_8;
  ImageList ilFlikar_16;
  // By log type: 1 created, 3 changed, 4 printed (sent in order mode), 6
  // block service, 9 removed; the other indexes blank.
  ImageList ilLogType;
  ImageList ilLogTypeNet;  // the "sent" image
  ImageList ilStatus;      // by card status 0 to 7

  // The main window's "Packa och reparera" command, when it has handed it
  // over: enabled exactly when the register can be compacted.
  QPointer<QAction> Packaochreparera1;

  void FormCreate();
  void timInitGridWidthsTimer();
};

// What timInitGridWidths runs when it fires: the card grids
// (database/ui/card_grid.h) install the one that applies the main grid's
// column widths. Empty: nothing.
void SetInitGridWidthsHandler(std::function<void()> handler);

// The data module; null before the first OpenDatabase.
TfrmDB *frmDB();

// Opens the register that DatabaseDescription names (see the unit state in
// register_unit.h): true when it answers. The default register of a fresh
// program folder is created; any other missing or unreadable register shows
// "Kunde inte öppna databasen" and gives false.
bool OpenDatabase();
// Closes the card list, the earlier cards and the connection.
void CloseDatabase();
// Adds the column of the type (written for the engine) to the table when it
// lacks one (names compared ignoring case); true when added. A failing
// statement shows "Kunde inte ändra tabell <table>" and the engine's reasons
// when ShowMessages is set. Throws DbError when the register cannot be
// reached.
bool AddColumnIfMissing(const QString &column, const QString &type, const QString &table,
                        bool showMessages);
