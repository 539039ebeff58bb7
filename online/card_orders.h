// Sending card orders to the card producer: the order-sending values of the
// run, the transports by method, and the run itself over the selected rows
// of a card set: one order file per card, sent by the chosen method, the
// cards that went marked printed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "database/record_set.h"

enum class SendMethodCode { Http = 9000, Ftp = 9001, Copy = 9002, Smtp = 9003, Mapi = 9004 };

// A stored method number as the code; any number outside 9000 to 9004 is FTP.
SendMethodCode SendMethodFromInt(qint64 value);

// The order-sending values of the run: the workstation's choice (section
// "Internet") and the order server's values from the server settings file.
struct OrderSendSettings {
  SendMethodCode SendMethod = SendMethodCode::Http;
  QString CopyFolder;  // "KortfilerKatalog", with a trailing separator when set
  bool UseProxy = false;
  QString ProxyAddress;  // "[user[:password]@]host", held deciphered
  QString ProxyPort = QStringLiteral("80");
  QString SmtpServer;  // "host" or "host:port"
  QString Ftp, FtpUserID, FtpPassword, EMail, Http;
  bool FtpAllowed = false;
  bool MailAllowed = false;
  bool HttpAllowed = true;
};

// The program's one instance; main thread only.
OrderSendSettings &OrderSettings();

// How a transport tells about the file it is sending: the status window's
// caption and text, and its gauge. The forms install one.
class OrderSendStatus {
 public:
  virtual ~OrderSendStatus() = default;
  virtual void file(const QString &caption, const QString &fileName) = 0;
  virtual void percent(int percent) = 0;
  virtual void finish() = 0;
};
// Installs the status (null: none) and returns the one it replaces.
OrderSendStatus *SetOrderSendStatus(OrderSendStatus *status);

// One run of a transport: the order files (full paths, in selection order)
// and the values it sends with. The transport adds the name of every file
// that went to Sent and a line per failure to Failed, and sets Summary when
// the run's summary box is to be shown.
struct OrderRun {
  QStringList files;
  OrderSendSettings settings;
  QString customerNumber;
  QStringList sent;
  QStringList failed;
  bool summary = false;

  // The status window on file Index (from 0): "Skickar kort %d av %d" and
  // the file's name, the gauge at 0.
  void beginFile(int index) const;
  void filePercent(int percent) const;
  void endFiles() const;
};
using OrderTransport = std::function<void(OrderRun &run)>;

// Registers the transport of a method (an empty one removes it); the one
// registered before is returned. Every method has its transport from the
// start (HTTP upload, FTP, folder copy, SMTP mail, the desktop mail
// program); a method without one sends nothing.
OrderTransport SetOrderTransport(SendMethodCode method, OrderTransport transport);

// The run over the rows of Cards (a "QzData" set) at the bookmarks, in that
// order: the order files, the sending by OrderSettings().SendMethod, the
// summary box, the marking of the cards that went (status 2 becomes 1 with
// today's print date, and a card-log row of type 4, per row in one
// transaction). True when at least one file went. The end of the program
// while the files are made stops the run before anything is sent.
bool SendCardOrders(RecordSet &cards, const QList<RecordSet::Bookmark> &selected);
