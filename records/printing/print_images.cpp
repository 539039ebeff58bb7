/*
 * Loads the stored photo and signature of the current row's holder and hands them to the layout
 * engine for the card.
 */
#include "records/printing/print_images.h"

#include <QImage>

#include "database/card_data/person_images.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/image_placement.h"

void LoadPrintImages(const RecordSet &cards) {
  CreatePrintImages();
  LayoutEngine &engine = Engine();
  // Emptied first, so that a holder without a picture does not get the previous holder's.
  engine.PrintPhotoImage->clear();
  engine.PrintSignatureImage->clear();
  QImage photo;
  QImage signature;
  LoadRecordPersonImages(cards, photo, signature);
  if (!photo.isNull()) engine.PrintPhotoImage->setImage(photo, Picture::Kind::Jpeg);
  if (!signature.isNull()) engine.PrintSignatureImage->setImage(signature, Picture::Kind::Jpeg);
}
