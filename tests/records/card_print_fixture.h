// A fresh installation for the card printing tests: a program folder of the
// test's own under build/test-output/<test name>/ with the program's ini
// (municipality code 1234), the shipped layout and template, the default
// register holding the fixture card (Anna Berg, permit 00042, not yet
// printed) with her photo and signature (and a second card on request), the card list open on it, a
// logged-in user, and a PDF-file print target with a card printer and a
// document printer. Output PDFs go to build/test-shots/<test name>.pdf.
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <memory>

#include "common/users/current_user.h"
#include "database/settings/settings_store.h"
#include "common/text/date_time_value.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "database/card_data/person_images.h"
#include "database/current_login.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/view/preview.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/default_files.h"
#include "records/printing/documents.h"
#include "records/printing/permit_layout.h"
#include "records/settings/new_card_settings.h"
#include "tests/layout_engine/print_test_support.h"
#include "tests/support/card_register.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

// A one-colour JPEG.
inline QByteArray SolidJpeg(QRgb colour, int width = 120, int height = 160) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);
  return bytes;
}

// The PDF-file target that keeps a copy of every document it accepted
// (job-1.pdf, job-2.pdf ... in copyFolder) and, when asked, refuses documents.
class KeepingPrintTarget : public PdfFilePrintTarget {
 public:
  using PdfFilePrintTarget::PdfFilePrintTarget;
  bool end() override {
    if (refuse) {
      abort();
      return false;
    }
    if (!PdfFilePrintTarget::end()) return false;
    const QString copy = copyFolder + QStringLiteral("/job-%1.pdf").arg(copies.size() + 1);
    QFile::remove(copy);
    QFile::copy(path(), copy);
    copies.append(copy);
    return true;
  }
  QString copyFolder;
  bool refuse = false;
  QStringList copies;
};

constexpr QRgb kAnnasPhoto = 0xFFC00000;   // red
constexpr QRgb kOthersPhoto = 0xFF0000C0;  // blue

class CardPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    testName_ = QStringLiteral("records.%1.%2").arg(QString::fromUtf8(info->test_suite_name()),
                                                     QString::fromUtf8(info->name()));
    QDir shots(QStringLiteral(MORVIK_TEST_SHOTS_DIR));
    shots.mkpath(QStringLiteral("."));
    pdf_ = shots.filePath(testName_ + QStringLiteral(".pdf"));
    QFile::remove(pdf_);
    folder_ = QDir::cleanPath(QStringLiteral(MORVIK_TEST_SHOTS_DIR "/../test-output/") + testName_);
    QDir(folder_).removeRecursively();
    QDir().mkpath(folder_);
    savedFolder_ = qgetenv("MORVIK_PROGRAM_FOLDER");
    qputenv("MORVIK_PROGRAM_FOLDER", QFile::encodeName(folder_));
    ASSERT_TRUE(WriteFileBytes(GetProgramIniFileName(), "[Kund]\r\nKommunkod=1234\r\nKommunnamn=Åby\r\n"));

    // What a start or an earlier case of this process left in the print units.
    SetCardPrinterSettings({});
    DocumentUnit() = {};
    PermitLayoutUnit() = {};
    Engine().resetForTests();
    Engine().PumpEnabled = false;
    target_ = std::make_shared<KeepingPrintTarget>(pdf_, QList<PdfFilePrinter>{Printer("Dokumentskrivare"),
                                                                                Printer("Kortskrivare")});
    target_->copyFolder = folder_;
    SetPrintTarget(target_);
    SetPreviewResponder([this](TdlgPreview &) {
      ++previews_;
      return previewAnswer_;
    });

    CurrentUser().login = QStringLiteral("lisa");
    CurrentUser().fullName = QStringLiteral("Lisa Handläggare");
    CurrentUser().email = QStringLiteral("lisa@aby.se");
    CurrentUser().phone = QStringLiteral("0123-456 78");
    SetCurrentLogin(QStringLiteral("lisa"));
    IssuerSettingsState() = IssuerSettings{QStringLiteral("Åby kommun"), QStringLiteral("Socialförvaltningen"),
                                           QString()};
  }

  void TearDown() override {
    SetPreviewResponder(nullptr);
    if (frmDB()) frmDB()->TKort.Close();
    SetSettingsConnection(nullptr);
    CloseDatabase();
    SetCardPrinterSettings({});
    DocumentUnit() = {};
    PermitLayoutUnit() = {};
    IssuerSettingsState() = {};
    CurrentUser() = {};
    SetCurrentLogin(QString());
    Engine().resetForTests();
    qputenv("MORVIK_PROGRAM_FOLDER", savedFolder_);
  }

  static PdfFilePrinter Printer(const char *name) {
    PdfFilePrinter printer;
    printer.Name = QString::fromUtf8(name);
    printer.Trays = {QStringLiteral("Övre fack"), QStringLiteral("Kortfack")};
    return printer;
  }

  // First start: the shipped files, the default register with the fixture
  // card, the settings store and the card list.
  void install() {
    InstallDefaultPrintFiles();
    RegisterUnit().DatabaseDescription = DefaultDatabaseDescription();
    ASSERT_TRUE(OpenDatabase());
    db().execute(QStringLiteral(
        "insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, LAYOUT, TILLSTNR, ENAMN, FNAMN, "
        "PERSONNR, COADRESS, UTADRESS, POSTNRORT, GILTIGTFRM, GILTIGTTOM, SIGNATUR) values "
        "(1, 7, 1, 2, 0, 2, -1, '00042', 'Berg', 'Anna', '19560412-1234', 'c/o Lind', 'Storgatan 5', "
        "'123 45 Åby', '2014-05-31', '2019-05-31', 'lisa')"));
    QByteArray signature;
    QBuffer buffer(&signature);
    buffer.open(QIODevice::WriteOnly);
    const QImage drawn(FixturePath(QStringLiteral("img/signature.png")));
    QImage onWhite(drawn.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, drawn);
    onWhite.save(&buffer, "JPG");
    ASSERT_TRUE(WritePersonImageStreams(db(), 7, SolidJpeg(kAnnasPhoto), signature));
    SetSettingsConnection(&db());
    cards().SetSql(QStringLiteral("select * from QzData order by ID_KORT"));
    cards().Open();
  }

  // A second card, of a man without pictures (layout 1, passenger), and the
  // card list opened again on the first card.
  void addSecondCard(int layout = 1) {
    db().execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, LAYOUT, "
                                "TILLSTNR, ENAMN, FNAMN, PERSONNR, SIGNATUR) values "
                                "(2, 8, 1, 1, 1, 1, ?, '00043', 'Lind', 'Per', '19400101-1111', 'lisa')"),
                 {layout});
    cards().Close();
    cards().Open();
  }

  DbConnection &db() { return frmDB()->ADOConnection1; }
  // The fixture card's status and print date, "status|date".
  QString cardRow() {
    const DbRows rows = db().select(QStringLiteral("select STATUS, UTSKRIVET from QzData where ID_KORT = 1"));
    const QVariantList &row = rows.rows.first();
    return row.at(0).toString() + QLatin1Char('|') + row.at(1).toString();
  }
  // The card log's "printed" entries.
  int printedLogs() {
    return db().selectValue(QStringLiteral("select count(*) from Log where LogType = 4")).toInt();
  }
  RecordSet &cards() { return frmDB()->TKort; }
  QString programFile(const QString &relative) const { return folder_ + QLatin1Char('/') + relative; }

  QString testName_;
  QString folder_;
  QString pdf_;
  QByteArray savedFolder_;
  std::shared_ptr<KeepingPrintTarget> target_;
  UiRecorder ui_;
  int previews_ = 0;
  PreviewAnswer previewAnswer_ = PreviewAnswer::Close;
};
