// The system registry: named services of the host (the dynamic linker, the
// registered commands) found by their entry names.
#pragma once

#define ACRX_DYNAMIC_LINKER_NAME L"DynamicLinker"
#define ACRX_COMMAND_DOCK_NAME L"ACAD_REGISTERED_COMMANDS"

// Entry objects of the registry. The stand-in keeps them as opaque services;
// the accessors below cast them back to their own types.
void* acrxSysRegistryAt(const wchar_t* entryName);
