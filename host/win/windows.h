// Umbrella header of this host component.
#pragma once
