// Kernel services: modules, environment, debugger output, the last error.
#pragma once
#include "win/wintypes.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// The full path of a loaded module (NULL: the program itself). The result is
// the number of characters copied without the terminator; 0 on failure; a
// path that does not fit is cut to nSize - 1 characters and nSize returned.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
// NULL: the program itself; otherwise a loaded module by its file name or path.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
#define GetModuleFileName GetModuleFileNameW
#define GetModuleHandle GetModuleHandleW

// Replaces each %NAME% by the variable's value (unknown names stay as they
// are). Returns the characters needed including the terminator; 0 on failure.
DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
#define ExpandEnvironmentStrings ExpandEnvironmentStringsW

// Debugger output: to stderr when TOLVANE_TRACE is set, else nowhere.
void OutputDebugStringW(LPCWSTR lpOutputString);
void OutputDebugStringA(LPCSTR lpOutputString);
#define OutputDebugString OutputDebugStringW

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

void Sleep(DWORD dwMilliseconds);
DWORD GetTickCount();
DWORD GetCurrentThreadId();

// Thread priorities. The handle is the thread's native handle (what
// boost::thread::native_handle gives). The stand-in records the priority per
// thread and answers it back; the scheduler of this platform gives ordinary
// users no per-thread priority above normal.
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
// FALSE (ERROR_INVALID_PARAMETER) for a null handle or an unknown priority.
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
// THREAD_PRIORITY_NORMAL for a thread whose priority was never set.
int GetThreadPriority(HANDLE hThread);

// Resources inside a module, found by type and id.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
#define FindResource FindResourceW
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
