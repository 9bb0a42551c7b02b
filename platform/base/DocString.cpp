#include "platform/base/DocString.h"

BOOL GetDocStringLine(const CString& docString, int nLine, CString& rLine) {
    rLine.Empty();
    if (nLine < 0)
        return FALSE;
    // '\n' is no GBK trail byte: a byte search finds only line ends.
    int start = 0;
    for (int line = 0; line < nLine; ++line) {
        const int nl = docString.Find('\n', start);
        if (nl < 0)
            return FALSE;
        start = nl + 1;
    }
    const int end = docString.Find('\n', start);
    rLine = end < 0 ? docString.Mid(start) : docString.Mid(start, end - start);
    return TRUE;
}
