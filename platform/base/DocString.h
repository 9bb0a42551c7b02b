// The type string of a kind of document file: one resource string of lines separated by '\n' —
// window title, document name, new document's name, filter name ("通讯录文件 (*.sms)"), filter
// extension (".sms"), file type id and file type name. Both the window layer's document templates
// and the record documents, which have no template, read it here.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Types.h"

// The lines of a document type string, by number from 0.
enum DocStringLine {
    docStringWindowTitle,
    docStringDocName,
    docStringFileNewName,
    docStringFilterName,
    docStringFilterExt,
    docStringRegFileTypeId,
    docStringRegFileTypeName
};

// Sets rLine to line nLine of the type string (without its '\n'; the last line need not end in
// one) and answers TRUE; answers FALSE, with rLine empty, when the string has fewer lines. A line
// that is there but empty answers TRUE.
BOOL GetDocStringLine(const CString& docString, int nLine, CString& rLine);
