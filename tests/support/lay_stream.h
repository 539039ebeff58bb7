// A writer of the older generation's form streams (".lay" layouts), for the
// tests of the engine's converter and of the designer's import.
#pragma once

#include <QByteArray>
#include <QList>

// Writes a form stream: "TPF0", then components of class, name, properties
// and a 0 byte, each followed by its children and another 0 byte.
class LayStream {
 public:
  LayStream() : bytes_("TPF0") {}

  LayStream &component(const QByteArray &className, const QByteArray &name) {
    return shortString(className).shortString(name);
  }
  LayStream &int8(const QByteArray &name, int value) { return property(name, 2).byte(quint8(value)); }
  LayStream &int16(const QByteArray &name, int value) {
    return property(name, 3).byte(quint8(value)).byte(quint8(value >> 8));
  }
  LayStream &int32(const QByteArray &name, qint32 value) {
    property(name, 4);
    for (int i = 0; i < 4; ++i) byte(quint8(quint32(value) >> (8 * i)));
    return *this;
  }
  LayStream &ident(const QByteArray &name, const QByteArray &value) { return property(name, 7).shortString(value); }
  LayStream &string(const QByteArray &name, const QByteArray &value) { return property(name, 6).shortString(value); }
  LayStream &set(const QByteArray &name, const QList<QByteArray> &items) {
    property(name, 11);
    for (const QByteArray &item : items) shortString(item);
    return byte(0);
  }
  LayStream &data(const QByteArray &name, const QByteArray &payload, quint32 length) {
    property(name, 10);
    for (int i = 0; i < 4; ++i) byte(quint8(length >> (8 * i)));
    bytes_ += payload;
    return *this;
  }
  LayStream &data(const QByteArray &name, const QByteArray &payload) {
    return data(name, payload, quint32(payload.size()));
  }
  // Ends a property list (or a list of children).
  LayStream &end() { return byte(0); }
  // A child without children of its own: its property list and child list end.
  LayStream &endChild() { return byte(0).byte(0); }
  LayStream &raw(const QByteArray &bytes) {
    bytes_ += bytes;
    return *this;
  }
  const QByteArray &bytes() const { return bytes_; }

 private:
  LayStream &byte(quint8 value) {
    bytes_ += char(value);
    return *this;
  }
  LayStream &shortString(const QByteArray &text) {
    byte(quint8(text.size()));
    bytes_ += text;
    return *this;
  }
  LayStream &property(const QByteArray &name, quint8 type) { return shortString(name).byte(type); }

  QByteArray bytes_;
};
