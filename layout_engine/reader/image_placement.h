// Placing pictures on canvases and in the on-screen view: the two print
// images, embedded images decoded by their file name, the aspect-keeping fit
// with its anchors, the ways of drawing a picture on a canvas, and the card
// size of a layout with its template. Positions are device pixels of the
// canvas unless said otherwise.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

class QPainter;
class Picture;
class ImageControl;

// Create the engine's photo and signature pictures (each only when missing)
// or free them.
void CreatePrintImages();
void FreePrintImages();

// Decodes stream (LastLogoStream when none) into the picture by the file
// name's lower-case extension: .jpg/.jpeg, .png (alpha kept), .wmf/.emf,
// .bmp; other extensions give false. An empty stream or an unreadable
// metafile or bitmap shows "Failed to open <name>"; a JPEG or PNG that does
// not decode gives false quietly.
bool LoadImageFromStream(Picture &picture, const QString &fileName, const QByteArray *stream = nullptr);
bool LoadImageFromStream(ImageControl &control, const QString &fileName, const QByteArray *stream = nullptr);
// The same for the on-screen view, without a result.
void LoadImageFromStreamForView(Picture &picture, const QString &fileName, const QByteArray *stream = nullptr);
void LoadImageFromStreamForView(ImageControl &control, const QString &fileName,
                                const QByteArray *stream = nullptr);

// The rectangle a picture is drawn in: the box itself, or with keepRatio the
// picture's aspect placed by anchor ("UpperRight", "LowerRight", "LowerLeft",
// "Center", anything else upper left). Rounded half to even.
QRect FitPictureRect(int x, int y, int width, int height, int pictureWidth, int pictureHeight,
                     bool keepRatio, const QString &anchor);

// Fits, then draws through DrawGraphicViaDib.
bool DrawGraphicFitted(QPainter &canvas, int x, int y, bool keepRatio, const QString &anchor,
                       const Picture &graphic, int height, int width);
// The graphic resized with the default filter to width x height, drawn
// unscaled at x, y.
bool DrawGraphicViaDib(QPainter &canvas, int x, int y, const Picture &graphic, int height, int width);
// Fits, then draws the graphic smoothly scaled into the rectangle.
bool StretchDrawFitted(int x, int y, int width, bool keepRatio, const QString &anchor, QPainter &canvas,
                       const Picture &graphic, int height);
// Fits, then draws the picture with its alpha over what the canvas holds.
void DrawPngOverPage(int x, int y, int width, bool keepRatio, const QString &anchor, QPainter &canvas,
                     const Picture &picture, int height);

// Sets the control's geometry in the view from its layout line (the hint),
// fitting its picture (turned a quarter when rotated) by the pos anchor.
void PlaceImageControl(ImageControl &control, bool rotated);
// Shrinks the control's width or height to its picture's aspect.
void FitControlToPicture(ImageControl &control, double boxRatio);

// The card size in millimetres from the layout's header (the loaded layout
// when fileName is empty); with followTemplate not 0 the template's size,
// following templates until a file comes round again.
bool GetLayoutSize(const QString &fileName, double &width, double &height, int followTemplate);

// round(millimetres x 4).
int MmToQuarterMm(const QString &millimetres);
