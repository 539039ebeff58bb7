#include "database/sqlite_functions.h"

#ifdef MORVIK_SQLITE_EXTENSION
// Built into the loadable extension (database/sqlite_extension/): every
// sqlite3_ routine is called through the table the loading program hands
// over, so the extension works in any program that embeds SQLite.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <QCollator>
#include <QString>
#include <QVarLengthArray>
#include <cstring>
#include <memory>

#include "common/text/text_helpers.h"

namespace {

QString TextArg(sqlite3_value *value) {
  const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
  return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void ResultText(sqlite3_context *context, const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  sqlite3_result_text(context, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

void Upper(sqlite3_context *context, int, sqlite3_value **argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  ResultText(context, TextArg(argv[0]).toUpper());
}

void Lower(sqlite3_context *context, int, sqlite3_value **argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  ResultText(context, TextArg(argv[0]).toLower());
}

// One element of a like() pattern: a literal code point (case-folded), "%"
// or "_". Folding one code point gives one code point, so the text is
// compared code point by code point, without a string per character.
struct LikeItem {
  enum Kind { Char, Any, One } kind;
  char32_t folded;
};
using LikeItems = QVarLengthArray<LikeItem, 64>;

// The code points of a text, case-folded; a lone surrogate reads as U+FFFD.
void FoldCodePoints(QStringView text, QVarLengthArray<char32_t, 64> &out) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    char32_t code = c.unicode();
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      code = QChar::surrogateToUcs4(c, text[++i]);
    else if (c.isSurrogate())
      code = 0xFFFD;
    out.append(QChar::toCaseFolded(code));
  }
}

LikeItems CompileLike(const QString &pattern, const QString &escape) {
  const QList<uint> escapeChar = escape.toUcs4();
  const QList<uint> p = pattern.toUcs4();
  LikeItems items;
  for (qsizetype i = 0; i < p.size(); ++i) {
    const uint c = p[i];
    if (!escapeChar.isEmpty() && c == escapeChar[0] && i + 1 < p.size()) {
      ++i;
      items.append({LikeItem::Char, QChar::toCaseFolded(char32_t(p[i]))});
    } else if (c == '%') {
      items.append({LikeItem::Any, 0});
    } else if (c == '_') {
      items.append({LikeItem::One, 0});
    } else {
      items.append({LikeItem::Char, QChar::toCaseFolded(char32_t(c))});
    }
  }
  return items;
}

bool MatchLike(const LikeItems &items, QStringView text) {
  QVarLengthArray<char32_t, 64> chars;
  FoldCodePoints(text, chars);
  // Greedy matching with one back-tracking point for the last "%".
  qsizetype t = 0, k = 0, starItem = -1, starText = 0;
  while (t < chars.size()) {
    if (k < items.size() && items[k].kind == LikeItem::Any) {
      starItem = k++;
      starText = t;
    } else if (k < items.size() && (items[k].kind == LikeItem::One ||
                                     (items[k].kind == LikeItem::Char && items[k].folded == chars[t]))) {
      ++k;
      ++t;
    } else if (starItem >= 0) {
      k = starItem + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (k < items.size() && items[k].kind == LikeItem::Any) ++k;
  return k == items.size();
}

// A pattern made into items once per statement: SQLite keeps it beside the
// pattern argument for as long as that argument stays the same.
struct CompiledLike {
  QString escape;
  LikeItems items;
};

void Like(sqlite3_context *context, int argc, sqlite3_value **argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(context);
  // like(pattern, text[, escape]): the operator X LIKE Y ESCAPE Z calls like(Y, X, Z).
  QString escape;
  if (argc == 3) {
    escape = TextArg(argv[2]);
    if (escape.toUcs4().size() != 1) {
      sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
      return;
    }
  }
  const QString text = TextArg(argv[1]);
  const auto *kept = static_cast<const CompiledLike *>(sqlite3_get_auxdata(context, 0));
  if (kept && kept->escape == escape) return sqlite3_result_int(context, MatchLike(kept->items, text) ? 1 : 0);
  auto compiled = std::make_unique<CompiledLike>(CompiledLike{escape, CompileLike(TextArg(argv[0]), escape)});
  sqlite3_result_int(context, MatchLike(compiled->items, text) ? 1 : 0);
  // SQLite owns it from here (and may free it at once).
  sqlite3_set_auxdata(context, 0, compiled.release(), [](void *data) { delete static_cast<CompiledLike *>(data); });
}

int CompareViews(QStringView a, QStringView b) {
  const int order = SwedishCollator().compare(a, b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The collation SWEDISH on texts in native UTF-16 (a UTF-16 database).
int CompareSwedish16(void *, int leftBytes, const void *left, int rightBytes, const void *right) {
  return CompareViews(QStringView(static_cast<const char16_t *>(left), leftBytes / 2),
                      QStringView(static_cast<const char16_t *>(right), rightBytes / 2));
}

// UTF-8 as SQLite itself turns it into UTF-16 for a UTF-16 collation, also
// where it is not well-formed (a stray continuation byte is read as the code
// point of its value; an encoded surrogate, a non-character U+FFFE or
// U+FFFF and an overlong form of a code point below U+0080 read as U+FFFD),
// so that the order is exactly the one the sort indexes were built in.
// Writes at most as many units as the text has bytes; returns how many.
// Plain loops over plain arrays: the collation runs millions of times in a
// sort, a seek or a check, in unoptimised builds too.
int Utf8ToUtf16(const unsigned char *text, int bytes, char16_t *out) {
  static constexpr unsigned char kLead[] = {
      0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
      0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
      0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
      0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00};
  const unsigned char *end = text + bytes;
  char16_t *written = out;
  while (text < end) {
    char32_t c = *text++;
    if (c >= 0xc0) {
      c = kLead[c - 0xc0];
      while (text < end && (*text & 0xc0) == 0x80) c = (c << 6) + (0x3f & *text++);
      if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
    }
    if (c <= 0xFFFF) {
      *written++ = char16_t(c);
    } else {
      // As SQLite writes it, also beyond U+10FFFF (the bits above 20 dropped).
      *written++ = char16_t(0xD800 + (((c >> 10) - 0x40) & 0x03FF));
      *written++ = char16_t(0xDC00 + (c & 0x03FF));
    }
  }
  return static_cast<int>(written - out);
}

// The collation SWEDISH on the UTF-8 texts of a UTF-8 database, as they lie
// in its records: SQLite would otherwise make a UTF-16 copy of both texts,
// through its allocator, for every comparison.
int CompareSwedish8(void *, int leftBytes, const void *left, int rightBytes, const void *right) {
  // The same text is equal to itself (a seek ends on its own key).
  if (leftBytes == rightBytes && std::memcmp(left, right, size_t(leftBytes)) == 0) return 0;
  constexpr int kOnStack = 256;
  char16_t a[kOnStack];
  char16_t b[kOnStack];
  char16_t *unitsA = leftBytes > kOnStack ? new char16_t[size_t(leftBytes)] : a;
  char16_t *unitsB = rightBytes > kOnStack ? new char16_t[size_t(rightBytes)] : b;
  const int sizeA = Utf8ToUtf16(static_cast<const unsigned char *>(left), leftBytes, unitsA);
  const int sizeB = Utf8ToUtf16(static_cast<const unsigned char *>(right), rightBytes, unitsB);
  const int order = CompareViews(QStringView(unitsA, sizeA), QStringView(unitsB, sizeB));
  if (unitsA != a) delete[] unitsA;
  if (unitsB != b) delete[] unitsB;
  return order;
}

// The tokenizer "word_starts" of the word index of the card table
// (database/register/word_index.cpp): a text's words are its runs between
// blanks (U+0020 only, as the word search's "% w%" reads them), each folded
// code point by code point exactly as like() folds it, so that a word the
// search finds beginning with a typed word's start is a token beginning
// with that start, folded the same way (a prefix query finds it). A query
// is tokenized the same way.
struct WordStartsTokenizer {};

int WordStartsCreate(void *, const char **, int, Fts5Tokenizer **out) {
  *out = reinterpret_cast<Fts5Tokenizer *>(new WordStartsTokenizer);
  return SQLITE_OK;
}

void WordStartsDelete(Fts5Tokenizer *tokenizer) { delete reinterpret_cast<WordStartsTokenizer *>(tokenizer); }

// The folded UTF-8 of one word (bytes of the text, no blank in it). ASCII
// folds to lower case in place; any other word goes through the code points
// as like() reads them.
void FoldWord(const char *word, int bytes, QByteArray &out) {
  out.resize(bytes);
  bool ascii = true;
  for (int i = 0; i < bytes && ascii; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c >= 0x80) ascii = false;
    out[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  if (ascii) return;
  QVarLengthArray<char32_t, 64> folded;
  FoldCodePoints(QString::fromUtf8(word, bytes), folded);
  out = QString::fromUcs4(folded.constData(), folded.size()).toUtf8();
}

int WordStartsTokenize(Fts5Tokenizer *, void *context, int, const char *text, int bytes,
                       int (*token)(void *, int, const char *, int, int, int)) {
  QByteArray folded;
  int start = 0;
  while (start < bytes) {
    if (text[start] == ' ') {
      ++start;
      continue;
    }
    int end = start;
    while (end < bytes && text[end] != ' ') ++end;
    FoldWord(text + start, end - start, folded);
    const int rc = token(context, 0, folded.constData(), int(folded.size()), start, end);
    if (rc != SQLITE_OK) return rc;
    start = end;
  }
  return SQLITE_OK;
}

// The FTS5 interface of the connection, or null where SQLite was built
// without FTS5.
fts5_api *Fts5Api(sqlite3 *db) {
  fts5_api *api = nullptr;
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_pointer(statement, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
  }
  sqlite3_finalize(statement);
  return api;
}

}  // namespace

bool SqlLikeMatch(const QString &text, const QString &pattern, const QString &escape) {
  return MatchLike(CompileLike(pattern, escape), text);
}

bool RegisterUnicodeFunctions(sqlite3 *db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  struct Function {
    const char *name;
    int args;
    void (*call)(sqlite3_context *, int, sqlite3_value **);
  };
  const Function functions[] = {{"upper", 1, Upper}, {"ucase", 1, Upper}, {"lower", 1, Lower},
                                {"lcase", 1, Lower}, {"like", 2, Like},   {"like", 3, Like}};
  for (const Function &f : functions)
    if (sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.call, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
      return false;
  // One order for either encoding of the database: SQLite takes the one of
  // the database's own.
  if (sqlite3_create_collation_v2(db, "SWEDISH", SQLITE_UTF16, nullptr, CompareSwedish16, nullptr) != SQLITE_OK ||
      sqlite3_create_collation_v2(db, "SWEDISH", SQLITE_UTF8, nullptr, CompareSwedish8, nullptr) != SQLITE_OK)
    return false;
  // Without FTS5 in this SQLite there is no word index to keep.
  fts5_api *api = Fts5Api(db);
  if (!api) return true;
  static fts5_tokenizer wordStarts{WordStartsCreate, WordStartsDelete, WordStartsTokenize};
  return api->xCreateTokenizer(api, "word_starts", nullptr, &wordStarts, nullptr) == SQLITE_OK;
}
