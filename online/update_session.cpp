/*
 * Works out where the update server keeps its files, asks what it has, and decides whether that is
 * newer than the local copy. SetUpUpdateSession fills a session from the issuer's named values and
 * the caller's overrides; RunUpdateDialog then loads the proxy settings, runs the request or the
 * installed wizard, and stores the proxy settings again. The wizard, the settings list and the
 * last information record are function-local statics, so they outlive a session and are shared by
 * its callers. One test on the settings list picks the place for both loading and saving, so the
 * two stay in step.
 */
#include "online/update_session.h"

#include <QCollator>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegularExpression>
#include <QTime>

#include "common/config/issuer_configuration.h"
#include "common/files/file_utils.h"
#include "common/files/save_file.h"
#include "common/messages/message_boxes.h"
#include "common/net/net_errors.h"
#include "common/text/dates.h"
#include "common/text/date_time_value.h"
#include "common/text/locale_formats.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "online/online_transport.h"
#include "online/update_http.h"
#include "platform/codecs.h"

namespace {

// A text of its own rather than an empty one, because a given list can become empty when
// SaveProxySettings stores only defaults in it, and it still counts as given then.
const QString kListNotGiven = QStringLiteral("-1");

// Built on first use, so a wizard may be installed from another file's static initialiser whatever
// the order of start-up.
UpdateWizard &Wizard() {
  static UpdateWizard wizard;
  return wizard;
}

QString NamedValue(const char *name) {
  QString value;
  GetNamedConfigValue(QString::fromLatin1(name), value);
  return value;
}

// The text after Name (found ignoring case) up to the next CR; false when
// the name is missing or no CR follows.
bool HeaderValue(const QString &header, const QString &name, QString &value) {
  value.clear();
  const qsizetype at = header.indexOf(name, 0, Qt::CaseInsensitive);
  if (at < 0) return false;
  // The caller's name carries its own colon and blank, so the value starts right behind it:
  // "Content-Length: 512" and a CR give "512".
  const qsizetype start = at + name.size();
  const qsizetype end = header.indexOf(u'\r', start);
  if (end < 0) return false;
  value = header.mid(start, end - start);
  return true;
}

// The name=value lines of a text (name ignoring case; the first wins).
QString LineValue(const QStringList &lines, const QString &name) {
  for (const QString &line : lines) {
    const qsizetype equals = line.indexOf(u'=');
    // A line without "=" or with nothing before it is skipped. Only the first "=" splits, so a
    // value may contain more of them.
    if (equals > 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(equals + 1).trimmed();
  }
  // A missing name and an empty value look the same to the callers, who test for empty text.
  return QString();
}

QString DateText(const QString &localFile) { return GetFileDateText(localFile); }

}  // namespace

// The order of the assignments is the order of precedence: addresses built from the host come
// first, then the named values, then the caller's address. Moving one of them changes which source
// wins.
void SetUpUpdateSession(UpdateSession &session, const QString &programFile, const QString &appTitle,
                        const QString &urlOverride, const QString &fileOverride) {
  session.ProgramFile = programFile.isEmpty() ? GetModuleFileNameStr() : programFile;
  const QString name = QFileInfo(session.ProgramFile).fileName();
  // Only the last dot counts, and not one in first place: "Morvik.Test.exe" gives "morvik.test",
  // while ".morvik" stays whole.
  const qsizetype dot = name.lastIndexOf(u'.');
  session.FExeName = (dot > 0 ? name.left(dot) : name).toLower();
  session.FFil = fileOverride.isEmpty() ? QStringLiteral("auto_") + session.FExeName : fileOverride;
  session.FAppTitle = appTitle;
  session.Caption = QStringLiteral("Uppdatera") + u' ' + appTitle;

  const QString host = NamedValue("OnlineServer");
  const QString base = host.isEmpty() ? QString() : QStringLiteral("https://") + host + u'/';
  session.FBaseUrl = base;
  session.FUrl = base.isEmpty() ? QString() : base + QStringLiteral("download/auto/");
  session.FKundUrl = base.isEmpty() ? QString() : base + QStringLiteral("kundfiler/");
  session.FUpdateUrl = base.isEmpty() ? QString() : base + QStringLiteral("updates/");
  session.FKundUrlAsp = base.isEmpty() ? QString() : base + QStringLiteral("cgi-bin/kundfiler.asp");
  if (const QString value = NamedValue("OnlineDir.Auto"); !value.isEmpty()) session.FUrl = value;
  // The client values go from wide to narrow: ClientBase sets both customer addresses, Client
  // replaces both, and ClientAsp replaces only the script's. The names are appended directly, so
  // the values of ClientBase and Client must end with a slash.
  if (const QString value = NamedValue("OnlineDir.ClientBase"); !value.isEmpty()) {
    session.FKundUrl = value + QStringLiteral("kundfiler/");
    session.FKundUrlAsp = value + QStringLiteral("plus_kundfiler.asp");
  }
  if (const QString value = NamedValue("OnlineDir.Client"); !value.isEmpty()) {
    session.FKundUrl = value;
    session.FKundUrlAsp = value + QStringLiteral("kundfiler.asp");
  }
  if (const QString value = NamedValue("OnlineDir.ClientAsp"); !value.isEmpty()) session.FKundUrlAsp = value;
  if (const QString value = NamedValue("OnlineDir.Update"); !value.isEmpty()) session.FUpdateUrl = value;
  if (!urlOverride.isEmpty()) session.FUrl = urlOverride;
  // File names are appended to FUrl directly, so it must end with a slash. An empty address is
  // left empty, or it would pass the later isEmpty tests as "/".
  if (!session.FUrl.isEmpty() && !session.FUrl.endsWith(u'/')) session.FUrl += u'/';
}

void GetUpdateDir(const UpdateSession &session, int kind, QString &url) {
  switch (kind) {
    case 0: url = session.FUrl; break;
    case 1: url = session.FKundUrl; break;
    case 2: url = session.FUpdateUrl; break;
    default: url = session.FBaseUrl; break;
  }
}

QString SessionHttpOptions(const UpdateSession &session) {
  return MakeHttpProxyParams(session.FUseProxy, session.FProxyAdr, session.FProxyPort);
}

QString &UpdateInfoResult() {
  static QString result;
  return result;
}

bool GetUpdateInfo(UpdateSession &session) {
  // Cleared before the first return, so a run that makes no request does not leave the values of
  // an earlier one for StartUpUpdateInfo to pick up.
  UpdateInfoResult().clear();
  const QString options = SessionHttpOptions(session);
  if (session.FUrl.isEmpty()) return false;
  QString text;
  QString date, version;
  if (HttpGetSync(session.FUrl + session.FFil + QStringLiteral(".txt"), text, options)) {
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    date = LineValue(lines, QStringLiteral("Date"));
    version = LineValue(lines, QStringLiteral("Version"));
  } else if (HttpSyncLastNetError().failure != platform::NetFailure::ServerRefused) {
    // Nothing is shown here; the log tells why the server gave no answer.
    LogNetError(QStringLiteral("Uppdateringen"), HttpSyncLastNetError());
  }
  // The ".exe" is asked for only when the ".dpk" request fails. The time found goes to FtDate
  // alone, not into the record, so the result can still be false with FtDate filled.
  if (date.isEmpty()) {
    QString header;
    if (HttpHeadSync(session.FUrl + session.FFil + QStringLiteral(".dpk"), header, options) ||
        HttpHeadSync(session.FUrl + session.FFil + QStringLiteral(".exe"), header, options))
      ParseLastModified(header, session.FtDate);
  }
  UpdateInfoResult() = SetTagValue(QStringLiteral("Date"), date, UpdateInfoResult());
  UpdateInfoResult() = SetTagValue(QStringLiteral("Version"), version, UpdateInfoResult());
  return !date.isEmpty() || !version.isEmpty();
}

QString &UpdateSettingsList() {
  static QString list = kListNotGiven;
  return list;
}

QString UpdateOnlineConfigPath() { return GetProgramFolder() + QStringLiteral("UpdateOnline.cfg"); }

void LoadProxySettings(UpdateSession &session) {
  // Defaults come first, so a missing or unreadable file leaves the session without a proxy and
  // with port 80.
  session.FUseProxy = false;
  session.FProxyAdr.clear();
  session.FProxyPort = QStringLiteral("80");
  const QString &list = UpdateSettingsList();
  if (list != kListNotGiven) {
    session.FUseProxy = GetTagValue(QStringLiteral("UseProxy"), list) == QLatin1String("1");
    session.FProxyAdr = DecipherProxyAddress(GetTagValue(QStringLiteral("ProxyAddress"), list));
    session.FProxyPort = GetTagValue(QStringLiteral("ProxyPort"), list);
  } else {
    QFile file(UpdateOnlineConfigPath());
    if (!file.open(QIODevice::ReadOnly)) return;
    // The decoding must match the EncodeCp1252 in SaveProxySettings.
    const QStringList lines =
        platform::DecodeCp1252(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    session.FUseProxy = LineValue(lines, QStringLiteral("Proxy")) == QLatin1String("1");
    session.FProxyAdr = DecipherProxyAddress(LineValue(lines, QStringLiteral("ProxyAddress")));
    session.FProxyPort = LineValue(lines, QStringLiteral("ProxyPort"));
  }
  // SaveProxySettings leaves port 80 out of the settings list, so an empty port is read back as
  // 80.
  if (session.FProxyPort.isEmpty()) session.FProxyPort = QStringLiteral("80");
}

void SaveProxySettings(UpdateSession &session) {
  QString &list = UpdateSettingsList();
  if (list != kListNotGiven) {
    // Default values are stored as empty texts, which drop their keys from the list;
    // LoadProxySettings reads the missing keys as no proxy and port 80.
    list = SetTagValue(QStringLiteral("UseProxy"), session.FUseProxy ? QStringLiteral("1") : QString(), list);
    list = SetTagValue(QStringLiteral("ProxyAddress"), EncipherProxyAddress(session.FProxyAdr), list);
    list = SetTagValue(QStringLiteral("ProxyPort"),
                       session.FProxyPort == QLatin1String("80") ? QString() : session.FProxyPort, list);
    return;
  }
  const QString path = UpdateOnlineConfigPath();
  // With nothing but defaults the file is removed, since LoadProxySettings takes a missing file
  // for the same settings.
  if (session.FProxyAdr.isEmpty() && !session.FUseProxy && session.FProxyPort == QLatin1String("80")) {
    QFile::remove(path);
    return;
  }
  // The password is stored enciphered, in a file only its owner can read.
  QSaveFile file(path);
  // QSaveFile writes to a temporary file, so a failed open leaves the earlier settings file as it
  // was.
  if (!file.open(QIODevice::WriteOnly)) {
    qWarning("The update's proxy settings cannot be written to %s", qPrintable(path));
    return;
  }
  // Set before the write, so the rights are narrowed while the file is still empty.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QString text = QStringLiteral("ProxyAddress=") + EncipherProxyAddress(session.FProxyAdr) +
                       QStringLiteral("\r\nProxyPort=") + session.FProxyPort + QStringLiteral("\r\nProxy=") +
                       (session.FUseProxy ? u'1' : u'0') + QStringLiteral("\r\n");
  file.write(platform::EncodeCp1252(text));
  if (!CommitSaveFile(file)) qWarning("The update's proxy settings cannot be written to %s", qPrintable(path));
}

void SetUpdateWizard(UpdateWizard wizard) { Wizard() = std::move(wizard); }

bool HasUpdateWizard() { return static_cast<bool>(Wizard()); }

// Calling an empty std::function would throw, so a missing wizard is answered with false.
bool RunUpdateWizard(UpdateSession &session) { return Wizard() ? Wizard()(session) : false; }

bool RunUpdateDialog(const QString &AppTitle, const QString &UrlOverride, const QString &Settings, bool KeepDate,
                     const QString &FileOverride, const QString &ProgramFile) {
  Q_UNUSED(KeepDate);  // kept for the callers; it changes nothing
  UpdateSession session;
  SetUpUpdateSession(session, ProgramFile, AppTitle, UrlOverride, FileOverride);
  LoadProxySettings(session);
  const bool result = GetTagValue(QStringLiteral("GetUpdateInfo"), Settings) == QLatin1String("1")
                          ? GetUpdateInfo(session)
                          : RunUpdateWizard(session);
  // The wizard gets the session by reference, so what it changed in the proxy fields is stored
  // here, also when the result is false.
  SaveProxySettings(session);
  return result;
}

bool CheckForUpdates(const QString &Settings, const QString &ProgramFile) {
  return RunUpdateDialog(ApplicationTitle(), QString(), Settings, true, QString(), ProgramFile);
}

bool StartUpUpdateInfo(const QString &SystemList, const QString &Settings, QString &Info,
                       const QString &ProgramFile) {
  // This must be a copy: UpdateSettingsList returns a reference, and the next line overwrites the
  // list itself.
  const QString kept = UpdateSettingsList();
  UpdateSettingsList() = SystemList.isEmpty() ? kListNotGiven : SystemList;
  const bool result = CheckForUpdates(Settings, ProgramFile);
  UpdateSettingsList() = kept;
  // The record is read after the run, because GetUpdateInfo clears and refills it. When Settings
  // leads to the wizard instead, it holds whatever the last GetUpdateInfo left.
  Info = UpdateInfoResult();
  return result;
}

void ParseContentLength(const QString &header, QString &value) {
  HeaderValue(header, QStringLiteral("Content-Length: "), value);
}

void MonthNameToNumber(const QString &name, QString &number) {
  static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  number = QStringLiteral("01");
  // The index plus one is padded to two digits: "Sep" at index 8 gives "09". Without a match the
  // "01" set above remains.
  for (int i = 0; i < 12; ++i)
    if (name.compare(QLatin1String(kMonths[i]), Qt::CaseInsensitive) == 0)
      number = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

void ParseLastModified(const QString &header, QString &text) {
  text.clear();
  const QString name = QStringLiteral("Last-Modified: ");
  const qsizetype at = header.indexOf(name, 0, Qt::CaseInsensitive);
  if (at < 0) return;
  QString rest = header.mid(at + name.size());
  // Either a CR or an LF ends the value, and a last line without one is taken whole, unlike in
  // HeaderValue, which needs a CR.
  const qsizetype lineEnd = rest.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  if (lineEnd >= 0) rest.truncate(lineEnd);
  const qsizetype comma = rest.indexOf(QStringLiteral(", "));
  // Drops the weekday; a value without one is read as it stands.
  if (comma >= 0) rest = rest.mid(comma + 2);
  const QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
  // Day, month, year and time are needed; a zone word after them is not read.
  if (words.size() < 4) return;
  QString month;
  MonthNameToNumber(words[1].trimmed(), month);
  QDate date(words[2].trimmed().toInt(), month.toInt(), words[0].trimmed().toInt());
  const QTime time = QTime::fromString(words[3].trimmed(), QStringLiteral("HH:mm:ss"));
  // toInt gives 0 for a text that is no number, which makes the date invalid, so the text stays
  // empty.
  if (!date.isValid() || !time.isValid()) return;
  int hour = time.hour() + 1;
  // The added hour can pass midnight: 23:15:20 on the last of a month becomes 00:15:20 on the
  // first of the next.
  if (hour >= 24) {
    hour -= 24;
    date = date.addDays(1);
  }
  // The newer-than rules compare the start of this text with the local file's date text, so both
  // must write the date in the same form.
  text = FormatDatePicture(CurrentLocaleFormats().shortDateFormat, QDateTimeToDateTime(QDateTime(date, QTime(0, 0)))) +
         u' ' + QStringLiteral("%1:%2:%3")
                    .arg(hour, 2, 10, QLatin1Char('0'))
                    .arg(time.minute(), 2, 10, QLatin1Char('0'))
                    .arg(time.second(), 2, 10, QLatin1Char('0'));
}

// Equal dates are not newer, and an empty FtDate sorts first, so an unknown server time never
// counts as newer.
bool ServerProgramIsNewer(const QString &localDateText, const QString &serverFtDate) {
  return SwedishCollator().compare(localDateText.left(10), serverFtDate.left(10)) < 0;
}

bool ServerFileIsNewer(const QString &localFile, const QString &headerText) {
  // Tested before the header is read, so a missing file is wanted even when the header gives no
  // time.
  if (!QFileInfo::exists(localFile)) return true;
  QString server;
  ParseLastModified(headerText, server);
  return DateText(localFile).left(10) < server.left(10);
}

// The whole text is compared, so a later time on the same day counts when both texts carry one.
bool ServerCustomerFileIsNewer(const QString &localFile, const QString &serverDate) {
  if (!QFileInfo::exists(localFile)) return true;
  return DateText(localFile) < serverDate;
}
