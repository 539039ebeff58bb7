// Metafiles built from bytes for the tests: a small EMF and a placeable
// WMF, each a red rectangle on 192 x 96 pixels at 96 dpi.
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <initializer_list>

inline void Put32(QByteArray &out, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}
inline void Put16(QByteArray &out, quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  out.append(b, 2);
}

// An EMF of 192 x 96 pixels at 96 dpi: the header, a red solid brush created
// and selected, one rectangle in the middle, and the end record. The
// header's description is descriptionChars UTF-16 characters at
// descriptionOffset (none by default).
inline QByteArray MakeEmf(quint32 descriptionChars = 0, quint32 descriptionOffset = 0) {
  QByteArray records;
  Put32(records, 39);  // EMR_CREATEBRUSHINDIRECT
  Put32(records, 24);
  Put32(records, 1);           // handle
  Put32(records, 0);           // BS_SOLID
  Put32(records, 0x000000FF);  // red, red in the low byte
  Put32(records, 0);
  Put32(records, 37);  // EMR_SELECTOBJECT
  Put32(records, 12);
  Put32(records, 1);
  Put32(records, 43);  // EMR_RECTANGLE
  Put32(records, 24);
  for (quint32 v : {48u, 24u, 144u, 72u}) Put32(records, v);
  Put32(records, 14);  // EMR_EOF
  Put32(records, 20);
  Put32(records, 0);
  Put32(records, 16);
  Put32(records, 20);

  QByteArray header;
  Put32(header, 1);   // EMR_HEADER
  Put32(header, 88);  // its size
  for (quint32 v : {0u, 0u, 191u, 95u}) Put32(header, v);      // bounds, pixels
  for (quint32 v : {0u, 0u, 5080u, 2540u}) Put32(header, v);   // frame, 0.01 mm
  Put32(header, 0x464D4520);                                   // " EMF"
  Put32(header, 0x10000);
  Put32(header, quint32(88 + records.size()));
  Put32(header, 5);  // records
  Put16(header, 2);  // handles
  Put16(header, 0);
  Put32(header, descriptionChars);  // description
  Put32(header, descriptionOffset);
  Put32(header, 0);        // palette entries
  Put32(header, 96 * 10);  // device, pixels
  Put32(header, 96 * 10);
  Put32(header, 254);  // device, millimetres: 96 dpi
  Put32(header, 254);
  return header + records;
}

// A placeable WMF of 192 x 96 units at 96 units per inch with the same
// drawing; extra records (whole records) go before the end record, and a
// largest-record size other than 0 replaces the true one in the header.
inline QByteArray MakeWmf(const QByteArray &extra = QByteArray(), quint32 largest = 0) {
  QByteArray records;
  auto record = [&records](quint16 function, std::initializer_list<quint16> params) {
    Put32(records, quint32(3 + params.size()));
    Put16(records, function);
    for (quint16 p : params) Put16(records, p);
  };
  record(0x020B, {0, 0});                     // SETWINDOWORG y, x
  record(0x020C, {96, 192});                  // SETWINDOWEXT y, x
  record(0x02FC, {0, 0x00FF, 0x0000, 0});     // CREATEBRUSHINDIRECT solid, red
  record(0x012D, {0});                        // SELECTOBJECT
  record(0x041B, {72, 144, 24, 48});          // RECTANGLE bottom, right, top, left
  records += extra;
  record(0x0000, {});                         // end

  QByteArray header;
  Put16(header, 1);  // memory metafile
  Put16(header, 9);  // header words
  Put16(header, 0x0300);
  Put32(header, quint32((18 + records.size()) / 2));
  Put16(header, 1);  // objects
  Put32(header, largest ? largest : quint32(qMax<qsizetype>(7, extra.size() / 2)));  // largest record, words
  Put16(header, 0);

  QByteArray placeable;
  Put32(placeable, 0x9AC6CDD7);
  Put16(placeable, 0);
  for (quint16 v : {0, 0, 192, 96}) Put16(placeable, v);
  Put16(placeable, 96);  // units per inch
  Put32(placeable, 0);
  quint16 checksum = 0;
  for (int i = 0; i < 10; ++i) checksum ^= qFromLittleEndian<quint16>(placeable.constData() + i * 2);
  Put16(placeable, checksum);
  return placeable + header + records;
}
