// The module's own translation unit: the exports live in shell/ and are pulled
// in whole; this file only gives the linker a source to start from.
