// The permit card on screen: the permit layout of a card's layout code
// built on a front and a back panel, its data texts filled from a card row
// or a tagged record, and the holder's photo and signature in its picture
// objects.
#pragma once

#include <QString>
#include <QStringList>

#include "layout_engine/view/card_view.h"
#include "records/printing/card_field_values.h"

class Picture;
class RecordSet;

struct PermitLayoutUnitState {
  QString layoutFolder;  // empty: the program folder's "Layout"
  QString loadedName;    // the file shown last; empty forces the next load
  int currentCode = -1;  // the layout code of the file shown last
  QString logoPath;      // the issuer logo the card view shows
};
PermitLayoutUnitState &PermitLayoutUnit();

// The on-screen layout folder with a trailing separator.
QString PermitLayoutFolder();

// The folders of the permit layouts: the program folder's "Layout", which
// the card is printed from, then the on-screen layout folder when that is
// another one. Each ends in a separator.
QStringList PermitLayoutFolders();
// The permit layout file of the card list's current card; the one of code
// -1 without a card.
QString CurrentPermitLayoutFileName();
// Forgets the permit layout the card view shows and the one the engine
// read for the last print, so that both read their files again.
void DropLoadedPermitLayout();

// Loads the permit layout of the code (-1 for a code outside -1..1).
void SelectPermitLayout(int layoutCode, FrontPanel front, BackPanel back);
// Loads the layout file of the layout folder (found ignoring case) onto the
// panels unless it is the one loaded. A missing file empties the loaded
// name and leaves the panels as they are.
void LoadPermitLayout(const QString &fileName, FrontPanel front, BackPanel back);

// What the card's data texts are made of, from a card row or from tags.
struct PermitCardTexts {
  QString firstName;
  QString lastName;
  QString personnr;
  bool isMan = false;
  int layout = -1;
  int passage = 0;
  QString permitNumber;
  QString validUntil;
};
PermitCardTexts PermitCardTextsOf(const RecordSet &cards);
// Tags "fnamn", "enamn", "personnr", "kon" ("1" a man), "layout" (default
// -1), "passage" (default 0), "tillstnr" and "GiltigtTom".
PermitCardTexts PermitCardTextsOfTags(const QString &tags);

// The data texts of the permit layout: "Kommun", the two unused municipal
// texts, the issuer rows, "kommunlogo", the names, "tillstnr", "GiltigtTom",
// "Streckkod" (municipality code and permit number, as printed) and
// "BirthYear".
NamedValues PermitLayoutDataTexts(const PermitCardTexts &card);

void SetLayoutVariablesFromDataSet(const RecordSet &cards, FrontPanel front, BackPanel back);
void SetLayoutVariablesFromTags(const QString &tags, FrontPanel front, BackPanel back);

// Loads the holder's stored photo and signature into the pictures of the
// two image holders (emptied when the holder has none; each picture's hint
// the holder's id) and shows them in the layout's objects "34" and "41".
void SetLayoutImages(qint64 personId, Picture &photo, Picture &signature, FrontPanel front, BackPanel back);

// The card view of a card row: its permit layout, its data texts and its
// holder's pictures.
void LoadPermitCardView(const RecordSet &cards, Picture &photo, Picture &signature, FrontPanel front,
                        BackPanel back);
