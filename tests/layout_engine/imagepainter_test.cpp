// Image objects painted the way a job paints them: fixed images from the
// logo cache, the photo and the signature, record images, turned, fitted,
// and drawn as vectors or pixels.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QTextStream>
#include <atomic>
#include <functional>
#include <thread>

#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/painters/image_painter.h"
#include "layout_engine/reader/image_placement.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/logo_files.h"
#include "layout_engine/reader/print_variables.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/layout_engine/golden_support.h"
#include "tests/support/ui_recorder.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kLogoBlue = qRgb(0, 90, 170);
const QRgb kRed = qRgb(255, 0, 0);

bool Near(QRgb a, QRgb b, int tolerance = 24) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

int CountNear(const QImage &image, QRgb colour, int tolerance = 24) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += Near(image.pixel(x, y), colour, tolerance) ? 1 : 0;
  return count;
}

class imagepainter : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CreatePrintImages();
  }

  static void Embed(const QString &name, const QString &fixture) {
    AddEmbeddedLogo(name, ReadFileBytes(FixturePath(fixture)));
  }

  // Paints the lines (the "csz" header first) as a job does, on a white card
  // of 10 pixels per millimetre.
  static QImage Paint(const QStringList &lines, PrintAtMode mode, int rotation = 0) {
    LayoutEngine &engine = Engine();
    const QString header = lines.value(0);
    QImage image(int(GetLayFloat(QStringLiteral("wid"), header) * 10),
                 int(GetLayFloat(QStringLiteral("hei"), header) * 10), QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    QPainter painter(&image);
    engine.PrintCanvas = &painter;
    engine.CurrentPrintMode = mode;
    SetCanvasResolution(image);
    EXPECT_TRUE(PrintOut(lines, mode, PageRotation(rotation), MmOffset{}));
    engine.PrintCanvas = nullptr;
    return image;
  }

  // The same onto an SVG document: what was drawn as pixels shows as
  // <image> elements.
  static QByteArray PaintSvg(const QStringList &lines) {
    LayoutEngine &engine = Engine();
    QBuffer buffer;
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setResolution(254);
    svg.setSize(QSize(400, 400));
    {
      QPainter painter(&svg);
      engine.PrintCanvas = &painter;
      engine.CurrentPrintMode = PrintAtMode::Printer;
      SetCanvasResolution(svg);
      EXPECT_TRUE(PrintOut(lines, PrintAtMode::Printer, PageRotation(0), MmOffset{}));
      engine.PrintCanvas = nullptr;
    }
    return buffer.data();
  }
};

// A one-shot loopback HTTP server answering every request with a PNG.
class PngServer {
 public:
  explicit PngServer(QByteArray body) : body_(std::move(body)) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(socket_, 4);
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~PngServer() {
    stop_ = true;
    thread_.join();
    ::close(socket_);
  }
  int port() const { return port_; }
  int requests() const { return requests_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd waiting{socket_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int client = ::accept(socket_, nullptr, nullptr);
      if (client < 0) continue;
      QByteArray request;
      char chunk[1024];
      while (!request.contains("\r\n\r\n")) {
        const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        request.append(chunk, int(got));
      }
      ++requests_;
      const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                               QByteArray::number(body_.size()) + "\r\n\r\n" + body_;
      ::send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  QByteArray body_;
  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace

TEST_F(imagepainter, StreamSlotNames) {
  for (const char *name : {"stream", "stream2", "stream6"}) EXPECT_TRUE(IsStreamImageName(QString::fromLatin1(name)));
  for (const char *name : {"pngstream", "pngstream4", "pngstream6"})
    EXPECT_TRUE(IsPngStreamImageName(QString::fromLatin1(name)));
  for (const char *name : {"Stream", "stream1", "stream7", "stream22", "PNGSTREAM", "pngstream0", ""})
    EXPECT_FALSE(IsAnyStreamImageName(QString::fromLatin1(name))) << name;
}

// rat 0 stretches the 2:1 logo over the square box; rat 1 or none keeps its
// aspect at the box's top.
TEST_F(imagepainter, FixedImageRatio) {
  Embed(QStringLiteral("logo.jpg"), QStringLiteral("img/logo.jpg"));
  for (const char *rat : {"rat0\t", "rat1\t", ""}) {
    const QImage card = Paint({QStringLiteral("typcsz\twid20,00\thei20,00\t"),
                               QStringLiteral("typfim\tlft0,00\ttop0,00\twid20,00\thei20,00\tdatlogo.jpg\t") +
                                   QString::fromLatin1(rat)},
                              PrintAtMode::Preview);
    const bool stretched = QByteArray(rat) == "rat0\t";
    EXPECT_TRUE(Near(card.pixel(20, 30), kLogoBlue)) << rat;
    EXPECT_EQ(Near(card.pixel(20, 150), kLogoBlue), stretched) << rat;
    EXPECT_EQ(Near(card.pixel(20, 150), kWhite), !stretched) << rat;
  }
}

TEST_F(imagepainter, PhotoAndSignatureNeedAPicture) {
  ScopedLogFile log(QStringLiteral("log.txt"));
  const QStringList lines = {QStringLiteral("typcsz\twid20,00\thei20,00\t"),
                             QStringLiteral("typpho\tlft0,00\ttop0,00\twid20,00\thei20,00\tknd34\t"),
                             QStringLiteral("typpho\tlft0,00\ttop0,00\twid20,00\thei20,00\tknd41\t")};
  QImage card = Paint(lines, PrintAtMode::Printer);
  EXPECT_EQ(CountNear(card, kWhite, 0), card.width() * card.height());
  EXPECT_FALSE(log.text().contains(QStringLiteral("DoPrintTempImage"))) << log.text().toStdString();

  ASSERT_TRUE(LoadImageSourceIntoImage(*Engine().PrintPhotoImage, FixturePath(QStringLiteral("img/photo.jpg"))));
  card = Paint(lines, PrintAtMode::Printer);
  EXPECT_GT(CountNear(card, qRgb(20, 40, 110)), 1000);  // the shoulders
  EXPECT_TRUE(log.text().contains(QStringLiteral("PrintOut DoPrintTempImage: 34 OK ")));
  EXPECT_FALSE(log.text().contains(QStringLiteral("PrintOut DoPrintTempImage 41:")));

  // knd 11 draws nothing, whatever the print images hold
  log.clear();
  card = Paint({lines[0], QStringLiteral("typpho\tlft0,00\ttop0,00\twid20,00\thei20,00\tknd11\t")},
               PrintAtMode::Printer);
  EXPECT_EQ(CountNear(card, kWhite, 0), card.width() * card.height());
  EXPECT_FALSE(log.text().contains(QStringLiteral("DoPrintTempImage")));
}

// ang 270 on a page turned by 90 is drawn as ang 180 on an unturned page.
TEST_F(imagepainter, AngleAddsThePageRotation) {
  Embed(QStringLiteral("logo.jpg"), QStringLiteral("img/logo.jpg"));
  auto lines = [](const char *angle) {
    return QStringList{QStringLiteral("typcsz\twid40,00\thei40,00\t"),
                       QStringLiteral("typfim\tlft10,00\ttop10,00\twid20,00\thei20,00\tdatlogo.jpg\t") +
                           QString::fromLatin1(angle)};
  };
  const QImage turned = Paint(lines("ang270\t"), PrintAtMode::Preview, 90);
  const QImage half = Paint(lines("ang180\t"), PrintAtMode::Preview, 0);
  const QImage upright = Paint(lines("ang0\t"), PrintAtMode::Preview, 0);
  EXPECT_EQ(turned, half);
  EXPECT_NE(turned, upright);
  // upright the blue square is on the left, turned half-way on the right
  EXPECT_TRUE(Near(upright.pixel(130, 150), kLogoBlue));
  EXPECT_TRUE(Near(half.pixel(270, 150), kLogoBlue));
}

// A PNG logo keeps its transparency in a printer job and in a preview; it
// takes its effects as any picture does, and is never placed as a
// device-independent bitmap.
TEST_F(imagepainter, PngLogoInModes2And1) {
  ScopedLogFile log(QStringLiteral("log.txt"));
  Embed(QStringLiteral("sig.png"), QStringLiteral("img/signature.png"));
  const QStringList lines = {
      QStringLiteral("typcsz\twid40,00\thei12,00\t"),
      QStringLiteral("typshp\tlft0,00\ttop0,00\twid40,00\thei12,00\tknd0\tbcl255\tpcl-1\tpsz0\t"),
      QStringLiteral("typfim\tlft0,00\ttop0,00\twid40,00\thei12,00\tdatsig.png\ttrp1\t")};
  for (PrintAtMode mode : {PrintAtMode::Printer, PrintAtMode::Preview}) {
    const QImage card = Paint(lines, mode);
    EXPECT_EQ(card.pixel(5, 5), kRed) << int(mode);  // the transparent ground
    EXPECT_GT(CountNear(card, qRgb(10, 20, 120), 40), 500) << int(mode);
  }
  EXPECT_TRUE(log.text().contains(QStringLiteral("MakeImageAdvancedPrintBitmapx2")));
  EXPECT_FALSE(log.text().contains(QStringLiteral("BltTBitmapAsDib")));
}

namespace {

// 40 x 30: white, a blue block and a green band, as the bytes of a file of
// the format ("PNG", "BMP").
QImage EffectsPicture() {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.fillRect(8, 6, 24, 12, QColor(0, 90, 170));
  painter.fillRect(0, 22, 40, 4, QColor(30, 160, 60));
  return image;
}

QByteArray FileBytes(const QImage &image, const char *format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format)) << format;
  return bytes;
}

}  // namespace

// One picture as PNG and as BMP prints the same with each effect, by every
// road a picture comes to the painter: the photo, the signature, an embedded
// logo, a record image from a file and one over HTTP. The reference is the
// BMP photo; a red ground lies under the box.
TEST_F(imagepainter, PngPrintsItsEffectsAsBmpDoes) {
  const QString program = TestProgramFolder() + QLatin1Char('/');
  const QImage picture = EffectsPicture();
  const QByteArray png = FileBytes(picture, "PNG");
  const QByteArray bmp = FileBytes(picture, "BMP");
  ASSERT_TRUE(WriteFileBytes(program + QStringLiteral("bild.png"), png));
  ASSERT_TRUE(WriteFileBytes(program + QStringLiteral("bild.bmp"), bmp));
  AddEmbeddedLogo(QStringLiteral("bild.png"), png);
  AddEmbeddedLogo(QStringLiteral("bild.bmp"), bmp);
  PngServer pngServer(png), bmpServer(bmp);

  const QString header = QStringLiteral("typcsz\twid40,00\thei30,00\t");
  const QString ground = QStringLiteral("typshp\tlft0,00\ttop0,00\twid40,00\thei30,00\tknd0\tbcl255\tpcl-1\tpsz0\t");
  const QString box = QStringLiteral("lft4,00\ttop3,00\twid32,00\thei24,00\t");
  struct Road {
    const char *name;
    QString object;  // the object's line up to its effects
    std::function<void(const char *format)> give;  // puts the picture of the format where the road takes it
  };
  LayoutEngine &engine = Engine();
  const auto person = [&](Picture &target, const char *format) {
    target.clear();
    ASSERT_TRUE(LoadImageFromStream(QByteArray(format) == "PNG" ? png : bmp, target)) << format;
  };
  const auto suffix = [](const char *format) { return QString::fromLatin1(format).toLower(); };
  const Road roads[] = {
      {"photo", QStringLiteral("typpho\t") + box + QStringLiteral("knd34\t"),
       [&](const char *format) { person(*engine.PrintPhotoImage, format); }},
      {"signature", QStringLiteral("typpho\t") + box + QStringLiteral("knd41\t"),
       [&](const char *format) { person(*engine.PrintSignatureImage, format); }},
      {"embedded logo", QStringLiteral("typfim\t") + box + QStringLiteral("datbild.%1\t"), {}},
      {"record image file", QStringLiteral("typpho\t") + box + QStringLiteral("kndDB\tdatkommunlogo[DB]\t"),
       [&](const char *format) {
         SetPrintVariable(QStringLiteral("kommunlogo"), program + QStringLiteral("bild.") + suffix(format));
       }},
      {"record image over HTTP", QStringLiteral("typpho\t") + box + QStringLiteral("kndDB\tdatkommunlogo[DB]\t"),
       [&](const char *format) {
         const int port = QByteArray(format) == "PNG" ? pngServer.port() : bmpServer.port();
         SetPrintVariable(QStringLiteral("kommunlogo"),
                          QStringLiteral("http://127.0.0.1:%1/bild.%2").arg(port).arg(suffix(format)));
       }},
  };
  for (const char *effects : {"ImFx=GrayScale\t", "trp5\t", "opa50\t", "trp1\tImFx=GrayScale\topa70\t",
                              "hei24,00\tImFx=Line\tImFxLineSpace=2\t"}) {
    person(*engine.PrintPhotoImage, "BMP");
    const QImage reference =
        Paint({header, ground, roads[0].object + QString::fromLatin1(effects)}, PrintAtMode::Printer);
    for (const Road &road : roads) {
      for (const char *format : {"BMP", "PNG"}) {
        if (road.give) road.give(format);
        const QString object = road.object.contains(QLatin1String("%1")) ? road.object.arg(suffix(format)) : road.object;
        const QImage card = Paint({header, ground, object + QString::fromLatin1(effects)}, PrintAtMode::Printer);
        const bool same = card == reference;
        EXPECT_TRUE(same) << road.name << ", " << format << ", " << effects;
        if (!same) SaveTestShot(card, QStringLiteral("_%1_%2").arg(QString::fromLatin1(road.name).replace(u' ', u'_'),
                                                                   QString::fromLatin1(format)));
      }
    }
    engine.PrintSignatureImage->clear();
  }
}

// A picture with transparency of its own (a PNG's alpha) keeps it through the
// effects: the ground shows around the picture, and the effect is on the
// picture. So does a PNG drawn without effects, and the same pixels held as
// a plain bitmap (as the designer holds a picture taken from a PNG file).
TEST_F(imagepainter, OwnTransparencyKeptThroughTheEffects) {
  QImage cutOut(40, 30, QImage::Format_ARGB32);
  cutOut.fill(Qt::transparent);
  QPainter(&cutOut).fillRect(10, 5, 20, 20, QColor(0, 90, 170));
  const QString header = QStringLiteral("typcsz\twid40,00\thei30,00\t");
  const QString ground = QStringLiteral("typshp\tlft0,00\ttop0,00\twid40,00\thei30,00\tknd0\tbcl255\tpcl-1\tpsz0\t");
  const QString photo = QStringLiteral("typpho\tlft0,00\ttop0,00\twid40,00\thei30,00\tknd34\t");
  const QRgb greyBlue = qRgb(71, 71, 71);  // (77 x 0 + 150 x 90 + 29 x 170) >> 8
  for (Picture::Kind kind : {Picture::Kind::Png, Picture::Kind::Bitmap}) {
    Engine().PrintPhotoImage->setImage(cutOut, kind);
    for (const char *effects : {"", "ImFx=GrayScale\t", "ImFx=GrayScale\topa100\t"}) {
      const QImage card = Paint({header, ground, photo + QString::fromLatin1(effects)}, PrintAtMode::Printer);
      const QString what = QStringLiteral("kind %1, \"%2\"").arg(int(kind)).arg(QString::fromLatin1(effects));
      EXPECT_EQ(card.pixel(20, 20), kRed) << what.toStdString();     // beside the picture: the ground
      EXPECT_EQ(card.pixel(380, 280), kRed) << what.toStdString();
      const QRgb inside = card.pixel(200, 150);
      EXPECT_TRUE(Near(inside, *effects ? greyBlue : kLogoBlue, 4)) << what.toStdString() << ": " << std::hex << inside;
    }
  }
}

// Wholly transparent pixels of a PNG are white to the transparency key, as
// in the picture composed on white: a white key flooding from the bottom
// left corner passes a transparent band between two white areas and takes
// the far one, whose white is a shade off but within the key's tolerance.
// (Taken as black, the band stops the flood, and the far area prints in its
// shade over the ground: only the key's own white is left out wherever it
// lies.)
TEST_F(imagepainter, TransparentPixelsAreWhiteToTheKeysFlood) {
  // At the size it prints (10 pixels a millimetre): no edge is smoothed.
  QImage banded(400, 300, QImage::Format_ARGB32);
  banded.fill(Qt::white);
  {
    QPainter painter(&banded);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(200, 0, 200, 300, QColor(248, 248, 248));
    painter.fillRect(140, 0, 60, 300, Qt::transparent);
    painter.fillRect(260, 80, 80, 80, QColor(0, 90, 170));
  }
  QImage onWhite(banded.size(), QImage::Format_RGB32);
  onWhite.fill(Qt::white);
  QPainter(&onWhite).drawImage(0, 0, banded);

  const QStringList lines = {
      QStringLiteral("typcsz\twid40,00\thei30,00\t"),
      QStringLiteral("typshp\tlft0,00\ttop0,00\twid40,00\thei30,00\tknd0\tbcl255\tpcl-1\tpsz0\t"),
      QStringLiteral("typpho\tlft0,00\ttop0,00\twid40,00\thei30,00\tknd34\ttrp1\ttpf0\ttpt10\t")};
  Picture &photo = *Engine().PrintPhotoImage;
  ASSERT_TRUE(LoadImageFromStream(FileBytes(onWhite, "BMP"), photo));
  const QImage reference = Paint(lines, PrintAtMode::Printer);
  ASSERT_TRUE(LoadImageFromStream(FileBytes(banded, "PNG"), photo));
  ASSERT_TRUE(photo.image().hasAlphaChannel());
  const QImage card = Paint(lines, PrintAtMode::Printer);
  for (const QImage *image : {&reference, &card}) {
    const char *what = image == &card ? "PNG" : "composed on white";
    EXPECT_EQ(image->pixel(50, 150), kRed) << what;   // the near white area
    EXPECT_EQ(image->pixel(170, 150), kRed) << what;  // the band
    EXPECT_EQ(image->pixel(360, 250), kRed) << what;  // the far area, off white
    EXPECT_EQ(image->pixel(300, 120), kLogoBlue) << what;
  }
  EXPECT_TRUE(card == reference);
  if (card != reference) {
    SaveTestShot(card, QStringLiteral("_png"));
    SaveTestShot(reference, QStringLiteral("_on_white"));
  }
  photo.clear();
}

// An unturned metafile without effects is drawn as vectors; turned, or with
// effects, it becomes pixels first.
TEST_F(imagepainter, MetafileLogoStaysVector) {
  Embed(QStringLiteral("logo.emf"), QStringLiteral("img/logo.emf"));
  const QString header = QStringLiteral("typcsz\twid40,00\thei40,00\t");
  const QString object = QStringLiteral("typfim\tlft5,00\ttop5,00\twid20,00\thei10,00\tdatlogo.emf\t");
  const QByteArray plain = PaintSvg({header, object});
  EXPECT_FALSE(plain.contains("<image")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("<path") || plain.contains("<rect") || plain.contains("<polygon"));
  EXPECT_TRUE(PaintSvg({header, object + QStringLiteral("ang90\t")}).contains("<image"));
  EXPECT_TRUE(PaintSvg({header, object + QStringLiteral("ImFx=GrayScale\t")}).contains("<image"));
}

// A palette PNG logo turned by 45 degrees is drawn turned, and the objects
// after it are still drawn.
TEST_F(imagepainter, palette_png_angle) {
  Embed(QStringLiteral("logo.png"), QStringLiteral("img/logo_palette.png"));
  auto lines = [](const char *angle) {
    return QStringList{QStringLiteral("typcsz\twid40,00\thei40,00\t"),
                       QStringLiteral("typfim\tlft0,00\ttop0,00\twid40,00\thei40,00\tdatlogo.png\t") +
                           QString::fromLatin1(angle),
                       QStringLiteral("typshp\tlft30,00\ttop30,00\twid10,00\thei10,00\tknd0\tbcl255\tpcl-1\tpsz0\t")};
  };
  const QImage turned = Paint(lines("ang45\t"), PrintAtMode::Printer);
  const QImage upright = Paint(lines(""), PrintAtMode::Printer);
  SaveTestShot(turned);
  EXPECT_GT(CountNear(turned, kLogoBlue, 8), 1000);
  EXPECT_NE(turned, upright);
  // upright the blue square's corner is at (20, 20); turned it is not
  EXPECT_TRUE(Near(upright.pixel(21, 21), kLogoBlue, 8));
  EXPECT_FALSE(Near(turned.pixel(21, 21), kLogoBlue, 8));
  EXPECT_EQ(turned.pixel(350, 350), kRed);
}

// Record images: only slot names, http(s) URLs and files in the logo
// folders are used; other schemes are never fetched.
TEST_F(imagepainter, record_image_url) {
  ScopedLogFile log(QStringLiteral("log.txt"));
  PngServer server(ReadFileBytes(FixturePath(QStringLiteral("img/logo_palette.png"))));
  const QString header = QStringLiteral("typcsz\twid40,00\thei20,00\t");
  const QString object = QStringLiteral("typpho\tlft0,00\ttop0,00\twid40,00\thei20,00\tkndDB\tdatbild[DB]\t");

  SetPrintVariable(QStringLiteral("bild"), QStringLiteral("ftp://127.0.0.1:%1/x.png").arg(server.port()));
  QImage card = Paint({header, object}, PrintAtMode::Printer);
  EXPECT_EQ(CountNear(card, kWhite, 0), card.width() * card.height());
  for (const char *other : {"stream", "pngstream3", "no-such-file.png"}) {
    SetPrintVariable(QStringLiteral("bild"), QString::fromLatin1(other));
    card = Paint({header, object}, PrintAtMode::Printer);
    EXPECT_EQ(CountNear(card, kWhite, 0), card.width() * card.height()) << other;
  }
  EXPECT_EQ(server.requests(), 0);

  const QString url = QStringLiteral("HTTP://127.0.0.1:%1/x.png").arg(server.port());
  SetPrintVariable(QStringLiteral("bild"), url);
  card = Paint({header, object}, PrintAtMode::Printer);
  EXPECT_TRUE(log.text().contains(QStringLiteral("Var Logo - fil: %1, exists: 0").arg(url)));
  EXPECT_EQ(server.requests(), 1);  // a plain picture is drawn on the page alone, with no card copy
  EXPECT_GT(CountNear(card, kLogoBlue, 8), 1000);
  EXPECT_FALSE(log.text().contains(QStringLiteral("BltTBitmapAsDib")));
}

TEST_F(imagepainter, MissingLogoShowsABoxAndPrintingGoesOn) {
  UiRecorder recorder;
  recorder.answerBox(1);
  const QImage card =
      Paint({QStringLiteral("typcsz\twid40,00\thei20,00\t"),
             QStringLiteral("typfim\tlft0,00\ttop0,00\twid20,00\thei10,00\tdatnologo.jpg\t"),
             QStringLiteral("typshp\tlft30,00\ttop10,00\twid10,00\thei10,00\tknd0\tbcl255\tpcl-1\tpsz0\t")},
            PrintAtMode::Preview);
  ASSERT_EQ(recorder.boxes().size(), 1u);  // painted once: a plain picture needs no card copy
  EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Failed to load logo nologo.jpg"));
  EXPECT_EQ(card.pixel(350, 150), kRed);

  // an embedded logo that does not decode ends the object with false
  AddEmbeddedLogo(QStringLiteral("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not a picture"));
  recorder.clear();
  recorder.answerBox(1);
  QImage canvas(100, 100, QImage::Format_RGB32);
  canvas.setDotsPerMeterX(10000);
  canvas.setDotsPerMeterY(10000);
  QPainter painter(&canvas);
  SetCanvasResolution(canvas);
  const QStringList lines = {QStringLiteral("typcsz\twid10,00\thei10,00\t"),
                             QStringLiteral("typfim\tlft0,00\ttop0,00\twid5,00\thei5,00\tdatbroken.jpg\t")};
  EXPECT_FALSE(PrintOutRow(1, lines, PrintAtMode::Preview, MmOffset{}, MmSize{10, 10}, PageRotation(0), painter));
  ASSERT_FALSE(recorder.boxes().empty());
  EXPECT_EQ(recorder.boxes().back().text, QStringLiteral("Failed to load logo broken.jpg"));
}

namespace {

// layoutctl render of a fixture layout at 254 dpi in a printer job.
QImage RenderFixture(const QString &layout, const QStringList &extra = {}) {
  Engine().resetForTests();
  const QString out = QDir(TestProgramFolder()).filePath(QStringLiteral("rendered.png"));
  QString outText, errText;
  QTextStream outStream(&outText), errStream(&errText);
  const int status = RunLayoutctl(QStringList{QStringLiteral("render"), QStringLiteral("--dpi"), QStringLiteral("254"),
                                              QStringLiteral("--mode"), QStringLiteral("2")} +
                                      extra + QStringList{FixturePath(layout), out},
                                  outStream, errStream);
  EXPECT_EQ(status, 0) << errText.toStdString();
  const QImage image(out);
  QFile::remove(out);
  Engine().resetForTests();
  return image;
}

}  // namespace

// The embedded logo, the photo anchored lower right in a wider box, the
// signature with its transparency over a coloured band.
TEST_F(imagepainter, golden_card) {
  const QImage card = RenderFixture(
      QStringLiteral("layout/card_images.vxb"),
      {QStringLiteral("--photo"), FixturePath(QStringLiteral("img/photo.jpg")), QStringLiteral("--signature"),
       FixturePath(QStringLiteral("img/signature.png"))});
  SaveTestShot(card);
  EXPECT_TRUE(MatchesGolden(card, QStringLiteral("card_images.png")));
}

// Four copies of one photo over red: the white ground keyed out from
// anchor 1 grown by 2, grey scale, the line screen, and opa 50.
TEST(effects, golden_effects) {
  const QImage card = RenderFixture(QStringLiteral("layout/effects.vxb"));
  SaveTestShot(card);
  EXPECT_TRUE(MatchesGolden(card, QStringLiteral("effects.png")));
}

namespace {

// Card values in picture paths: a value typed into a card cannot steer a
// record image's path out of its folder; the program's own variables (the
// issuer's logo path) still name any file.
class datapaths : public imagepainter {};

TEST_F(datapaths, CardValuesStayInsideThePictureFolder) {
  ScopedLogFile log(QStringLiteral("log.txt"));
  const QString program = TestProgramFolder() + QLatin1Char('/');
  const QByteArray png = ReadFileBytes(FixturePath(QStringLiteral("img/logo_palette.png")));
  QDir(program).mkpath(QStringLiteral("logo/a"));
  // Each refused value would otherwise reach one of these files.
  for (const char *file : {"logo/Kund7.png", "x.png", "logo/a/b.png", "logo/C:x.png"})
    ASSERT_TRUE(WriteFileBytes(program + QString::fromUtf8(file), png)) << file;
  Engine().CardValueNames = {QStringLiteral("Kundnr")};
  const QString header = QStringLiteral("typcsz\twid40,00\thei20,00\t");
  const QString built =
      QStringLiteral("typpho\tlft0,00\ttop0,00\twid40,00\thei20,00\tkndDB\tdat!!special:ft\"logo/\"!kd\"Kundnr\"!ft\".png\"!\t");
  const QString whole = QStringLiteral("typpho\tlft0,00\ttop0,00\twid40,00\thei20,00\tkndDB\tdatKundnr[DB]\t");

  SetPrintVariable(QStringLiteral("Kundnr"), QStringLiteral("Kund7"));
  EXPECT_GT(CountNear(Paint({header, built}, PrintAtMode::Printer), kLogoBlue, 8), 1000);

  for (const char *value : {"../x", "a/b", "a\\b", "C:x"}) {
    log.clear();
    SetPrintVariable(QStringLiteral("Kundnr"), QString::fromUtf8(value));
    const QImage card = Paint({header, built}, PrintAtMode::Printer);
    EXPECT_EQ(CountNear(card, kWhite, 0), card.width() * card.height()) << value;
    EXPECT_TRUE(log.text().contains(QStringLiteral("fältet Kundnr"))) << value << "\n" << log.text().toStdString();
    EXPECT_FALSE(log.text().contains(QString::fromUtf8(value))) << value;  // the field is named, not the value
  }

  // A whole value is held to the same rule.
  log.clear();
  SetPrintVariable(QStringLiteral("Kundnr"), program + QStringLiteral("x.png"));
  QImage card = Paint({header, whole}, PrintAtMode::Printer);
  EXPECT_EQ(CountNear(card, kWhite, 0), card.width() * card.height());
  EXPECT_TRUE(log.text().contains(QStringLiteral("fältet Kundnr")));

  // The program's own variable may name a file anywhere.
  SetPrintVariable(QStringLiteral("kommunlogo"), program + QStringLiteral("x.png"));
  card = Paint({header, QStringLiteral("typpho\tlft0,00\ttop0,00\twid40,00\thei20,00\tkndDB\tdatkommunlogo[DB]\t")},
               PrintAtMode::Printer);
  EXPECT_GT(CountNear(card, kLogoBlue, 8), 1000);
}

}  // namespace
