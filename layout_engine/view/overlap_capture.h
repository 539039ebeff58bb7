// Pictures of what lies beneath a layout control: the background that a
// translucent image is blended with. Main thread only.
#pragma once

#include <QImage>

class QWidget;

// Composes, on a white bitmap of the parent's size, every layout control of
// the same parent that was made before the control and whose box overlaps
// its box strictly, each drawn at its own position in the order they were
// made; then cuts the control's box out of it into bitmap (RGB32). False,
// and bitmap left alone, when the control is no layout control or has no
// parent.
bool CaptureControlsBeneath(const QWidget &control, QImage &bitmap);

// The one held capture: the last one CaptureOverlappedControls made, or
// null.
const QImage *OverlapCapture();
// Drops the held capture, then holds CaptureControlsBeneath of the control.
bool CaptureOverlappedControls(const QWidget &control);
void FreeOverlapCapture();
