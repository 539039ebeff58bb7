// morvik-pdfpage: renders one page of a PDF file to raw pixels on standard
// output. The program runs it with limits on CPU time, memory and output,
// so a damaged or hostile PDF can neither hang nor fill the program itself.
#include <cstdio>

#include "platform/pdf_page_helper.h"

int main(int argc, char **argv) { return platform::RunPdfPageHelper(argc, argv, stdout, stderr); }
