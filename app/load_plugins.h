// Start-up: the plug-ins are looked for; nothing is shown.
#pragma once

void LoadPlugins();
