/*
 * Holds the built-in limits for each kind of network exchange and lays the ini's values over them.
 * NetworkLimits() copies the row of a kind and then replaces its three times where the ini gives a
 * positive number. The ini is read on each call, and DownloadLimit() takes its ceiling from the
 * same path.
 */
#include "common/net/network_limits.h"

#include "common/config/program_ini.h"

namespace {

constexpr qint64 kMiB = 1024 * 1024;

const QString kInternet = QStringLiteral("Internet");

// A positive number of milliseconds from the ini, or nothing.
long IniMilliseconds(const char *key) {
  const int value = ReadIniInteger(kInternet, QString::fromLatin1(key), 0);
  // Zero and negative values count as not set, so the ini cannot switch a limit off.
  return value > 0 ? value : 0;
}

// Rounds up: 1500 becomes 2 and 1 becomes 1. Rounding down would turn 1 to 999 into 0, which for
// the overall time means no limit.
long WholeSeconds(long milliseconds) { return (milliseconds + 999) / 1000; }

}  // namespace

const QList<NetLimitRow> &NetworkLimitTable() {
  //                 connect ms, stall s, overall s, reply bytes, entries
  static const QList<NetLimitRow> table = {
      {NetKind::TextReply, QStringLiteral("text reply (HTTP)"), {15000, 60, 120, 4 * kMiB, 0}},
      {NetKind::Download, QStringLiteral("update download (HTTP)"), {15000, 60, 1800, 256 * kMiB, 0}},
      {NetKind::Picture, QStringLiteral("layout picture (HTTP)"), {15000, 60, 120, 32 * kMiB, 0}},
      {NetKind::OrderUpload, QStringLiteral("order upload (HTTP)"), {15000, 60, 600, 4 * kMiB, 0}},
      {NetKind::Ftp, QStringLiteral("order upload (FTP)"), {15000, 60, 600, 0, 0}},
      {NetKind::Mail, QStringLiteral("mail (SMTP)"), {15000, 60, 600, 0, 0}},
      {NetKind::Directory, QStringLiteral("directory (LDAP)"), {5000, 5, 0, 0, 255}},
  };
  return table;
}

NetLimits NetworkLimits(NetKind kind) {
  NetLimits limits;
  for (const NetLimitRow &row : NetworkLimitTable())
    if (row.kind == kind) limits = row.limits;
  // The directory keeps its short built-in times whatever the ini says.
  if (kind == NetKind::Directory) return limits;
  if (const long connect = IniMilliseconds("ConnectTimeout")) limits.connectMs = connect;
  if (const long stall = IniMilliseconds("ReadTimeout")) limits.stallSec = WholeSeconds(stall);
  if (const long total = IniMilliseconds("TotalTimeout")) limits.overallSec = WholeSeconds(total);
  return limits;
}

qint64 DownloadLimit(qint64 announced) {
  const qint64 most = NetworkLimits(NetKind::Download).maxReplyBytes;
  // An announced 300 MiB is cut to 256 MiB, and a size of 0 or below gives the full 256 MiB.
  return announced > 0 && announced < most ? announced : most;
}
