/*
 * Inflates a zlib stream on demand, filling the caller's buffer from a block of input that is
 * refilled from the device when empty. Unused input is kept between calls, and the first end or
 * failure settles the state for good. The device is held by pointer and must outlive the reader.
 */
#include "platform/inflate_stream.h"

#include <zlib.h>

#include <QIODevice>

namespace platform {

struct InflateStream::Private {
  QIODevice *source = nullptr;
  z_stream stream{};
  bool initialised = false;
  char input[4096];
};

InflateStream::InflateStream(QIODevice &source) : d_(std::make_unique<Private>()) {
  d_->source = &source;
  d_->initialised = inflateInit(&d_->stream) == Z_OK;
  if (!d_->initialised) state_ = State::Damaged;
}

qint64 InflateStream::consumed() const { return static_cast<qint64>(d_->stream.total_in); }

InflateStream::~InflateStream() {
  if (d_->initialised) inflateEnd(&d_->stream);
}

qsizetype InflateStream::read(char *buffer, qsizetype max) {
  if (state_ != State::Open || max <= 0) return 0;
  z_stream &stream = d_->stream;
  stream.next_out = reinterpret_cast<Bytef *>(buffer);
  stream.avail_out = static_cast<uInt>(max);
  while (stream.avail_out > 0) {
    if (stream.avail_in == 0) {
      // The block may reach past the end of the stream, so the device's position is then no guide;
      // consumed() is.
      const qint64 got = d_->source->read(d_->input, sizeof d_->input);
      if (got <= 0) {
        state_ = State::Truncated;
        break;
      }
      stream.next_in = reinterpret_cast<Bytef *>(d_->input);
      stream.avail_in = static_cast<uInt>(got);
    }
    const uInt inBefore = stream.avail_in, outBefore = stream.avail_out;
    const int result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      state_ = State::Ended;
      break;
    }
    if (result != Z_OK && result != Z_BUF_ERROR) {
      state_ = State::Damaged;
      break;
    }
    // A step that moves nothing would otherwise repeat for ever, since Z_BUF_ERROR is let through
    // above.
    if (stream.avail_in == inBefore && stream.avail_out == outBefore) {
      state_ = State::Damaged;
      break;
    }
  }
  // What was inflated before the stream ended or failed is still handed out;
  // the next call gives 0 and state() tells why.
  return max - static_cast<qsizetype>(stream.avail_out);
}

}  // namespace platform
