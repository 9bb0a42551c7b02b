/*
 * Runs a serializer over an archive on a file, and saves serialized data by writing it to memory
 * first and only then replacing the target file's contents, so a serializer that fails never
 * touches the file on disk.
 */
#include "mail/MiniDBRecord.h"

#include <cstdlib>

#include "platform/base/Archive.h"
#include "platform/base/Document.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"

BOOL SerializeWithFile(CFile* pFile, UINT nMode, const std::function<void(CArchive&)>& serialize) {
    if (pFile == nullptr)
        return FALSE;
    try {
        // bNoFlushOnDelete keeps the archive's destructor from flushing a half-written buffer when
        // serialize throws.
        CArchive ar(pFile, nMode | CArchive::bNoFlushOnDelete, 4096);
        serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL SaveSerializedFile(LPCTSTR lpszPath, const std::function<void(CArchive&)>& serialize,
                        CString* pWhy) {
    if (lpszPath == nullptr || *lpszPath == '\0')
        return FALSE;
    CMemFile memory(4096);
    // The exception was already swallowed inside, so the failure text gets none.
    if (!SerializeWithFile(&memory, CArchive::store, serialize)) {
        if (pWhy != nullptr)
            *pWhy = CDocument::GetSaveFailureText(lpszPath, nullptr);
        return FALSE;
    }
    try {
        const ULONGLONG size = memory.GetLength();
        // Detach hands the buffer to this code; Freer frees it on every exit, including a throw
        // from ReplaceFileContents.
        BYTE* data = memory.Detach();
        struct Freer {
            BYTE* p;
            ~Freer() { free(p); }
        } freer{data};
        CDocument::ReplaceFileContents(lpszPath, data, static_cast<size_t>(size));
    } catch (CException* e) {
        if (pWhy != nullptr)
            *pWhy = CDocument::GetSaveFailureText(lpszPath, e);
        e->Delete();
        return FALSE;
    }
    return TRUE;
}
