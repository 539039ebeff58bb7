// The designer's entry function: the designer window, modal, on a layout
// file, or on a new layout of the file to save's kind. OK writes the layout
// to the file to save and gives true; Avbryt, closing the window, a damaged
// file to open and a new layout whose properties dialog was cancelled give
// false and write nothing.
#pragma once

#include <QString>

class Picture;
class TMain;

bool EditLayoutEx(const QString &OpenFile, const QString &SaveFile, const QString &FieldCaptions,
                  const QString &DataFieldsText, const QString &DefaultTable, const Picture *Picture1,
                  const Picture *Picture2, const QString &Options);

// The designer window while EditLayoutEx runs, else null.
TMain *Main();
// The photo placeholder of that window (the layout thumbnails show it as
// the photo); null while none runs.
const Picture *DesignerSamplePhoto();

// Makes EditLayoutEx the layout editor of EditLayout and EditLayoutSimple.
void InstallLayoutDesigner();
