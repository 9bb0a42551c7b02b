#include "sms/SenderDoc.h"

IMPLEMENT_DYNCREATE(CSenderDoc, CQuillmarBaseDoc)

namespace {
// A file of this kind opened as another kind of document is named for what it is.
[[maybe_unused]] const BOOL g_fileKind =
    CQuillmarBaseDoc::RegisterFileKind(RUNTIME_CLASS(CSenderDoc), 82);
} // namespace

CSenderDoc::CSenderDoc(BOOL bStandardBoxes) : m_sender("", bStandardBoxes) {
    m_bAutoDelete = FALSE;
}

CSenderDoc::~CSenderDoc() = default;

void CSenderDoc::Serialize(CArchive& ar) {
    CQuillmarBaseDoc::Serialize(ar);
    m_sender.Serialize(ar);
}
