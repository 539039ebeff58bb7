// The side of the helper program "morvik-access": Access files read through
// libmdb, out of the program's process. libmdb trusts the file; before it
// walks a page map or the program gets a value, the reader checks what a
// damaged file could make it do: page maps that name pages outside the
// file, long values whose pages lie outside the file, chain back to a page
// already read or are longer than they say, and row values outside their
// page. Such a file is reported damaged with the reason, in Swedish.
//
// The helper's commands, each on one file:
//   morvik-access tables FILE         the user tables and their columns
//   morvik-access rows FILE TABLE     the table's rows, one message each
//   morvik-access count FILE TABLE    the table's number of rows
// Its answer on standard output is a series of messages, each a tag byte, a
// 32-bit length and that many bytes (numbers in the machine's order: both
// ends run on one machine), ended by End or by Damaged.
#pragma once

#include <QtGlobal>

namespace access_protocol {

constexpr char kTable = 'T';    // the table's name (UTF-8)
constexpr char kColumn = 'C';   // type (1 byte), counter (1 byte), size (32 bits), name (UTF-8)
constexpr char kRow = 'R';      // the row's values in column order (below)
constexpr char kCount = 'N';    // the number of rows (64 bits)
constexpr char kEnd = 'Z';      // everything was said
constexpr char kDamaged = 'X';  // why the file cannot be read (UTF-8, Swedish)

// The kind byte before each value of a row: Int is 32 bits, Double 64 bits,
// Text (UTF-8) and Bytes a 32-bit length and the bytes.
enum ValueKind : quint8 { Null = 0, False = 1, True = 2, Int = 3, Double = 4, Text = 5, Bytes = 6 };

// The largest message the program takes: a long value may be 256 MB.
constexpr qint64 kMaxMessage = (256LL << 20) + 4096;

}  // namespace access_protocol

// The helper's main (argv as above). Exit code 0 when it answered, 2 for a
// command it does not know.
int RunAccessHelper(int argc, char **argv);
