/*
 * Turns one request into a grid of modules with a single call to zint. EncodeBarcode picks the
 * symbology and the byte encoding of the text, sets the options that belong to that symbology,
 * encodes, and copies the result out of zint's symbol. Each failure returns early with error set
 * and ok still false; nothing is kept between calls.
 */
#include "platform/barcode_encoder.h"

#include <zint.h>

#include <memory>

namespace {

// There is no default label, so the compiler can warn when a new enumerator has no case here.
int ZintSymbology(EncoderSymbology symbology) {
  switch (symbology) {
    case EncoderSymbology::Code39: return BARCODE_CODE39;
    case EncoderSymbology::Code128: return BARCODE_CODE128;
    case EncoderSymbology::Ean128: return BARCODE_GS1_128;
    case EncoderSymbology::Interleaved2of5: return BARCODE_C25INTER;
    case EncoderSymbology::MsiPlessey: return BARCODE_MSI_PLESSEY;
    case EncoderSymbology::DataMatrix: return BARCODE_DATAMATRIX;
    case EncoderSymbology::QrCode: return BARCODE_QRCODE;
    case EncoderSymbology::Pdf417: return BARCODE_PDF417;
    case EncoderSymbology::Ean: return BARCODE_EANX;
    case EncoderSymbology::UpcA: return BARCODE_UPCA;
    case EncoderSymbology::Code93: return BARCODE_CODE93;
    case EncoderSymbology::Codabar: return BARCODE_CODABAR;
    case EncoderSymbology::PostNet: return BARCODE_POSTNET;
  }
  return BARCODE_CODE39;
}

bool KnowsEci(EncoderSymbology symbology) {
  return symbology == EncoderSymbology::DataMatrix || symbology == EncoderSymbology::QrCode ||
         symbology == EncoderSymbology::Pdf417;
}

// The ECC200 sizes as columns x rows, in zint's order of size options (1-based).
constexpr int kDataMatrixSizes[][2] = {
    {10, 10},   {12, 12},   {14, 14},   {16, 16},   {18, 18},   {20, 20},   {22, 22},
    {24, 24},   {26, 26},   {32, 32},   {36, 36},   {40, 40},   {44, 44},   {48, 48},
    {52, 52},   {64, 64},   {72, 72},   {80, 80},   {88, 88},   {96, 96},   {104, 104},
    {120, 120}, {132, 132}, {144, 144}, {18, 8},    {32, 8},    {26, 12},   {36, 12},
    {36, 16},   {48, 16}};

// Gives zint's 1-based number for a size: 10 x 10 gives 1, and 18 x 8, the 25th entry, gives 25.
// Columns come first, so 8 x 18 is not in the table and gives -1.
int DataMatrixSizeOption(int columns, int rows) {
  for (int i = 0; i < int(std::size(kDataMatrixSizes)); ++i) {
    if (kDataMatrixSizes[i][0] == columns && kDataMatrixSizes[i][1] == rows) return i + 1;
  }
  return -1;
}

// Looks at UTF-16 units; both halves of a surrogate pair are above 0xFF, so characters beyond the
// basic plane fail too. Empty text fits.
bool FitsLatin1(const QString &text) {
  for (QChar c : text) {
    if (c.unicode() > 0xFF) return false;
  }
  return true;
}

struct SymbolDeleter {
  void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

EncodedSymbol EncodeBarcode(const EncoderRequest &request) {
  EncodedSymbol result;
  // Owned here so that every return below frees the symbol.
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) {
    result.error = QStringLiteral("out of memory");
    return result;
  }
  symbol->symbology = ZintSymbology(request.symbology);
  symbol->show_hrt = 1;

  QByteArray data;
  if (FitsLatin1(request.text)) {
    data = request.text.toLatin1();
    symbol->input_mode = DATA_MODE;
  } else if (KnowsEci(request.symbology)) {
    data = request.text.toUtf8();
    symbol->input_mode = DATA_MODE;
    // Tells the scanner that the bytes are UTF-8; DATA_MODE keeps zint from converting them.
    symbol->eci = 26;
  } else {
    result.error = QStringLiteral("characters outside Latin-1");
    return result;
  }
  // Replaces the DATA_MODE set above, so that zint parses the application identifiers in the text.
  if (request.symbology == EncoderSymbology::Ean128) symbol->input_mode = GS1_MODE;

  switch (request.symbology) {
    case EncoderSymbology::Code39:
    case EncoderSymbology::Interleaved2of5:
    case EncoderSymbology::MsiPlessey:
    case EncoderSymbology::Codabar:
      if (request.addCheckDigit) symbol->option_2 = 1;
      break;
    case EncoderSymbology::QrCode:
      symbol->option_1 = 2;  // level M
      break;
    case EncoderSymbology::DataMatrix:
      // One non-zero side is enough to ask for an exact size, so 10 x 0 ends in the error below.
      if (request.columns != 0 || request.rows != 0) {
        const int option = DataMatrixSizeOption(request.columns, request.rows);
        if (option < 0) {
          result.error = QStringLiteral("no ECC200 size %1 x %2").arg(request.columns).arg(request.rows);
          return result;
        }
        symbol->option_2 = option;
      } else {
        // Keeps zint's automatic choice to square symbols.
        symbol->option_3 = DM_SQUARE;
      }
      break;
    default:
      break;
  }

  const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                 int(data.size()));
  // Warnings have codes below ZINT_ERROR and still leave a usable symbol.
  if (rc >= ZINT_ERROR) {
    result.error = QString::fromUtf8(symbol->errtxt);
    return result;
  }
  // A DataMatrix size option that zint overrides (warning) is a size we did
  // not ask for.
  if (request.symbology == EncoderSymbology::DataMatrix && symbol->option_2 != 0 &&
      (request.columns != 0 || request.rows != 0) &&
      (symbol->width != request.columns || symbol->rows != request.rows)) {
    result.error = QStringLiteral("the text does not fit the chosen size");
    return result;
  }

  result.columns = symbol->width;
  result.rows = symbol->rows;
  result.matrix = request.symbology == EncoderSymbology::DataMatrix ||
                  request.symbology == EncoderSymbology::QrCode;
  result.humanReadable = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
  result.modules.resize(result.rows);
  result.rowHeights.resize(result.rows);
  for (int r = 0; r < result.rows; ++r) {
    QVector<bool> &row = result.modules[r];
    // The loop below finds column 10, for example, in bit 2 (10 & 7) of byte 1 (10 >> 3).
    row.resize(result.columns);
    // zint keeps each row's modules as bits, least significant bit first.
    for (int c = 0; c < result.columns; ++c) row[c] = (symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1;
    // A row for which zint gives no height counts as 1, so that no relative height is zero.
    const double height = symbol->row_height[r];
    result.rowHeights[r] = height > 0 ? height : 1;
  }
  result.ok = result.rows > 0 && result.columns > 0;
  if (!result.ok) result.error = QStringLiteral("empty symbol");
  return result;
}
