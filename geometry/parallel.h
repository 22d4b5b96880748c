// How many threads the engine's parallel phases may use.
#pragma once

// TOLVANE_THREADS when it is set to a positive number, otherwise the
// hardware's concurrency; at least 1.
int EngineWorkerCount();
