// The card order file: its name and order key, the enciphered content as the
// card producer reads it back, and the cards it refuses.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "common/crypto/key_file.h"
#include "common/text/system_names.h"
#include "database/card_data/person_images.h"
#include "online/card_order_file.h"
#include "platform/codecs.h"
#include "tests/online/online_fixture.h"
#include "tests/support/record_file_reader.h"

namespace {

// Checks how a card order file is named, what it holds once deciphered, and when making one is
// refused. SetUp puts the customer and municipality numbers in the ini and stores a photo, which
// makes card 4 orderable, and prepares the cipher last. The cases that make files pass
// MakeCardOrderFile a card and the list of names used so far, then compare the returned path, that
// list, the recorded message boxes and the bytes on disk. TearDown clears the customer number and
// whatever stands under card 4's file name.
class OrderFileCase : public OnlineCase {
 public:
  using OnlineCase::OnlineCase;

 protected:
  void SetUp() override {
    OnlineCase::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so it is asked
    // for here before db_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    SetIniValue(QStringLiteral("Kund"), QStringLiteral("Kundnummer"), QStringLiteral("1234"));
    SetIniValue(QStringLiteral("Kund"), QStringLiteral("Kommunkod"), QStringLiteral("0780"));
    photo_ = QImage(36, 48, QImage::Format_RGB32);
    photo_.fill(QColor(30, 120, 200));
    ASSERT_TRUE(SavePersonImages(*db_, 2, photo_, QImage()));  // Erik: a photo, no signature
    PrepareCardOrderCipher();
  }
  void TearDown() override {
    SetIniValue(QStringLiteral("Kund"), QStringLiteral("Kundnummer"), QString());
    QFile::remove(GetTempFolder() + QStringLiteral("qz1234-00014fp.prn"));
    // RefusedCards puts a folder under the file's name. QFile::remove does not take a folder, so
    // this clears it when an ASSERT ends that case early.
    QDir(GetTempFolder() + QStringLiteral("qz1234-00014fp.prn")).removeRecursively();
    OnlineCase::TearDown();
  }
  QImage photo_;
};

#define ORDERFILE_CASE(Name) CARD_REGISTER_CASE_WITH(orderfile, Name, OrderFileCase, CaseEngines::SQLiteOnly)

}  // namespace

ORDERFILE_CASE(NamesAndBirthYears) {
  EXPECT_EQ(CardOrderFileName(QStringLiteral("1234"), QStringLiteral("42")), QStringLiteral("qz1234-00042fp.prn"));
  // A number is padded to five digits (42 gives 00042) or cut to its first five, so 123456 and
  // 123457 would share one file name.
  EXPECT_EQ(CardOrderFileName(QStringLiteral("1234"), QStringLiteral("123456")), QStringLiteral("qz1234-12345fp.prn"));
  EXPECT_EQ(OrderPermitPart(QStringLiteral("123456")), QStringLiteral("12345"));
  struct Row {
    const char *personnr, *year;
  };
  // The two century digits are skipped in the forms with 4, 8 or 12 digits and are absent from
  // those with 9 or 10: 194501011234 and 4501011234 both give 45. An empty number gives an empty
  // year.
  const Row rows[] = {{"1945-01-01-1234", "45"}, {"4501011234", "45"}, {"19450101", "45"},
                      {"450101123", "45"},       {"194501011234", "45"}, {"1945", "45"},
                      {"", ""}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.personnr);
    EXPECT_EQ(OrderBirthYear(QString::fromLatin1(row.personnr)), QString::fromLatin1(row.year));
  }
}

ORDERFILE_CASE(CardFourAsTheProducerReadsIt) {
  QStringList used;
  const QString path = MakeCardOrderFile(card(4), used);
  ASSERT_EQ(path, GetTempFolder() + QStringLiteral("qz1234-00014fp.prn"));
  EXPECT_EQ(used, QStringList{QStringLiteral("qz1234-00014fp.prn")});
  EXPECT_TRUE(recorder_->boxes().empty());

  // Only the owner may enter the folder.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  // Masking leaves just the group and other bits, so the owner's own rights do not matter to the
  // comparison.
  EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & others, QFileDevice::Permissions());

  const RecordFile file = ParseRecordFile(path, QStringLiteral("0780"),
                                          QStringLiteral("1234") + KeyText(QStringLiteral("OrderFile.IVSuffix")));
  EXPECT_EQ(file.versionText, QByteArray("File Version 3.0"));
  // The length is given because the literal holds zero bytes; without it the array would end after
  // 1234.
  EXPECT_EQ(file.checkBlock, QByteArray("1234\0\0\0\0", 8));
  // The 52 is the birth year from 19520101-5678. The byte FE stands apart from "foto" because an f
  // directly after it would be read as part of the hex escape.
  const QByteArray head = platform::EncodeCp1252(QStringLiteral("1234-00014-52M-P\töberg\tErik\t2023-06-12\t0\t")) +
                          '\xFE' + "foto\t";
  ASSERT_TRUE(file.plain.startsWith(head));
  const qsizetype sizeAt = head.size();
  const QByteArray sizeText = file.plain.mid(sizeAt, 10);
  bool number = false;
  const int size = sizeText.toInt(&number);
  ASSERT_TRUE(number) << sizeText.toStdString();
  ASSERT_EQ(file.plain.at(sizeAt + 10), '\t');
  // The size field takes ten characters and a tab follows it, so the picture starts 11 bytes on.
  // Its length must come from that field, since JPEG data can itself contain tabs.
  const QByteArray jpeg = file.plain.mid(sizeAt + 11, size);
  const QImage decoded = QImage::fromData(jpeg, "JPEG");
  // JPEG is lossy, so the dimensions are compared and not the pixels.
  EXPECT_EQ(decoded.size(), photo_.size());
  QByteArray rest = file.plain.mid(sizeAt + 11 + size);
  while (rest.endsWith('\0')) rest.chop(1);
  // The zero bytes at the end are stripped first; the real content ends in a tab, so none of it is
  // lost. The missing signature is written as "empty" with size zero.
  EXPECT_EQ(rest, QByteArray("empty\t0000000000\t"));
}

ORDERFILE_CASE(RefusedCards) {
  QStringList used;
  // Karin has no pictures at all.
  recorder_->answerBox(IDOK);
  EXPECT_TRUE(MakeCardOrderFile(card(15), used).isEmpty());
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes()[0].text, QStringLiteral("Lind Karin saknar foto."));

  // No permit number, and an identity number with no birth year.
  struct Row {
    const char *column, *value;
  };
  for (const Row row : {Row{"TILLSTNR", nullptr}, Row{"PERSONNR", nullptr}}) {
    SCOPED_TRACE(row.column);
    db_->execute(QStringLiteral("update QzData set %1 = NULL where ID_KORT = 4").arg(QLatin1String(row.column)));
    // Closed after the update so that card(4) does not go on with the row as it was read before.
    cards().Close();
    recorder_->clear();
    recorder_->answerBox(IDOK);
    EXPECT_TRUE(MakeCardOrderFile(card(4), used).isEmpty());
    ASSERT_EQ(recorder_->boxes().size(), 1u);
    EXPECT_EQ(recorder_->boxes()[0].text, QStringLiteral("öberg Erik saknar korrekt serinummer."));
    // Both columns are restored in each pass, so the second pass fails on PERSONNR alone.
    db_->execute(QStringLiteral("update QzData set TILLSTNR = '00014', PERSONNR = '19520101-5678' where ID_KORT = 4"));
  }
  cards().Close();

  // A folder where the file goes: the write fails with a box naming the file.
  ASSERT_TRUE(QDir().mkpath(GetTempFolder() + QStringLiteral("qz1234-00014fp.prn/x")));
  recorder_->clear();
  recorder_->answerBox(IDOK);
  EXPECT_TRUE(MakeCardOrderFile(card(4), used).isEmpty());
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_TRUE(recorder_->boxes()[0].text.startsWith(
      QStringLiteral("Beställningsfilen qz1234-00014fp.prn kunde inte skrivas.\r\n")))
      << recorder_->boxes()[0].text.toStdString();
  // None of the refusals above may reserve the name; otherwise the first call of the next step
  // would be refused as a duplicate.
  EXPECT_TRUE(used.isEmpty());
  QDir(GetTempFolder() + QStringLiteral("qz1234-00014fp.prn")).removeRecursively();

  // A second card of the run with the same file name is refused.
  recorder_->clear();
  // This call succeeds without a box and enters the name in the list, which is what makes the same
  // call fail the second time.
  EXPECT_FALSE(MakeCardOrderFile(card(4), used).isEmpty());
  recorder_->answerBox(IDOK);
  EXPECT_TRUE(MakeCardOrderFile(card(4), used).isEmpty());
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes()[0].text,
            QStringLiteral("Kortet för öberg Erik har samma beställningsfil som ett annat kort och skickas inte nu."));
}
