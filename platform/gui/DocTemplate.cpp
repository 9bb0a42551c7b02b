/*
 * Implements document templates, which create documents and their frames, record which template
 * owns each document, match file paths against open documents and listed extensions, and save or
 * close documents. A file-level map from document to template backs AfxGetDocTemplate. Each
 * AddDocument and RemoveDocument override calls the base version to update that map, then updates
 * its own list: a pointer list for the multi-document template, a single pointer for the single
 * one. Opening runs through OpenInNewFrame in this order: create the document, create its frame,
 * fill it with OnNewDocument or OnOpenDocument, then give the frame its initial update.
 */
#include "platform/gui/DocTemplate.h"

#include "platform/base/Gbk.h"
#include "platform/gui/DocManager.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Resource.h"
#include "platform/gui/WinApp.h"

#include <cctype>
#include <map>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

namespace {

// A function-local static, so the map is built on first use whatever the order of static
// initialisation.
std::map<CDocument*, CDocTemplate*>& DocOwners() {
    static std::map<CDocument*, CDocTemplate*> owners;
    return owners;
}

// One character of a path for comparison: ASCII letters fold, both separators are one.
bool SamePathChar(const char* a, const char* b, int size) {
    // Size 2 is a GBK double-byte character, compared byte for byte because its trail byte may
    // equal an ASCII letter or a backslash, which must not be folded.
    if (size == 2)
        return a[0] == b[0] && a[1] == b[1];
    // The bytes are made unsigned so tolower never receives a negative value for bytes above 127.
    unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x == '\\')
        x = '/';
    if (y == '\\')
        y = '/';
    return tolower(x) == tolower(y);
}

// Whether an extension (".psn") ends the path, letters compared without case.
bool EndsWithExtension(const CString& path, const CString& ext) {
    int n = ext.GetLength();
    // An empty extension never matches, so an empty entry in the list (as in "*.psn;") cannot
    // match every path.
    if (n == 0 || path.GetLength() < n)
        return false;
    CString tail = path.Right(n);
    return tail.CompareNoCase(ext) == 0;
}

} // namespace

// Walks both strings one GBK character at a time, so differing widths at the same place mean
// different paths; "C:\Doc\A.psn" and "c:/doc/a.PSN" compare equal. The path counts as equal only
// if both strings end together, so a prefix does not match.
BOOL AfxComparePath(LPCTSTR a, LPCTSTR b) {
    size_t na = strlen(a), nb = strlen(b);
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        // Each width is measured against the bytes left in its own string.
        int sa = GbkCharSize(a + i, na - i), sb = GbkCharSize(b + j, nb - j);
        if (sa != sb || !SamePathChar(a + i, b + j, sa))
            return FALSE;
        i += sa;
        j += sb;
    }
    return i == na && j == nb;
}

// A document that no template has added, or whose template was destroyed, answers null.
CDocTemplate* AfxGetDocTemplate(CDocument* pDoc) {
    auto it = DocOwners().find(pDoc);
    return it == DocOwners().end() ? nullptr : it->second;
}

// ---- CDocTemplate ---------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass),
      m_nIDResource(nIDResource) {
    LoadTemplate();
}

CDocTemplate::~CDocTemplate() {
    // Erases every entry owned by this template, so AfxGetDocTemplate never returns a destroyed
    // template; the documents themselves are not deleted. erase hands back the next iterator.
    for (auto it = DocOwners().begin(); it != DocOwners().end();)
        it = it->second == this ? DocOwners().erase(it) : std::next(it);
}

void CDocTemplate::LoadTemplate() {
    const char* s = AfxFindString(m_nIDResource);
    // A missing resource leaves the description empty rather than null.
    m_strDocStrings = s ? s : "";
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    return GetDocStringLine(m_strDocStrings, index, rString);
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    // operator[] overwrites, so a later AddDocument from another template makes that template the
    // owner in the map.
    DocOwners()[pDoc] = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    auto it = DocOwners().find(pDoc);
    // Erases only if this template is still the owner, so a RemoveDocument from an earlier owner
    // leaves the current owner in place.
    if (it != DocOwners().end() && it->second == this)
        DocOwners().erase(it);
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) {
    rpDocMatch = nullptr;
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* doc = GetNextDoc(pos);
        // Untitled documents have no path and are skipped, so they never match.
        if (!doc->GetPathName().IsEmpty() && AfxComparePath(doc->GetPathName(), lpszPathName)) {
            rpDocMatch = doc;
            return yesAlreadyOpen;
        }
    }
    CString exts;
    if (GetDocString(exts, filterExt) && !exts.IsEmpty()) {
        // Several extensions may be listed, separated by ';'.
        int start = 0;
        // The `<=` lets the segment after the last ';' be read. With "*.psn;*.txt" the first pass
        // finds ';' at 5 and takes "*.psn". The next pass starts at 6, finds no ';' (-1) and takes
        // "*.txt", so "a.TXT" answers yesAttemptNative.
        while (start <= exts.GetLength()) {
            int semi = exts.Find(';', start);
            CString ext = semi < 0 ? exts.Mid(start) : exts.Mid(start, semi - start);
            ext.Trim();
            // "*.psn" becomes ".psn"; an entry written without '*' is used as it stands.
            if (ext.Left(1) == "*")
                ext = ext.Mid(1);
            if (EndsWithExtension(lpszPathName, ext))
                return yesAttemptNative;
            if (semi < 0)
                break;
            start = semi + 1;
        }
    }
    // Neither open here nor carrying a listed extension.
    return maybeAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument() {
    if (!m_pDocClass)
        return nullptr;
    CObject* obj = m_pDocClass->CreateObject();
    // An object of the wrong class is deleted rather than registered.
    auto* doc = dynamic_cast<CDocument*>(obj);
    if (!doc) {
        delete obj;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    if (!m_pFrameClass)
        return nullptr;
    // The context gives frame creation the document, the view class and this template.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* obj = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(obj);
    if (!frame) {
        delete obj;
        return nullptr;
    }
    CWinApp* app = AfxGetApp();
    // Multi-document frames get the main window as parent; single-document frames, and any frame
    // when there is no application, get none.
    CWnd* parent = IsKindOf(RUNTIME_CLASS(CMultiDocTemplate)) && app ? app->m_pMainWnd : nullptr;
    if (!AfxCreateFrameSafely(frame, m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, parent,
                              &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// Stops at the first document whose prompt is cancelled or whose save fails; documents before it
// stay saved.
BOOL CDocTemplate::SaveAllModified() {
    for (POSITION pos = GetFirstDocPosition(); pos;)
        if (!AfxSaveModified(GetNextDoc(pos)))
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // Closing removes the document from the list, so always take the first one left.
    POSITION pos;
    while ((pos = GetFirstDocPosition()) != nullptr) {
        CDocument* doc = GetNextDoc(pos);
        // Forces deletion, so AfxCloseDocument removes the document from this template and the
        // list shrinks.
        doc->m_bAutoDelete = TRUE;
        AfxCloseDocument(doc);
        // If the same document is still first after closing, the loop would never end.
        if (GetFirstDocPosition() && GetNextDoc(pos = GetFirstDocPosition()) == doc)
            break; // a document that would not close
    }
}

// ---- CMultiDocTemplate ----------------------------------------------------------------------

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                     CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {
    CMenu menu;
    // Detached so the temporary CMenu does not take the handle with it; m_hMenuShared stays null
    // when the resource has no menu.
    if (menu.LoadMenu(nIDResource))
        m_hMenuShared = menu.Detach();
}

CMultiDocTemplate::~CMultiDocTemplate() {
    if (m_hMenuShared) {
        // The handle goes back into a CMenu for this scope only, undoing the Detach in the
        // constructor.
        CMenu menu;
        menu.Attach(m_hMenuShared);
    }
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    if (POSITION pos = m_docList.Find(pDoc))
        m_docList.RemoveAt(pos);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDoc) {
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty())
        name = "无标题";
    CString title;
    // The counter is incremented before use and never decremented. With docName "Drawing", titles
    // run "Drawing1", "Drawing2", and a closed document's number is not reused.
    title.Format("%s%u", (LPCTSTR)name, ++m_nUntitledCount);
    pDoc->SetTitle(title);
}

// Creates the document and its frame, then fills the document; a failure takes both away again.
static CDocument* OpenInNewFrame(CDocTemplate* tpl, LPCTSTR lpszPathName, BOOL bMakeVisible) {
    CDocument* doc = tpl->CreateNewDocument();
    if (!doc)
        return nullptr;
    // The document must survive a frame that fails half-way; it goes with the frame below.
    BOOL autoDelete = doc->m_bAutoDelete;
    // Frame creation may destroy the frame on failure; with auto-delete off, that cannot delete
    // the document.
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = tpl->CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        // The document leaves the owner map and the template's list before it is deleted.
        tpl->RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    BOOL ok;
    if (!lpszPathName) {
        tpl->SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        CWaitCursor wait;
        ok = doc->OnOpenDocument(lpszPathName);
    }
    if (!ok) {
        // The frame's end closes the document when it deletes itself; otherwise it stays empty
        // and owned by whoever holds it.
        frame->DestroyWindow();
        return nullptr;
    }
    // The path is taken only after a successful open, so a failed open leaves it unset.
    if (lpszPathName)
        doc->SetPathName(lpszPathName); // and into the recent-file list
    tpl->InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

// Every call makes a new document and frame; spotting an already open file is MatchDocType's job.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    return OpenInNewFrame(this, lpszPathName, bMakeVisible);
}

// ---- CSingleDocTemplate ---------------------------------------------------------------------

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                       CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() = default;

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
    // Any non-null position yields the one document and then null, so loops started from
    // GetFirstDocPosition's (POSITION)1 see at most one document.
    CDocument* doc = rPos ? m_pOnlyDoc : nullptr;
    rPos = nullptr;
    return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDoc) {
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty())
        name = "无标题";
    pDoc->SetTitle(name);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    if (!m_pOnlyDoc) {
        CDocument* doc = OpenInNewFrame(this, lpszPathName, bMakeVisible);
        CWinApp* app = AfxGetApp();
        // The first document's frame, found through its first view, becomes the main window when
        // there is none yet.
        if (doc && app && !app->m_pMainWnd) {
            POSITION pos = doc->GetFirstViewPosition();
            if (CView* v = pos ? doc->GetNextView(pos) : nullptr)
                app->m_pMainWnd = v->GetParentFrame();
        }
        return doc;
    }
    CDocument* doc = m_pOnlyDoc;
    // On Cancel or a failed save, null is returned and the current document stays as it was.
    if (!AfxSaveModified(doc))
        return nullptr;
    BOOL ok;
    // A null path turns the reused document into an untitled new one.
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        doc->SetPathName("", FALSE);
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(lpszPathName);
    }
    // A failed open still leaves the document as the template's only document.
    if (!ok)
        return nullptr;
    if (lpszPathName)
        doc->SetPathName(lpszPathName);
    // The existing frame is found through the document's first view and updated again.
    POSITION pos = doc->GetFirstViewPosition();
    if (CView* v = pos ? doc->GetNextView(pos) : nullptr)
        if (CFrameWnd* f = v->GetParentFrame())
            InitialUpdateFrame(f, doc, bMakeVisible);
    return doc;
}

// ---- Closing and saving -----------------------------------------------------------------------

BOOL AfxDoFileSave(CDocument* pDoc, BOOL bSaveAs) {
    CString path = pDoc->GetPathName();
    // A prompt comes up when there is no path yet or when Save As is asked for.
    if (path.IsEmpty() || bSaveAs) {
        // The dialog starts from the current path, or from the title for an untitled document.
        CString name = path.IsEmpty() ? pDoc->GetTitle() : path;
        CDocTemplate* tpl = AfxGetDocTemplate(pDoc);
        if (!AfxGetDocManager()->DoPromptFileName(name, 0, 0, FALSE, tpl))
            return FALSE;
        path = name;
    }
    // A cancelled dialog returns above, before anything is written.
    if (!pDoc->OnSaveDocument(path))
        return FALSE;
    // Only a new name joins the recent files; saving in place leaves the list alone.
    if (path != pDoc->GetPathName())
        pDoc->SetPathName(path);
    return TRUE;
}

BOOL AfxSaveModified(CDocument* pDoc) {
    // An unmodified document is neither asked about nor saved.
    if (!pDoc->IsModified())
        return TRUE;
    CString name = pDoc->GetPathName();
    if (name.IsEmpty())
        name = pDoc->GetTitle();
    CString prompt = "是否保存对 %1 的更改?";
    prompt.Replace("%1", name);
    switch (CDocument::ShowMessage(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return AfxDoFileSave(pDoc);
    // Covers IDNO and any other answer: go on without saving.
    default:
        return TRUE;
    }
}

void AfxCloseDocument(CDocument* pDoc) {
    BOOL autoDelete = pDoc->m_bAutoDelete;
    // Destroying frames can reach AfxDocumentLostView, which would otherwise delete the document
    // in the middle of this loop.
    pDoc->m_bAutoDelete = FALSE; // kept while its frames go
    for (;;) {
        // Each pass starts from the first view, because destroying a window removes its view from
        // the document.
        POSITION pos = pDoc->GetFirstViewPosition();
        if (!pos)
            break;
        CView* view = pDoc->GetNextView(pos);
        CFrameWnd* frame = view->GetParentFrame();
        if (frame)
            frame->DestroyWindow();
        else
            view->DestroyWindow();
        pos = pDoc->GetFirstViewPosition();
        // If the same view is still first, it is removed by hand so the loop ends.
        if (pos && pDoc->GetNextView(pos) == view) {
            pDoc->RemoveView(view); // a view whose window could not go
        }
    }
    pDoc->m_bAutoDelete = autoDelete;
    pDoc->DeleteContents();
    // The document leaves its template and command routing before it is deleted.
    if (autoDelete) {
        if (CDocTemplate* tpl = AfxGetDocTemplate(pDoc))
            tpl->RemoveDocument(pDoc);
        AfxSetDocumentCmdTarget(pDoc, nullptr);
        delete pDoc;
    }
}

void AfxDocumentLostView(CDocument* pDoc) {
    // A document whose auto-delete is off stays open with no views.
    if (pDoc->GetFirstViewPosition() == nullptr && pDoc->m_bAutoDelete)
        AfxCloseDocument(pDoc);
}
