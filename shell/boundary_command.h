// The function of both commands: one command run.
#pragma once

void BoundaryCommand();
