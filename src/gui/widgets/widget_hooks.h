#pragma once

/// Gives windows and views their tooltips and warnings. QK_App::Main does this.
void InstallWidgetHooks();
