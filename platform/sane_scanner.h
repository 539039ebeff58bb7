// Scanners through the SANE library: the only code that includes sane.h.
// A thin layer: the library's start and end, the device list, one open
// device with its options, and the scan calls (start, parameters, read,
// cancel). Everything runs on the caller's thread except Cancel, which may
// be called from another thread while Read waits.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace sane_scanner {

// The library's status codes.
enum class Status {
  Good = 0,
  Unsupported,
  Cancelled,
  DeviceBusy,
  Invalid,
  Eof,
  Jammed,
  NoDocuments,
  CoverOpen,
  IoError,
  NoMemory,
  AccessDenied,
};

struct DeviceInfo {
  QString name;  // the library's device name, e.g. "test:0"
  QString vendor;
  QString model;
  QString type;
};

// Starts the library (a second call while started does nothing); false when
// it cannot be started.
bool Init();
void Exit();
bool IsStarted();
// The devices the library's back-ends find; empty when there are none or
// the library is not started.
QList<DeviceInfo> Devices();

enum class OptionType { Bool, Int, Fixed, String, Button, Group };
enum class OptionUnit { None, Pixel, Bit, Mm, Dpi, Percent, Microsecond };

struct OptionInfo {
  int index = -1;
  QString name;
  QString title;
  OptionType type = OptionType::Group;
  OptionUnit unit = OptionUnit::None;
  bool active = false;
  bool settable = false;
  // Constraint: a range (min, max; quant 0 = any), a list of numbers or a
  // list of texts; none when all three are empty.
  bool hasRange = false;
  double min = 0;
  double max = 0;
  double quant = 0;
  QList<double> numbers;
  QStringList texts;
};

// The value of one option, kept to be set again on another handle of the
// device (the scan helper's, in its own process).
struct OptionSetting {
  QString name;
  bool isText = false;
  int word = 0;  // the library's word (a fixed-point value as it is)
  QString text;
};

enum class FrameFormat { Gray, Rgb, Red, Green, Blue, Other };

struct FrameParameters {
  FrameFormat format = FrameFormat::Other;
  bool lastFrame = true;
  int bytesPerLine = 0;
  int pixelsPerLine = 0;
  int lines = 0;  // -1 when the height is not known in advance
  int depth = 0;
};

// One open device. Closed by its destructor.
class Device {
 public:
  Device() = default;
  ~Device();
  Device(const Device &) = delete;
  Device &operator=(const Device &) = delete;

  Status open(const QString &name);
  void close();
  bool isOpen() const { return handle_ != nullptr; }

  QList<OptionInfo> options() const;
  // The option of that name; index -1 when the device has none.
  OptionInfo option(const QString &name) const;
  // A number option's value (fixed-point values converted); false when the
  // option is missing or no number.
  bool numberValue(const QString &name, double *value) const;
  bool textValue(const QString &name, QString *value) const;
  Status setNumber(const QString &name, double value);
  Status setText(const QString &name, const QString &value);
  // The values of the active, settable single-value options, in the
  // device's order.
  QList<OptionSetting> settings() const;
  // Sets each value the device offers and allows; the others are skipped.
  void applySettings(const QList<OptionSetting> &settings);

  Status start();
  Status parameters(FrameParameters *params) const;
  // Reads up to maxBytes into data (replaced); Eof at the end of a frame.
  Status read(QByteArray *data, int maxBytes);
  // Asks the device to end the scan; safe from another thread.
  void cancel();

 private:
  void *handle_ = nullptr;
};

}  // namespace sane_scanner
