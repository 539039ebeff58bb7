// The holder's photo and signature in the engine's two print images.
#pragma once

class RecordSet;

// Makes both print images (when missing) and fills them with the stored
// photo and signature of the current row's holder, by its ID_PERSON; a
// picture the holder lacks, or one that does not decode, leaves its image
// empty.
void LoadPrintImages(const RecordSet &cards);
