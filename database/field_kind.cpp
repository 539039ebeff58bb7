/*
 * Groups field kinds into text, memo, binary and integer. Memo kinds are also text kinds;
 * otherwise the groups do not overlap.
 */
#include "database/field_kind.h"

bool IsTextKind(FieldKind kind) {
  switch (kind) {
    case FieldKind::String:
    case FieldKind::FixedChar:
    case FieldKind::WideString:
    case FieldKind::Memo:
    case FieldKind::FmtMemo:
    case FieldKind::WideMemo:
      return true;
    default:
      return false;
  }
}

bool IsMemoKind(FieldKind kind) {
  return kind == FieldKind::Memo || kind == FieldKind::FmtMemo || kind == FieldKind::WideMemo;
}

// Memo kinds are not counted here, although they too hold long values.
bool IsBinaryKind(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bytes:
    case FieldKind::VarBytes:
    case FieldKind::Blob:
    case FieldKind::Graphic:
    case FieldKind::ParadoxOle:
    case FieldKind::DBaseOle:
    case FieldKind::TypedBinary:
      return true;
    default:
      return false;
  }
}

// Boolean, Float, Currency and BCD give false, as do the date and time kinds.
bool IsIntegerKind(FieldKind kind) {
  switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc:
      return true;
    default:
      return false;
  }
}
