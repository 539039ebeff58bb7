/*
 * Shows a permit card on a front and a back panel in three steps: the layout file for the card's
 * code is loaded, its data texts are filled, and the holder's photo and signature are placed. Card
 * rows and tagged records are both turned into PermitCardTexts first, so the texts are composed in
 * one place. The shared unit state remembers the loaded file name, which spares a reload while
 * cards of the same layout follow one another; whoever changes a layout file must drop that name.
 */
#include "records/printing/permit_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "common/config/issuer_configuration.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "database/card_data/card_numbers.h"
#include "database/card_data/card_values.h"
#include "database/card_data/person_images.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/layout_engine.h"
#include "records/printing/default_files.h"
#include "records/settings/new_card_settings.h"

namespace {

constexpr int kPictureObjectTag = 105;

// A missing column and a null value both give an empty text.
QString FieldText(const RecordSet &cards, const QString &name) {
  const RecordField *field = cards.FindField(name);
  return field && !field->IsNull() ? field->AsString() : QString();
}

// The fallback stands in only for a missing column; a null value goes through AsInteger like any
// other.
int FieldInteger(const RecordSet &cards, const QString &name, int missing) {
  const RecordField *field = cards.FindField(name);
  return field ? int(field->AsInteger()) : missing;
}

// Without an image the picture is cleared, so that the previous holder's does not stay under the
// new id in the hint.
void SetPicture(Picture &picture, const QImage &image, qint64 personId) {
  if (image.isNull())
    picture.clear();
  else
    picture.setImage(image, Picture::Kind::Jpeg);
  picture.Hint = QString::number(personId);
}

}  // namespace

PermitLayoutUnitState &PermitLayoutUnit() {
  static PermitLayoutUnitState state;
  return state;
}

QString PermitLayoutFolder() {
  return FolderOrProgramSubfolder(PermitLayoutUnit().layoutFolder, QStringLiteral("Layout"));
}

void SelectPermitLayout(int layoutCode, FrontPanel front, BackPanel back) {
  LoadPermitLayout(PermitLayoutFileName(layoutCode), front, back);
}

void LoadPermitLayout(const QString &fileName, FrontPanel front, BackPanel back) {
  PermitLayoutUnitState &state = PermitLayoutUnit();
  const QString path = ResolvePathNoCase(PermitLayoutFolder() + fileName);
  if (!QFileInfo(path).isFile()) {
    // With the name emptied, the next request is not taken for the layout already shown, even if
    // it asks for the same one as before.
    state.loadedName.clear();
    return;
  }
  // Only the name is compared, not the folder or the file's contents. After an edit under the same
  // name, DropLoadedPermitLayout has to come first for the panels to show it.
  if (fileName == state.loadedName) return;
  state.loadedName = fileName;
  PermitLayoutCodeOf(fileName, state.currentCode);
  ShowLayoutOnPanel(path, front, back);
}

QStringList PermitLayoutFolders() {
  const QString printed = FolderOrProgramSubfolder(QString(), QStringLiteral("Layout"));
  const QString shown = PermitLayoutFolder();
  // Two paths are the same folder if their cleaned absolute forms agree or, through a link, their
  // canonical ones. The canonical path of a missing folder is empty, so without the test for
  // existence two different missing folders would count as one.
  const auto same = [](const QString &a, const QString &b) {
    const QFileInfo first(a), second(b);
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath()) ||
           (first.exists() && first.canonicalFilePath() == second.canonicalFilePath());
  };
  return same(printed, shown) ? QStringList{printed} : QStringList{printed, shown};
}

QString CurrentPermitLayoutFileName() {
  const TfrmDB *module = frmDB();
  // The order matters: the module may be null, and the table must be open and hold a row before
  // its field is read.
  const bool card = module != nullptr && module->TKort.Active() && !module->TKort.IsEmpty();
  return PermitLayoutFileName(card ? FieldInteger(module->TKort, QStringLiteral("layout"), -1) : -1);
}

void DropLoadedPermitLayout() {
  PermitLayoutUnit().loadedName.clear();
  // A default key takes the place of the one noted for the last print, so the engine finds no
  // match and reads its layout again.
  Engine().LoadedLayoutKey = LoadedLayoutKeys();
}

PermitCardTexts PermitCardTextsOf(const RecordSet &cards) {
  PermitCardTexts card;
  card.firstName = FieldText(cards, QStringLiteral("fnamn"));
  card.lastName = FieldText(cards, QStringLiteral("enamn"));
  card.personnr = FieldText(cards, QStringLiteral("personnr"));
  // In a row a nonzero value means a man, whereas the tags accept only the exact text "1": a 2
  // gives true here and false there.
  card.isMan = FieldInteger(cards, QStringLiteral("kon"), 0) != 0;
  card.layout = FieldInteger(cards, QStringLiteral("layout"), -1);
  card.passage = FieldInteger(cards, QStringLiteral("passage"), 0);
  card.permitNumber = FieldText(cards, QStringLiteral("tillstnr"));
  card.validUntil = FieldText(cards, QStringLiteral("GiltigtTom"));
  return card;
}

PermitCardTexts PermitCardTextsOfTags(const QString &tags) {
  PermitCardTexts card;
  card.firstName = GetTagValue(QStringLiteral("fnamn"), tags);
  card.lastName = GetTagValue(QStringLiteral("enamn"), tags);
  card.personnr = GetTagValue(QStringLiteral("personnr"), tags);
  card.isMan = GetTagValue(QStringLiteral("kon"), tags) == QLatin1String("1");
  // The -1 serves a missing tag; text that is no number becomes 0 through toInt.
  card.layout = GetTagValueDef(QStringLiteral("layout"), tags, QStringLiteral("-1")).toInt();
  card.passage = GetTagValueDef(QStringLiteral("passage"), tags, QStringLiteral("0")).toInt();
  card.permitNumber = GetTagValue(QStringLiteral("tillstnr"), tags);
  card.validUntil = GetTagValue(QStringLiteral("GiltigtTom"), tags);
  return card;
}

// The raw card values are formatted here, not by the callers. "Streckkod" joins two texts and adds
// no numbers: code "12" and permit number "345" give "12345". The two texts without a source are
// still listed, as empty values.
NamedValues PermitLayoutDataTexts(const PermitCardTexts &card) {
  const IssuerConfig issuer = IssuerConfiguration();
  const IssuerSettings &rows = IssuerSettingsState();
  return {
      {QStringLiteral("Kommun"), issuer.municipalityName},
      {QStringLiteral("kommunqzwinkommun"), QString()},
      {QStringLiteral("kommunqzwintelefon"), QString()},
      {QStringLiteral("kommunqzeurad1"), rows.row1},
      {QStringLiteral("kommunqzeurad2"), rows.row2},
      {QStringLiteral("kommunlogo"), PermitLayoutUnit().logoPath},
      {QStringLiteral("fnamn"), card.firstName},
      {QStringLiteral("enamn"), card.lastName},
      {QStringLiteral("fnamnenamn"), JoinFirstLastName(card.firstName, card.lastName)},
      {QStringLiteral("tillstnr"),
       FormatPermitBarcodeText(card.personnr, card.isMan, card.layout, card.passage, card.permitNumber)},
      {QStringLiteral("GiltigtTom"), FormatDateMonthAbbrev(card.validUntil)},
      {QStringLiteral("Streckkod"), issuer.municipalityCode + card.permitNumber},
      {QStringLiteral("BirthYear"), BirthYearFromPersonnr(card.personnr)},
  };
}

namespace {

void SetDataTexts(const PermitCardTexts &card, FrontPanel front, BackPanel back) {
  for (const auto &text : PermitLayoutDataTexts(card))
    UpdateDataTextsAll(text.second, FieldName(text.first), front, back);
}

}  // namespace

void SetLayoutVariablesFromDataSet(const RecordSet &cards, FrontPanel front, BackPanel back) {
  SetDataTexts(PermitCardTextsOf(cards), front, back);
}

void SetLayoutVariablesFromTags(const QString &tags, FrontPanel front, BackPanel back) {
  SetDataTexts(PermitCardTextsOfTags(tags), front, back);
}

void SetLayoutImages(qint64 personId, Picture &photo, Picture &signature, FrontPanel front, BackPanel back) {
  QImage photoImage;
  QImage signatureImage;
  // Both images start out null and stay so without a data module. An AppError during loading is
  // swallowed, so the card still appears, with an empty picture wherever no image was read; other
  // exceptions pass through.
  if (TfrmDB *module = frmDB()) {
    try {
      LoadPersonImages(module->ADOConnection1, personId, photoImage, signatureImage);
    } catch (const AppError &) {
    }
  }
  SetPicture(photo, photoImage, personId);
  SetPicture(signature, signatureImage, personId);
  // The pictures are handed over by pointer and must already hold the new images. Both objects
  // share one tag and are told apart by "34" for the photo and "41" for the signature.
  FillLayoutControlsAll(QStringLiteral("34"), kPictureObjectTag, front, back, &photo);
  FillLayoutControlsAll(QStringLiteral("41"), kPictureObjectTag, front, back, &signature);
}

void LoadPermitCardView(const RecordSet &cards, Picture &photo, Picture &signature, FrontPanel front,
                        BackPanel back) {
  // The layout comes first because the texts and pictures go into the objects it builds on the
  // panels. A row without a layout column loads the layout of code -1, and one without a person
  // column looks for pictures under id 0.
  SelectPermitLayout(FieldInteger(cards, QStringLiteral("layout"), -1), front, back);
  SetLayoutVariablesFromDataSet(cards, front, back);
  SetLayoutImages(FieldInteger(cards, QStringLiteral("id_person"), 0), photo, signature, front, back);
}
