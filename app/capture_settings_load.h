// The capture settings' part of the start-up: the "Bildimport" keys that the
// main settings read, handed to the capture settings.
#pragma once

class MainSettings;

void LoadCaptureSettings(const MainSettings &settings);
