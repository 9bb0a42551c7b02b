/*
 * Implements the buffered archive. Every value passes through one byte buffer: when loading, the
 * buffer is refilled from the file; when storing, it is emptied into it. FillBuffer and
 * WriteBuffer are the only places the buffer meets the file, apart from the direct paths in Read
 * and Write for transfers at least a buffer long. Counts and string lengths read here are checked
 * with RequireBytes against GetBytesLeft before any memory is set aside, and failures come out of
 * Throw as CArchiveException. Flush, Close and Abort end the link to the file; once m_pFile is
 * null, Read and Write throw genericException.
 */
#include "platform/base/Archive.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/base/Gbk.h"

// The long overload carries int64_t and __time64_t values, so on a platform where long were 4
// bytes the stored width would change; this stops the build there instead.
static_assert(sizeof(long) == 8, "operator<<(long) stores 8 bytes, the size of int64_t here");

namespace {

// Leads a time in the 64-bit form; ReadTime tells it apart from the old form, whose first four
// bytes are the 32-bit time itself.
const DWORD kTimeMarker = 0x8000000A;
// What GetBytesLeft answers when the file cannot report its length or position; being the largest
// value, it lets every RequireBytes check pass.
const ULONGLONG kUnknown = ~0ULL;
// Strings are read in steps of this size when the file cannot tell how much it holds.
const ULONGLONG kReadStep = 1 << 20;

} // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_nMode(nMode), m_bUserBuf(lpBuf != nullptr) {
    if (lpBuf != nullptr) {
        // A caller's buffer is taken at the size given, raised to one byte when that size is zero
        // or negative.
        m_nBufSize = nBufSize > 0 ? static_cast<UINT>(nBufSize) : 1;
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
    } else {
        // An owned buffer holds at least 128 bytes; only in this case (m_bUserBuf false) does the
        // destructor delete it.
        m_nBufSize = static_cast<UINT>(std::max(nBufSize, 128));
        m_lpBufStart = new BYTE[m_nBufSize];
    }
    m_lpBufCur = m_lpBufStart;
    // Loading starts with no valid bytes in the buffer and storing with a whole buffer of room;
    // Abort restores the same state.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

CArchive::~CArchive() {
    // With bNoFlushOnDelete the buffered bytes stay unwritten; otherwise Close runs here and any
    // CException it throws is deleted, since none may leave a destructor.
    if (m_pFile != nullptr && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    if (!m_bUserBuf) {
        delete[] m_lpBufStart;
    }
}

void CArchive::Throw(int cause) const {
    // The file's path goes into the exception so that its message can name the file; with no file
    // the name is empty.
    CString name = m_pFile != nullptr ? m_pFile->GetFilePath() : CString();
    AfxThrowArchiveException(cause, name);
}

void CArchive::FillBuffer() {
    m_lpBufCur = m_lpBufStart;
    // A short read leaves m_lpBufMax nearer the start, and a read of zero bytes leaves the buffer
    // empty, which Read takes as the end of the data.
    m_lpBufMax = m_lpBufStart + m_pFile->Read(m_lpBufStart, m_nBufSize);
}

void CArchive::WriteBuffer() {
    if (m_lpBufCur > m_lpBufStart) {
        UINT n = static_cast<UINT>(m_lpBufCur - m_lpBufStart);
        m_lpBufCur = m_lpBufStart;
        // The cursor goes back to the start before the file write, so a write that throws leaves
        // the buffer empty rather than still full.
        m_pFile->Write(m_lpBufStart, n);
    }
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
    if (!IsLoading()) {
        Throw(CArchiveException::writeOnly);
    }
    if (m_pFile == nullptr) {
        Throw(CArchiveException::genericException);
    }
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        UINT avail = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        if (avail == 0) {
            // Only an empty buffer allows the bypass, so bytes already buffered are always
            // delivered first. Example: a 4096-byte buffer holding 100 unread bytes and Read(p,
            // 10000): the 100 are copied, the buffer is then empty, and the remaining 9900 are
            // read straight from the file.
            if (nMax - done >= m_nBufSize) {
                // Large reads bypass the buffer.
                UINT n = m_pFile->Read(out + done, nMax - done);
                // A file that returns nothing ends the read early, and the count returned is then
                // below nMax.
                if (n == 0) {
                    break;
                }
                done += n;
                continue;
            }
            FillBuffer();
            avail = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
            if (avail == 0) {
                break;
            }
        }
        UINT n = std::min(avail, nMax - done);
        std::memcpy(out + done, m_lpBufCur, n);
        m_lpBufCur += n;
        done += n;
    }
    return done;
}

void CArchive::ReadExact(void* lpBuf, UINT nCount) {
    // Every fixed-size value is read through here, so a file that stops inside one raises
    // endOfFile instead of yielding a half-filled value.
    if (Read(lpBuf, nCount) != nCount) {
        Throw(CArchiveException::endOfFile);
    }
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
    if (IsLoading()) {
        Throw(CArchiveException::readOnly);
    }
    if (m_pFile == nullptr) {
        Throw(CArchiveException::genericException);
    }
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        UINT room = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        if (room == 0) {
            WriteBuffer();
            // Example: 100 bytes buffered in a 4096-byte buffer and a Write of 10000. 3996 bytes
            // fill the buffer, it is written out, and the remaining 6004, at least a buffer long,
            // go to the file directly.
            if (nMax >= m_nBufSize) {
                m_pFile->Write(in, nMax);
                return;
            }
            room = m_nBufSize;
        }
        UINT n = std::min(room, nMax);
        std::memcpy(m_lpBufCur, in, n);
        m_lpBufCur += n;
        in += n;
        nMax -= n;
    }
}

void CArchive::Flush() {
    if (m_pFile == nullptr) {
        return;
    }
    if (IsStoring()) {
        WriteBuffer();
        return;
    }
    // Leave the file just after what the archive consumed, so the caller can read on from there.
    if (m_lpBufMax > m_lpBufCur) {
        LONGLONG unread = m_lpBufMax - m_lpBufCur;
        // Marking the buffer consumed before the seek means a second Flush finds nothing more to
        // give back.
        m_lpBufCur = m_lpBufMax;
        try {
            m_pFile->Seek(-unread, CFile::current);
        } catch (CException* e) {
            // A stream cannot go back; its unread bytes are simply dropped.
            e->Delete();
        }
    }
}

void CArchive::Close() {
    try {
        Flush();
    } catch (...) {
        // The file is detached even when Flush throws, so the destructor does not flush a second
        // time.
        m_pFile = nullptr;
        throw;
    }
    m_pFile = nullptr;
}

void CArchive::Abort() {
    m_pFile = nullptr;
    // Buffered bytes are discarded without any call to the file, which is why nothing here can
    // throw.
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

ULONGLONG CArchive::GetBytesLeft() const {
    if (!IsLoading()) {
        // A storing archive has nothing to read.
        return 0;
    }
    ULONGLONG buffered = static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur);
    if (m_pFile == nullptr) {
        return buffered;
    }
    try {
        ULONGLONG length = m_pFile->GetLength();
        ULONGLONG position = m_pFile->GetPosition();
        // A position past the end counts as nothing left in the file, never as a huge
        // wrapped-around difference.
        return buffered + (length > position ? length - position : 0);
    } catch (CException* e) {
        e->Delete();
        // A file that cannot report its length or position is treated as holding an unknown
        // amount.
        return kUnknown;
    }
}

void CArchive::RequireBytes(ULONGLONG nBytes) const {
    // Most values lie in the buffer already; only larger ones need to ask the file.
    if (nBytes > static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur) && nBytes > GetBytesLeft()) {
        Throw(CArchiveException::endOfFile);
    }
}

DWORD_PTR CArchive::ReadCount() {
    WORD w = 0;
    *this >> w;
    // 0xFFFF and then 0xFFFFFFFF are escapes meaning that a wider field follows; each form is
    // taken as soon as its value is not the escape.
    if (w != 0xFFFF) {
        return w;
    }
    DWORD dw = 0;
    *this >> dw;
    if (dw != 0xFFFFFFFF) {
        return dw;
    }
    ULONGLONG qw = 0;
    *this >> qw;
    return static_cast<DWORD_PTR>(qw);
}

void CArchive::WriteCount(DWORD_PTR dwCount) {
    // Example: 70000 is stored as the WORD 0xFFFF and then the DWORD 70000, six bytes in all.
    // 0xFFFF itself also takes this form, because as a plain WORD it would read back as the
    // escape.
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (dwCount < 0xFFFFFFFF) {
        *this << static_cast<DWORD>(dwCount);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF) << static_cast<ULONGLONG>(dwCount);
}

DWORD_PTR CArchive::ReadCountOf(ULONGLONG nMinElementSize) {
    DWORD_PTR n = ReadCount();
    if (nMinElementSize > 0) {
        // The division test keeps n times the element size from overflowing; a count too large for
        // any file is reported as endOfFile, like data that stops early.
        if (n > ~0ULL / nMinElementSize) {
            Throw(CArchiveException::endOfFile);
        }
        RequireBytes(n * nMinElementSize);
    }
    return n;
}

UINT CArchive::PeekBuffered(const BYTE*& pBytes, UINT nAtLeast) {
    if (!IsLoading() || m_pFile == nullptr) {
        pBytes = m_lpBufCur;
        return 0;
    }
    // The request is capped at the buffer size, since no more can be held at once.
    nAtLeast = std::min(nAtLeast, m_nBufSize);
    UINT avail = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (avail < nAtLeast) {
        // The unread bytes move to the front and the rest of the buffer is filled behind them;
        // the file stays just after the buffered bytes, as Flush expects.
        std::memmove(m_lpBufStart, m_lpBufCur, avail);
        m_lpBufCur = m_lpBufStart;
        m_lpBufMax = m_lpBufStart + avail;
        while (avail < nAtLeast) {
            // Each read asks only for the free space after the bytes already held.
            UINT n = m_pFile->Read(m_lpBufMax, m_nBufSize - avail);
            if (n == 0)
                break;
            m_lpBufMax += n;
            avail += n;
        }
    }
    pBytes = m_lpBufCur;
    return avail;
}

void CArchive::SkipBuffered(UINT nCount) {
    // Clamped to what is buffered, so a larger count only empties the buffer and never moves past
    // the valid bytes.
    m_lpBufCur += std::min(nCount, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
}

BOOL CArchive::SkipIfNext(const void* pBytes, UINT nCount) {
    // A sequence longer than the buffer could never be peeked whole, so it is refused without
    // reading anything.
    if (nCount > m_nBufSize)
        return FALSE;
    const BYTE* p = nullptr;
    if (PeekBuffered(p, nCount) < nCount || std::memcmp(p, pBytes, nCount) != 0)
        return FALSE;
    m_lpBufCur += nCount;
    return TRUE;
}

ULONGLONG CArchive::ReadStringLength(bool& wide) {
    BYTE b = 0;
    *this >> b;
    // Prefix forms: one byte below 0xFF; otherwise 0xFF and a WORD. In that WORD, 0xFFFE is the
    // wide marker and 0xFFFF escapes to a DWORD, whose value 0xFFFFFFFF escapes in turn to 8
    // bytes.
    if (b < 0xFF) {
        return b;
    }
    WORD w = 0;
    *this >> w;
    if (w == 0xFFFE) {
        // The wide marker comes once, then the whole prefix again, counting UTF-16 units.
        if (wide) {
            // A second marker is refused with badIndex, so a prefix cannot recurse more than once.
            Throw(CArchiveException::badIndex);
        }
        wide = true;
        return ReadStringLength(wide);
    }
    if (w < 0xFFFF) {
        return w;
    }
    DWORD dw = 0;
    *this >> dw;
    if (dw < 0xFFFFFFFF) {
        return dw;
    }
    ULONGLONG qw = 0;
    *this >> qw;
    return qw;
}

std::string CArchive::ReadBytes(ULONGLONG nBytes) {
    std::string out;
    while (out.size() < nBytes) {
        size_t have = out.size();
        // Example: a claimed length of 3 MiB from a stream holding 100 bytes allocates a single 1
        // MiB step, and ReadExact then throws endOfFile.
        size_t step = static_cast<size_t>(std::min(nBytes - have, kReadStep));
        out.resize(have + step);
        ReadExact(out.data() + have, static_cast<UINT>(step));
    }
    return out;
}

void CArchive::ReadCString(CString& s) {
    bool wide = false;
    ULONGLONG length = ReadStringLength(wide);
    // A CString holds at most INT_MAX bytes; a wide text can double in GBK.
    ULONGLONG maxLength = wide ? INT_MAX / 2 : INT_MAX;
    // This check comes before RequireBytes and before any allocation; a length beyond it raises
    // badIndex, not endOfFile.
    if (length > maxLength) {
        Throw(CArchiveException::badIndex);
    }
    // A wide length counts UTF-16 units of two bytes each.
    ULONGLONG bytes = wide ? length * 2 : length;
    RequireBytes(bytes);
    std::string raw = ReadBytes(bytes);
    if (!wide) {
        s = CString(raw.data(), static_cast<int>(raw.size()));
        return;
    }
    std::u16string units(static_cast<size_t>(length), u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        // Each unit is built from two bytes, the low byte first.
        units[i] = static_cast<char16_t>(static_cast<BYTE>(raw[2 * i]) |
                                         (static_cast<BYTE>(raw[2 * i + 1]) << 8));
    }
    s = Utf16ToGbk(units);
}

void CArchive::WriteCString(const CString& s) {
    ULONGLONG n = static_cast<ULONGLONG>(s.GetLength());
    // Most texts are short and fit in the buffer with their prefix.
    if (n < 0xFF && IsStoring() && m_pFile != nullptr &&
        static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur) > n) {
        *m_lpBufCur++ = static_cast<BYTE>(n);
        std::memcpy(m_lpBufCur, s.GetString(), static_cast<size_t>(n));
        m_lpBufCur += n;
        return;
    }
    // The prefix forms match ReadStringLength. Lengths of 0xFFFE and up skip the WORD form,
    // because a WORD of 0xFFFE would read back as the wide marker.
    if (n < 0xFF) {
        *this << static_cast<BYTE>(n);
    } else if (n < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
    } else if (n < 0xFFFFFFFF) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(n);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF)
              << static_cast<DWORD>(0xFFFFFFFF) << n;
    }
    Write(s.GetString(), static_cast<UINT>(n));
}

void CArchive::WriteTime(const CTime& t) {
    *this << kTimeMarker << static_cast<LONGLONG>(t.GetTime());
}

void CArchive::ReadTime(CTime& t) {
    DWORD first = 0;
    *this >> first;
    // Without the marker, the four bytes already read are the old form, taken as a signed 32-bit
    // count of seconds.
    if (first == kTimeMarker) {
        LONGLONG seconds = 0;
        *this >> seconds;
        t = CTime(static_cast<__time64_t>(seconds));
    } else {
        t = CTime(static_cast<__time64_t>(static_cast<int32_t>(first)));
    }
}

BOOL CArchive::ReadString(CString& rString) {
    std::string line;
    bool any = false;
    BYTE c = 0;
    // Bytes are taken one at a time until a newline or the end of the data.
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n') {
            break;
        }
        line += static_cast<char>(c);
    }
    // A "\r" is dropped only before a "\n"; a last line that ends in "\r" at the end of the data
    // keeps it.
    if (c == '\n' && !line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    rString = CString(line.data(), static_cast<int>(line.size()));
    // The answer is FALSE only when not a single byte was left; an empty line still answers TRUE.
    return any;
}

void CArchive::WriteString(LPCTSTR lpsz) {
    // Only the bytes before the first NUL are written, with neither length nor terminator.
    Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}
