// What the card editor's picture commands ask of the capture dialog: the
// arguments of the photo and signature calls by the workstation's capture
// settings, which entries of the import menu show, and the printed text that
// stands in for the signature of a holder who cannot sign.
#pragma once

#include <QImage>
#include <QString>

#include "capture/capture_settings.h"
#include "capture/ui/capture_dialog.h"

// Kinds of CaptureImages.
enum : int { kCapturePhotoAndSignature = 1, kCapturePhotoOnly = 2, kCaptureSignatureOnly = 3 };

// The source name of a picture's method: for the photo the camera (61), the
// video driver (1) or the scanner (2); for the signature the video driver or
// the scanner; otherwise empty.
QString CaptureSourceName(const CaptureKindSettings &settings, bool photo);

// One scan holds both pictures: kind 1, "Split" on and the same method.
bool CaptureSplitScan(const CaptureSettings &settings, int kind);

// The GetImageTw arguments of the photo call, resp. the signature call, of
// CaptureImages(kind). The signature of a split scan is cut from the kept
// photo scan (split 100).
CaptureRequest PhotoCaptureRequest(const CaptureSettings &settings, int kind);
CaptureRequest SignatureCaptureRequest(const CaptureSettings &settings, int kind);

// The import menu by the two methods.
struct ImportMenuState {
  bool photoEnabled = true;          // "Foto"
  bool signatureEnabled = true;      // "Signatur"
  bool photoFileShown = true;        // "Foto (importera från fil)"
  bool signatureFileShown = true;    // "Signatur  (importera från fil)"
  bool separatorShown = true;
};
ImportMenuState ImportMenuStateFor(CaptureMethodCode photo, CaptureMethodCode signature);

// Text signatures: 1 "Ej skrivkunnig/" over "Not able to write", 2 "Kan ej
// underteckna/" over "Not able to sign"; 600 x 150 pixels, 24 bits, black
// Arial 40 pixels high on white, the lines at (30, 30) and (30, 80). Another
// kind gives a null image.
QImage TextSignature(int kind);
