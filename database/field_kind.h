// The kinds of dataset fields, in the class library's order.
#pragma once

enum class FieldKind {
  Unknown,
  String,
  SmallInt,
  Integer,
  Word,
  Boolean,
  Float,
  Currency,
  BCD,
  Date,
  Time,
  DateTime,
  Bytes,
  VarBytes,
  AutoInc,
  Blob,
  Memo,
  Graphic,
  FmtMemo,
  ParadoxOle,
  DBaseOle,
  TypedBinary,
  Cursor,
  FixedChar,
  WideString,
  LargeInt,
  ADT,
  Array,
  Reference,
  DataSet,
  FixedWideChar,
  WideMemo,
};

// String, fixed-length string, wide string, memo, formatted memo and wide
// memo.
bool IsTextKind(FieldKind kind);
// Memo, formatted memo and wide memo.
bool IsMemoKind(FieldKind kind);
// Blob, graphic, bytes and the other binary kinds.
bool IsBinaryKind(FieldKind kind);
// Small, plain, word, large and auto-increment integers.
bool IsIntegerKind(FieldKind kind);
