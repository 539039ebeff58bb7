// Scanning into an attachment in the tests: SANE's test scanners listed in
// the drop-down of "Lägg till", the answer to "Spara bilaga", and the stored
// PDF read back with poppler-utils.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <functional>

#include "capture/capture_sources.h"
#include "capture/device_sources.h"
#include "capture/ui/save_scan_dialog.h"
#include "common/text/system_names.h"
#include "database/db_connection.h"
#include "tests/capture/sane_fixture.h"
#include "tests/support/time_scale.h"

// Scanners listed through the capture sources while it lives.
class ScannerSources {
 public:
  explicit ScannerSources(const char *saneVariant) {
    UseSaneConfig(saneVariant);
    InstallDeviceSourceProviders();
  }
  ~ScannerSources() {
    SetCaptureSourceProviders(CaptureSourceProviders());
    if (TwainState > 0) UnloadTwain();
  }
};

// Opens the drop-down as the user does and gives the captions after the
// first three entries (the scanners); the menu stays open for a screenshot.
inline QStringList OpenScannerMenu(QMenu *menu, QWidget *button) {
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
  QStringList captions;
  const QList<QAction *> actions = menu->actions();
  for (int i = 3; i < actions.size(); ++i) captions << actions[i]->text();
  return captions;
}

// Chooses the scanner of that caption in the drop-down.
inline void ChooseScanner(QMenu *menu, const QString &caption) {
  for (QAction *action : menu->actions())
    if (action->text() == caption) {
      menu->hide();
      action->trigger();
      return;
    }
  ADD_FAILURE() << "no scanner " << caption.toStdString();
}

// Answers "Spara bilaga": types the name (with the resolution chosen when
// given) and presses OK, or cancels when ok is false. The name shown when
// the dialog opened goes to shownName.
inline std::function<int(QDialog *)> SaveScanAnswer(const QString &name, bool ok = true,
                                                    const QString &resolution = QString(),
                                                    QString *shownName = nullptr) {
  return [=](QDialog *dialog) {
    auto *d = dynamic_cast<TdlgSaveScan *>(dialog);
    if (!d) {
      ADD_FAILURE() << "not the save dialog";
      return int(QDialog::Rejected);
    }
    if (shownName) *shownName = d->NameText();
    if (!ok) return int(QDialog::Rejected);
    if (d->cbName) d->cbName->setEditText(name);
    else d->eName->setText(name);
    if (!resolution.isEmpty()) d->cbResolution->setCurrentIndex(d->cbResolution->findText(resolution));
    d->btOKClick();
    return d->result();
  };
}

// The stored file of that name written out, for poppler-utils to read.
inline QString ExportStored(DbConnection &db, const QString &name, const QString &folder) {
  const QByteArray bytes =
      db.selectValue(QStringLiteral("select FileData from Attachments where FileName = ?"), {name}).toByteArray();
  const QString path = QDir(folder).filePath(QStringLiteral("export-") + name);
  QFile out(path);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  return path;
}

inline QString RunTool(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(ScaledMs(30000))) return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// "Pages:" of pdfinfo.
inline int PdfPages(const QString &file) {
  for (const QString &line : RunTool(QStringLiteral("pdfinfo"), {file}).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

// The image lines of "pdfimages -list", each split at blanks.
inline QList<QStringList> PdfImages(const QString &file) {
  QList<QStringList> images;
  const QStringList lines =
      RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (int i = 2; i < lines.size(); ++i) images << lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return images;
}

// The files in the process's temporary folder.
inline QStringList TemporaryFiles() { return QDir(GetTempFolder()).entryList(QDir::Files); }
