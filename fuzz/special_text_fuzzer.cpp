// Feeds arbitrary text to the readers of field expressions: the engine's
// special texts ("!!special:" tokens), function_if and function_mod10, the
// text, record-image and barcode objects that carry them, the placeholders
// of document texts, and the designer's reading of special texts for
// display, writing them back and padding a barcode's sample. No width in a
// format or a "[DB]" marker makes a field wider than kMaxFieldWidth: an
// expansion that grows past that for each of its tokens stops the run.
#include <QStringList>
#include <cstdint>

#include "common/text/errors.h"
#include "common/text/value_format.h"
#include "designer/core/barcode_image.h"
#include "designer/core/special_text.h"
#include "fuzz/fuzz_support.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/field_expressions.h"

namespace {

// A field token whose width format does not fit 32 bits throws
// ConversionError "Formatet ... är ogiltigt."; the print job and the card
// view show it as the layout's error.
template <typename Call>
void Guarded(Call call) {
  try {
    (void)call();
  } catch (const ConversionError &) {
  }
}

// The most an expansion of Text may give: the text itself and, for each
// place a token could begin, a field of the widest width.
qsizetype MostExpanded(const QString &text) {
  return text.size() + (text.count(QLatin1Char('!')) + text.count(QLatin1Char('{')) + 1) * (kMaxFieldWidth + 16);
}

void CheckCapped(const QString &text, const QString &expanded) {
  if (expanded.size() > MostExpanded(text)) FuzzFail("a field grows past the widest width");
}

template <typename Call>
void CappedAndGuarded(const QString &text, Call call) {
  try {
    CheckCapped(text, call());
  } catch (const ConversionError &) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QString text = QString::fromLatin1(FuzzBytes(data, size));
  Engine().resetForTests();
  Engine().PrintVariableList = QStringList{QStringLiteral("Namn\tAnna"), QStringLiteral("Kundnr\tKund7"),
                                           QStringLiteral("Nr\t00042"), QStringLiteral("Tom\t")};
  Engine().CardValueNames = QStringList{QStringLiteral("Namn"), QStringLiteral("Kundnr"), QStringLiteral("Nr")};
  CappedAndGuarded(text, [&] { return ExpandSpecialText(text); });
  CappedAndGuarded(text, [&] {
    return ExpandPlaceholders(text, QStringLiteral("Namn=Anna\tKundnr=Kund7\tNr=00042\t"));
  });
  Guarded([&] { return EvalFunctionIf(text); });
  Guarded([&] { return EvalFunctionMod10(text); });
  const QString box = QStringLiteral("\tlft1,00\ttop1,00\twid40,00\thei10,00\tdat");
  for (const PrintAtMode mode : {PrintAtMode::Printer, PrintAtMode::LayoutPicture}) {
    Guarded([&] { return TextObjectValue(QStringLiteral("typftx") + box + text, mode); });
    Guarded([&] { return TextObjectValue(QStringLiteral("typdtx") + box + text, mode); });
    Guarded([&] { return IsMemoReference(QStringLiteral("typdtx") + box + text, mode); });
    CappedAndGuarded(text, [&] { return RecordImageValue(QStringLiteral("typfim") + box + text, mode); });
    CappedAndGuarded(text, [&] { return BarcodeValue(QStringLiteral("typbar") + box + text, mode); });
  }

  const DataFieldList fields(QStringList{QStringLiteral("Förnamn=FNAMN"), QStringLiteral("Kundnr"),
                                         QStringLiteral("Namn=NAMN")});
  const QString shown = SpecialToDisplay(text, fields);
  (void)EncodeSpecialText(shown, fields);
  (void)EncodeSpecialText(text, fields);
  (void)FieldCaptionToName(text, fields);
  (void)FieldNameToCaption(text, fields);
  CheckCapped(QString(), PlanBarcodeImage(QStringLiteral("tdt42\tdat") + text + QLatin1Char('\t')).text);
  return 0;
}
