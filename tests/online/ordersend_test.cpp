// Sending card orders: the ready cards' order files uploaded to the card
// producer's HTTPS peer (directly and through tinyproxy) or copied into a
// folder, the summary, the cards that went marked printed; the batch print
// of an office that prints its own cards.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include "common/messages/end_request.h"
#include "common/messages/progress_reporter.h"
#include "common/text/system_names.h"
#include "database/card_data/person_images.h"
#include "database/register/data_module.h"
#include "online/card_order_file.h"
#include "online/card_orders.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "online/ui/send_dialog.h"
#include "records/printing/print_card.h"
#include "tests/online/order_send_fixture.h"
#include "tests/records/card_print_fixture.h"

namespace {

// The same with a program folder of its own under build/test-output/ that
// stays after the test, its register in the default place "Db/Morvik.sqlite".
class KeptFolderCase : public OrderSendCase {
 public:
  using OrderSendCase::OrderSendCase;

 protected:
  void SetUp() override {
    folder_ = QStringLiteral(MORVIK_TEST_OUTPUT_DIR "/online.ordersend.HttpKeepsFolder");
    QDir(folder_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder_ + QStringLiteral("/Db")));
    savedFolder_ = qgetenv("MORVIK_PROGRAM_FOLDER");
    ASSERT_TRUE(QFile::copy(QFile::decodeName(savedFolder_) + QStringLiteral("/Keys.ini"),
                            folder_ + QStringLiteral("/Keys.ini")));
    qputenv("MORVIK_PROGRAM_FOLDER", QFile::encodeName(folder_));
    OrderSendCase::SetUp();
  }
  void TearDown() override {
    OrderSendCase::TearDown();
    qputenv("MORVIK_PROGRAM_FOLDER", savedFolder_);
  }
  QString sqliteFile() override { return folder_ + QStringLiteral("/Db/Morvik.sqlite"); }

  QString folder_;
  QByteArray savedFolder_;
};

#define ORDERSEND_CASE(Name) CARD_REGISTER_CASE_WITH(ordersend, Name, OrderSendCase, CaseEngines::Both)

}  // namespace

ORDERSEND_CASE(HttpUploadMarksTheSentCard) {
  ASSERT_TRUE(startProducer());
  QStringList boxes;
  ASSERT_TRUE(send({4, 15}, 2, &boxes));
  EXPECT_EQ(boxes, (QStringList{QStringLiteral("Lind Karin saknar foto."), QStringLiteral("1 av 1 filer skickade.")}));
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(logRows(4, 4), 1);
  EXPECT_EQ(cardState(15), QStringLiteral("2|"));
  EXPECT_EQ(logRows(15, 4), 0);
  const QByteArray uploaded = ReadFileBytes(uploads_.filePath(kEriksFile));
  EXPECT_FALSE(uploaded.isEmpty());
  EXPECT_EQ(uploaded, ReadFileBytes(GetTempFolder() + kEriksFile));
  // The form field names the file as well.
  ASSERT_EQ(peer_->requests().size(), 1);
  EXPECT_TRUE(peer_->requests().first().body.contains("name=\"fname\"\r\n\r\n" + kEriksFile.toLatin1()));
}

ORDERSEND_CASE(HttpRepliesThatAreNoReceipt) {
  ASSERT_TRUE(startProducer());
  struct Row {
    const char *what;
    QJsonObject answer;
    QString summary;  // %1: the file's size
  };
  const Row rows[] = {
      {"one byte less", {}, QStringLiteral("Misslyckades att skicka dessa filer\r\n\r\n") + kEriksFile +
                                QStringLiteral(" - Hela filen skickades inte %2 / %1\r\n")},
      {"no number", QJsonObject{{QStringLiteral("body"), QStringLiteral("abc")}}, QStringLiteral("0 av 1 filer skickade.")},
      {"server error", QJsonObject{{QStringLiteral("status"), 500}, {QStringLiteral("body"), QStringLiteral("fel")}},
       QStringLiteral("Misslyckades att skicka dessa filer\r\n\r\n") + kEriksFile + QStringLiteral(" - ")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // The order file's size is known once it was written: the first row
    // answers it less one.
    PrepareCardOrderCipher();
    QStringList used;
    const QList<RecordSet::Bookmark> erik = readyCards({4});
    ASSERT_EQ(erik.size(), 1);
    ready().GotoBookmark(erik.first());
    const qint64 fileSize = QFileInfo(MakeCardOrderFile(ready(), used)).size();
    QJsonObject answer = row.answer;
    if (answer.isEmpty()) answer.insert(QStringLiteral("body"), QString::number(fileSize - 1));
    answer.insert(QStringLiteral("upload"), uploads_.path());
    peer_->routeAnswer(kUploadPath, answer);
    QStringList boxes;
    EXPECT_FALSE(send({4}, 1, &boxes));
    ASSERT_EQ(boxes.size(), 1);
    const QString expected =
        row.summary.contains(QLatin1String("%1")) ? row.summary.arg(fileSize).arg(fileSize - 1) : row.summary;
    EXPECT_TRUE(boxes.first().startsWith(expected)) << boxes.first().toStdString();
    EXPECT_EQ(cardState(4), QStringLiteral("2|"));
    EXPECT_EQ(logRows(4, 4), 0);
  }
}

ORDERSEND_CASE(HttpRefusedAddressAndSilence) {
  // Plain http to another host: refused before anything goes out.
  ASSERT_TRUE(startProducer());
  OrderSettings().Http = QStringLiteral("http://example.invalid/upload");
  QStringList boxes;
  EXPECT_FALSE(send({4}, 1, &boxes));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.first(), QStringLiteral("Misslyckades att skicka dessa filer\r\n\r\n") + kEriksFile +
                               QStringLiteral(" - Adressen http://example.invalid/upload är inte tillåten: förbindelsen "
                                              "måste vara krypterad (https).\r\n"));
  EXPECT_TRUE(peer_->requests().isEmpty());

  // No address set: said so, nothing sent.
  OrderSettings().Http.clear();
  boxes.clear();
  EXPECT_FALSE(send({4}, 1, &boxes));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.first(), QStringLiteral("Misslyckades att skicka dessa filer\r\n\r\n") + kEriksFile +
                               QStringLiteral(" - Ingen adress till beställningsservern är angiven.\r\n"));
  EXPECT_EQ(recorder_->boxes().front().flags & kMbIconMask, unsigned(MB_ICONERROR));

  // A producer that never answers: the read time-out ends the upload.
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("ReadTimeout"), QStringLiteral("1000"));
  peer_->routeSilent(kUploadPath);
  OrderSettings().Http = peer_->url(kUploadPath);
  boxes.clear();
  EXPECT_FALSE(send({4}, 1, &boxes));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.first(), QStringLiteral("Misslyckades att skicka dessa filer\r\n\r\n") + kEriksFile +
                               QStringLiteral(" - Servern 127.0.0.1 svarade inte i tid.\r\n"));
  EXPECT_EQ(cardState(4), QStringLiteral("2|"));
  EXPECT_EQ(peer_->requests().size(), 1);
}

ORDERSEND_CASE(HttpThroughTheOrderProxy) {
  ASSERT_TRUE(startProducer());
  ProxyPeer proxy(QStringLiteral("orderuser"), QStringLiteral("Or-pass-5"));
  ASSERT_TRUE(proxy.ok()) << proxy.why().toStdString();
  OrderSettings().UseProxy = true;
  OrderSettings().ProxyAddress = QStringLiteral("orderuser:Or-pass-5@127.0.0.1");
  OrderSettings().ProxyPort = QString::number(proxy.port());
  QStringList boxes;
  ASSERT_TRUE(send({4}, 1, &boxes));
  EXPECT_EQ(boxes, QStringList{QStringLiteral("1 av 1 filer skickade.")});
  EXPECT_TRUE(proxy.waitForLog(": CONNECT 127.0.0.1:")) << proxy.log().toStdString();
  EXPECT_TRUE(QFile::exists(uploads_.filePath(kEriksFile)));
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
}

ORDERSEND_CASE(TwoCardsOneFileName) {
  ASSERT_TRUE(startProducer());
  ASSERT_TRUE(SavePersonImages(*db_, 8, photo_, QImage()));  // Karin gets a photo too
  db_->execute(QStringLiteral("update QzData set TILLSTNR = '123456' where ID_KORT = 4"));
  db_->execute(QStringLiteral("update QzData set TILLSTNR = '123457' where ID_KORT = 15"));
  QStringList boxes;
  ASSERT_TRUE(send({4, 15}, 2, &boxes));
  EXPECT_EQ(boxes, (QStringList{QStringLiteral("Kortet för Lind Karin har samma beställningsfil som ett annat kort och "
                                               "skickas inte nu."),
                                QStringLiteral("1 av 1 filer skickade.")}));
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(cardState(15), QStringLiteral("2|"));
  EXPECT_TRUE(QFile::exists(uploads_.filePath(QStringLiteral("qz1234-12345fp.prn"))));
}

ORDERSEND_CASE(FolderCopy) {
  OrderSettings().SendMethod = SendMethodCode::Copy;
  OrderSettings().CopyFolder = dir_.filePath(QStringLiteral("ut/kort"));  // made by the run
  QStringList boxes;
  ASSERT_TRUE(send({4}, 1, &boxes));
  EXPECT_EQ(boxes, QStringList{QStringLiteral("1 av 1 filer skickade.")});
  EXPECT_EQ(ReadFileBytes(dir_.filePath(QStringLiteral("ut/kort/")) + kEriksFile),
            ReadFileBytes(GetTempFolder() + kEriksFile));
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(logRows(4, 4), 1);

  // A folder below a plain file cannot be made: ForceFolder's box, no
  // summary, nothing marked.
  db_->execute(QStringLiteral("update QzData set STATUS = 2, UTSKRIVET = NULL where ID_KORT = 4"));
  ready().Close();
  ASSERT_TRUE(WriteFileBytes(dir_.filePath(QStringLiteral("fil")), "x"));
  OrderSettings().CopyFolder = dir_.filePath(QStringLiteral("fil/kort"));
  boxes.clear();
  EXPECT_FALSE(send({4}, 1, &boxes));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Kan inte skapa katalog"))) << boxes.first().toStdString();
  EXPECT_EQ(cardState(4), QStringLiteral("2|"));
  EXPECT_EQ(logRows(4, 4), 1);
}

ORDERSEND_CASE(MethodWithoutTransportSendsNothing) {
  OrderSettings().SendMethod = SendMethodCode::Ftp;
  const OrderTransport ftp = SetOrderTransport(SendMethodCode::Ftp, {});
  ASSERT_TRUE(ftp);
  QStringList boxes;
  EXPECT_FALSE(send({4}, 0, &boxes));
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(cardState(4), QStringLiteral("2|"));
  // A transport registered for the method gets the run's files and values.
  QStringList seen;
  SetOrderTransport(SendMethodCode::Ftp, [&seen](OrderRun &run) {
    seen = run.files;
    EXPECT_EQ(run.customerNumber, QStringLiteral("1234"));
    run.sent << QFileInfo(run.files.first()).fileName();
  });
  EXPECT_TRUE(send({4}, 0, &boxes));
  SetOrderTransport(SendMethodCode::Ftp, ftp);
  EXPECT_EQ(seen, QStringList{GetTempFolder() + kEriksFile});
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
}

ORDERSEND_CASE(RowChangedElsewhereIsSkipped) {
  ASSERT_TRUE(startProducer());
  ASSERT_TRUE(SavePersonImages(*db_, 8, photo_, QImage()));
  const QList<RecordSet::Bookmark> marks = readyCards({4, 15});
  // Another workstation blocks card 4 after the dialog read it.
  db_->execute(QStringLiteral("update QzData set STATUS = 3 where ID_KORT = 4"));
  for (int i = 0; i < 2; ++i) recorder_->answerBox(IDOK);
  recorder_->clear();
  ASSERT_TRUE(SendCardOrders(ready(), marks));
  const std::vector<UiRecorder::Call> boxes = recorder_->boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("2 av 2 filer skickade."));
  EXPECT_FALSE(boxes[1].text.isEmpty());
  EXPECT_EQ(cardState(4), QStringLiteral("3|"));
  EXPECT_EQ(logRows(4, 4), 0);
  EXPECT_EQ(cardState(15), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(logRows(15, 4), 1);
}

ORDERSEND_CASE(PrintModePrintsTheSelection) {
  Engine().resetForTests();
  Engine().PumpEnabled = false;
  InstallDefaultPrintFiles();
  const QString pdf = QDir(QStringLiteral(MORVIK_TEST_SHOTS_DIR))
                          .filePath(QStringLiteral("online.ordersend.PrintMode%1.pdf").arg(onPg() ? "Pg" : ""));
  PdfFilePrinter printer;
  printer.Name = QStringLiteral("Kortskrivare");
  auto target = std::make_shared<KeepingPrintTarget>(pdf, QList<PdfFilePrinter>{printer});
  target->copyFolder = dir_.path();
  SetPrintTarget(target);
  CardPrinterSettingsRecord printing;
  printing.printer = QStringLiteral("Kortskrivare");
  SetCardPrinterSettings(printing);

  EXPECT_TRUE(PrintSelectedCards(ready(), {}));
  EXPECT_TRUE(target->copies.isEmpty());

  // The shipped layout (the register's own codes name layouts not installed).
  db_->execute(QStringLiteral("update QzData set LAYOUT = -1 where ID_KORT in (4, 15)"));
  const QList<RecordSet::Bookmark> marks = readyCards({4, 15});
  EXPECT_TRUE(PrintSelectedCards(ready(), marks));
  ASSERT_EQ(target->copies.size(), 2);
  EXPECT_TRUE(PdfText(target->copies[0]).contains(QStringLiteral("00014")));
  EXPECT_TRUE(PdfText(target->copies[1]).contains(QStringLiteral("00015")));
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(cardState(15), QStringLiteral("1|2018-06-12"));
  SetCardPrinterSettings({});
  SetPrintTarget(nullptr);
  Engine().resetForTests();
}

// On "PDF-fil" the selected cards go into one file, asked for once; a card
// there is marked printed once that file is written, and none is when the
// file cannot be written.
ORDERSEND_CASE(PrintModeToPdfFileIsOneFile) {
  Engine().resetForTests();
  Engine().PumpEnabled = false;
  InstallDefaultPrintFiles();
  CardPrinterSettingsRecord printing;
  printing.printer = PdfFilePrinterName();
  SetCardPrinterSettings(printing);
  db_->execute(QStringLiteral("update QzData set LAYOUT = -1 where ID_KORT in (4, 15)"));
  const QList<RecordSet::Bookmark> marks = readyCards({4, 15});

  // A file where the folder should be.
  ASSERT_TRUE(WriteFileBytes(dir_.filePath(QStringLiteral("fil")), "x"));
  const QString blocked = dir_.filePath(QStringLiteral("fil/kort.pdf"));
  recorder_->answerFiles({blocked});
  recorder_->answerBox(IDOK);
  EXPECT_TRUE(PrintSelectedCards(ready(), marks));
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes().front().text, QStringLiteral("Kunde inte spara PDF-filen ") + blocked);
  EXPECT_EQ(cardState(4), QStringLiteral("2|"));
  EXPECT_EQ(cardState(15), QStringLiteral("2|"));
  EXPECT_EQ(logRows(4, 4) + logRows(15, 4), 0);

  const QString pdf = dir_.filePath(QStringLiteral("kort.pdf"));
  recorder_->clear();
  recorder_->answerFiles({pdf});
  EXPECT_TRUE(PrintSelectedCards(ready(), marks));
  EXPECT_TRUE(recorder_->boxes().empty());
  EXPECT_EQ(PdfPageCount(pdf), 4);  // front and back of each
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("00014")) && text.contains(QStringLiteral("00015"))) << text.toStdString();
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(cardState(15), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(logRows(4, 4), 1);
  EXPECT_EQ(logRows(15, 4), 1);
  SetCardPrinterSettings({});
  Engine().resetForTests();
}

namespace {

// The progress of a run that asks for the end of the program (a logout) at
// its first step: the first card is then under way.
class EndAtFirstStep : public ProgressReporter {
 public:
  EndAtFirstStep() { SetProgressReporter(this); }
  ~EndAtFirstStep() override { SetProgressReporter(nullptr); }
  void Step(const QString &) override { RequestEnd(); }
};

}  // namespace

// A logout during the batch: it stops after the card under way. A card
// printer has taken that card, which is marked printed; the next is neither
// printed nor marked. (One case per process: the end is not taken back.)
CARD_REGISTER_CASE_WITH(ordersend, PrintModeStopsAtTheEnd, OrderSendCase, CaseEngines::SQLiteOnly) {
  Engine().resetForTests();
  Engine().PumpEnabled = false;
  InstallDefaultPrintFiles();
  PdfFilePrinter printer;
  printer.Name = QStringLiteral("Kortskrivare");
  auto target = std::make_shared<KeepingPrintTarget>(dir_.filePath(QStringLiteral("kopia.pdf")),
                                                     QList<PdfFilePrinter>{printer});
  target->copyFolder = dir_.path();
  SetPrintTarget(target);
  CardPrinterSettingsRecord printing;
  printing.printer = QStringLiteral("Kortskrivare");
  SetCardPrinterSettings(printing);
  db_->execute(QStringLiteral("update QzData set LAYOUT = -1 where ID_KORT in (4, 15)"));
  const QList<RecordSet::Bookmark> marks = readyCards({4, 15});
  {
    const EndAtFirstStep end;
    EXPECT_TRUE(PrintSelectedCards(ready(), marks));
  }
  ASSERT_EQ(target->copies.size(), 1);
  EXPECT_TRUE(PdfText(target->copies[0]).contains(QStringLiteral("00014")));
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(cardState(15), QStringLiteral("2|"));
  EXPECT_EQ(logRows(15, 4), 0);
  SetCardPrinterSettings({});
  SetPrintTarget(nullptr);
  Engine().resetForTests();
}

// On "PDF-fil" the batch stopped by a logout is left as one a failed card
// spoils: no file, and no card marked printed.
CARD_REGISTER_CASE_WITH(ordersend, PrintModeToPdfFileStopsAtTheEnd, OrderSendCase, CaseEngines::SQLiteOnly) {
  Engine().resetForTests();
  Engine().PumpEnabled = false;
  InstallDefaultPrintFiles();
  CardPrinterSettingsRecord printing;
  printing.printer = PdfFilePrinterName();
  SetCardPrinterSettings(printing);
  db_->execute(QStringLiteral("update QzData set LAYOUT = -1 where ID_KORT in (4, 15)"));
  const QList<RecordSet::Bookmark> marks = readyCards({4, 15});
  const QString pdf = dir_.filePath(QStringLiteral("kort.pdf"));
  recorder_->answerFiles({pdf});
  {
    const EndAtFirstStep end;
    EXPECT_TRUE(PrintSelectedCards(ready(), marks));
  }
  EXPECT_TRUE(recorder_->boxes().empty());
  EXPECT_FALSE(QFileInfo::exists(pdf));
  EXPECT_EQ(cardState(4), QStringLiteral("2|"));
  EXPECT_EQ(cardState(15), QStringLiteral("2|"));
  EXPECT_EQ(logRows(4, 4) + logRows(15, 4), 0);
  SetCardPrinterSettings({});
  Engine().resetForTests();
}

namespace {

// The progress of a run that asks for the end of the program (a logout) at
// its second step: the first card's order file is then made, the second
// card's not yet.
class EndAtSecondStep : public ProgressReporter {
 public:
  EndAtSecondStep() { SetProgressReporter(this); }
  ~EndAtSecondStep() override { SetProgressReporter(nullptr); }
  void Step(const QString &) override {
    if (++steps_ == 2) RequestEnd();
  }

 private:
  int steps_ = 0;
};

// A logout while "Skicka" makes the order files of two cards: the making
// stops, nothing goes to the producer, no card is marked sent or logged and
// nothing is told. (One case per process: the end is not taken back.)
class OrderEndCase : public OrderSendCase {
 public:
  using OrderSendCase::OrderSendCase;

 protected:
  void sendUntilTheEnd() {
    ASSERT_TRUE(SavePersonImages(*db_, 8, photo_, QImage()));  // Karin (card 15) gets a photo too
    const QList<RecordSet::Bookmark> marks = readyCards({4, 15});
    recorder_->clear();
    {
      const EndAtSecondStep end;
      EXPECT_FALSE(SendCardOrders(ready(), marks));
    }
    EXPECT_TRUE(recorder_->boxes().empty()) << recorder_->boxes().front().text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(GetTempFolder() + kEriksFile));
    EXPECT_FALSE(QFileInfo::exists(GetTempFolder() + kKarinsFile));
    for (const qint64 card : {4, 15}) {
      EXPECT_EQ(cardState(card), QStringLiteral("2|")) << card;
      EXPECT_EQ(logRows(card, 4), 0) << card;
    }
  }
};

}  // namespace

CARD_REGISTER_CASE_WITH(ordersend, HttpSendsNothingAfterTheEnd, OrderEndCase, CaseEngines::SQLiteOnly) {
  ASSERT_TRUE(startProducer());
  sendUntilTheEnd();
  EXPECT_TRUE(peer_->requests().isEmpty());
  EXPECT_TRUE(QDir(uploads_.path()).isEmpty());
}

CARD_REGISTER_CASE_WITH(ordersend, FolderCopySendsNothingAfterTheEnd, OrderEndCase, CaseEngines::SQLiteOnly) {
  OrderSettings().SendMethod = SendMethodCode::Copy;
  const QString folder = dir_.filePath(QStringLiteral("ut"));
  OrderSettings().CopyFolder = folder;
  sendUntilTheEnd();
  EXPECT_TRUE(!QFileInfo::exists(folder) || QDir(folder).isEmpty());
}

CARD_REGISTER_CASE_WITH(ordersend, HttpKeepsFolder, KeptFolderCase, CaseEngines::SQLiteOnly) {
  ASSERT_TRUE(startProducer());
  QStringList boxes;
  ASSERT_TRUE(send({4, 15}, 2, &boxes));
  EXPECT_EQ(boxes.last(), QStringLiteral("1 av 1 filer skickade."));
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(cardState(15), QStringLiteral("2|"));
}
