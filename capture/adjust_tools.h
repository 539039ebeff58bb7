// The arithmetic of the capture dialog's adjustment tools and of the older
// adjustment dialogs: slider positions and values, the common colour part,
// the classic picker's steps, the preview region's rectangle, the variants
// and the knobs. No widgets.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// --- Standard sliders ---------------------------------------------------------

constexpr int kAdjustBarWidth = 69;
constexpr int kAdjustThumbWidth = 9;
constexpr int kAdjustRange = kAdjustBarWidth - kAdjustThumbWidth;  // 60

// The value of a click at x in the bar (-50..50).
int SliderValueFromClick(int x);
// The thumb's left edge for a value (0..60).
int ThumbFromValue(int value);

// The six values of the standard column.
struct StandardAdjustValues {
  int contrast = 0;
  int brightness = 0;
  int saturation = 0;
  int cyanRed = 0;
  int magentaGreen = 0;
  int yellowBlue = 0;
};
// The three colour balances less their common part (the third of their
// sum, truncated), so that only their differences act.
StandardAdjustValues WithoutCommonColour(StandardAdjustValues values);

// --- Classic values and the picker ----------------------------------------------

struct ClassicAdjustValues {
  int contrast = 0;    // MCon
  int brightness = 0;  // MBri
  int red = 0;         // MBriR
  int green = 0;       // MBriG
  int blue = 0;        // MBriB
  bool operator==(const ClassicAdjustValues &o) const {
    return contrast == o.contrast && brightness == o.brightness && red == o.red && green == o.green &&
           blue == o.blue;
  }
};

constexpr int kPickerCells = 14;
// The hint of a picker cell (0..13).
QString PickerCellHint(int cell);
// The values while the pointer is on a cell: the step added, or the values
// the cell resets shown as 0. The returned values include the step.
ClassicAdjustValues PickerHover(int cell, const ClassicAdjustValues &values);
// Undoes PickerHover on leaving: subtracts the step; a resetting cell gives
// back the values held before entering (before).
ClassicAdjustValues PickerLeave(int cell, const ClassicAdjustValues &current, const ClassicAdjustValues &before);
// True for the cells whose click resets rather than commits a step (0, 2, 5, 13).
bool PickerCellResets(int cell);

// --- Preview region ----------------------------------------------------------------

// The region inside a frame for a placement record ("Half" = "Left",
// "Right", "Top", "Bottom", "Center"; or "Width", "Height", "Left", "Top";
// empty or unusable: the whole frame). A stored rectangle is clipped to the
// frame; one without area gives the whole frame.
QRect PreviewRegionFromRecord(const QString &record, QSize frame);
// The record of a rectangle.
QString PreviewRecordFromRect(const QRect &region);

// --- Older adjustment dialogs --------------------------------------------------------

struct AdjustVariant {
  int keypadDigit;
  int contrast;
  int brightness;
  const char *contrastSign;
  const char *brightnessSign;
};
// Row by row from the top left: the 3 x 3 variants.
const AdjustVariant &AdjustVariantAt(int index);
// The index (0..8) of a keypad digit 1..9; -1 for another.
int AdjustVariantOfDigit(int digit);

// The knob's top kept within 0..100, and the value it shows (50 - top).
int KnobTopClamped(int top);
inline int KnobValueFromTop(int top) { return 50 - KnobTopClamped(top); }
inline int KnobTopFromValue(int value) { return KnobTopClamped(50 - value); }

// A typed value field: an empty text and "-" wait (Waiting), a whole number
// is clamped to -50..50 (Value; clampedText when it changed), anything else
// is Invalid.
struct ValueFieldCheck {
  enum Kind { Waiting, Value, Invalid } kind = Waiting;
  int value = 0;
  QString clampedText;  // "50" or "-50" when clamped, else empty
};
ValueFieldCheck CheckValueField(const QString &text);
// MakeAdjustment's reading of a field: a whole number, else 0.
int ValueFieldOrZero(const QString &text);

// The reduced dialog's preview for a region's shape within 246 x 246.
QSize SmallAdjustPreviewSize(int width, int height);
