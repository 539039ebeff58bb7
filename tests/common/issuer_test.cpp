// The issuer configuration read from the program's ini file.
#include "common/config/issuer_configuration.h"

#include <gtest/gtest.h>

#include <QFile>

#include "common/text/program_folder.h"
#include "platform/codecs.h"
#include "tests/support/test_support.h"

namespace {

// Writes the program's ini file for one test and removes it afterwards.
class ProgramIni {
 public:
  // A file that cannot be written is reported here, but the test goes on.
  explicit ProgramIni(const QByteArray &bytes) { EXPECT_TRUE(WriteFileBytes(GetProgramIniFileName(), bytes)); }
  // Also runs when a test ends early, so the next one does not find this file.
  ~ProgramIni() { QFile::remove(GetProgramIniFileName()); }
};

// The starting text shows whether GetNamedConfigValue touched the value: an empty result means it
// was cleared, "(unchanged)" that it was left alone.
QString Named(const char *name, const QString &before = QStringLiteral("(unchanged)")) {
  QString value = before;
  GetNamedConfigValue(QString::fromUtf8(name), value);
  return value;
}

}  // namespace

TEST(issuer, NothingConfigured) {
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "ini file without the section" : "no ini file");
    // Stays null in the first pass. In the second it holds the file until the end of the
    // iteration.
    std::unique_ptr<ProgramIni> ini;
    if (withFile) ini = std::make_unique<ProgramIni>("[Databas]\r\nNamn=Db\\Morvik.sqlite\r\n");
    const IssuerConfig config = IssuerConfiguration();
    EXPECT_EQ(config.customerNumber, QString());
    EXPECT_EQ(config.municipalityCode, QString());
    EXPECT_EQ(config.municipalityName, QString());
    EXPECT_FALSE(config.orderMode);
    EXPECT_FALSE(config.sharedMunicipalityFiles);
    EXPECT_EQ(config.blockReference, QString());
    EXPECT_FALSE(OrderMode());
    EXPECT_EQ(Named("DovaRer"), QString());
  }
}

// An office edits the file with any text editor: UTF-8 or Windows-1252.
TEST(issuer, ReadsTheKundSection) {
  // The blanks around "12345678" must be gone after reading. "Beställningsläge" has letters
  // outside ASCII in the key itself, so a wrongly decoded file would lose the order mode and not
  // just garble a name.
  const QString text = QStringLiteral(
      "[Databas]\r\nNamn=Db\\Morvik.sqlite\r\n"
      "[Kund]\r\n"
      "Kundnummer = 12345678 \r\n"
      "Kommunkod=0780\r\n"
      "Kommunnamn=Växjö kommun\r\n"
      "Beställningsläge=1\r\n"
      "GemensammaFiler=0\r\n"
      "VudarUvavUpdateServer=https://uppdatering.example/api\r\n"
      "VudarUvavStatusServer=https://status.example/api\r\n"
      "DovaRer=REF-42\r\n"
      "OnlineDir.Client=kund/\r\n");
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1252");
    // Rewritten in each pass with the same text in the other encoding, so both passes must give
    // the same results.
    ProgramIni ini(utf8 ? text.toUtf8() : platform::EncodeCp1252(text));
    const IssuerConfig config = IssuerConfiguration();
    EXPECT_EQ(config.customerNumber, QStringLiteral("12345678"));
    EXPECT_EQ(config.municipalityCode, QStringLiteral("0780"));
    EXPECT_EQ(config.municipalityName, QStringLiteral("Växjö kommun"));
    EXPECT_TRUE(config.orderMode);
    EXPECT_FALSE(config.sharedMunicipalityFiles);
    EXPECT_EQ(config.blockUpdateServer, QStringLiteral("https://uppdatering.example/api"));
    EXPECT_EQ(config.blockStatusServer, QStringLiteral("https://status.example/api"));
    EXPECT_EQ(config.blockReference, QStringLiteral("REF-42"));

    // The customer record must agree with the full configuration on the number and the code.
    const IssuerConfig customer = CustomerRecord();
    EXPECT_EQ(customer.customerNumber, config.customerNumber);
    EXPECT_EQ(customer.municipalityCode, config.municipalityCode);
    EXPECT_TRUE(OrderMode());

    EXPECT_EQ(Named("DovaRer"), QStringLiteral("REF-42"));
    // The names are matched without regard to case.
    EXPECT_EQ(Named("vudaruvavstatusserver"), QStringLiteral("https://status.example/api"));
    EXPECT_EQ(Named("OnlineDir.Client"), QStringLiteral("kund/"));
    // A name missing from the file clears the value instead of leaving the earlier one.
    EXPECT_EQ(Named("OnlineDir.Update"), QString());
    // Only the named values: other keys of the section are not handed out.
    EXPECT_EQ(Named("Kundnummer"), QString());
  }
}

TEST(issuer, Flags) {
  struct Case {
    const char *stored;
    // A number other than 0 turns a flag on, also a negative one. "Ja" is not a number and an
    // empty value holds none, so both leave it off.
    bool on;
  } const cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"0", false}, {"Ja", false}, {"", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    // Both flags get the same stored text, and the section is written "[kund]" in lower case,
    // which must be found as well.
    ProgramIni ini(QByteArray("[kund]\r\nBeställningsläge=") + c.stored + "\r\nGemensammaFiler=" + c.stored +
                   "\r\n");
    const IssuerConfig config = IssuerConfiguration();
    EXPECT_EQ(config.orderMode, c.on);
    EXPECT_EQ(config.sharedMunicipalityFiles, c.on);
  }
}
