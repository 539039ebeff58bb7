// morvik-scan: runs one scan of a SANE device and reports its frames on
// standard output. The program runs every scan in it, so a back-end that
// leaves a lock of the C library held when it stops its reader thread
// cannot stop the program itself.
#include "platform/scan_process.h"

int main(int argc, char **argv) { return sane_scanner::RunScanHelper(argc, argv); }
