// The main window's capture commands.
#include "app/main_window.h"
#include "capture/capture_settings.h"
#include "capture/ui/import_image_settings.h"

void TForm1::Fotosignaturinstllningar1Click() {
  if (ExecuteImportImageSettings(true)) SaveCaptureSettings();
}
