/* A SANE back-end of the tests' own, "morvikfake", at the hardware edge of
 * the scanner tests: one device ("Morvik Fake") at 100 dpi whose frame the
 * environment variable MORVIK_FAKE_SCAN chooses:
 *   wide     one line of 70,000,000 RGB pixels, its data never ending;
 *   endless  grey lines of 100 pixels, height unknown, data never ending;
 *   anything else: a grey page of 100 x 50 pixels.
 * SANE's dll back-end loads it as libsane-morvikfake.so.1 from a folder of
 * LD_LIBRARY_PATH when dll.conf names it. */
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <stdlib.h>
#include <string.h>

/* Default visibility keeps the entry points findable by name after loading, even in a build that
   hides symbols by default. */
#define EXPORT __attribute__((visibility("default")))

/* kOptions is the number of options, here 2. It sizes the descriptor array, bounds the index
   checks and is the value reported for option 0, so a new option belongs before it. */
enum { kOptionCount, kOptionResolution, kOptions };

static const SANE_Device kDevice = {"fake", "Morvik", "Fake", "flatbed scanner"};
/* SANE device lists end with NULL. The list is static, so the pointer handed out stays valid after
   the call. */
static const SANE_Device *kDevices[] = {&kDevice, NULL};
static SANE_Option_Descriptor options[kOptions];
/* Minimum and maximum are both 100, which leaves one resolution to choose. */
static const SANE_Range kResolutions = {100, 100, 0};

/* State of the one scan, shared by every handle. start resets it, read advances it and cancel
   stops it. */
struct Scan {
  int open;
  int cancelled;
  /* Bytes delivered since start; 64 bits wide because the never-ending modes can pass the 32-bit
     range. */
  long long sent;
  char mode[16];
};
static struct Scan scan;

/* When the variable is unset this gives "page", the word read compares with to end the data. */
static const char *Mode(void) {
  const char *mode = getenv("MORVIK_FAKE_SCAN");
  return mode ? mode : "page";
}

EXPORT SANE_Status sane_morvikfake_init(SANE_Int *version, SANE_Auth_Callback authorize) {
  (void)authorize;
  if (version) *version = SANE_VERSION_CODE(1, 0, 0);
  memset(options, 0, sizeof options);
  options[kOptionCount].name = "";
  options[kOptionCount].title = SANE_TITLE_NUM_OPTIONS;
  options[kOptionCount].type = SANE_TYPE_INT;
  options[kOptionCount].size = sizeof(SANE_Word);
  /* Detect without select makes the count readable but not settable, in line with control_option,
     which refuses to set it. */
  options[kOptionCount].cap = SANE_CAP_SOFT_DETECT;
  options[kOptionResolution].name = SANE_NAME_SCAN_RESOLUTION;
  options[kOptionResolution].title = SANE_TITLE_SCAN_RESOLUTION;
  options[kOptionResolution].type = SANE_TYPE_INT;
  options[kOptionResolution].unit = SANE_UNIT_DPI;
  options[kOptionResolution].size = sizeof(SANE_Word);
  options[kOptionResolution].cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
  options[kOptionResolution].constraint_type = SANE_CONSTRAINT_RANGE;
  options[kOptionResolution].constraint.range = &kResolutions;
  return SANE_STATUS_GOOD;
}

EXPORT void sane_morvikfake_exit(void) {}

EXPORT SANE_Status sane_morvikfake_get_devices(const SANE_Device ***list, SANE_Bool local) {
  (void)local;
  *list = kDevices;
  return SANE_STATUS_GOOD;
}

/* An empty name is accepted too, SANE's way of asking for the default device. */
EXPORT SANE_Status sane_morvikfake_open(SANE_String_Const name, SANE_Handle *handle) {
  if (name[0] && strcmp(name, kDevice.name) != 0) return SANE_STATUS_INVAL;
  scan.open = 1;
  *handle = &scan;
  return SANE_STATUS_GOOD;
}

EXPORT void sane_morvikfake_close(SANE_Handle handle) {
  (void)handle;
  scan.open = 0;
}

EXPORT const SANE_Option_Descriptor *sane_morvikfake_get_option_descriptor(SANE_Handle handle, SANE_Int option) {
  (void)handle;
  return option >= 0 && option < kOptions ? &options[option] : NULL;
}

EXPORT SANE_Status sane_morvikfake_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action,
                                                  void *value, SANE_Int *info) {
  (void)handle;
  if (info) *info = 0;
  if (option < 0 || option >= kOptions) return SANE_STATUS_INVAL;
  if (action == SANE_ACTION_GET_VALUE) {
    *(SANE_Word *)value = option == kOptionCount ? kOptions : 100;
    return SANE_STATUS_GOOD;
  }
  /* A set resolution is accepted without looking at the value, since reading it back gives 100
     regardless. */
  return option == kOptionResolution && action == SANE_ACTION_SET_VALUE ? SANE_STATUS_GOOD : SANE_STATUS_INVAL;
}

/* The answer follows the mode copied by start; before the first start the mode is empty and the
   grey page is described. */
EXPORT SANE_Status sane_morvikfake_get_parameters(SANE_Handle handle, SANE_Parameters *p) {
  (void)handle;
  p->last_frame = SANE_TRUE;
  p->depth = 8;
  if (strcmp(scan.mode, "wide") == 0) {
    p->format = SANE_FRAME_RGB;
    p->pixels_per_line = 70000000;
    p->bytes_per_line = 3 * 70000000;
    p->lines = 1;
  } else {
    p->format = SANE_FRAME_GRAY;
    p->pixels_per_line = 100;
    p->bytes_per_line = 100;
    /* In SANE, -1 lines means the height is not known beforehand. */
    p->lines = strcmp(scan.mode, "endless") == 0 ? -1 : 50;
  }
  return SANE_STATUS_GOOD;
}

EXPORT SANE_Status sane_morvikfake_start(SANE_Handle handle) {
  (void)handle;
  scan.cancelled = 0;
  scan.sent = 0;
  /* Copying the mode here keeps one frame consistent even if the environment changes during it.
     strncpy may leave a cut text unterminated, hence the next line. */
  strncpy(scan.mode, Mode(), sizeof scan.mode - 1);
  scan.mode[sizeof scan.mode - 1] = '\0';
  return SANE_STATUS_GOOD;
}

EXPORT SANE_Status sane_morvikfake_read(SANE_Handle handle, SANE_Byte *data, SANE_Int max, SANE_Int *length) {
  (void)handle;
  *length = 0;
  if (scan.cancelled) return SANE_STATUS_CANCELLED;
  long long room = max;
  if (strcmp(scan.mode, "page") == 0) {
    /* The page holds 5000 bytes. With a max of 4096 the reads give 4096, then 904, then end of
       file. */
    const long long left = 100LL * 50 - scan.sent;
    if (left <= 0) return SANE_STATUS_EOF;
    if (room > left) room = left;
  }
  memset(data, 0x80, (size_t)room);
  scan.sent += room;
  *length = (SANE_Int)room;
  return SANE_STATUS_GOOD;
}

EXPORT void sane_morvikfake_cancel(SANE_Handle handle) {
  (void)handle;
  /* The flag takes effect at the next read, which returns cancelled until start clears it. */
  scan.cancelled = 1;
}

EXPORT SANE_Status sane_morvikfake_set_io_mode(SANE_Handle handle, SANE_Bool non_blocking) {
  (void)handle;
  return non_blocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

EXPORT SANE_Status sane_morvikfake_get_select_fd(SANE_Handle handle, SANE_Int *fd) {
  (void)handle;
  (void)fd;
  return SANE_STATUS_UNSUPPORTED;
}
