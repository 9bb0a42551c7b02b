// Opening an address or a folder with the desktop: a file's folder with the file manager, a page
// with the browser. What the desktop cannot open is told, never dropped without a word.
#pragma once

#include "platform/base/Types.h"

// Hands the target (an address, a local folder) to the desktop. When no program there takes it,
// a message says so: failureFormat with its %s replaced by `shown`, the target as the user knows
// it. TRUE when the desktop took it.
BOOL OpenWithDesktop(LPCTSTR target, LPCTSTR failureFormat, LPCTSTR shown);

// Shows the folder with the desktop's file manager; when none takes it (none installed, the
// folder gone), a message says so and shows the folder's path. TRUE when the desktop took it.
BOOL OpenFolderWithDesktop(LPCTSTR folder);

// Opens the folder that holds the file as OpenFolderWithDesktop does; the file itself is never
// opened. FALSE without a word when the path has no folder part.
BOOL OpenContainingFolder(LPCTSTR filePath);
