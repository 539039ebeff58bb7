/*
 * Turns the capture settings into what the import commands need. RequestFor fills the part of a
 * capture request that photo and signature share, and the two public builders add how a common
 * scan is split and whether it is kept. The menu state and the printed signature depend on their
 * arguments alone, so nothing is remembered between calls.
 */
#include "records/editor/picture_commands.h"

#include <QFont>
#include <QPainter>

QString CaptureSourceName(const CaptureKindSettings &settings, bool photo) {
  switch (settings.method) {
    // The camera name is given for the photo alone; a signature set to this method gets an empty
    // name.
    case CaptureMethodCode::DirectShow: return photo ? settings.dsDevice : QString();
    case CaptureMethodCode::VideoDriver: return settings.videoDriver;
    case CaptureMethodCode::Twain: return settings.twainSource;
    default: return QString();
  }
}

bool CaptureSplitScan(const CaptureSettings &settings, int kind) {
  // Both pictures must be wanted at once, since a single one has no partner to share the scan
  // with.
  return kind == kCapturePhotoAndSignature && settings.split && settings.photo.method == settings.signature.method;
}

namespace {

CaptureRequest RequestFor(const CaptureKindSettings &settings, bool photo) {
  CaptureRequest request;
  request.method = settings.method;
  request.kind = photo ? 1 : 2;
  request.caption = photo ? QStringLiteral("Importera Foto") : QStringLiteral("Importera Signatur");
  request.showScannerUi = settings.showScannerUI;
  request.driver = CaptureSourceName(settings, photo);
  request.fileMethod = 1;
  request.proportion = settings.proportion;
  request.angle = settings.rotation;
  request.dsFormat = settings.dsFormat;
  return request;
}

}  // namespace

CaptureRequest PhotoCaptureRequest(const CaptureSettings &settings, int kind) {
  CaptureRequest request = RequestFor(settings.photo, true);
  // With a split at 60, the photo request carries 60 and the signature request 100; without a
  // shared scan both carry 0.
  request.split = CaptureSplitScan(settings, kind) ? settings.splitPos : 0;
  request.vertical = settings.splitVertical;
  // The scan is kept just when a signature call is to follow.
  request.keep = kind == kCapturePhotoAndSignature;
  return request;
}

CaptureRequest SignatureCaptureRequest(const CaptureSettings &settings, int kind) {
  CaptureRequest request = RequestFor(settings.signature, false);
  request.split = CaptureSplitScan(settings, kind) ? 100 : 0;
  request.vertical = settings.splitVertical;
  request.keep = false;
  return request;
}

ImportMenuState ImportMenuStateFor(CaptureMethodCode photo, CaptureMethodCode signature) {
  ImportMenuState state;
  state.photoEnabled = photo != CaptureMethodCode::NotUsed;
  state.signatureEnabled = signature != CaptureMethodCode::NotUsed;
  state.photoFileShown = photo != CaptureMethodCode::File;
  // Hidden for an unused signature, whereas the photo's file entry is hidden only when File is
  // already its method.
  state.signatureFileShown = signature != CaptureMethodCode::File && signature != CaptureMethodCode::NotUsed;
  state.separatorShown = state.photoFileShown || state.signatureFileShown;
  return state;
}

QImage TextSignature(int kind) {
  const char *lines[2];
  if (kind == 1) {
    lines[0] = "Ej skrivkunnig/";
    lines[1] = "Not able to write";
  } else if (kind == 2) {
    lines[0] = "Kan ej underteckna/";
    lines[1] = "Not able to sign";
  } else {
    return QImage();
  }
  QImage image(600, 150, QImage::Format_RGB888);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(QStringLiteral("Arial"));
  // Set in pixels, not points, so the text fills the same part of the image at any screen
  // resolution.
  font.setPixelSize(40);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // Each line's cell starts at its point, as the text's top.
  painter.drawText(QRect(30, 30, 570, 50), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(lines[0]));
  painter.drawText(QRect(30, 80, 570, 50), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(lines[1]));
  return image;
}
