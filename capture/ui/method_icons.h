// The small pictures of the capture method entries, drawn here.
#pragma once

#include <QIcon>

#include "capture/capture_settings.h"

QIcon CaptureMethodIcon(CaptureMethodCode method);
