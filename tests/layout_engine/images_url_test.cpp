#include "common/config/ini_file.h"
#include "common/text/program_folder.h"
#include "common/net/http_helper.h"
#include "layout_engine/images/image_loading.h"
#include "tests/common/http_test_server.h"
#include "tests/layout_engine/engine_test_support.h"

namespace {

using images = EngineTest;

// Names the tests' CA in the program's ini file for its lifetime.
struct ScopedTestCa {
  explicit ScopedTestCa(const QString &caFile) {
    IniFile(GetProgramIniFileName()).WriteValue("Internet", "CAFil", caFile);
  }
  ~ScopedTestCa() { IniFile(GetProgramIniFileName()).DeleteKey("Internet", "CAFil"); }
};

TEST_F(images, url) {
  const TestCertificates &certs = GetTestCertificates();
  ASSERT_TRUE(certs.ok);
  const ScopedTestCa ca(certs.caFile);
  HttpTestServer server(certs.serverCert, certs.serverKey);

  Picture picture;
  ASSERT_TRUE(LoadImageFromUrl(picture, server.url("/image.png"))) << HttpLastErrorText().toStdString();
  EXPECT_EQ(picture.kind(), Picture::Kind::Png);
  EXPECT_EQ(picture.size(), QSize(4, 3));
  EXPECT_EQ(picture.image().pixel(1, 1), qRgb(255, 0, 0));
  // The source form takes "HTTP" in any case as a URL.
  Picture viaSource;
  EXPECT_TRUE(LoadImageSourceIntoImage(viaSource, server.url("/image.png").replace("https", "HTTPS")));
  EXPECT_EQ(viaSource.size(), QSize(4, 3));

  // A 404 and a body that is no picture fail.
  EXPECT_FALSE(LoadImageFromUrl(picture, server.url("/missing")));
  EXPECT_TRUE(HttpLastErrorText().contains("404"));
  EXPECT_FALSE(LoadImageFromUrl(picture, server.url("/reply")));
  const qsizetype asked = server.requests().size();

  // Addresses that are not http(s) make no request.
  const QString hostPort = QStringLiteral("127.0.0.1:%1").arg(server.port());
  EXPECT_FALSE(LoadImageFromUrl(picture, "ftp://" + hostPort + "/image.png"));
  EXPECT_FALSE(LoadImageFromUrl(picture, "file:///etc/hostname"));
  EXPECT_FALSE(LoadImageSourceIntoImage(picture, "httpx://" + hostPort + "/image.png"));
  EXPECT_FALSE(LoadImageSourceIntoImage(picture, "http:/" + hostPort + "/image.png"));
  EXPECT_EQ(server.requests().size(), asked);
  EXPECT_EQ(picture.size(), QSize(4, 3));  // untouched by the failures
}

}  // namespace
