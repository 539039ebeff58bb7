/*
 * Reads file times and sizes, as text or as date-time numbers, and sets times from them. The texts
 * of GetFileTimesText and SetFileTimesFromText have the same field order, created, written,
 * accessed, so one can feed the other. ListFilesWithDetails works through the shared file list and
 * replaces its content.
 */
#include "common/files/file_utils.h"

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/locale_formats.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString DateText(const QDateTime &time) {
  const LocaleFormats &formats = CurrentLocaleFormats();
  return FormatDatePicture(formats.shortDateFormat + QLatin1Char(' ') + formats.longTimeFormat,
                           QDateTimeToDateTime(time));
}

QString DetailSizeText(qint64 size) {
  // One is added to the whole kilobytes, so 100 bytes give 1 kB and 1500 bytes give 2 kB; zero is
  // handled apart because it would give 1 kB.
  return size == 0 ? QStringLiteral("0 kB") : QString::number(size / 1024 + 1) + QStringLiteral(" kB");
}

}  // namespace

int ListFilesWithDetails(const QString &folder, const QString &masks) {
  QStringList &list = SharedFileList();
  list.clear();
  if (!FolderExists(folder)) return 0;
  const QString prefix = IncludeTrailingBackslashIfAny(folder);
  ListFilesByMasks(folder, masks);
  // ListFilesByMasks has filled the very list that "list" refers to, so the paths must be copied
  // out before it is cleared for the detail rows.
  const QStringList paths = list;
  list.clear();
  for (const QString &path : paths) {
    const QFileInfo info(path);
    // Every field ends with a tab, the folder at the end too.
    list << info.fileName() + QLatin1Char('\t') + DetailSizeText(info.size()) + QLatin1Char('\t') +
                DateText(info.lastModified()) + QLatin1Char('\t') + prefix + QLatin1Char('\t');
  }
  return list.size();
}

QString GetFileDateText(const QString &fileName) {
  const QFileInfo info(fileName);
  return info.exists() ? DateText(info.lastModified()) : QString();
}

bool GetFileTimes(const QString &fileName, double &created, double &written, double &accessed) {
  const QFileInfo info(fileName);
  if (fileName.isEmpty() || !info.exists()) return false;
  const QDateTime birth = info.birthTime();
  written = QDateTimeToDateTime(info.lastModified());
  // Not every file system records a birth time; the last-write time then stands in for it.
  created = birth.isValid() ? QDateTimeToDateTime(birth) : written;
  accessed = QDateTimeToDateTime(info.lastRead());
  return true;
}

QString GetFileTimesText(const QString &fileName) {
  double created = 0, written = 0, accessed = 0;
  if (!GetFileTimes(fileName, created, written, accessed)) return QString();
  return DateTimeToIsoSecond(created) + QLatin1Char('\t') + DateTimeToIsoSecond(written) +
         QLatin1Char('\t') + DateTimeToIsoSecond(accessed) + QLatin1Char('\t');
}

bool SetFileTimes(const QString &fileName, double created, double written, double accessed) {
  Q_UNUSED(created);  // no file system here lets a program set it
  QFile file(fileName);
  // setFileTime needs an open file; ExistingOnly makes sure a missing one is not created.
  if (!file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly)) return false;
  bool result = true;
  // Zero means that this time is left as it is, and the same holds for the access time below.
  if (written != 0)
    result = file.setFileTime(DateTimeToQDateTime(written), QFileDevice::FileModificationTime);
  if (accessed != 0)
    result = file.setFileTime(DateTimeToQDateTime(accessed), QFileDevice::FileAccessTime);
  return result;
}

bool SetFileTimesFromText(const QString &fileName, const QString &times) {
  return SetFileTimes(fileName, StrToDateTimeIso(GetTabField(0, times)),
                      StrToDateTimeIso(GetTabField(1, times)),
                      StrToDateTimeIso(GetTabField(2, times)));
}
