// Headers that most files of the program include; compiled once.
#pragma once
#ifdef __cplusplus
#include "pch_gui.h"
#include <QtWidgets/QWidget>
#endif
