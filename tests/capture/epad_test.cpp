// The signature pad plug-in on the tests' own pad plug-ins (with the
// stream export, JPEG only, without exports): finding and loading the
// library, reading the signature in checked chunks, the settings call.
#include "capture/capture_sources.h"
#include "pad_fixture.h"

namespace {

class epad : public PadFixture {};

}  // namespace

TEST_F(epad, FindingAndLoadingTheLibrary) {
  const QString plugin = ProgramFolder() + QStringLiteral("Plugin/");
  // Nothing there.
  EXPECT_FALSE(EpadPluginAvailable(plugin));
  EXPECT_TRUE(EpadPluginChecked());
  EXPECT_EQ(LoadEpadPlugin(), 4);

  // Only in the program folder: that folder serves.
  place("stream", QString());
  EXPECT_TRUE(EpadPluginAvailable(plugin));
  EXPECT_EQ(EpadPluginFolder(), ProgramFolder());
  EXPECT_EQ(LoadEpadPlugin(), 0);
  EXPECT_EQ(LoadEpadPlugin(), 2);
  ASSERT_NE(EpadPluginTable(), nullptr);
  EXPECT_NE(EpadPluginTable()->dll_ePad_GetSignatureStream, nullptr);
  EXPECT_EQ(EpadPluginTable()->dll_ePad_GetSignature, nullptr);  // this plug-in lacks it

  // In "Plugin" too: that one is taken, found whatever the case of its name.
  ResetEpadPlugin();
  ASSERT_TRUE(QDir().mkpath(plugin));
  ASSERT_TRUE(QFile::copy(Built("jpeg"), plugin + QStringLiteral("VXPLUGIN_EPAD.SO")));
  EXPECT_TRUE(EpadPluginAvailable(plugin));
  EXPECT_EQ(EpadPluginFolder(), plugin);
  EXPECT_EQ(LoadEpadPlugin(), 0);
  EXPECT_EQ(EpadPluginTable()->dll_ePad_GetSignatureStream, nullptr);
  EXPECT_NE(EpadPluginTable()->dll_ePad_CreateSignatureAsJpegData, nullptr);
}

TEST_F(epad, BadLibrariesGiveFalse) {
  struct Case {
    const char *what;
    std::function<void()> make;
    int load;
  } cases[] = {
      {"no library", [] {}, 4},
      {"no library file",
       [] {
         QDir().mkpath(ProgramFolder() + QStringLiteral("Plugin"));
         WriteFileBytes(ProgramFolder() + QStringLiteral("Plugin/vxPlugin_ePad.so"), "inget bibliotek");
       },
       4},
      {"no exports", [this] { place("bare"); }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetEpadPlugin();
    QDir(ProgramFolder() + QStringLiteral("Plugin")).removeRecursively();
    c.make();
    EpadPluginAvailable(ProgramFolder() + QStringLiteral("Plugin"));
    EXPECT_EQ(LoadEpadPlugin(), c.load);
    QImage picture(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(GetEpadSignatureImage(picture));
    EXPECT_EQ(picture.size(), QSize(3, 3));
    QByteArray jpeg;
    EXPECT_FALSE(GetEpadSignatureJpeg(jpeg));
    EXPECT_FALSE(EpadPluginSettings());
  }
}

TEST_F(epad, SignatureReadInChunks) {
  place("jpeg");
  QByteArray bytes(2500, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  signatureBytes(bytes);
  EpadPluginAvailable(ProgramFolder() + QStringLiteral("Plugin"));
  QByteArray stream;
  ASSERT_TRUE(GetEpadSignatureJpeg(stream));
  EXPECT_EQ(stream, bytes);
  // The reading stops once the announced size has come.
  EXPECT_EQ(calls(), QStringList({QStringLiteral("jpeg"), QStringLiteral("chunk 1024"), QStringLiteral("chunk 1024"),
                                  QStringLiteral("chunk 452"), QStringLiteral("free")}));
}

TEST_F(epad, StreamPreferredAndNothingLeftOnDisk) {
  const QImage signature = Signature();
  // With the stream export: the bitmap stream.
  place("stream");
  signatureBytes(Encoded(signature, "bmp"));
  EpadPluginAvailable(ProgramFolder() + QStringLiteral("Plugin"));
  QImage picture;
  ASSERT_TRUE(GetEpadSignatureImage(picture));
  EXPECT_EQ(picture, signature);
  EXPECT_EQ(calls().first(), QStringLiteral("stream"));

  // No signature on the pad: false, the picture as it was.
  QFile::remove(data_);
  EXPECT_FALSE(GetEpadSignatureImage(picture));
  EXPECT_EQ(picture, signature);

  // A stream that is no picture.
  signatureBytes("ingen bild alls");
  EXPECT_FALSE(GetEpadSignatureImage(picture));

  // Without it: the JPEG, decoded from memory.
  ResetEpadPlugin();
  QFile::remove(log_);
  QDir(ProgramFolder() + QStringLiteral("Plugin")).removeRecursively();
  place("jpeg");
  signatureBytes(Encoded(signature, "jpg"));
  EpadPluginAvailable(ProgramFolder() + QStringLiteral("Plugin"));
  QImage fromJpeg;
  ASSERT_TRUE(GetEpadSignatureImage(fromJpeg));
  EXPECT_EQ(fromJpeg.size(), signature.size());
  EXPECT_LT(qRed(fromJpeg.pixel(120, 28)), 100);  // the stroke
  EXPECT_EQ(calls().first(), QStringLiteral("jpeg"));
  for (const QString &folder : {ProgramFolder(), QDir::tempPath() + QLatin1Char('/'),
                                ProgramFolder() + QStringLiteral("Plugin/")})
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("im.jpg"))) << folder.toStdString();
}

TEST_F(epad, CountsFromThePluginAreChecked) {
  place("stream");
  signatureBytes(Encoded(Signature(), "bmp"));
  EpadPluginAvailable(ProgramFolder() + QStringLiteral("Plugin"));
  for (const char *mode : {"oversize", "negative"}) {
    SCOPED_TRACE(mode);
    qputenv("MORVIK_TEST_PAD_MODE", mode);
    QImage picture(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(GetEpadSignatureImage(picture));
    EXPECT_EQ(picture.size(), QSize(3, 3));
    QByteArray jpeg;
    EXPECT_FALSE(GetEpadSignatureJpeg(jpeg));
    EXPECT_TRUE(jpeg.isEmpty());
  }
  // A buffer of 1024 bytes answered with 2048 is read no further.
  EXPECT_TRUE(calls().contains(QStringLiteral("chunk 2048")));
}

TEST_F(epad, SettingsThroughTheCaptureSettings) {
  place("stream");
  const CaptureSourceProviders before = CurrentCaptureSourceProviders();
  InstallEpadProvider();
  EpadPluginAvailable(ProgramFolder() + QStringLiteral("Plugin"));  // as the start-up does
  EXPECT_TRUE(EpadAvailable());
  EpadSettings();
  EpadSettings();
  // Mode 0 each time; the text the plug-in left comes back on the next call.
  EXPECT_EQ(calls(), QStringList({QStringLiteral("settings 0 "), QStringLiteral("settings 0 ljust")}));
  EXPECT_EQ(EpadSettingsText(), QByteArray("ljust"));
  SetCaptureSourceProviders(before);
  ResetEpadPlugin();
  QDir(ProgramFolder() + QStringLiteral("Plugin")).removeRecursively();
  InstallEpadProvider();
  EXPECT_FALSE(EpadAvailable());
  SetCaptureSourceProviders(before);
}
