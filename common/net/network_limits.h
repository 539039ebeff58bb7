// The one table of network limits: how long a connection may take, how long
// a transfer may stall, how long it may take as a whole and how large its
// reply may be, for each kind of exchange. HTTP, FTP, SMTP and the directory
// (LDAP) all take their limits from here; the README shows the same table.
//
// The program ini's section "Internet" may change three columns for every
// kind but the directory, in milliseconds: "ConnectTimeout" (connecting),
// "ReadTimeout" (no byte for that long, and the wait for each FTP or SMTP
// reply, also the one after the data) and "TotalTimeout" (the whole
// transfer). Sizes are fixed.
#pragma once

#include <QList>
#include <QString>

enum class NetKind {
  TextReply,    // a text fetched into memory: update information, file lists, messages, the block service's answer
  Download,     // a file of the online update, streamed to disk
  Picture,      // a layout picture named by its address
  OrderUpload,  // an order file sent by HTTP; its answer is a text reply
  Ftp,          // the FTP login and each file stored
  Mail,         // one message over SMTP
  Directory,    // the directory (LDAP): connecting, TLS, the bind and each search
};

struct NetLimits {
  long connectMs = 0;        // connecting (with the directory: each step, in whole seconds)
  long stallSec = 0;         // no byte for that long; the wait for each FTP or SMTP reply
  long overallSec = 0;       // the whole transfer; 0: bounded only by the others
  qint64 maxReplyBytes = 0;  // the largest reply (for a download: at most this); 0: no reply body
  int maxEntries = 0;        // the directory: the most entries one search returns
};

struct NetLimitRow {
  NetKind kind;
  QString name;  // as the README names the row
  NetLimits limits;
};

// The limits built in, one row per kind, in the README's order.
const QList<NetLimitRow> &NetworkLimitTable();

// The limits of Kind: the table's, with the ini's "Internet" values applied
// (not to the directory).
NetLimits NetworkLimits(NetKind kind);

// The size a download may have: what the update information announces
// (Announced, when above 0), at most the table's largest download.
qint64 DownloadLimit(qint64 announced);
