// The values the designer's property panel shows and writes, apart from
// the window: the card-object sizes, the barcode lists and their keys, the
// font-size and line-width boxes, the rich-text tool bar's size scale and
// the colours of the font colour menu.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

// --- Texts and shapes ---------------------------------------------------------

// The font sizes of the text page's size box: 4 to 20 by 1, 22 to 40 by 2,
// 44, 48, 72; and of the data-field and rich-text size boxes.
QStringList TextFontSizeItems();
QStringList SmallFontSizeItems();

// A font size or line width typed into the panel, checked before anything is
// written: a text that is not a number gives "\"<text>\" är inte ett giltigt
// tal.", a font size outside 1 to 1638 or a line width below 0 "Värdet är
// utanför det tillåtna intervallet.". error is set and nullopt returned then.
std::optional<double> ReadPanelFontSize(const QString &text, QString *error);
std::optional<double> ReadPanelLineWidth(const QString &text, QString *error);

// The font's pixel height for a point size at the zoom: minus the rounded
// pixels, so that a fractional size shows at its true height.
int FontHeightOfPointSize(double points, double zoom);

// A text's size in points as the size box shows it: at most two decimals
// (a size worked out from millimetres has many); any other text as it is.
QString ShownFontSize(const QString &fsp);

// A shape's pen width for a millimetre text: the pixels at the zoom, but 1
// when a width above 0 comes to 0 pixels. Throws ConversionError for a text
// that is not a number.
int ShapePenWidth(const QString &mm, double zoom);

// The line-width arrows: the box's value plus or minus 0,05 written with
// two decimals; nullopt when the value is not a number or the result would
// be below 0.
std::optional<QString> StepLineWidth(const QString &text, bool up);

// The extra spacing box's integer, 0 for any other text.
int ExtraSpaceValue(const QString &text);

// --- Card objects --------------------------------------------------------------

// "100 x 82 mm", "164 x 50 mm", "54 x 85,6 mm", "85,6 x 54 mm",
// "Annan storlek".
QStringList CardSizeItems();
// The entry of a card object's pixel size at the zoom: the first of the
// four sizes whose pixels match, else 4.
int CardSizeEntry(QSize pixels, double zoom);
// The pixel size of entries 0 to 3; nullopt for entry 4 (no size is set).
std::optional<QSize> CardSizeOfEntry(int entry, double zoom);
// A back side: tpe "b" (any case) or bak "1".
bool IsCardBackSide(const QString &keyText);
// The orientation button of ang: 0 for "0" or empty, 1 "90", 2 "180",
// 3 "270", -1 for anything else.
int CardOrientationIndex(const QString &ang);

// --- Barcodes ------------------------------------------------------------------

// "Code39", "Interleaved2of5", "EAN128", "Code128", "Plessey",
// "DataMatrix", "QrCode".
QStringList BarcodeTypeItems();
QStringList BarcodeCheckTypeItems();
QStringList DataMatrixTypeItems();
QStringList DataMatrixSizeItems();
QStringList LineBreakItems();

// The item of btp (case ignored), 0 when the list has none.
int BarcodeTypeIndex(const QStringList &items, const QString &btp);
// The btp an item of the type list writes.
QString BarcodeTypeOfItem(int index, const QString &itemText);
// Whether chk asks for a check digit, and the check type item it shows
// (0 when chk is "1", not an integer or beyond a list of count items).
bool HasCheckDigit(const QString &chk);
int CheckTypeIndex(const QString &chk, int count);
// The chk of the check box and the chosen check type item.
QString CheckDigitValue(bool checked, int item);
// The DataMatrix type item of dxt (3 when dxt is not an integer in range).
int DataMatrixTypeIndex(const QString &dxt);
// The size item of dxw and dxh ("Auto" when dxw is no integer or the list
// has no such size).
int DataMatrixSizeIndex(const QString &dxw, const QString &dxh);
// dxw and dxh of a size item: both empty for "Auto".
QPair<QString, QString> DataMatrixSizeKeys(const QString &itemText);

// --- The rich-text tool bar -----------------------------------------------------

// The size the tool bar shows for an editor size, and the editor size of a
// size chosen in the tool bar (halves to even).
int ShownRtfFontSize(double editorSize);
int RtfSizeToEditor(double shownSize);

// --- The font colour menu --------------------------------------------------------

// The window-text system colour of layouts made on Windows.
inline constexpr qint32 kAutomaticColour = -16777208;
// The Swedish names of the 16 standard colours, in table order: "Svart",
// "Rödgul", ... "Vit".
QStringList StandardColourNames();
// The standard colours, "Automatisk" and "Välj..." (tags 0 to 17).
QStringList FontColourMenuCaptions();
// The layout colour of tags 0 to 16; nullopt for "Välj..." (17) and
// anything else.
std::optional<qint32> FontColourOfTag(int tag);
