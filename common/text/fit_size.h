// Fitting a picture's size into a box.
#pragma once

// Scales Width x Height, keeping its aspect, until it fills MaxWidth x
// MaxHeight along one side (growing as well as shrinking; rounded half to
// even). False, sizes untouched, when any of the four is below 1.
bool FitSizeKeepAspect(int &width, int &height, int maxWidth, int maxHeight);
