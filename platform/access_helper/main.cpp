// morvik-access: reads one Access file through libmdb for the program and
// answers on standard output (platform/access_reader.h). The program runs it
// with limits on CPU time, memory, output and time, so a damaged or hostile
// file can neither hang nor crash the program itself.
#include "platform/access_reader.h"

int main(int argc, char **argv) { return RunAccessHelper(argc, argv); }
