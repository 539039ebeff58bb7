// SaveCaptureSettings on a real SQLite register in the test's own program
// folder under build/test-output/<test name>/.
#include "capture/capture_settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>

#include "capture/ui/import_image_settings.h"
#include "database/settings/settings_store.h"
#include "common/text/system_names.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/register/register_schema.h"
#include "tests/capture/capture_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

class settingsstore : public CaptureProvidersTest {
 protected:
  void SetUp() override {
    CaptureProvidersTest::SetUp();
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = QStringLiteral(MORVIK_TEST_OUTPUT_DIR "/capture.%1.%2")
                  .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    // Leftovers of an earlier run are removed, so the register starts empty.
    QDir(folder_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder_ + QStringLiteral("/Db")));
    // Kept for TearDown, because the variable belongs to the process and would otherwise carry
    // this test's folder into the next one.
    previousFolder_ = qgetenv("MORVIK_PROGRAM_FOLDER");
    qputenv("MORVIK_PROGRAM_FOLDER", QFile::encodeName(folder_));
    db_.open(BuildConnectionString(folder_ + QStringLiteral("/Db/Morvik.sqlite"), {}, {}, {}),
             DbConnection::OpenMode::Create);
    ASSERT_TRUE(CreateRegister(db_));
    // The store gets a pointer while db_ stays the fixture's, so the tables must exist by now and
    // db_ must stay open until TearDown withdraws the pointer.
    ASSERT_TRUE(SetSettingsConnection(&db_));
  }
  void TearDown() override {
    // The reverse of SetUp: the cache is closed and the pointer withdrawn while db_ is still open,
    // then the database is closed, and the base fixture goes last.
    CloseSettingsCache();
    SetSettingsConnection(nullptr);
    db_.close();
    qputenv("MORVIK_PROGRAM_FOLDER", previousFolder_);
    CaptureProvidersTest::TearDown();
  }

  QString stored(const QString &name) {
    return db_.selectValue(QStringLiteral("select Value from Settings where Workstation = ? and Section = ? and Name = ?"),
                           {GetComputerNameStr(), QStringLiteral("Bildimport"), name})
        .toString();
  }

  QString folder_;
  QByteArray previousFolder_;
  DbConnection db_;
};

}  // namespace

// A camera chosen for the signature keeps its device and format: every key
// is written, the DirectShow keys too.
TEST_F(settingsstore, SaveWritesEveryKey) {
  CaptureSettings &s = CurrentCaptureSettings();
  s.photo.method = CaptureMethodCode::Twain;
  s.photo.twainSource = QStringLiteral("Skanner X");
  s.importBoth = true;
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *dialog) {
    auto *d = dynamic_cast<TdlgImportImageSettingsEx *>(dialog);
    if (!d) return int(QDialog::Rejected);
    // The camera is chosen before the format, because the format is looked up in the list
    // belonging to that camera.
    d->sign.method->setCurrentIndex(d->sign.method->findText(QStringLiteral("DS - Kamera B")));
    d->sign.dsFormat->setCurrentIndex(d->sign.dsFormat->findText(QStringLiteral("640*480  (YUY2)")));
    d->foto.hideScannerUI->setChecked(true);
    // Accepted is returned without a call to accept(), and that is enough for the choices to reach
    // the settings.
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(ExecuteImportImageSettings(true));
  EXPECT_TRUE(SaveCaptureSettings());
  // Counts names, not rows, so a name stored twice would count once.
  EXPECT_EQ(db_.selectValue(QStringLiteral("select count(distinct Name) from Settings where Section = 'Bildimport'"))
                .toInt(),
            15);
  EXPECT_EQ(stored(QStringLiteral("Foto metod")), QStringLiteral("2"));
  EXPECT_EQ(stored(QStringLiteral("Foto twaindrivrutin")), QStringLiteral("Skanner X"));
  EXPECT_EQ(stored(QStringLiteral("Signatur metod")), QStringLiteral("61"));
  EXPECT_EQ(stored(QStringLiteral("Ds-source sign")), QStringLiteral("Kamera B"));
  EXPECT_EQ(stored(QStringLiteral("Ds-format sign")), QStringLiteral("640*480  (YUY2)"));
  // Inverted: the box for hiding the scanner's interface was checked, so showing it is stored as
  // 0.
  EXPECT_EQ(stored(QStringLiteral("ScannerUI")), QStringLiteral("0"));
  EXPECT_EQ(stored(QStringLiteral("Split pos")), QStringLiteral("75"));
  // This name sits in a section spelled BildImport, with a capital I, so stored(), which asks for
  // Bildimport, is not used.
  EXPECT_EQ(db_.selectValue(QStringLiteral("select Value from Settings where Section = 'BildImport' and Name = ?"),
                            {QStringLiteral("ImporteraBåda")})
                .toString(),
            QStringLiteral("1"));
}

TEST_F(settingsstore, RefusedWriteGivesFalseAndLogs) {
  // The log starts empty, so the text found in it below comes from this save.
  ASSERT_TRUE(WriteFileBytes(folder_ + QStringLiteral("/log.txt"), QByteArray()));
  db_.execute(QStringLiteral("DROP TABLE Settings"));
  CurrentCaptureSettings().photo.dsDevice = QStringLiteral("Kamera A");
  UiRecorder recorder;
  recorder.answerBox(1);  // the store's own message
  EXPECT_FALSE(SaveCaptureSettings());
  // One message for the whole save, not one for each key.
  EXPECT_EQ(recorder.boxes().size(), 1u);
  EXPECT_TRUE(ReadFileBytes(folder_ + QStringLiteral("/log.txt")).contains("kunde inte sparas"));
  // A failed save leaves the value in memory as it was.
  EXPECT_EQ(CurrentCaptureSettings().photo.dsDevice, QStringLiteral("Kamera A"));
}
