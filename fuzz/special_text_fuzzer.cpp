// Feeds arbitrary text to the readers of field expressions: the engine's
// special texts ("!!special:" tokens), function_if and function_mod10, the
// text, record-image and barcode objects that carry them, and the
// designer's reading of special texts for display and writing them back.
#include <QStringList>
#include <cstdint>

#include "common/text/errors.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QString text = QString::fromLatin1(FuzzBytes(data, size));
  Engine().resetForTests();
  Engine().PrintVariableList = QStringList{QStringLiteral("Namn\tAnna"), QStringLiteral("Kundnr\tKund7"),
                                           QStringLiteral("Nr\t00042"), QStringLiteral("Tom\t")};
  Engine().CardValueNames = QStringList{QStringLiteral("Namn"), QStringLiteral("Kundnr"), QStringLiteral("Nr")};
  Guarded([&] { return ExpandSpecialText(text); });
  Guarded([&] { return EvalFunctionIf(text); });
  Guarded([&] { return EvalFunctionMod10(text); });
  const QString box = QStringLiteral("\tlft1,00\ttop1,00\twid40,00\thei10,00\tdat");
  for (const PrintAtMode mode : {PrintAtMode::Printer, PrintAtMode::LayoutPicture}) {
    Guarded([&] { return TextObjectValue(QStringLiteral("typftx") + box + text, mode); });
    Guarded([&] { return TextObjectValue(QStringLiteral("typdtx") + box + text, mode); });
    Guarded([&] { return IsMemoReference(QStringLiteral("typdtx") + box + text, mode); });
    Guarded([&] { return RecordImageValue(QStringLiteral("typfim") + box + text, mode); });
    Guarded([&] { return BarcodeValue(QStringLiteral("typbar") + box + text, mode); });
  }

  const DataFieldList fields(QStringList{QStringLiteral("Förnamn=FNAMN"), QStringLiteral("Kundnr"),
                                         QStringLiteral("Namn=NAMN")});
  const QString shown = SpecialToDisplay(text, fields);
  (void)EncodeSpecialText(shown, fields);
  (void)EncodeSpecialText(text, fields);
  (void)FieldCaptionToName(text, fields);
  (void)FieldNameToCaption(text, fields);
  return 0;
}
