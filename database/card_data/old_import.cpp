/*
 * Takes the cards, notes, pictures, settings and reports of an older installation into this
 * program. Analyse opens the old database read-only and fills a preview from it and the old ini;
 * Convert needs the connection, folder and last number that Analyse kept. Convert runs the
 * database steps in one write transaction, and only after the commit reads the settings and copies
 * the reports. A step that fails throws StepFailed, whose message Convert shows. Old paths are
 * looked up ignoring case, with backslashes turned into slashes.
 */
#include "database/card_data/old_import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/config/ini_file.h"
#include "common/config/issuer_configuration.h"
#include "common/config/program_ini.h"
#include "common/files/file_utils.h"
#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/format_text.h"
#include "common/text/log_file.h"
#include "common/text/paths.h"
#include "database/card_data/card_log.h"
#include "database/connection_string.h"
#include "database/dataset_utils.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"
#include "platform/access_file.h"

namespace {

const QString kOldIni = QStringLiteral("morvik.ini");
// Section names of the old ini. kPrint and kCapture serve again as sections of the imported
// settings, while kCards and the issuer section turn up there as the first part of a key.
const QString kCards = QStringLiteral("Nytt kort");
const QString kPrint = QStringLiteral("Utskrift");
const QString kCapture = QStringLiteral("Bildimport");
const QString kIssuer = QStringLiteral("Kommunuppgifter");

// A step of the import that failed, with its message.
struct StepFailed {
  QString message;
};

// A path below Folder, every component found ignoring case; empty when
// nothing exists there.
QString ExistingBelow(const QString &folder, const QString &relative) {
  QString rest = relative;
  // Backslashes are turned before leading slashes are cut, so that "\Db\X.mdb" also becomes
  // "Db/X.mdb" and stays below Folder.
  rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
  const QString path = ResolvePathNoCase(IncludeTrailingBackslashIfAny(folder) + rest);
  // Callers take a non-empty result as a file or folder that is there, so the resolved path is
  // tested before it is given out.
  return QFileInfo::exists(path) ? path : QString();
}

bool IsMachinePath(const QString &path) {
  // True for a network path such as "\\server\share" and for a path with a drive, where the second
  // character is a colon.
  return path.startsWith(QLatin1String("\\\\")) || (path.size() >= 2 && path.at(1) == QLatin1Char(':'));
}

// The old ini's values, converted as the old program read them: a number
// that is not one takes the default and writes one log line.
class OldIni {
 public:
  explicit OldIni(const QString &fileName) : ini_(fileName) {}

  // The fallback is for a missing key only. A key that is there with an empty value gives the
  // empty text, while the number readers below treat blank as missing.
  QString Text(const QString &section, const QString &key, const QString &fallback = QString()) const {
    const auto value = ini_.ReadValue(section, key);
    return value ? *value : fallback;
  }
  int Integer(const QString &section, const QString &key, int fallback) const {
    const QString text = Text(section, key).trimmed();
    if (text.isEmpty()) return fallback;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok) return number;
    logUnusable(section, key, text, QString::number(fallback));
    return fallback;
  }
  // Any whole number but 0 is true, so "-1" is true as well. A word such as "ja" is no number: it
  // is logged and the fallback holds.
  bool Boolean(const QString &section, const QString &key, bool fallback) const {
    const QString text = Text(section, key).trimmed();
    if (text.isEmpty()) return fallback;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (ok) return number != 0;
    logUnusable(section, key, text, fallback ? QStringLiteral("1") : QStringLiteral("0"));
    return fallback;
  }
  double Decimal(const QString &section, const QString &key, double fallback) const {
    const QString text = Text(section, key).trimmed();
    if (text.isEmpty()) return fallback;
    bool ok = false;
    // Accepts a decimal comma: "2,5" is read as 2.5. The replacement works on a copy, so the log
    // line below shows the value as it was written.
    const double number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok) return number;
    logUnusable(section, key, text, QString::number(fallback));
    return fallback;
  }
  QString List(const QString &section, const QString &key) const {
    // A list separated by semicolons becomes one separated by tabs: "a;b" turns into a, a tab and
    // b.
    return Text(section, key).replace(QLatin1Char(';'), QLatin1Char('\t'));
  }

 private:
  void logUnusable(const QString &section, const QString &key, const QString &text, const QString &fallback) const {
    WriteLogFile(QStringLiteral("Import från version 2: \"%1\" \"%2\" har värdet \"%3\", som inte kan användas; "
                                "standardvärdet \"%4\" gäller.")
                     .arg(section, key, text, fallback),
                 true, QStringLiteral("log.txt"));
  }

  IniFile ini_;
};

QString OldIniFile(const QString &folder) {
  const QString found = ExistingBelow(folder, kOldIni);
  // Gives a path even when no file is found, so that OldIni is built in the same way in both
  // cases.
  return found.isEmpty() ? IncludeTrailingBackslashIfAny(folder) + kOldIni : found;
}

QString MethodText(int method) {
  switch (method) {
    case 1: return QStringLiteral("Video");
    case 2: return QStringLiteral("Twain (scanner)");
    case 3: return QStringLiteral("Fil");
    // A number outside 1 to 3 shows as an empty text in the preview.
    default: return QString();
  }
}

// Opens a statement silently; the step's message when it fails, or the
// reason when the old database is a damaged Access file.
std::unique_ptr<RecordSet> OpenOrFail(const QString &sql, DbConnection &connection, const QString &message) {
  std::unique_ptr<RecordSet> set;
  if (OpenQuery(sql, connection, true, set)) return set;
  const QList<DbErrorEntry> errors = connection.errors();
  if (!errors.isEmpty() && errors.first().description.startsWith(QString::fromUtf8(kAccessFileDamaged)))
    throw StepFailed{errors.first().description};
  throw StepFailed{message};
}

void EmptyOrFail(const QString &table, DbConnection &connection) {
  try {
    // Runs inside the transaction of Convert, so the deleted rows come back when a later step
    // fails. The table name goes into the SQL text and must be a name fixed in the program.
    connection.execute(QStringLiteral("delete from [%1]").arg(table));
  } catch (const DbError &) {
    throw StepFailed{QStringLiteral("Misslyckades att tömma tabellen ") + table};
  }
}

QString OldTableMessage(const QString &table) {
  return QStringLiteral("Misslyckades att öppna tabellen %1 i den gamla databasen").arg(table);
}
QString NewTableMessage(const QString &table) {
  return QStringLiteral("Misslyckades att öppna tabellen %1 i den nya databasen").arg(table);
}

// Runs one row's writes under a savepoint: a row that fails is undone
// alone (PostgreSQL would otherwise refuse the rest of the transaction).
template <class Work>
bool InSavepoint(DbConnection &connection, Work work) {
  connection.execute(QStringLiteral("SAVEPOINT import_row"));
  bool done = false;
  try {
    done = work();
  } catch (const DbError &) {
    // An error and a false answer from Work end alike: the row's writes are undone and the caller
    // gets false. An error other than DbError is not caught here.
    done = false;
  }
  if (!done) connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT import_row"));
  // Rolling back to a savepoint leaves it standing, so it is released in both cases; otherwise one
  // savepoint for each failed row would pile up in the transaction.
  connection.execute(QStringLiteral("RELEASE SAVEPOINT import_row"));
  return done;
}

// Appends one note per old row.
int CopyNotes(RecordSet &old, const QString &idField, int noteType, RecordSet &notes, const QString &caption) {
  int copied = 0;
  ProgressSteps progress(caption, old.RecordCount());
  for (old.First(); !old.Eof(); old.Next()) {
    progress.Step();
    notes.Append();
    try {
      // The id is copied as a raw value, so the note stays tied to the card or person with the
      // same id in the old data.
      notes.FieldByName(QStringLiteral("id"))->SetValue(old.FieldByName(idField)->Value());
      notes.FieldByName(QStringLiteral("NoteType"))->SetValue(noteType);
      notes.FieldByName(QStringLiteral("Data"))->SetValue(old.FieldByName(QStringLiteral("anteckning"))->Value());
      notes.Post();
    } catch (const DbError &) {
      notes.Cancel();
      // Unlike a card row, a note that cannot be stored ends the whole import. The pending row is
      // cancelled first, so that the set is not left in insert state.
      throw;
    }
    ++copied;
  }
  return copied;
}

}  // namespace

bool HasOldProgram(const QString &folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  // QDir matches name filters ignoring case, so "MORVIK.EXE" counts too, and so does a program
  // file whose extension only begins with "ex".
  return !QDir(folder).entryList({QStringLiteral("Morvik.ex*")}, QDir::Files).isEmpty();
}

// Finds a file named in the old ini although the installation may have been moved. A network or
// drive path is not used as it stands; only its tail is looked for below OldFolder. A path
// starting with a backslash or ".." is expanded from OldFolder, one starting with a slash is
// absolute, and the others lie below OldFolder. The result is empty when nothing exists there.
QString FindOldInstallationFile(const QString &oldFolder, const QString &path) {
  const QString name = path.trimmed();
  if (name.isEmpty()) return {};
  QString found;
  if (IsMachinePath(name)) {
    QString rest = name;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "C:\Prog\Db\X.mdb" is tried as "Db/X.mdb" and then as "X.mdb". Three parts are required so
    // that the drive is not taken for a folder: "C:\X.mdb" is tried as "X.mdb" only.
    if (parts.size() >= 3) found = ExistingBelow(oldFolder, parts.mid(parts.size() - 2).join(QLatin1Char('/')));
    if (found.isEmpty() && !parts.isEmpty()) found = ExistingBelow(oldFolder, parts.last());
    return found;
  }
  // A double backslash was dealt with above as a network path, so a single leading one is meant
  // here.
  if (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1String(".."))) {
    const QString expanded = ResolvePathNoCase(ExpandRelativePath(name, IncludeTrailingBackslashIfAny(oldFolder)));
    return QFileInfo::exists(expanded) ? expanded : QString();
  }
  if (name.startsWith(QLatin1Char('/'))) return QFileInfo::exists(name) ? name : QString();
  return ExistingBelow(oldFolder, name);
}

bool FindOldImageFiles(const QString &imageFolder, qint64 holderId, QString &photo, QString &signature) {
  // The zeros ensure that the two last digits can be picked below. Holder 123 becomes "000123",
  // with the photo in "3/2/000123.jpg" and the signature in "3/2/s000123.jpg": the last digit
  // names the outer folder, the one before it the inner.
  QString digits = QStringLiteral("%1").arg(holderId, 6, 10, QLatin1Char('0'));
  digits = digits.left(6);
  const QString folder = QStringLiteral("%1/%2/").arg(digits.at(5)).arg(digits.at(4));
  photo = ExistingBelow(imageFolder, folder + digits + QStringLiteral(".jpg"));
  signature = ExistingBelow(imageFolder, folder + QLatin1Char('s') + digits + QStringLiteral(".jpg"));
  // One of the two is enough; the other text is then empty, and the caller must test each before
  // using it.
  return !photo.isEmpty() || !signature.isEmpty();
}

// The first entry with this section and key wins, ignoring case. An invalid QVariant means that
// the setting was not imported.
QVariant ImportedSettings::Value(const QString &section, const QString &key) const {
  for (const ImportedSetting &setting : values)
    if (setting.section.compare(section, Qt::CaseInsensitive) == 0 && setting.key.compare(key, Qt::CaseInsensitive) == 0)
      return setting.value;
  return {};
}

OldInstallation::OldInstallation() = default;
OldInstallation::~OldInstallation() = default;

bool OldInstallation::IsOpen() const { return old_ && old_->isOpen(); }

bool OldInstallation::Analyse(const QString &folder) {
  // Everything kept from an earlier folder is dropped first. When this call then fails, IsOpen is
  // false and Convert refuses to run, instead of importing from the folder analysed before.
  folder_ = IncludeTrailingBackslashIfAny(folder);
  preview_ = OldInstallationPreview{};
  lastNumber_.clear();
  old_.reset();
  const OldIni ini(OldIniFile(folder_));
  const QString base = QStringLiteral("Databas");
  const QString name = ini.Text(base, QStringLiteral("Namn"), QStringLiteral("Db\\MorvikEU.mdb"));
  const QString login = ini.Text(base, QStringLiteral("Login"));
  const QString password = ini.Text(base, QStringLiteral("Lösenord"));
  const QString file = FindOldInstallationFile(folder_, name);
  try {
    // Thrown as DbError so that a missing file and a failed connection end in the same message,
    // which shows the name as the ini has it.
    if (file.isEmpty()) throw DbError(QStringLiteral("Filen finns inte."));
    auto connection = std::make_unique<DbConnection>();
    connection->open(BuildConnectionString(file, login, password, QString()), DbConnection::OpenMode::ReadOnly);
    // The member takes the connection over only once it is open, so a failed attempt leaves it
    // empty.
    old_ = std::move(connection);
  } catch (const DbError &) {
    MsgInfoFmt(QStringLiteral("Kunde inte ansluta till databasen %s."), {name});
    return false;
  }

  preview_.cards = CountRows(QStringLiteral("morvikeu"), QString(), *old_);
  preview_.personNotes = CountRows(QStringLiteral("antP"), QString(), *old_);
  preview_.cardNotes = CountRows(QStringLiteral("antK"), QString(), *old_);
  // Kept beside the preview because readSettings hands it on as the last permit number, whether or
  // not numbering is switched on.
  lastNumber_ = SelectSingleValue(QStringLiteral("LOPNR"), QStringLiteral("System"), QString(), *old_);

  // Numbering counts as on when the ini does not mention it; the preview then shows the last
  // number, otherwise "Nej".
  preview_.counter = ini.Boolean(kCards, QStringLiteral("Löpnummer"), true) ? lastNumber_ : QStringLiteral("Nej");
  preview_.status = ini.Integer(kCards, QStringLiteral("Status"), 0) == 5 ? QStringLiteral("Ansökan")
                                                                          : QStringLiteral("Klart för tillverkning");
  // Any value but 0 means the date last entered, with today standing in when none is stored. 0 or
  // a missing key means the current date.
  if (ini.Integer(kCards, QStringLiteral("Giltigt from"), 0) != 0)
    preview_.productionDate =
        QStringLiteral("Senast inslagna (%1)")
            .arg(ini.Text(kCards, QStringLiteral("Giltigt from senast"), DateToIsoStr(Today())));
  else
    preview_.productionDate = QStringLiteral("Dagens datum");
  // The choice is the reverse of the one above: here a value other than 0 means a period reckoned
  // in months, 36 when none is given, and 0 means the date last entered.
  if (ini.Integer(kCards, QStringLiteral("Giltigt tom"), 0) != 0)
    preview_.validTo = QStringLiteral("Tillv.datum + %1 månader")
                           .arg(ini.Integer(kCards, QStringLiteral("Giltigt tom månader"), 36));
  else
    preview_.validTo =
        QStringLiteral("Senast inslagna (%1)").arg(ini.Text(kCards, QStringLiteral("Giltigt tom senast")));

  preview_.printer = ini.Text(kPrint, QStringLiteral("Skrivare"));
  if (preview_.printer.isEmpty()) preview_.printer = QStringLiteral("Standardskrivare");
  // The edges are shown as the ini has them, with no check that they are numbers; readSettings
  // reads the same keys as decimals.
  preview_.left = ini.Text(kPrint, QStringLiteral("Vänsterkant"), QStringLiteral("0"));
  preview_.top = ini.Text(kPrint, QStringLiteral("Överkant"), QStringLiteral("0"));
  switch (ini.Integer(kPrint, QStringLiteral("Orientering"), 0)) {
    case 1: preview_.orientation = QStringLiteral("Stående"); break;
    case 2: preview_.orientation = QStringLiteral("Liggande"); break;
    default: preview_.orientation = QStringLiteral("Skrivare"); break;
  }
  preview_.photoMethod = MethodText(ini.Integer(kCapture, QStringLiteral("Foto metod"), 3));
  preview_.signatureMethod = MethodText(ini.Integer(kCapture, QStringLiteral("Signatur metod"), 3));
  // With none of the keys in the ini this gives "Horisontellt 75". The position is filled into
  // whichever of the two texts was chosen.
  if (!ini.Boolean(kCapture, QStringLiteral("Split"), true))
    preview_.split = QStringLiteral("Nej");
  else
    preview_.split = (ini.Boolean(kCapture, QStringLiteral("Split vert"), false) ? QStringLiteral("Vertikalt %1")
                                                                                  : QStringLiteral("Horisontellt %1"))
                         .arg(ini.Integer(kCapture, QStringLiteral("Split pos"), 75));
  preview_.row1 = QuoteIniValue(ini.Text(kIssuer, QStringLiteral("KommunRad1")));
  preview_.row2 = QuoteIniValue(ini.Text(kIssuer, QStringLiteral("KommunRad2")));
  preview_.logo = ini.Text(kIssuer, QStringLiteral("KommunLogo"));
  const QString reports = ExistingBelow(folder_, QStringLiteral("Rapporter"));
  if (!reports.isEmpty()) {
    preview_.reports = CountFilesByMask(reports, QStringLiteral("*.rep"));
    preview_.layouts = CountFilesByMask(reports, QStringLiteral("*.vx*"));
  }
  return true;
}

// Must run inside an open write transaction, since the savepoints need one. The order counts:
// tables are emptied before they are filled, the picture step takes its holders from the new card
// rows, and the card log is rebuilt once the cards are in place. A failure leaves as StepFailed or
// DbError, and Convert rolls back.
void OldInstallation::runSteps(DbConnection &target) {
  DbConnection &old = *old_;
  // 1: the register's earlier attachments would otherwise belong to the
  // imported holders that got the same ids.
  EmptyOrFail(QStringLiteral("QzData"), target);
  EmptyOrFail(QStringLiteral("Attachments"), target);

  // 2, 3
  {
    auto oldCards = OpenOrFail(QStringLiteral("select * from morvikeu"), old, OldTableMessage(QStringLiteral("morvikeu")));
    // The set is opened only to append to. The table was emptied just above, so the query has no
    // old rows to fetch.
    auto cards = OpenOrFail(QStringLiteral("select * from QzData"), target, NewTableMessage(QStringLiteral("QzData")));
    ProgressSteps progress(QStringLiteral("Kopierar data från tabellen morvikeu till qzdata..."), oldCards->RecordCount());
    for (oldCards->First(); !oldCards->Eof(); oldCards->Next()) {
      progress.Step();
      // A row into which nothing could be copied, or that cannot be posted
      // (two old rows with one card id), is left out and counted.
      const bool copied = InSavepoint(target, [&] {
        cards->Append();
        try {
          // False means that no column could be copied. The appended row is cancelled, so that the
          // next Append starts from a clean set.
          if (!CopyFieldValues(*oldCards, *cards, QString(), QString())) {
            cards->Cancel();
            return false;
          }
          cards->Post();
        } catch (const DbError &) {
          cards->Cancel();
          // Thrown on after the cancel so that InSavepoint undoes the row in the database as well
          // and reports it as failed.
          throw;
        }
        return true;
      });
      ++(copied ? counts_.cards : counts_.cardsFailed);
    }
  }

  // 4, 5
  EmptyOrFail(QStringLiteral("Notes"), target);
  {
    auto oldNotes = OpenOrFail(QStringLiteral("select * from AntK"), old, OldTableMessage(QStringLiteral("AntK")));
    auto notes = OpenOrFail(QStringLiteral("select * from Notes"), target, NewTableMessage(QStringLiteral("Notes")));
    // 0 and 1 are the note types kCardNote and kPersonNote of notes.h; the ids are card ids here
    // and person ids in the second call.
    counts_.cardNotes = CopyNotes(*oldNotes, QStringLiteral("id_kort"), 0, *notes,
                                  QStringLiteral("Kopierar kortanteckningar till Notes..."));
    auto oldPersonNotes = OpenOrFail(QStringLiteral("select * from AntP"), old, OldTableMessage(QStringLiteral("AntP")));
    counts_.personNotes = CopyNotes(*oldPersonNotes, QStringLiteral("id_person"), 1, *notes,
                                    QStringLiteral("Kopierar personanteckningar till Notes..."));
  }

  // 6
  EmptyOrFail(QStringLiteral("Images"), target);
  {
    auto images = OpenOrFail(QStringLiteral("select * from Images"), target, NewTableMessage(QStringLiteral("Images")));
    DbRows holders;
    try {
      // Read from the new table rather than the old one, so a holder whose card rows were all left
      // out gets no picture row. A holder with several cards comes once.
      holders = target.select(QStringLiteral("select distinct id_person from QzData"));
    } catch (const DbError &) {
      throw StepFailed{NewTableMessage(QStringLiteral("QzData"))};
    }
    const QString imageFolder = ExistingBelow(folder_, QStringLiteral("image"));
    ProgressSteps progress(QStringLiteral("Importerar bilder..."), int(holders.rows.size()));
    for (const QVariantList &row : holders.rows) {
      progress.Step();
      // Without an image folder the loop only moves the progress on. A card without a person id
      // has no file name to look for.
      if (imageFolder.isEmpty() || row.value(0).isNull()) continue;
      QString photo;
      QString signature;
      // Leaves before the append, so a holder without pictures gets no row in Images.
      if (!FindOldImageFiles(imageFolder, row.value(0).toLongLong(), photo, signature)) continue;
      images->Append();
      try {
        images->FieldByName(QStringLiteral("im_ID_Person"))->SetValue(row.value(0));
        if (!photo.isEmpty()) {
          // A file that cannot be loaded is counted and the row is posted all the same, so a bad
          // photo does not cost the holder his signature. The date is set only for a picture that
          // was loaded.
          if (LoadBlobFieldFromFile(QStringLiteral("Photo"), *images, photo)) {
            images->FieldByName(QStringLiteral("PhotoDate"))->SetValue(GetFileDateText(photo));
            ++counts_.photos;
          } else {
            ++counts_.photosFailed;
          }
        }
        if (!signature.isEmpty()) {
          if (LoadBlobFieldFromFile(QStringLiteral("Signature"), *images, signature)) {
            images->FieldByName(QStringLiteral("SignatureDate"))->SetValue(GetFileDateText(signature));
            ++counts_.signatures;
          } else {
            ++counts_.signaturesFailed;
          }
        }
        images->Post();
      } catch (const DbError &) {
        images->Cancel();
        // There is no savepoint here: a row that cannot be posted ends the import. The pictures
        // already counted for it do no harm, as Convert then clears the counts.
        throw;
      }
    }
  }

  // 7
  RebuildCardLog(target);
}

// Reads the old ini afresh rather than taking the values from the preview, whose texts are made
// for display. Convert calls it after the commit, so it has no part in the transaction.
ImportedSettings OldInstallation::readSettings() const {
  const OldIni ini(OldIniFile(folder_));
  ImportedSettings settings;
  auto add = [&settings](const QString &section, const QString &key, const QVariant &value) {
    settings.values.append({section, key, value});
  };
  // In order mode the sending and proxy settings are taken over, otherwise the printer settings;
  // the two groups are not mixed.
  if (OrderMode()) {
    const QString net = QStringLiteral("Internet");
    add(net, QStringLiteral("SendMethod"), ini.Integer(net, QStringLiteral("SendMethod"), 9000));
    add(net, QStringLiteral("KortfilerKatalog"), ini.Text(net, QStringLiteral("KortfilerKatalog")));
    add(net, QStringLiteral("Använd Proxy"), ini.Boolean(net, QStringLiteral("Använd Proxy"), false));
    add(net, QStringLiteral("Använd Proxy Adress"), ini.Text(net, QStringLiteral("Använd Proxy Adress")));
    add(net, QStringLiteral("Använd Proxy Port"), ini.Text(net, QStringLiteral("Använd Proxy Port"), QStringLiteral("80")));
  } else {
    add(kPrint, QStringLiteral("Skrivare"), ini.Text(kPrint, QStringLiteral("Skrivare")));
    add(kPrint, QStringLiteral("Orientering"), ini.Integer(kPrint, QStringLiteral("Orientering"), 0));
    add(kPrint, QStringLiteral("Vänsterkant"), ini.Decimal(kPrint, QStringLiteral("Vänsterkant"), 0));
    add(kPrint, QStringLiteral("Överkant"), ini.Decimal(kPrint, QStringLiteral("Överkant"), 0));
  }
  // Entries with an empty section carry the old section's name in the key instead, joined with " -
  // ". Whoever looks them up with Value must use the same form.
  add(QString(), QStringLiteral("Kommunuppgifter - KommunRad1"),
      QuoteIniValue(ini.Text(kIssuer, QStringLiteral("KommunRad1"), IssuerConfiguration().municipalityName)));
  add(QString(), QStringLiteral("Kommunuppgifter - KommunRad2"), QuoteIniValue(ini.Text(kIssuer, QStringLiteral("KommunRad2"))));
  const QString logo = ini.Text(kIssuer, QStringLiteral("KommunLogo"));
  // Becomes the path where the logo was found, or empty when the ini names a file that is no
  // longer there.
  if (!logo.isEmpty()) settings.logoFile = FindOldInstallationFile(folder_, logo);

  const QString prefix = kCards + QStringLiteral(" - ");
  add(QString(), prefix + QStringLiteral("Löpnummer"), ini.Boolean(kCards, QStringLiteral("Löpnummer"), true));
  // The old generation marked applications with 5; this one keeps 1 for
  // new cards that start as applications and 0 for ready ones.
  add(QString(), prefix + QStringLiteral("Status"), ini.Integer(kCards, QStringLiteral("Status"), 0) == 5 ? 1 : 0);
  add(QString(), prefix + QStringLiteral("Giltigt from"), ini.Integer(kCards, QStringLiteral("Giltigt from"), 0));
  // Falls back to today's date, as the preview does.
  add(QString(), prefix + QStringLiteral("Giltigt from senast"),
      ini.Text(kCards, QStringLiteral("Giltigt from senast"), DateToIsoStr(Today())));
  add(QString(), prefix + QStringLiteral("Giltigt tom"), ini.Integer(kCards, QStringLiteral("Giltigt tom"), 0));
  add(QString(), prefix + QStringLiteral("Giltigt tom månader"), ini.Integer(kCards, QStringLiteral("Giltigt tom månader"), 36));
  add(QString(), prefix + QStringLiteral("Giltigt tom senast"), ini.Text(kCards, QStringLiteral("Giltigt tom senast")));
  add(QString(), prefix + QStringLiteral("Löpnummer vid ansökan"),
      ini.Boolean(kCards, QStringLiteral("Löpnummer vid ansökan"), false));

  add(kCapture, QStringLiteral("Foto metod"), ini.Integer(kCapture, QStringLiteral("Foto metod"), 3));
  add(kCapture, QStringLiteral("Signatur metod"), ini.Integer(kCapture, QStringLiteral("Signatur metod"), 4));
  for (const char *key : {"Foto videodrivrutin", "Foto twaindrivrutin", "Signatur videodrivrutin", "Signatur twaindrivrutin"})
    add(kCapture, QString::fromUtf8(key), ini.Text(kCapture, QString::fromUtf8(key)));
  add(kCapture, QStringLiteral("Split pos"), ini.Integer(kCapture, QStringLiteral("Split pos"), 75));
  add(kCapture, QStringLiteral("Split vert"), ini.Boolean(kCapture, QStringLiteral("Split vert"), false));
  add(kCapture, QStringLiteral("Split"), ini.Boolean(kCapture, QStringLiteral("Split"), true));
  add(kCapture, QStringLiteral("ScannerUI"), ini.Boolean(kCapture, QStringLiteral("ScannerUI"), true));
  add(kCapture, QStringLiteral("ScannerUISign"), ini.Boolean(kCapture, QStringLiteral("ScannerUISign"), true));
  // Differs from kCapture in case only. Value compares sections ignoring case, so a look-up finds
  // both groups under either spelling.
  const QString both = QStringLiteral("BildImport");
  add(both, QStringLiteral("ImporteraBåda"), ini.Boolean(both, QStringLiteral("ImporteraBåda"), true));
  add(both, QStringLiteral("Capture preview"), ini.List(both, QStringLiteral("Capture preview")));
  add(both, QStringLiteral("Capture adjust controls"), ini.Integer(both, QStringLiteral("Capture adjust controls"), 0));
  // Here kCapture is the key, not the section.
  add(QStringLiteral("Special"), kCapture, ini.List(QStringLiteral("Special"), kCapture));
  // Comes from the old database by way of Analyse, not from the ini.
  settings.lastPermitNumber = lastNumber_;
  return settings;
}

void OldInstallation::copyReports(const QString &reportFolder) const {
  const QString from = ExistingBelow(folder_, QStringLiteral("Rapporter"));
  if (from.isEmpty() || reportFolder.isEmpty()) return;
  ForceFolder(reportFolder);
  for (const QFileInfo &file : QDir(from).entryInfoList(QDir::Files)) {
    // Resolved ignoring case, so a report that is already there as "Kort.rep" also stands for
    // "KORT.REP". Reports in the folder are kept and not overwritten.
    const QString target = ResolvePathNoCase(IncludeTrailingBackslashIfAny(reportFolder) + file.fileName());
    if (QFileInfo::exists(target)) continue;
    // The import is already committed at this point, so a report that cannot be copied is only
    // logged and the loop goes on.
    if (QFile::copy(file.filePath(), target))
      ShareWithOfficeGroup(target);
    else
      WriteLogFile(QStringLiteral("Import från version 2: rapporten %1 kunde inte kopieras.").arg(file.fileName()), true,
                   QStringLiteral("log.txt"));
  }
}

bool OldInstallation::Convert(DbConnection &target, const QString &reportFolder, ImportedSettings &settings) {
  // Needs a successful Analyse first; without one it gives false and shows no message.
  if (!IsOpen()) return false;
  counts_ = OldImportCounts{};
  try {
    WriteTransaction transaction(target);
    try {
      runSteps(target);
    } catch (const DbError &error) {
      // A database error from within the steps is turned into StepFailed. The outer DbError
      // handler is left with errors from starting or committing the transaction.
      throw StepFailed{error.message()};
    }
    transaction.commit();
  } catch (const StepFailed &failure) {
    // Nothing of the import remains after the rollback, so the counts must not speak of copied
    // rows.
    counts_ = OldImportCounts{};
    MsgInfo(failure.message);
    return false;
  } catch (const DbError &error) {
    counts_ = OldImportCounts{};
    MsgInfo(error.message());
    return false;
  }
  MsgInfo(OldImportSummary(counts_));
  // Written only after success; when Convert gives false, the caller's settings are as they were.
  settings = readSettings();
  // Comes after the commit because copied files cannot be rolled back with the database.
  copyReports(reportFolder);
  return true;
}

QString OldImportSummary(const OldImportCounts &c) {
  // The failure counts of the two kinds of notes are fixed at 0: a note that fails ends the
  // import, and then no summary is shown. The values must stand in the order of the lines.
  return FormatText(QStringLiteral("%d kort har kopierats OK. \r\n%d misslyckades.\r\n\r\n"
                                   "%d kortanteckningar har kopierats OK. \r\n%d misslyckades.\r\n\r\n"
                                   "%d personanteckningar har kopierats OK. \r\n%d misslyckades.\r\n\r\n"
                                   "%d foton har kopierats OK. \r\n%d misslyckades.\r\n\r\n"
                                   "%d signaturer har kopierats OK. \r\n%d misslyckades."),
                    {c.cards, c.cardsFailed, c.cardNotes, 0, c.personNotes, 0, c.photos, c.photosFailed, c.signatures,
                     c.signaturesFailed});
}
