/*
 * Decodes "__XX__" codes in a name by running one replacement over the whole text for each table
 * entry.
 */
#include "common/text/escaped_names.h"

namespace {

struct NameCode {
  const char *code;
  char16_t character;
};

// Replaced in this order; stored names depend on the swapped codes.
constexpr NameCode kNameCodes[] = {
    {"__20__", u' '}, {"__23__", u'#'}, {"__24__", u'$'}, {"__25__", u'%'},
    {"__26__", u'&'}, {"__28__", u'('}, {"__29__", u')'}, {"__2B__", u'+'},
    {"__2C__", u','}, {"__2D__", u'.'}, {"__2E__", u'-'}, {"__3A__", u':'},
    {"__3E__", u'='}, {"__3F__", u'?'}, {"__40__", u'@'}, {"__5E__", u'^'},
    {"__E5__", u'å'}, {"__E4__", u'ä'}, {"__F6__", u'ö'}, {"__FC__", u'ü'},
};

}  // namespace

QString UnescapeNameChars(const QString &name) {
  QString result = name;
  // Table order decides when codes share underscores: in "__23__20__" the blank is replaced first,
  // leaving "__23" as plain text.
  for (const NameCode &entry : kNameCodes) {
    result.replace(QLatin1String(entry.code), QString(QChar(entry.character)),
                   Qt::CaseInsensitive);
  }
  return result;
}
