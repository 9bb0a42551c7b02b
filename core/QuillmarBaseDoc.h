// The common base of the application's own documents: the scrambled document file plus the tree
// view that shows the file and the object selected in it.
#pragma once

#include "core/KovDocument.h"
#include "platform/base/Object.h"
#include "platform/base/Types.h"

class CView;

class CQuillmarBaseDoc : public CKovDocument {
    DECLARE_DYNCREATE(CQuillmarBaseDoc)
public:
    CQuillmarBaseDoc();
    ~CQuillmarBaseDoc() override;

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;

    CView* GetOwnerView() const { return m_pOwnerView; }
    void SetOwnerView(CView* pView) { m_pOwnerView = pView; }
    // The record or group selected in the tree view.
    CObject* GetCurrentObject() const { return m_pCurrentObject; }
    void SetCurrentObject(CObject* pObject) { m_pCurrentObject = pObject; }
    // There is a current object and it is of the class or derived from it.
    BOOL IsCurrentObjectKindOf(const CRuntimeClass* pClass) const;
    // The box and the message the document's views show now (null for none), whatever the kind
    // of document: the windows that write messages file into that box or edit that message.
    CObject* GetCurrentBoxObject() const { return m_pCurrentBox; }
    CObject* GetCurrentMessageObject() const { return m_pCurrentMessage; }

    // Every open document lets go of the object wherever it holds it as its current object, box
    // or message. Records and groups call it as they are destroyed, so that whatever path frees
    // them (a box emptied, a box deleted, a message received into a full box, the clipboard), no
    // document goes on pointing at freed memory.
    static void ForgetObject(const CObject* pObject);

    // The program's kinds of document file, each by its document class and the type string of
    // its files ("\n...\n通讯录文件 (*.sms)\n.sms\n..."), so that a file that is not of the kind
    // expected can be named for what it is. Returns TRUE, for a static initialiser.
    static BOOL RegisterFileKind(CRuntimeClass* pDocClass, UINT nTypeStringId);
    // The kind, other than pExcept's, whose document reads the file whole, as its type string
    // names it ("通讯录文件 (*.sms)"); empty when none does. The user is told nothing meanwhile.
    static CString FindFileKind(LPCTSTR lpszPathName, const CRuntimeClass* pExcept);

protected:
    CView* m_pOwnerView = nullptr;
    CObject* m_pCurrentObject = nullptr;
    // Kept for the derived documents; the message documents use them for the current box, the
    // current message and whether the message list has a selection.
    CObject* m_pCurrentBox = nullptr;
    CObject* m_pCurrentMessage = nullptr;
    DWORD_PTR m_dwHasSelection = 0;
};
