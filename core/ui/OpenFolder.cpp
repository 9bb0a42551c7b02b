/*
 * Hands a target to the desktop and, when nothing takes it, tells the user with a message box
 * built from a format. The folder helpers go through it and show the folder in its display form.
 */
#include "core/ui/OpenFolder.h"

#include "platform/base/CString.h"
#include "platform/base/OsPath.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ShellServices.h"

BOOL OpenWithDesktop(LPCTSTR target, LPCTSTR failureFormat, LPCTSTR shown) {
    // ShellExecute reports success with a value above 32, so anything at or below 32 counts as a
    // failure and the message follows.
    if (ShellExecute(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL) > 32)
        return TRUE;
    CString message;
    message.Format(failureFormat, shown);
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL OpenFolderWithDesktop(LPCTSTR folder) {
    return OpenWithDesktop(folder, "无法打开文件夹 %s。", DisplayPathFromProgramPath(folder));
}

BOOL OpenContainingFolder(LPCTSTR filePath) {
    if (filePath == nullptr)
        return FALSE;
    const CString path(filePath);
    // A negative index means the path has no separator and so no folder part. That case returns
    // FALSE with no message.
    const int separator = FindLastPathSeparator(path);
    if (separator < 0)
        return FALSE;
    // A file at the root keeps the root separator as its folder.
    return OpenFolderWithDesktop(path.Left(separator > 0 ? separator : 1));
}
