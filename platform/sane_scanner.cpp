/*
 * Wraps the SANE C library in Qt types, so that callers see neither its handles nor its
 * structures. Init must succeed before Devices or Device::open gives anything; a Device then holds
 * one handle, through which options are read and set and a scan runs as start, parameters and
 * repeated read. Options are found by name through a fresh walk over the descriptors, because
 * setting one may change the others. SANE's status codes are translated by FromSane on the way
 * out.
 */
#include "platform/sane_scanner.h"

#include <sane/sane.h>

#include <atomic>
#include <vector>

namespace sane_scanner {

namespace {

std::atomic<bool> g_started{false};

Status FromSane(SANE_Status status) {
  switch (status) {
    case SANE_STATUS_GOOD: return Status::Good;
    case SANE_STATUS_UNSUPPORTED: return Status::Unsupported;
    case SANE_STATUS_CANCELLED: return Status::Cancelled;
    case SANE_STATUS_DEVICE_BUSY: return Status::DeviceBusy;
    case SANE_STATUS_INVAL: return Status::Invalid;
    case SANE_STATUS_EOF: return Status::Eof;
    case SANE_STATUS_JAMMED: return Status::Jammed;
    case SANE_STATUS_NO_DOCS: return Status::NoDocuments;
    case SANE_STATUS_COVER_OPEN: return Status::CoverOpen;
    case SANE_STATUS_IO_ERROR: return Status::IoError;
    case SANE_STATUS_NO_MEM: return Status::NoMemory;
    case SANE_STATUS_ACCESS_DENIED: return Status::AccessDenied;
  }
  // Reached by a status outside SANE's list, which a backend could still return.
  return Status::Invalid;
}

QString Text(SANE_String_Const text) { return text ? QString::fromUtf8(text) : QString(); }

// Copies everything out of the descriptor, which belongs to the backend and may change after an
// option is set.
OptionInfo Describe(int index, const SANE_Option_Descriptor *d) {
  OptionInfo info;
  info.index = index;
  info.name = Text(d->name);
  info.title = Text(d->title);
  switch (d->type) {
    case SANE_TYPE_BOOL: info.type = OptionType::Bool; break;
    case SANE_TYPE_INT: info.type = OptionType::Int; break;
    case SANE_TYPE_FIXED: info.type = OptionType::Fixed; break;
    case SANE_TYPE_STRING: info.type = OptionType::String; break;
    case SANE_TYPE_BUTTON: info.type = OptionType::Button; break;
    case SANE_TYPE_GROUP: info.type = OptionType::Group; break;
  }
  switch (d->unit) {
    case SANE_UNIT_NONE: info.unit = OptionUnit::None; break;
    case SANE_UNIT_PIXEL: info.unit = OptionUnit::Pixel; break;
    case SANE_UNIT_BIT: info.unit = OptionUnit::Bit; break;
    case SANE_UNIT_MM: info.unit = OptionUnit::Mm; break;
    case SANE_UNIT_DPI: info.unit = OptionUnit::Dpi; break;
    case SANE_UNIT_PERCENT: info.unit = OptionUnit::Percent; break;
    case SANE_UNIT_MICROSECOND: info.unit = OptionUnit::Microsecond; break;
  }
  info.active = SANE_OPTION_IS_ACTIVE(d->cap);
  info.settable = SANE_OPTION_IS_SETTABLE(d->cap);
  const bool fixed = d->type == SANE_TYPE_FIXED;
  // Fixed values are words with 16 fractional bits: 13926400 / 65536 is 212.5. Limits and listed
  // values use the same form as the option itself, so they go through the same conversion.
  auto number = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
  // The constraint is a union; its type tells which member may be read.
  switch (d->constraint_type) {
    case SANE_CONSTRAINT_RANGE:
      if (d->constraint.range) {
        info.hasRange = true;
        info.min = number(d->constraint.range->min);
        info.max = number(d->constraint.range->max);
        info.quant = number(d->constraint.range->quant);
      }
      break;
    case SANE_CONSTRAINT_WORD_LIST:
      // The first word is the count of the words that follow.
      if (d->constraint.word_list)
        for (SANE_Word i = 1; i <= d->constraint.word_list[0]; ++i)
          info.numbers.append(number(d->constraint.word_list[i]));
      break;
    case SANE_CONSTRAINT_STRING_LIST:
      // This list has no count and ends with a null pointer.
      if (d->constraint.string_list)
        for (const SANE_String_Const *s = d->constraint.string_list; *s; ++s) info.texts.append(Text(*s));
      break;
    case SANE_CONSTRAINT_NONE:
      break;
  }
  return info;
}

}  // namespace

bool Init() {
  if (g_started) return true;
  SANE_Int version = 0;
  // No authorisation callback is given, so a device that asks for a password can't get one. After
  // a failure g_started stays false and Init may be tried again.
  if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return false;
  g_started = true;
  return true;
}

void Exit() {
  if (!g_started) return;
  // SANE's handles are void after this, and Device::close doesn't look at g_started: close every
  // Device before calling Exit.
  sane_exit();
  g_started = false;
}

bool IsStarted() { return g_started; }

QList<DeviceInfo> Devices() {
  QList<DeviceInfo> list;
  if (!g_started) return list;
  const SANE_Device **devices = nullptr;
  // SANE_TRUE asks for devices attached to this machine only, not those offered over the network.
  if (sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices) return list;
  // The array ends with a null pointer and belongs to SANE, so the texts are copied.
  for (const SANE_Device **d = devices; *d; ++d)
    list.append({Text((*d)->name), Text((*d)->vendor), Text((*d)->model), Text((*d)->type)});
  return list;
}

Device::~Device() { close(); }

Status Device::open(const QString &name) {
  // The former device is closed even when the new one then fails to open, which leaves this object
  // without a handle.
  close();
  if (!g_started) return Status::Invalid;
  SANE_Handle handle = nullptr;
  const QByteArray bytes = name.toUtf8();
  const SANE_Status status = sane_open(bytes.constData(), &handle);
  if (status != SANE_STATUS_GOOD) return FromSane(status);
  handle_ = handle;
  return Status::Good;
}

void Device::close() {
  if (!handle_) return;
  sane_close(static_cast<SANE_Handle>(handle_));
  handle_ = nullptr;
}

QList<OptionInfo> Device::options() const {
  QList<OptionInfo> list;
  if (!handle_) return list;
  // Option 0 holds the number of options and is no setting, so the walk begins at 1. It ends at
  // the first index without a descriptor. Groups and inactive options are included.
  for (int i = 1;; ++i) {
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(static_cast<SANE_Handle>(handle_), i);
    if (!d) break;
    list.append(Describe(i, d));
  }
  return list;
}

OptionInfo Device::option(const QString &name) const {
  // Every lookup reads all descriptors again, so the answer reflects the present state. Without a
  // handle the list is empty and a default OptionInfo comes back, whose index the callers test;
  // that is why they don't check handle_ themselves.
  for (const OptionInfo &o : options())
    if (o.name == name) return o;
  return OptionInfo();
}

bool Device::numberValue(const QString &name, double *value) const {
  const OptionInfo o = option(name);
  // An inactive option has no meaningful value under the present settings and is refused before
  // the backend is asked.
  if (o.index < 0 || !o.active || (o.type != OptionType::Int && o.type != OptionType::Fixed)) return false;
  SANE_Word word = 0;
  if (sane_control_option(static_cast<SANE_Handle>(handle_), o.index, SANE_ACTION_GET_VALUE, &word, nullptr) !=
      SANE_STATUS_GOOD)
    return false;
  *value = o.type == OptionType::Fixed ? SANE_UNFIX(word) : double(word);
  return true;
}

bool Device::textValue(const QString &name, QString *value) const {
  const OptionInfo o = option(name);
  if (o.index < 0 || !o.active || o.type != OptionType::String) return false;
  const SANE_Option_Descriptor *d = sane_get_option_descriptor(static_cast<SANE_Handle>(handle_), o.index);
  // One byte more than the option's size, all zero, so the text ends even if the backend fills
  // every byte.
  std::vector<char> buffer(size_t(d->size) + 1, '\0');
  if (sane_control_option(static_cast<SANE_Handle>(handle_), o.index, SANE_ACTION_GET_VALUE, buffer.data(),
                          nullptr) != SANE_STATUS_GOOD)
    return false;
  *value = QString::fromUtf8(buffer.data());
  return true;
}

Status Device::setNumber(const QString &name, double value) {
  const OptionInfo o = option(name);
  if (o.index < 0 || !o.settable || (o.type != OptionType::Int && o.type != OptionType::Fixed))
    return Status::Unsupported;
  // A fixed option keeps its fraction, 212.5 becoming 13926400, while an integer option is
  // rounded: 299.6 becomes 300.
  SANE_Word word = o.type == OptionType::Fixed ? SANE_FIX(value) : SANE_Word(qRound(value));
  // The last argument is null, so the caller isn't told when the backend rounds the value;
  // numberValue shows what was really set.
  return FromSane(
      sane_control_option(static_cast<SANE_Handle>(handle_), o.index, SANE_ACTION_SET_VALUE, &word, nullptr));
}

Status Device::setText(const QString &name, const QString &value) {
  const OptionInfo o = option(name);
  if (o.index < 0 || !o.settable || o.type != OptionType::String) return Status::Unsupported;
  const SANE_Option_Descriptor *d = sane_get_option_descriptor(static_cast<SANE_Handle>(handle_), o.index);
  QByteArray bytes = value.toUtf8();
  // The option's size counts the terminating zero: "Color" fits a size of 6 and is refused at 5. A
  // longer text is refused, not cut.
  if (bytes.size() >= d->size) return Status::Invalid;
  // The buffer is filled up to the full size because the backend may write the value it chose back
  // into it.
  bytes.resize(d->size, '\0');
  return FromSane(sane_control_option(static_cast<SANE_Handle>(handle_), o.index, SANE_ACTION_SET_VALUE,
                                      bytes.data(), nullptr));
}

QList<OptionSetting> Device::settings() const {
  QList<OptionSetting> list;
  if (!handle_) return list;
  const auto handle = static_cast<SANE_Handle>(handle_);
  for (int i = 1;; ++i) {
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle, i);
    if (!d) break;
    // Only what applySettings can set again is kept: the option needs a name to be found by, and
    // must be active and settable.
    if (!d->name || !*d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) continue;
    OptionSetting setting;
    setting.name = Text(d->name);
    if (d->type == SANE_TYPE_STRING) {
      std::vector<char> buffer(size_t(d->size) + 1, '\0');
      // A value that can't be read is left out and the rest are still collected.
      if (sane_control_option(handle, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        continue;
      setting.isText = true;
      setting.text = QString::fromUtf8(buffer.data());
    } else if ((d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) &&
               d->size == SANE_Int(sizeof(SANE_Word))) {
      SANE_Word word = 0;
      if (sane_control_option(handle, i, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD) continue;
      // The raw word is kept, not a double, so a fixed value comes back bit for bit.
      setting.word = word;
    } else {
      // Buttons and groups have no value, and an option of several words doesn't fit the single
      // word saved.
      continue;
    }
    list.append(setting);
  }
  return list;
}

void Device::applySettings(const QList<OptionSetting> &settings) {
  if (!handle_) return;
  const auto handle = static_cast<SANE_Handle>(handle_);
  // Applied in the order of the list, which matters where one setting makes another active. A
  // setting that is unknown, inactive or of another type is passed over and the next is tried.
  for (const OptionSetting &setting : settings) {
    // Looked up again for each value: setting one may change the others.
    const QByteArray name = setting.name.toUtf8();
    for (int i = 1;; ++i) {
      const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle, i);
      if (!d) break;
      if (!d->name || name != d->name) continue;
      // The break leaves only the search for this name; the outer loop goes on with the next
      // setting.
      if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) break;
      if (setting.isText && d->type == SANE_TYPE_STRING) {
        QByteArray bytes = setting.text.toUtf8();
        if (bytes.size() >= d->size) break;
        bytes.resize(d->size, '\0');
        sane_control_option(handle, i, SANE_ACTION_SET_VALUE, bytes.data(), nullptr);
      } else if (!setting.isText && d->type != SANE_TYPE_STRING && d->size == SANE_Int(sizeof(SANE_Word))) {
        SANE_Word word = setting.word;
        // The status is ignored on purpose of the same rule: one refused value doesn't stop the
        // others.
        sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &word, nullptr);
      }
      break;
    }
  }
}

Status Device::start() {
  if (!handle_) return Status::Invalid;
  return FromSane(sane_start(static_cast<SANE_Handle>(handle_)));
}

Status Device::parameters(FrameParameters *params) const {
  if (!handle_) return Status::Invalid;
  SANE_Parameters p{};
  const SANE_Status status = sane_get_parameters(static_cast<SANE_Handle>(handle_), &p);
  if (status != SANE_STATUS_GOOD) return FromSane(status);
  // The switch is on int so that a format beyond the named ones reaches default and becomes Other.
  switch (int(p.format)) {
    case SANE_FRAME_GRAY: params->format = FrameFormat::Gray; break;
    case SANE_FRAME_RGB: params->format = FrameFormat::Rgb; break;
    case SANE_FRAME_RED: params->format = FrameFormat::Red; break;
    case SANE_FRAME_GREEN: params->format = FrameFormat::Green; break;
    case SANE_FRAME_BLUE: params->format = FrameFormat::Blue; break;
    default: params->format = FrameFormat::Other; break;
  }
  // False while more frames follow, as when red, green and blue come in separate passes; each
  // frame needs a start of its own.
  params->lastFrame = p.last_frame;
  params->bytesPerLine = p.bytes_per_line;
  params->pixelsPerLine = p.pixels_per_line;
  // SANE gives -1 when the height isn't known beforehand, as with a hand scanner; the end then
  // shows only from read giving Eof.
  params->lines = p.lines;
  params->depth = p.depth;
  return Status::Good;
}

Status Device::read(QByteArray *data, int maxBytes) {
  data->clear();
  if (!handle_) return Status::Invalid;
  data->resize(maxBytes);
  SANE_Int length = 0;
  const SANE_Status status =
      sane_read(static_cast<SANE_Handle>(handle_), reinterpret_cast<SANE_Byte *>(data->data()), maxBytes, &length);
  // Cut to what was delivered: of 32768 bytes asked for, 1200 may come. The length is held within
  // the buffer, and any status but good, the end of the frame included, leaves the data empty.
  data->resize(status == SANE_STATUS_GOOD ? qBound(0, int(length), maxBytes) : 0);
  return FromSane(status);
}

void Device::cancel() {
  // SANE also wants this call after the last frame of a finished scan, not only to break one off.
  if (handle_) sane_cancel(static_cast<SANE_Handle>(handle_));
}

}  // namespace sane_scanner
