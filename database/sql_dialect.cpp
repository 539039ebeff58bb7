/*
 * Turns the program's SQL texts, with bracketed names, #dates#, LIKE and TOP, into the form a
 * given backend takes, and counts their ? parameters. Tokenize cuts a text into tokens that
 * together hold all its characters, and finds the partners of its parentheses. Rewriter then
 * changes token texts, marks tokens as dropped or hangs new text before and after them, and run()
 * joins the result. Strings and comments are single tokens, so words inside them are left alone. A
 * text that cannot be read throws a DbError.
 */
#include "database/sql_dialect.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include "common/text/format_text.h"
#include "database/db_error.h"

namespace {

// Space and Comment are kept as tokens so that the layout survives the rewriting; the searches for
// neighbours skip them.
enum class Kind { Space, Comment, String, QuotedName, Bracket, Date, Number, Name, Param, Punct };

// Additions go into before and after instead of becoming new tokens, so indexes, depth and match
// stay right while the statement is being changed.
struct Token {
  Kind kind;
  QString text;
  QString before;  // emitted in front of text
  QString after;   // emitted behind text
  int depth = 0;   // open parentheses around the token ("(" and ")" count outside)
  int match = -1;  // the partner of "(" and ")"
  // Leaves out text alone; before and after are still emitted. The neighbour searches pass over a
  // dropped token.
  bool dropped = false;
};

[[noreturn]] void Unreadable(const QString &sql) {
  throw DbError(FormatText(QStringLiteral("SQL-texten kan inte tolkas: %s"), {sql}));
}

// Words PostgreSQL reserves: a bracketed name that is one of them is quoted,
// and none of them is a column before LIKE.
const QSet<QString> &ReservedWords() {
  // Built once, at the first call. The words must be in lower case, since IsReserved lowers the
  // word it looks up.
  static const QSet<QString> words = [] {
    QSet<QString> set;
    const char *list[] = {
        "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric",
        "authorization", "binary", "both", "case", "cast", "check", "collate", "collation",
        "column", "concurrently", "constraint", "create", "cross", "current_catalog",
        "current_date", "current_role", "current_schema", "current_time", "current_timestamp",
        "current_user", "default", "deferrable", "desc", "distinct", "do", "else", "end",
        "except", "false", "fetch", "for", "foreign", "freeze", "from", "full", "grant",
        "group", "having", "ilike", "in", "initially", "inner", "intersect", "into", "is",
        "isnull", "join", "lateral", "leading", "left", "like", "limit", "localtime",
        "localtimestamp", "natural", "not", "notnull", "null", "offset", "on", "only", "or",
        "order", "outer", "overlaps", "placing", "primary", "references", "returning", "right",
        "select", "session_user", "similar", "some", "symmetric", "system_user", "table",
        "tablesample", "then", "to", "trailing", "true", "union", "unique", "user", "using",
        "variadic", "verbose", "when", "where", "window", "with"};
    for (const char *w : list) set.insert(QString::fromLatin1(w));
    return set;
  }();
  return words;
}

bool IsReserved(const QString &word) { return ReservedWords().contains(word.toLower()); }

// Words that end the pattern operand of a LIKE.
bool EndsLikePattern(const QString &word) {
  // like() tests these at the LIKE's own parenthesis depth: in "a like ? and b = 1" the pattern
  // ends before "and", while words inside a deeper parenthesis belong to the pattern.
  static const QSet<QString> words = {
      QStringLiteral("and"),    QStringLiteral("or"),     QStringLiteral("then"),
      QStringLiteral("else"),   QStringLiteral("end"),    QStringLiteral("when"),
      QStringLiteral("order"),  QStringLiteral("group"),  QStringLiteral("having"),
      QStringLiteral("union"),  QStringLiteral("intersect"), QStringLiteral("except"),
      QStringLiteral("limit"),  QStringLiteral("offset"), QStringLiteral("from"),
      QStringLiteral("where"),  QStringLiteral("into"),   QStringLiteral("on"),
      QStringLiteral("join"),   QStringLiteral("inner"),  QStringLiteral("left"),
      QStringLiteral("right"),  QStringLiteral("outer"),  QStringLiteral("full"),
      QStringLiteral("cross"),  QStringLiteral("as"),     QStringLiteral("is"),
      QStringLiteral("not"),    QStringLiteral("escape"), QStringLiteral("asc"),
      QStringLiteral("desc"),   QStringLiteral("like"),   QStringLiteral("between"),
      QStringLiteral("in")};
  return words.contains(word.toLower());
}

// Letters are Unicode letters, so a name such as "Mått" is one token without brackets. Digits and
// "$" are allowed from the second character on.
bool IsNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// "#...#" content: yyyy-mm-dd with an optional " hh:nn" or " hh:nn:ss".
bool IsDateContent(const QString &content) {
  static const QRegularExpression re(
      QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
  const QRegularExpressionMatch m = re.match(content);
  if (!m.hasMatch()) return false;
  // The pattern checks digits only; QDate refuses days that do not exist, such as 2023-02-30.
  if (!QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
    return false;
  // Without a time part the group is empty and the date alone decides. Missing seconds count as 0.
  if (m.capturedLength(4) == 0) return true;
  const int seconds = m.capturedLength(6) ? m.captured(6).toInt() : 0;
  return QTime(m.captured(4).toInt(), m.captured(5).toInt(), seconds).isValid();
}

// The end (one past) of a quoted run that starts at i with Open and ends with
// Close, where a doubled Close stands for itself; -1 when unterminated.
int QuotedEnd(const QString &s, int i, QChar close) {
  // For 'it''s' from index 0, the quote at 3 is followed by another, so j jumps to 5; the quote at
  // 6 stands alone and the result is 7.
  int j = i + 1;
  while (j < s.size()) {
    if (s[j] == close) {
      if (j + 1 < s.size() && s[j + 1] == close) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return -1;
}

QVector<Token> Tokenize(const QString &sql) {
  QVector<Token> tokens;
  const int n = sql.size();
  int i = 0;
  // Takes the text from i up to end and moves i there, so the branches must not advance i
  // themselves.
  auto push = [&](Kind kind, int end) {
    tokens.push_back(Token{kind, sql.mid(i, end - i)});
    i = end;
  };
  while (i < n) {
    const QChar c = sql[i];
    const QChar next = i + 1 < n ? sql[i + 1] : QChar();
    if (c.isSpace()) {
      int j = i;
      while (j < n && sql[j].isSpace()) ++j;
      push(Kind::Space, j);
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      // The comment stops before the line break, which becomes part of the next Space token and so
      // keeps the following SQL out of the comment.
      int j = sql.indexOf(QLatin1Char('\n'), i);
      push(Kind::Comment, j < 0 ? n : j);
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      int j = sql.indexOf(QStringLiteral("*/"), i + 2);
      if (j < 0) Unreadable(sql);
      push(Kind::Comment, j + 2);
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
      // A bracketed name closes with "]", the two other kinds with the same quote they open with.
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      const int j = QuotedEnd(sql, i, close);
      if (j < 0) Unreadable(sql);
      push(c == QLatin1Char('\'') ? Kind::String
           : c == QLatin1Char('"') ? Kind::QuotedName
                                   : Kind::Bracket,
           j);
    } else if (c == QLatin1Char('#')) {
      // Outside strings, quoted names and comments a "#" can only open a date; with no second "#",
      // or with other content between them, the text is refused.
      const int j = sql.indexOf(QLatin1Char('#'), i + 1);
      if (j < 0) Unreadable(sql);
      const QString content = sql.mid(i + 1, j - i - 1);
      if (!IsDateContent(content))
        throw DbError(FormatText(QStringLiteral("Ogiltigt datum i SQL-texten: %s"),
                                 {sql.mid(i, j + 1 - i)}));
      push(Kind::Date, j + 1);
    } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
      int j = i;
      while (j < n && sql[j].isDigit()) ++j;
      if (j < n && sql[j] == QLatin1Char('.')) {
        ++j;
        while (j < n && sql[j].isDigit()) ++j;
      }
      if (j < n && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))) {
        int k = j + 1;
        if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-'))) ++k;
        // The exponent is taken only when a digit follows: "12.5e-3" is one number, while "1e"
        // gives the number "1" and the name "e".
        if (k < n && sql[k].isDigit()) {
          j = k;
          while (j < n && sql[j].isDigit()) ++j;
        }
      }
      push(Kind::Number, j);
    } else if (IsNameStart(c)) {
      int j = i;
      while (j < n && IsNamePart(sql[j])) ++j;
      push(Kind::Name, j);
    } else if (c == QLatin1Char('?')) {
      push(Kind::Param, i + 1);
    } else {
      static const QStringList pairs = {QStringLiteral("<>"), QStringLiteral("<="),
                                        QStringLiteral(">="), QStringLiteral("!="),
                                        QStringLiteral("||"), QStringLiteral("::")};
      // At the end of the text mid() gives a single character, which is in no pair and is pushed
      // alone.
      const QString two = sql.mid(i, 2);
      push(Kind::Punct, pairs.contains(two) ? i + 2 : i + 1);
    }
  }

  // Parentheses: depth and partners; unbalanced ones make the text unreadable.
  QVector<int> open;
  // In "f(a)" the tokens f, "(" and ")" have depth 0 and a has depth 1; "(" at index 1 and ")" at
  // index 3 name each other in match.
  for (int k = 0; k < tokens.size(); ++k) {
    Token &t = tokens[k];
    if (t.kind != Kind::Punct) {
      t.depth = open.size();
    } else if (t.text == QLatin1String("(")) {
      t.depth = open.size();
      open.push_back(k);
    } else if (t.text == QLatin1String(")")) {
      if (open.isEmpty()) Unreadable(sql);
      const int o = open.takeLast();
      t.depth = open.size();
      t.match = o;
      tokens[o].match = k;
    } else {
      t.depth = open.size();
    }
  }
  if (!open.isEmpty()) Unreadable(sql);
  return tokens;
}

// Holds one statement for one rewriting. run() changes the tokens in place, so an object is meant
// for a single call.
class Rewriter {
 public:
  Rewriter(const QString &sql, DbBackend backend)
      : sql_(sql), backend_(backend), t_(Tokenize(sql)) {}

  QString run() {
    bool hasEscape = false;
    for (const Token &t : t_)
      if (isWord(t, "escape")) hasEscape = true;
    for (int i = 0; i < t_.size(); ++i) {
      Token &t = t_[i];
      switch (t.kind) {
        case Kind::Bracket:
          // The token stays a Bracket although its text no longer has brackets, so like() still
          // takes it for a name.
          if (backend_ == DbBackend::PostgreSQL) t.text = pgName(t.text);
          break;
        case Kind::Date:
          // #2024-01-31# becomes '2024-01-31'; the marks are cut off and the checked content is
          // kept.
          t.text = QLatin1Char('\'') + t.text.mid(1, t.text.size() - 2) + QLatin1Char('\'');
          break;
        case Kind::Name:
          caseFunction(i);
          deleteStar(i);
          // Runs when the tokens to the left have had their own changes, so its CAST wraps around
          // those of caseFunction.
          if (backend_ == DbBackend::PostgreSQL && isWord(t, "like")) like(i, hasEscape);
          break;
        default:
          break;
      }
    }
    // TOP last: its LIMIT goes behind everything else added to the statement.
    for (int i = 0; i < t_.size(); ++i)
      if (isWord(t_[i], "select")) top(i);

    QString out;
    for (const Token &t : t_) {
      out += t.before;
      if (!t.dropped) out += t.text;
      out += t.after;
    }
    return out;
  }

 private:
  static bool isWord(const Token &t, const char *word) {
    return t.kind == Kind::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  // Accepts a negative index and gives false, so results of nextSig and prevSig can be passed in
  // unchecked.
  bool isPunct(int i, const char *p) const {
    return i >= 0 && t_[i].kind == Kind::Punct && t_[i].text == QLatin1String(p);
  }
  bool significant(int i) const {
    return t_[i].kind != Kind::Space && t_[i].kind != Kind::Comment && !t_[i].dropped;
  }
  // Gives -1 at the end of the statement; callers that index with the result have to test it
  // first.
  int nextSig(int i) const {
    for (int k = i + 1; k < t_.size(); ++k)
      if (significant(k)) return k;
    return -1;
  }
  int prevSig(int i) const {
    for (int k = i - 1; k >= 0; --k)
      if (significant(k)) return k;
    return -1;
  }
  // Drops token i and the blank that follows it.
  void drop(int i) {
    // The blank goes too, so "delete * from t" becomes "delete from t" without a double space.
    t_[i].dropped = true;
    if (i + 1 < t_.size() && t_[i + 1].kind == Kind::Space) t_[i + 1].dropped = true;
  }

  static QString pgName(const QString &bracketed) {
    QString name = bracketed.mid(1, bracketed.size() - 2);
    name.replace(QStringLiteral("]]"), QStringLiteral("]"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // PostgreSQL folds unquoted names to lower case. A plain name can thus stay as it is, while a
    // name that needs quotes is lowered here to follow the same rule: [settingID] gives settingID,
    // [Order] gives "order" and [Order No] gives "order no".
    if (plain.match(name).hasMatch() && !IsReserved(name)) return name;
    QString lower = name.toLower();
    lower.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + lower + QLatin1Char('"');
  }

  void caseFunction(int i) {
    Token &t = t_[i];
    const bool ucase = isWord(t, "ucase"), lcase = isWord(t, "lcase");
    const bool upper = isWord(t, "upper"), lower = isWord(t, "lower");
    const bool length = isWord(t, "length");
    if (!(ucase || lcase || upper || lower || length)) return;
    const int open = nextSig(i);
    // Without a following "(" the word is taken as a column, and after a "." as part of a
    // qualified name; both stay untouched.
    if (!isPunct(open, "(") || isPunct(prevSig(i), ".")) return;
    if (length) {
      // T-SQL spells the text length LEN.
      if (backend_ == DbBackend::SqlServer) t.text = QStringLiteral("LEN");
      return;
    }
    switch (backend_) {
      case DbBackend::PostgreSQL:
        if (ucase) t.text = QStringLiteral("UPPER");
        if (lcase) t.text = QStringLiteral("LOWER");
        if (nextSig(open) == t_[open].match) return;  // no argument
        // PostgreSQL's UPPER and LOWER take text, so the argument is cast to let numbers and dates
        // through: ucase(x) becomes UPPER(CAST(x AS TEXT)).
        t_[open].after += QStringLiteral("CAST(");
        t_[t_[open].match].before += QStringLiteral(" AS TEXT)");
        break;
      case DbBackend::SqlServer:
        if (ucase) t.text = QStringLiteral("UPPER");
        if (lcase) t.text = QStringLiteral("LOWER");
        break;
      default:
        break;
    }
  }

  // Removes the star of "delete * from"; it is dropped only when "from" comes next.
  void deleteStar(int i) {
    if (!isWord(t_[i], "delete")) return;
    const int star = nextSig(i);
    if (!isPunct(star, "*")) return;
    const int from = nextSig(star);
    if (from < 0 || !isWord(t_[from], "from")) return;
    drop(star);
  }

  // x [NOT] LIKE p -> CAST(x AS TEXT) [NOT] ILIKE p [ESCAPE '']
  void like(int i, bool hasEscape) {
    // Finds the last token of the left operand, stepping over a NOT that belongs to the LIKE.
    int end = prevSig(i);
    if (end >= 0 && isWord(t_[end], "not")) end = prevSig(end);
    if (end < 0) Unreadable(sql_);
    int start = -1;
    const Token &last = t_[end];
    // A reserved word here means that the operand is missing, as in "where like ?", and the text
    // is refused.
    if (last.kind == Kind::Bracket || last.kind == Kind::QuotedName ||
        (last.kind == Kind::Name && !IsReserved(last.text))) {
      start = end;
      // qualified names: a.b, [a].[b]
      for (;;) {
        // Walks left over one dot and owner at a time, so that for a.b.c the CAST opens before a
        // and not before c.
        const int dot = prevSig(start);
        if (!isPunct(dot, ".")) break;
        const int owner = prevSig(dot);
        if (owner < 0 || !(t_[owner].kind == Kind::Name || t_[owner].kind == Kind::Bracket ||
                           t_[owner].kind == Kind::QuotedName))
          Unreadable(sql_);
        start = owner;
      }
    } else if (isPunct(end, ")")) {
      start = last.match;
      const int fn = prevSig(start);
      // A name before the parenthesis is a function and belongs inside the CAST. In "and (x) like
      // ?" the word "and" is reserved, so the operand starts at "(".
      if (fn >= 0 && t_[fn].kind == Kind::Name && !IsReserved(t_[fn].text)) start = fn;
    } else {
      Unreadable(sql_);
    }
    // The opening goes in front of text already hung there and the closing behind it, which keeps
    // nesting right: upper(x) like ? becomes CAST(upper(CAST(x AS TEXT)) AS TEXT) ILIKE ? and then
    // the escape clause.
    t_[start].before = QStringLiteral("CAST(") + t_[start].before;
    t_[end].after += QStringLiteral(" AS TEXT)");
    // ILIKE ignores case, which PostgreSQL's LIKE does not. The letter case of the word follows
    // its first letter.
    t_[i].text = t_[i].text.at(0).isLower() ? QStringLiteral("ilike") : QStringLiteral("ILIKE");

    if (hasEscape) return;
    const int depth = t_[i].depth;
    int patternEnd = -1;
    // Goes on to the last token of the pattern. Deeper tokens are part of it, and a ")" that
    // closes a parenthesis around the whole LIKE has a smaller depth and ends it.
    for (int k = nextSig(i); k >= 0; k = nextSig(k)) {
      const Token &t = t_[k];
      if (t.depth < depth) break;
      if (t.depth == depth && (isPunct(k, ",") || isPunct(k, ";") ||
                               (t.kind == Kind::Name && EndsLikePattern(t.text))))
        break;
      patternEnd = k;
    }
    if (patternEnd < 0) Unreadable(sql_);
    // PostgreSQL takes a backslash in a pattern as its escape character unless told otherwise; the
    // empty ESCAPE makes it an ordinary character.
    t_[patternEnd].after += QStringLiteral(" ESCAPE ''");
  }

  static bool isSetOperator(const Token &t) {
    return isWord(t, "union") || isWord(t, "intersect") || isWord(t, "except");
  }

  // Moves TOP n to the end of its own SELECT: "select top 5 a from t order by b" becomes "select a
  // from t order by b LIMIT 5". For a subquery the end is the token before its closing
  // parenthesis.
  void top(int select) {
    int k = nextSig(select);
    if (k >= 0 && (isWord(t_[k], "distinct") || isWord(t_[k], "all"))) k = nextSig(k);
    if (k < 0 || !isWord(t_[k], "top")) return;
    const int topWord = k;
    const int count = nextSig(topWord);
    // TOP needs a plain whole number: "top ?", "top (5)", "top 2.5" and "top 5 percent" are
    // refused. This is checked before the backend is looked at, so it holds where TOP is kept as
    // well.
    if (count < 0 || t_[count].kind != Kind::Number) Unreadable(sql_);
    bool integer = false;
    t_[count].text.toLongLong(&integer);
    const int afterCount = nextSig(count);
    if (!integer || (afterCount >= 0 && isWord(t_[afterCount], "percent"))) Unreadable(sql_);
    if (backend_ != DbBackend::SQLite && backend_ != DbBackend::PostgreSQL) return;

    const int depth = t_[select].depth;
    // A SELECT joined to another by a set operator cannot take a LIMIT of its own.
    for (int b = prevSig(select); b >= 0; b = prevSig(b)) {
      // The enclosing "(" has a smaller depth, so the search stays within this SELECT's own
      // parenthesis and statement.
      if (t_[b].depth < depth || (t_[b].depth == depth && isPunct(b, ";"))) break;
      if (t_[b].depth == depth && isSetOperator(t_[b])) Unreadable(sql_);
    }
    int last = count;
    for (int f = nextSig(count); f >= 0; f = nextSig(f)) {
      if (t_[f].depth < depth || (t_[f].depth == depth && isPunct(f, ";")))
        break;
      if (t_[f].depth == depth && isSetOperator(t_[f])) Unreadable(sql_);
      // Comments are not significant, so LIMIT is put before a trailing "--" comment and is not
      // swallowed by it.
      last = f;
    }
    if (last == count) Unreadable(sql_);  // TOP n with nothing selected
    const QString limit = QStringLiteral(" LIMIT ") + t_[count].text;
    drop(topWord);
    drop(count);
    // Appended behind what is already there, so a closing CAST or an ESCAPE '' on the same token
    // comes before the LIMIT.
    t_[last].after += limit;
  }

  QString sql_;
  DbBackend backend_;
  QVector<Token> t_;
};

}  // namespace

QString SqlDialect::rewrite(const QString &sql, DbBackend backend) {
  // An Access source runs the program's texts as written.
  if (backend == DbBackend::AccessReadOnly) return sql;
  return Rewriter(sql, backend).run();
}

// Counts Param tokens, so a "?" inside a string, a quoted name or a comment is not a parameter. A
// text that cannot be tokenized throws here too.
int SqlDialect::parameterCount(const QString &sql) {
  int count = 0;
  for (const Token &t : Tokenize(sql))
    if (t.kind == Kind::Param) ++count;
  return count;
}

// Expects the content without its "#" marks and applies the same test as Tokenize, so a caller can
// check a date before building it into a statement.
bool IsDateLiteralContent(const QString &text) { return IsDateContent(text); }
