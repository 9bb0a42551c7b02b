/*
 * Keeps a slot file's count and current slot in step with the file. Open and Create both end in
 * Start, which derives the count from the file length and rewinds. SeekTo moves the file position
 * and the current slot together, so Read and Write act at that position and refuse anything
 * outside the slots. Append writes right after the last whole slot and makes it current. A file
 * error fails the call; during Open, Create or Start it also closes the file.
 */
#include "mail/FixedRecordFile.h"

#include "platform/base/Exception.h"

CFixedRecordFile::CFixedRecordFile(UINT nSlotSize, UINT nHeaderSize)
    : m_slot(nSlotSize), m_nHeaderSize(nHeaderSize) {}

CFixedRecordFile::~CFixedRecordFile() {
    Close();
}

BOOL CFixedRecordFile::Open(LPCTSTR lpszPath) {
    Close();
    if (!m_file.Open(lpszPath, CFile::modeReadWrite | CFile::shareExclusive))
        return FALSE;
    return Start();
}

BOOL CFixedRecordFile::Create(LPCTSTR lpszPath) {
    Close();
    CFileStatus status;
    // An existing path fails here, before any open, so Create never takes over a file that is
    // already there.
    if (CFile::GetStatus(lpszPath, status))
        return FALSE;
    // Never through a link to nothing (the open refuses to make a link's target), and a file
    // someone made meanwhile is not emptied.
    if (!m_file.Open(lpszPath, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite |
                                   CFile::shareExclusive))
        return FALSE;
    try {
        // A non-empty file was made by someone else between the status check and the open;
        // modeNoTruncate left it intact, and closing keeps it so.
        if (m_file.GetLength() != 0) {
            Close();
            return FALSE;
        }
    } catch (CFileException* e) {
        e->Delete();
        Close();
        return FALSE;
    }
    return Start();
}

BOOL CFixedRecordFile::Start() {
    if (!m_file.EnsureLength(m_nHeaderSize)) {
        Close();
        return FALSE;
    }
    try {
        // Only whole slots count: with a 4-byte header, 24-byte slots and a 110-byte file,
        // (110-4)/24 = 4, and the 10 trailing bytes are ignored.
        const ULONGLONG slots = (m_file.GetLength() - m_nHeaderSize) / m_slot.size();
        // The limit keeps every slot number below AT_END (INT_MAX), and keeps Append's increment
        // of the count within int.
        if (slots > static_cast<ULONGLONG>(INT_MAX - 1)) {
            Close();
            return FALSE;
        }
        m_nCount = static_cast<int>(slots);
        m_nCurrent = BEFORE_FIRST;
        m_file.Seek(0, CFile::begin);
    } catch (CFileException* e) {
        e->Delete();
        Close();
        return FALSE;
    }
    return TRUE;
}

void CFixedRecordFile::Close() {
    m_file.Abort();
    m_nCurrent = BEFORE_FIRST;
    m_nCount = 0;
}

BOOL CFixedRecordFile::SeekTo(int nSlot) {
    try {
        if (nSlot < 0) {
            m_file.Seek(0, CFile::begin);
            m_nCurrent = BEFORE_FIRST;
        } else if (nSlot < m_nCount) {
            m_file.Seek(static_cast<LONGLONG>(m_nHeaderSize) +
                            static_cast<LONGLONG>(nSlot) * static_cast<LONGLONG>(m_slot.size()),
                        CFile::begin);
            m_nCurrent = nSlot;
        } else {
            m_file.Seek(0, CFile::end);
            m_nCurrent = AT_END;
        }
        return TRUE;
    } catch (CFileException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL CFixedRecordFile::Read() {
    // BEFORE_FIRST is negative and AT_END is never below the count, so both positions are refused
    // here.
    if (m_nCurrent < 0 || m_nCurrent >= m_nCount)
        return FALSE;
    try {
        return m_file.Peek(m_slot.data(), GetSlotSize()) == GetSlotSize();
    } catch (CFileException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL CFixedRecordFile::Write() {
    if (m_nCurrent < 0 || m_nCurrent >= m_nCount)
        return FALSE;
    try {
        m_file.Poke(m_slot.data(), GetSlotSize());
        return TRUE;
    } catch (CFileException* e) {
        e->Delete();
        return FALSE;
    }
}

int CFixedRecordFile::Append() {
    if (!IsOpen() || m_nCount >= INT_MAX - 1)
        return -1;
    try {
        m_file.Seek(static_cast<LONGLONG>(m_nHeaderSize) +
                        static_cast<LONGLONG>(m_nCount) * static_cast<LONGLONG>(m_slot.size()),
                    CFile::begin);
        m_file.Poke(m_slot.data(), GetSlotSize());
    } catch (CFileException* e) {
        e->Delete();
        return -1;
    }
    // The count grows only after the write succeeded, so a failed append leaves both the count and
    // the current slot unchanged.
    m_nCurrent = m_nCount++;
    return m_nCurrent;
}
