// The design objects of a layout open in the designer, as plain values: one
// record per object line, the layout-wide values of the header and the list
// line, and the two routines that turn a layout line into an object and an
// object back into its line. The card surface shows each record as a
// control of its own; everything a save writes goes through these records.
//
// An object keeps its key text (the entries of its line that it keeps as
// read, such as millimetre and colour texts) and, apart from that, every
// entry of its line that it does not edit, so that a key the print engine
// knows and the designer does not survives a save.
#pragma once

#include <QList>
#include <QRect>
#include <memory>
#include <vector>
#include <QString>
#include <QStringList>

#include "designer/core/logo_store.h"
#include "designer/core/special_text.h"

// Kind codes of design objects (kept in the object as its Tag).
namespace DesignKind {
inline constexpr int FixedText = 101;
inline constexpr int DataText = 102;
inline constexpr int TwoOfFive = 103;
inline constexpr int FixedPicture = 104;
inline constexpr int Photo = 105;
inline constexpr int Shape = 106;
inline constexpr int Text = 107;
inline constexpr int BarcodePicture = 113;
inline constexpr int RichText = 117;
inline constexpr int CardObject = 121;
inline constexpr int DataField = 131;
inline constexpr int ListObject = 141;
inline constexpr int Header = 198;
inline constexpr int ReadLine = 199;

// Texts (101, 102, 107) and pictures (104, 105, 113, 117).
inline bool IsText(int kind) { return kind == FixedText || kind == DataText || kind == Text; }
inline bool IsPicture(int kind) {
  return kind == FixedPicture || kind == Photo || kind == BarcodePicture || kind == RichText;
}
}  // namespace DesignKind

// The system colour of edit boxes, the colour of a new data field.
inline constexpr qint64 kWindowColour = -16777211;

// A font as the designer holds it: the height in pixels (negative, the
// character height), never a point size.
struct DesignFont {
  QString name = QStringLiteral("MS Sans Serif");
  int height = -11;
  int style = 0;  // 1 bold, 2 italic, 3 both, 0 plain
  qint64 color = 0;
};

// The label sheet of label layouts, one set for the whole program.
struct LabelSheetSettings {
  QString SheetWidth = QStringLiteral("210");
  QString SheetHeight = QStringLiteral("297");
  QString MarginTop = QStringLiteral("0");
  QString MarginBottom = QStringLiteral("0");
  QString MarginLeft = QStringLiteral("0");
  QString MarginRight = QStringLiteral("0");
  int Columns = 3;
  int Rows = 7;
  QString Table;
  bool HideTable = false;
  int LeftPx = 0;
  double CellWidth = 0;
  double CellHeight = 0;
};

// The list of list layouts, one set for the whole program.
struct ListLayoutSettings {
  QString Table;
  QString PageWidth;
  QString PageHeight;
  QString MarginTop;
  QString MarginBottom;
  QString MarginLeft;
  QString MarginRight;
  int Orientation = 0;
  QString ColumnFields;  // TAB-ended entries
  QString ColumnWidths;  // TAB-ended entries
  DesignFont HeaderFont;
  DesignFont RowFont;
  QString HeaderFontSize;
  QString RowFontSize;
  QString RowHeight;
  qint64 LineColor = 0;
  QString LineWidth = QStringLiteral("0,25");
  bool ColumnLines = false;
  bool RowLines = false;
  bool HideTable = false;
  int LeftPx = 0;
  qint64 BackgroundColor = 16777215;
  int RowsPerPage = 0;
};

LabelSheetSettings &CurrentLabelSheetSettings();
ListLayoutSettings &CurrentListLayoutSettings();
// Both back to their values at program start.
void ResetDesignerSheetSettings();

enum class TextAlign { Left, Right, Center };
enum class TextLayout { Top, Center, Bottom };

struct DesignObject {
  int id = 0;  // unique in its layout, never reused
  int kind = 0;
  QRect bounds;      // card pixels at the layout's zoom
  QString keyText;   // TAB-ended entries kept as read
  QStringList kept;  // entries of the line the object does not edit, in order
  bool enabled = true;
  bool visible = true;

  // Texts.
  QString caption;
  int angle = 0;  // 0, 90, 180, 270
  TextAlign alignment = TextAlign::Left;
  TextLayout textLayout = TextLayout::Top;
  bool wordWrap = false;
  bool clipText = false;
  int extraSpace = 0;
  int opacity = 100;
  DesignFont font;

  // Shapes (and the data field's box colour in fillColor).
  bool brushClear = false;
  qint64 fillColor = 16777215;
  bool penClear = false;
  qint64 penColor = 0;
  int penWidth = 1;
  int figure = 0;  // 0 rectangle, 1 ellipse, 2 to 5 the lines

  // Two-of-five barcodes.
  int maxDigits = 8;
  int thickBar = 6;
  int thinBar = 2;
  bool check = true;
  bool vertical = false;
  QString barText;

  // Pictures.
  bool transparent = false;
  int pictureAngle = 0;

  // Rich text: the dat as read, written back as it is until the text is
  // edited (then richText holds the new dat).
  QString richText;

  // The line the object was read from, and the line the designer wrote for
  // it right after reading: an entry the object still writes as it did then
  // was not changed, and is written with its value as read.
  QString readLine;
  QString writtenAsRead;
};

// What a layout window holds besides its objects.
struct DesignLayout {
  double zoom = 1.0;
  QString version = QStringLiteral("4.20");
  QString fileName;  // the file being opened or last saved
  QString cardHint;  // the header line as read
  int cardWidth = 0;
  int cardHeight = 0;
  int orient = 0;
  QString mould;
  QString back;
  QString table;
  QString background;       // bgb: a picture file, "etik" or "list"
  QString backgroundFile;   // the full path of the background picture, once known
  bool backgroundInLayout = false;
  bool backgroundShown = false;  // the background picture is not empty
  QString tracks[3];
  QString chip;
  bool isInterface = false;
  bool isList = false;
  bool isLabel = false;
  bool isMould = false;
  bool newLayout = true;
  bool fromContainer = false;  // the open file was a container
  QRect labelRect;
  QRect listRect;
  DataFieldList fields;
  bool tabFileDone = false;  // the caller gave the field list: tables are not read
  QString customCaptions;    // the customer's captions of "Fält 1", "Fält 2", ... (TAB-ended)
  LogoStore logos;
  std::vector<std::unique_ptr<DesignObject>> objects;  // in stacking order, lowest first
  int nextId = 1;
  // The font of new texts and data fields, and the millimetre size of the
  // last font chosen.
  DesignFont lastFont;
  QString lastFontReal;
  DesignFont dataFieldFont;
  int dataFieldHeight = 21;
  // The list line as read and as the designer wrote it right after reading
  // (see DesignObject::readLine); the same of the header and of a background
  // line kept in the layout.
  QString listReadLine;
  QString listWrittenAsRead;
  QString headerReadLine;
  QString headerWrittenAsRead;
  QString backgroundReadLine;
  QString backgroundWrittenAsRead;
  // Where the list line and the background line stood among the object
  // lines as read (the number of objects read before them): a save keeps
  // them there.
  int listLinePosition = 0;
  int backgroundLinePosition = 0;
  // Both stood at one place, the background line first.
  bool backgroundLineBeforeList = false;
  QStringList messages;  // what a read or write had to tell the user
};

// The kind code of a line's typ (any case); 0 for an unknown or missing one.
int LineKindOf(const QString &line);

// Reads one layout line. The header, the list line and a background line
// change the layout and make no object (nullptr); so does an unknown typ.
// With target set the line replaces that object instead of making a new one
// (the snapshot reload, a state put back by the history); the object keeps
// its id, and a value the line leaves out is the default. Throws ConversionError for
// the malformed values the line format calls required.
DesignObject *TextToObject(DesignLayout &layout, const QString &line, DesignObject *target = nullptr);

// A new object of a creation kind, invisible until it is placed; nullptr for
// the kinds that are chosen in a dialog (fixed pictures) or have no object.
// photoType: 1 signature, 2 data picture, anything else photo.
DesignObject *NewDesignObject(DesignLayout &layout, int kind, int photoType = 0);

// The line of one object; empty for an object that writes none (a fixed
// picture without a file). An object read from a line and not changed since
// is written as the line it was read from, byte for byte; the entries of one
// that changed keep their values as read where it still holds them, so that
// saving a layout leaves what it prints as it was but for the change.
QString ObjectToText(const DesignLayout &layout, const DesignObject &object);

// The header line (extension decides on mal and bak), the list line and the
// background line; each, read and not changed since, as it was read, or with
// the values it still holds as read (the track texts with their field names
// as read, rco until the list's properties change). A header that changed
// is stamped with the designer's version.
QString HeaderLine(const DesignLayout &layout);
QString ListLine(const DesignLayout &layout);
QString BackgroundLine(const DesignLayout &layout);

// Every line of the layout in the order they are saved.
QStringList LayoutLines(const DesignLayout &layout);

// The written line with each entry that is written as it was right after
// reading (in writtenAsRead) given its value in readLine, the line it was
// read from; measures whose pixels decide (lft, top, wid, hei, psz, tic,
// tin, and a data field's fsz) are left as written.
QString WithValuesAsRead(const QString &written, const QString &readLine, const QString &writtenAsRead, int kind);

// The line as read when the designer writes it as it did right after reading
// it, else WithValuesAsRead. Without a line read, the line written.
QString AsReadWhereUnchanged(const QString &written, const QString &readLine, const QString &writtenAsRead, int kind);

// Notes the header as read and as the designer writes it now: called once a
// layout's lines have all been read.
void NoteHeaderAsRead(DesignLayout &layout);
// Forgets the header, list and background lines as read (a layout emptied
// or made anew writes its own).
void ForgetLinesAsRead(DesignLayout &layout);

// Sets the background reference: "etik" and "list" keep it (the sheet and
// list drawings), the empty text clears it, a name (a leading "bgb_" is
// dropped) is looked up as "bgb_" + name in the logo store, then as the
// background file; found nowhere, the background is cleared.
void SetBackgroundImage(DesignLayout &layout, const QString &reference);

// Loads the data-field list from a table file (nothing while the caller's
// list is in use); the customer's captions are merged into "TessarkN.tab".
void LoadDataFieldTable(DesignLayout &layout, const QString &fileName);

// The object with the id, or nullptr.
DesignObject *FindDesignObject(DesignLayout &layout, int id);
const DesignObject *FindDesignObject(const DesignLayout &layout, int id);
