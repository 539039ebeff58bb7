// Puts the scanner and camera services into the capture settings' provider
// table (the plug-in members stay as they are).
#pragma once

void InstallDeviceSourceProviders();
