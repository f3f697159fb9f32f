// The program's look: Fusion with a calm light palette, the same on every desktop.
#pragma once

void applyTheme();
