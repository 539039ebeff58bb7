// The texts and choices of the object list: how a design object is
// described, which kinds each filter entry lists and which icon an entry
// shows.
#pragma once

#include <QSize>
#include <QString>
#include <QVector>

// What the description of one design object is made of.
struct DesignObjectFacts {
  int kind = 0;          // its LayoutObjectKind
  QString keyText;       // its Hint
  QString fontName;      // texts, data fields and list objects
  int fontHeight = 0;    // in pixels, negative as layouts keep it
  QString caption;       // texts
  QSize picture;         // fixed pictures: the picture's size (empty: none)
  int controlWidth = 0;  // fixed pictures: the object's width in card pixels
  double zoom = 1.0;
  bool transparent = false;  // fixed pictures
};

// The hint of the tool that makes objects of the kind ("Fast text",
// "Streckkod", ...); photos by their knd ("41" signature, "db" data picture).
QString CreationToolHint(int kind, const QString &keyText);
// "[ <tool hint> ] " and what the kind adds; empty for a kind not listed.
QString ObjectDescription(const DesignObjectFacts &object);
// The caption of a text, the fln of a fixed picture, the tdt of a barcode
// picture; empty for all others.
QString ObjectMainText(const DesignObjectFacts &object);
// The caption of an object list entry: the description, and for every kind
// but 104 " (" + main text + ")".
QString ObjectListCaption(const DesignObjectFacts &object);

// The filter's captions: "{Visa allt}" and the hints of the seven tools.
QStringList ObjectListFilterCaptions();
// Whether the filter entry lists objects of the kind (entry 0 lists all).
bool ObjectListFilterAccepts(int filterIndex, int kind);
// The icon of an entry by kind (and knd of a photo), -1 for none.
int ObjectListIconIndex(int kind, const QString &keyText);
