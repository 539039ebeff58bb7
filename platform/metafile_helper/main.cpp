// morvik-metafile: converts one metafile (WMF or EMF) read on standard input
// to SVG on standard output. The program runs it with limits on CPU time,
// memory and output, so a damaged or hostile metafile can neither hang nor
// crash the program itself.
#include <cstdio>

#include "platform/metafile.h"

int main() { return platform::RunMetafileHelper(stdin, stdout, stderr); }
