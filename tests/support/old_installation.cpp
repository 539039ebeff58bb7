/*
 * Lays out on disk a small installation of the old program for import tests: an optional program
 * file, the ini, a logo, the database, pictures and reports. The folder is removed first, so that
 * nothing of an earlier call remains. Loose files go through WriteBytes, which makes their
 * folders, and the database through jet4::WriteFile. A failed write in either throws
 * std::runtime_error.
 */
#include "tests/support/old_installation.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <stdexcept>

#include "tests/support/access_fixtures.h"

namespace {

void WriteBytes(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray Jpeg(Qt::GlobalColor color) {
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

}  // namespace

QString MakeOldInstallation(const QString &folder, const OldInstallationFiles &files) {
  // Deletes whatever the folder holds, so a caller must pass one of its own.
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  const QString old = QDir(folder).absolutePath() + QLatin1Char('/');
  if (files.withProgram) WriteBytes(old + QStringLiteral("Morvik.exe"), {});
  const QString ini = QStringLiteral(
                          "[Databas]\r\nNamn=%1\r\n"
                          "[Nytt kort]\r\nLöpnummer=1\r\nStatus=5\r\nGiltigt from=1\r\n"
                          "Giltigt from senast=2017-03-01\r\nGiltigt tom=1\r\nGiltigt tom månader=48\r\n"
                          "[Utskrift]\r\nSkrivare=Kortskrivare\r\nVänsterkant=2,5\r\nÖverkant=1.5\r\nOrientering=2\r\n"
                          "[Bildimport]\r\nFoto metod=2\r\nSplit=0\r\n"
                          "[Kommunuppgifter]\r\nKommunRad1=\u00fe\"  Växjö kommun\"\r\n"
                          "KommunRad2=Parkeringstillstånd\r\nKommunLogo=logo.jpg\r\n")
                          .arg(files.databaseName);
  // The letters beyond ASCII in this text, such as ö and þ, are single bytes in Latin-1, the same
  // as in Windows-1252; a database name with characters outside Latin-1 would lose them.
  WriteBytes(old + QStringLiteral("morvik.ini"), ini.toLatin1());
  WriteBytes(old + QStringLiteral("logo.jpg"), Jpeg(Qt::darkBlue));
  QList<jet4::Table> tables = OldDatabaseTables();
  if (!files.withPersonNotes)
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [](const jet4::Table &t) { return t.name == QLatin1String("AntP"); }),
                 tables.end());
  // jet4::WriteFile makes no folders, unlike WriteBytes.
  QDir().mkpath(old + QStringLiteral("Db"));
  jet4::WriteFile(old + QStringLiteral("Db/MorvikEU.mdb"), tables);
  // The folders are the number's last digit and the one before it: 001234 lies in 4/3, 001235 in
  // 5/3.
  WriteBytes(old + QStringLiteral("image/4/3/001234.jpg"), Jpeg(Qt::red));
  WriteBytes(old + QStringLiteral("image/4/3/s001234.jpg"), Jpeg(Qt::green));
  WriteBytes(old + QStringLiteral("image/5/3/s001235.jpg"), Jpeg(Qt::blue));
  WriteBytes(old + QStringLiteral("Rapporter/Lista.rep"), "Lista från version 2");
  WriteBytes(old + QStringLiteral("Rapporter/Befintlig.rep"), "Befintlig från version 2");
  WriteBytes(old + QStringLiteral("Rapporter/kort.vxb"), "Kortlayout");
  return old;
}
