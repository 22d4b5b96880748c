// Status codes that the plug-in's operations return.
#pragma once

const int kResultOk = 100;
const int kResultNone = 700;
