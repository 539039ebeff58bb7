// The import from the previous program generation: its folder (with the old
// program "Morvik.exe"), its ini file "morvik.ini", its Access database, its
// picture tree "image\" and its "Rapporter\" folder. The installation is
// read into a preview; the import then replaces the register's cards, notes,
// pictures and attachments in one transaction and hands the old settings
// back as values for the running settings.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class DbConnection;
class IniFile;

// True when the folder holds a file whose name matches "Morvik.ex*",
// ignoring case.
bool HasOldProgram(const QString &folder);

// A path named by the old installation, as found below its folder (a
// trailing separator): "\rest" and "..\rest" are expanded against the old
// folder, any other relative path is read from it. A path of the Windows
// machine ("C:\...", "\\server\...") is looked for below the old folder by
// its last two components, then by its file name in the old folder. Every
// component is found ignoring case. Empty when no such file exists.
QString FindOldInstallationFile(const QString &oldFolder, const QString &path);

// The photo "<image folder>\<6th digit>\<5th digit>\<6 digits>.jpg" and the
// signature (the same with "s" before the digits) of a card holder, the id
// zero-padded and cut to six digits, found ignoring case. A path is empty
// when its file is missing; true when either exists.
bool FindOldImageFiles(const QString &imageFolder, qint64 holderId, QString &photo, QString &signature);

// What the dialog shows of the old installation.
struct OldInstallationPreview {
  qint64 cards = 0;        // "Kort:"
  qint64 personNotes = 0;  // "Anteckningar person:"
  qint64 cardNotes = 0;    // "Anteckningar kort:"
  QString productionDate;  // "Tillverkningsdatum:"
  QString counter;         // "Löpnummerräknare:"
  QString status;          // "Status:"
  QString validTo;         // "Giltigt tom:"
  QString photoMethod;     // "Importera foto metod:"
  QString signatureMethod; // "Importera signatur metod:"
  QString split;           // "Dela"
  QString row1;            // "Rad 1:"
  QString row2;            // "Rad 2:"
  QString logo;            // "Logo:"
  int reports = 0;         // "Rapporter:"
  int layouts = 0;         // "Layouter:"
  QString printer;         // "Skrivare:"
  QString left;            // "Vänsterkant:"
  QString top;             // "Överkant:"
  QString orientation;     // "Orientering:"
};

// One setting the import takes over; an empty section marks a system value.
// The value has the type the running settings hold: int, bool, double or
// text (lists with TAB between items).
struct ImportedSetting {
  QString section;
  QString key;
  QVariant value;
};

// The settings of the old installation, handed back for the running
// settings.
struct ImportedSettings {
  QList<ImportedSetting> values;
  // The old last permit number ("System" "LOPNR").
  QString lastPermitNumber;
  // The old logo file found on this machine; empty when the old ini names
  // none or it cannot be found (the current logo then stays).
  QString logoFile;
  // The value of a setting; an invalid QVariant when it is not among them.
  QVariant Value(const QString &section, const QString &key) const;
};

// The counts of the summary.
struct OldImportCounts {
  int cards = 0;
  int cardsFailed = 0;
  int cardNotes = 0;
  int personNotes = 0;
  int photos = 0;
  int photosFailed = 0;
  int signatures = 0;
  int signaturesFailed = 0;
};

class OldInstallation {
 public:
  OldInstallation();
  ~OldInstallation();
  OldInstallation(const OldInstallation &) = delete;
  OldInstallation &operator=(const OldInstallation &) = delete;

  // Reads the installation in the folder: connects to its database and
  // fills the preview. False, with "Kunde inte ansluta till databasen %s."
  // shown, when the database cannot be found or opened.
  bool Analyse(const QString &folder);
  bool IsOpen() const;
  const OldInstallationPreview &Preview() const { return preview_; }
  const QString &Folder() const { return folder_; }

  // Replaces the register's cards, notes, pictures and attachments with the
  // old ones and rebuilds the card log, all in one write transaction; shows
  // the summary. A failing step shows its message, the register keeps its
  // former content, and the result is false. On success the old settings
  // are read into Settings and the old reports missing in ReportFolder are
  // copied there.
  bool Convert(DbConnection &target, const QString &reportFolder, ImportedSettings &settings);
  const OldImportCounts &Counts() const { return counts_; }

 private:
  void runSteps(DbConnection &target);
  ImportedSettings readSettings() const;
  void copyReports(const QString &reportFolder) const;

  QString folder_;
  std::unique_ptr<DbConnection> old_;
  QString lastNumber_;
  OldInstallationPreview preview_;
  OldImportCounts counts_;
};

// The summary text of the counts.
QString OldImportSummary(const OldImportCounts &counts);
