/*
 * Checks the file helpers against real files under TestProgramFolder(): listing, names, sizes,
 * times, locks, copying and choosing folders. The listing functions return a count and leave their
 * entries in SharedFileList(), which the next listing replaces, so a test reads the list before it
 * lists again. Questions and folder dialogs are answered by a UiRecorder or a UiHook instead of a
 * user. Texts with dates or sizes depend on the locale formats, which ScopedLocaleFormats sets for
 * the length of a scope.
 */
#include <gtest/gtest.h>

#include "common/files/file_utils.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/locale_formats.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Creates missing parent folders, empties a file that is already there and then sets its length,
// so calling it again changes the size and the write time of the same file. It returns the path so
// that it can stand inside another call. EXPECT is used because the ASSERT macros cannot leave a
// function that returns a value.
QString MakeFile(const QString &path, qint64 size = 0) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  EXPECT_TRUE(file.resize(size));
  return path;
}

// A folder listing has no order to rely on, so names are sorted before comparing. The parameter is
// a copy, which leaves the shared list as it was.
QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

}  // namespace

TEST(files, ListingsByMasks) {
  const QString folder = TestProgramFolder() + QStringLiteral("/list");
  // The hidden file and the folder sub.jpg below both fit *.jpg but must not turn up in a listing
  // or a count.
  for (const char *name : {"a.jpg", "b.JPG", "c.png", "noext", ".hidden.jpg"})
    MakeFile(folder + QLatin1Char('/') + QLatin1String(name));
  QDir().mkpath(folder + QStringLiteral("/sub.jpg"));

  // An empty mask ends the mask list, so *.png after the double semicolon is not used and only the
  // two JPEG files are found, whatever the case of their extension.
  EXPECT_EQ(ListFileNamesByMasks(folder, QStringLiteral("*.jpg;;*.png")), 2);
  EXPECT_EQ(Sorted(SharedFileList()), (QStringList{"a.jpg", "b.JPG"}));

  EXPECT_EQ(ListFileNamesByMasks(folder, QStringLiteral("*.png;*.jpg")), 3);
  EXPECT_EQ(SharedFileList().first(), QStringLiteral("c.png"));  // mask after mask

  EXPECT_EQ(ListFilesByMasks(folder, QString()), 4);  // "*.*" takes names without a dot too
  // ListFilesByMasks stores whole paths, ListFileNamesByMasks only the names.
  EXPECT_TRUE(SharedFileList().contains(folder + QStringLiteral("/noext")));
  // A file is listed once for each mask it fits: a.* gives one entry and *.jpg two.
  EXPECT_EQ(ListFileNamesByMasks(folder, QStringLiteral("a.*;*.jpg")), 3);  // a.jpg twice

  // The folder may end with a separator or not.
  EXPECT_EQ(ListFileBaseNamesByMasks(folder + QLatin1Char('/'), QStringLiteral("*.jpg;*.png")), 3);
  EXPECT_EQ(Sorted(SharedFileList()), (QStringList{"a", "b", "c"}));

  // An empty folder name must also clear the entries of the listing before.
  EXPECT_EQ(ListFilesByMasks(QString(), QStringLiteral("*.jpg")), 0);
  EXPECT_TRUE(SharedFileList().isEmpty());
  EXPECT_EQ(ListFilesByMasks(folder + QStringLiteral("/missing"), QString()), 0);

  EXPECT_EQ(CountFilesByMask(folder, QStringLiteral("*.jpg")), 2);
  EXPECT_EQ(CountFilesByMask(folder, QString()), 4);
  EXPECT_EQ(CountFilesByMask(QString(), QString()), 0);
}

TEST(files, SizesAsText) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  struct Case { qint64 size; const char *text; };
  // Halves go to the even number: 1.5 and 2.5 both give 2, while 3.5 gives 4. A size above zero
  // shows at least 1 kB, so 1 and 511 bytes do not become 0. Thousands are parted by a no-break
  // space.
  const Case cases[] = {{0, "0 kB"},    {1, "1 kB"},    {511, "1 kB"},   {1024, "1 kB"},
                        {1536, "2 kB"}, {2560, "2 kB"}, {3584, "4 kB"},
                        {qint64(1234567) * 1024, "1\u00A0234\u00A0567 kB"}};
  for (const Case &c : cases) EXPECT_EQ(FormatSizeKB(c.size), QString::fromUtf8(c.text)) << c.size;

  const QString folder = TestProgramFolder() + QStringLiteral("/sizes");
  // 3 GiB is more than a signed 32-bit number can hold, so a size cut to 32 bits would show.
  const QString big = MakeFile(folder + QStringLiteral("/big.bin"), qint64(3) << 30);  // sparse
  EXPECT_EQ(GetFileSizeByName(big), qint64(3) << 30);
  // The name may hold a wildcard. A missing file and a folder both give 0, the same as an empty
  // file.
  EXPECT_EQ(GetFileSizeByName(folder + QStringLiteral("/*.bin")), qint64(3) << 30);
  EXPECT_EQ(GetFileSizeByName(folder + QStringLiteral("/missing.bin")), 0);
  EXPECT_EQ(GetFileSizeByName(folder), 0);
}

TEST(files, MakeValidFileName) {
  struct Case { QString in; bool allowBackslash; QString out; };
  // A dot is kept only in front of a three-letter ending: "a:b.c.jpg" keeps its last dot,
  // "report.jpeg" loses its only one. Each forbidden character becomes one underscore, so the
  // length stays the same. Backslashes survive only when allowed, but the colon of a drive is
  // replaced either way. Of the codes 0x7F to 0x9F tried here, 0x91 and 0x92 are kept.
  const Case cases[] = {
      {"a:b.c.jpg", false, "a_b_c.jpg"},
      {"report.jpeg", false, "report_jpeg"},
      {"C:\\Kort\\bild.jpg", true, "C_\\Kort\\bild.jpg"},
      {"C:\\Kort\\bild.jpg", false, "C__Kort_bild.jpg"},
      {"..", false, "__"},
      {"../../etc/passwd", false, "______etc_passwd"},
      {QStringLiteral("a\u0001\"*?<>|/b.txt"), false, "a________b.txt"},
      {QStringLiteral("\u007F\u0090\u0091\u0092\u0093\u009F\u00E5"), false,
       QStringLiteral("__\u0091\u0092__\u00E5")},
      {"", false, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(MakeValidFileName(c.in, c.allowBackslash), c.out) << c.in.toStdString();
}

TEST(files, FolderParts) {
  // A separator at the end is passed over before the last part is removed, so both spellings give
  // the same parent, which keeps its own separator.
  EXPECT_EQ(ExtractParentFolder(QStringLiteral("C:\\a\\b\\")), QStringLiteral("C:\\a\\"));
  EXPECT_EQ(ExtractParentFolder(QStringLiteral("C:\\a\\b")), QStringLiteral("C:\\a\\"));
  EXPECT_EQ(ExtractParentFolder(QStringLiteral("/opt/m/")), QStringLiteral("/opt/"));
  EXPECT_EQ(ExtractParentFolder(QString()), QString());

  EXPECT_TRUE(FolderExists(TestProgramFolder()));
  EXPECT_FALSE(FolderExists(MakeFile(TestProgramFolder() + QStringLiteral("/file.txt"))));
  EXPECT_FALSE(FolderExists(QString()));
}

TEST(files, IsFileNewerInTwoSecondSteps) {
  const QString a = MakeFile(TestProgramFolder() + QStringLiteral("/a.txt"));
  const QString b = MakeFile(TestProgramFolder() + QStringLiteral("/b.txt"));
  // The even start matters: one second later is still in the same step, whereas from an odd second
  // it would already be in the next.
  const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000);  // an even second
  // ReadWrite opens the file without emptying it, and setFileTime needs an open file. A failed
  // ASSERT leaves only this lambda, not the test around it.
  auto setWritten = [](const QString &path, const QDateTime &time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
  };
  setWritten(b, base);
  setWritten(a, base.addSecs(1));
  EXPECT_FALSE(IsFileNewer(a, b));  // the same 2-second step
  setWritten(a, base.addSecs(2));
  EXPECT_TRUE(IsFileNewer(a, b));
  EXPECT_FALSE(IsFileNewer(b, a));
  // With nothing to compare against, the answer is false.
  EXPECT_FALSE(IsFileNewer(a, TestProgramFolder() + QStringLiteral("/missing.txt")));
}

TEST(files, WaitForFileAccess) {
  const QString path = MakeFile(TestProgramFolder() + QStringLiteral("/held.txt"));
  // With 0 seconds there is one immediate answer and no waiting.
  EXPECT_TRUE(WaitForFileAccess(path, 0));
  EXPECT_FALSE(WaitForFileAccess(TestProgramFolder() + QStringLiteral("/missing.txt"), 0));

  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // A flock lock belongs to the open file description, so it also holds against another open of
  // the file in this same process. That lets the test play both sides without a second process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(WaitForFileAccess(path, 0));
  EXPECT_LT(timer.elapsed(), 1000);
  timer.restart();
  // The second argument is in seconds. The lower bound is a little under 2000 ms to allow for
  // coarse timing.
  EXPECT_FALSE(WaitForFileAccess(path, 2));
  const qint64 waited = timer.elapsed();
  EXPECT_GE(waited, 1900);
  EXPECT_LE(waited, 6000);  // about two seconds, with room for a busy machine
  ::close(fd);
  // Closing the only descriptor released the lock, so access is given again.
  EXPECT_TRUE(WaitForFileAccess(path, 2));
}

TEST(files, ShortenPathForDisplay) {
  const QFont font = QGuiApplication::font();
  const QFontMetrics metrics(font);
  const QString path = QStringLiteral("/home/anna/Dokument/Kortkontoret/Layouter/Framsida.vxb");
  // A path that fits exactly is returned unchanged.
  EXPECT_EQ(ShortenPathForDisplay(path, font, metrics.horizontalAdvance(path)), path);

  // The width is measured from the expected text in the same font, so the result does not hang on
  // which font the machine has. The folders after the root give way to "..." until the rest fits.
  const int width = metrics.horizontalAdvance(QStringLiteral("/.../Layouter/Framsida.vxb"));
  const QString shortened = ShortenPathForDisplay(path, font, width);
  EXPECT_EQ(shortened, QStringLiteral("/.../Layouter/Framsida.vxb"));

  const QString windows = QStringLiteral("C:\\Program\\Morvik\\Layout\\Kort.vxb");
  // No text fits into one pixel. The drive and the file name are kept all the same, as the
  // shortest form.
  EXPECT_EQ(ShortenPathForDisplay(windows, font, 1), QStringLiteral("C:\\...\\Kort.vxb"));
}

TEST(files, FileTypes) {
  // The file does not exist, so the type must come from the name alone. The answer is an icon
  // index, a tab and a description.
  const QString info = GetShellFileTypeInfo(QStringLiteral("/nowhere/Bild.png"));
  const QString index = info.section(QLatin1Char('\t'), 0, 0);
  EXPECT_EQ(info.section(QLatin1Char('\t'), 1),
            QMimeDatabase().mimeTypeForName(QStringLiteral("image/png")).comment());
  EXPECT_FALSE(info.section(QLatin1Char('\t'), 1).isEmpty());
  EXPECT_EQ(index.toInt(), GetShellIconIndexForExt(QStringLiteral("png")));
  // A leading dot and capitals make no difference to the extension.
  EXPECT_EQ(index.toInt(), GetShellIconIndexForExt(QStringLiteral(".PNG")));
  // A negative index stands for no icon and passes here; the next line looks at the icon only when
  // there is one.
  EXPECT_LT(index.toInt(), FileTypeIconList().size());
  if (index.toInt() >= 0) EXPECT_FALSE(FileTypeIconList().at(index.toInt()).isNull());
  // Another type gets its own entry or none, never the PNG icon.
  const int pdf = GetShellIconIndexForExt(QStringLiteral("pdf"));
  if (pdf >= 0) EXPECT_NE(pdf, index.toInt());
}

TEST(files, ForceFolder) {
  UiRecorder recorder;
  const QString deep = TestProgramFolder() + QStringLiteral("/a/b/c");
  EXPECT_TRUE(ForceFolder(deep));
  EXPECT_TRUE(QFileInfo(deep).isDir());
  EXPECT_TRUE(ForceFolder(deep + QLatin1Char('/')));  // existing already
  // An empty name fails silently, which the empty call list below confirms.
  EXPECT_FALSE(ForceFolder(QString()));
  EXPECT_TRUE(recorder.calls().empty());

  // A regular file stands where a parent folder should be.
  const QString blocker = MakeFile(TestProgramFolder() + QStringLiteral("/blocker"));
  // The answer is queued before the call that opens the box.
  recorder.answerBox(IDOK);
  EXPECT_FALSE(ForceFolder(blocker + QStringLiteral("/sub")));
  ASSERT_EQ(recorder.boxes().size(), 1u);
  // The message shows the folder with a separator added at the end.
  EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Kan inte skapa katalog \"%1/sub/\"").arg(blocker));
  EXPECT_EQ(recorder.boxes()[0].caption, QStringLiteral("String"));
}

TEST(files, BrowseForFolder) {
  QStringList starts;
  QStringList answers;
  UiHook hook;
  // The lambda holds references to the two local lists, so the earlier hook has to be put back
  // before the test returns. Each dialog takes one answer from the front, and an empty answer
  // means cancelled.
  hook.chooseFolder = [&](const QString &, const QString &start) {
    starts << start;
    return answers.takeFirst();
  };
  const UiHook previous = SetUiHook(hook);
  const QString folder = TestProgramFolder();

  answers = {folder + QStringLiteral("/vald"), QString()};
  // The chosen folder comes back with a separator added, while the start folder reaches the dialog
  // without one.
  EXPECT_EQ(BrowseForFolder(folder + QLatin1Char('/')), folder + QStringLiteral("/vald/"));
  EXPECT_EQ(starts.last(), folder);  // an existing start folder is selected
  EXPECT_EQ(BrowseForFolder(QStringLiteral("C:\\")), QStringLiteral("C:\\"));  // cancelled
  // BrowseForFolder strips the separator even from a drive root, unlike BrowseForFolderEx further
  // down.
  EXPECT_EQ(BrowseStartFolder(), QStringLiteral("C:"));
  EXPECT_EQ(starts.last(), QString());  // a start folder that does not exist is not offered

  QString path = QStringLiteral("C:\\");
  answers = {QString(), QStringLiteral("/")};
  // A cancelled dialog returns false and leaves the path as it was.
  EXPECT_FALSE(BrowseForFolderEx(path));
  EXPECT_EQ(path, QStringLiteral("C:\\"));
  EXPECT_EQ(BrowseStartFolder(), QStringLiteral("C:\\"));  // a drive root keeps its separator
  path = folder + QLatin1Char('/');
  EXPECT_TRUE(BrowseForFolderEx(path));
  // The root already ends with its separator, so no second one is added.
  EXPECT_EQ(path, QStringLiteral("/"));
  EXPECT_EQ(BrowseStartFolder(), folder);
  SetUiHook(previous);
}

TEST(files, ShellCopyFiles) {
  UiRecorder recorder;
  const QString from = TestProgramFolder() + QStringLiteral("/from/");
  const QString to = TestProgramFolder() + QStringLiteral("/to/new");
  const QString a = MakeFile(from + QStringLiteral("a.txt"), 10);
  const QString b = MakeFile(from + QStringLiteral("b.txt"), 20);
  {
    QFile file(a);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // An old time is set so that a copy that keeps it can be told from one stamped with the
    // present.
    file.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000), QFileDevice::FileModificationTime);
  }

  // The sources are parted by tabs, and the target folder does not exist yet.
  EXPECT_TRUE(ShellCopyFiles(a + QLatin1Char('\t') + b, to, false));
  EXPECT_EQ(QFileInfo(to + QStringLiteral("/a.txt")).size(), 10);
  EXPECT_EQ(QFileInfo(to + QStringLiteral("/b.txt")).size(), 20);
  EXPECT_EQ(QFileInfo(to + QStringLiteral("/a.txt")).lastModified().toSecsSinceEpoch(), 1600000000);
  EXPECT_EQ(QDir(to).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left

  // Without Confirm an existing file is replaced without a question.
  MakeFile(a, 30);
  EXPECT_TRUE(ShellCopyFiles(a, to, false));
  EXPECT_EQ(QFileInfo(to + QStringLiteral("/a.txt")).size(), 30);
  EXPECT_TRUE(recorder.calls().empty());

  // With Confirm each existing target is asked about; "Nej" skips it.
  MakeFile(a, 40);
  MakeFile(b, 50);
  recorder.answerBox(IDYES);
  recorder.answerBox(IDNO);
  // One skipped file is enough for the result false, although a.txt was copied.
  EXPECT_FALSE(ShellCopyFiles(a + QLatin1Char('\t') + b, to, true));
  ASSERT_EQ(recorder.boxes().size(), 2u);
  EXPECT_TRUE(recorder.boxes()[1].text.contains(to + QStringLiteral("/b.txt")));
  EXPECT_EQ(recorder.boxes()[1].flags & kMbButtonMask, unsigned(MB_YESNO));
  EXPECT_EQ(QFileInfo(to + QStringLiteral("/a.txt")).size(), 40);
  // The copy still has its 20 bytes from the first round, while the source has grown to 50.
  EXPECT_EQ(QFileInfo(to + QStringLiteral("/b.txt")).size(), 20);

  EXPECT_FALSE(ShellCopyFiles(QString(), to, false));
  // The missing file comes first, so this shows that copying goes on after a failure.
  EXPECT_FALSE(ShellCopyFiles(from + QStringLiteral("missing.txt") + QLatin1Char('\t') + b, to, false));
  EXPECT_EQ(QFileInfo(to + QStringLiteral("/b.txt")).size(), 50);  // the rest is still copied
}

TEST(files, DetailLinesAndDateText) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  const QString folder = TestProgramFolder() + QStringLiteral("/details");
  const QDateTime written(QDate(2021, 2, 3), QTime(4, 5, 6));
  for (const auto &[name, size] : {std::pair{"empty.bin", 0}, {"one.bin", 1}, {"kilo.bin", 1024}}) {
    MakeFile(folder + QLatin1Char('/') + QLatin1String(name), size);
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is set after MakeFile, as giving the file its size would change it again.
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
  }
  MakeFile(folder + QStringLiteral("/skip.txt"), 5);

  EXPECT_EQ(ListFilesWithDetails(folder, QStringLiteral("*.bin")), 3);
  // Each line is name, size, write time and folder, with a tab after every field.
  const QString tail = QStringLiteral("\t2021-02-03 04:05:06\t") + folder + QStringLiteral("/\t");
  // The size is rounded differently from FormatSizeKB: 1024 bytes show as 2 kB here and as 1 kB
  // there.
  EXPECT_EQ(Sorted(SharedFileList()),
            (QStringList{QStringLiteral("empty.bin\t0 kB") + tail, QStringLiteral("kilo.bin\t2 kB") + tail,
                         QStringLiteral("one.bin\t1 kB") + tail}));
  EXPECT_EQ(ListFilesWithDetails(folder + QStringLiteral("/missing"), QString()), 0);
  EXPECT_TRUE(SharedFileList().isEmpty());

  EXPECT_EQ(GetFileDateText(folder + QStringLiteral("/one.bin")), QStringLiteral("2021-02-03 04:05:06"));
  LocaleFormats other = LocaleFormats::Swedish();
  other.shortDateFormat = QStringLiteral("d/m/yyyy");
  other.dateSeparator = QLatin1Char('/');
  other.longTimeFormat = QStringLiteral("h:nn:ss");
  // The inner scope takes over from the Swedish one until the test ends. In these formats m is the
  // month and n the minute, and single letters print no leading zero, hence 3/2/2021 4:05:06.
  ScopedLocaleFormats scope(other);
  EXPECT_EQ(GetFileDateText(folder + QStringLiteral("/one.bin")), QStringLiteral("3/2/2021 4:05:06"));
  EXPECT_EQ(GetFileDateText(folder + QStringLiteral("/missing.bin")), QString());
}

TEST(files, FileTimesAsText) {
  const QString path = MakeFile(TestProgramFolder() + QStringLiteral("/times.txt"), 3);
  const QString missing = TestProgramFolder() + QStringLiteral("/missing.txt");
  // Field 0 is the creation time, 1 the last write and 2 the last access. Field 0 is not compared
  // with the text that was set.
  auto field = [](const QString &times, int index) { return times.section(QLatin1Char('\t'), index, index); };

  ASSERT_TRUE(SetFileTimesFromText(path, QStringLiteral("2020-01-02 03:04:05\t2021-02-03 04:05:06\t2022-03-04 05:06:07\t")));
  QString times = GetFileTimesText(path);
  EXPECT_EQ(field(times, 1), QStringLiteral("2021-02-03 04:05:06"));
  EXPECT_EQ(field(times, 2), QStringLiteral("2022-03-04 05:06:07"));
  EXPECT_TRUE(times.endsWith(QLatin1Char('\t')));
  EXPECT_EQ(QFileInfo(path).lastModified(), QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6)));

  // Only the second field: only the last-write time changes.
  ASSERT_TRUE(SetFileTimesFromText(path, QStringLiteral("\t2023-06-07 08:09:10")));
  times = GetFileTimesText(path);
  EXPECT_EQ(field(times, 1), QStringLiteral("2023-06-07 08:09:10"));
  EXPECT_EQ(field(times, 2), QStringLiteral("2022-03-04 05:06:07"));

  // Unreadable and empty fields leave the times alone.
  EXPECT_TRUE(SetFileTimesFromText(path, QStringLiteral("x\tinte ett datum\t")));
  // Zero is the number for "leave this time alone", as the empty field is in the text form.
  EXPECT_TRUE(SetFileTimes(path, 0, 0, 0));
  EXPECT_EQ(GetFileTimesText(path), times);

  double created = 0, written = 0, accessed = 0;
  ASSERT_TRUE(GetFileTimes(path, created, written, accessed));
  EXPECT_EQ(DateTimeToQDateTime(written), QDateTime(QDate(2023, 6, 7), QTime(8, 9, 10)));
  EXPECT_NE(created, 0);
  double precise = 0;  // milliseconds are kept both ways
  ASSERT_TRUE(TryEncodeDateTimeParts(2024, 5, 17, 8, 30, 5, 123, precise));
  ASSERT_TRUE(SetFileTimes(path, 0, precise, 0));
  ASSERT_TRUE(GetFileTimes(path, created, written, accessed));
  // The doubles are compared exactly, so the trip to the file and back must not lose even the last
  // bit.
  EXPECT_EQ(written, precise);

  // For a missing file the functions returning bool give false and the text form is empty; nothing
  // is thrown.
  EXPECT_FALSE(GetFileTimes(missing, created, written, accessed));
  EXPECT_EQ(GetFileTimesText(missing), QString());
  EXPECT_FALSE(SetFileTimes(missing, 0, written, 0));
  EXPECT_FALSE(SetFileTimesFromText(missing, times));
}
