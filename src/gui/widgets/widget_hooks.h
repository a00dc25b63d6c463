#pragma once

/// Gives windows and views their tooltips and warnings. QK_App::InitQKSystem does this.
void InstallWidgetHooks();
