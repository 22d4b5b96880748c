// Kernel services: modules, environment, debugger output, the last error.
#pragma once
#include "win/wintypes.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_INVALID_DATA 13L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_DISCARDED 157L
#define ERROR_NOT_LOCKED 158L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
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
// Types and names are integer resources, "#123", or (types only) names such as
// "PNG_DATA", compared without regard to case. NULL when missing:
// ERROR_RESOURCE_DATA_NOT_FOUND for a module without resources,
// ERROR_RESOURCE_TYPE_NOT_FOUND when no resource has the type,
// ERROR_RESOURCE_NAME_NOT_FOUND when the type has no such id.
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
#define FindResource FindResourceW
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);

// Global memory. A fixed block's handle is its address; a movable block's
// handle is a separate value that GlobalLock turns into the address, counting
// locks. Calls on a freed or unknown handle fail with ERROR_INVALID_HANDLE.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE GMEM_SHARE
#define GMEM_INVALID_HANDLE 0x8000
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Grows or shrinks a block (new bytes zeroed with GMEM_ZEROINIT). A movable
// block may move while unlocked; a fixed block moves only with GMEM_MOVEABLE.
// NULL on failure, the block untouched.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// The address of the block; a movable block's lock count goes up by one.
// NULL (ERROR_DISCARDED) for a movable block of size 0, which has no memory.
LPVOID GlobalLock(HGLOBAL hMem);
// Lowers the lock count: TRUE while still locked; FALSE when the count reached
// 0 (last error NO_ERROR) or the block was not locked (ERROR_NOT_LOCKED).
BOOL GlobalUnlock(HGLOBAL hMem);
// NULL on success, the handle itself on failure.
HGLOBAL GlobalFree(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
// The handle of the block whose address GlobalLock gave.
HGLOBAL GlobalHandle(LPCVOID pMem);
// The lock count in the low byte; GMEM_INVALID_HANDLE for an unknown handle.
UINT GlobalFlags(HGLOBAL hMem);
