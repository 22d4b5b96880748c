// Host-side only (C++17): the system's control classes ("Button", "Static",
// "Edit", "tooltips_class32") and the colour dialog. The window layer
// registers them once, before the first window is created.
#pragma once

void acHostRegisterSystemClasses();
