// The two-of-five barcode control of the card view and the designer: an
// Interleaved 2 of 5 symbol of a digit text, with an optional check digit,
// leading-zero fill and quiet zone, standing or lying.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

enum TBarCodeOrientation { bcHorizontal, bcVertical };

class Tzr2of5 : public QWidget {
 public:
  // Called before each drawing; may change the text that is drawn.
  using TBarCodeDrawEvent =
      std::function<void(Tzr2of5 &sender, QString &text, int atTop, int atLeft, QPainter &canvas)>;
  // The data link: the value of a field by its name, or none while there is
  // no open data set or no such field.
  using FieldValueProvider = std::function<std::optional<QString>(const QString &fieldName)>;

  // Height 20, thin 2, thick 6, 8 places, zero fill, check digit and quiet
  // zone on, standing; the width is the symbol's length.
  explicit Tzr2of5(QWidget *parent = nullptr);

  TBarCodeOrientation Orientation() const { return orientation_; }
  // Exchanges width and height, except while loading.
  void setOrientation(TBarCodeOrientation orientation);
  int ThinBar() const { return thin_; }
  // Ignored below 1; keeps the wide bars between about 2.2 and 3 narrow ones.
  void setThinBar(int value);
  int ThickBar() const { return thick_; }
  // Ignored below 3; keeps the narrow bars between about a third and 1/2.2.
  void setThickBar(int value);
  const QString &Text() const { return text_; }
  // A text longer than MaxSiffror throws ConversionError and is not taken;
  // with NollUtfyll zeros are put in front (one place is left for the check
  // digit when Check is on).
  void setText(const QString &text);
  int MaxSiffror() const { return maxDigits_; }
  // An odd count is made even; a longer text is cut.
  void setMaxSiffror(int value);
  bool NollUtfyll() const { return zeroFill_; }
  void setNollUtfyll(bool on);
  bool Check() const { return check_; }
  void setCheck(bool on);
  bool QuietZone() const { return quietZone_; }
  void setQuietZone(bool on);

  // Set while the control is built from stored properties: the setters then
  // take values as they come.
  bool isLoading() const { return loading_; }
  void setLoading(bool on) { loading_ = on; }
  // Draws a dashed frame around the control (the designer's surface).
  bool designMode() const { return designMode_; }
  void setDesignMode(bool on);

  // The symbol's length along its bars' run, from the bar widths, the places
  // and the quiet zone; it becomes the width (standing) or height (lying).
  void AdjustSize();
  // Copies the box and the symbol's properties; nothing with none.
  void Assign(const Tzr2of5 *source);
  // Draws the symbol with its top-left corner at (atLeft, atTop); a scale
  // other than 1 scales bars and box in tenths.
  void Draw2of5(int atLeft, int atTop, QPainter &canvas, double scale);

  // The data link: Text becomes the field's value when provider and field
  // name are both set and the provider has a value.
  FieldValueProvider DataSource;
  QString DataField;
  void DataChange();

  TBarCodeDrawEvent OnBarCodeDraw;
  QString Hint;
  int Tag = 0;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  // Zeros in front up to the places the text fills.
  void FillWithZeros();

  TBarCodeOrientation orientation_ = bcHorizontal;
  int thin_ = 2;
  int thick_ = 6;
  QString text_;
  int maxDigits_ = 8;
  bool zeroFill_ = true;
  bool check_ = true;
  bool quietZone_ = true;
  bool loading_ = false;
  bool designMode_ = false;
};

// The weighted check digit of the text: from the first character, weights
// 2, 1, 2, ...; a product above 9 counts less 9. A character that is no
// digit counts as 0.
int TwoOfFiveCheckDigit(const QString &digits);
