// Reading one zlib stream (RFC 1950) from a device, a thin layer over zlib.
#pragma once

#include <QtGlobal>
#include <memory>

class QIODevice;

namespace platform {

class InflateStream {
 public:
  enum class State { Open, Ended, Truncated, Damaged };

  // Reads compressed bytes from Source's current position, 4096 at a time.
  explicit InflateStream(QIODevice &source);
  ~InflateStream();
  InflateStream(const InflateStream &) = delete;
  InflateStream &operator=(const InflateStream &) = delete;

  // Up to Max inflated bytes into Buffer; the count written. 0 once the
  // stream has ended (State Ended), when the source ran out before its end
  // (Truncated), or on a zlib data error or a step that neither took input
  // nor gave output (Damaged).
  qsizetype read(char *buffer, qsizetype max);
  State state() const { return state_; }
  // The compressed bytes the stream took so far: once it has Ended, its
  // length in the source (its checksum included).
  qint64 consumed() const;

 private:
  struct Private;
  std::unique_ptr<Private> d_;
  State state_ = State::Open;
};

}  // namespace platform
