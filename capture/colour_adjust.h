// Colour adjustment of photos and signatures: contrast, brightness, channel
// offsets and saturation, grey scale, histogram stretch and the colour count.
// Pictures are worked on as opaque RGB32 (another format is converted
// first); source and target may be the same image. No state, any thread.
#pragma once

#include <QImage>

// Slider values about -50..50, 0 for no change. The engine's colour pass.
void AdjustBitmapColours(const QImage &Source, QImage &Target, int Contrast, int Brightness, int Red, int Green,
                         int Blue, int Saturation);
// The contrast and brightness curve alone.
void AdjustBrightnessContrast(const QImage &Source, QImage &Target, int Contrast, int Brightness);
// Every pixel with unequal channels gets (77 R + 150 G + 29 B) div 256.
void GrayScaleBitmap(QImage &Bitmap);
// Grey, then the grey range stretched to 0..255. A picture of one grey is
// turned grey and not stretched.
void HistoContrastBitmap(QImage &Bitmap);
// The number of distinct colours; -1 for a bitmap that is neither RGB32 nor
// RGB888 (it is not converted).
int CountBitmapColours(const QImage &Bitmap);
