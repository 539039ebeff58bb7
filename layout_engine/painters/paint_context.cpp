/*
 * Collects the engine's drawing state into one value for the painters and, where a context asks
 * for it, lets the engine process messages.
 */
#include "layout_engine/painters/paint_context.h"

#include "layout_engine/images/picture.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/reader/logo_files.h"

PaintContext EnginePaintContext() {
  LayoutEngine &engine = Engine();
  PaintContext context;
  context.PixelsPerMmX = engine.PixelsPerMmX;
  context.PixelsPerMmY = engine.PixelsPerMmY;
  context.LogPixelsY = engine.LogPixelsY;
  context.LayoutZoom = engine.LayoutZoom;
  context.Values = EngineFieldValues();
  context.Photo = engine.PrintPhotoImage;
  context.Signature = engine.PrintSignatureImage;
  context.EmbeddedLogo = [](const QString &name, QByteArray *target) { return GetEmbeddedLogo(name, target); };
  context.MeasureCanvas = engine.PrintCanvas;
  // Points to the engine's own bitmap, so painters see what is painted on it later; a null bitmap
  // becomes a null pointer.
  context.CardCopy = engine.CardCopyBitmap.isNull() ? nullptr : &engine.CardCopyBitmap;
  context.CardCopyOrigin = CardCopyOrigin();
  context.DrawingCardCopy = engine.DrawingCardCopy;
  return context;
}

void PumpContextMessages(const PaintContext &context) {
  if (context.PumpMessages) Engine().pumpMessages();
}
