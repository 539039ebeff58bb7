// Damaged and hostile metafiles: what the checks before the libraries
// refuse, what the helper program's limits end, a helper that cannot be
// started, and one conversion and one parse of a logo in the process, however
// often it is drawn.
#include <QFile>
#include <QTemporaryDir>

#include "layout_engine/images/image_loading.h"
#include "layout_engine/jobs/label_job.h"
#include "platform/metafile.h"
#include "tests/layout_engine/metafile_fixtures.h"
#include "tests/layout_engine/print_test_support.h"

namespace {

// A StretchDIB record whose bitmap header is header (40 bytes are given,
// padded or cut) followed by pixels.
QByteArray StretchDib(const QByteArray &header, int pixelBytes) {
  QByteArray dib = header.leftJustified(40, '\0', true) + QByteArray(pixelBytes, '\0');
  QByteArray record;
  Put32(record, quint32(3 + 11 + dib.size() / 2));
  Put16(record, 0x0F43);
  Put32(record, 0x00CC0020);  // SRCCOPY
  Put16(record, 0);           // colour use: RGB
  for (quint16 v : {2, 2, 0, 0, 20, 20, 10, 10}) Put16(record, v);  // source and destination boxes
  return record + dib;
}

// A bitmap header: size, width, height, planes, bit count, compression.
QByteArray DibHeader(quint32 size, qint32 width, qint32 height, quint16 bits, quint32 compression) {
  QByteArray header;
  Put32(header, size);
  Put32(header, quint32(width));
  Put32(header, quint32(height));
  Put16(header, 1);
  Put16(header, bits);
  Put32(header, compression);
  return header;
}

struct Hostile {
  const char *name;
  QByteArray data;
  const char *cause;  // the checks' reason
};

std::vector<Hostile> HostileMetafiles() {
  return {
      {"wmf_dib_header_size_0", MakeWmf(StretchDib(DibHeader(0, 2, 2, 24, 0), 16)), "WMF bitmap header is too short"},
      {"emf_description_past_end", MakeEmf(100, 0x10000), "EMF header description lies outside the header"},
      {"wmf_largest_record_2g", MakeWmf(QByteArray(), 0x7FFFFFFF),
       "WMF header promises a record larger than the file"},
      {"wmf_dib_compression_0x20000000", MakeWmf(StretchDib(DibHeader(40, 2, 2, 24, 0x20000000), 16)),
       "WMF bitmap has an unknown compression"},
  };
}

class metafileguard : public PrintJobTest {};

// The test EMF with Description (UTF-16 text, padded to whole words) in its
// header record after the fixed fields, nDescription Characters and
// offDescription the description's place, or Offset when given.
QByteArray EmfWithDescription(const QString &description, quint32 characters, quint32 offset = 88) {
  QByteArray text(reinterpret_cast<const char *>(description.utf16()), description.size() * 2);
  while (text.size() % 4) text.append('\0');
  const QByteArray emf = MakeEmf(characters, offset);
  QByteArray header = emf.left(88) + text;
  const quint32 size = quint32(header.size());
  header[4] = char(size & 0xff);
  header[5] = char((size >> 8) & 0xff);
  return header + emf.mid(88);
}

TEST_F(metafileguard, HostileFilesGiveNoPictureAndTheirCause) {
  for (const Hostile &h : HostileMetafiles()) {
    SCOPED_TRACE(h.name);
    QFile::remove(folder_.path() + QStringLiteral("/log.txt"));
    WriteBytes(folder_.path() + QStringLiteral("/log.txt"), QByteArray());
    Picture picture;
    EXPECT_FALSE(LoadMetafileIntoPicture(picture, h.data, QString::fromLatin1(h.name)));
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("Metafile %1 not drawn: %2").arg(QLatin1String(h.name), QLatin1String(h.cause))))
        << log().toStdString();
  }
  // The tests' good metafiles pass the checks and convert.
  Picture good;
  EXPECT_TRUE(LoadMetafileIntoPicture(good, MakeWmf(), QStringLiteral("good.wmf")));
  EXPECT_TRUE(LoadMetafileIntoPicture(good, MakeEmf(), QStringLiteral("good.emf")));
}

// Given straight to the helper, past the checks, the libraries meet the
// hostile files under the helper's limits: each run ends, the program goes
// on, and the ones the libraries cannot survive give no picture and a cause.
// (This libwmf reads the bitmap with the unknown compression without harm.)
TEST_F(metafileguard, HelperLimitsEndWhatTheLibrariesDo) {
  platform::MetafileHelperLimits limits;
  limits.CpuSeconds = 2;
  limits.WallMilliseconds = 8000;
  for (const Hostile &h : HostileMetafiles()) {
    platform::MetafileSvg svg;
    QString cause;
    const bool converted = platform::ConvertMetafileInHelper(h.data, &svg, &cause, limits);
    RecordProperty(h.name, converted ? std::string("converted") : cause.toStdString());
    if (QByteArray(h.name) == "wmf_dib_compression_0x20000000") continue;
    EXPECT_FALSE(converted) << h.name;
    EXPECT_FALSE(cause.isEmpty()) << h.name;
    EXPECT_TRUE(svg.svg.isEmpty()) << h.name;
  }
  platform::MetafileSvg svg;
  QString cause;
  ASSERT_TRUE(platform::ConvertMetafileInHelper(MakeWmf(), &svg, &cause, limits)) << cause.toStdString();
  EXPECT_EQ(svg.naturalSize, QSizeF(192, 96));
  EXPECT_TRUE(svg.svg.contains("<svg"));
}

// libemf2svg reads the header's description whenever its offset is set, a
// length of 0 included: the first string up to its NUL, then a second one.
// The check refuses a description whose reads would leave the header record
// (a description without a NUL in it, an offset with nothing there) and
// lets whole ones through.
TEST_F(metafileguard, EmfDescriptionReadsStayInTheHeader) {
  const QString whole = QStringLiteral("Morvik") + QChar(0) + QStringLiteral("Logo") + QChar(0) + QChar(0);
  const QString pair = QStringLiteral("A") + QChar(0) + QStringLiteral("B") + QChar(0);
  const struct {
    const char *name;
    QByteArray data;
    bool passes;
  } cases[] = {
      {"whole description", EmfWithDescription(whole, quint32(whole.size())), true},
      {"no description", MakeEmf(), true},
      {"offset with a length of 0, strings ended", EmfWithDescription(pair, 0), true},
      {"offset with a length of 0, nothing there", MakeEmf(0, 88), false},
      {"a description without its NUL", EmfWithDescription(QStringLiteral("ABCD"), 4), false},
      {"a length past the header", EmfWithDescription(whole, 100), false},
      {"an offset inside the fixed fields", EmfWithDescription(whole, quint32(whole.size()), 60), false},
  };
  for (const auto &c : cases) {
    QString error;
    EXPECT_EQ(platform::MetafilePrecheck(c.data, &error), c.passes) << c.name;
    if (!c.passes) EXPECT_EQ(error, QStringLiteral("EMF header description lies outside the header")) << c.name;
  }
  // A whole description still converts.
  Picture picture;
  EXPECT_TRUE(LoadMetafileIntoPicture(picture, EmfWithDescription(whole, quint32(whole.size())),
                                      QStringLiteral("description.emf")));
}

// A helper that cannot be started is the installation's fault, not the
// file's: nothing of it is kept, and the file converts once the helper is
// there again.
TEST_F(metafileguard, HelperThatCannotStart) {
  QTemporaryDir dir;
  const QString notExecutable = WriteBytes(dir.filePath(QStringLiteral("morvik-metafile")), "#!/bin/sh\n");
  for (const QString &helper : {dir.filePath(QStringLiteral("missing")), notExecutable}) {
    qputenv("MORVIK_METAFILE_HELPER", QFile::encodeName(helper));
    Picture picture;
    const bool loaded = LoadMetafileIntoPicture(picture, MakeEmf(), QStringLiteral("logo.emf"));
    qunsetenv("MORVIK_METAFILE_HELPER");
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(log().contains(QStringLiteral("metafile helper %1 could not be started").arg(helper)))
        << log().toStdString();
  }
  Picture picture;
  EXPECT_TRUE(LoadMetafileIntoPicture(picture, MakeEmf(), QStringLiteral("logo.emf")));
}

// A 3 x 8 sheet whose label carries a WMF logo: ten sheets, one conversion.
TEST_F(metafileguard, OneLogoOnManyLabelsConvertsOnce) {
  WriteBytes(folder_.top(QStringLiteral("lay/logo.wmf")), MakeWmf());
  const QString sheet = writeLayout(
      QStringLiteral("sheet.vxe"),
      {QStringLiteral("typcsz|wid210,00|hei297,00|ETK3|etr8|eml0|emt17|emr0|emb0"),
       QStringLiteral("typfim|lft2|top19|wid20|hei10|dat") + folder_.top(QStringLiteral("lay/logo.wmf"))});
  int left = 240;
  const int runs = platform::MetafileHelperRuns();
  ASSERT_TRUE(PrintLabels(sheet, PrintAtMode::Printer, 0, 0, 240, [&](bool) { return left-- > 0; }));
  EXPECT_EQ(PdfPageCount(pdf_), 10);
  EXPECT_EQ(platform::MetafileHelperRuns(), runs + 1);
  EXPECT_TRUE(ui_.boxes().empty());
}

// The same metafile logo twelve times on a card, the card printed twice:
// the file is converted once and its SVG parsed once; another file with
// other bytes is converted on its own.
TEST_F(metafileguard, OneConversionAndParseForEveryPaint) {
  const QString logo = WriteBytes(folder_.top(QStringLiteral("lay/logo.wmf")), MakeWmf());
  const QString other = WriteBytes(folder_.top(QStringLiteral("lay/logo.emf")), MakeEmf());
  QStringList lines{QStringLiteral("typcsz|wid85,60|hei54,00")};
  for (int i = 0; i < 12; ++i)
    lines << QStringLiteral("typfim|lft%1|top%2|wid12|hei6|dat%3").arg(2 + (i % 6) * 14).arg(4 + (i / 6) * 20).arg(logo);
  const QString card = writeLayout(QStringLiteral("logos.vxa"), lines);
  const QString second = writeLayout(QStringLiteral("logos2.vxa"), lines + QStringList{
      QStringLiteral("typfim|lft2|top45|wid12|hei6|dat") + other});
  const int runs = platform::MetafileHelperRuns(), parses = MetafileParses();
  ASSERT_TRUE(PrintAtSimple(card, PrintAtMode::Printer, 0, MmOffset{}, 100));
  EXPECT_FALSE(InkRect(PdfPagePicture(pdf_)).isEmpty());
  ASSERT_TRUE(PrintAtSimple(card, PrintAtMode::Printer, 0, MmOffset{}, 100));
  EXPECT_EQ(platform::MetafileHelperRuns(), runs + 1);
  EXPECT_EQ(MetafileParses(), parses + 1);
  ASSERT_TRUE(PrintAtSimple(second, PrintAtMode::Printer, 0, MmOffset{}, 100));
  EXPECT_EQ(platform::MetafileHelperRuns(), runs + 2);
  EXPECT_EQ(MetafileParses(), parses + 2);
  EXPECT_TRUE(ui_.boxes().empty());
}

}  // namespace
